// SGI: round trips of every written mode and type, verbatim and run-length, the header's
// dimension and colour-map rules, the packet coder and the tables of encoded files.
#include <gtest/gtest.h>

#include "tests/vy/formats/format_test.h"

namespace {

// Builds the 512-byte header: a 2-byte magic, storage and bytes-per-channel bytes, four 16-bit
// fields for the dimension and the three sizes, and three 32-bit fields (0, 255, 0). Then come an
// 80-byte name padded with zeros, the map id and 404 zero bytes: 2 + 1 + 1 + 8 + 12 + 80 + 4 + 404
// = 512.
ByteBuilder sgi_header(unsigned storage, unsigned bpc, unsigned dimension, unsigned x, unsigned y,
                       unsigned z, uint32_t map_id = 0, const std::string &name = "",
                       unsigned magic = 474) {
    ByteBuilder b(true);
    b.u16(magic).u8(storage).u8(bpc).u16(dimension).u16(x).u16(y).u16(z);
    b.u32(0).u32(255).u32(0);
    Bytes text(name.begin(), name.end());
    // Padding to 80 bytes with zeros also ends any name shorter than the field with a NUL.
    text.resize(80, 0);
    return b.bytes(text).u32(map_id).zeros(404);
}

// All cases share one temporary path. -1 is passed as the flags unless a test names its own.
VyError sgi_load(const Bytes &file, Image *image, int flags = -1) {
    std::string path = temp_path("case.sgi");
    file_put(path, file);
    return image_load(path, image, 0, flags);
}

TEST(VySgi, RoundTrips) {
    struct Case {
        VyColorMode mode;
        VyDataType type;
    };
    const Case cases[] = {{VY_GRAY, VY_BYTE},
                          {VY_GRAY, VY_USHORT},
                          {VY_RGB, VY_BYTE},
                          {VY_RGB | VY_PACKED, VY_USHORT},
                          {VY_RGB | VY_ALPHA, VY_BYTE},
                          {VY_BINARY, VY_BYTE}};
    for (const char *compression : {"NONE", "RLE"})
        for (const Case &c : cases) {
            std::string path = temp_path("round.sgi");
            Image written = image_pattern(300, 5, c.mode, c.type);
            // Row 1 is turned into long runs. 16-bit images get 4242 in every sample, and byte
            // images get 1 from x = 21 on, 279 samples, more than the 126 one run packet can
            // carry.
            for (int x = 0; x < 300; ++x)
                for (int k = 0; k < written.depth(); ++k) {
                    if (c.type == VY_USHORT)
                        written.set16(x, 1, k, 4242);
                    else if (x > 20)
                        written.at(x, 1, k) = 1;
                }
            ASSERT_EQ(image_save(path, "SGI", written, compression), VY_ERR_NONE);
            Reader reader(path);
            // The reader must report the same name that was asked for when writing, "NONE" or
            // "RLE".
            EXPECT_EQ(reader.compression(), compression);
            Image read;
            ASSERT_EQ(reader.read(0, &read, c.mode & ~0xFF), VY_ERR_NONE) << c.mode;
            // The sample type read back must be the one written, VY_USHORT included.
            EXPECT_EQ(read.type, c.type);
            if (vy_color_space(c.mode) == VY_BINARY)
                EXPECT_EQ(image_rgb(read), image_rgb(written)) << compression;
            else
                EXPECT_EQ(read.data, written.data) << compression << c.mode << c.type;
        }
}

TEST(VySgi, WrittenHeaders) {
    std::string path = temp_path("header.sgi");
    for (bool alpha : {true, false}) {
        {
            // The Writer lives in its own block, so the file is finished when it is destroyed,
            // before its bytes are read below.
            Writer writer(path, "SGI");
            writer.text("Description", std::string(100, 'n'));
            ASSERT_EQ(writer.write(image_pattern(2, 2, alpha ? VY_RGB | VY_ALPHA : VY_RGB)), 0);
        }
        Bytes bytes = file_get(path);
        // Offset 5 holds the low byte of the dimension, and offset 11 the low byte of the channel
        // count: 4 with alpha, 3 without.
        EXPECT_EQ(bytes[2], 0); // verbatim unless run-length is asked for
        EXPECT_EQ(bytes[5], 3); // dimension
        EXPECT_EQ(bytes[11], alpha ? 4 : 3);
        // The name field starts at 24 and keeps 79 of the 100 characters, plus a closing NUL.
        EXPECT_EQ(bytes[24 + 78], 'n');
        EXPECT_EQ(bytes[24 + 79], 0);
        // A verbatim 2 x 2 file is the header plus one byte per pixel per channel: 512 + 4 × 4 =
        // 528 with alpha, 524 without.
        EXPECT_EQ(bytes.size(), 512u + 4 * (alpha ? 4 : 3));
    }
    // The file read here is the last one written, the image without alpha.
    Reader reader(path);
    Image image;
    ASSERT_EQ(reader.read(0, &image), VY_ERR_NONE);
    EXPECT_EQ(reader.text("Description"), std::string(79, 'n'));

    Image wide = image_make(2, 1, VY_GRAY, VY_USHORT);
    wide.set16(0, 0, 0, 0x0102);
    wide.set16(1, 0, 0, 0xFFFE);
    ASSERT_EQ(image_save(path, "SGI", wide), VY_ERR_NONE);
    Bytes bytes = file_get(path);
    // Offset 3 is bytes per channel. The samples follow the header high byte first: 0x0102 as 1, 2
    // and 0xFFFE as 0xFF, 0xFE.
    EXPECT_EQ(bytes[3], 2);
    EXPECT_EQ(Bytes(bytes.begin() + 512, bytes.end()), (Bytes{1, 2, 0xFF, 0xFE}));
}

TEST(VySgi, HeaderRules) {
    Image image;
    // Sixteen bytes of 7, enough for every case but the last, whose 4 × 4 × 3 = 48 bytes cannot
    // fit.
    const Bytes pixels(16, 7);
    struct Case {
        const char *what;
        Bytes file;
        VyError error;
        int height;
        VyColorMode space;
    };
    // Dimension 1 reads one row even though y says 9, and dimension 2 reads one channel though z
    // says 3. Dimension 3 with two channels is refused, and so are dimension 4, 0 or 3 bytes per
    // channel, and map id 4. Map id 2 reads as grey, while map id 3 needs three channels and reads
    // as RGB.
    const Case cases[] = {
        {"one line", sgi_header(0, 1, 1, 4, 9, 1).bytes(pixels).b, VY_ERR_NONE, 1, VY_GRAY},
        {"one channel of three", sgi_header(0, 1, 2, 2, 2, 3).bytes(pixels).b, VY_ERR_NONE, 2,
         VY_GRAY},
        {"two channels", sgi_header(0, 1, 3, 2, 2, 2).bytes(pixels).b, VY_ERR_DATA, 0, 0},
        {"dimension 4", sgi_header(0, 1, 4, 2, 2, 1).bytes(pixels).b, VY_ERR_DATA, 0, 0},
        {"3 bytes per channel", sgi_header(0, 3, 2, 2, 2, 1).bytes(pixels).b, VY_ERR_DATA, 0, 0},
        {"0 bytes per channel", sgi_header(0, 0, 2, 2, 2, 1).bytes(pixels).b, VY_ERR_DATA, 0, 0},
        {"map id 4", sgi_header(0, 1, 2, 2, 2, 1, 4).bytes(pixels).b, VY_ERR_DATA, 0, 0},
        {"screen", sgi_header(0, 1, 3, 2, 2, 3, 2).bytes(pixels).b, VY_ERR_NONE, 2, VY_GRAY},
        // An RGB colour map needs three channels in the file.
        {"colour map, one channel", sgi_header(0, 1, 3, 2, 2, 1, 3).bytes(pixels).b, VY_ERR_DATA, 0,
         0},
        {"colour map", sgi_header(0, 1, 3, 2, 1, 3, 3).bytes(pixels).b, VY_ERR_NONE, 1, VY_RGB},
        // Rows the file cannot hold: the header is refused before anything is allocated.
        {"pixels cut", sgi_header(0, 1, 3, 4, 4, 3).bytes(pixels).b, VY_ERR_ACCESS, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(sgi_load(c.file, &image), c.error) << c.what;
        // A height of zero marks the cases that must fail, which have nothing more to check.
        if (!c.height) continue;
        EXPECT_EQ(image.height, c.height) << c.what;
        EXPECT_EQ(vy_color_space(image.mode), c.space) << c.what;
    }

    // The dithered map: entry 64 b + 8 g + r.
    ASSERT_EQ(sgi_load(sgi_header(0, 1, 2, 2, 1, 1, 1).u8(7).u8(255).b, &image), VY_ERR_NONE);
    EXPECT_EQ(vy_color_space(image.mode), VY_MAP);
    // An entry index holds blue in its top two bits, green in the next three and red in the low
    // three. So entry 255 is full white and entry 7 is full red.
    EXPECT_EQ(image.palette[255], 0xFFFFFFu);
    EXPECT_EQ(image.palette[7], 0xFF0000u);
    // Entry 81 is b 1, g 2, r 1. Its channels scale to 255 × 1/7 ≈ 36, 255 × 2/7 ≈ 73 and 255 ×
    // 1/3 = 85.
    EXPECT_EQ(image.palette[64 + 8 * 2 + 1], vy_rgb_pack(36, 73, 85));

    // 16-bit samples are big-endian.
    ASSERT_EQ(sgi_load(sgi_header(0, 2, 2, 1, 1, 1).u16(0x1234).b, &image), VY_ERR_NONE);
    // With two bytes per channel, the stored 0x12, 0x34 is read as the 16-bit 0x1234.
    EXPECT_EQ(image.type, VY_USHORT);
    EXPECT_EQ(image.at16(0, 0), 0x1234u);

    std::string path = temp_path("open.sgi");
    // Magic 475, one more than the builder's default, is not taken as SGI.
    file_put(path, sgi_header(0, 1, 2, 1, 1, 1, 0, "", 475).u8(0).b);
    EXPECT_EQ(format_open("SGI", path), VY_ERR_FORMAT);
    // Storage 2 is refused as a compression.
    file_put(path, sgi_header(2, 1, 2, 1, 1, 1).u8(0).b);
    EXPECT_EQ(format_open("SGI", path), VY_ERR_COMPRESSION);
    // A name in the header is read back as the Description text.
    file_put(path, sgi_header(0, 1, 2, 1, 1, 1, 0, "name").u8(0).b);
    Reader reader(path);
    ASSERT_EQ(reader.read(0, &image), VY_ERR_NONE);
    EXPECT_EQ(reader.text("Description"), "name");
}

TEST(VySgi, PacketCoder) {
    struct Case {
        Bytes line;
        Bytes encoded;
    };
    // A line of 300 fours, which needs three run packets.
    Bytes run300(300, 4);
    // 127 values before a run are cut into literal packets of 126 and 1.
    Bytes literal127, literal_packets = {0x80 | 126};
    // Alternating 0 and 1 leaves no two equal neighbours among the 127 values, so only literal
    // packets fit them.
    for (int i = 0; i < 127; ++i) {
        literal127.push_back((unsigned char)(i % 2));
        if (i < 126) literal_packets.push_back((unsigned char)(i % 2));
    }
    // After the 126 literals come a literal packet of the last 0, the run of three 9s and the
    // line's closing 0.
    for (unsigned char b : {0x81, 0, 3, 9, 0}) literal_packets.push_back(b);
    for (int i = 0; i < 3; ++i) literal127.push_back(9);
    // A packet byte with its high bit set means that many literal samples follow; otherwise the
    // next sample repeats that many times, and 0 ends the line. So 1, 2, 2, 2, 3 is literal 1, a
    // run of three 2s and literal 3, and 300 fours are runs of 126, 126 and 48. The pair 5, 6
    // comes out as two runs of one.
    const Case cases[] = {
        {{1, 2, 2, 2, 3}, {0x81, 1, 3, 2, 1, 3, 0}},
        {run300, {126, 4, 126, 4, 48, 4, 0}},
        {literal127, literal_packets},
        {{5, 6}, {1, 5, 1, 6, 0}},
    };
    for (const Case &c : cases) {
        std::string path = temp_path("rle.sgi");
        Image line = image_make(int(c.line.size()), 1, VY_GRAY);
        line.data = c.line;
        ASSERT_EQ(image_save(path, "SGI", line, "RLE"), VY_ERR_NONE);
        Bytes bytes = file_get(path);
        // A one-row, one-channel file holds the header, one 4-byte start and one 4-byte length
        // (520 bytes), then the line. Both table values are big-endian: 520 is 0x208, and every
        // encoded line here is under 256 bytes, so its length fits in the last byte.
        ASSERT_EQ(bytes.size(), 512 + 8 + c.encoded.size());
        EXPECT_EQ(Bytes(bytes.begin() + 520, bytes.end()), c.encoded);
        // Start 520, length of the encoded line.
        EXPECT_EQ(Bytes(bytes.begin() + 512, bytes.begin() + 520),
                  (Bytes{0, 0, 2, 8, 0, 0, 0, (unsigned char)c.encoded.size()}));
    }
}

TEST(VySgi, EncodedLinesAndTables) {
    Image image;
    // Tables for one channel of two rows; the second line holds a packet past the width
    // and is used as far as it decodes.
    ByteBuilder file = sgi_header(1, 1, 2, 3, 2, 1);
    // The lines start at 528 and 532, since the data follows the 512-byte header and two 8-byte
    // tables, and each line is 4 bytes long.
    file.u32(528).u32(532).u32(4).u32(4);
    file.u8(0x83).u8(7).u8(8).u8(9).u8(2).u8(5).u8(0x85).u8(0);
    ASSERT_EQ(sgi_load(file.b, &image, VY_TOPDOWN), VY_ERR_NONE);
    // With VY_TOPDOWN, the row decoded from the second table entry comes first.
    EXPECT_EQ(image.data, (Bytes{5, 5, 0, 7, 8, 9}));

    // Tables the file cannot hold, a line longer than twice its decoded size, an offset
    // past the end.
    ByteBuilder huge = sgi_header(1, 1, 3, 60000, 60000, 4);
    // With 60000 rows of 4 channels, the two tables need 2 × 240000 × 4 = 1920000 bytes, against a
    // file of 512 + 64.
    EXPECT_EQ(sgi_load(huge.zeros(64).b, &image), VY_ERR_ACCESS);
    ByteBuilder long_line = sgi_header(1, 1, 2, 2, 1, 1);
    // A line length of 13 bytes for a row of two samples is more than twice 2.
    long_line.u32(520).u32(13).u8(0x82).u8(1).u8(2).zeros(10);
    EXPECT_EQ(sgi_load(long_line.b, &image), VY_ERR_ACCESS);
    ByteBuilder far = sgi_header(1, 1, 2, 2, 1, 1);
    // The first line's start, 0x7FFFFFFF, is far past the end of the file.
    far.u32(0x7FFFFFFF).u32(2).u8(0x82).u8(1);
    EXPECT_EQ(sgi_load(far.b, &image), VY_ERR_ACCESS);

    // Colour-mapped images and float samples are refused as data, and LZW as a compression; 16-bit
    // grey may be run-length coded.
    EXPECT_EQ(vy_format_write_check("SGI", nullptr, VY_MAP, VY_BYTE), VY_ERR_DATA);
    EXPECT_EQ(vy_format_write_check("SGI", nullptr, VY_RGB, VY_FLOAT), VY_ERR_DATA);
    EXPECT_EQ(vy_format_write_check("SGI", "LZW", VY_RGB, VY_BYTE), VY_ERR_COMPRESSION);
    EXPECT_EQ(vy_format_write_check("SGI", "RLE", VY_GRAY, VY_USHORT), VY_ERR_NONE);
}

} // namespace
