// Pixels between DIBs and the toolkit's byte planes and palettes, and the per-bit-count
// pixel readers and writers.
#include "vy/win/vy_dib.h"

#include <cstring>

#include "vy/vy_mode.h"

namespace {

// The sign of biHeight only gives the line order (negative is top-down), so the row count is its
// magnitude.
int rows_of(const VyDib *dib) {
    LONG h = dib->header->biHeight;
    return int(h < 0 ? -h : h);
}

// Stored line that holds plane line y (plane line 0 is the bottom line).
unsigned char *dib_line(const VyDib *dib, int y) {
    bool top_down = dib->header->biHeight < 0;
    return dib->bits + size_t(top_down ? rows_of(dib) - 1 - y : y) * size_t(dib->pitch);
}

// Counts trailing zero bits, e.g. 0x3E0 gives 5; a zero mask returns 0 at once instead of looping
// forever.
int zero_bits_below(uint32_t mask) {
    if (mask == 0) return 0;
    int n = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++n;
    }
    return n;
}

// One component of a packed 16-bit pixel: its mask, the shift to its lowest bit and its largest
// value once shifted.
struct Channel {
    uint32_t mask;
    int shift;
    uint32_t scale_max; // mask >> shift; 0 for a zero mask (the component reads 0)
};

Channel channel(uint32_t mask) {
    int shift = zero_bits_below(mask);
    return {mask, shift, mask >> shift};
}

// Scales the component to 0..255, e.g. for mask 0x3E0 (scale_max 31) a field value of 31 gives 255
// and 16 gives 16 x 255 / 31 = 131.
unsigned char channel_value(const Channel &c, uint32_t v) {
    return c.scale_max ? (unsigned char)(((v & c.mask) >> c.shift) * 255 / c.scale_max) : 0;
}

// 1-bit pixels are packed most significant bit first: pixel 0 is bit 7 of byte 0, and pixel 9 is
// bit 6 of byte 1.
unsigned read_1(const unsigned char *line, int i) {
    return (line[i >> 3] >> (7 - (i & 7))) & 1;
}
// Even pixels take the high nibble, odd ones the low.
unsigned read_4(const unsigned char *line, int i) {
    return i & 1 ? line[i >> 1] & 0xF : line[i >> 1] >> 4;
}
unsigned read_8(const unsigned char *line, int i) {
    return line[i];
}
// memcpy avoids an unaligned load, since pixel i starts at byte 2i of a line.
unsigned read_16(const unsigned char *line, int i) {
    uint16_t v;
    std::memcpy(&v, line + 2 * size_t(i), 2);
    return v;
}
// The three bytes are stored blue, green, red, so the result is 0xRRGGBB.
unsigned read_24(const unsigned char *line, int i) {
    const unsigned char *p = line + 3 * size_t(i);
    return p[0] | p[1] << 8 | unsigned(p[2]) << 16;
}
unsigned read_32(const unsigned char *line, int i) {
    uint32_t v;
    std::memcpy(&v, line + 4 * size_t(i), 4);
    return v;
}

void write_1(unsigned char *line, int i, unsigned v) {
    unsigned char bit = (unsigned char)(0x80 >> (i & 7));
    if (v)
        line[i >> 3] |= bit;
    else
        line[i >> 3] &= (unsigned char)~bit;
}
void write_4(unsigned char *line, int i, unsigned v) {
    unsigned char &b = line[i >> 1];
    b = i & 1 ? (unsigned char)((b & 0xF0) | (v & 0xF))
              : (unsigned char)((b & 0x0F) | (v & 0xF) << 4);
}
void write_8(unsigned char *line, int i, unsigned v) {
    line[i] = (unsigned char)v;
}
void write_16(unsigned char *line, int i, unsigned v) {
    uint16_t w = uint16_t(v);
    std::memcpy(line + 2 * size_t(i), &w, 2);
}
void write_24(unsigned char *line, int i, unsigned v) {
    unsigned char *p = line + 3 * size_t(i);
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
    p[2] = (unsigned char)(v >> 16);
}
void write_32(unsigned char *line, int i, unsigned v) {
    uint32_t w = v;
    std::memcpy(line + 4 * size_t(i), &w, 4);
}

// The generic reader and writer serve one bit count at a time.
int generic_bits;
// Set by vy_dib_pixel_reader and vy_dib_pixel_writer and read by read_n and write_n, so they serve
// only the last generic bit count asked for. Once a writer for 5 bits is asked for, a reader got
// for 12 bits reads 5-bit samples.
uint64_t generic_mask;

// Sample i spans k bytes from byte i x n / 8, with s spare bits below it in the last one.
struct Span {
    size_t first;
    int bytes;
    int shift;
};

Span span_of(int i) {
    // Example for 12 bits: i = 1 starts at bit 12, offset 4, k = (12 + 4 + 7) / 8 = 2 bytes from
    // byte 1, shift 16 - 12 - 4 = 0; i = 0 gives 2 bytes from byte 0, shift 4.
    int64_t start = int64_t(i) * generic_bits;
    int offset = int(start % 8);
    int k = (generic_bits + offset + 7) / 8;
    return {size_t(start / 8), k, 8 * k - generic_bits - offset};
}

unsigned read_n(const unsigned char *line, int i) {
    Span s = span_of(i);
    uint64_t v = 0;
    // Bytes are joined most significant first, the same order read_1 and read_4 use, then shifted
    // down and masked.
    for (int b = 0; b < s.bytes; ++b) v = v << 8 | line[s.first + b];
    return unsigned((v >> s.shift) & generic_mask);
}

void write_n(unsigned char *line, int i, unsigned value) {
    Span s = span_of(i);
    uint64_t v = (uint64_t(value) & generic_mask) << s.shift;
    uint64_t m = generic_mask << s.shift;
    // Works back from the last byte, moving value and mask down 8 bits per byte, so only the
    // sample's own bits change and neighbours sharing a byte stay.
    for (int b = s.bytes - 1; b >= 0; --b) {
        unsigned char &byte = line[s.first + b];
        byte = (unsigned char)((byte & ~m) | (v & m));
        v >>= 8;
        m >>= 8;
    }
}

void generic_set(int bits) {
    generic_bits = bits;
    // The 64-bit shift keeps bits = 32 defined, giving 0xFFFFFFFF.
    generic_mask = (uint64_t(1) << bits) - 1;
}

} // namespace

// Fills a 24- or 32-bit DIB from planes of width x rows bytes, bottom line first. It returns the
// rows written, or 0 for other bit counts. Without alpha, 32-bit pixels get 255.
int vy_dib_from_rgb(VyDib *dib, const unsigned char *red, const unsigned char *green,
                    const unsigned char *blue, const unsigned char *alpha) {
    int bits = dib->header->biBitCount;
    if (bits != 24 && bits != 32) return 0;
    int width = dib->header->biWidth, rows = rows_of(dib), step = bits / 8;
    size_t at = 0;
    for (int y = 0; y < rows; ++y) {
        unsigned char *p = dib_line(dib, y);
        for (int x = 0; x < width; ++x, ++at, p += step) {
            p[0] = blue[at];
            p[1] = green[at];
            p[2] = red[at];
            if (bits == 32) p[3] = alpha ? alpha[at] : 255;
        }
    }
    return rows;
}

// Reverse of vy_dib_from_rgb that also takes 16 bits; alpha may be null and is filled only for 32
// bits.
int vy_dib_to_rgb(const VyDib *dib, unsigned char *red, unsigned char *green, unsigned char *blue,
                  unsigned char *alpha) {
    int bits = dib->header->biBitCount;
    if (bits != 16 && bits != 24 && bits != 32) return 0;
    int width = dib->header->biWidth, rows = rows_of(dib);
    // 5-5-5 masks by default; with BI_BITFIELDS the three masks stored where the colour table
    // begins take their place.
    Channel r = channel(0x7C00), g = channel(0x3E0), b = channel(0x1F);
    if (bits == 16 && dib->header->biCompression == BI_BITFIELDS) {
        const auto *masks = reinterpret_cast<const uint32_t *>(dib->colors);
        r = channel(masks[0]);
        g = channel(masks[1]);
        b = channel(masks[2]);
    }
    size_t at = 0;
    for (int y = 0; y < rows; ++y) {
        const unsigned char *line = dib_line(dib, y);
        for (int x = 0; x < width; ++x, ++at) {
            if (bits == 16) {
                unsigned v = read_16(line, x);
                red[at] = channel_value(r, v);
                green[at] = channel_value(g, v);
                blue[at] = channel_value(b, v);
                continue;
            }
            // bits / 8 is 3 or 4 here, so p points at the pixel's blue byte.
            const unsigned char *p = line + size_t(x) * (bits / 8);
            red[at] = p[2];
            green[at] = p[1];
            blue[at] = p[0];
            if (bits == 32 && alpha) alpha[at] = p[3];
        }
    }
    return rows;
}

// Acts only on 8-bit DIBs. Each line takes width bytes of indices, bottom line first, and the
// first count palette entries become the colour table.
void vy_dib_from_map(VyDib *dib, const unsigned char *indices, const uint32_t *palette, int count) {
    if (dib->header->biBitCount != 8) return;
    int width = dib->header->biWidth, rows = rows_of(dib);
    for (int y = 0; y < rows; ++y)
        std::memcpy(dib_line(dib, y), indices + size_t(y) * size_t(width), size_t(width));
    // The table has no room beyond its entries: more would overwrite the lines.
    if (count < 0) count = 0;
    if (count > dib->color_count) count = dib->color_count;
    for (int i = 0; i < count; ++i) {
        unsigned char r, g, b;
        vy_rgb_unpack(&r, &g, &b, palette[i]);
        dib->colors[i].rgbRed = r;
        dib->colors[i].rgbGreen = g;
        dib->colors[i].rgbBlue = b;
    }
    // The counts then report only the entries written, e.g. 16 of a 256-entry table, so
    // vy_dib_save writes just those.
    dib->color_count = count;
    dib->header->biClrUsed = DWORD(count);
    dib->header->biClrImportant = 0;
}

// Indices are filled only for 1, 4 and 8 bits. The palette gets up to 256 table entries either
// way, so it must hold color_count or 256 entries, whichever is fewer.
void vy_dib_to_map(const VyDib *dib, unsigned char *indices, uint32_t *palette) {
    int bits = dib->header->biBitCount;
    VyDibPixelReadFn read = bits == 1 ? read_1 : bits == 4 ? read_4 : bits == 8 ? read_8 : nullptr;
    int width = dib->header->biWidth, rows = rows_of(dib);
    if (read) {
        size_t at = 0;
        for (int y = 0; y < rows; ++y) {
            const unsigned char *line = dib_line(dib, y);
            for (int x = 0; x < width; ++x) indices[at++] = (unsigned char)read(line, x);
        }
    }
    int count = dib->color_count < 256 ? dib->color_count : 256;
    for (int i = 0; i < count; ++i) {
        const RGBQUAD &c = dib->colors[i];
        palette[i] = vy_rgb_pack(c.rgbRed, c.rgbGreen, c.rgbBlue);
    }
}

// The usual counts get fixed readers; other counts from 1 to 32 get read_n after the shared
// generic state is set, and the rest null.
VyDibPixelReadFn vy_dib_pixel_reader(int bits) {
    switch (bits) {
    case 1: return read_1;
    case 4: return read_4;
    case 8: return read_8;
    case 16: return read_16;
    case 24: return read_24;
    case 32: return read_32;
    }
    if (bits < 1 || bits > 32) return nullptr;
    generic_set(bits);
    return read_n;
}

// Same choice as vy_dib_pixel_reader, and it changes the generic state shared with read_n too.
VyDibPixelWriteFn vy_dib_pixel_writer(int bits) {
    switch (bits) {
    case 1: return write_1;
    case 4: return write_4;
    case 8: return write_8;
    case 16: return write_16;
    case 24: return write_24;
    case 32: return write_32;
    }
    if (bits < 1 || bits > 32) return nullptr;
    generic_set(bits);
    return write_n;
}
