// KRN: the toolkit's own text form of one numeric matrix (a convolution kernel), one Gray
// image of int or float samples.
#include <cstdlib>
#include <cstring>

#include "vy/formats/vy_format_io.h"
#include "vy/formats/vy_formats.h"
#include "vy/vy_line.h"

namespace {

const char *const krn_compressions[] = {"NONE"};
constexpr VyColorMode krn_mode = VY_GRAY | VY_TOPDOWN;
constexpr int krn_line_max = 512; // the description line, NUL included

// Reads one decimal integer token of at most 10 characters from digits and minus signs, so the
// text buffer holds 10 characters and the terminating NUL; for example "9999999999" parses and
// then fails the range check below.
bool krn_int_read(VyStreamHandle *stream, int32_t *value) {
    char text[11];
    if (!vy_token_read(stream, "0123456789-", 10, text)) return false;
    long long v = std::strtoll(text, nullptr, 10);
    // Ten digits can pass the 32-bit range: such a value is damage, not a number.
    if (v < INT32_MIN || v > INT32_MAX) return false;
    *value = int32_t(v);
    return true;
}

// Reads one decimal token of at most 16 characters from digits, minus signs and points; there is
// no exponent, matching the "%f" form write_data prints.
bool krn_float_read(VyStreamHandle *stream, float *value) {
    char text[17];
    if (!vy_token_read(stream, "0123456789-.", 16, text)) return false;
    *value = float(std::strtod(text, nullptr));
    return true;
}

class VyKrnFormat : public VyStreamFormat {
  public:
    VyKrnFormat()
        : VyStreamFormat("KRN", "VY Kernel File Format", "*.krn;", krn_compressions, 1, 0,
                         vy_cpu_byte_order()) {}

    // The first 8 bytes must be "VYKERNEL"; vy_magic_check turns the comparison into this call's
    // result, returned as is when it is an error.
    VyError header_open(VyFieldReader &in) override {
        char magic[8];
        in.bytes(magic, 8);
        if (VyError result = vy_magic_check(in, std::memcmp(magic, "VYKERNEL", 8) == 0))
            return result;
        image_count = 1;
        std::strcpy(compression, "NONE");
        return VY_ERR_NONE;
    }

    VyError header_create() override {
        // "VYKERNEL\n" is 9 characters, so any other count from the print means the write failed.
        return vy_stream_printf(stream, "VYKERNEL\n") == 9 ? VY_ERR_NONE : VY_ERR_ACCESS;
    }

    VyError read_info(int) override {
        file_mode = krn_mode;
        // Byte 8 is just past the magic; the newline written after it is consumed by vy_line_skip
        // below.
        if (!seek_to(8)) return VY_ERR_ACCESS;
        // The rest of the magic line, then the description line; a longer line is cut.
        char text[krn_line_max];
        int length;
        if (!vy_line_skip(stream) || !vy_line_text_read(stream, text, krn_line_max, &length))
            return VY_ERR_ACCESS;
        if (length) vy_attr_text_set(attrs, "Description", text, length);
        // After the description come three integer tokens: width, height, and a flag that selects
        // float samples when nonzero.
        int32_t w, h, real;
        if (!krn_int_read(stream, &w) || !krn_int_read(stream, &h) || !krn_int_read(stream, &real))
            return VY_ERR_ACCESS;
        width = w;
        height = h;
        file_type = real ? VY_FLOAT : VY_INT;
        return VY_ERR_NONE;
    }

    VyError read_data(void *buffer) override {
        progress_total(height, "Reading KRN...");
        for (int row = 0; row < height; ++row) {
            for (int x = 0; x < width; ++x) {
                // Both int32 and float samples take 4 bytes, so sample x sits at byte 4*x of the
                // line; x = 3 fills bytes 12 to 15.
                unsigned char *at = line_buffer + 4 * size_t(x);
                bool done;
                if (file_type == VY_INT) {
                    int32_t v = 0;
                    done = krn_int_read(stream, &v);
                    std::memcpy(at, &v, 4);
                } else {
                    float v = 0;
                    done = krn_float_read(stream, &v);
                    std::memcpy(at, &v, 4);
                }
                // A missing or malformed sample ends the read at once; rows already passed to
                // vy_line_get stay in the caller's buffer.
                if (!done) return VY_ERR_ACCESS;
            }
            // Gray has a single plane, so each file row goes to plane 0 with the row index as its
            // line.
            vy_line_get(this, buffer, row, 0);
            if (!progress_step()) return VY_ERR_ABORTED;
        }
        return VY_ERR_NONE;
    }

    VyError write_info() override {
        file_type = caller_type;
        file_mode = krn_mode;
        int length;
        const char *text = vy_attr_text(attrs, "Description", &length);
        // Only the description's first line is written, cut at CR or LF, since read_info reads
        // back a single line.
        if (text) {
            int n = 0;
            while (n < length && text[n] != '\r' && text[n] != '\n') ++n;
            vy_stream_write(stream, const_cast<char *>(text), n, 1);
        }
        // Writes the header tail; a 3 by 3 int kernel gives "\n3\n3\n0\n", the flag matching the
        // nonzero test in read_info.
        vy_stream_printf(stream, "\n%d\n%d\n%s", width, height,
                         file_type == VY_INT ? "0\n" : "1\n");
        // The description and header writes are not checked one by one; stream_bad reports any
        // failure among them.
        return stream_bad() ? VY_ERR_ACCESS : VY_ERR_NONE;
    }

    VyError write_data(const void *buffer) override {
        progress_total(height, "Writing KRN...");
        for (int row = 0; row < height; ++row) {
            vy_line_put(this, buffer, row, 0);
            for (int x = 0; x < width; ++x) {
                const unsigned char *at = line_buffer + 4 * size_t(x);
                int n;
                if (file_type == VY_INT) {
                    int32_t v = 0;
                    std::memcpy(&v, at, 4);
                    // Each sample is followed by a space and each row ends in a newline, giving
                    // whitespace-separated tokens for the reader.
                    n = vy_stream_printf(stream, "%d ", v);
                } else {
                    float v;
                    std::memcpy(&v, at, 4);
                    n = vy_stream_printf(stream, "%f ", double(v));
                }
                if (n <= 0) return VY_ERR_ACCESS;
            }
            vy_stream_printf(stream, "\n");
            if (stream_bad()) return VY_ERR_ACCESS;
            if (!progress_step()) return VY_ERR_ABORTED;
        }
        return VY_ERR_NONE;
    }

    VyError check_write(const char *compression, VyColorMode mode, VyDataType type) const override {
        // Only Gray with int or float samples is accepted, the two types read_info can produce.
        if (vy_color_space(mode) != VY_GRAY) return VY_ERR_DATA;
        if (type != VY_INT && type != VY_FLOAT) return VY_ERR_DATA;
        return vy_compression_in(compression, {"NONE"}) ? VY_ERR_NONE : VY_ERR_COMPRESSION;
    }
};

} // namespace

VyFormat *vy_krn_make() {
    return new VyKrnFormat();
}

void vy_krn_register() {
    vy_format_register(vy_krn_make);
}
