// RAS: Sun raster files of 1, 8, 24 and 32 bits, standard or byte-encoded, with an
// optional colour map.
#include <cstring>
#include <utility>
#include <vector>

#include "vy/formats/vy_format_io.h"
#include "vy/formats/vy_formats.h"
#include "vy/vy_line.h"

namespace {

const char *const ras_compressions[] = {"NONE", "RLE"};
constexpr uint32_t ras_magic = 0x59A66A95;
constexpr int ras_header_size = 32;
constexpr int ras_gap = 2; // between the row and its encoding
constexpr unsigned char ras_escape = 0x80;

// Stored pixels blue, green, red and alpha, blue, green, red turn into red, green, blue
// (, alpha) and back: each swap is its own inverse.
void ras_line_swap(unsigned char *line, int width, int depth) {
    if (depth == 24) {
        vy_swap_first_third(line, width, 3);
        return;
    }
    for (int x = 0; x < width; ++x, line += 4) {
        std::swap(line[0], line[3]);
        std::swap(line[1], line[2]);
    }
}

class VyRasFormat : public VyStreamFormat {
  public:
    VyRasFormat()
        : VyStreamFormat("RAS", "Sun Raster File", "*.ras;", ras_compressions, 2, 0,
                         VY_BIG_ENDIAN) {}

    VyError read_info(int) override {
        file_type = VY_BYTE;
        VyFieldReader in = fields_at(4);
        width = int(in.u32());
        height = int(in.u32());
        depth = int(in.u32());
        if (in.failed) return VY_ERR_ACCESS;
        switch (depth) {
        case 1: file_mode = VY_MAP, bit_pack = VY_BITS_1, palette_count = 2; break;
        case 8: file_mode = VY_MAP; break;
        case 24: file_mode = VY_RGB | VY_PACKED; break;
        case 32: file_mode = VY_RGB | VY_PACKED | VY_ALPHA; break;
        default: return VY_ERR_DATA;
        }
        file_mode |= VY_TOPDOWN;
        stored = vy_row_bytes(width, depth, 2);
        if (width < 1 || height < 1 || stored < 0) return VY_ERR_DATA;
        extra = ras_gap;
        in.skip(8);
        map_type = int(in.u32());
        uint32_t map_length = in.u32();
        if (in.failed) return VY_ERR_ACCESS;
        // The pixels follow the whole colour map, whatever part of it is used.
        if (int64_t(map_length) > vy_stream_size(stream)) return VY_ERR_ACCESS;
        data_offset = ras_header_size + int64_t(map_length);
        if (!rows_fit(data_offset, stored, height, type == 2 ? vy_rle_ratio : 1))
            return VY_ERR_ACCESS;
        invert = false;
        if (depth > 8) return VY_ERR_NONE;
        if (map_type != 0) return palette_read(int(map_length / 3)) ? VY_ERR_NONE : VY_ERR_ACCESS;
        // Without a map a set bit is black.
        file_mode = (depth == 1 ? VY_BINARY : VY_GRAY) | VY_TOPDOWN;
        invert = depth == 1;
        return VY_ERR_NONE;
    }

    VyError read_data(void *buffer) override {
        if (!seek_to(data_offset)) return VY_ERR_ACCESS;
        run_left = 0;
        return rows_read(buffer, "Reading RAS...", [this] {
            if (!(type == 2 ? rle_decode() : row_read(stored))) return false;
            if (depth > 8) ras_line_swap(line_buffer, width, depth);
            if (invert)
                for (int i = 0; i < stored; ++i) line_buffer[i] = (unsigned char)~line_buffer[i];
            return true;
        });
    }

    VyError write_info() override {
        file_type = VY_BYTE;
        file_mode = vy_color_space(caller_mode);
        type = std::strcmp(compression, "RLE") == 0 ? 2 : 1;
        map_type = 1;
        invert = false;
        switch (file_mode) {
        // Bitmaps go without a map, a set bit black, as readers of the format take them.
        case VY_BINARY: depth = 1, bit_pack = VY_BITS_1, map_type = 0, invert = true; break;
        case VY_RGB:
            map_type = 0;
            file_mode |= VY_PACKED;
            depth = 24;
            if (vy_mode_has_alpha(caller_mode)) file_mode |= VY_ALPHA, depth = 32;
            break;
        default: depth = 8; break;
        }
        file_mode |= VY_TOPDOWN;
        stored = vy_packed_line_bytes(width, depth, 2);
        extra = ras_gap + 2 * stored;
        int colours = map_type ? palette_count : 0;
        VyFieldWriter out(stream);
        out.u32(ras_magic);
        out.u32(uint32_t(width));
        out.u32(uint32_t(height));
        out.u32(uint32_t(depth));
        out.u32(uint32_t(height) * uint32_t(stored)); // an encoded file's is set at the end
        out.u32(uint32_t(type));
        out.u32(uint32_t(map_type));
        out.u32(uint32_t(3 * colours));
        // The map is planar: all reds, then greens, then blues.
        std::vector<unsigned char> map(3 * size_t(colours));
        for (int i = 0; i < colours; ++i)
            vy_rgb_unpack(&map[size_t(i)], &map[size_t(colours + i)], &map[size_t(2 * colours + i)],
                          palette[i]);
        out.bytes(map.data(), int(map.size()));
        return out.failed ? VY_ERR_ACCESS : VY_ERR_NONE;
    }

    VyError write_data(const void *buffer) override {
        uint32_t encoded = 0;
        int used = vy_packed_line_bytes(width, depth, 1);
        VyError result = rows_write(buffer, "Writing RAS...", [&] {
            if (depth > 8) ras_line_swap(line_buffer, width, depth);
            if (invert)
                for (int i = 0; i < used; ++i) line_buffer[i] = (unsigned char)~line_buffer[i];
            std::memset(line_buffer + used, 0, size_t(stored - used));
            if (type == 2) {
                int n = rle_encode();
                vy_stream_write(stream, line_buffer + line_size + ras_gap, n, 1);
                encoded += uint32_t(n);
            } else {
                row_write(stored);
            }
        });
        if (result != VY_ERR_NONE || type != 2) return result;
        // The length of an encoded file is that of its encoded pixels: readers take that
        // many bytes.
        int end = vy_stream_tell(stream);
        VyFieldWriter out(stream);
        out.failed = !seek_to(16);
        out.u32(encoded);
        out.failed = out.failed || !seek_to(end);
        return out.failed ? VY_ERR_ACCESS : VY_ERR_NONE;
    }

    VyError check_write(const char *compression, VyColorMode mode, VyDataType type) const override {
        return vy_bitmap_write_check(compression, mode, type, {"NONE", "RLE"});
    }

  private:
    VyError header_open(VyFieldReader &in) override {
        if (VyError result = vy_magic_check(in, in.u32() == ras_magic)) return result;
        in.skip(16);
        type = int(in.u32());
        if (in.failed) return VY_ERR_ACCESS;
        if (type < 0 || type > 2) return VY_ERR_COMPRESSION;
        std::strcpy(compression, type == 2 ? "RLE" : "NONE");
        image_count = 1;
        return VY_ERR_NONE;
    }

    // count entries; a map longer than the palette keeps its first entries.
    bool palette_read(int count) {
        std::vector<unsigned char> map(3 * size_t(count));
        if (vy_stream_read(stream, map.data(), int(map.size()), 1) != int(map.size())) return false;
        palette_count = count < VY_PALETTE_SIZE ? count : VY_PALETTE_SIZE;
        for (int i = 0; i < palette_count; ++i) {
            size_t k = size_t(i);
            palette[i] = map_type == 2
                             ? vy_rgb_pack(map[3 * k], map[3 * k + 1], map[3 * k + 2])
                             : vy_rgb_pack(map[k], map[count + k], map[2 * size_t(count) + k]);
        }
        return true;
    }

    // One stored row. The encoding runs over the whole image, so a run that passes the
    // row end goes on in the next row.
    bool rle_decode() {
        for (int i = 0; i < stored;) {
            if (run_left == 0) {
                unsigned char b[2];
                if (vy_stream_read(stream, b, 1, 1) != 1) return false;
                run_value = b[0];
                run_left = 1;
                if (b[0] == ras_escape) {
                    if (vy_stream_read(stream, b + 1, 1, 1) != 1) return false;
                    if (b[1] != 0) {
                        if (vy_stream_read(stream, &run_value, 1, 1) != 1) return false;
                        run_left = b[1] + 1;
                    }
                }
            }
            for (; run_left > 0 && i < stored; --run_left) line_buffer[i++] = run_value;
        }
        return true;
    }

    // Encodes the stored row into the room behind the line; returns the encoded bytes.
    int rle_encode() {
        const unsigned char *row = line_buffer;
        unsigned char *out = line_buffer + line_size + ras_gap;
        int n = 0;
        for (int i = 0; i < stored;) {
            unsigned char b = row[i];
            int count = 1;
            while (count < 256 && i + count < stored && row[i + count] == b) ++count;
            if (count >= 3) {
                out[n++] = ras_escape;
                out[n++] = (unsigned char)(count - 1);
                out[n++] = b;
            } else if (b == ras_escape) {
                out[n++] = ras_escape;
                out[n++] = (unsigned char)(count - 1);
                if (count == 2) out[n++] = b;
            } else {
                for (int k = 0; k < count; ++k) out[n++] = b;
            }
            i += count;
        }
        return n;
    }

    int depth = 0;
    int type = 0;     // 0 old, 1 standard, 2 byte-encoded
    int map_type = 0; // 0 none, 1 planar, 2 raw
    int stored = 0;   // bytes of a stored row, even
    int64_t data_offset = 0;
    bool invert = false;
    int run_left = 0; // bytes of the current run still to hand out
    unsigned char run_value = 0;
};

} // namespace

VyFormat *vy_ras_make() {
    return new VyRasFormat();
}

void vy_ras_register() {
    vy_format_register(vy_ras_make);
}
