// Windows device-independent bitmaps in their packed form (the 40-byte header, the colour
// table and the lines in one block), with conversions to and from the toolkit's byte planes
// and palettes, GDI bitmaps, the clipboard, BMP files and the screen. Planes always start at
// the bottom line, as in a VyRaster, whatever the DIB's line order.
#pragma once

#include <windows.h>

#include <cstdint>

struct VyDib {
    HGLOBAL memory;           // the movable block, for a record that owns one
    unsigned char *packed;    // the locked block: header, colour table, lines
    int total_size;           // 40 + colour count x 4 + image size
    BITMAPINFO *info;         // both the start of the packed DIB
    BITMAPINFOHEADER *header; //
    RGBQUAD *colors;          // packed + 40: entries, or the three bit-field masks
    unsigned char *bits;      // first stored line
    int color_count;          // entries of the colour table
    int image_size;           // height x pitch
    int pitch;                // bytes per stored line, a multiple of 4
    int padding;              // pitch minus the bytes the pixels use
    int wraps;                // 1: the memory is not the record's own
};

constexpr int VY_DIB_HEADER_SIZE = 40;

// 1, 4, 8, 16, 24 or 32; 0 for a count that fits none (above 32, or below 1).
int vy_dib_depth_round(int bits);
// Rounded bit count and colour count of a new DIB of that bit count: 2^bits up to 8 bits,
// the three bit-field masks for 16 or 32 bits asked for negated, else none; 0 when no DIB
// has that count.
int vy_dib_kind(int bits, int *rounded, int *color_count);
// Pitch, padding, image size and total size of a DIB of that size and colour count (the
// height's sign ignored): 1, or 0 when the sizes do not fit in 32 bits or a side is not
// positive.
int vy_dib_layout(VyDib *dib, int width, int height, int bits, int color_count);
// Points header, colour table and lines into packed; bits null: the lines follow the table.
void vy_dib_pointers_set(VyDib *dib, unsigned char *packed, unsigned char *bits);
void vy_dib_header_init(BITMAPINFOHEADER *header, int width, int height, int bits, int color_count);

// Bit count negated: 16 and 32 bits reserve the three bit-field masks. Lines bottom-up;
// colour table and lines left as allocated. Null when the block cannot be had or the bit
// count fits none.
VyDib *vy_dib_create(int width, int height, int bits);
// A record over a packed DIB it does not own; bits null: the lines follow the colour table.
VyDib *vy_dib_wrap(void *packed, void *bits);
VyDib *vy_dib_copy(const VyDib *dib);
void vy_dib_destroy(VyDib *dib);
// A DIB section (its handle in section out) and a record over its header and lines; the
// header block comes from the heap and is freed with vy_dib_section_destroy, the section
// with DeleteObject.
VyDib *vy_dib_section_create(HDC dc, HBITMAP *section, int width, int height, int bits);
void vy_dib_section_destroy(VyDib *dib);

VyDib *vy_dib_from_hbitmap(HBITMAP bitmap, HPALETTE palette);
HBITMAP vy_dib_to_hbitmap(const VyDib *dib);
HPALETTE vy_dib_palette_create(const VyDib *dib);
int vy_dib_header_check(const BITMAPINFOHEADER *header); // 1 when acceptable

int vy_clipboard_has_dib();
VyDib *vy_dib_paste();
// Hands the block to the clipboard and destroys the record: 1, or 0 when the clipboard
// cannot be opened (the record is left as it was).
int vy_dib_to_clipboard(VyDib *dib);

// Planes of width x |height| bytes, alpha optional; the number of lines moved (0 for a bit
// count that is not converted: 24 and 32 bits both ways, 16 bits reading only).
int vy_dib_from_rgb(VyDib *dib, const unsigned char *red, const unsigned char *green,
                    const unsigned char *blue, const unsigned char *alpha);
int vy_dib_to_rgb(const VyDib *dib, unsigned char *red, unsigned char *green, unsigned char *blue,
                  unsigned char *alpha);
// Index plane of width x |height| bytes and packed colours 0x00RRGGBB. Writing needs an
// 8-bit DIB and keeps count within its colour table; reading takes 1, 4 and 8 bits and
// gives at most 256 colours (the palette needs that room).
void vy_dib_from_map(VyDib *dib, const unsigned char *indices, const uint32_t *palette, int count);
void vy_dib_to_map(const VyDib *dib, unsigned char *indices, uint32_t *palette);

int vy_dib_save(const VyDib *dib, const char *path); // 1, or 0 on failure
VyDib *vy_dib_load(const char *path);
// Width or height 0: the screen's.
VyDib *vy_dib_screen_grab(int x, int y, int width, int height);

using VyDibPixelReadFn = unsigned (*)(const unsigned char *line, int index);
using VyDibPixelWriteFn = void (*)(unsigned char *line, int index, unsigned value);
// Null above 32 bits. Counts other than 1, 4, 8, 16, 24 and 32 share one process-wide
// generic count: one such count is in use at a time.
VyDibPixelReadFn vy_dib_pixel_reader(int bits);
VyDibPixelWriteFn vy_dib_pixel_writer(int bits);
