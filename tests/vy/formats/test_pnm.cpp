// PNM: every variant written and read back, the header and comment rules, samples as
// stored (16-bit ones most significant byte first), several images in one file.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/vy/formats/format_test.h"

namespace {

using namespace std::string_literals;

// Describes one PNM variant: the color mode and data type of the test image, the compression name
// handed to image_save, and the two magic bytes the saved file must start with.
struct Variant {
    VyColorMode mode;
    VyDataType type;
    const char *compression;
    const char *magic;
};

// Null, empty and "NONE" compression all produce the binary magics (P4, P5, P6), and "ASCII"
// produces the text ones (P1, P2, P3). The two 16-bit rows reuse the P2 and P6 magics, and the
// 16-bit RGB row is not VY_PACKED.
const Variant variants[] = {
    {VY_BINARY, VY_BYTE, "ASCII", "P1"},
    {VY_GRAY, VY_BYTE, "ASCII", "P2"},
    {VY_RGB | VY_PACKED, VY_BYTE, "ASCII", "P3"},
    {VY_BINARY, VY_BYTE, "NONE", "P4"},
    {VY_GRAY, VY_BYTE, nullptr, "P5"},
    {VY_RGB | VY_PACKED, VY_BYTE, "", "P6"},
    {VY_GRAY, VY_USHORT, "ASCII", "P2"},
    {VY_RGB, VY_USHORT, "NONE", "P6"},
};

TEST(VyPnm, EveryVariantRoundTrips) {
    for (const Variant &v : variants) {
        std::string path = temp_path("round.pnm");
        // A width of 23 leaves a partly used last byte in each P4 row, so the padding at the end
        // of each row is exercised.
        Image written = image_pattern(23, 5, v.mode | VY_TOPDOWN, v.type);
        ASSERT_EQ(image_save(path, "PNM", written, v.compression), VY_ERR_NONE) << v.magic;
        Bytes bytes = file_get(path);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2), v.magic);
        Reader reader(path);
        Image read;
        // Asks for the written mode with its low eight bits masked off, plus VY_TOPDOWN so the
        // rows come back in the same order they were written.
        ASSERT_EQ(reader.read(0, &read, (v.mode & ~0xFF) | VY_TOPDOWN), VY_ERR_NONE) << v.magic;
        EXPECT_EQ(read.type, v.type);
        EXPECT_EQ(read.data, written.data) << v.magic;
        // Magic digits 1 to 3 are text formats and 4 to 6 are binary. For example, "P6" has '6' >
        // '3', so the expected compression is "NONE".
        EXPECT_EQ(reader.compression(), v.magic[1] <= '3' ? "ASCII" : "NONE");
    }
}

TEST(VyPnm, TextLinesStayShort) {
    std::string path = temp_path("text.pnm");
    ASSERT_EQ(image_save(path, "PNM", image_pattern(40, 3, VY_RGB | VY_PACKED), "ASCII"), 0);
    Bytes bytes = file_get(path);
    std::istringstream text(std::string(bytes.begin(), bytes.end()));
    int lines = 0;
    for (std::string line; std::getline(text, line); ++lines) EXPECT_LE(line.size(), 65u) << line;
    // The pixels hold 40×3×3 = 360 samples of at most 4 characters each ("255 "), which is 1440
    // characters. At 65 per line that needs more than 1440/65 = 22 lines, so one long line fails.
    EXPECT_GT(lines, 3 * 40 * 3 * 4 / 65);
}

TEST(VyPnm, SamplesAsStored) {
    struct Case {
        std::string file;
        VyColorMode mode;
        VyDataType type;
        std::vector<unsigned> samples;
    };
    // Scaling examples: with maximum 15, 7 becomes 7×255/15 = 119 and 16 saturates to 255. With
    // maximum 100, 50 gives 127.5, which rounds to 128. Maxima above 255 give 16-bit samples: with
    // maximum 1000, 500 becomes 32767.5, which rounds to 32768. With maximum 4095, 2048 becomes
    // 32775.6, which rounds to 32776.
    const Case cases[] = {
        {"P6\n1\n1\n255\n\x01\x02\x03", VY_RGB | VY_PACKED | VY_TOPDOWN, VY_BYTE, {1, 2, 3}},
        // Two bytes per sample, the most significant first.
        {"P6\n1 1\n65535\n\x01\x02\x03\x04\x05\x06",
         VY_RGB | VY_PACKED | VY_TOPDOWN,
         VY_USHORT,
         {0x0102, 0x0304, 0x0506}},
        {"P2\n3 1\n65535\n0 65535 300\n", VY_GRAY | VY_TOPDOWN, VY_USHORT, {0, 65535, 300}},
        // Other maxima are scaled to the full range, rounded; samples above it are full.
        {"P5 # scaled\n4 1 15\n\x00\x07\x0F\x10"s,
         VY_GRAY | VY_TOPDOWN,
         VY_BYTE,
         {0, 119, 255, 255}},
        {"P5\n3 1\n100\n\x00\x32\x64"s, VY_GRAY | VY_TOPDOWN, VY_BYTE, {0, 128, 255}},
        {"P2\n3 1\n100\n0 50 100\n", VY_GRAY | VY_TOPDOWN, VY_BYTE, {0, 128, 255}},
        {"P5\n2 1\n1000\n\x01\xF4\x03\xE8"s, VY_GRAY | VY_TOPDOWN, VY_USHORT, {32768, 65535}},
        {"P3\n1 1\n4095\n4095 0 2048\n",
         VY_RGB | VY_PACKED | VY_TOPDOWN,
         VY_USHORT,
         {65535, 0, 32776}},
        // A set bit is black (0); rows start on byte boundaries.
        {"P4\n10 2\n\x80\x40\x00\xC0"s, VY_BINARY | VY_TOPDOWN, VY_BYTE, {0, 1, 1, 1, 1, 1, 1,
                                                                          1, 1, 0, 1, 1, 1, 1,
                                                                          1, 1, 1, 1, 0, 0}},
        // Text bitmap digits may run together; a 2 stays a set sample, read as 1.
        {"P1\n5 1\n01 1\n2\n0\n", VY_BINARY | VY_TOPDOWN, VY_BYTE, {1, 0, 0, 1, 1}},
    };
    // P4 trace: a width of 10 takes two bytes per row. In row 0, 0x80 sets pixel 0 and 0x40 sets
    // pixel 9. In row 1, 0x00 clears pixels 10 to 17 and 0xC0 sets the last two pixels.
    for (const Case &c : cases) {
        std::string path = temp_path("samples.pnm");
        file_put(path, c.file);
        Image image;
        ASSERT_EQ(image_load(path, &image), VY_ERR_NONE) << c.file;
        EXPECT_EQ(image.mode, c.mode) << c.file;
        ASSERT_EQ(image.type, c.type) << c.file;
        std::vector<unsigned> samples;
        // The sample count is the byte size divided by sample_size. Each 16-bit sample is rebuilt
        // with byte 2i as the low half, which is how the image holds it in memory, unlike the
        // file's most-significant-first order.
        for (size_t i = 0; i < image.data.size() / image.sample_size(); ++i)
            samples.push_back(c.type == VY_USHORT ? image.data[2 * i] | image.data[2 * i + 1] << 8
                                                  : image.data[i]);
        EXPECT_EQ(samples, c.samples) << c.file;
    }
}

TEST(VyPnm, WrittenSixteenBitSamplesAreBigEndian) {
    std::string path = temp_path("wide.pgm");
    Image image = image_make(2, 1, VY_GRAY | VY_TOPDOWN, VY_USHORT);
    image.set16(0, 0, 0, 0x1234);
    image.set16(1, 0, 0, 0xABCD);
    ASSERT_EQ(image_save(path, "PNM", image), VY_ERR_NONE);
    Bytes bytes = file_get(path);
    // The writer puts width and height on separate lines. 0x1234 and 0xABCD are stored as 12 34 AB
    // CD.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "P5\n2\n1\n65535\n\x12\x34\xAB\xCD");
}

// A comment is kept as the Description only if it comes before the size fields. A CR before the LF
// is dropped, and the text keeps its newline. Zero width, height or maximum gives VY_ERR_DATA.
// Truncated input, an eleven-digit width, or missing pixel bytes give VY_ERR_ACCESS.
TEST(VyPnm, HeaderRules) {
    struct Case {
        std::string file;
        VyError error;
        const char *description; // null: none
    };
    const Case cases[] = {
        {"P5\n# made by hand\n1 1\n255\nx", VY_ERR_NONE, " made by hand\n"},
        {"P5\r\n#crlf\r\n1 1\n255\nx", VY_ERR_NONE, "crlf\n"},
        {"P5\n#\n1 1\n255\nx", VY_ERR_NONE, "\n"},
        {"P5\n1 1\n# too late\n255\nx", VY_ERR_NONE, nullptr},
        {"P5\n0 1\n255\n", VY_ERR_DATA, nullptr},
        {"P5\n1 0\n255\n", VY_ERR_DATA, nullptr},
        {"P5\n1 1\n0\nx", VY_ERR_DATA, nullptr},
        {"P2\n1 1\n0\n0\n", VY_ERR_DATA, nullptr},
        {"P5\n1 1\n255", VY_ERR_ACCESS, nullptr},
        {"P5\n#unended", VY_ERR_ACCESS, nullptr},
        {"P5\n12345678901 1\n255\n", VY_ERR_ACCESS, nullptr},
        {"P5\n1 1\n255\n", VY_ERR_ACCESS, nullptr}, // no pixels
    };
    for (const Case &c : cases) {
        std::string path = temp_path("header.pnm");
        file_put(path, c.file);
        Reader reader(path);
        // Opening the reader succeeds for every case; each error appears only when read is called.
        ASSERT_EQ(reader.error, VY_ERR_NONE) << c.file;
        Image image;
        EXPECT_EQ(reader.read(0, &image), c.error) << c.file;
        EXPECT_EQ(reader.has("Description"), c.description != nullptr) << c.file;
        if (c.description) {
            EXPECT_EQ(reader.text("Description"), c.description);
            // The attribute count is one more than the text length.
            EXPECT_EQ(reader.attr_count("Description"), int(strlen(c.description)) + 1);
        }
    }

    // Numbers on the magic line are skipped with it.
    std::string path = temp_path("oneline.pnm");
    // The numbers on the magic line are not taken as the header. Reading continues past them, and
    // the load must fail.
    file_put(path, std::string("P5 2 1 255\n\x01\x02"));
    Image image;
    EXPECT_NE(image_load(path, &image), VY_ERR_NONE);

    // Not this format, and no other (short files are read errors of the formats that read
    // more bytes to tell).
    const char *const foreign[] = {"P7\n1 1\n255\n", "Q5\n1 1\n255\n", "P"};
    // A wrong digit or a wrong first letter is rejected as another format. A lone "P" is too short
    // to tell, so it gives VY_ERR_ACCESS.
    const VyError errors[] = {VY_ERR_FORMAT, VY_ERR_FORMAT, VY_ERR_ACCESS};
    for (int i = 0; i < 3; ++i) {
        file_put(path, std::string(foreign[i]));
        EXPECT_EQ(Reader(path).error, errors[i]) << foreign[i];
    }
}

TEST(VyPnm, ImagesFollowOneAnother) {
    std::string path = temp_path("two.pnm");
    // The second header follows the first image's two pixel bytes "ab" directly, with no
    // separator.
    file_put(path, std::string("P5\n2 1\n255\nabP2\n1 1\n255\n7\n"));
    Reader reader(path);
    // Before the first read only one image is known. The count becomes 2 once that read has found
    // the P2 header behind the data.
    EXPECT_EQ(reader.count(), 1);
    Image first, second;
    ASSERT_EQ(reader.read(0, &first), VY_ERR_NONE);
    EXPECT_EQ(first.data, (Bytes{'a', 'b'}));
    EXPECT_EQ(reader.count(), 2);
    // After reading image 0 (a P5), the reported compression is "ASCII", the compression of the P2
    // image found after it.
    EXPECT_EQ(reader.compression(), "ASCII");
    ASSERT_EQ(reader.read(1, &second), VY_ERR_NONE);
    EXPECT_EQ(second.data, Bytes{7});
    EXPECT_EQ(reader.count(), 2); // a line feed is no further image

    // Written one after another, each with its header and comment.
    {
        // The braces end the writer before the file is read back, and the one Description is
        // written into both headers.
        Writer writer(path, "PNM");
        writer.text("Description", "first\nline");
        ASSERT_EQ(writer.write(image_pattern(3, 2, VY_GRAY)), VY_ERR_NONE);
        ASSERT_EQ(writer.write(image_pattern(2, 2, VY_BINARY)), VY_ERR_NONE);
    }
    Bytes bytes = file_get(path);
    // Only "first" reaches the header before the line break. Reading back gives "first\n", without
    // "line".
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 17), "P5\n#first\n3\n2\n255");
    Reader again(path);
    Image a, b;
    ASSERT_EQ(again.read(0, &a), VY_ERR_NONE);
    EXPECT_EQ(again.text("Description"), "first\n");
    ASSERT_EQ(again.read(1, &b), VY_ERR_NONE);
    EXPECT_EQ(vy_color_space(b.mode), VY_BINARY);
    // The bitmap is compared after conversion to RGB rather than byte for byte.
    EXPECT_EQ(image_rgb(b), image_rgb(image_pattern(2, 2, VY_BINARY)));
}

TEST(VyPnm, WriteChecks) {
    // Palette (map) and Lab modes and float samples are rejected as data errors. An unknown
    // compression gives VY_ERR_COMPRESSION, while ASCII with unpacked 16-bit RGB is accepted.
    EXPECT_EQ(vy_format_write_check("PNM", nullptr, VY_MAP, VY_BYTE), VY_ERR_DATA);
    EXPECT_EQ(vy_format_write_check("PNM", nullptr, VY_LAB, VY_BYTE), VY_ERR_DATA);
    EXPECT_EQ(vy_format_write_check("PNM", nullptr, VY_GRAY, VY_FLOAT), VY_ERR_DATA);
    EXPECT_EQ(vy_format_write_check("PNM", "RLE", VY_GRAY, VY_BYTE), VY_ERR_COMPRESSION);
    EXPECT_EQ(vy_format_write_check("PNM", "ASCII", VY_RGB, VY_USHORT), VY_ERR_NONE);
}

} // namespace
