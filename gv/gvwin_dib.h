// Packed device-independent bitmaps for the GDI driver's image slots: made for 8-bit
// indexed or 24-bit pixels, filled from the library's byte planes (line 0 at the bottom)
// and read back into them.
#pragma once

#include <windows.h>

#include "gv/gv.h"

struct GvDib {
    unsigned char *block;      // header, palette, rows
    BITMAPINFO *info;          // both at the start of block
    BITMAPINFOHEADER *header;  //
    RGBQUAD *palette;          // after the 40-byte header
    unsigned char *bits;       // rows, bottom-up
    int width, height;
    int indexed;               // 1: 8 bits with 256 entries; 0: 24 bits without palette
};

int gv_dib_line_size(int width, int bits);
// width, height and indexed set by the caller; 1, or 0 when the memory cannot be had.
int gv_dib_alloc(GvDib *dib);
// The same layout in the caller's reusable buffer, grown when too small; not cleared.
int gv_dib_alloc_cached(GvDib *dib, unsigned char **buffer, int *size);
void gv_dib_free(GvDib *dib);
// A record over an existing packed DIB; bits null: the rows follow the palette. Returns the height.
int gv_dib_attach(GvDib *dib, BITMAPINFOHEADER *header, unsigned char *bits);
// A movable, zeroed global block holding header, palette and rows; null when short of memory.
HGLOBAL gv_dib_to_global(const BITMAPINFOHEADER *header, const unsigned char *bits);

void gv_dib_from_rgb(GvDib *dib, const unsigned char *red, const unsigned char *green,
                     const unsigned char *blue);
void gv_dib_from_rgb_region(GvDib *dib, const unsigned char *red, const unsigned char *green,
                            const unsigned char *blue, int xs, int ys, int iw);
void gv_dib_from_map(GvDib *dib, const unsigned char *index, const GvColor *colors);
void gv_dib_from_map_region(GvDib *dib, const unsigned char *index, const GvColor *colors, int xs,
                            int ys, int iw);
uint32_t gv_dib_rgbquad(GvColor color);
void gv_dib_blend_rgba(GvDib *dib, const unsigned char *red, const unsigned char *green,
                       const unsigned char *blue, const unsigned char *alpha, int iw, int ih);
void gv_dib_blend_rgba_region(GvDib *dib, const unsigned char *red, const unsigned char *green,
                              const unsigned char *blue, const unsigned char *alpha, int iw,
                              int ih, int xs, int ys, int ws, int hs);
// 16-, 24- and 32-bit DIBs into planes; other bit counts are left unread.
void gv_dib_to_rgb(const GvDib *dib, unsigned char *red, unsigned char *green,
                   unsigned char *blue);
// 1-, 4- and 8-bit DIBs into an index plane and packed colours; returns the colour count.
int gv_dib_to_map(const GvDib *dib, unsigned char *index, GvColor *colors);
HPALETTE gv_dib_palette_create(const GvDib *dib);
int gv_round(double x);
