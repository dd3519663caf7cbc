// Zero crossings of a signed image, such as the output of a Laplacian of Gaussian.
#pragma once

#include "vy/vy_raster.h"

// Per plane of an int or float source (others write nothing): where the sample and its
// right or lower neighbour lie on opposite sides of 0 (a sample at 0 counts as below), the
// size of the jump; else 0. Every destination sample is written; the last one of a plane
// has no neighbour and is 0.
void vy_zero_cross(const VyRaster *source, VyRaster *destination);
