// The binary encoding: big-endian values, every byte counted into the open elements'
// partitions; long-form lengths are patched by seeking back to their words.
#include <cmath>
#include <cstring>

#include "gv/cgm/gv_cgmw.h"

namespace {

// Declared ahead because cut and put_byte call each other.
void put_byte(GvCgmWriter *w, unsigned byte);

// Closes the current partition of the element at level L and opens the next: its length
// word gets the continuation bit, a new word follows in the data.
void cut(GvCgmWriter *w, int L)
{
    // The open level is saved so it can be restored after the new length word is written at level
    // L - 1.
    int open = w->level;
    gv_cgmw_patch_word(w, w->length_pos[L], unsigned(w->counts[L]) | 0x8000u);
    // The new word belongs to the enclosing elements' data only.
    w->level = L - 1;
    put_byte(w, 0);
    put_byte(w, 0);
    // The placeholder for the next partition's length is the two bytes just written.
    w->length_pos[L] = gv_cgmw_tell(w) - 2;
    w->level = open;
    w->counts[L] = 0;
}

void put_byte(GvCgmWriter *w, unsigned byte)
{
    for (int L = w->level; L >= 0; L--) {
        // A partition at level L is cut once it holds 32766 - 2L bytes: 32766 at level 0, 32764 at
        // level 1. Counting happens after the check, so the cut comes before the byte that would
        // exceed the limit.
        if (w->counts[L] == 32766 - 2 * L) cut(w, L);
        w->counts[L]++;
    }
    unsigned char b = (unsigned char)byte;
    // Bytes go straight into the buffer while it has room. Otherwise gv_cgmw_put drains the buffer
    // first.
    if (w->buf_len < int(sizeof w->buf))
        w->buf[w->buf_len++] = b;
    else
        gv_cgmw_put(w, &b, 1);
}

// The low `bytes` bytes of v, most significant first.
void put_bytes(GvCgmWriter *w, uint32_t v, int bytes)
{
    // For example, v = 0x1234 with bytes 2 writes 0x12 and then 0x34.
    for (int i = bytes - 1; i >= 0; i--) put_byte(w, (v >> (8 * i)) & 0xFF);
}

void put_word(GvCgmWriter *w, unsigned v) { put_bytes(w, v, 2); }

// The header word packs class << 12 | id << 5 | length. Class 0, id 1, length 5 gives 0x0025. A
// length over 30 is written as 31 and followed by a zero word, which bin_end patches. Short forms
// keep position 0, so bin_end skips the patch for them.
void bin_header(GvCgmWriter *w, int cls, int id, int length)
{
    int n = length <= 30 ? length : 31;
    put_word(w, (unsigned(cls) << 12) | (unsigned(id) << 5) | unsigned(n));
    long position = 0;
    if (n == 31) {
        position = gv_cgmw_tell(w);
        put_word(w, 0);
    }
    if (w->level + 1 >= GV_CGM_LEVELS) {
        w->error = 1; // deeper nesting than the writers produce
        return;
    }
    w->level++;
    w->counts[w->level] = 0;
    w->length_pos[w->level] = position;
}

// An odd count gets one zero pad byte. The count is then reduced again, so the patched length
// leaves the pad out: 5 data bytes are written as 6, with length 5.
void bin_end(GvCgmWriter *w)
{
    if (w->level < 0) return;
    int L = w->level;
    if (w->counts[L] & 1) {
        put_byte(w, 0);
        w->counts[L]--;
    }
    if (w->length_pos[L]) gv_cgmw_patch_word(w, w->length_pos[L], unsigned(w->counts[L]));
    w->level--;
}

void bin_colr_index(GvCgmWriter *w, uint32_t index) { put_bytes(w, index, w->colr_index_prec + 1); }

void bin_colr_comp(GvCgmWriter *w, double value)
{
    // Scales 0 to 1 onto the full range of colr_prec + 1 bytes. With colr_prec 0 the top is 255,
    // and 0.5 becomes 127.
    double top = std::ldexp(1.0, 8 * (w->colr_prec + 1)) - 1;
    put_bytes(w, uint32_t(int64_t(top * value)), w->colr_prec + 1);
}

void bin_colr_rgb(GvCgmWriter *w, double red, double green, double blue)
{
    bin_colr_comp(w, red);
    bin_colr_comp(w, green);
    bin_colr_comp(w, blue);
}

// Each precision field holds a byte count minus one.
void bin_index(GvCgmWriter *w, long value) { put_bytes(w, uint32_t(value), w->index_prec + 1); }

// Keywords are not used here, and every enum takes two bytes.
void bin_enum(GvCgmWriter *w, int value, const char *const *) { put_word(w, unsigned(value)); }

void bin_int(GvCgmWriter *w, long value) { put_bytes(w, uint32_t(value), w->integer_prec + 1); }

void bin_uint(GvCgmWriter *w, unsigned long value)
{
    put_bytes(w, uint32_t(value), w->integer_prec + 1);
}

uint32_t float_bits(double value)
{
    float f = float(value);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Row 0 is an IEEE single and row 1 a double, high word first. Row 2 is fixed 16.16, with the
// value passed through float first. Any other row is fixed 32.32. In row 2, 1.25 is written as
// 0x0001, 0x4000, and -0.5 as 0xFFFF, 0x8000.
void real_row(GvCgmWriter *w, double value, int row)
{
    switch (row) {
    case 0:
        put_bytes(w, float_bits(value), 4);
        break;
    case 1: {
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        put_bytes(w, uint32_t(bits >> 32), 4);
        put_bytes(w, uint32_t(bits), 4);
        break;
    }
    case 2: {
        double v = float(value);
        double whole = std::floor(v);
        put_bytes(w, uint32_t(int64_t(whole)), 2);
        put_bytes(w, uint32_t(int64_t((v - whole) * 65536.0)), 2);
        break;
    }
    default: {
        double whole = std::floor(value);
        put_bytes(w, uint32_t(int64_t(whole)), 4);
        put_bytes(w, uint32_t(int64_t((value - whole) * 4294967296.0)), 4);
        break;
    }
    }
}

void bin_real(GvCgmWriter *w, double value) { real_row(w, value, w->real_prec); }

// Strings longer than one count byte allows are pieces of at most 32763 bytes behind a
// 15-bit count whose top bit says another piece follows.
constexpr size_t STRING_PIECE = 32763;

// A count up to 254 fits in one byte. A longer string gets the byte 255 and then pieces: length
// 40000 gives 0x8000 | 32763 with 32763 bytes, then 7237 with the remaining 7237 bytes.
void bin_string(GvCgmWriter *w, const char *text, size_t length)
{
    if (length <= 254) {
        put_byte(w, unsigned(length));
    } else {
        put_byte(w, 255);
        size_t done = 0;
        while (length - done > STRING_PIECE) {
            put_word(w, unsigned(STRING_PIECE) | 0x8000u);
            for (size_t i = 0; i < STRING_PIECE; i++) put_byte(w, (unsigned char)text[done + i]);
            done += STRING_PIECE;
        }
        put_word(w, unsigned(length - done));
        text += done;
        length -= done;
    }
    for (size_t i = 0; i < length; i++) put_byte(w, (unsigned char)text[i]);
}

double clamp(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

void bin_vdc(GvCgmWriter *w, double value)
{
    // Real VDC reuses the real rows. Integer VDC is truncated toward zero and clamped to its
    // width, so 40000.7 at precision 1 is written as 32767.
    if (w->vdc_type == 1) {
        real_row(w, value, w->vdc_real_prec);
        return;
    }
    switch (w->vdc_integer_prec) {
    case 1:
        put_bytes(w, uint32_t(int32_t(clamp(std::trunc(value), -32768, 32767))), 2);
        break;
    case 3:
        put_bytes(w, uint32_t(int64_t(clamp(std::trunc(value), -2147483648.0, 2147483647.0))),
                  4);
        break;
    default: // 8 and 24 bits: the low bytes
        put_bytes(w, uint32_t(int64_t(clamp(std::trunc(value), -9.2e18, 9.2e18))),
                  w->vdc_integer_prec + 1);
        break;
    }
}

void bin_point(GvCgmWriter *w, double x, double y)
{
    bin_vdc(w, x);
    bin_vdc(w, y);
}

void bin_colr(GvCgmWriter *w, const GvCgmColr *c)
{
    // Colour mode 0 writes the index. Any other mode writes the three direct components.
    if (w->colr_mode == 0)
        bin_colr_index(w, c->index);
    else
        bin_colr_rgb(w, c->rgb[0], c->rgb[1], c->rgb[2]);
}

// The binary form has no separators, columns or line breaks, so these do nothing and the column is
// always 0.
void bin_sep(GvCgmWriter *, const char *) {}
int bin_column(GvCgmWriter *) { return 0; }
void bin_align(GvCgmWriter *, int) {}
void bin_newline(GvCgmWriter *) {}

} // namespace

// Positional, so the order must follow the members of GvCgmEncoder.
const GvCgmEncoder gv_cgmenc_bin = {
    bin_header, bin_colr_index, bin_colr_comp, bin_colr_rgb, bin_index,  bin_enum,
    bin_int,    bin_uint,       bin_real,      bin_string,   bin_vdc,    bin_point,
    bin_colr,   bin_sep,        bin_column,    bin_align,    bin_newline, bin_end,
};
