// What the formats that code their files themselves share: the byte stream each one holds,
// field readers and writers whose failure sticks (so a header is read whole and checked
// once), text tokens, the common write checks and attribute helpers.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "vy/vy_format.h"
#include "vy/vy_stream.h"

// A format whose file is one byte stream.
class VyStreamFormat : public VyFormat {
  public:
    using VyFormat::VyFormat;
    ~VyStreamFormat() override;
    void close() override;
    void *native_handle() override { return stream; }

  protected:
    // 0, or 1 when the file cannot be opened or created; sets the file's byte order.
    VyError stream_open(const char *path, int order);
    VyError stream_create(const char *path, int order);
    // Closes the stream of an open that failed and returns its result.
    VyError open_failed(VyError result);
    bool stream_bad() { return vy_stream_failed(stream) != 0; }
    // Seeks to an offset from the file; false for one beyond the stream's range or a failed
    // seek.
    bool seek_to(int64_t offset);
    // Whether the file from offset on can hold count stored rows of row bytes, each stored
    // byte giving at most ratio bytes of a row (1 for verbatim rows): a header that claims
    // more is damage, refused before the caller or the file layer allocates for it.
    bool rows_fit(int64_t offset, int64_t row, int64_t count, int64_t ratio);
    // Progress of a pass over total lines; step answers false when the caller aborts.
    void progress_total(int total, const char *message);
    bool progress_step();

    VyStreamHandle *stream = nullptr;
};

// Reads fields in the stream's byte order; after the first failure every read gives 0 and
// failed stays set.
struct VyFieldReader {
    explicit VyFieldReader(VyStreamHandle *stream) : stream(stream) {}
    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    void bytes(void *buffer, int count);
    void skip(int count);

    VyStreamHandle *stream;
    bool failed = false;
};

// Writes fields in the stream's byte order; failed sticks like the reader's.
struct VyFieldWriter {
    explicit VyFieldWriter(VyStreamHandle *stream) : stream(stream) {}
    void u8(unsigned value);
    void u16(unsigned value);
    void u32(uint32_t value);
    void bytes(const void *buffer, int count);
    void zeros(int count);

    VyStreamHandle *stream;
    bool failed = false;
};

// Palettes as the bitmap formats keep them: blue, green, red, then a zero byte in 4-byte
// entries (3-byte entries have none).
void vy_bgr_palette_read(VyFieldReader &in, uint32_t *palette, int count, int entry);
void vy_bgr_palette_write(VyFieldWriter &out, const uint32_t *palette, int count);

// A text token: bytes not in accepted are skipped before it, the first such byte after it
// ends it and is consumed. False when the stream fails (on that ending byte too) or the
// token grows past max characters; text receives it (max + 1 bytes).
bool vy_token_read(VyStreamHandle *stream, const char *accepted, int max, char *text);
// An unsigned decimal of at most 10 digits.
bool vy_digits_read(VyStreamHandle *stream, int64_t *value);
// Skips past the next line feed; false when the stream fails first.
bool vy_line_skip(VyStreamHandle *stream);
// Reads up to the next line feed (not stored), dropping carriage returns; at most size - 1
// characters are kept and the text is NUL-terminated. False when the stream fails first.
bool vy_line_text_read(VyStreamHandle *stream, char *text, int size, int *length);

// The most a run-length packet of the bitmap formats makes of one stored byte (PCX, RAS,
// SGI and TGA packets stay below it).
constexpr int64_t vy_rle_ratio = 128;

// Whether a buffer of bytes, filled from the rest of the stream (from where it stands) by a
// coding that makes at most ratio bytes of one stored byte, is within what the file can
// hold and within VY_READ_ALLOC_MAX.
bool vy_stream_holds(VyStreamHandle *stream, int64_t bytes, int64_t ratio);

// Bytes of a stored row of width samples of bits each, padded to alignment (4, 2 or 1)
// bytes; -1 for a negative width or a row past the size limit.
int vy_row_bytes(int width, int bits, int alignment);
// Exchanges the first and third byte of each of count pixels of size bytes (blue, green,
// red and red, green, blue into one another).
void vy_swap_first_third(unsigned char *line, int count, int size);

// Null and empty names always pass; otherwise the name must be one of the list.
bool vy_compression_in(const char *compression, std::initializer_list<const char *> names);
// RGB, Map, Gray and Binary: the spaces a format without colour conversions writes.
bool vy_space_is_bitmap(VyColorMode mode);
// The usual rule of the bitmap formats: 4 for another space or a type other than byte, 5
// for a compression not in the list.
VyError vy_bitmap_write_check(const char *compression, VyColorMode mode, VyDataType type,
                              std::initializer_list<const char *> compressions);

// Sets a byte attribute of the length characters of text and a NUL.
void vy_attr_text_set(VyAttrHolder *attrs, const char *name, const char *text, int length);
// A byte attribute's characters: up to its first NUL and within its count; null when the
// attribute is absent or not of bytes.
const char *vy_attr_text(const VyAttrHolder *attrs, const char *name, int *length);
// The first value of a numeric attribute of any type; false when absent or empty.
bool vy_attr_number(const VyAttrHolder *attrs, const char *name, double *value);
// A number from an attribute as a header field: truncated and held within 0 to maximum.
unsigned vy_field_value(double value, unsigned maximum);
void vy_attr_ushort_set(VyAttrHolder *attrs, const char *name, unsigned value);
void vy_attr_float_set(VyAttrHolder *attrs, const char *name, double value);
