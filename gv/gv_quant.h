// Colour quantisation: an RGB image (three byte planes) to an index map and a colour table
// (packed 0x00RRGGBB), for canvases of 8 bits per pixel or fewer. Exact when the image has
// few enough colours, else median cut on a 5-6-5 histogram with Floyd-Steinberg diffusion.
#pragma once

#include "gv/gv.h"

// Fills map (w*h bytes) and colours[0 .. count-1] (count outside 1 .. 256 is taken as 256):
// the palette first, zeros after it. Nothing is written when the work areas cannot be had.
void gv_rgb_to_map(int w, int h, const unsigned char *red, const unsigned char *green,
                   const unsigned char *blue, unsigned char *map, int count,
                   GvColor *colors);

// Exact path: 1 with map and palette (ascending packed values, *limit set to the number of
// distinct colours) when the image holds at most *limit colours, else 0.
int gv_rgb_to_map_exact(int w, int h, const unsigned char *red, const unsigned char *green,
                        const unsigned char *blue, unsigned char *map, GvColor *colors,
                        int *limit);

// Median cut and dithering to at most desired colours: 0 with *actual set, 1 when a work area
// cannot be allocated (nothing written then).
int gv_rgb_quantize(int w, int h, const unsigned char *red, const unsigned char *green,
                    const unsigned char *blue, unsigned char *map, int desired,
                    GvColor *colors, int *actual);
