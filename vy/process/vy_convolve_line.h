// The inner loop of the direct convolution: one output line, vectorised across output
// samples. Every sample keeps the order of its sums (kernel rows outer, taps inner, starting
// from 0) with separate multiplies and adds, so the result equals the plain scalar loop.
#pragma once

#include <cstdint>

// Samples each row must hold readable past the last one a line uses.
constexpr int VY_CONVOLVE_SLACK = 16;

// out[e] = (sum of rows[k][e + l x step] x weights[k x taps + l] over k < row_count and
// l < taps) / divisor, for e < count, in single precision.
void vy_convolve_line_float(const float *const *rows, int row_count, const float *weights, int taps,
                            int step, int count, float divisor, float *out);
// The same sum in wrapping 32-bit integers, not divided.
void vy_convolve_line_int(const int32_t *const *rows, int row_count, const int32_t *weights,
                          int taps, int step, int count, int32_t *out);

// Stores of float quotients: byte clamped to 0..255 and ushort to 0..65535, then
// truncated; int truncated, float as it is.
void vy_convolve_store(const float *q, uint8_t *out, int count);
void vy_convolve_store(const float *q, uint16_t *out, int count);
void vy_convolve_store(const float *q, int32_t *out, int count);
