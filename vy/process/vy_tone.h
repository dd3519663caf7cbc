// Tone operations: every sample remapped through a point function chosen by a code, over
// the range of the samples (0..255 for bytes); conversions to byte; the negative of an image.
// They report no progress and cannot be stopped.
#pragma once

#include <cstdint>

#include "vy/vy_raster.h"

enum VyToneCode {
    VY_TONE_NORMALIZE = 0,
    VY_TONE_GAMMA = 1, // p0 exponent
    VY_TONE_LOG = 2,   // p0 strength
    VY_TONE_EXP = 3,   // p0 strength
    VY_TONE_INVERT = 4,
    VY_TONE_ZERO_START = 5,
    VY_TONE_SOLARIZE = 6,             // p0 percent
    VY_TONE_SLICE = 7,                // p0..p1 window, p2 flag: inside becomes the maximum
    VY_TONE_EXPAND = 8,               // p0..p1 window stretched over the range
    VY_TONE_CROP = 9,                 // p0..p1 window
    VY_TONE_BRIGHTNESS_CONTRAST = 10, // p0 brightness percent, p1 contrast percent
};

// params: three floats, null for codes 0, 4 and 5. Codes 7 to 9 write the window they used
// (ordered and clamped to the range) back into p0 and p1. cfloat sources and unknown codes
// leave the destination as it was.
void vy_tone_map(const VyRaster *source, VyRaster *destination, int code, float *params);
void vy_tone_map_byte(const uint8_t *source, uint8_t *destination, int count, int code,
                      float *params);
void vy_tone_map_ushort(const uint16_t *source, uint16_t *destination, int count, int code,
                        float *params);
void vy_tone_map_int(const int32_t *source, int32_t *destination, int count, int code,
                     float *params);
void vy_tone_map_float(const float *source, float *destination, int count, int code, float *params);

// Float 0..1 to byte 0..255 (truncated, clamped).
void vy_float_to_byte(const VyRaster *source, VyRaster *destination);
// Ushort, int or float samples clamped to 0..255 as bytes.
void vy_range_to_byte(const VyRaster *source, VyRaster *destination);
// Map: inverted palette, same indices; Binary: 0 and 1 swapped; else the tone invert.
void vy_raster_negate(const VyRaster *source, VyRaster *destination);
