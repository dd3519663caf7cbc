// PCX: 1-bit, 4-bit (four 1-bit planes), 8-bit indexed and 24-bit (three 8-bit planes)
// pictures, uncompressed or with the byte run-length encoding.
#include <cstring>

#include "vy/formats/vy_format_io.h"
#include "vy/formats/vy_formats.h"
#include "vy/vy_line.h"

namespace {

// The two names match the count of 2 passed to the base class. header_open picks between them from
// the header's encoding byte.
const char *const pcx_compressions[] = {"NONE", "RLE"};
// The rows start right after the fixed header, on both reading and writing.
constexpr int pcx_header_size = 128;
constexpr int pcx_gap = 2; // between a row and the scratch room behind it

// Bits of one plane of a pixel the writer stores in the space.
int pcx_plane_bits(VyColorMode space) {
    // RGB is stored as three planes of 8 bits. Every other space except binary is stored as one
    // plane of 8 bits.
    return space == VY_BINARY ? 1 : 8;
}

// The extents and the bytes of a plane's row are 16-bit fields.
bool pcx_fields_hold(unsigned x_min, unsigned y_min, int width, int height, int plane_bytes) {
    // The header stores each end as start + size - 1, computed unsigned. With a start of 0 and a
    // width of 65536, the end is 65535, which fits. One more pixel does not.
    return x_min + unsigned(width) - 1 <= 65535 && y_min + unsigned(height) - 1 <= 65535 &&
           plane_bytes >= 0 && plane_bytes <= 65535;
}

// The 16-entry table used in place of the header's own table for version 3 files. Every written
// header also carries it.
const unsigned char pcx_default_map[48] = {
    0, 0,   0,   0,   0,  255, 0,   255, 0,  0,   255, 255, 255, 0,   0,   255,
    0, 255, 255, 255, 0,  255, 255, 255, 85, 85,  255, 85,  85,  85,  0,   170,
    0, 170, 0,   0,   85, 255, 255, 255, 85, 255, 255, 255, 85,  255, 255, 255};

class VyPcxFormat : public VyStreamFormat {
  public:
    VyPcxFormat()
        : VyStreamFormat("PCX", "ZSoft Picture", "*.pcx;", pcx_compressions, 2, 0,
                         VY_LITTLE_ENDIAN) {}

    VyError read_info(int) override {
        // Starts at the fourth byte. The manufacturer, version and encoding bytes before it were
        // taken by header_open.
        VyFieldReader in = fields_at(3);
        file_type = VY_BYTE;
        int plane_bits = in.u8();
        int x_min = in.u16(), y_min = in.u16(), x_max = in.u16(), y_max = in.u16();
        unsigned x_res = in.u16(), y_res = in.u16();
        unsigned char header_map[48];
        in.bytes(header_map, 48);
        in.skip(1);
        int planes = in.u8();
        int plane_bytes = in.u16();
        if (in.failed) return VY_ERR_ACCESS;
        // Both extents are inclusive, so x_min 0 and x_max 99 give a width of 100.
        width = x_max - x_min + 1;
        height = y_max - y_min + 1;
        // The screen position is kept only when both values are non-zero, and the resolution
        // likewise below. These attributes are set before the size is checked.
        if (x_min && y_min) {
            vy_attr_ushort_set(attrs, "XScreen", unsigned(x_min));
            vy_attr_ushort_set(attrs, "YScreen", unsigned(y_min));
        }
        if (x_res && y_res) {
            vy_attr_float_set(attrs, "XResolution", x_res);
            vy_attr_float_set(attrs, "YResolution", y_res);
            vy_attr_text_set(attrs, "ResolutionUnit", "DPI", 3);
        }
        if (width < 1 || height < 1) return VY_ERR_DATA;
        bits = plane_bits * planes;
        stored = plane_bytes * planes;
        switch (bits) {
        case 1: file_mode = VY_MAP, palette_count = 2, bit_pack = VY_BITS_1; break;
        // A 4-bit image can be one plane of nibbles or four 1-bit planes. The check below tells
        // them apart.
        case 4: file_mode = VY_MAP, palette_count = 16; break; // four planes or one of nibbles
        case 8: file_mode = VY_MAP, palette_count = 256; break;
        case 24: file_mode = VY_RGB | VY_PACKED; break;
        default: return VY_ERR_DATA;
        }
        // One plane of 4 bits holds two pixels a byte, as written by the format's own
        // programs; four planes of 1 bit are put together.
        nibbles = bits == 4 && planes == 1;
        if (nibbles) bit_pack = VY_BITS_4;
        // The part of the row each sample is taken from: all of it, one of four 1-bit planes
        // or one of three 8-bit planes. A row shorter than its pixels is damage; a longer one
        // sizes the line buffer.
        int plane_row = bits == 4 && !nibbles ? stored / 4 : bits == 24 ? stored / 3 : stored;
        int sample_bits = bits == 1 || (bits == 4 && !nibbles) ? 1 : nibbles ? 4 : 8;
        if (int64_t(plane_row) * 8 < int64_t(width) * sample_bits) return VY_ERR_ACCESS;
        file_mode |= VY_TOPDOWN;
        int line = vy_line_bytes(width, file_mode, VY_BYTE);
        // Merging the planes writes width indexes or 3 × width RGB bytes into the scratch room.
        int scratch = bits == 4 ? width : bits == 24 ? 3 * width : 0;
        base = stored > line ? stored : line;
        // scratch() writes at base + pcx_gap. The room past the line must therefore reach base +
        // pcx_gap + scratch.
        extra = base - line + pcx_gap + scratch;
        // Encoded rows are checked against vy_rle_ratio instead of 1.
        if (!rows_fit(pcx_header_size, stored, height, encoding ? vy_rle_ratio : 1))
            return VY_ERR_ACCESS;
        // RGB files carry no palette.
        if (bits > 8) return VY_ERR_NONE;
        return palette_read(header_map) ? VY_ERR_NONE : VY_ERR_ACCESS;
    }

    VyError read_data(void *buffer) override {
        if (!seek_to(pcx_header_size)) return VY_ERR_ACCESS;
        return rows_read(buffer, "Reading PCX...", [this] {
            // The row is decoded or read into the start of line_buffer, then its planes are merged
            // in place through the scratch room.
            if (!(encoding ? rle_decode() : row_read(stored))) return false;
            if (bits == 4 && !nibbles) planes_to_index();
            if (bits == 24) planes_to_rgb();
            return true;
        });
    }

    VyError write_info() override {
        file_type = VY_BYTE;
        file_mode = vy_color_space(caller_mode);
        encoding = std::strcmp(compression, "NONE") != 0;
        int plane_bits = pcx_plane_bits(file_mode), planes = 1;
        if (file_mode == VY_BINARY) bit_pack = VY_BITS_1;
        if (file_mode == VY_RGB) planes = 3, file_mode |= VY_PACKED;
        file_mode |= VY_TOPDOWN;
        bits = plane_bits * planes;
        // Compare the 1 passed for used in write_data. The bytes of stored beyond used are zeroed
        // before each row is written.
        int plane_bytes = vy_packed_line_bytes(width, plane_bits, 2);
        stored = plane_bytes * planes;
        int line = vy_line_bytes(width, file_mode, VY_BYTE);
        base = stored > line ? stored : line;
        // The planes are split behind the row, the encoding goes right after it.
        extra = base - line + pcx_gap + (encoding || bits == 24 ? 2 * stored : 0);
        // Version 5 is what palette_read expects before taking an 8-bit palette from the file's
        // end, or fixed black and white for 1 bit.
        version = 5;

        double x = 0, y = 0;
        vy_attr_number(attrs, "XScreen", &x);
        vy_attr_number(attrs, "YScreen", &y);
        unsigned x_res = 0, y_res = 0;
        int length;
        const char *unit = vy_attr_text(attrs, "ResolutionUnit", &length);
        double xr = 0, yr = 0;
        if (unit && vy_attr_number(attrs, "XResolution", &xr) &&
            vy_attr_number(attrs, "YResolution", &yr)) {
            // Centimetres are turned into inches, so 118.11 DPC becomes about 300 DPI. An unknown
            // unit gives a resolution of 0.
            double scale = std::strcmp(unit, "DPI") == 0   ? 1
                           : std::strcmp(unit, "DPC") == 0 ? 2.54
                                                           : 0;
            x_res = vy_field_value(xr * scale, 65535);
            y_res = vy_field_value(yr * scale, 65535);
        }
        unsigned x_min = vy_field_value(x, 65535), y_min = vy_field_value(y, 65535);
        // The check comes before any byte is written, so a size that fails leaves the stream
        // untouched.
        if (!pcx_fields_hold(x_min, y_min, width, height, plane_bytes)) return VY_ERR_DATA;
        VyFieldWriter out(stream);
        // The manufacturer byte, which header_open checks on reading.
        out.u8(10);
        out.u8(unsigned(version));
        out.u8(encoding ? 1 : 0);
        out.u8(unsigned(plane_bits));
        out.u16(x_min);
        out.u16(y_min);
        out.u16(x_min + unsigned(width) - 1);
        out.u16(y_min + unsigned(height) - 1);
        out.u16(x_res);
        out.u16(y_res);
        // 1-bit files: readers that take the header map see black and white.
        unsigned char map[48];
        std::memcpy(map, pcx_default_map, 48);
        // Entry 0 of the table is already black, and entry 1 is set to white.
        if (bits == 1) std::memset(map + 3, 255, 3);
        out.bytes(map, 48);
        out.u8(0);
        out.u8(unsigned(planes));
        out.u16(unsigned(plane_bytes));
        // The fields so far take 68 bytes, and 60 zeros fill the header to 128.
        out.zeros(60);
        return out.failed ? VY_ERR_ACCESS : VY_ERR_NONE;
    }

    VyError write_data(const void *buffer) override {
        if (!seek_to(pcx_header_size)) return VY_ERR_ACCESS;
        // For 24 bits the whole stored row is pixels. Otherwise only the packed pixel bytes are,
        // and the padding after them is zeroed for each row.
        int used = bits == 24 ? stored : vy_packed_line_bytes(width, bits, 1);
        VyError result = rows_write(buffer, "Writing PCX...", [&] {
            if (bits == 24) rgb_to_planes();
            std::memset(line_buffer + used, 0, size_t(stored - used));
            if (encoding) {
                int n = rle_encode();
                vy_stream_write(stream, line_buffer + base, n, 1);
            } else {
                row_write(stored);
            }
        });
        // Only 8-bit files get the trailing palette: a marker byte of 12, then 256 RGB triples.
        // Entries past palette_count stay zero.
        if (result != VY_ERR_NONE || bits != 8) return result;
        unsigned char map[769] = {12};
        for (int i = 0; i < palette_count; ++i)
            vy_rgb_unpack(map + 1 + 3 * i, map + 2 + 3 * i, map + 3 + 3 * i, palette[i]);
        return vy_stream_write(stream, map, 769, 1) == 769 ? VY_ERR_NONE : VY_ERR_ACCESS;
    }

    VyError check_write(const char *compression, VyColorMode mode, VyDataType type) const override {
        return vy_bitmap_write_check(compression, mode, type, {"NONE", "RLE"});
    }

    VyError check_size(const char *, int width, int height, VyColorMode mode,
                       VyDataType) const override {
        int plane_bytes = vy_packed_line_bytes(width, pcx_plane_bits(vy_color_space(mode)), 2);
        // Checked at a zero origin. write_info checks again with the position attributes.
        return pcx_fields_hold(0, 0, width, height, plane_bytes) ? VY_ERR_NONE : VY_ERR_DATA;
    }

  private:
    VyError header_open(VyFieldReader &in) override {
        if (VyError result = vy_magic_check(in, in.u8() == 10)) return result; // manufacturer
        version = in.u8();
        encoding = in.u8();
        if (in.failed) return VY_ERR_ACCESS;
        // Any non-zero encoding byte counts as run-length encoded.
        std::strcpy(compression, encoding ? "RLE" : "NONE");
        image_count = 1;
        return VY_ERR_NONE;
    }

    // Version 5 1-bit files are always black and white. Version 5 8-bit files take their palette
    // from the last 769 bytes. All others use the 16-entry map, either the header's or, for
    // version 3, the default.
    bool palette_read(const unsigned char *header_map) {
        if (version == 5 && bits == 1) {
            palette[0] = 0x000000;
            palette[1] = 0xFFFFFF;
            return true;
        }
        unsigned char map[768] = {};
        if (version == 5 && bits == 8) {
            vy_stream_seek_end(stream, -769);
            unsigned char marker = 0;
            if (stream_bad() || vy_stream_read(stream, &marker, 1, 1) != 1 || marker != 12)
                return false;
            if (vy_stream_read(stream, map, 768, 1) != 768) return false;
        } else {
            // The 16-colour tables: entries beyond them stay black.
            std::memcpy(map, version == 3 ? pcx_default_map : header_map, 48);
        }
        for (int i = 0; i < palette_count; ++i)
            palette[i] = vy_rgb_pack(map[3 * i], map[3 * i + 1], map[3 * i + 2]);
        return true;
    }

    // The scratch room lies after the row room and the gap, so the merge never overwrites plane
    // bytes it has yet to read.
    unsigned char *scratch() { return line_buffer + base + pcx_gap; }

    // Plane p supplies bit p of each index. Pixel x is bit 7 - x % 8 of byte x / 8, so pixel 10 is
    // bit 5 of byte 1 in each plane.
    void planes_to_index() {
        int plane = stored / 4;
        unsigned char *out = scratch();
        for (int x = 0; x < width; ++x) {
            unsigned char index = 0;
            for (int p = 0; p < 4; ++p)
                index |=
                    (unsigned char)(((line_buffer[p * plane + x / 8] >> (7 - x % 8)) & 1) << p);
            out[x] = index;
        }
        std::memcpy(line_buffer, out, size_t(width));
    }

    void planes_to_rgb() {
        int plane = stored / 3;
        unsigned char *out = scratch();
        for (int x = 0; x < width; ++x)
            for (int p = 0; p < 3; ++p) out[3 * x + p] = line_buffer[p * plane + x];
        std::memcpy(line_buffer, out, 3 * size_t(width));
    }

    void rgb_to_planes() {
        int plane = stored / 3;
        unsigned char *out = scratch();
        // Zeroing first leaves any padding between the planes at 0.
        std::memset(out, 0, size_t(stored));
        for (int x = 0; x < width; ++x)
            for (int p = 0; p < 3; ++p) out[p * plane + x] = line_buffer[3 * x + p];
        std::memcpy(line_buffer, out, size_t(stored));
    }

    // One stored row; a run past its end is cut there.
    bool rle_decode() {
        // A byte of 192 or more has its two top bits set. Its low six bits are a count, and the
        // next byte is the value, so C3 07 gives three 7s. A count of 0 writes nothing. Any other
        // byte is itself a single pixel byte.
        for (int i = 0; i < stored;) {
            unsigned char b;
            if (vy_stream_read(stream, &b, 1, 1) != 1) return false;
            int count = 1;
            if (b >= 192) {
                count = b & 63;
                if (vy_stream_read(stream, &b, 1, 1) != 1) return false;
            }
            for (; count > 0 && i < stored; --count) line_buffer[i++] = b;
        }
        return true;
    }

    // Encodes the stored row behind it; returns the encoded bytes.
    int rle_encode() {
        // The output goes right after the row room, which write_info sized for it.
        unsigned char *out = line_buffer + base;
        int n = 0;
        for (int i = 0; i < stored;) {
            unsigned char b = line_buffer[i];
            int count = 1;
            while (count < 63 && i + count < stored && line_buffer[i + count] == b) ++count;
            // A lone byte of 64 or more is also written as a run of one, so a single 200 becomes
            // C1 C8.
            if (count > 1 || b >= 64) out[n++] = (unsigned char)(0xC0 | count);
            out[n++] = b;
            i += count;
        }
        return n;
    }

    bool nibbles = false; // a 4-bit row of one plane
    // The header's version byte, read by header_open or set by write_info, which picks the palette
    // source.
    int version = 0;
    // The header's encoding byte: 0 for stored rows, non-zero for run-length rows.
    int encoding = 0;
    int bits = 0;   // bits per pixel over all planes
    int stored = 0; // bytes of a stored row over all planes
    int base = 0;   // bytes of the row room: the larger of the stored row and the line
};

} // namespace

// Each call creates a new reader or writer for the registry to use.
VyFormat *vy_pcx_make() {
    return new VyPcxFormat();
}

// Adds the PCX factory to the format list.
void vy_pcx_register() {
    vy_format_register(vy_pcx_make);
}
