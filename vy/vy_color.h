// Colour-space conversion on reading: CMYK, Y'CbCr, CIE L*a*b*, L*u*v* and XYZ pixels to RGB
// in their own data type, and the float helpers shared with the processing operations.
#pragma once

#include <cstdint>

#include "vy/vy_mode.h"

// Per-type constants (byte, ushort, int, float).
double vy_type_colour_max(VyDataType type);
double vy_type_chroma_offset(VyDataType type);

// Converts in place the first three samples (four for CMYK) of one pixel to red, green and
// blue of type (byte, ushort, int or float; cfloat pixels are left alone). Spaces other
// than CMYK to XYZ leave the samples unchanged.
void vy_pixel_to_rgb(void *samples, int space, VyDataType type);

float vy_sample_normalize(unsigned char value, unsigned char maximum);
float vy_sample_normalize(uint16_t value, uint16_t maximum);
float vy_sample_normalize(int32_t value, int32_t maximum);
float vy_sample_normalize(float value, float maximum);
// x out of 0..1 back to a sample; NaN gives 0.
unsigned char vy_sample_denormalize(float x, unsigned char maximum);
uint16_t vy_sample_denormalize(float x, uint16_t maximum);
int32_t vy_sample_denormalize(float x, int32_t maximum);
float vy_sample_denormalize(float x, float maximum);

void vy_cmyk_to_rgb(const unsigned char *cmyk, unsigned char *rgb, unsigned char maximum);
void vy_cmyk_to_rgb(const uint16_t *cmyk, uint16_t *rgb, uint16_t maximum);
void vy_cmyk_to_rgb(const int32_t *cmyk, int32_t *rgb, int32_t maximum);
void vy_cmyk_to_rgb(const float *cmyk, float *rgb, float maximum);
void vy_ycbcr_to_rgb(const unsigned char *ycc, unsigned char *rgb, float offset,
                     unsigned char maximum);
void vy_ycbcr_to_rgb(const uint16_t *ycc, uint16_t *rgb, float offset, uint16_t maximum);
void vy_ycbcr_to_rgb(const int32_t *ycc, int32_t *rgb, float offset, int32_t maximum);
void vy_ycbcr_to_rgb(const float *ycc, float *rgb, float offset, float maximum);

// On normalised floats.
void vy_lab_to_xyz(float l, float a, float b, float *x, float *y, float *z);
void vy_luv_to_xyz(float l, float u, float v, float *x, float *y, float *z);
void vy_xyz_to_rgb(float x, float y, float z, float white, float *r, float *g, float *b);
float vy_srgb_gamma(float v);

float vy_float_pow(float base, float exponent);
float vy_complex_abs(float re, float im); // magnitude of a cfloat sample
float vy_float_sqrt(float x);
