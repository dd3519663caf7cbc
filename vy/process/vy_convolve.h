// Convolution of every plane of a raster with a kernel raster (Gray, int or float samples),
// once or repeated, with mirrored borders and the result divided by the kernel's sum.
#pragma once

#include "vy/vy_raster.h"

// 1 when every plane was done; 0 when stopped through the progress counter, for a source
// type without a routine, or for a kernel that is neither int nor float.
int vy_convolve(const VyRaster *source, VyRaster *destination, const VyRaster *kernel);
// Applies the kernel count times through one work raster; with an even count the
// destination ends up holding the work raster's pixel buffer.
int vy_convolve_repeat(const VyRaster *source, VyRaster *destination, const VyRaster *kernel,
                       int count);
// The plane loop: steps the caller's counter, neither begins nor ends one.
int vy_convolve_planes(const VyRaster *source, VyRaster *destination, const VyRaster *kernel,
                       int counter);
// vy_convolve without the division, for zero-mean kernels whose sum is only a residue.
int vy_convolve_unscaled(const VyRaster *source, VyRaster *destination, const VyRaster *kernel);
