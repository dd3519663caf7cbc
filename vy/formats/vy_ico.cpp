// ICO: an icon directory and one device-independent bitmap per image, each followed by its
// 1-bit transparency mask, which travels in the caller's alpha plane.
#include <algorithm>
#include <cstring>
#include <vector>

#include "vy/formats/vy_format_io.h"
#include "vy/formats/vy_formats.h"
#include "vy/vy_line.h"

namespace {

// Only uncompressed bitmaps are offered, and check_write accepts only this name.
const char *const ico_compressions[] = {"NONE"};
// Entries past this count are neither read nor counted: image_count is clamped to it.
constexpr int ico_read_max = 10; // directory entries read
constexpr int ico_write_max = 5; // directory entries reserved when writing
// The six-byte directory header plus five sixteen-byte entries, 6 + 16 * 5 = 86; the first image's
// bitmap starts here, so the directory can grow to five entries without moving any data.
constexpr int ico_first_data = 6 + 16 * ico_write_max;
constexpr int ico_header_size = 40;

class VyIcoFormat : public VyStreamFormat {
  public:
    VyIcoFormat()
        : VyStreamFormat("ICO", "Windows Icon", "*.ico;", ico_compressions, 1, 0,
                         VY_LITTLE_ENDIAN) {}

    VyError header_open(VyFieldReader &in) override {
        // The reserved field must be 0 and the type 1 (icon) for the magic check to pass.
        unsigned reserved = in.u16();
        unsigned type = in.u16();
        if (VyError result = vy_magic_check(in, reserved == 0 && type == 1)) return result;
        int count = in.u16();
        image_count = count < ico_read_max ? count : ico_read_max;
        std::strcpy(compression, "NONE");
        for (int i = 0; i < image_count; ++i) {
            // Each entry is 16 bytes: the 12 skipped bytes come before the 4-byte offset of its
            // bitmap.
            in.skip(12);
            offsets[i] = in.u32();
        }
        return in.failed ? VY_ERR_ACCESS : VY_ERR_NONE;
    }

    VyError header_create() override {
        VyFieldWriter out(stream);
        out.u16(0);
        out.u16(1);
        // A placeholder; close seeks to offset 4 and writes image_count over it.
        out.u16(1); // the count is written at close
        next_offset = ico_first_data;
        return out.failed ? VY_ERR_ACCESS : VY_ERR_NONE;
    }

    VyError close() override {
        // Only a file being written gets the count patched; a file opened for reading is left
        // untouched.
        if (stream && is_new) {
            vy_stream_seek_set(stream, 4);
            VyFieldWriter(stream).u16(unsigned(image_count));
        }
        return VyStreamFormat::close();
    }

    VyError read_info(int index) override {
        file_type = VY_BYTE;
        if (index >= image_count) return VY_ERR_DATA;
        // The +4 skips the bitmap header's own size field, landing on its width.
        VyFieldReader in = fields_at(int64_t(offsets[index]) + 4);
        width = int(in.u32());
        // The stored height covers the colour rows and the mask rows together, so it is halved.
        height = int(in.u32() >> 1);
        in.skip(2);
        bits = in.u16();
        if (in.failed) return VY_ERR_ACCESS;
        switch (bits) {
        case 1: set_layout(VY_MAP, 2, VY_BITS_1); break;
        case 4: set_layout(VY_MAP, 16, VY_BITS_4); break;
        case 8: set_layout(VY_MAP, 256, VY_BITS_NONE); break;
        case 24: set_layout(VY_RGB | VY_PACKED, 0, VY_BITS_NONE); break;
        default: return VY_ERR_DATA;
        }
        // Rows are padded to 4 bytes: 16 pixels at 4 bits give 8 bytes, and a 16-pixel mask row
        // gives 2 bytes padded to 4.
        line_bytes = vy_row_bytes(width, bits, 4);
        mask_bytes = vy_row_bytes(width, 1, 4);
        if (line_bytes < 0) return VY_ERR_DATA;
        extra = 4; // a line read with its padding
        // Skips the compression, image size and two resolution fields, leaving the used-colour
        // count.
        in.skip(16);
        if (bits <= 8) {
            uint32_t used = in.u32();
            in.skip(4);
            // A used count of 0, or one not below the full 1 << bits, keeps the count set_layout
            // chose.
            if (used != 0 && used < (1u << bits)) palette_count = int(used);
            vy_bgr_palette_read(in, palette, palette_count, 4);
        } else {
            in.skip(8);
        }
        // Checked from the position after the palette, where the colour rows begin.
        if (in.failed || !rows_fit(vy_stream_tell(stream), line_bytes, height, 1))
            return VY_ERR_ACCESS;
        return VY_ERR_NONE;
    }

    VyError read_data(void *buffer) override {
        progress_total(height, "Reading ICO...");
        for (int row = 0; row < height; ++row) {
            if (vy_stream_read(stream, line_buffer, line_bytes, 1) != line_bytes)
                return VY_ERR_ACCESS;
            // Stored pixels are BGR; swapping the first and third byte of each pixel makes them
            // RGB.
            if (bits == 24) vy_swap_first_third(line_buffer, width, 3);
            vy_line_get(this, buffer, row, 0);
            if (!progress_step()) return VY_ERR_ABORTED;
        }
        // The mask rows follow the colour rows directly, so the stream is already at the first
        // one.
        if (!vy_mode_has_alpha(caller_mode)) return VY_ERR_NONE;
        auto *pixels = static_cast<unsigned char *>(buffer);
        for (int j = 0; j < height; ++j) {
            if (vy_stream_read(stream, line_buffer, mask_bytes, 1) != mask_bytes)
                return VY_ERR_ACCESS;
            for (int x = 0; x < width; ++x)
                pixels[alpha_index(j, x)] = (line_buffer[x / 8] >> (7 - x % 8)) & 1;
        }
        return VY_ERR_NONE;
    }

    VyError write_info() override {
        file_type = VY_BYTE;
        file_mode = vy_color_space(caller_mode);
        // The directory has room for exactly ico_write_max entries, so a sixth image is refused.
        if (image_count == ico_write_max) return VY_ERR_DATA;
        switch (file_mode) {
        case VY_BINARY: bits = 1, bit_pack = VY_BITS_1; break;
        case VY_RGB: bits = 24, file_mode |= VY_PACKED; break;
        default: bits = 8; break;
        }
        int colours = bits == 24 ? 0 : palette_count;
        line_bytes = vy_row_bytes(width, bits, 4);
        mask_bytes = vy_row_bytes(width, 1, 4);
        extra = 4;
        // Palette, colour rows, mask rows and the 40-byte header: 32 by 32 at 8 bits with 256
        // colours gives 1024 + (32 + 4) * 32 + 40 = 2216.
        uint32_t resource = uint32_t(4 * colours + (line_bytes + mask_bytes) * height + 40);
        uint32_t offset = next_offset;
        next_offset += resource;

        vy_stream_seek_set(stream, 6 + 16 * image_count);
        VyFieldWriter out(stream);
        // Starts failed if the stream already is, so a bad stream writes nothing and reports an
        // error.
        out.failed = stream_bad();
        out.u8(unsigned(width));
        out.u8(unsigned(height));
        out.u8(unsigned(colours)); // 256 colours give 0
        out.u8(0);
        out.u16(1);
        out.u16(unsigned(bits));
        out.u32(resource);
        out.u32(offset);
        out.failed = out.failed || !seek_to(offset);
        out.u32(ico_header_size);
        out.u32(uint32_t(width));
        // Doubled again, as the reader halves it, to count the mask rows.
        out.u32(uint32_t(2 * height));
        out.u16(1);
        out.u16(unsigned(bits));
        out.u32(0);
        // The image size covers only the colour rows, not the mask.
        out.u32(uint32_t(line_bytes * height));
        out.u32(0);
        out.u32(0);
        out.u32(uint32_t(colours));
        out.u32(0);
        vy_bgr_palette_write(out, palette, colours);
        return out.failed ? VY_ERR_ACCESS : VY_ERR_NONE;
    }

    VyError write_data(const void *buffer) override {
        progress_total(height, "Writing ICO...");
        // The unpadded row length; the bytes from here to line_bytes are zeroed so the padding is
        // deterministic.
        int used = vy_row_bytes(width, bits, 1);
        for (int row = 0; row < height; ++row) {
            vy_line_put(this, buffer, row, 0);
            if (bits == 24) vy_swap_first_third(line_buffer, width, 3);
            std::memset(line_buffer + used, 0, size_t(line_bytes - used));
            if (vy_stream_write(stream, line_buffer, line_bytes, 1) != line_bytes)
                return VY_ERR_ACCESS;
            if (!progress_step()) return VY_ERR_ABORTED;
        }
        // Without alpha the mask is all clear: every pixel opaque.
        bool alpha = vy_mode_has_alpha(caller_mode);
        const auto *pixels = static_cast<const unsigned char *>(buffer);
        std::vector<unsigned char> mask(static_cast<size_t>(mask_bytes));
        for (int j = 0; j < height; ++j) {
            std::fill(mask.begin(), mask.end(), 0);
            for (int x = 0; alpha && x < width; ++x)
                if (pixels[alpha_index(j, x)])
                    mask[size_t(x / 8)] |= (unsigned char)(0x80 >> x % 8);
            if (vy_stream_write(stream, mask.data(), mask_bytes, 1) != mask_bytes)
                return VY_ERR_ACCESS;
        }
        // Counted only after both passes succeed, so the next write_info takes the next directory
        // slot.
        ++image_count;
        return VY_ERR_NONE;
    }

    VyError check_write(const char *compression, VyColorMode mode, VyDataType type) const override {
        return vy_bitmap_write_check(compression, mode, type, {"NONE"});
    }

    // The directory's size fields are bytes (0 meaning 256, which the reader does not take).
    VyError check_size(const char *, int width, int height, VyColorMode,
                       VyDataType) const override {
        // Sizes above 255 cannot fit the directory's byte fields.
        return width > 255 || height > 255 ? VY_ERR_DATA : VY_ERR_NONE;
    }

  private:
    void set_layout(VyColorMode mode, int colours, int pack) {
        file_mode = mode;
        // A colour count of 0 (24-bit) leaves palette_count as it was.
        if (colours) palette_count = colours;
        bit_pack = pack;
    }

    // The caller's alpha sample of pixel x of the mask row stored j-th (bottom row first).
    size_t alpha_index(int j, int x) const {
        // Mask rows are stored bottom first, so a top-down caller buffer takes row height - 1 - j.
        int r = vy_mode_is_topdown(caller_mode) ? height - 1 - j : j;
        int depth = vy_mode_depth(caller_mode);
        size_t w = size_t(width);
        // Packed samples interleave with alpha last: depth 4, width 16, r 2, x 3 gives (32 + 3) *
        // 4 + 3 = 143.
        if (vy_mode_is_packed(caller_mode)) return (size_t(r) * w + size_t(x)) * depth + depth - 1;
        // Planar layout puts the alpha plane last, after depth - 1 planes of width * height
        // samples.
        return size_t(depth - 1) * w * size_t(height) + size_t(r) * w + size_t(x);
    }

    int bits = 0;
    // Bitmap offsets taken from the directory entries as read.
    uint32_t offsets[ico_read_max] = {};
    // Where the next written image's bitmap goes; each write_info advances it by that image's
    // resource size.
    uint32_t next_offset = 0;
    int line_bytes = 0;
    int mask_bytes = 0;
};

} // namespace

VyFormat *vy_ico_make() {
    return new VyIcoFormat();
}

void vy_ico_register() {
    // Registers the factory, so a new format object is made per call rather than shared.
    vy_format_register(vy_ico_make);
}
