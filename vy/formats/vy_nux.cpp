// NUX: an indexed image as a fragment of the Nux description language, an IMAGE element
// with its palette as attributes and width, height and pixel indexes as parameters.
#include <cstring>

#include "vy/formats/vy_format_io.h"
#include "vy/formats/vy_formats.h"
#include "vy/vy_line.h"

namespace {

// The only compression offered; the count of 1 passed to the base class below matches this table.
const char *const nux_compressions[] = {"NONE"};
// The file starts with the three letters NUX, which also begin the element name that header_create
// writes.
constexpr int nux_magic_size = 3;

class VyNuxFormat : public VyStreamFormat {
  public:
    VyNuxFormat()
        : VyStreamFormat("NUX", "ZAN image in NUX special format", "*.nux;", nux_compressions, 1,
                         0, vy_cpu_byte_order()) {}

    // The open makes a pass to the parameter list to count palette entries, then returns to just
    // after the magic so read_info can start the parse there.
    VyError header_open(VyFieldReader &in) override {
        image_count = 1;
        std::strcpy(compression, "NONE");
        char magic[nux_magic_size];
        in.bytes(magic, nux_magic_size);
        if (VyError result = vy_magic_check(in, std::memcmp(magic, "NUX", nux_magic_size) == 0))
            return result;
        // Every '=' before the parameters but the element's own gives a palette entry.
        entries = -1;
        for (char c = 0; c != '(';) {
            if (vy_stream_read(stream, &c, 1, 1) != 1) return VY_ERR_ACCESS;
            if (c == '=') ++entries;
        }
        // The scan left the stream at the parameters, and read_info expects it right after the
        // magic.
        return seek_to(nux_magic_size) ? VY_ERR_NONE : VY_ERR_ACCESS;
    }

    VyError header_create() override {
        vy_stream_printf(stream, "NUXImage = IMAGE");
        return stream_bad() ? VY_ERR_ACCESS : VY_ERR_NONE;
    }

    VyError read_info(int) override {
        if (!seek_to(nux_magic_size)) return VY_ERR_ACCESS;
        // Entries whose index the palette cannot hold are read and dropped.
        palette_count = entries < 0 ? 0 : entries > VY_PALETTE_SIZE ? VY_PALETTE_SIZE : entries;
        for (int i = 0; i < palette_count; ++i) palette[i] = 0;
        // Each entry gives four numbers, read as write_info writes them: the index, then red,
        // green and blue, each taken modulo 256.
        for (int i = 0; i < entries; ++i) {
            int64_t v[4];
            for (int64_t &n : v)
                if (!vy_digits_read(stream, &n)) return VY_ERR_ACCESS;
            // An index past the palette is still read, so the numbers that follow stay in step.
            if (v[0] < VY_PALETTE_SIZE)
                palette[v[0]] = vy_rgb_pack(int(v[1] % 256), int(v[2] % 256), int(v[3] % 256));
        }
        int64_t w, h;
        if (!vy_digits_read(stream, &w) || !vy_digits_read(stream, &h)) return VY_ERR_ACCESS;
        // The width and height go into int fields, so larger values are refused.
        if (w > INT32_MAX || h > INT32_MAX) return VY_ERR_DATA;
        width = int(w);
        height = int(h);
        file_type = VY_BYTE;
        file_mode = VY_MAP | VY_TOPDOWN;
        return VY_ERR_NONE;
    }

    // Each pixel is one number, taken modulo 256, so 300 is stored as index 44.
    VyError read_data(void *buffer) override {
        progress_total(height, "Reading NUX...");
        for (int row = 0; row < height; ++row) {
            for (int x = 0; x < width; ++x) {
                int64_t v;
                if (!vy_digits_read(stream, &v)) return VY_ERR_ACCESS;
                line_buffer[x] = (unsigned char)(v % 256);
            }
            vy_line_get(this, buffer, row, 0);
            if (!progress_step()) return VY_ERR_ABORTED;
        }
        return VY_ERR_NONE;
    }

    VyError write_info() override {
        file_type = VY_BYTE;
        file_mode = vy_color_space(caller_mode) | VY_TOPDOWN;
        // The palette becomes the element's attributes. Every entry but the first is preceded by a
        // comma and a line feed, so entry 1 of pure red is written as 1 = "255 0 0".
        vy_stream_printf(stream, "[\n");
        for (int i = 0; i < palette_count; ++i) {
            unsigned char r, g, b;
            vy_rgb_unpack(&r, &g, &b, palette[i]);
            vy_stream_printf(stream, "%s%d = \"%d %d %d\"", i ? ",\n" : "", i, r, g, b);
        }
        vy_stream_printf(stream, "]\n");
        if (stream_bad()) return VY_ERR_ACCESS;
        // A failure here shows at the next check of the stream.
        vy_stream_printf(stream, "(%d, %d\n", width, height);
        return VY_ERR_NONE;
    }

    VyError write_data(const void *buffer) override {
        progress_total(height, "Writing NUX...");
        for (int row = 0; row < height; ++row) {
            vy_line_put(this, buffer, row, 0);
            // Each index carries its own leading comma, so the list reads "(w, h" followed by
            // ",i,i,…".
            for (int x = 0; x < width; ++x) vy_stream_printf(stream, ",%d", line_buffer[x]);
            vy_stream_printf(stream, "\n");
            if (stream_bad()) return VY_ERR_ACCESS;
            if (!progress_step()) return VY_ERR_ABORTED;
        }
        // Closes the parameter list opened in write_info.
        vy_stream_printf(stream, ")");
        return stream_bad() ? VY_ERR_ACCESS : VY_ERR_NONE;
    }

    // Only uncompressed bitmaps can be written.
    VyError check_write(const char *compression, VyColorMode mode, VyDataType type) const override {
        return vy_bitmap_write_check(compression, mode, type, {"NONE"});
    }

  private:
    int entries = 0; // palette entries counted by the open
};

} // namespace

VyFormat *vy_nux_make() {
    return new VyNuxFormat();
}

void vy_nux_register() {
    vy_format_register(vy_nux_make);
}
