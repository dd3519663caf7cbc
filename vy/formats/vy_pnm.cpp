// PNM: bitmaps, grey maps and pixel maps in text (P1-P3) or raw (P4-P6) form, any number
// of images one after another in one file.
#include <cstring>
#include <vector>

#include "vy/formats/vy_format_io.h"
#include "vy/formats/vy_formats.h"
#include "vy/vy_line.h"

namespace {

const char *const pnm_compressions[] = {"NONE", "ASCII"};
constexpr int pnm_comment_max = 4096; // comment text, NUL included

bool pnm_text_variant(char variant) {
    return variant <= '3';
}

class VyPnmFormat : public VyStreamFormat {
  public:
    VyPnmFormat()
        : VyStreamFormat("PNM", "Netpbm Portable Image Map", "*.pnm;*.pbm;*.ppm;*.pgm;",
                         // Two-byte samples are stored most significant byte first.
                         pnm_compressions, 2, 1, VY_BIG_ENDIAN) {}

    VyError header_open(VyFieldReader &in) override {
        char magic[2];
        in.bytes(magic, 2);
        if (VyError result = vy_magic_check(in, magic_take(magic))) return result;
        starts.push_back({2, variant});
        image_count = 1;
        return VY_ERR_NONE;
    }

    VyError read_info(int index) override {
        current = index;
        variant = starts[size_t(index)].variant;
        if (!seek_to(starts[size_t(index)].offset)) return VY_ERR_ACCESS;
        static const VyColorMode modes[] = {VY_BINARY, VY_GRAY, VY_RGB | VY_PACKED};
        file_mode = modes[(variant - '1') % 3] | VY_TOPDOWN;
        if (variant == '4') bit_pack = VY_BITS_1;
        char text[pnm_comment_max];
        int length;
        if (!comment_read(text, &length)) return VY_ERR_ACCESS;
        if (length) vy_attr_text_set(attrs, "Description", text, length);
        int64_t w, h, maximum = 255;
        if (!vy_digits_read(stream, &w) || !vy_digits_read(stream, &h)) return VY_ERR_ACCESS;
        if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return VY_ERR_DATA;
        if (variant != '1' && variant != '4' && !vy_digits_read(stream, &maximum))
            return VY_ERR_ACCESS;
        if (maximum == 0) return VY_ERR_DATA;
        width = int(w);
        height = int(h);
        file_type = maximum < 256 ? VY_BYTE : VY_USHORT;
        // Samples are scaled from the file's maximum to the full range of the data type.
        full = file_type == VY_BYTE ? 255 : 65535;
        scale_from = variant == '1' || variant == '4' ? full : maximum;
        // Every sample takes at least a byte of text, raw rows their bytes.
        int64_t row = pnm_text_variant(variant) ? vy_line_samples(width, file_mode)
                      : variant == '4'          ? (w + 7) / 8
                                       : w * vy_mode_depth(file_mode) * vy_type_size(file_type);
        if (!rows_fit(vy_stream_tell(stream), row, height, 1)) return VY_ERR_ACCESS;
        return VY_ERR_NONE;
    }

    VyError read_data(void *buffer) override {
        progress_total(height, "Reading PNM...");
        int samples = vy_line_samples(width, file_mode);
        int raw = variant == '4' ? vy_row_bytes(width, 1, 1) : line_size;
        int size = vy_type_size(file_type);
        for (int row = 0; row < height; ++row) {
            if (pnm_text_variant(variant)) {
                for (int i = 0; i < samples; ++i) {
                    int64_t v;
                    if (!(variant == '1' ? bit_read(&v) : vy_digits_read(stream, &v)))
                        return VY_ERR_ACCESS;
                    if (variant == '1' && v <= 1) v = 1 - v;
                    sample_store(i, v);
                }
            } else {
                if (vy_stream_read(stream, line_buffer, raw / size, size) != raw / size)
                    return VY_ERR_ACCESS;
                // A set bit is black: samples read 1 for white.
                if (variant == '4')
                    for (int i = 0; i < line_size; ++i)
                        line_buffer[i] = (unsigned char)~line_buffer[i];
                if (scale_from != full)
                    for (int i = 0; i < samples; ++i) sample_store(i, sample_at(i));
            }
            vy_line_get(this, buffer, row, 0);
            if (!progress_step()) return VY_ERR_ABORTED;
        }
        // The next image, when one follows straight after the last one known.
        char magic[2];
        if (current == image_count - 1 && vy_stream_read(stream, magic, 2, 1) == 2 &&
            magic_take(magic)) {
            starts.push_back({vy_stream_tell(stream), variant});
            ++image_count;
        }
        return VY_ERR_NONE;
    }

    VyError write_info() override {
        file_type = caller_type;
        file_mode = vy_color_space(caller_mode);
        bool text = std::strcmp(compression, "ASCII") == 0;
        switch (file_mode) {
        case VY_RGB: variant = text ? '3' : '6', file_mode |= VY_PACKED; break;
        case VY_GRAY: variant = text ? '2' : '5'; break;
        default: variant = text ? '1' : '4'; break;
        }
        if (variant == '4') bit_pack = VY_BITS_1;
        file_mode |= VY_TOPDOWN;
        vy_stream_printf(stream, "P%c\n", variant);
        if (stream_bad()) return VY_ERR_ACCESS;
        int length;
        const char *description = vy_attr_text(attrs, "Description", &length);
        if (description) {
            int n = 0;
            while (n < length && description[n] != '\r' && description[n] != '\n') ++n;
            vy_stream_printf(stream, "#%.*s\n", n, description);
        }
        vy_stream_printf(stream, "%d\n%d\n", width, height);
        if (variant != '1' && variant != '4')
            vy_stream_printf(stream, "%d\n", file_type == VY_USHORT ? 65535 : 255);
        return stream_bad() ? VY_ERR_ACCESS : VY_ERR_NONE;
    }

    VyError write_data(const void *buffer) override {
        progress_total(height, "Writing PNM...");
        int samples = vy_line_samples(width, file_mode);
        int raw = variant == '4' ? vy_row_bytes(width, 1, 1) : line_size;
        int size = vy_type_size(file_type);
        for (int row = 0; row < height; ++row) {
            vy_line_put(this, buffer, row, 0);
            if (pnm_text_variant(variant)) {
                int since_feed = 0;
                for (int i = 0; i < samples; ++i) {
                    int v = sample_at(i);
                    if (variant == '1' && v <= 1) v = 1 - v;
                    int n = vy_stream_printf(stream, "%d ", v);
                    if (n <= 0) return VY_ERR_ACCESS;
                    since_feed += n;
                    if (since_feed > 60 || i == samples - 1) {
                        vy_stream_printf(stream, "\n");
                        since_feed = 0;
                    }
                }
            } else {
                if (variant == '4')
                    for (int i = 0; i < raw; ++i) line_buffer[i] = (unsigned char)~line_buffer[i];
                vy_stream_write(stream, line_buffer, raw / size, size);
            }
            if (stream_bad()) return VY_ERR_ACCESS;
            if (!progress_step()) return VY_ERR_ABORTED;
        }
        return VY_ERR_NONE;
    }

    VyError check_write(const char *compression, VyColorMode mode, VyDataType type) const override {
        int space = vy_color_space(mode);
        if (space != VY_RGB && space != VY_GRAY && space != VY_BINARY) return VY_ERR_DATA;
        if (type != VY_BYTE && type != VY_USHORT) return VY_ERR_DATA;
        return vy_compression_in(compression, {"NONE", "ASCII"}) ? VY_ERR_NONE : VY_ERR_COMPRESSION;
    }

  private:
    // Takes the variant of a magic "P1" to "P6".
    bool magic_take(const char *magic) {
        if (magic[0] != 'P' || magic[1] < '1' || magic[1] > '6') return false;
        variant = magic[1];
        std::strcpy(compression, pnm_text_variant(variant) ? "ASCII" : "NONE");
        return true;
    }

    // Skips the rest of the magic line; a comment line right after it becomes the text
    // (its line feed kept, a longer one cut).
    bool comment_read(char *text, int *length) {
        *length = 0;
        if (!vy_line_skip(stream)) return false;
        char c;
        if (vy_stream_read(stream, &c, 1, 1) != 1) return false;
        if (c != '#') {
            vy_stream_seek_cur(stream, -1);
            return !stream_bad();
        }
        int n = 0;
        for (c = 0; c != '\n';) {
            if (vy_stream_read(stream, &c, 1, 1) != 1) return false;
            if (c != '\r' && n < pnm_comment_max - 1) text[n++] = c;
        }
        text[n] = '\0';
        *length = n;
        return true;
    }

    // A text bitmap pixel is one digit: the format lets the digits run together.
    bool bit_read(int64_t *value) {
        char c;
        do {
            if (vy_stream_read(stream, &c, 1, 1) != 1) return false;
        } while (c < '0' || c > '9');
        *value = c - '0';
        return true;
    }

    // Stores a sample of the file's range, scaled to the data type's (rounded; a sample
    // above the maximum gives the full value).
    void sample_store(int i, int64_t v) {
        if (scale_from != full)
            v = v >= scale_from ? full : (v * full + scale_from / 2) / scale_from;
        if (file_type == VY_USHORT) {
            uint16_t s = uint16_t(v);
            std::memcpy(line_buffer + 2 * size_t(i), &s, 2);
        } else {
            line_buffer[i] = (unsigned char)v;
        }
    }

    int sample_at(int i) const {
        if (file_type != VY_USHORT) return line_buffer[i];
        uint16_t s;
        std::memcpy(&s, line_buffer + 2 * size_t(i), 2);
        return s;
    }

    // Where each image known so far starts, right after its magic.
    struct Start {
        int offset;
        char variant;
    };
    std::vector<Start> starts;
    int current = 0; // the image whose header was read last
    char variant = '1';
    int64_t full = 255;       // the data type's full value
    int64_t scale_from = 255; // the file's maximum; bitmaps are not scaled
};

} // namespace

VyFormat *vy_pnm_make() {
    return new VyPnmFormat();
}

void vy_pnm_register() {
    vy_format_register(vy_pnm_make);
}
