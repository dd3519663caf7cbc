// BMP: round trips of every written mode (8-bit ones run-length encoded too), the headers
// and depths read, the run-length coder both ways and the resolution attributes.
#include <gtest/gtest.h>

#include "tests/vy/formats/format_test.h"

namespace {

// File header and information header; palette and pixels follow at offset 54 + palette.
ByteBuilder bmp_info(int width, int height, unsigned bits, unsigned compression,
                     unsigned colours_used = 0, unsigned palette_bytes = 0,
                     uint32_t header_size = 40, uint32_t ppm = 0) {
    ByteBuilder b;
    // The signature, then file size 0, reserved 0, pixel offset 54 plus the palette bytes, then
    // the information header's size.
    b.u16(0x4D42).u32(0).u32(0).u32(54 + palette_bytes).u32(header_size);
    // A negative height is stored as its two's-complement bits. Planes is 1 and the image size is
    // 0.
    b.u32(uint32_t(width)).u32(uint32_t(height)).u16(1).u16(bits).u32(compression).u32(0);
    // The same pixels-per-metre value is used for x and y, and the important-colours count is 0.
    b.u32(ppm).u32(ppm).u32(colours_used).u32(0);
    return b;
}

// Every case writes the same temporary path, so each call overwrites the previous file. The
// default VY_TOPDOWN returns the top line first.
VyError bmp_load(const Bytes &file, Image *image, int flags = VY_TOPDOWN) {
    std::string path = temp_path("case.bmp");
    file_put(path, file);
    return image_load(path, image, 0, flags);
}

// Entries are blue, green, red, reserved. For grey entries the byte order makes no difference.
ByteBuilder &grey_palette(ByteBuilder &b, int entries) {
    for (int i = 0; i < entries; ++i) b.u8(unsigned(i)).u8(unsigned(i)).u8(unsigned(i)).u8(0);
    return b;
}

TEST(VyBmp, RoundTrips) {
    struct Case {
        VyColorMode mode;
        const char *compression;
    };
    const Case cases[] = {
        {VY_BINARY, "NONE"},
        {VY_MAP, "NONE"},
        {VY_GRAY, nullptr},
        {VY_RGB, "NONE"},
        {VY_RGB | VY_ALPHA | VY_PACKED, nullptr},
        {VY_MAP, "RLE"},
        {VY_GRAY | VY_TOPDOWN, "RLE"},
    };
    for (const Case &c : cases)
        for (int width : {1, 2, 3, 5, 260}) {
            std::string path = temp_path("round.bmp");
            Image written = image_pattern(width, 4, c.mode, VY_BYTE, 100);
            // Row 1 gets width/2 equal bytes. Width 1 gets none, and width 260 gets 130, which is
            // long enough to force an encoded run.
            for (int x = 0; x < width / 2; ++x) written.at(x, 1, 0) = 3; // a run
            ASSERT_EQ(image_save(path, "BMP", written, c.compression), VY_ERR_NONE);
            Reader reader(path);
            // A null compression writes the default, which reads back as "NONE".
            EXPECT_EQ(reader.compression(), c.compression ? c.compression : "NONE");
            Image read;
            ASSERT_EQ(reader.read(0, &read, c.mode & ~0xFF), VY_ERR_NONE) << c.mode << width;
            // Binary images are compared through their RGB forms instead of their raw bytes.
            if (vy_color_space(c.mode) == VY_BINARY)
                EXPECT_EQ(image_rgb(read), image_rgb(written)) << width;
            else
                EXPECT_EQ(read.data, written.data) << c.mode << width;
        }
}

TEST(VyBmp, HeadersAndDepths) {
    Image image;
    std::string path = temp_path("open.bmp");
    // A 108-byte information header fails at open. Compression 3 with 24 bits fails with a
    // compression error.
    file_put(path, bmp_info(1, 1, 24, 0, 0, 0, 108).zeros(80).b);
    EXPECT_EQ(format_open("BMP", path), VY_ERR_FORMAT);
    file_put(path, bmp_info(1, 1, 24, 3).zeros(4).b);
    EXPECT_EQ(format_open("BMP", path), VY_ERR_COMPRESSION);

    // A height of -10 reads as 10 rows top-down. Each 3-byte row is padded to 4, so 10 rows need
    // 40 bytes.
    ASSERT_EQ(bmp_load(bmp_info(1, -10, 24, 0).zeros(40).b, &image, -1), VY_ERR_NONE);
    EXPECT_EQ(image.height, 10);
    EXPECT_EQ(image.mode, VY_RGB | VY_PACKED | VY_TOPDOWN);

    // 5-5-5 pixels: 0x7FFF has all three fields at 31, giving white. 0x001F has only the low field
    // at 31, which lands last, giving 0,0,255.
    ASSERT_EQ(bmp_load(bmp_info(2, 1, 16, 0).u16(0x7FFF).u16(0x001F).b, &image, VY_PACKED),
              VY_ERR_NONE);
    EXPECT_EQ(image.data, (Bytes{255, 255, 255, 0, 0, 255}));

    // The first three bytes are stored blue, green, red and come back reversed, with the fourth
    // kept as alpha.
    ASSERT_EQ(
        bmp_load(bmp_info(1, 1, 32, 0).u8(1).u8(2).u8(3).u8(4).b, &image, VY_ALPHA | VY_PACKED),
        VY_ERR_NONE);
    EXPECT_EQ(image.data, (Bytes{3, 2, 1, 4}));

    // Colours used below the depth's count sizes the palette.
    ByteBuilder four = bmp_info(3, 1, 4, 0, 3, 12);
    // Three palette entries (12 bytes) stored B,G,R,0: red, green, blue.
    four.u8(0).u8(0).u8(255).u8(0).u8(0).u8(255).u8(0).u8(0).u8(255).u8(0).u8(0).u8(0);
    // Nibbles are read high first: 0x01, 0x20 gives 0,1,2 (the fourth nibble lies past width 3),
    // and u16(0) pads the row to 4 bytes.
    ASSERT_EQ(bmp_load(four.u8(0x01).u8(0x20).u16(0).b, &image), VY_ERR_NONE);
    EXPECT_EQ(image.palette, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF}));
    EXPECT_EQ(image.data, (Bytes{0, 1, 2}));

    // The core header: 16-bit sizes and 3-byte palette entries; no 16- or 32-bit pixels.
    ByteBuilder core;
    // The pixel offset is 26 + 6: the 14-byte file header, the 12-byte core header, and two 3-byte
    // entries. Then width 2, height 1, planes 1, 1 bit.
    core.u16(0x4D42).u32(0).u32(0).u32(26 + 6).u32(12).u16(2).u16(1).u16(1).u16(1);
    // The second entry is 0,0,200 in B,G,R order, hence 0xC80000. The pixel byte 0x80 holds the
    // bits 1,0.
    core.u8(0).u8(0).u8(0).u8(0).u8(0).u8(200).u32(0x00000080);
    ASSERT_EQ(bmp_load(core.b, &image), VY_ERR_NONE);
    EXPECT_EQ(image.palette, (std::vector<uint32_t>{0x000000, 0xC80000}));
    EXPECT_EQ(image.data, (Bytes{1, 0}));
    ByteBuilder core16;
    core16.u16(0x4D42).u32(0).u32(0).u32(26).u32(12).u16(1).u16(1).u16(1).u16(16).u32(0);
    EXPECT_EQ(bmp_load(core16.b, &image), VY_ERR_DATA);

    // A 2-bit depth is refused as data.
    EXPECT_EQ(bmp_load(bmp_info(1, 1, 2, 0).zeros(8).b, &image), VY_ERR_DATA);
    // Run-length rows are 8-bit: with 4 bits they would be taken as pixels of their own.
    EXPECT_EQ(bmp_load(bmp_info(2, 1, 4, 1).zeros(70).b, &image), VY_ERR_COMPRESSION);
    // Rows of 4 pixels at 24 bits take 12 bytes each, so two rows need 24 bytes, but only 20
    // follow.
    EXPECT_EQ(bmp_load(bmp_info(4, 2, 24, 0).zeros(20).b, &image), VY_ERR_ACCESS);
}

TEST(VyBmp, RunLengthDecoding) {
    struct Case {
        const char *what;
        Bytes rows;
        VyError error;
        Bytes pixels; // top line first
    };
    // First case, bottom row first: 4 ones are cut to 3. The delta escape 0,2 skips its two bytes.
    // 0,0 ends the row. Two 5s fill the top row with 0 after them. So top first: 5,5,0,1,1,1.
    const Case cases[] = {
        {"runs cut at the row end, deltas ignored",
         {4, 1, 0, 2, 9, 9, 0, 0, 2, 5, 0, 0},
         VY_ERR_NONE,
         {5, 5, 0, 1, 1, 1}},
        {"an odd literal with its pad byte",
         {0, 3, 7, 8, 9, 0, 0, 0, 1, 6, 0, 0},
         VY_ERR_NONE,
         {6, 0, 0, 7, 8, 9}},
        {"the end of the bitmap leaves the rest 0", {2, 4, 0, 1}, VY_ERR_NONE, {0, 0, 0, 4, 4, 0}},
        {"a literal past the row", {0, 4, 1, 2, 3, 4}, VY_ERR_ACCESS, {}},
        {"rows that never end", {1, 1}, VY_ERR_ACCESS, {}},
    };
    for (const Case &c : cases) {
        // Two rows, so the expected pixels divided by 2 give the width. Failing cases use 3.
        int width = c.pixels.empty() ? 3 : int(c.pixels.size()) / 2;
        // 8 bits, compression 1, and a 1024-byte palette of 256 entries.
        ByteBuilder file = bmp_info(width, 2, 8, 1, 0, 1024);
        grey_palette(file, 256).bytes(c.rows);
        Image image;
        ASSERT_EQ(bmp_load(file.b, &image), c.error) << c.what;
        if (c.error == VY_ERR_NONE) {
            EXPECT_EQ(image.data, c.pixels) << c.what;
        }
    }
}

TEST(VyBmp, RunLengthEncoding) {
    struct Case {
        Bytes row;
        Bytes encoded;
    };
    // A run holds at most 255, so 300 becomes 255 then 45.
    Bytes three_hundred(300, 6);
    const Case cases[] = {
        {{1, 1, 1, 2, 3, 4, 5, 6}, {3, 1, 0, 5, 2, 3, 4, 5, 6, 0, 0, 0}},
        {three_hundred, {255, 6, 45, 6, 0, 0}},
        {{1, 2, 3, 3}, {1, 1, 1, 2, 2, 3, 0, 0}},
        {{4, 5, 6, 7}, {0, 4, 4, 5, 6, 7, 0, 0}},
        {{8}, {1, 8, 0, 0}},
    };
    for (const Case &c : cases) {
        std::string path = temp_path("rle.bmp");
        Image row = image_make(int(c.row.size()), 1, VY_GRAY);
        row.data = c.row;
        ASSERT_EQ(image_save(path, "BMP", row, "RLE"), VY_ERR_NONE);
        Bytes bytes = file_get(path);
        // Byte 30 is the compression field, where 1 is the 8-bit run-length code.
        EXPECT_EQ(bytes[30], 1);
        // The pixels end with the end-of-bitmap pair; the headers hold the encoded sizes.
        Bytes ended = c.encoded;
        ended.insert(ended.end(), {0, 1});
        // The grey image is written with a 256-entry palette, so the pixels start at 54 + 1024.
        EXPECT_EQ(Bytes(bytes.begin() + 54 + 1024, bytes.end()), ended);
        // Only the low two bytes of the size fields are checked. Both are under 65536 here.
        EXPECT_EQ(bytes[2] | bytes[3] << 8, int(bytes.size()));
        EXPECT_EQ(bytes[34] | bytes[35] << 8, int(ended.size()));
    }
    // Only 8-bit palette or grey data can be run-length coded. An empty compression string is
    // accepted, and Lab data is refused as data.
    EXPECT_EQ(vy_format_write_check("BMP", "RLE", VY_RGB, VY_BYTE), VY_ERR_COMPRESSION);
    EXPECT_EQ(vy_format_write_check("BMP", "RLE", VY_BINARY, VY_BYTE), VY_ERR_COMPRESSION);
    EXPECT_EQ(vy_format_write_check("BMP", "RLE", VY_MAP, VY_BYTE), VY_ERR_NONE);
    EXPECT_EQ(vy_format_write_check("BMP", "", VY_RGB, VY_BYTE), VY_ERR_NONE);
    EXPECT_EQ(vy_format_write_check("BMP", "LZW", VY_GRAY, VY_BYTE), VY_ERR_COMPRESSION);
    EXPECT_EQ(vy_format_write_check("BMP", nullptr, VY_LAB, VY_BYTE), VY_ERR_DATA);
}

TEST(VyBmp, Resolutions) {
    std::string path = temp_path("dpi.bmp");
    {
        Writer writer(path, "BMP");
        writer.real("XResolution", 254);
        writer.real("YResolution", 127);
        writer.text("ResolutionUnit", "DPI");
        ASSERT_EQ(writer.write(image_pattern(2, 2, VY_RGB)), VY_ERR_NONE);
    }
    Bytes bytes = file_get(path);
    // 254 dots per inch is 10000 pixels per metre, and 127 is 5000. They sit at bytes 38 and 42.
    EXPECT_EQ(bytes[38] | bytes[39] << 8, 10000);
    EXPECT_EQ(bytes[42] | bytes[43] << 8, 5000);
    Reader reader(path);
    Image image;
    ASSERT_EQ(reader.read(0, &image), VY_ERR_NONE);
    // They are read back per centimetre, so the unit becomes "DPC".
    EXPECT_EQ(reader.number("XResolution"), 100);
    EXPECT_EQ(reader.number("YResolution"), 50);
    EXPECT_EQ(reader.text("ResolutionUnit"), "DPC");

    // Without resolution attributes the written fields are 0, and no XResolution is reported.
    ASSERT_EQ(image_save(path, "BMP", image_pattern(2, 2, VY_RGB)), VY_ERR_NONE);
    Reader plain(path);
    ASSERT_EQ(plain.read(0, &image), VY_ERR_NONE);
    EXPECT_FALSE(plain.has("XResolution"));
}

} // namespace
