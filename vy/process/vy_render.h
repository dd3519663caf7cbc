// Rendering of synthetic images and noise: two frames that fill every plane of a raster
// (byte, ushort, int or float) from a function of the pixel position, and the generators
// built on them. Each returns 1 when every plane was filled, 0 when stopped or for cfloat.
#pragma once

#include "vy/vy_raster.h"

// Stores the value only where the function leaves *write non-zero.
using VyRenderPlainFn = float (*)(int x, int y, int plane, int *write, void *params);
using VyRenderParamFn = float (*)(int x, int y, int plane, void *params);

int vy_render_plain(VyRaster *raster, VyRenderPlainFn fn, const char *title, void *params);
// add non-zero adds the value to the sample (byte clamped to 0..255) instead of replacing it.
int vy_render_param(VyRaster *raster, VyRenderParamFn fn, const char *title, void *params, int add);

// Noise on a copy of the source; the generator is reseeded from the time in seconds.
int vy_noise_speckle(const VyRaster *source, VyRaster *destination, float percent);
int vy_noise_gauss(const VyRaster *source, VyRaster *destination, float mean, float deviation);
int vy_noise_uniform(const VyRaster *source, VyRaster *destination, float mean, float deviation);
int vy_noise_random(VyRaster *raster);
int vy_fill_constant(VyRaster *raster, const float *values); // one value per plane

// Patterns at the full scale of the raster's type; the offsets are from the centre.
int vy_pattern_gauss(VyRaster *raster, float s);
int vy_pattern_log(VyRaster *raster, float s);
int vy_pattern_cosine(VyRaster *raster, float period_x, float period_y);
int vy_pattern_sinc(VyRaster *raster, float period_x, float period_y);
int vy_pattern_box(VyRaster *raster, int width, int height);
int vy_pattern_ramp(VyRaster *raster, int start, int end, int direction); // 0 along x
int vy_pattern_tent(VyRaster *raster, int width, int height);
int vy_pattern_cone(VyRaster *raster, int radius);
int vy_pattern_wheel(VyRaster *raster, int inner, int outer);
int vy_pattern_grid(VyRaster *raster, int step_x, int step_y);
int vy_pattern_chess(VyRaster *raster, int square_width, int square_height);
