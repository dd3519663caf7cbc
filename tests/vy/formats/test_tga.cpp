// TGA: round trips of every written mode with and without run-length encoding, the pixel
// depths and colour maps read, the packet rules and the extension area attributes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>

#include "tests/vy/formats/format_test.h"

namespace {

// Builds the 18-byte header: id length, map type, image type, a zero first map entry, map length
// and map entry bits. Then come the x and y origin, width, height, pixel bits and descriptor, with
// 16-bit fields low byte first. Pixels in written files start at offset 18.
ByteBuilder tga_header(unsigned id_length, unsigned map_type, unsigned type, unsigned map_length,
                       unsigned map_bits, unsigned width, unsigned height, unsigned bits,
                       unsigned descriptor = 0, unsigned x = 0, unsigned y = 0) {
    ByteBuilder b;
    b.u8(id_length).u8(map_type).u8(type).u16(0).u16(map_length).u8(map_bits);
    b.u16(x).u16(y).u16(width).u16(height).u8(bits).u8(descriptor);
    return b;
}

// Each case overwrites one temporary file, and VY_TOPDOWN is the default flag.
VyError tga_load(const Bytes &file, Image *image, int flags = VY_TOPDOWN) {
    std::string path = temp_path("case.tga");
    file_put(path, file);
    return image_load(path, image, 0, flags);
}

TEST(VyTga, RoundTrips) {
    const VyColorMode modes[] = {VY_RGB | VY_PACKED, VY_MAP, VY_GRAY | VY_TOPDOWN, VY_BINARY};
    for (const char *compression : {"NONE", "RLE"})
        for (VyColorMode mode : modes) {
            std::string path = temp_path("round.tga");
            Image written = image_pattern(150, 7, mode, VY_BYTE, 40);
            // Long runs and single pixels both.
            for (int x = 10; x < 140; ++x) written.at(x, 3, 0) = written.at(x, 4, 0) = 1;
            // Rows 3 and 4 hold 130 equal pixels from x = 10, more than one run packet's 128,
            // beside the pattern's single pixels.
            ASSERT_EQ(image_save(path, "TGA", written, compression), VY_ERR_NONE);
            Reader reader(path);
            EXPECT_EQ(reader.compression(), compression);
            Image read;
            ASSERT_EQ(reader.read(0, &read, mode & ~0xFF), VY_ERR_NONE) << compression << mode;
            // Every mode, binary included, is compared through the RGB it shows.
            EXPECT_EQ(image_rgb(read), image_rgb(written)) << compression << mode;
        }
}

TEST(VyTga, OpenResults) {
    struct Case {
        unsigned map_type, type;
        VyError error;
    };
    // Without a map, types 1 and 9 do not open as TGA, and neither does type 32 or map type 2.
    // Type 1 with a map and type 11 without one open.
    const Case cases[] = {{0, 1, VY_ERR_FORMAT}, {0, 9, VY_ERR_FORMAT}, {0, 32, VY_ERR_FORMAT},
                          {2, 2, VY_ERR_FORMAT}, {1, 1, VY_ERR_NONE},   {0, 11, VY_ERR_NONE}};
    for (const Case &c : cases) {
        std::string path = temp_path("open.tga");
        // Every header claims a 24-bit map of length 0 over a single 8-bit pixel, and four zero
        // bytes follow.
        file_put(path, tga_header(0, c.map_type, c.type, 0, 24, 1, 1, 8).zeros(4).b);
        EXPECT_EQ(format_open("TGA", path), c.error) << c.type;
    }
}

TEST(VyTga, PixelDepths) {
    Image image;
    // 15 and 16 bits: 5-5-5 words widened by shifting left 3.
    Bytes words = tga_header(0, 0, 2, 0, 0, 2, 1, 15).u16(0x7C00 | 0x1F).u16(0x03E0).b;
    // 0x7C1F has red and blue at 31, and 0x03E0 has green at 31. Each 31 shifted left by 3 gives
    // 248, so the pixels are (248, 0, 248) and (0, 248, 0).
    ASSERT_EQ(tga_load(words, &image, VY_PACKED | VY_TOPDOWN), VY_ERR_NONE);
    EXPECT_EQ(image.mode, VY_RGB | VY_PACKED | VY_TOPDOWN);
    EXPECT_EQ(image.data, (Bytes{248, 0, 248, 0, 248, 0}));

    Bytes quads = tga_header(0, 0, 2, 0, 0, 1, 1, 32).u8(10).u8(20).u8(30).u8(40).b;
    ASSERT_EQ(tga_load(quads, &image, VY_ALPHA | VY_PACKED | VY_TOPDOWN), VY_ERR_NONE);
    // Pixels are stored blue, green, red, alpha, so 10, 20, 30, 40 is read as 30, 20, 10, 40.
    EXPECT_EQ(image.data, (Bytes{30, 20, 10, 40}));

    // Top-down by bit 5 of the descriptor, else bottom-up.
    for (unsigned descriptor : {0x20u, 0x00u}) {
        // This is read with the reader's default flags, so the mode's top-down bit comes from the
        // file's descriptor alone.
        Bytes rows = tga_header(0, 0, 3, 0, 0, 1, 2, 8, descriptor).u8(1).u8(2).b;
        std::string path = temp_path("rows.tga");
        file_put(path, rows);
        Reader reader(path);
        ASSERT_EQ(reader.read(0, &image), VY_ERR_NONE);
        EXPECT_EQ(vy_mode_is_topdown(image.mode), descriptor != 0);
    }

    // Refused as data: 16-bit grey, colour-mapped pixels of 24 bits, 8-bit true colour, 12-bit
    // true colour, and 8-bit map entries.
    const Bytes refused[] = {
        tga_header(0, 0, 3, 0, 0, 1, 1, 16).u16(0).b, // 16-bit grey
        tga_header(0, 1, 1, 1, 24, 1, 1, 24).zeros(6).b,
        tga_header(0, 0, 2, 0, 0, 1, 1, 8).u8(0).b, // true colour has no 8-bit form
        tga_header(0, 0, 2, 0, 0, 1, 1, 12).u16(0).b,
        tga_header(0, 1, 1, 1, 8, 1, 1, 8).zeros(2).b, // entry size
    };
    for (const Bytes &file : refused) EXPECT_EQ(tga_load(file, &image), VY_ERR_DATA);
}

TEST(VyTga, ColourMaps) {
    Image image;
    // 16-bit map entries are 5-5-5 like the 15-bit pixels: 0x7C00 is red 31 → 0xF80000, and 0x001F
    // is blue 31 → 0x0000F8.
    Bytes map16 = tga_header(0, 1, 1, 2, 16, 2, 1, 8).u16(0x7C00).u16(0x001F).u8(1).u8(0).b;
    ASSERT_EQ(tga_load(map16, &image), VY_ERR_NONE);
    EXPECT_EQ(image.palette, (std::vector<uint32_t>{0xF80000, 0x0000F8}));
    EXPECT_EQ(image.data, (Bytes{1, 0}));

    // 32-bit entries lose their fourth byte; a map past 256 entries keeps the first ones.
    ByteBuilder big = tga_header(0, 1, 9, 300, 32, 1, 1, 8);
    // Entry i is stored as blue (the low byte of i), green 0, red 7, then 99. Entry 255 is
    // therefore 0x0700FF, and entries 256 to 299 are dropped.
    for (unsigned i = 0; i < 300; ++i) big.u8(i).u8(0).u8(7).u8(99);
    // A single run-length packet: 0x80 is a run of one pixel, index 255.
    big.u8(0x80).u8(255);
    ASSERT_EQ(tga_load(big.b, &image), VY_ERR_NONE);
    ASSERT_EQ(image.palette.size(), 256u);
    EXPECT_EQ(image.palette[255], 0x0700FFu);
    EXPECT_EQ(image.data, Bytes{255});

    // Four 24-bit entries need 12 bytes, but only 5 are present.
    Bytes short_map = tga_header(0, 1, 1, 4, 24, 1, 1, 8).zeros(5).b;
    EXPECT_EQ(tga_load(short_map, &image), VY_ERR_ACCESS);
}

TEST(VyTga, Packets) {
    // A run of 128 that starts 28 pixels before a row's end fills those 28; the next row
    // starts with the next packet. A raw packet cut at the row end goes on as headers.
    ByteBuilder runs = tga_header(0, 0, 11, 0, 0, 30, 2, 8, 0x20);
    // The image is 30 wide and 2 rows, top-down, type 11. 0x01 is a raw packet of two (1, 2), 0xFF
    // a run of 128 9s, and 0x9D a run of 30 5s that fills row 1.
    runs.u8(0x01).u8(1).u8(2).u8(0xFF).u8(9).u8(0x9D).u8(5);
    Image image;
    ASSERT_EQ(tga_load(runs.b, &image), VY_ERR_NONE);
    Bytes expected = {1, 2};
    expected.insert(expected.end(), 28, 9);
    expected.insert(expected.end(), 30, 5);
    EXPECT_EQ(image.data, expected);

    ByteBuilder raw = tga_header(0, 0, 11, 0, 0, 2, 2, 8, 0x20);
    // A raw packet of three: its third pixel is read as the next row's header (a run of 2).
    raw.u8(0x02).u8(1).u8(2).u8(0x80 | 1).u8(7);
    ASSERT_EQ(tga_load(raw.b, &image), VY_ERR_NONE);
    EXPECT_EQ(image.data, (Bytes{1, 2, 7, 7}));

    ByteBuilder cut = tga_header(0, 0, 11, 0, 0, 4, 1, 8);
    // A run of four with its pixel value missing fails as a read past the end of the file.
    cut.u8(0x83);
    EXPECT_EQ(tga_load(cut.b, &image), VY_ERR_ACCESS);

    // The encoder: A A A B C D.
    std::string path = temp_path("packets.tga");
    Image row = image_make(6, 1, VY_GRAY);
    row.data = {'A', 'A', 'A', 'B', 'C', 'D'};
    ASSERT_EQ(image_save(path, "TGA", row, "RLE"), VY_ERR_NONE);
    Bytes bytes = file_get(path);
    // The three As are a run, 0x82; B and C a raw packet of two, 0x01; and D a raw packet of one,
    // 0x00.
    EXPECT_EQ(Bytes(bytes.begin() + 18, bytes.begin() + 25),
              (Bytes{0x82, 'A', 0x01, 'B', 'C', 0x00, 'D'}));
}

TEST(VyTga, HeaderAttributes) {
    struct Case {
        unsigned x, y;
        bool screen;
    };
    // Only an origin with both x and y non-zero is reported as XScreen and YScreen attributes.
    for (Case c : {Case{0, 5, false}, Case{5, 0, false}, Case{3, 4, true}}) {
        std::string path = temp_path("origin.tga");
        // An id length of 4 followed by "name" makes the Title. Its count of 5 below includes a
        // closing NUL.
        file_put(path, tga_header(4, 0, 3, 0, 0, 1, 1, 8, 0, c.x, c.y).text("name").u8(0).b);
        Reader reader(path);
        Image image;
        ASSERT_EQ(reader.read(0, &image), VY_ERR_NONE);
        EXPECT_EQ(reader.has("XScreen"), c.screen);
        EXPECT_EQ(reader.has("YScreen"), c.screen);
        if (c.screen) {
            EXPECT_EQ(reader.number("YScreen"), 4);
        }
        EXPECT_EQ(reader.text("Title"), "name");
        EXPECT_EQ(reader.attr_count("Title"), 5);
    }

    std::string path = temp_path("title.tga");
    {
        Writer writer(path, "TGA");
        writer.text("Title", std::string(300, 't'));
        writer.ushort("XScreen", 7);
        writer.ushort("YScreen", 9);
        ASSERT_EQ(writer.write(image_pattern(2, 2, VY_GRAY)), VY_ERR_NONE);
    }
    Bytes bytes = file_get(path);
    // The id field's length is capped at 255: 254 ts and a NUL at 18 + 254, then the pixels.
    EXPECT_EQ(bytes[0], 255);
    // Offset 8 is the low byte of the x origin, which XScreen was written into.
    EXPECT_EQ(bytes[8], 7);
    EXPECT_EQ(bytes[18 + 253], 't');
    EXPECT_EQ(bytes[18 + 254], 0);
    Reader reader(path);
    Image image;
    ASSERT_EQ(reader.read(0, &image), VY_ERR_NONE);
    EXPECT_EQ(reader.text("Title"), std::string(254, 't'));
    EXPECT_EQ(reader.number("XScreen"), 7);
}

TEST(VyTga, ExtensionArea) {
    std::string path = temp_path("extension.tga");
    // 164 characters: two 80-character blocks and a tail, all read back whole.
    std::string description = std::string(80, 'a') + std::string(80, 'b') + "tail";
    // Taken before writing, so the stamp can be checked against it below.
    std::time_t before = std::time(nullptr);
    {
        Writer writer(path, "TGA", "RLE");
        writer.text("Author", "someone");
        writer.text("Description", description);
        writer.text("JobName", "job");
        writer.text("Software", std::string(60, 's'));
        // A DateTimeModified set by the caller does not survive: the stamp read back is the time
        // of writing.
        writer.text("DateTimeModified", "ignored");
        writer.real("Gamma", 2.2f);
        ASSERT_EQ(writer.write(image_pattern(3, 2, VY_RGB)), VY_ERR_NONE);
    }
    Bytes bytes = file_get(path);
    // The file ends with a 495-byte extension area followed by a 26-byte footer. The last 18 bytes
    // of the footer are the signature and its NUL.
    ASSERT_GT(bytes.size(), 26u + 495u);
    EXPECT_EQ(std::string(bytes.end() - 18, bytes.end()), std::string("TRUEVISION-XFILE.\0", 18));
    Reader reader(path);
    Image image;
    ASSERT_EQ(reader.read(0, &image), VY_ERR_NONE);
    EXPECT_EQ(reader.text("Author"), "someone");
    EXPECT_EQ(reader.text("Description"), description);
    EXPECT_EQ(reader.text("JobName"), "job");
    // Sixty characters of Software come back as 41.
    EXPECT_EQ(reader.text("Software"), std::string(41, 's'));
    EXPECT_NEAR(reader.number("Gamma"), 2.2, 1e-3);
    EXPECT_FALSE(reader.has("SoftwareVersion"));
    // The stamp is the time of writing, as the calendar's text.
    std::string stamp = reader.text("DateTimeModified");
    // 24 characters is the length of the fixed calendar text of weekday, month, day, time and year
    // that strptime parses below.
    ASSERT_EQ(stamp.size(), 24u) << stamp;
    std::tm t = {};
    ASSERT_NE(strptime(stamp.c_str(), "%a %b %d %H:%M:%S %Y", &t), nullptr) << stamp;
    // mktime decides daylight saving itself, so the parsed local time can be compared with
    // time(nullptr) to within 5 seconds.
    t.tm_isdst = -1;
    EXPECT_LE(std::fabs(std::difftime(std::mktime(&t), before)), 5.0) << stamp;

    // A version read from the area.
    Bytes patched = bytes;
    // The area starts 26 + 495 bytes before the end. Its bytes 467 and 468 are a version number,
    // low byte first, and byte 469 is a letter.
    size_t area = bytes.size() - 26 - 495;
    patched[area + 467] = 0xDE; // 222 / 100
    patched[area + 468] = 0;
    patched[area + 469] = 'b';
    file_put(path, patched);
    Reader versioned(path);
    ASSERT_EQ(versioned.read(0, &image), VY_ERR_NONE);
    // 222 / 100 is shown with six decimals, followed by the letter.
    EXPECT_EQ(versioned.text("SoftwareVersion"), "2.220000b");

    // A footer without its NUL, or another text, is no footer.
    for (const char *end : {"TRUEVISION-XFILE.", "SOMETHING-ELSE-XYZ"}) {
        // The first text is 17 characters and the second a different 18, each replacing the
        // 18-byte signature. The image still reads, but none of the area's attributes are found.
        Bytes foreign(bytes.begin(), bytes.end() - 18);
        foreign.insert(foreign.end(), end, end + std::strlen(end));
        file_put(path, foreign);
        Reader plain(path);
        ASSERT_EQ(plain.read(0, &image), VY_ERR_NONE) << end;
        EXPECT_FALSE(plain.has("Author")) << end;
    }
}

TEST(VyTga, BinaryIsWrittenAsGrey) {
    std::string path = temp_path("binary.tga");
    Image binary = image_make(3, 1, VY_BINARY | VY_TOPDOWN);
    binary.data = {1, 0, 1};
    ASSERT_EQ(image_save(path, "TGA", binary), VY_ERR_NONE);
    Bytes bytes = file_get(path);
    // Binary goes out as uncompressed grey: type 3 at offset 2, 8 bits at offset 16, with 1
    // written as 255 and 0 as 0.
    EXPECT_EQ(bytes[2], 3);
    EXPECT_EQ(bytes[16], 8);
    EXPECT_EQ(Bytes(bytes.begin() + 18, bytes.begin() + 21), (Bytes{255, 0, 255}));

    // Y'CbCr and 32-bit integer samples are refused as data, and LZW as a compression; a colour
    // map may be run-length coded.
    EXPECT_EQ(vy_format_write_check("TGA", nullptr, VY_YCBCR, VY_BYTE), VY_ERR_DATA);
    EXPECT_EQ(vy_format_write_check("TGA", nullptr, VY_RGB, VY_INT), VY_ERR_DATA);
    EXPECT_EQ(vy_format_write_check("TGA", "LZW", VY_RGB, VY_BYTE), VY_ERR_COMPRESSION);
    EXPECT_EQ(vy_format_write_check("TGA", "RLE", VY_MAP, VY_BYTE), VY_ERR_NONE);
}

} // namespace
