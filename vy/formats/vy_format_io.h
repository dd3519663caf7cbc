// What the formats that code their files themselves share: the byte stream each one holds,
// field readers and writers whose failure sticks (so a header is read whole and checked
// once), text tokens, the common write checks and attribute helpers.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "vy/vy_format.h"
#include "vy/vy_line.h"
#include "vy/vy_stream.h"

struct VyFieldReader;

// A format whose file is one byte stream. It opens and creates the stream in the byte order
// of the file's fields; the format reads and writes only its own headers and rows.
class VyStreamFormat : public VyFormat {
  public:
    VyStreamFormat(const char *name, const char *description, const char *extensions,
                   const char *const *compressions, int compression_count, int multi_image,
                   int byte_order);
    ~VyStreamFormat() override;
    // The stream, then header_open from the file's start; on failure the stream is closed.
    VyError open_read(const char *path) final;
    // The stream, then header_create; on failure the stream is closed.
    VyError create_write(const char *path) final;
    VyError close() override;
    void *native_handle() override { return stream; }

  protected:
    // What open_read answers of the file's start (compression, image count ...): 0, 2, 3 or
    // 5. A field read that failed and was not answered for gives 2.
    virtual VyError header_open(VyFieldReader &in) = 0;
    // Writes what precedes the first image: 0 or 2.
    virtual VyError header_create() { return VY_ERR_NONE; }

    // Each stored line in turn, top index first: row_read fills the line buffer (false: the
    // file is damaged, 2), then the line goes to the caller and the progress steps.
    template <class RowRead>
    VyError rows_read(void *buffer, const char *message, RowRead row_read) {
        progress_total(height, message);
        for (int row = 0; row < height; ++row) {
            if (!row_read()) return VY_ERR_ACCESS;
            vy_line_get(this, buffer, row, 0);
            if (!progress_step()) return VY_ERR_ABORTED;
        }
        return VY_ERR_NONE;
    }
    // Each stored line in turn: the caller's line into the line buffer, then row_write codes
    // and writes it; a failed write gives 2.
    template <class RowWrite>
    VyError rows_write(const void *buffer, const char *message, RowWrite row_write) {
        progress_total(height, message);
        for (int row = 0; row < height; ++row) {
            vy_line_put(this, buffer, row, 0);
            row_write();
            if (stream_bad()) return VY_ERR_ACCESS;
            if (!progress_step()) return VY_ERR_ABORTED;
        }
        return VY_ERR_NONE;
    }
    // bytes of a verbatim stored row into the line buffer, and out of it.
    bool row_read(int bytes) { return vy_stream_read(stream, line_buffer, bytes, 1) == bytes; }
    void row_write(int bytes) { vy_stream_write(stream, line_buffer, bytes, 1); }

    bool stream_bad() { return vy_stream_failed(stream) != 0; }
    // Seeks to an offset from the file; false for one beyond the stream's range or a failed
    // seek.
    bool seek_to(int64_t offset);
    // A field reader from offset on, failed from the start when the seek fails.
    VyFieldReader fields_at(int64_t offset);
    // Whether the file from offset on can hold count stored rows of row bytes, each stored
    // byte giving at most ratio bytes of a row (1 for verbatim rows): a header that claims
    // more is damage, refused before the caller or the file layer allocates for it.
    bool rows_fit(int64_t offset, int64_t row, int64_t count, int64_t ratio);
    // Progress of a pass over total lines; step answers false when the caller aborts.
    void progress_total(int total, const char *message);
    bool progress_step();

    VyStreamHandle *stream = nullptr;

  private:
    int order; // of the file's fields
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

// The answer to a file's magic number: 2 when it could not be read, 3 when it is not the
// format's, else 0.
inline VyError vy_magic_check(const VyFieldReader &in, bool matches) {
    return in.failed ? VY_ERR_ACCESS : matches ? VY_ERR_NONE : VY_ERR_FORMAT;
}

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

// The answer of a format whose header holds the width and the height in 16-bit fields: 4
// beyond 65535.
VyError vy_size_check_16(int width, int height);
// The JPEG library codes no image wider or taller than this (JPEG files, and TIFF's JPEG
// compression, which hands its rows to it).
constexpr int vy_jpeg_side_max = 65500;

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
