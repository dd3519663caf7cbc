// ICO icons: round trips of every mode written with its mask in the alpha plane, the
// directory limits, the bitmap header rules and the written header fields.
#include <gtest/gtest.h>

#include "tests/vy/formats/format_test.h"

namespace {

// A bitmap of an icon: header, palette, colour rows and mask rows as given.
Bytes ico_bitmap(int width, int stored_height, int bits, uint32_t used, int entries,
                 const Bytes &rows = {}) {
    // Fields follow the 40-byte bitmap header in order: header size, width, stored height, one
    // plane and the bit count.
    ByteBuilder b;
    b.u32(40).u32(uint32_t(width)).u32(uint32_t(stored_height)).u16(1).u16(unsigned(bits));
    // Compression, image size and both resolutions are zero; used goes in the colours-used field
    // and the important count is zero.
    b.u32(0).u32(0).u32(0).u32(0).u32(used).u32(0);
    // Each palette entry is four bytes in blue, green, red, reserved order, so entry i has red 255
    // and green i.
    for (int i = 0; i < entries; ++i) b.u8(unsigned(i * 50)).u8(unsigned(i)).u8(255).u8(0);
    return b.bytes(rows).b;
}

// A directory of the bitmaps (with count in its header) followed by them.
Bytes ico_file(const std::vector<Bytes> &bitmaps, int count) {
    ByteBuilder f;
    f.u16(0).u16(1).u16(unsigned(count));
    // The first bitmap starts after the 6-byte header and one 16-byte entry per bitmap, so twelve
    // bitmaps put it at 6 + 192 = 198.
    uint32_t offset = uint32_t(6 + 16 * bitmaps.size());
    for (const Bytes &bitmap : bitmaps) {
        // Each entry leaves width, height and colour count zero, so the reader must take sizes
        // from the bitmap header; only the byte size and offset vary.
        f.u8(0).u8(0).u8(0).u8(0).u16(1).u16(8).u32(uint32_t(bitmap.size())).u32(offset);
        // Offsets accumulate so the bitmaps lie back to back in directory order, matching the
        // append loop below.
        offset += uint32_t(bitmap.size());
    }
    for (const Bytes &bitmap : bitmaps) f.bytes(bitmap);
    return f.b;
}

TEST(VyIco, RoundTrips) {
    struct Case {
        VyColorMode mode;
        int palette;
        int width;
    };
    const Case cases[] = {
        {VY_BINARY, 0, 13},
        {VY_MAP, 16, 7},
        {VY_MAP | VY_TOPDOWN, 256, 5},
        {VY_GRAY, 0, 9},
        {VY_RGB | VY_PACKED, 0, 5},
        {VY_RGB | VY_TOPDOWN, 0, 3},
    };
    for (const Case &c : cases) {
        std::string path = temp_path("round.ico");
        // A palette of zero in the table means a pattern with 256 colours that is compared only
        // for data.
        Image written = image_pattern(c.width, 6, c.mode, VY_BYTE, c.palette ? c.palette : 256);
        ASSERT_EQ(image_save(path, "ICO", written), VY_ERR_NONE) << c.mode;
        Reader reader(path);
        Image read;
        // Clearing the low byte of the mode keeps only the layout flags, so the colour space comes
        // from the file and is checked on the next line.
        ASSERT_EQ(reader.read(0, &read, c.mode & ~0xFF), VY_ERR_NONE) << c.mode;
        EXPECT_EQ(vy_color_space(read.mode), vy_color_space(c.mode));
        EXPECT_EQ(read.data, written.data) << c.mode;
        if (c.palette) {
            EXPECT_EQ(read.palette, written.palette) << c.mode;
        }
    }
}

TEST(VyIco, TheMaskTravelsInTheAlphaPlane) {
    std::string path = temp_path("alpha.ico");
    Image written = image_pattern(11, 4, VY_RGB | VY_ALPHA | VY_PACKED | VY_TOPDOWN);
    // Alpha is 255 or 0 in a pattern of period three along x, shifted two per row, so each row
    // mixes set and clear mask bits.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 11; ++x) written.at(x, y, 3) = (x + 2 * y) % 3 ? 255 : 0;
    ASSERT_EQ(image_save(path, "ICO", written), VY_ERR_NONE);

    // Packed and planar, top-down and bottom-up: the same mask bit for the same pixel.
    for (int flags :
         {int(VY_ALPHA | VY_PACKED | VY_TOPDOWN), int(VY_ALPHA), int(VY_ALPHA | VY_TOPDOWN)}) {
        Image read;
        ASSERT_EQ(image_load(path, &read, 0, flags), VY_ERR_NONE);
        EXPECT_EQ(image_rgb(read), image_rgb(written)) << flags;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 11; ++x)
                EXPECT_EQ(read.at(x, y, 3), written.at(x, y, 3) ? 1 : 0) << flags << x << y;
    }

    // Without alpha in the caller's mode the mask is written clear.
    Image opaque = image_pattern(11, 4, VY_RGB | VY_PACKED);
    ASSERT_EQ(image_save(path, "ICO", opaque), VY_ERR_NONE);
    Image read;
    ASSERT_EQ(image_load(path, &read, 0, VY_ALPHA | VY_PACKED), VY_ERR_NONE);
    // 11 by 4 pixels give 44 alpha samples, all zero.
    EXPECT_EQ(image_alpha(read), Bytes(44, 0));
}

TEST(VyIco, DirectoryCounts) {
    // Stored height 2 is one colour row plus one mask row; 8 bytes hold the 1-byte colour row
    // padded to 4 and the 4-byte mask row.
    Bytes bitmap = ico_bitmap(1, 2, 8, 0, 256, Bytes(8, 0));
    std::string path = temp_path("count.ico");
    file_put(path, ico_file(std::vector<Bytes>(12, bitmap), 12));
    {
        Reader reader(path);
        ASSERT_EQ(reader.error, VY_ERR_NONE);
        // Twelve entries are declared, but only ten are exposed, and index 9 is the last one that
        // reads.
        EXPECT_EQ(reader.count(), 10);
        Image image;
        EXPECT_EQ(reader.read(9, &image), VY_ERR_NONE);
    }
    file_put(path, ico_file({}, 0));
    Reader reader(path);
    ASSERT_EQ(reader.error, VY_ERR_NONE);
    EXPECT_EQ(reader.count(), 0);
    Image image;
    // An empty directory opens without error, but reading any image fails as data.
    EXPECT_EQ(reader.read(0, &image), VY_ERR_DATA);
}

TEST(VyIco, BitmapHeaders) {
    struct Case {
        const char *what;
        Bytes bitmap;
        VyError error;
        int height;
        VyColorMode space;
        int palette;
    };
    const Case cases[] = {
        {"32-bit", ico_bitmap(2, 4, 32, 0, 0, Bytes(32, 0)), VY_ERR_DATA, 0, 0, 0},
        {"odd stored height", ico_bitmap(1, 33, 24, 0, 0, Bytes(16 * 8, 0)), VY_ERR_NONE, 16,
         VY_RGB, 0},
        {"colours used", ico_bitmap(3, 4, 4, 5, 5, Bytes(16, 0)), VY_ERR_NONE, 2, VY_MAP, 5},
        {"palette cut short", ico_bitmap(3, 4, 8, 0, 100), VY_ERR_ACCESS, 0, 0, 0},
        // Rows the file cannot hold: the header is refused before anything is allocated.
        {"pixels cut short", ico_bitmap(3, 4, 24, 0, 0, Bytes(10, 0)), VY_ERR_ACCESS, 0, 0, 0},
    };
    for (const Case &c : cases) {
        std::string path = temp_path("header.ico");
        file_put(path, ico_file({c.bitmap}, 1));
        Reader reader(path);
        Image image;
        EXPECT_EQ(reader.read(0, &image), c.error) << c.what;
        if (c.height) {
            EXPECT_EQ(image.height, c.height) << c.what;
            EXPECT_EQ(vy_color_space(image.mode), c.space) << c.what;
            // Images outside the Map space are expected to carry a full 256-entry palette anyway.
            EXPECT_EQ(int(image.palette.size()), c.space == VY_MAP ? c.palette : 256) << c.what;
        }
    }

    // A black and white 1-bit icon is Binary.
    ByteBuilder bw;
    // The 24 zero bytes cover compression through the important count; the trailing zero is the
    // first palette entry, black.
    bw.u32(40).u32(8).u32(4).u16(1).u16(1).zeros(24).u32(0);
    // Rows are stored bottom-up: 0xAA is the bottom row 1,0,1,0… and 0x55 the top row 0,1,0,1…;
    // the zeros are the two 4-byte mask rows.
    bw.u8(255).u8(255).u8(255).u8(0).u32(0x000000AA).u32(0x00000055).zeros(8);
    std::string path = temp_path("bw.ico");
    file_put(path, ico_file({bw.b}, 1));
    Image image;
    ASSERT_EQ(image_load(path, &image, 0, VY_TOPDOWN), VY_ERR_NONE);
    EXPECT_EQ(image.mode, VY_BINARY | VY_TOPDOWN);
    EXPECT_EQ(image.data, (Bytes{0, 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0}));
}

// A white-then-black 1-bit icon reads as Gray; its indices become grey levels in the
// caller's own layout, the mask samples beside them untouched.
TEST(VyIco, InvertedTwoLevelPaletteMapsInTheCallersLayout) {
    ByteBuilder wb;
    wb.u32(40).u32(8).u32(4).u16(1).u16(1).zeros(24);
    // White is index 0 here, so top-row indices 0,1,… become 255,0,…; the mask rows 0xF0 (bottom)
    // and 0x0F (top) give the expected mask bits.
    wb.u32(0x00FFFFFF).u32(0).u32(0x000000AA).u32(0x00000055).u32(0x000000F0).u32(0x0000000F);
    std::string path = temp_path("wb.ico");
    file_put(path, ico_file({wb.b}, 1));
    const Bytes top = {255, 0, 255, 0, 255, 0, 255, 0}, bottom = {0, 255, 0, 255, 0, 255, 0, 255};
    const Bytes top_mask = {0, 0, 0, 0, 1, 1, 1, 1}, bottom_mask = {1, 1, 1, 1, 0, 0, 0, 0};
    for (int flags :
         {int(VY_ALPHA | VY_PACKED | VY_TOPDOWN), int(VY_ALPHA | VY_TOPDOWN), int(VY_TOPDOWN)}) {
        Image image;
        ASSERT_EQ(image_load(path, &image, 0, flags), VY_ERR_NONE) << flags;
        ASSERT_EQ(vy_color_space(image.mode), VY_GRAY);
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(image.at(x, 0, 0), top[size_t(x)]) << flags << " " << x;
            EXPECT_EQ(image.at(x, 1, 0), bottom[size_t(x)]) << flags << " " << x;
            if (flags & VY_ALPHA) {
                // With alpha requested, the mask bit is channel 1 of each pixel, next to the grey
                // level in channel 0.
                EXPECT_EQ(image.at(x, 0, 1), top_mask[size_t(x)]) << flags << " " << x;
                EXPECT_EQ(image.at(x, 1, 1), bottom_mask[size_t(x)]) << flags << " " << x;
            }
        }
    }
}

TEST(VyIco, WrittenHeadersAndLimits) {
    std::string path = temp_path("limits.ico");
    {
        Writer writer(path, "ICO");
        Image map = image_pattern(4, 3, VY_MAP, VY_BYTE, 256);
        for (int i = 0; i < 5; ++i) ASSERT_EQ(writer.write(map), VY_ERR_NONE);
        EXPECT_EQ(writer.write(map), VY_ERR_DATA); // a sixth image
    }
    Bytes bytes = file_get(path);
    // The low byte of the image count field sits at offset 4 of the header.
    EXPECT_EQ(bytes[4], 5);                               // images written
    // Offset 8 is the colour-count byte of the first 16-byte entry, which starts at 6.
    EXPECT_EQ(bytes[8], 0);                               // colour count byte of 256 colours
    // The first bitmap starts at 6 + 5 × 16 = 86; offset 32 in its header is the colours-used
    // field.
    EXPECT_EQ(bytes[86 + 32] | bytes[86 + 33] << 8, 256); // colours used
    Reader reader(path);
    EXPECT_EQ(reader.count(), 5);

    Writer big(temp_path("big.ico"), "ICO");
    // A width of 256 is refused.
    EXPECT_EQ(big.write(image_make(256, 16, VY_GRAY)), VY_ERR_DATA);

    // Each row gives a compression name, mode, sample type and expected error: CMYK and 16-bit
    // samples fail as data, RLE as compression, while NONE and an empty name are accepted.
    expect_write_checks("ICO", {
                                   {nullptr, VY_CMYK, VY_BYTE, VY_ERR_DATA},
                                   {nullptr, VY_RGB, VY_USHORT, VY_ERR_DATA},
                                   {"RLE", VY_RGB, VY_BYTE, VY_ERR_COMPRESSION},
                                   {"NONE", VY_RGB | VY_ALPHA, VY_BYTE, 0},
                                   {"", VY_BINARY, VY_BYTE, 0},
                               });
}

} // namespace
