/*
 * Lays out and converts Windows device-independent bitmaps in 8-bit indexed or 24-bit form: a
 * 40-byte header, a 256-entry colour table when indexed, then rows padded to four bytes.
 * gv_dib_alloc gives a DIB a block it owns until gv_dib_free, gv_dib_alloc_cached lays one over a
 * caller's growing buffer, and gv_dib_attach points into an existing header and owns nothing.
 * Writers fill rows from separate colour or index planes or blend alpha planes over them. Readers
 * turn DIBs back into planes and a colour table, copy them to global memory or build a GDI
 * palette.
 */
#include "gv/gvwin_dib.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gv/gv.h"

// Each row is rounded up to whole 32-bit words: 5 pixels of 24 bits take 120 bits, so 16 bytes.
int gv_dib_line_size(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

// Halves round up; trunc goes toward zero, so negatives above -0.5 come out 0, as -0.7 does.
int gv_round(double x) { return (int)std::trunc(x + 0.5); }

static size_t gv_dib_block_size(const GvDib *dib) {
    // Example: indexed, 10 wide and 4 high gives 40 + 1024 + 12 * 4 = 1112 bytes.
    return 40 + (dib->indexed ? 1024 : 0) +
           (size_t)gv_dib_line_size(dib->width, dib->indexed ? 8 : 24) * dib->height;
}

// Header and pointers of a DIB laid out at the start of block.
static void gv_dib_layout(GvDib *dib, unsigned char *block) {
    dib->block = block;
    dib->info = reinterpret_cast<BITMAPINFO *>(block);
    dib->header = &dib->info->bmiHeader;
    dib->palette = reinterpret_cast<RGBQUAD *>(block + 40);
    dib->bits = block + 40 + (dib->indexed ? 1024 : 0);
    BITMAPINFOHEADER *h = dib->header;
    h->biSize = 40;
    h->biWidth = dib->width;
    h->biHeight = dib->height;
    h->biPlanes = 1;
    h->biBitCount = dib->indexed ? 8 : 24;
    h->biCompression = BI_RGB;
    h->biSizeImage = 0;
    h->biXPelsPerMeter = h->biYPelsPerMeter = 0;
    h->biClrUsed = h->biClrImportant = dib->indexed ? 256 : 0;
}

int gv_dib_alloc(GvDib *dib) {
    if (dib->width <= 0 || dib->height <= 0) return 0;
    auto *block = static_cast<unsigned char *>(calloc(1, gv_dib_block_size(dib)));
    if (!block) return 0;
    gv_dib_layout(dib, block);
    return 1;
}

int gv_dib_alloc_cached(GvDib *dib, unsigned char **buffer, int *size) {
    if (dib->width <= 0 || dib->height <= 0) return 0;
    size_t need = gv_dib_block_size(dib);
    if (need > 0x7FFFFFFF) return 0;
    // The buffer only grows; on a failed realloc the old buffer and size are left as they were,
    // and its contents are not cleared between uses.
    if (!*buffer || *size < (int)need) {
        auto *grown = static_cast<unsigned char *>(realloc(*buffer, need));
        if (!grown) return 0;
        *buffer = grown;
        *size = (int)need;
    }
    gv_dib_layout(dib, *buffer);
    return 1;
}

void gv_dib_free(GvDib *dib) {
    free(dib->block);
    // Nulling the block makes a second call, or one on an attached DIB, free nothing.
    dib->block = nullptr;
}

// Entries of the colour table that follows a header (or the three bit-field masks).
static int gv_dib_palette_count(const BITMAPINFOHEADER *h) {
    // Example: 4 bits with biClrUsed 0 gives 16 entries; BI_BITFIELDS gives the three DWORD masks,
    // each the size of an entry.
    if (h->biBitCount <= 8) return h->biClrUsed ? (int)h->biClrUsed : 1 << h->biBitCount;
    return h->biCompression == BI_BITFIELDS ? 3 : 0;
}

int gv_dib_attach(GvDib *dib, BITMAPINFOHEADER *header, unsigned char *bits) {
    dib->block = nullptr;
    dib->info = reinterpret_cast<BITMAPINFO *>(header);
    dib->header = header;
    dib->width = header->biWidth;
    dib->height = header->biHeight;
    dib->indexed = header->biBitCount <= 8;
    dib->palette = reinterpret_cast<RGBQUAD *>(reinterpret_cast<unsigned char *>(header) +
                                               header->biSize);
    // Without separate bits the pixels are taken to follow the colour table, as in a packed DIB.
    dib->bits = bits ? bits
                     : reinterpret_cast<unsigned char *>(dib->palette + gv_dib_palette_count(header));
    return dib->height;
}

HGLOBAL gv_dib_to_global(const BITMAPINFOHEADER *header, const unsigned char *bits) {
    size_t palette = (size_t)gv_dib_palette_count(header) * 4;
    // abs takes both bottom-up and top-down heights: 24 bits, 10 wide, height -4 gives 32 * 4 =
    // 128 bytes of rows; the caller owns the returned handle.
    size_t rows = (size_t)gv_dib_line_size(header->biWidth, header->biBitCount) *
                  (size_t)std::abs((long)header->biHeight);
    HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, header->biSize + palette + rows);
    if (!global) return nullptr;
    auto *p = static_cast<unsigned char *>(GlobalLock(global));
    memcpy(p, header, header->biSize + palette);
    memcpy(p + header->biSize + palette, bits, rows);
    GlobalUnlock(global);
    return global;
}

void gv_dib_from_rgb_region(GvDib *dib, const unsigned char *red, const unsigned char *green,
                            const unsigned char *blue, int xs, int ys, int iw) {
    int line = gv_dib_line_size(dib->width, 24);
    for (int i = 0; i < dib->height; i++) {
        unsigned char *row = dib->bits + (size_t)i * line;
        // Source row ys+i of a plane iw wide fills DIB row i; with a positive height GDI shows the
        // first stored row at the bottom, and 24-bit pixels are stored blue, green, red.
        size_t s = (size_t)(ys + i) * iw + xs;
        for (int j = 0; j < dib->width; j++) {
            row[3 * j] = blue[s + j];
            row[3 * j + 1] = green[s + j];
            row[3 * j + 2] = red[s + j];
        }
    }
}

void gv_dib_from_rgb(GvDib *dib, const unsigned char *red, const unsigned char *green,
                     const unsigned char *blue) {
    gv_dib_from_rgb_region(dib, red, green, blue, 0, 0, dib->width);
}

uint32_t gv_dib_rgbquad(GvColor color) {
    unsigned char r, g, b;
    gv_color_decode(color, &r, &g, &b);
    // 0x00RRGGBB puts blue in the low byte, the order of RGBQUAD's members.
    return (uint32_t)r << 16 | (uint32_t)g << 8 | b;
}

void gv_dib_from_map_region(GvDib *dib, const unsigned char *index, const GvColor *colors, int xs,
                            int ys, int iw) {
    int line = gv_dib_line_size(dib->width, 8);
    int top = 0;
    for (int i = 0; i < dib->height; i++) {
        unsigned char *row = dib->bits + (size_t)i * line;
        const unsigned char *src = index + (size_t)(ys + i) * iw + xs;
        for (int j = 0; j < dib->width; j++) {
            row[j] = src[j];
            // Only table entries 0 to the highest index used are written, so colors needs that
            // many entries; the others keep what the block held.
            if (src[j] > top) top = src[j];
        }
    }
    for (int k = 0; k <= top; k++) {
        uint32_t q = gv_dib_rgbquad(colors[k]);
        dib->palette[k] = {(BYTE)(q & 0xFF), (BYTE)(q >> 8 & 0xFF), (BYTE)(q >> 16 & 0xFF), 0};
    }
}

void gv_dib_from_map(GvDib *dib, const unsigned char *index, const GvColor *colors) {
    gv_dib_from_map_region(dib, index, colors, 0, 0, dib->width);
}

static unsigned char gv_dib_mix(unsigned char s, unsigned char a, unsigned char d) {
    // Alpha 255 gives the source and 0 the destination; s 200, a 128, d 100 gives (25600 + 12700)
    // / 255 = 150.
    return (unsigned char)((s * a + d * (255 - a)) / 255);
}

// Blends source pixel s of the planes over the DIB's pixel at row i, column j.
static void gv_dib_blend_pixel(GvDib *dib, int i, int j, size_t s, const unsigned char *red,
                               const unsigned char *green, const unsigned char *blue,
                               const unsigned char *alpha) {
    unsigned char *p = dib->bits + (size_t)i * gv_dib_line_size(dib->width, 24) + 3 * j;
    unsigned char a = alpha[s];
    p[0] = gv_dib_mix(blue[s], a, p[0]);
    p[1] = gv_dib_mix(green[s], a, p[1]);
    p[2] = gv_dib_mix(red[s], a, p[2]);
}

void gv_dib_blend_rgba(GvDib *dib, const unsigned char *red, const unsigned char *green,
                       const unsigned char *blue, const unsigned char *alpha, int iw, int ih) {
    std::vector<int> cm(dib->width), rm(dib->height);
    bool same = iw == dib->width && ih == dib->height;
    // Nearest sampling over the whole source: with iw 100 and a DIB 50 wide, column 10 reads
    // source column 20.
    for (int j = 0; j < dib->width; j++) cm[j] = same ? j : gv_round((double)j * iw / dib->width);
    for (int i = 0; i < dib->height; i++) rm[i] = same ? i : gv_round((double)i * ih / dib->height);
    for (int i = 0; i < dib->height; i++)
        for (int j = 0; j < dib->width; j++)
            gv_dib_blend_pixel(dib, i, j, (size_t)rm[i] * iw + cm[j], red, green, blue, alpha);
}

// Source index of target position k of n when m samples are spread so that the first and
// last land on the first and last target positions.
static int gv_dib_spread(int k, int m, int n) {
    // Example: m 3 and n 5 give 0, 1, 1, 2, 2; a single target position takes the first sample.
    return n > 1 ? gv_round((double)k * (m - 1) / (n - 1)) : 0;
}

void gv_dib_blend_rgba_region(GvDib *dib, const unsigned char *red, const unsigned char *green,
                              const unsigned char *blue, const unsigned char *alpha, int iw,
                              int ih, int xs, int ys, int ws, int hs) {
    bool same = ws == dib->width && hs == dib->height;
    std::vector<int> cm(dib->width), rm(dib->height);
    for (int j = 0; j < dib->width; j++) cm[j] = xs + (same ? j : gv_dib_spread(j, ws, dib->width));
    for (int i = 0; i < dib->height; i++) rm[i] = ys + (same ? i : gv_dib_spread(i, hs, dib->height));
    for (int i = 0; i < dib->height; i++)
        for (int j = 0; j < dib->width; j++)
            gv_dib_blend_pixel(dib, i, j, (size_t)rm[i] * iw + cm[j], red, green, blue, alpha);
}

// One component of a 16-bit pixel; a zero mask is a component that is always 0.
static unsigned char gv_dib_component(unsigned pixel, unsigned mask) {
    if (mask == 0) return 0;
    // The shift brings the mask's lowest set bit to bit 0 and the field is scaled to 0 to 255:
    // with mask 0x7C00, a field of 16 gives 16 * 255 / 31 = 131.
    int shift = 0;
    while (!(mask >> shift & 1)) shift++;
    return (unsigned char)(((pixel & mask) >> shift) * 255 / (mask >> shift));
}

void gv_dib_to_rgb(const GvDib *dib, unsigned char *red, unsigned char *green,
                   unsigned char *blue) {
    int bits = dib->header->biBitCount;
    if (bits != 16 && bits != 24 && bits != 32) return;
    // Without bit fields, 16-bit pixels are 5-5-5 red, green, blue; with them, the three masks are
    // read from just after a 40-byte header.
    unsigned masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bits == 16 && dib->header->biCompression == BI_BITFIELDS)
        memcpy(masks, reinterpret_cast<const unsigned char *>(dib->header) + 40, sizeof masks);
    int line = gv_dib_line_size(dib->width, bits);
    for (int i = 0; i < dib->height; i++) {
        const unsigned char *row = dib->bits + (size_t)i * line;
        size_t d = (size_t)i * dib->width;
        for (int j = 0; j < dib->width; j++, d++) {
            if (bits == 16) {
                unsigned pixel = row[2 * j] | row[2 * j + 1] << 8;
                red[d] = gv_dib_component(pixel, masks[0]);
                green[d] = gv_dib_component(pixel, masks[1]);
                blue[d] = gv_dib_component(pixel, masks[2]);
            } else {
                const unsigned char *p = row + j * (bits / 8);
                blue[d] = p[0];
                green[d] = p[1];
                red[d] = p[2];
            }
        }
    }
}

int gv_dib_to_map(const GvDib *dib, unsigned char *index, GvColor *colors) {
    int bits = dib->header->biBitCount;
    if (bits != 1 && bits != 4 && bits != 8) return 0;
    int line = gv_dib_line_size(dib->width, bits);
    for (int i = 0; i < dib->height; i++) {
        const unsigned char *row = dib->bits + (size_t)i * line;
        unsigned char *out = index + (size_t)i * dib->width;
        for (int j = 0; j < dib->width; j++) {
            // For 1 bit the leftmost pixel is the byte's most significant bit; for 4 bits the high
            // nibble comes first.
            if (bits == 1) out[j] = row[j / 8] >> (7 - j % 8) & 1;
            else if (bits == 4) out[j] = j % 2 ? row[j / 2] & 0x0F : row[j / 2] >> 4;
            else out[j] = row[j];
        }
    }
    int count = gv_dib_palette_count(dib->header);
    // The cap keeps colors within 256 entries; the returned count is how many were written.
    if (count > 256) count = 256;
    for (int k = 0; k < count; k++)
        colors[k] = gv_color_encode(dib->palette[k].rgbRed, dib->palette[k].rgbGreen,
                                    dib->palette[k].rgbBlue);
    return count;
}

HPALETTE gv_dib_palette_create(const GvDib *dib) {
    // Always 256 entries, read from the DIB's table, so the table must hold 256; the caller owns
    // the palette.
    std::vector<unsigned char> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto *lp = reinterpret_cast<LOGPALETTE *>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (int k = 0; k < 256; k++)
        lp->palPalEntry[k] = {dib->palette[k].rgbRed, dib->palette[k].rgbGreen,
                              dib->palette[k].rgbBlue, PC_NOCOLLAPSE};
    return CreatePalette(lp);
}
