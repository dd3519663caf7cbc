// Compass convolution: the strongest response of a kernel over its eight 45-degree turns,
// the directional edge detector.
#pragma once

#include "vy/vy_raster.h"

// Byte, ushort, int and float sources, each plane with mirrored borders; the largest
// absolute weighted sum is divided by the kernel's sum (1 when that is 0). The kernel must
// be square with an odd side, of int or float samples. 1 when every plane was done; 0 when
// stopped through the progress counter, for a cfloat source or for a kernel it refuses,
// which writes nothing.
int vy_convolve_compass(const VyRaster *source, VyRaster *destination, const VyRaster *kernel);
