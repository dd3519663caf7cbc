// TGA: colour-mapped, true-colour and grey images, uncompressed or run-length encoded, with
// the version 2 extension area and footer mapped to attributes.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "vy/formats/vy_format_io.h"
#include "vy/formats/vy_formats.h"
#include "vy/vy_line.h"

namespace {

const char *const tga_compressions[] = {"NONE", "RLE"};
const char tga_signature[] = "TRUEVISION-XFILE."; // 18 bytes with its NUL
// The extension area is 2 + 41 + 4 × 81 + 12 + 41 + 6 + 41 + 11 + 4 + 13 = 495 bytes, the sum of
// the fields that extension_write writes.
constexpr int tga_extension_size = 495;
constexpr int tga_field = 41;   // author, job name, software id
constexpr int tga_comment = 81; // one of the four comment lines

// Types 9, 10 and 11 are the run-length forms of 1, 2 and 3; header_open accepts no other type
// above 8.
bool tga_rle_type(int type) {
    return type >= 9;
}

// Widens a 5-5-5 word into red, green, blue.
void tga_rgb555(unsigned word, unsigned char *rgb) {
    // Each 5-bit field is shifted left 3, so values run 0 to 248: the word 0x7FFF gives 248, 248,
    // 248.
    rgb[0] = (unsigned char)(((word >> 10) & 31) << 3);
    rgb[1] = (unsigned char)(((word >> 5) & 31) << 3);
    rgb[2] = (unsigned char)((word & 31) << 3);
}

// Entry i of a colour map of entry size bits (16, 24 or 32) as a packed colour.
uint32_t tga_colormap_entry(const unsigned char *map, int i, int bits) {
    unsigned char rgb[3];
    if (bits == 16) {
        // A 16-bit entry is two bytes, low byte first.
        tga_rgb555(map[2 * i] | unsigned(map[2 * i + 1]) << 8, rgb);
        return vy_rgb_pack(rgb[0], rgb[1], rgb[2]);
    }
    // A 24- or 32-bit entry is stored blue, green, red, so bytes 2, 1 and 0 give red, green and
    // blue; the fourth byte of a 32-bit entry is not used.
    const unsigned char *e = map + size_t(i) * size_t(bits / 8);
    return vy_rgb_pack(e[2], e[1], e[0]);
}

// The ratio of a gamma as 16-bit numerator and denominator.
void tga_ratio(float value, unsigned *numerator, unsigned *denominator) {
    *numerator = *denominator = 0;
    if (!(value > 0) || !std::isfinite(value)) return; // no gamma to tell
    double n, d = 1;
    // An integer gamma is stored over 1 (2.0 gives 2/1), and a gamma whose reciprocal is an
    // integer is stored as 1 over it (0.25 gives 1/4).
    if (value == std::floor(value)) {
        n = value;
    } else if (float r = 1.0f / value; r == std::floor(r)) {
        n = 1;
        d = r;
    } else {
        // Otherwise numerator and denominator are both scaled by 8 until either reaches 2^28, so
        // rounding keeps many digits before the halving below.
        double v = value;
        while (v > 0 && v < 268435456.0 && d < 268435456.0) v *= 8, d *= 8;
        n = std::floor(v + 0.5);
    }
    // The fields are 16 bits wide: halve both until they fit, keeping the ratio.
    while (n > 65535 || d > 65535) n = std::floor((n + 1) / 2), d = std::floor((d + 1) / 2);
    *numerator = unsigned(n);
    *denominator = d < 1 ? 1 : unsigned(d);
}

class VyTgaFormat : public VyStreamFormat {
  public:
    VyTgaFormat()
        : VyStreamFormat("TGA", "Truevision Graphics Adapter File", "*.tga;*.icb;*.vst;*.tpic;",
                         tga_compressions, 2, 0, VY_LITTLE_ENDIAN) {}

    VyError check_write(const char *compression, VyColorMode mode, VyDataType type) const override {
        return vy_bitmap_write_check(compression, mode, type, {"NONE", "RLE"});
    }

    VyError check_size(const char *, int width, int height, VyColorMode,
                       VyDataType) const override {
        return vy_size_check_16(width, height);
    }

    VyError read_info(int) override {
        file_type = VY_BYTE;
        // header_open consumed the first three bytes, so the colour map specification is read from
        // offset 3.
        if (!seek_to(3)) return VY_ERR_ACCESS;
        // The low three bits give the base type, so 9, 10 and 11 map to 1 (mapped), 2 (true
        // colour) and 3 (grey).
        int base = image_type & 7;
        bool true_colour = base == 2;
        file_mode = base == 1 ? VY_MAP : base == 2 ? VY_RGB | VY_PACKED : VY_GRAY;
        VyFieldReader in(stream);
        int map_length = 0;
        if (map_type == 1) {
            in.skip(2);
            map_length = in.u16();
            map_bits = in.u8();
            // A 15-bit map entry is read as 16 bits, the same 5-5-5 layout with the top bit
            // ignored.
            if (map_bits == 15) map_bits = 16;
            if (!in.failed && map_bits != 16 && map_bits != 24 && map_bits != 32)
                return VY_ERR_DATA;
        } else {
            // Without a map, all five map specification bytes are skipped.
            in.skip(5);
        }
        unsigned x = in.u16(), y = in.u16();
        width = in.u16();
        height = in.u16();
        pixel_bits = in.u8();
        unsigned descriptor = in.u8();
        if (in.failed) return VY_ERR_ACCESS;
        // Screen origin attributes are set only when both coordinates are nonzero.
        if (x && y) {
            vy_attr_ushort_set(attrs, "XScreen", x);
            vy_attr_ushort_set(attrs, "YScreen", y);
        }
        if (pixel_bits == 15) pixel_bits = 16;
        if (pixel_bits != 8 && pixel_bits != 16 && pixel_bits != 24 && pixel_bits != 32)
            return VY_ERR_DATA;
        // Only true colour has more than 8 bits, and it has no 8-bit form.
        if ((pixel_bits > 8) != true_colour) return VY_ERR_DATA;
        if (pixel_bits == 32) file_mode |= VY_ALPHA;
        // Descriptor bit 0x20 marks rows stored top first; writing leaves it clear.
        if (descriptor & 0x20) file_mode |= VY_TOPDOWN;
        if (id_length) {
            // id_length comes from one byte, so at most 255 bytes go into the 256-byte buffer.
            char title[256];
            in.bytes(title, id_length);
            if (in.failed) return VY_ERR_ACCESS;
            vy_attr_text_set(attrs, "Title", title, id_length);
        }
        // The colour map follows the ID field, so it is read after the title.
        if (map_type == 1 && !colormap_read(map_length)) return VY_ERR_ACCESS;
        int here = vy_stream_tell(stream);
        // Run-length data may be smaller than the raw rows, so rows_fit is given vy_rle_ratio
        // instead of 1.
        if (!rows_fit(here, int64_t(width) * (pixel_bits / 8), height,
                      tga_rle_type(image_type) ? vy_rle_ratio : 1))
            return VY_ERR_ACCESS;
        char footer[18];
        vy_stream_seek_end(stream, -18);
        // A file is signed only when its last 18 bytes equal the signature including its NUL; only
        // then is the extension area read.
        bool signed_file = !stream_bad() && vy_stream_read(stream, footer, 18, 1) == 18 &&
                           std::memcmp(footer, tga_signature, 18) == 0;
        if (signed_file && !extension_read()) return VY_ERR_ACCESS;
        // The stream returns to the first pixel byte, which the footer check moved away from.
        return seek_to(here) ? VY_ERR_NONE : VY_ERR_ACCESS;
    }

    VyError read_data(void *buffer) override {
        int pixel = pixel_bits / 8;
        int stored = width * pixel;
        return rows_read(buffer, "Reading TGA...", [this, pixel, stored] {
            if (!(tga_rle_type(image_type) ? rle_decode(pixel) : row_read(stored))) return false;
            if (pixel_bits == 16) {
                // 16-bit pixels widen in place from 2 to 3 bytes; working from the last pixel
                // reads each word before any write reaches it.
                for (int i = width - 1; i >= 0; --i)
                    tga_rgb555(line_buffer[2 * i] | unsigned(line_buffer[2 * i + 1]) << 8,
                               line_buffer + 3 * i);
            } else if (pixel > 1) {
                // Pixels are stored blue first; swapping bytes 0 and 2 of each pixel puts red
                // first.
                vy_swap_first_third(line_buffer, width, pixel);
            }
            return true;
        });
    }

    VyError write_info() override {
        map_type = 0;
        map_bits = 0;
        file_mode = vy_color_space(caller_mode);
        bool rle = std::strcmp(compression, "RLE") == 0;
        pixel_bits = 8;
        switch (file_mode) {
        case VY_RGB: image_type = 2, pixel_bits = 24, file_mode |= VY_PACKED; break;
        case VY_MAP: image_type = 1, map_type = 1, map_bits = 24; break;
        case VY_BINARY: image_type = 3, bit_pack = VY_BITS_BINARY_BYTES; break;
        default: image_type = 3; break;
        }
        // For run-length output, extra reserves room behind the line for the encoded row.
        extra = rle ? width * 2 * vy_mode_depth(file_mode) : 0;
        // Adding 8 turns 1, 2 and 3 into 9, 10 and 11, which tga_rle_type recognises.
        if (rle) image_type += 8;
        VyDataType type;
        int title_count = 0;
        const char *title = static_cast<const char *>(attrs->get("Title", &type, &title_count));
        if (!title || type != VY_BYTE) title_count = 0;
        // The ID field holds at most 255 bytes.
        id_length = title_count > 255 ? 255 : title_count;
        double x = 0, y = 0;
        vy_attr_number(attrs, "XScreen", &x);
        vy_attr_number(attrs, "YScreen", &y);

        VyFieldWriter out(stream);
        out.u8(unsigned(id_length));
        out.u8(unsigned(map_type));
        out.u8(unsigned(image_type));
        out.u16(0);
        out.u16(unsigned(palette_count));
        out.u8(unsigned(map_bits));
        out.u16(vy_field_value(x, 65535));
        out.u16(vy_field_value(y, 65535));
        out.u16(unsigned(width));
        out.u16(unsigned(height));
        out.u8(unsigned(pixel_bits));
        out.u8(0); // rows bottom first
        if (title_count > 255) {
            // A longer title is cut to 254 bytes plus a NUL, so the 255-byte field ends with a
            // zero.
            out.bytes(title, 254);
            out.zeros(1);
        } else {
            out.bytes(title, id_length);
        }
        for (int i = 0; map_type == 1 && i < palette_count; ++i) {
            unsigned char r, g, b;
            vy_rgb_unpack(&r, &g, &b, palette[i]);
            // Map entries are written as 24-bit blue, green, red, matching map_bits and the order
            // tga_colormap_entry reads.
            const unsigned char e[3] = {b, g, r};
            out.bytes(e, 3);
        }
        return out.failed ? VY_ERR_ACCESS : VY_ERR_NONE;
    }

    VyError write_data(const void *buffer) override {
        int pixel = pixel_bits / 8;
        VyError result = rows_write(buffer, "Writing TGA...", [this, pixel] {
            // 24-bit rows are swapped back to blue first before encoding; this writer produces no
            // 16-bit rows.
            if (pixel_bits == 24) vy_swap_first_third(line_buffer, width, 3);
            if (tga_rle_type(image_type)) {
                int n = rle_encode(pixel);
                // rle_encode leaves its output behind the line, at line_buffer + line_size.
                vy_stream_write(stream, line_buffer + line_size, n, 1);
            } else {
                row_write(line_size);
            }
        });
        if (result != VY_ERR_NONE) return result;
        // The extension area and footer follow the last pixel row; the footer records the area's
        // start.
        return extension_write() ? VY_ERR_NONE : VY_ERR_ACCESS;
    }

  private:
    VyError header_open(VyFieldReader &in) override {
        id_length = in.u8();
        map_type = in.u8();
        image_type = in.u8();
        bool known = image_type == 1 || image_type == 2 || image_type == 3 || image_type == 9 ||
                     image_type == 10 || image_type == 11;
        bool mapped = image_type == 1 || image_type == 9; // needs the colour map
        // The magic check accepts only known types with a map type of 0 or 1, and mapped types
        // only when a map is present.
        if (VyError result = vy_magic_check(in, known && map_type <= 1 && (map_type || !mapped)))
            return result;
        std::strcpy(compression, tga_rle_type(image_type) ? "RLE" : "NONE");
        image_count = 1;
        return VY_ERR_NONE;
    }

    // Reads length entries; a map longer than the palette keeps its first entries.
    bool colormap_read(int length) {
        // The map takes length × bits rounded up to bytes, for example 256 entries of 24 bits give
        // 768 bytes; all of it is read so the stream ends just after the map.
        std::vector<unsigned char> map((size_t(length) * map_bits + 7) / 8);
        if (vy_stream_read(stream, map.data(), int(map.size()), 1) != int(map.size())) return false;
        palette_count = length < VY_PALETTE_SIZE ? length : VY_PALETTE_SIZE;
        for (int i = 0; i < palette_count; ++i)
            palette[i] = tga_colormap_entry(map.data(), i, map_bits);
        return true;
    }

    // One row of width pixels: a packet that passes the row end is cut there (the rest of a
    // run is dropped, the rest of a raw packet is read as the next header).
    bool rle_decode(int pixel) {
        unsigned char *p = line_buffer;
        for (int x = 0; x < width;) {
            unsigned char header;
            if (vy_stream_read(stream, &header, 1, 1) != 1) return false;
            // The low seven bits plus one give a count from 1 to 128 pixels.
            int count = (header & 0x7F) + 1;
            if (count > width - x) count = width - x;
            unsigned char *at = p + size_t(x) * pixel;
            if (header & 0x80) {
                if (vy_stream_read(stream, at, pixel, 1) != pixel) return false;
                // A run packet carries one pixel, which is copied into the other count − 1 places.
                for (int i = 1; i < count; ++i) std::memcpy(at + i * pixel, at, size_t(pixel));
            } else if (vy_stream_read(stream, at, count * pixel, 1) != count * pixel) {
                return false;
            }
            x += count;
        }
        return true;
    }

    // Encodes the row into the room behind the line; returns the encoded bytes.
    int rle_encode(int pixel) {
        const unsigned char *row = line_buffer;
        unsigned char *out = line_buffer + line_size;
        unsigned char *start = out;
        auto same = [&](int a, int b) {
            return std::memcmp(row + size_t(a) * pixel, row + size_t(b) * pixel, size_t(pixel)) ==
                   0;
        };
        for (int x = 0; x < width;) {
            int run = 1;
            while (run < 128 && x + run < width && same(x, x + run)) ++run;
            if (run > 1) {
                *out++ = (unsigned char)((run - 1) | 0x80);
                std::memcpy(out, row + size_t(x) * pixel, size_t(pixel));
                out += pixel;
                x += run;
                continue;
            }
            int n = 1;
            while (n < 128 && x + n < width - 1 && !same(x + n, x + n + 1)) ++n;
            *out++ = (unsigned char)(n - 1);
            std::memcpy(out, row + size_t(x) * pixel, size_t(n) * pixel);
            out += n * pixel;
            x += n;
        }
        return int(out - start);
    }

    // A text field of the extension area, up to its first NUL.
    void field_attr(const char *name, const char *field, int size) {
        // Empty fields set no attribute.
        if (field[0]) vy_attr_text_set(attrs, name, field, vy_str_bounded_len(field, size));
    }

    bool extension_read() {
        // The 26-byte footer holds the extension offset, the developer offset and the 18-byte
        // signature.
        VyFieldReader in = fields_at(int64_t(vy_stream_size(stream)) - 26);
        uint32_t offset = in.u32();
        if (in.failed) return false;
        // An offset of 0 means the file has no extension area, which is not an error.
        if (offset == 0) return true;
        if (!seek_to(offset)) return false;
        // Skips the area's size word, the first field that extension_write writes.
        in.skip(2);
        char author[tga_field], comments[4][tga_comment], job[tga_field], software[tga_field];
        in.bytes(author, tga_field);
        in.bytes(comments, sizeof comments);
        if (in.failed) return false;
        field_attr("Author", author, tga_field);
        // The four comment lines are joined without separators, and only when the first one is not
        // empty.
        if (comments[0][0]) {
            std::string text;
            for (const char *line : comments)
                text.append(line, size_t(vy_str_bounded_len(line, tga_comment)));
            vy_attr_text_set(attrs, "Description", text.data(), int(text.size()));
        }
        unsigned stamp[6]; // month, day, year, hour, minute, second
        for (unsigned &v : stamp) v = in.u16();
        if (in.failed) return false;
        // An all-zero month, day and year means no stamp was stored.
        if (stamp[0] || stamp[1] || stamp[2]) {
            std::tm t = {};
            t.tm_mon = int(stamp[0]) - 1;
            t.tm_mday = int(stamp[1]);
            t.tm_year = int(stamp[2]) - 1900;
            t.tm_hour = int(stamp[3]);
            t.tm_min = int(stamp[4]);
            t.tm_sec = int(stamp[5]);
            t.tm_isdst = -1;
            // mktime normalises the fields and fills in the weekday that %a prints.
            std::mktime(&t);
            char text[64];
            // The calendar's fixed 24-character form, without its line feed.
            int n = int(std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &t));
            if (n) vy_attr_text_set(attrs, "DateTimeModified", text, n);
        }
        in.bytes(job, tga_field);
        // Skips the six bytes between the job name and the software id, which extension_write
        // writes as zeros.
        in.skip(6);
        in.bytes(software, tga_field);
        if (in.failed) return false;
        field_attr("JobName", job, tga_field);
        field_attr("Software", software, tga_field);
        unsigned version = in.u16();
        char letter = char(in.u8());
        in.skip(8); // key colour, pixel aspect ratio
        unsigned numerator = in.u16(), denominator = in.u16();
        if (in.failed) return false;
        if (version) {
            char text[48];
            // The version is stored times 100, so 250 with letter b becomes "2.500000b".
            std::snprintf(text, sizeof text, "%f%c", version / 100.0, letter);
            vy_attr_text_set(attrs, "SoftwareVersion", text, int(std::strlen(text)));
        }
        // A gamma attribute is set only when both parts of the ratio are nonzero.
        if (numerator && denominator)
            vy_attr_float_set(attrs, "Gamma", double(numerator) / denominator);
        return true;
    }

    // A text attribute into a zero-filled field.
    void field_write(VyFieldWriter &out, const char *name) {
        VyDataType type;
        int count = 0;
        const char *text = static_cast<const char *>(attrs->get(name, &type, &count));
        if (!text || type != VY_BYTE) count = 0;
        // Text of 41 bytes or more is cut to fill the whole field.
        if (count > tga_field) count = tga_field;
        out.bytes(text, count);
        out.zeros(tga_field - count);
    }

    bool extension_write() {
        // The offset is taken before any byte of the area is written, since the footer stores it.
        int offset = vy_stream_tell(stream);
        VyFieldWriter out(stream);
        out.u16(tga_extension_size);
        field_write(out, "Author");
        int length = 0;
        const char *text = vy_attr_text(attrs, "Description", &length);
        for (int line = 0; line < 4; ++line) {
            // Each comment line carries at most 80 bytes, so its 81st byte stays zero; the rest of
            // the text moves to the next line, and text beyond four lines is dropped.
            int n = length > tga_comment ? tga_comment - 1 : length;
            out.bytes(text, n);
            out.zeros(tga_comment - n);
            text += n;
            length -= n;
        }
        unsigned stamp[6] = {};
        // Any DateTimeModified attribute causes the current local time to be stamped; the
        // attribute's own value is not read.
        if (attrs->get("DateTimeModified", nullptr, nullptr)) {
            std::time_t now = std::time(nullptr);
            std::tm t;
            localtime_r(&now, &t);
            const unsigned now_stamp[6] = {unsigned(t.tm_mon + 1),     unsigned(t.tm_mday),
                                           unsigned(t.tm_year + 1900), unsigned(t.tm_hour),
                                           unsigned(t.tm_min),         unsigned(t.tm_sec)};
            std::memcpy(stamp, now_stamp, sizeof stamp);
        }
        for (unsigned v : stamp) out.u16(v);
        field_write(out, "JobName");
        out.zeros(6);
        field_write(out, "Software");
        // Zeros for the version and its letter (3 bytes), the key colour (4) and the pixel aspect
        // ratio (4), read back by extension_read as u16, u8 and an 8-byte skip.
        out.zeros(3 + 4 + 4);
        unsigned numerator = 0, denominator = 0;
        double gamma;
        if (vy_attr_number(attrs, "Gamma", &gamma))
            tga_ratio(float(gamma), &numerator, &denominator);
        out.u16(numerator);
        out.u16(denominator);
        // Pads the area to the 495 bytes written in its size word.
        out.zeros(13);
        // The footer written here is the one extension_read finds 26 bytes from the end.
        out.u32(uint32_t(offset));
        out.u32(0);
        out.bytes(tga_signature, 18);
        return !out.failed;
    }

    // Title length from 0 to 255.
    int id_length = 0;
    int map_type = 0;
    int image_type = 0;
    // Map entry size, 16, 24 or 32 after reading; 0 when there is no map.
    int map_bits = 0;
    // Bits per pixel, 8, 16, 24 or 32 after reading.
    int pixel_bits = 0;
};

} // namespace

// Each call returns a new VyTgaFormat allocated with new.
VyFormat *vy_tga_make() {
    return new VyTgaFormat();
}

void vy_tga_register() {
    vy_format_register(vy_tga_make);
}
