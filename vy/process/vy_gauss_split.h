// The Gaussian blur of byte planes in its split form: a row pass and a column pass in place of
// the square kernel, about a third of the arithmetic, with every result the direct form's own.
// The split sum differs from the direct one by a bound known from the kernel; a sample whose
// truncation that bound cannot settle (one or two in a thousand) is summed the direct way.
#pragma once

#include "vy/vy_raster.h"

// The blur of a byte source with a Gaussian kernel raster as vy_convolve gives it (counter,
// message and result alike); -1, with nothing done, for another source type or a kernel the
// split form does not fit.
int vy_gauss_split(const VyRaster *source, VyRaster *destination, const VyRaster *kernel);
