#include "vy/formats/vy_format_io.h"

#include <cstdlib>
#include <cstring>

#include "vy/vy_line.h"
#include "vy/vy_mode.h"
#include "vy/vy_progress.h"

VyStreamFormat::~VyStreamFormat() {
    // A registry object is deleted without close; an open file never is.
    if (stream) vy_stream_close(stream);
}

void VyStreamFormat::close() {
    if (stream) vy_stream_close(stream);
    stream = nullptr;
}

VyError VyStreamFormat::stream_open(const char *path, int order) {
    stream = vy_stream_open(path);
    if (!stream) return VY_ERR_OPEN;
    vy_stream_order_set(stream, order);
    return VY_ERR_NONE;
}

VyError VyStreamFormat::stream_create(const char *path, int order) {
    stream = vy_stream_create(path);
    if (!stream) return VY_ERR_OPEN;
    vy_stream_order_set(stream, order);
    return VY_ERR_NONE;
}

VyError VyStreamFormat::open_failed(VyError result) {
    close();
    return result;
}

bool VyStreamFormat::seek_to(int64_t offset) {
    if (offset < 0 || offset > INT32_MAX) return false;
    vy_stream_seek_set(stream, int(offset));
    return !stream_bad();
}

bool VyStreamFormat::rows_fit(int64_t offset, int64_t row, int64_t count, int64_t ratio) {
    int64_t rest = int64_t(vy_stream_size(stream)) - offset;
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
    if (failed) std::memset(buffer, 0, size_t(count));
}

void VyFieldReader::skip(int count) {
    if (failed) return;
    vy_stream_seek_cur(stream, count);
    failed = vy_stream_failed(stream) != 0;
}

void VyFieldWriter::u8(unsigned value) {
    unsigned char v = (unsigned char)value;
    bytes(&v, 1);
}

void VyFieldWriter::u16(unsigned value) {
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
    for (; count > 0 && !failed; count -= int(sizeof block))
        bytes(block, count < int(sizeof block) ? count : int(sizeof block));
}

bool vy_token_read(VyStreamHandle *stream, const char *accepted, int max, char *text) {
    int n = 0;
    for (;;) {
        char c;
        if (vy_stream_read(stream, &c, 1, 1) != 1) return false;
        bool wanted = c != '\0' && std::strchr(accepted, c) != nullptr;
        if (!wanted) {
            if (n == 0) continue;
            text[n] = '\0';
            return true;
        }
        if (n == max) return false;
        text[n++] = c;
    }
}

bool vy_digits_read(VyStreamHandle *stream, int64_t *value) {
    char text[11];
    if (!vy_token_read(stream, "0123456789", 10, text)) return false;
    *value = std::strtoll(text, nullptr, 10);
    return true;
}

bool vy_stream_holds(VyStreamHandle *stream, int64_t bytes, int64_t ratio) {
    int64_t rest = int64_t(vy_stream_size(stream)) - vy_stream_tell(stream);
    return bytes >= 0 && bytes <= VY_READ_ALLOC_MAX && rest >= 0 && bytes <= rest * ratio;
}

bool vy_line_skip(VyStreamHandle *stream) {
    char c = 0;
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
        if (c != '\r' && n < size - 1) text[n++] = c;
    }
    text[n] = '\0';
    *length = n;
    return true;
}

void vy_bgr_palette_read(VyFieldReader &in, uint32_t *palette, int count, int entry) {
    for (int i = 0; i < count; ++i) {
        unsigned char e[4];
        in.bytes(e, entry);
        palette[i] = vy_rgb_pack(e[2], e[1], e[0]);
    }
}

void vy_bgr_palette_write(VyFieldWriter &out, const uint32_t *palette, int count) {
    for (int i = 0; i < count; ++i) {
        unsigned char r, g, b;
        vy_rgb_unpack(&r, &g, &b, palette[i]);
        const unsigned char e[4] = {b, g, r, 0};
        out.bytes(e, 4);
    }
}

int vy_row_bytes(int width, int bits, int alignment) {
    if (width < 0 || int64_t(width) * bits > VY_SIZE_LIMIT - 31) return -1;
    return vy_packed_line_bytes(width, bits, alignment);
}

void vy_swap_first_third(unsigned char *line, int count, int size) {
    for (int i = 0; i < count; ++i, line += size) {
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

void vy_attr_text_set(VyAttrHolder *attrs, const char *name, const char *text, int length) {
    char *copy = static_cast<char *>(std::malloc(size_t(length) + 1));
    if (!copy) return;
    std::memcpy(copy, text, size_t(length));
    copy[length] = '\0';
    attrs->set(name, VY_BYTE, length + 1, copy);
    std::free(copy);
}

const char *vy_attr_text(const VyAttrHolder *attrs, const char *name, int *length) {
    VyDataType type;
    int count;
    const char *text = static_cast<const char *>(attrs->get(name, &type, &count));
    if (!text || type != VY_BYTE) return nullptr;
    *length = vy_str_bounded_len(text, count);
    return text;
}

bool vy_attr_number(const VyAttrHolder *attrs, const char *name, double *value) {
    VyDataType type;
    int count;
    const void *data = attrs->get(name, &type, &count);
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
    if (!(value > 0)) return 0;
    return value >= maximum ? maximum : unsigned(value);
}

void vy_attr_ushort_set(VyAttrHolder *attrs, const char *name, unsigned value) {
    uint16_t v = uint16_t(value);
    attrs->set(name, VY_USHORT, 1, &v);
}

void vy_attr_float_set(VyAttrHolder *attrs, const char *name, double value) {
    float v = float(value);
    attrs->set(name, VY_FLOAT, 1, &v);
}
