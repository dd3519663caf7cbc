// Filters that build their own kernel and convolve with it: the Gaussian blur, a fast
// Gaussian from a repeated 3x3 kernel, the Laplacian of Gaussian, differences of Gaussians
// and a circular mean. Each returns 1 on success, 0 when a kernel or work raster cannot be
// made, for a deviation or size that gives no kernel, or when a convolution stops.
#pragma once

#include "vy/vy_raster.h"

int vy_gauss_size(float s);       // kernel side: (int)(s x 3.35 + 0.3333) x 2 + 1
int vy_gauss_fast_count(float s); // passes of the 3x3 kernel

int vy_gauss_blur(const VyRaster *source, VyRaster *destination, float s);
int vy_gauss_fast(const VyRaster *source, VyRaster *destination, float s);
// A byte or ushort source may go into an int or float destination, so that the negative
// responses survive.
int vy_log_filter(const VyRaster *source, VyRaster *destination, float s);
int vy_dog_fast(const VyRaster *source, VyRaster *destination, float s1, float s2);
int vy_dog_filter(const VyRaster *source, VyRaster *destination, float s1, float s2);
// Mean over the disc inscribed in an n x n window; n must be odd.
int vy_mean_filter(const VyRaster *source, VyRaster *destination, int n);
