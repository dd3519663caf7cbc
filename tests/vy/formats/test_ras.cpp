// Sun raster files: round trips of every written mode, encoded and not, the depths and
// colour maps read, the byte encoding both ways and the header fields written.
#include <gtest/gtest.h>

#include "tests/vy/formats/format_test.h"

namespace {

// Builds the 32-byte header as eight 32-bit fields: magic, width, height, depth, a zero length,
// type, map type and map length. Callers chain map bytes and pixels onto the returned builder,
// whose b member then holds the whole file.
ByteBuilder ras_header(unsigned width, unsigned height, unsigned depth, unsigned type,
                       unsigned map_type, unsigned map_length, uint32_t magic = 0x59A66A95) {
    ByteBuilder b(true);
    b.u32(magic).u32(width).u32(height).u32(depth).u32(0).u32(type).u32(map_type).u32(map_length);
    return b;
}

// Every call writes to the same temporary path, so each case replaces the file of the one before.
// The default flags ask for VY_TOPDOWN, and the expected modes carry that flag.
VyError ras_load(const Bytes &file, Image *image, int flags = VY_TOPDOWN) {
    std::string path = temp_path("case.ras");
    file_put(path, file);
    return image_load(path, image, 0, flags);
}

TEST(VyRas, RoundTrips) {
    const VyColorMode modes[] = {VY_BINARY, VY_MAP, VY_GRAY, VY_RGB | VY_PACKED, VY_RGB | VY_ALPHA};
    for (const char *compression : {"NONE", "RLE"})
        for (VyColorMode mode : modes) {
            std::string path = temp_path("round.ras");
            Image written = image_pattern(301, 3, mode, VY_BYTE, 30);
            // In the byte encoding, 0x80, n, v stands for n + 1 copies of v, so one run holds at
            // most 256 samples. This row of 301 escape bytes therefore has to be split by the
            // writer.
            for (int x = 0; x < 301; ++x) written.at(x, 1, 0) = 0x80; // a long run of the escape
            ASSERT_EQ(image_save(path, "RAS", written, compression), VY_ERR_NONE);
            Reader reader(path);
            EXPECT_EQ(reader.compression(), compression);
            Image read;
            // The read flags are the written mode with its low eight bits cleared; the colour
            // space comes from the file.
            ASSERT_EQ(reader.read(0, &read, mode & ~0xFF), VY_ERR_NONE) << mode;
            // Binary images are compared as RGB, so only the colours they show must survive, not
            // the stored sample values.
            if (vy_color_space(mode) == VY_BINARY)
                EXPECT_EQ(image_rgb(read), image_rgb(written)) << compression;
            else
                EXPECT_EQ(read.data, written.data) << compression << mode;
        }
}

TEST(VyRas, WrittenHeaders) {
    std::string path = temp_path("gray.ras");
    ASSERT_EQ(image_save(path, "RAS", image_pattern(3, 2, VY_GRAY), "RLE"), VY_ERR_NONE);
    Bytes bytes = file_get(path);
    // Each 32-bit field ends with its low byte, so offset 15 closes the depth, 19 the length, 23
    // the type and 27 the map type. A 3-pixel grey row is padded to 4 bytes, so two rows give 8,
    // the size before encoding.
    EXPECT_EQ(bytes[15], 8);     // depth
    EXPECT_EQ(bytes[19], 2 * 4); // length: the uncompressed size (rows of 4 bytes)
    EXPECT_EQ(bytes[23], 2);     // byte-encoded
    EXPECT_EQ(bytes[27], 1);     // planar colour map
    // Grey is written as 8-bit samples with a 768-byte map: 256 entries each for red, green and
    // blue, stored one plane after another. Entry 255 of the red plane is 255, and the green plane
    // starts again at 0.
    EXPECT_EQ(bytes[30] << 8 | bytes[31], 768);
    EXPECT_EQ(bytes[32 + 255], 255); // the last red, then the greens
    EXPECT_EQ(bytes[32 + 256], 0);
    Image read;
    ASSERT_EQ(image_load(path, &read), VY_ERR_NONE);
    EXPECT_EQ(vy_color_space(read.mode), VY_GRAY);

    // A 32-bit pixel is stored in the reverse of the packed RGBA order. So 40, 30, 20, 10 goes out
    // as 10, 20, 30, 40 right after the header, with no map between.
    Image rgba = image_make(1, 1, VY_RGB | VY_ALPHA | VY_PACKED);
    rgba.data = {40, 30, 20, 10};
    ASSERT_EQ(image_save(path, "RAS", rgba), VY_ERR_NONE);
    bytes = file_get(path);
    EXPECT_EQ(bytes[15], 32);
    EXPECT_EQ(Bytes(bytes.begin() + 32, bytes.end()), (Bytes{10, 20, 30, 40}));
}

TEST(VyRas, DepthsAndMaps) {
    Image image;
    // Without a map a set bit is black.
    ASSERT_EQ(ras_load(ras_header(4, 1, 1, 1, 0, 0).u8(0xA0).u8(0).b, &image), VY_ERR_NONE);
    EXPECT_EQ(image.mode, VY_BINARY | VY_TOPDOWN);
    // 0xA0 sets the first and third of four bits, and the zero byte pads the row to two bytes.
    // Without a map, those set bits come back as 0.
    EXPECT_EQ(image.data, (Bytes{0, 1, 0, 1}));

    // With a map the bit is the index.
    Bytes bw = ras_header(4, 1, 1, 1, 1, 6).u8(0).u8(255).u8(0).u8(255).u8(0).u8(255).b;
    // The six map bytes are two entries per plane, entry 0 black and entry 1 white. After them
    // come the pixel byte 0xA0 and its pad, and each bit is taken as the index it is.
    bw.insert(bw.end(), {0xA0, 0});
    ASSERT_EQ(ras_load(bw, &image), VY_ERR_NONE);
    EXPECT_EQ(image.mode, VY_BINARY | VY_TOPDOWN);
    EXPECT_EQ(image.data, (Bytes{1, 0, 1, 0}));

    // Raw maps are red, green, blue per entry; the rest of an odd map length is skipped.
    Bytes raw = ras_header(2, 1, 8, 1, 2, 7).u8(1).u8(2).u8(3).u8(4).u8(5).u8(6).u8(99).b;
    // Seven map bytes give two whole entries, (1, 2, 3) and (4, 5, 6), and the 99 is the skipped
    // remainder. The pixels 1, 0 then pick the second entry and the first.
    raw.insert(raw.end(), {1, 0});
    ASSERT_EQ(ras_load(raw, &image), VY_ERR_NONE);
    EXPECT_EQ(image.palette, (std::vector<uint32_t>{0x010203, 0x040506}));
    EXPECT_EQ(image.data, (Bytes{1, 0}));

    // A stored 10, 20, 30, 40 is read back reversed, as 40, 30, 20, 10, when alpha and packed
    // samples are asked for.
    ASSERT_EQ(ras_load(ras_header(1, 1, 32, 1, 0, 0).u8(10).u8(20).u8(30).u8(40).b, &image,
                       VY_ALPHA | VY_PACKED),
              VY_ERR_NONE);
    EXPECT_EQ(image.data, (Bytes{40, 30, 20, 10}));
    // A one-pixel 24-bit row is three bytes plus one pad byte, and the stored 1, 2, 3 comes back
    // as 3, 2, 1.
    ASSERT_EQ(ras_load(ras_header(1, 1, 24, 1, 0, 0).u8(1).u8(2).u8(3).u8(0).b, &image, VY_PACKED),
              VY_ERR_NONE);
    EXPECT_EQ(image.data, (Bytes{3, 2, 1}));

    // Depth 4 is refused as data.
    EXPECT_EQ(ras_load(ras_header(1, 1, 4, 1, 0, 0).u16(0).b, &image), VY_ERR_DATA);
    // A 2 x 2 image of 8-bit samples needs two rows of 2 bytes, 4 in all, but only 2 follow the
    // header.
    EXPECT_EQ(ras_load(ras_header(2, 2, 8, 1, 0, 0).u16(0).b, &image), VY_ERR_ACCESS);
    // A map length of 0x7FFFFFFF reaches far past the end of the file.
    EXPECT_EQ(ras_load(ras_header(2, 2, 8, 1, 1, 0x7FFFFFFF).b, &image), VY_ERR_ACCESS);

    std::string path = temp_path("open.ras");
    // The magic with its four bytes in reverse order is not taken as this format.
    file_put(path, ras_header(1, 1, 8, 1, 0, 0, 0x956AA659).u16(0).b);
    EXPECT_EQ(format_open("RAS", path), VY_ERR_FORMAT);
    // Type 3 is refused as a compression, not as a format.
    file_put(path, ras_header(1, 1, 8, 3, 0, 0).u16(0).b);
    EXPECT_EQ(format_open("RAS", path), VY_ERR_COMPRESSION);
}

TEST(VyRas, ByteEncoding) {
    Image image;
    // Escapes, and a run that goes on into the next row (the encoding spans the image).
    Bytes file = ras_header(4, 3, 8, 2, 0, 0).b;
    // These bytes decode to 0x80 (an escape with count 0), five 7s, four 2s, then 5 and 6: twelve
    // samples, three rows of four. The 7s run from row 0 into row 1, and the 2s from row 1 into
    // row 2.
    file.insert(file.end(), {0x80, 0x00, 0x80, 0x04, 0x07, 0x80, 0x03, 0x02, 5, 6});
    ASSERT_EQ(ras_load(file, &image), VY_ERR_NONE);
    EXPECT_EQ(image.data, (Bytes{0x80, 7, 7, 7, 7, 7, 2, 2, 2, 2, 5, 6}));

    std::string path = temp_path("encode.ras");
    // Seven samples are padded to an 8-byte row. The pixels follow the header and the 768-byte
    // grey map, hence the offset 32 + 768 below.
    Image row = image_make(7, 1, VY_GRAY);
    row.data = {9, 9, 9, 9, 0x80, 5, 5};
    ASSERT_EQ(image_save(path, "RAS", row, "RLE"), VY_ERR_NONE);
    Bytes bytes = file_get(path);
    // The four 9s become a run with count 3, and the lone 0x80 becomes an escape with count 0. The
    // pair of 5s stays literal, and the zero pad ends the row.
    EXPECT_EQ(Bytes(bytes.begin() + 32 + 768, bytes.end()), (Bytes{0x80, 3, 9, 0x80, 0, 5, 5, 0}));

    Image escapes = image_make(2, 1, VY_GRAY);
    escapes.data = {0x80, 0x80};
    ASSERT_EQ(image_save(path, "RAS", escapes, "RLE"), VY_ERR_NONE);
    bytes = file_get(path);
    // Two escapes are coded as one run of two, 0x80, 1, 0x80: three bytes where two single escapes
    // would take four.
    EXPECT_EQ(Bytes(bytes.begin() + 32 + 768, bytes.end()), (Bytes{0x80, 1, 0x80}));

    // An escape with nothing after it fails as a read past the end of the file.
    EXPECT_EQ(ras_load(ras_header(4, 1, 8, 2, 0, 0).u8(0x80).b, &image), VY_ERR_ACCESS);

    // Four-channel CMYK and 16-bit samples are refused as data, and the ASCII compression is
    // refused as a compression; a binary image may be run-length coded.
    EXPECT_EQ(vy_format_write_check("RAS", nullptr, VY_CMYK, VY_BYTE), VY_ERR_DATA);
    EXPECT_EQ(vy_format_write_check("RAS", nullptr, VY_RGB, VY_USHORT), VY_ERR_DATA);
    EXPECT_EQ(vy_format_write_check("RAS", "ASCII", VY_RGB, VY_BYTE), VY_ERR_COMPRESSION);
    EXPECT_EQ(vy_format_write_check("RAS", "RLE", VY_BINARY, VY_BYTE), VY_ERR_NONE);
}

} // namespace
