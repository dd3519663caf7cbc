// Arithmetic on samples: unary operations with conversion between data types, binary and
// constant operations, and the split and join of complex rasters. They run over every
// plane, report no progress and never clamp: integer results keep their low bits.
#pragma once

#include "vy/vy_raster.h"

// Codes 0 copy and convert, 1 absolute value, 2 negation, 3 accumulate into the
// destination, 4 inverse, 5 square, 6 square root (of the source in its own type), 7
// logarithm, 8 exponential, 9 sine, 10 cosine, 11 conjugate, 12 unit magnitude. Where a
// function has no integer value (a root or logarithm of a negative, an inverse of 0) the
// integer result is 0; results beyond the int range take its nearest end.
void vy_unary_op(const VyRaster *source, VyRaster *destination, int code);
// polar 0: real and imaginary part; else magnitude and phase in radians.
void vy_complex_split(const VyRaster *source, VyRaster *first, VyRaster *second, int polar);
// polar 0: (first, second); else magnitude and phase in degrees.
void vy_complex_join(const VyRaster *first, const VyRaster *second, VyRaster *destination,
                     int polar);

// Codes with a the first sample and b the second (or the constant): 0 b + a, 1 b - a,
// 2 b x a, 3 a / b (an integer division by 0 gives 0), 4 absolute difference, 5 a to the
// power b (cfloat: b to the power a), 6 minimum, 7 maximum. Type pairs without a routine
// write nothing.
void vy_binary_op(const VyRaster *first, const VyRaster *second, VyRaster *destination, int code);
void vy_const_op(const VyRaster *source, float constant, VyRaster *destination, int code);
