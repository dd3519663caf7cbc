// BMP: Windows bitmaps with the information header (and the core header on reading), 1 to
// 32 bits, uncompressed or 8-bit run-length encoded.
#include <cstring>

#include "vy/formats/vy_format_io.h"
#include "vy/formats/vy_formats.h"
#include "vy/vy_line.h"

namespace {

// The compression names offered for the format; header_open maps the info header's compression
// field 0 and 1 onto these same two names.
const char *const bmp_compressions[] = {"NONE", "RLE"};
constexpr unsigned bmp_magic = 0x4D42; // "BM"
constexpr int bmp_info_size = 40;
constexpr int bmp_core_size = 12;
// The 14-byte file header plus the info header: where a written file's palette starts, and, with
// the palette's bytes added, where its pixels start.
constexpr int bmp_headers_size = 14 + bmp_info_size;
constexpr int bmp_room = 4; // after the line: a padded row, or the gap before its encoding

// Each little-endian 5-5-5 pixel, from the last down, into red, green, blue bytes.
void bmp_widen_555(unsigned char *line, int width) {
    // Runs from the last pixel down because each 2-byte pixel widens in place to 3 bytes: pixel i
    // writes bytes 3i to 3i+2, which only cover input already read.
    for (int i = width - 1; i >= 0; --i) {
        unsigned p = line[2 * i] | unsigned(line[2 * i + 1]) << 8;
        unsigned char *out = line + 3 * i;
        // Each 5-bit field scales to 0..255: 31 gives 255, and 16 (0x4210 holds 16 in all three
        // fields) gives 16 * 255 / 31 = 131.
        out[0] = (unsigned char)(((p & 0x7C00) >> 10) * 255 / 31);
        out[1] = (unsigned char)(((p & 0x03E0) >> 5) * 255 / 31);
        out[2] = (unsigned char)((p & 0x001F) * 255 / 31);
    }
}

// Encodes width bytes as (count, byte) runs, literal stretches and the end-of-line pair.
int bmp_rle_encode(const unsigned char *row, int width, unsigned char *out) {
    // n counts bytes written; out needs room for 2 * width + 2, the cost of a row of lone bytes
    // plus its end-of-line pair. For {5, 6, 7, 7} the output is 1 5 1 6 2 7 0 0: the stretch 5 6 7
    // gives its 7 to the run, and the remaining stretch of two goes out as two runs of one.
    int n = 0;
    auto singles = [&](int from, int count) {
        for (int k = 0; k < count; ++k) out[n++] = 1, out[n++] = row[from + k];
    };
    for (int i = 0; i < width;) {
        if (i == width - 1) {
            singles(i, 1);
            ++i;
        } else if (row[i] == row[i + 1]) {
            int count = 2;
            while (count < 255 && i + count < width && row[i + count] == row[i]) ++count;
            // Runs stop at 255, the most a count byte holds; a longer run of one byte continues as
            // a further run.
            out[n++] = (unsigned char)count;
            out[n++] = row[i];
            i += count;
        } else {
            int count = 2;
            while (count < 255 && i + count < width && row[i + count] != row[i + count - 1])
                ++count;
            // Two equal bytes ahead: the last one begins their run.
            if (count < 255 && i + count < width) --count;
            // Absolute mode needs at least three bytes, since a zero followed by 0, 1 or 2 is the
            // end-of-line, end-of-bitmap or delta escape; shorter stretches become runs of one.
            if (count > 2) {
                out[n++] = 0;
                out[n++] = (unsigned char)count;
                std::memcpy(out + n, row + i, size_t(count));
                n += count;
                // Literal bytes are padded to an even count, which rle_decode's padded read
                // expects.
                if (count % 2) out[n++] = 0;
            } else {
                singles(i, count);
            }
            i += count;
        }
    }
    // Every row ends with the end-of-line pair; rle_close adds the end-of-bitmap pair after the
    // last row.
    out[n++] = 0;
    out[n++] = 0;
    return n;
}

class VyBmpFormat : public VyStreamFormat {
  public:
    VyBmpFormat()
        : VyStreamFormat("BMP", "Windows Device Independent Bitmap", "*.bmp;*.dib;",
                         bmp_compressions, 2, 0, VY_LITTLE_ENDIAN) {}

    VyError read_info(int) override {
        // Offset 18 follows the file header and the header size header_open already read, so
        // reading starts at the width; core headers hold 16-bit dimensions, info headers 32-bit
        // signed ones.
        VyFieldReader in = fields_at(18);
        file_type = VY_BYTE;
        int64_t h;
        if (core) {
            width = int16_t(in.u16());
            h = int16_t(in.u16());
        } else {
            width = int32_t(in.u32());
            h = int32_t(in.u32());
        }
        in.skip(2);
        bits = in.u16();
        if (in.failed) return VY_ERR_ACCESS;
        switch (bits) {
        case 1: file_mode = VY_MAP, palette_count = 2, bit_pack = VY_BITS_1; break;
        case 4: file_mode = VY_MAP, palette_count = 16, bit_pack = VY_BITS_4; break;
        case 8: file_mode = VY_MAP, palette_count = 256; break;
        // 16-bit pixels are 5-5-5 in the file; read_data widens them to three bytes with
        // bmp_widen_555.
        case 16:
        case 24: file_mode = VY_RGB | VY_PACKED; break;
        case 32: file_mode = VY_RGB | VY_PACKED | VY_ALPHA; break;
        default: return VY_ERR_DATA;
        }
        // The core header knows no 16- or 32-bit pixels (it has no masks for them).
        if (core && (bits == 16 || bits == 32)) return VY_ERR_DATA;
        // Run-length rows are 8-bit; another depth would take the decoded bytes as pixels
        // of its own.
        if (rle && bits != 8) return VY_ERR_COMPRESSION;
        // A negative height marks top-down rows. h is 64-bit so that -2147483648 negates without
        // overflow; that height, above INT32_MAX, becomes 0 and is refused as data.
        if (h < 0) file_mode |= VY_TOPDOWN;
        h = h < 0 ? -h : h;
        height = h > INT32_MAX ? 0 : int(h);
        stored = vy_row_bytes(width, bits, 4);
        if (stored < 0 || width < 1 || height < 1) return VY_ERR_DATA;
        extra = bmp_room;
        if (!core) {
            // Skips the compression and image-size fields to reach the pixels-per-metre pair at
            // offset 38.
            in.skip(8);
            uint32_t x_ppm = in.u32(), y_ppm = in.u32();
            if (x_ppm && y_ppm && !in.failed) {
                // Pixels per metre over 100 are pixels per centimetre: 3780 gives 37.8 DPC. A zero
                // in either field leaves the resolution unset.
                vy_attr_float_set(attrs, "XResolution", x_ppm / 100.0);
                vy_attr_float_set(attrs, "YResolution", y_ppm / 100.0);
                vy_attr_text_set(attrs, "ResolutionUnit", "DPC", 3);
            }
            if (bits <= 8) {
                uint32_t used = in.u32();
                in.skip(4);
                // The colours-used count only shortens the palette; 0 or a count not below the
                // depth's full 2, 16 or 256 keeps them all.
                if (used != 0 && used < (1u << bits)) palette_count = int(used);
            } else {
                in.skip(8);
            }
        }
        // The palette follows the header directly: 3-byte entries after a core header, 4-byte ones
        // after an info header.
        if (bits <= 8) vy_bgr_palette_read(in, palette, palette_count, core ? 3 : 4);
        // Run-length rows may end the bitmap at once, so only verbatim rows must all be there.
        if (!rle && !rows_fit(data_offset, stored, height, 1)) return VY_ERR_ACCESS;
        return in.failed ? VY_ERR_ACCESS : VY_ERR_NONE;
    }

    VyError read_data(void *buffer) override {
        if (!seek_to(data_offset)) return VY_ERR_ACCESS;
        // Reset so that a second read decodes from the first row again.
        bitmap_ended = false;
        return rows_read(buffer, "Reading BMP...", [this] {
            if (!(rle ? rle_decode() : row_read(stored))) return false;
            if (bits == 16) bmp_widen_555(line_buffer, width);
            // 24- and 32-bit pixels are stored blue first, so the first and third bytes of each
            // trade places; widened 16-bit pixels already come out red first.
            if (bits >= 24) vy_swap_first_third(line_buffer, width, bits / 8);
            return true;
        });
    }

    VyError write_info() override {
        file_type = VY_BYTE;
        // Binary becomes 1 bit, RGB 24 bits (32 with alpha), and every other colour space 8 bits
        // with a palette.
        file_mode = vy_color_space(caller_mode);
        rle = std::strcmp(compression, "RLE") == 0;
        switch (file_mode) {
        case VY_BINARY: bits = 1, bit_pack = VY_BITS_1; break;
        case VY_RGB:
            file_mode |= VY_PACKED;
            bits = 24;
            if (vy_mode_has_alpha(caller_mode)) file_mode |= VY_ALPHA, bits = 32;
            break;
        default: bits = 8; break;
        }
        stored = vy_packed_line_bytes(width, bits, 4);
        // An encoded row takes at most two bytes per pixel and its end-of-line pair.
        extra = bmp_room + (rle ? 2 * stored + 2 : 0);
        int colours = bits <= 8 ? palette_count : 0;
        uint32_t palette_bytes = uint32_t(4 * colours);
        // Verbatim sizes; for run-length files rle_close later overwrites the file size and image
        // size with the encoded lengths.
        uint32_t image_bytes = uint32_t(stored) * uint32_t(height);
        unsigned x_ppm = 0, y_ppm = 0;
        double xr, yr;
        int length;
        const char *unit = vy_attr_text(attrs, "ResolutionUnit", &length);
        // Resolution is written only when the unit and both values are present; DPI converts to
        // pixels per metre by 100 / 2.54 (72 DPI is about 2835), any other unit is taken as per
        // centimetre.
        if (unit && vy_attr_number(attrs, "XResolution", &xr) &&
            vy_attr_number(attrs, "YResolution", &yr)) {
            bool inches = std::strcmp(unit, "DPI") == 0;
            x_ppm = vy_field_value(inches ? xr * 100 / 2.54 : xr * 100, UINT32_MAX);
            y_ppm = vy_field_value(inches ? yr * 100 / 2.54 : yr * 100, UINT32_MAX);
        }
        VyFieldWriter out(stream);
        out.u16(bmp_magic);
        out.u32(palette_bytes + image_bytes + bmp_headers_size);
        out.u32(0);
        out.u32(palette_bytes + bmp_headers_size);
        out.u32(bmp_info_size);
        out.u32(uint32_t(width));
        out.u32(uint32_t(height)); // positive: bottom row first
        out.u16(1);
        out.u16(unsigned(bits));
        // Compression 1 is the 8-bit run-length kind the reader accepts.
        out.u32(rle ? 1 : 0);
        out.u32(image_bytes);
        out.u32(x_ppm);
        out.u32(y_ppm);
        out.u32(uint32_t(colours));
        out.u32(0);
        vy_bgr_palette_write(out, palette, colours);
        return out.failed ? VY_ERR_ACCESS : VY_ERR_NONE;
    }

    VyError write_data(const void *buffer) override {
        // used is the unpadded row length; bytes from there to stored are zeroed so the padding is
        // written as zeros.
        int used = vy_packed_line_bytes(width, bits, 1);
        // The encoded row goes past the line and its bmp_room gap, in the 2 * stored + 2 bytes
        // that write_info's extra sets aside.
        unsigned char *encoded = line_buffer + line_size + bmp_room;
        uint32_t encoded_bytes = 0;
        VyError result = rows_write(buffer, "Writing BMP...", [&] {
            if (bits >= 24) vy_swap_first_third(line_buffer, width, bits / 8);
            if (rle) {
                int n = bmp_rle_encode(line_buffer, width, encoded);
                vy_stream_write(stream, encoded, n, 1);
                encoded_bytes += uint32_t(n);
            } else {
                std::memset(line_buffer + used, 0, size_t(stored - used));
                row_write(stored);
            }
        });
        // rle_close runs only once every row was written.
        if (result != VY_ERR_NONE || !rle) return result;
        return rle_close(encoded_bytes);
    }

    VyError check_write(const char *compression, VyColorMode mode, VyDataType type) const override {
        VyError result = vy_bitmap_write_check(compression, mode, type, {"NONE", "RLE"});
        // A failed general check, or any compression but RLE, stands as it is.
        if (result || !compression || std::strcmp(compression, "RLE") != 0) return result;
        // Run-length rows are 8-bit: Map and Gray only.
        int space = vy_color_space(mode);
        return space == VY_RGB || space == VY_BINARY ? VY_ERR_COMPRESSION : VY_ERR_NONE;
    }

  private:
    VyError header_open(VyFieldReader &in) override {
        if (VyError result = vy_magic_check(in, in.u16() == bmp_magic)) return result;
        // Skips the file size and reserved word to reach the pixel offset at 10; the header size
        // at 14 then tells the info header (40) from the core header (12).
        in.skip(8);
        data_offset = in.u32();
        uint32_t header = in.u32();
        if (VyError result = vy_magic_check(in, header == bmp_info_size || header == bmp_core_size))
            return result;
        image_count = 1;
        core = header == bmp_core_size;
        rle = 0;
        if (!core) {
            // Skips width, height, planes and bit count to reach the compression field at 30; any
            // value above 1 is refused.
            in.skip(12);
            uint32_t c = in.u32();
            if (in.failed) return VY_ERR_ACCESS;
            if (c > 1) return VY_ERR_COMPRESSION;
            rle = int(c);
        }
        std::strcpy(compression, rle ? "RLE" : "NONE");
        return VY_ERR_NONE;
    }

    // Ends encoded pixels with the end-of-bitmap pair, which readers wait for, and gives the
    // headers the sizes of the encoded data and file.
    VyError rle_close(uint32_t encoded_bytes) {
        // Appends the end-of-bitmap pair, patches offset 2 with the file's length and offset 34
        // with the encoded bytes plus that pair, then seeks back to the end.
        VyFieldWriter out(stream);
        out.u8(0);
        out.u8(1);
        int end = vy_stream_tell(stream);
        out.failed = out.failed || !seek_to(2);
        out.u32(uint32_t(end));
        out.failed = out.failed || !seek_to(34);
        out.u32(encoded_bytes + 2);
        out.failed = out.failed || !seek_to(end);
        return out.failed ? VY_ERR_ACCESS : VY_ERR_NONE;
    }

    // One row of width bytes from (count, value) pairs and escapes. After the end of the
    // bitmap the remaining rows stay 0.
    bool rle_decode() {
        // Zeroing first leaves 0 in every pixel no run or literal reaches, and in every row after
        // the end of the bitmap.
        std::memset(line_buffer, 0, size_t(width));
        // After the end-of-bitmap escape the loop no longer runs, so each later row returns at
        // once as zeros.
        for (int x = 0; !bitmap_ended;) {
            unsigned char pair[2];
            if (vy_stream_read(stream, pair, 2, 1) != 2) return false;
            if (pair[0]) {
                // A run longer than the room left in the row is clipped to it.
                for (int k = 0; k < pair[0] && x < width; ++k) line_buffer[x++] = pair[1];
            } else if (pair[1] == 0) {
                return true;
            } else if (pair[1] == 1) {
                bitmap_ended = true;
            } else if (pair[1] == 2) {
                // The delta's two offset bytes are consumed and decoding goes on from the same x.
                if (vy_stream_read(stream, pair, 2, 1) != 2) return false;
            } else {
                int n = pair[1];
                // A literal may not pass the row's end; its odd pad byte can land just past width,
                // in the bmp_room gap.
                if (n > width - x) return false;
                int padded = n + n % 2;
                if (vy_stream_read(stream, line_buffer + x, padded, 1) != padded) return false;
                x += n;
            }
        }
        return true;
    }

    int bits = 0;
    int64_t data_offset = 0;
    // 1 for 8-bit run-length pixels, 0 for verbatim rows; it is the header's compression value.
    int rle = 0;
    bool core = false;
    // Bytes per row in the file, padding included.
    int stored = 0;
    // Set by the end-of-bitmap escape; read_data clears it.
    bool bitmap_ended = false;
};

} // namespace

VyFormat *vy_bmp_make() {
    return new VyBmpFormat();
}

void vy_bmp_register() {
    vy_format_register(vy_bmp_make);
}
