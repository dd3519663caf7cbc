// The colour controls' colours: HLS to RGB and back (hue in degrees, the rest 0..1), the byte
// form the controls keep, and the fixed palette (a colour cube plus up to three reserved colours)
// with an error-diffusion conversion of RGB byte planes to palette indices. Byte planes are w x h,
// rows from the bottom. The palette state is process-wide (GUI thread only).
#pragma once

#include "gv/gv.h"

void zan_hls_to_rgb(float hue, float lightness, float saturation, float *red, float *green,
                    float *blue);
// The pure colour of a hue (black for a hue that is not a number).
void zan_hue_to_rgb(float hue, float *red, float *green, float *blue);
// Shades a pure colour, in place, by saturation and then lightness.
void zan_hue_shade(float lightness, float saturation, float *red, float *green, float *blue);
void zan_rgb_to_hls(float red, float green, float blue, float *hue, float *lightness,
                    float *saturation);

// A component 0..1 as a byte: x 255, clamped, truncated.
unsigned char zan_hls_byte(float component);
void zan_hls_to_bytes(float hue, float lightness, float saturation, unsigned char rgb[3]);
// Bytes each divided by 255, then to HLS.
void zan_bytes_to_hls(unsigned char red, unsigned char green, unsigned char blue, float *hue,
                      float *lightness, float *saturation);

// 125 selects the 125-colour cube, any other value the 216-colour one. Selecting rebuilds the
// palette and drops the reserved colours (their slots move with the cube's size).
void zan_dither_cube_select(int n);
// The palette (cube then 4 slots) and its size (cube + 4).
void zan_dither_palette_get(const GvColor **palette, int *size);
// At most 3 packed colours after the cube (n above 3 counts as 3, below 0 as 0).
void zan_dither_reserved_set(const GvColor *colors, int n);
void zan_dither_reserved_get(const GvColor **first, int *count);
// Planes to palette indices; a pixel equal to a reserved colour takes that colour's index.
void zan_dither_to_palette(int w, int h, const unsigned char *red, const unsigned char *green,
                           const unsigned char *blue, unsigned char *index);
// The same diffusion, each plane replaced in place by the cube's level values.
void zan_dither_channel_levels(int w, int h, unsigned char *plane);
void zan_dither_rgb_levels(int w, int h, unsigned char *red, unsigned char *green,
                           unsigned char *blue);
