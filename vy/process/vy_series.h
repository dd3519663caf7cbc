// Operations over two or more rasters, built on the point operations: the weighted blend,
// the mean and standard deviation of a series, the autocovariance about a mean raster and
// the conjugate product of complex rasters.
#pragma once

#include "vy/vy_raster.h"

// alpha x first + (1 - alpha) x second, by the first's data type; integer results are
// truncated and keep their low bits (no clamp).
void vy_raster_blend(const VyRaster *first, const VyRaster *second, VyRaster *destination,
                     float alpha);
// The mean of count rasters of one size, mode and type, summed in the series' type (ushort
// for bytes) and divided by the count (integer division for integer types). Nothing is
// written for a count below 1 or when the sum raster cannot be made.
void vy_planes_mean(const VyRaster *const *rasters, int count, VyRaster *destination);
// The population standard deviation of count rasters about the mean raster (of the
// series' type), computed in the destination's type; the destination must hold zeros on
// entry. Nothing is written for a count below 1 or when the work raster cannot be made.
void vy_planes_stddev(const VyRaster *const *rasters, int count, const VyRaster *mean,
                      VyRaster *destination);
// Per plane, at (dy, dx): the sum of (s(y, x) - m(y, x)) (s(y + dy, x + dx) - m(y + dy, x + dx))
// over the overlap, in single precision, divided by the pixel count, into a float
// destination. Byte, ushort, int and float sources; the mean raster has the source's type.
// 1 when every plane was done, 0 when stopped through the progress counter, for cfloat or
// when the work buffer cannot be had.
int vy_autocovariance(const VyRaster *source, const VyRaster *mean, VyRaster *destination);
// conj(a) x b for cfloat rasters, over every plane.
void vy_conj_multiply(const VyRaster *first, const VyRaster *second, VyRaster *destination);
