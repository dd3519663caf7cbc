/*
 * Implements the stream-format base and the helpers the formats share. VyStreamFormat opens or
 * creates the stream in the format's byte order, hands a fresh VyFieldReader to header_open, and
 * closes the stream again on any failure, so a subclass never keeps a half-opened file. Field
 * readers and writers check a sticky failed flag before each stream call, so a header can be read
 * or written whole and checked once. The free functions read tokens and lines, bound allocations
 * by what remains in the stream, swap the outer bytes of pixels (with SSE2 where it is available),
 * and turn attributes into header fields and back.
 */
#include "vy/formats/vy_format_io.h"

#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "vy/vy_line.h"
#include "vy/vy_mode.h"
#include "vy/vy_progress.h"

VyStreamFormat::VyStreamFormat(const char *name, const char *description, const char *extensions,
                               const char *const *compressions, int compression_count,
                               int multi_image, int byte_order)
    : VyFormat(name, description, extensions, compressions, compression_count, multi_image),
      order(byte_order) {}

VyStreamFormat::~VyStreamFormat() {
    // A registry object is deleted without close; an open file never is.
    if (stream) vy_stream_close(stream);
}

VyError VyStreamFormat::close() {
    // stream is reset after closing, so a second close or the later destructor finds nothing to
    // close twice.
    if (stream) vy_stream_close(stream);
    stream = nullptr;
    return VY_ERR_NONE;
}

VyError VyStreamFormat::open_read(const char *path) {
    stream = vy_stream_open(path);
    // On a failed open stream stays null, so close and the destructor do nothing.
    if (!stream) return VY_ERR_OPEN;
    // The order is set before header_open reads anything, so every multi-byte field already comes
    // in the file's order.
    vy_stream_order_set(stream, order);
    VyFieldReader in(stream);
    VyError result = header_open(in);
    // A header_open that reports success while a field read failed still fails: the fields after
    // the failure were read as zeros.
    if (result == VY_ERR_NONE && in.failed) result = VY_ERR_ACCESS;
    if (result != VY_ERR_NONE) close();
    return result;
}

VyError VyStreamFormat::create_write(const char *path) {
    stream = vy_stream_create(path);
    if (!stream) return VY_ERR_OPEN;
    vy_stream_order_set(stream, order);
    VyError result = header_create();
    if (result != VY_ERR_NONE) close();
    return result;
}

bool VyStreamFormat::seek_to(int64_t offset) {
    // vy_stream_seek_set takes an int, so larger offsets are refused here rather than converted.
    if (offset < 0 || offset > INT32_MAX) return false;
    vy_stream_seek_set(stream, int(offset));
    return !stream_bad();
}

VyFieldReader VyStreamFormat::fields_at(int64_t offset) {
    VyFieldReader in(stream);
    // A reader that starts failed gives 0 for every field, so the caller's single check of failed
    // after the header also covers this seek.
    in.failed = !seek_to(offset);
    return in;
}

bool VyStreamFormat::rows_fit(int64_t offset, int64_t row, int64_t count, int64_t ratio) {
    int64_t rest = int64_t(vy_stream_size(stream)) - offset;
    // rest is negative when offset lies past the end. Example: 100 rows of 40 bytes from offset
    // 1000 in a 2000-byte file need 4000 bytes against 1000 left, so ratio 1 refuses them; ratio
    // 128 allows up to 128000 and passes.
    return row >= 0 && count >= 0 && rest >= 0 && row * count <= rest * ratio;
}

void VyStreamFormat::progress_total(int total, const char *message) {
    vy_progress_total(progress, total, message);
}

bool VyStreamFormat::progress_step() {
    return vy_progress_step(progress) != 0;
}

uint8_t VyFieldReader::u8() {
    uint8_t v = 0;
    bytes(&v, 1);
    return v;
}

uint16_t VyFieldReader::u16() {
    uint16_t v = 0;
    // One item of two bytes, so the stream applies its byte order; after a failure the partial
    // value is replaced by 0.
    if (!failed && vy_stream_read(stream, &v, 1, 2) != 1) failed = true;
    return failed ? 0 : v;
}

uint32_t VyFieldReader::u32() {
    uint32_t v = 0;
    if (!failed && vy_stream_read(stream, &v, 1, 4) != 1) failed = true;
    return failed ? 0 : v;
}

void VyFieldReader::bytes(void *buffer, int count) {
    if (!failed && vy_stream_read(stream, buffer, count, 1) != count) failed = true;
    // Once failed, the buffer is zeroed whether this read ran or not, so callers never see stale
    // bytes.
    if (failed) std::memset(buffer, 0, size_t(count));
}

void VyFieldReader::skip(int count) {
    if (failed) return;
    vy_stream_seek_cur(stream, count);
    // The stream's own failure flag decides, so a failure the stream recorded before this reader
    // existed is caught here too.
    failed = vy_stream_failed(stream) != 0;
}

void VyFieldWriter::u8(unsigned value) {
    // Only the low byte is written: 0x1FF gives 0xFF.
    unsigned char v = (unsigned char)value;
    bytes(&v, 1);
}

void VyFieldWriter::u16(unsigned value) {
    // Only the low 16 bits are written: 70000 gives 4464.
    uint16_t v = uint16_t(value);
    if (!failed && vy_stream_write(stream, &v, 1, 2) != 1) failed = true;
}

void VyFieldWriter::u32(uint32_t value) {
    if (!failed && vy_stream_write(stream, &value, 1, 4) != 1) failed = true;
}

void VyFieldWriter::bytes(const void *buffer, int count) {
    if (failed || count <= 0) return;
    // A byte write never swaps, so the caller's buffer stays as it is.
    if (vy_stream_write(stream, const_cast<void *>(buffer), count, 1) != count) failed = true;
}

void VyFieldWriter::zeros(int count) {
    static const unsigned char block[512] = {};
    // One shared zero block written in pieces of at most 512: 1100 zeros go as 512, 512 and 76,
    // and a failure ends the loop early.
    for (; count > 0 && !failed; count -= int(sizeof block))
        bytes(block, count < int(sizeof block) ? count : int(sizeof block));
}

bool vy_token_read(VyStreamHandle *stream, const char *accepted, int max, char *text) {
    int n = 0;
    for (;;) {
        char c;
        if (vy_stream_read(stream, &c, 1, 1) != 1) return false;
        // strchr finds the terminator of accepted for a NUL byte, so NUL is excluded explicitly.
        bool wanted = c != '\0' && std::strchr(accepted, c) != nullptr;
        if (!wanted) {
            // Bytes outside accepted before the token starts are skipped, so with digits accepted
            // "  123x" gives "123" and consumes the x.
            if (n == 0) continue;
            text[n] = '\0';
            return true;
        }
        // The length is checked before the store, so text[max] is left only for the NUL; an
        // eleventh digit with max 10 gives false.
        if (n == max) return false;
        text[n++] = c;
    }
}

bool vy_digits_read(VyStreamHandle *stream, int64_t *value) {
    // Ten digits and a NUL; at most 9999999999, which strtoll holds without overflow.
    char text[11];
    if (!vy_token_read(stream, "0123456789", 10, text)) return false;
    *value = std::strtoll(text, nullptr, 10);
    return true;
}

bool vy_stream_holds(VyStreamHandle *stream, int64_t bytes, int64_t ratio) {
    // rest runs from the stream's position to its end. Example: 500 bytes left with vy_rle_ratio
    // allow a buffer of up to 64000 bytes.
    int64_t rest = int64_t(vy_stream_size(stream)) - vy_stream_tell(stream);
    return bytes >= 0 && bytes <= VY_READ_ALLOC_MAX && rest >= 0 && bytes <= rest * ratio;
}

bool vy_line_skip(VyStreamHandle *stream) {
    char c = 0;
    // c starts at 0, so at least one byte is read and a line feed right at the position is
    // consumed.
    while (c != '\n')
        if (vy_stream_read(stream, &c, 1, 1) != 1) return false;
    return true;
}

bool vy_line_text_read(VyStreamHandle *stream, char *text, int size, int *length) {
    int n = 0;
    for (;;) {
        char c;
        if (vy_stream_read(stream, &c, 1, 1) != 1) return false;
        if (c == '\n') break;
        // Characters beyond size - 1 are still read and dropped, so the stream ends up past the
        // line feed; length counts only the kept ones.
        if (c != '\r' && n < size - 1) text[n++] = c;
    }
    text[n] = '\0';
    *length = n;
    return true;
}

void vy_bgr_palette_read(VyFieldReader &in, uint32_t *palette, int count, int entry) {
    for (int i = 0; i < count; ++i) {
        unsigned char e[4];
        // entry is 3 or 4 and e has room for 4; a fourth byte lands in e[3] and is ignored.
        in.bytes(e, entry);
        palette[i] = vy_rgb_pack(e[2], e[1], e[0]);
    }
}

void vy_bgr_palette_write(VyFieldWriter &out, const uint32_t *palette, int count) {
    for (int i = 0; i < count; ++i) {
        unsigned char r, g, b;
        vy_rgb_unpack(&r, &g, &b, palette[i]);
        // Every entry is written as four bytes with a zero pad.
        const unsigned char e[4] = {b, g, r, 0};
        out.bytes(e, 4);
    }
}

int vy_row_bytes(int width, int bits, int alignment) {
    // width * bits is taken in 64 bits so it cannot overflow before it is compared with the limit.
    if (width < 0 || int64_t(width) * bits > VY_SIZE_LIMIT - 31) return -1;
    return vy_packed_line_bytes(width, bits, alignment);
}

#if defined(__SSE2__)
namespace {

// Byte i of the result is byte i + 2 (after) or i - 2 (before) of the 48 or 16 bytes at hand.
inline __m128i bytes_after(__m128i v, __m128i next) {
    // _mm_srli_si128 moves bytes toward index 0, so byte i takes v's byte i + 2 and the top two
    // take next's bytes 0 and 1.
    return _mm_or_si128(_mm_srli_si128(v, 2), _mm_slli_si128(next, 14));
}
inline __m128i bytes_before(__m128i v, __m128i previous) {
    return _mm_or_si128(_mm_slli_si128(v, 2), _mm_srli_si128(previous, 14));
}
// The first bytes of the pixels take the byte two after, the third bytes the byte two before.
inline __m128i pick(__m128i v, __m128i after, __m128i before, __m128i first, __m128i third) {
    // kept holds the bytes in neither mask: the second of each pixel, and the fourth of a
    // four-byte one.
    __m128i kept = _mm_andnot_si128(_mm_or_si128(first, third), v);
    return _mm_or_si128(kept, _mm_or_si128(_mm_and_si128(after, first), _mm_and_si128(before, third)));
}

} // namespace
#endif

void vy_swap_first_third(unsigned char *line, int count, int size) {
    // i counts pixels the vector loops handled; the scalar loop does the rest, or all of them
    // without SSE2 or for another size.
    int i = 0;
#if defined(__SSE2__)
    // Whole registers, never overlapping (a load over a part just stored waits for it):
    // three-byte pixels sixteen at a time, four-byte pixels four at a time.
    const __m128i zero = _mm_setzero_si128();
    if (size == 3) {
        // Masks of each pixel's first byte across 48 bytes, 16 pixels: block byte 18 starts pixel
        // 6, so f1 marks its byte 2.
        const __m128i f0 = _mm_setr_epi8(-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1);
        const __m128i f1 = _mm_setr_epi8(0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0);
        const __m128i f2 = _mm_setr_epi8(0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0);
        // Third bytes: the first bytes' places moved on by two, across the registers.
        const __m128i t0 = bytes_before(f0, zero), t1 = bytes_before(f1, f0),
                      t2 = bytes_before(f2, f1);
        for (; count - i >= 16; i += 16) {
            auto *p = reinterpret_cast<__m128i *>(line + size_t(i) * 3);
            // All three registers are loaded before any store, since the result for p + 1 needs a0
            // and a2 as they were.
            __m128i a0 = _mm_loadu_si128(p), a1 = _mm_loadu_si128(p + 1),
                    a2 = _mm_loadu_si128(p + 2);
            // zero only fills bytes shifted in from outside the 48, which the masks never pick
            // because no pixel crosses the block's edges.
            _mm_storeu_si128(p, pick(a0, bytes_after(a0, a1), bytes_before(a0, zero), f0, t0));
            _mm_storeu_si128(p + 1, pick(a1, bytes_after(a1, a2), bytes_before(a1, a0), f1, t1));
            _mm_storeu_si128(p + 2, pick(a2, bytes_after(a2, zero), bytes_before(a2, a1), f2, t2));
        }
    } else if (size == 4) {
        // Bytes 0, 4, 8 and 12 are first bytes; t marks 2, 6, 10 and 14, and each fourth byte
        // stays.
        const __m128i f = _mm_setr_epi8(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
        const __m128i t = bytes_before(f, zero);
        for (; count - i >= 4; i += 4) {
            auto *p = reinterpret_cast<__m128i *>(line + size_t(i) * 4);
            __m128i a = _mm_loadu_si128(p);
            _mm_storeu_si128(p, pick(a, bytes_after(a, zero), bytes_before(a, zero), f, t));
        }
    }
#endif
    // line moves to the first pixel left over: 20 three-byte pixels do 16 with SSE2 and the last 4
    // here, from byte 48.
    for (line += size_t(i) * size_t(size); i < count; ++i, line += size) {
        unsigned char t = line[0];
        line[0] = line[2];
        line[2] = t;
    }
}

bool vy_compression_in(const char *compression, std::initializer_list<const char *> names) {
    if (!compression || !*compression) return true;
    for (const char *name : names)
        if (std::strcmp(compression, name) == 0) return true;
    return false;
}

bool vy_space_is_bitmap(VyColorMode mode) {
    int space = vy_color_space(mode);
    return space == VY_RGB || space == VY_MAP || space == VY_GRAY || space == VY_BINARY;
}

VyError vy_bitmap_write_check(const char *compression, VyColorMode mode, VyDataType type,
                              std::initializer_list<const char *> compressions) {
    if (!vy_space_is_bitmap(mode) || type != VY_BYTE) return VY_ERR_DATA;
    return vy_compression_in(compression, compressions) ? VY_ERR_NONE : VY_ERR_COMPRESSION;
}

VyError vy_size_check_16(int width, int height) {
    return width > 65535 || height > 65535 ? VY_ERR_DATA : VY_ERR_NONE;
}

void vy_attr_text_set(VyAttrHolder *attrs, const char *name, const char *text, int length) {
    // A copy one byte longer lets the text be terminated even when the caller's is not; when
    // allocation fails nothing is set.
    char *copy = static_cast<char *>(std::malloc(size_t(length) + 1));
    if (!copy) return;
    if (length > 0) std::memcpy(copy, text, size_t(length)); // an empty text may have no bytes
    copy[length] = '\0';
    attrs->set(name, VY_BYTE, length + 1, copy);
    std::free(copy);
}

const char *vy_attr_text(const VyAttrHolder *attrs, const char *name, int *length) {
    VyDataType type;
    int count;
    const char *text = static_cast<const char *>(attrs->get(name, &type, &count));
    // The type check keeps a numeric attribute from being read as text.
    if (!text || type != VY_BYTE) return nullptr;
    *length = vy_str_bounded_len(text, count);
    return text;
}

bool vy_attr_number(const VyAttrHolder *attrs, const char *name, double *value) {
    VyDataType type;
    int count;
    const void *data = attrs->get(name, &type, &count);
    // Only the first element is read whatever count is; a complex float gives its first float, and
    // an unknown type gives false.
    if (!data || count < 1) return false;
    switch (type) {
    case VY_BYTE: *value = *static_cast<const unsigned char *>(data); return true;
    case VY_USHORT: *value = *static_cast<const uint16_t *>(data); return true;
    case VY_INT: *value = *static_cast<const int32_t *>(data); return true;
    case VY_FLOAT:
    case VY_CFLOAT: *value = *static_cast<const float *>(data); return true;
    }
    return false;
}

unsigned vy_field_value(double value, unsigned maximum) {
    // !(value > 0) also catches NaN before the unsigned conversion: -3 and NaN give 0, 12.9 gives
    // 12, 70000.7 with maximum 65535 gives 65535.
    if (!(value > 0)) return 0;
    return value >= maximum ? maximum : unsigned(value);
}

void vy_attr_ushort_set(VyAttrHolder *attrs, const char *name, unsigned value) {
    // Only the low 16 bits are kept.
    uint16_t v = uint16_t(value);
    attrs->set(name, VY_USHORT, 1, &v);
}

void vy_attr_float_set(VyAttrHolder *attrs, const char *name, double value) {
    float v = float(value);
    attrs->set(name, VY_FLOAT, 1, &v);
}
