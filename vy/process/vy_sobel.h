// Sobel gradient magnitude of the interior of every plane (byte, ushort, int or float):
// sqrt(gx^2 + gy^2) of the two fixed 3x3 kernels, with no border mirroring and no
// normalisation; the outermost lines and columns of the destination are left as they are.
#pragma once

#include "vy/vy_raster.h"

// 1 when every plane was done; 0 when stopped through the progress counter or for cfloat.
int vy_sobel(const VyRaster *source, VyRaster *destination);
