// Binary metafile elements: framing with the long form and partitions, the typed readers.
#include "gv/cgm/gv_cgm_bin.h"

#include <algorithm>
#include <cstring>

namespace {

int file_word(unsigned *w)
{
    int a = std::getc(gv_cgm_st().file);
    int b = a == EOF ? EOF : std::getc(gv_cgm_st().file);
    if (b == EOF) return 1;
    *w = unsigned(a) << 8 | unsigned(b);
    return 0;
}

// Room for n more parameter bytes; their place in the buffer.
unsigned char *elem_grow(unsigned n)
{
    // Returns a pointer into elem that stays valid only until the next growth, since resize may
    // move the buffer. elem_len is the element's length; the vector's size is only capacity, grown
    // at least twofold so appending partitions costs amortised linear time.
    GvCgmPlayState &s = gv_cgm_st();
    size_t at = s.elem_len;
    if (s.elem.size() < at + n) s.elem.resize(std::max(at + n, s.elem.size() * 2));
    s.elem_len = at + n;
    return s.elem.data() + at;
}

// Appends n bytes of the file and drops the pad byte after an odd count.
int file_append(unsigned n)
{
    // Returns 1 on a short read or when an odd count's pad byte is missing; zero bytes read
    // nothing and need no pad.
    if (n && std::fread(elem_grow(n), 1, n, gv_cgm_st().file) != n) return 1;
    return n % 2 && std::getc(gv_cgm_st().file) == EOF;
}

// One element's header, long form and partitions, read through word and append.
template <class Word, class Append> int frame(Word word, Append append, int *cls, int *id)
{
    GvCgmPlayState &s = gv_cgm_st();
    unsigned w;
    // Header word, worked: 0x1025 gives class 1, id (0x0020 >> 5) = 1 and a length of 5 bytes.
    if (word(&w)) return 1;
    *cls = int(w >> 12);
    *id = int((w & 0x0FE0) >> 5);
    unsigned len = w & 0x1F;
    bool more = false;
    // A length of 31 means the long form: the next word holds a 15-bit length, and its top bit
    // says another partition follows.
    if (len == 31) {
        if (word(&w)) return 1;
        len = w & 0x7FFF;
        more = w & 0x8000;
    }
    // The buffer is restarted before the first partition so the parameters of every partition land
    // one after another.
    s.elem_len = 0;
    if (append(len)) return 1;
    while (more) {
        if (word(&w)) return 1;
        more = w & 0x8000;
        if (append(w & 0x7FFF)) return 1;
    }
    // The read position is reset only after all partitions, so readers see the whole element.
    s.pos = 0;
    return 0;
}

} // namespace

// Parameter bytes of the current element not yet read.
size_t gv_cgm_bin_left() { return gv_cgm_st().elem_len - gv_cgm_st().pos; }

int gv_cgm_bin_next()
{
    int cls, id;
    if (frame(file_word, file_append, &cls, &id)) return 1;
    gv_cgm_progress();
    return gv_cgm_bin_dispatch(cls, id);
}

// Frames an element held in memory from *at, which moves past each partition and its pad; running
// short returns 1 rather than reading past copy.
int gv_cgm_bin_frame_copy(const std::vector<unsigned char> &copy, size_t *at, int *cls, int *id)
{
    auto word = [&](unsigned *w) {
        if (*at + 2 > copy.size()) return 1;
        *w = unsigned(copy[*at]) << 8 | copy[*at + 1];
        *at += 2;
        return 0;
    };
    // An embedded element running past the copy ends the replacement.
    auto append = [&](unsigned n) {
        if (*at + n > copy.size()) return 1;
        if (n) std::memcpy(elem_grow(n), copy.data() + *at, n);
        *at += n + n % 2;
        return 0;
    };
    return frame(word, append, cls, id);
}

int gv_cgm_bin_dispatch(int cls, int id)
{
    // The table ends at an entry with neither reader; an element with no binary reader is skipped
    // and counts as success.
    for (const GvCgmElem *e = gv_cgm_elems; e->bin || e->txt; ++e)
        if (e->cls == cls && e->id == id && e->bin) {
            GvCgmBinIn in;
            int r = e->bin(in);
            // Parameters the reader left unread are skipped, so the next element starts clean.
            gv_cgm_st().pos = gv_cgm_st().elem_len;
            return r < 0;
        }
    return 0;
}

// Big-endian unsigned of up to four bytes; on too few bytes it fails without moving the position.
int gv_cgm_read_uint_bytes(int bytes, uint32_t *v)
{
    GvCgmPlayState &s = gv_cgm_st();
    if (gv_cgm_bin_left() < size_t(bytes)) return 1;
    uint32_t r = 0;
    for (int i = 0; i < bytes; i++) r = r << 8 | s.elem[s.pos++];
    *v = r;
    return 0;
}

int gv_cgm_read_sint_bytes(int bytes, long *v)
{
    uint32_t u;
    if (gv_cgm_read_uint_bytes(bytes, &u)) return 1;
    // Sign-extends by shifting the value's top bit to bit 31 and back: 2 bytes of 0xFFFE give -2.
    int shift = 32 - 8 * bytes;
    *v = int32_t(u << shift) >> shift;
    return 0;
}

int gv_cgm_read_real_code(int code, double *v)
{
    uint32_t a, b;
    switch (code) {
    case 0: {
        if (gv_cgm_read_uint_bytes(4, &a)) return 1;
        float f;
        std::memcpy(&f, &a, 4);
        *v = f;
        return 0;
    }
    case 1: {
        // Code 1 is a double whose high word comes first.
        if (gv_cgm_read_uint_bytes(4, &a) || gv_cgm_read_uint_bytes(4, &b)) return 1;
        uint64_t u = uint64_t(a) << 32 | b;
        std::memcpy(v, &u, 8);
        return 0;
    }
    case 2: {
        long whole;
        if (gv_cgm_read_sint_bytes(2, &whole) || gv_cgm_read_uint_bytes(2, &b)) return 1;
        *v = float(whole + b / 65536.0);
        return 0;
    }
    default: {
        long whole;
        if (gv_cgm_read_sint_bytes(4, &whole) || gv_cgm_read_uint_bytes(4, &b)) return 1;
        *v = whole + b / 4294967296.0;
        return 0;
    }
    }
}

int gv_cgm_read_bits(int bits, uint32_t *v)
{
    GvCgmPlayState &s = gv_cgm_st();
    if (bits >= 8) return gv_cgm_read_uint_bytes(bits / 8, v);
    // A bit position of 0 or 8 means a fresh byte is taken; the bits come from its high end down,
    // so 0xB4 read two bits at a time gives 2 first.
    if (s.bit_pos == 0 || s.bit_pos == 8) {
        if (gv_cgm_bin_left() < 1) return 1;
        s.pos++;
        s.bit_pos = 0;
    }
    unsigned byte = s.elem[s.pos - 1];
    *v = (byte >> (8 - s.bit_pos - bits)) & ((1u << bits) - 1);
    s.bit_pos += bits;
    return 0;
}

int gv_cgm_read_enum(int *v)
{
    long e;
    if (gv_cgm_read_sint_bytes(2, &e)) return 1;
    *v = int(e);
    return 0;
}

// Long strings are the concatenation of their chunks.
int gv_cgm_read_string(std::string *out)
{
    GvCgmPlayState &s = gv_cgm_st();
    uint32_t n;
    if (gv_cgm_read_uint_bytes(1, &n)) return 1;
    out->clear();
    // A first byte of 255 starts the long form: chunks each led by a word with a 15-bit length and
    // a more bit.
    bool more = n == 255;
    if (!more) {
        if (gv_cgm_bin_left() < n) return 1;
        out->assign(reinterpret_cast<const char *>(s.elem.data() + s.pos), n);
        s.pos += n;
    }
    while (more) {
        if (gv_cgm_read_uint_bytes(2, &n)) return 1;
        more = n & 0x8000;
        n &= 0x7FFF;
        if (gv_cgm_bin_left() < n) return 1;
        out->append(reinterpret_cast<const char *>(s.elem.data() + s.pos), n);
        s.pos += n;
    }
    return 0;
}

// The stored precisions are one less than the number of bytes read.
int GvCgmBinIn::integer(long *v) { return gv_cgm_read_sint_bytes(gv_cgm_st().int_prec + 1, v); }
int GvCgmBinIn::index(long *v) { return gv_cgm_read_sint_bytes(gv_cgm_st().index_prec + 1, v); }
int GvCgmBinIn::enumv(int *v, const char *const *) { return gv_cgm_read_enum(v); }
int GvCgmBinIn::real(double *v) { return gv_cgm_read_real_code(gv_cgm_st().real_prec, v); }

int GvCgmBinIn::vdc(double *v)
{
    // Virtual device coordinates are reals when vdc_type is 1, else signed integers.
    if (gv_cgm_st().vdc_type == 1) return gv_cgm_read_real_code(gv_cgm_st().vdc_real_prec, v);
    long i;
    if (gv_cgm_read_sint_bytes(gv_cgm_st().vdc_int_prec + 1, &i)) return 1;
    *v = double(i);
    return 0;
}

int GvCgmBinIn::point(GvCgmPoint *p) { return vdc(&p->x) || vdc(&p->y); }

// Colour components are unsigned, each colr_prec + 1 bytes; a failure stops at that component.
int GvCgmBinIn::rgb(GvCgmColor *c)
{
    int n = gv_cgm_st().colr_prec + 1;
    return gv_cgm_read_uint_bytes(n, &c->r) || gv_cgm_read_uint_bytes(n, &c->g) ||
           gv_cgm_read_uint_bytes(n, &c->b);
}

int GvCgmBinIn::colr_index(long *v)
{
    uint32_t u;
    if (gv_cgm_read_uint_bytes(gv_cgm_st().colr_index_prec + 1, &u)) return 1;
    *v = long(u);
    return 0;
}
