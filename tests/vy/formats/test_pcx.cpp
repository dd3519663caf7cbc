// PCX: round trips of every written mode, encoded and not, the plane layouts read, the
// palette rules, resolutions, the run-length coder and stored rows of any length.
#include <gtest/gtest.h>

#include "tests/vy/formats/format_test.h"

namespace {

// Builds the 128-byte header: 12 bytes of identification and window, two resolution words, a
// 48-byte map, a reserved byte, the plane count at offset 65, the bytes per plane line at 66, and
// 60 zero bytes. The window is given as width - 1 and height - 1.
ByteBuilder pcx_header(unsigned version, unsigned encoding, unsigned bits, unsigned width,
                       unsigned height, unsigned planes, unsigned plane_bytes, unsigned x_res = 0,
                       unsigned y_res = 0, const Bytes &map = {}) {
    ByteBuilder b;
    b.u8(10).u8(version).u8(encoding).u8(bits).u16(0).u16(0).u16(width - 1).u16(height - 1);
    b.u16(x_res).u16(y_res);
    Bytes colours = map;
    colours.resize(48, 0);
    b.bytes(colours).u8(0).u8(planes).u16(plane_bytes).zeros(60);
    return b;
}

// A 16-entry header map of colours (a grey map would read as Gray and fold the indexes).
Bytes colour_map() {
    Bytes map;
    // Every entry is (i, 100, 200), so the map is never a grey ramp.
    for (unsigned char i = 0; i < 16; ++i) map.insert(map.end(), {i, 100, 200});
    return map;
}

// The closing palette of an 8-bit version 5 file: the grey ramp.
Bytes grey_closing() {
    // The closing palette is the marker 12 followed by 768 bytes, three per entry.
    Bytes closing = {12};
    for (int i = 0; i < 256; ++i) closing.insert(closing.end(), 3, (unsigned char)i);
    return closing;
}

VyError pcx_load(const Bytes &file, Image *image, int flags = VY_TOPDOWN) {
    std::string path = temp_path("case.pcx");
    file_put(path, file);
    return image_load(path, image, 0, flags);
}

TEST(VyPcx, RoundTrips) {
    const VyColorMode modes[] = {VY_BINARY, VY_MAP, VY_GRAY, VY_RGB | VY_PACKED};
    for (const char *compression : {"NONE", "RLE"})
        for (VyColorMode mode : modes)
            for (int width : {1, 9, 100}) {
                std::string path = temp_path("round.pcx");
                Image written = image_pattern(width, 5, mode, VY_BYTE, 200);
                // Row 2 is set to 1 across the whole width so the coder has a run as long as the
                // row.
                for (int x = 0; x < width; ++x) written.at(x, 2, 0) = 1; // a long run
                ASSERT_EQ(image_save(path, "PCX", written, compression), VY_ERR_NONE);
                Bytes bytes = file_get(path);
                // Byte 2 is the encoding flag: 1 for RLE, 0 for none.
                EXPECT_EQ(bytes[2], std::string(compression) == "RLE");
                Image read;
                Reader reader(path);
                // The read asks for the written mode's bits above the low byte, so packing and row
                // order match the written image.
                ASSERT_EQ(reader.read(0, &read, mode & ~0xFF), VY_ERR_NONE) << mode << width;
                EXPECT_EQ(image_rgb(read), image_rgb(written)) << compression << mode << width;
            }
}

// A plane's row of more than 65535 bytes has no header field to hold its length: such an
// image is refused, one that fits is written and reads back.
TEST(VyPcx, WidestRows) {
    struct Case {
        VyColorMode mode;
        int width;
        VyError error;
    };
    // An odd width is padded to an even number of bytes per line. A 65535-pixel palette row
    // therefore needs 65536 bytes, which is refused, while 65534 fits. A binary row of 65535
    // pixels needs only 8192 bytes.
    const Case cases[] = {{VY_MAP, 65535, VY_ERR_DATA},
                          {VY_RGB | VY_PACKED, 65535, VY_ERR_DATA},
                          {VY_MAP, 65534, VY_ERR_NONE},
                          {VY_BINARY, 65535, VY_ERR_NONE}};
    for (const Case &c : cases) {
        std::string path = temp_path("wide.pcx");
        Image written = image_pattern(c.width, 1, c.mode);
        ASSERT_EQ(image_save(path, "PCX", written), c.error) << c.mode << " " << c.width;
        if (c.error) continue;
        Image read;
        ASSERT_EQ(image_load(path, &read), VY_ERR_NONE) << c.mode << " " << c.width;
        EXPECT_EQ(read.width, c.width);
        EXPECT_EQ(image_rgb(read), image_rgb(written)) << c.mode;
    }
}

TEST(VyPcx, WrittenHeaders) {
    std::string path = temp_path("header.pcx");
    {
        Writer writer(path, "PCX", ""); // the default is run-length encoded
        writer.real("XResolution", 100);
        writer.real("YResolution", 100);
        writer.text("ResolutionUnit", "DPC");
        ASSERT_EQ(writer.write(image_pattern(5, 2, VY_RGB | VY_PACKED)), VY_ERR_NONE);
    }
    Bytes bytes = file_get(path);
    EXPECT_EQ(bytes[2], 1);
    // 100 dots per centimetre is stored as 254 dots per inch.
    EXPECT_EQ(bytes[12], 254);
    EXPECT_EQ(bytes[14], 254);
    EXPECT_EQ(bytes[65], 3);
    EXPECT_EQ(bytes[66], 6); // odd width: bytes per plane line = width + 1

    {
        Writer writer(path, "PCX", "NONE");
        writer.real("XResolution", 300);
        writer.real("YResolution", 200);
        writer.text("ResolutionUnit", "DPI");
        ASSERT_EQ(writer.write(image_pattern(4, 2, VY_GRAY)), VY_ERR_NONE);
    }
    bytes = file_get(path);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[12] | bytes[13] << 8, 300);
    EXPECT_EQ(bytes[14] | bytes[15] << 8, 200);
    // The closing palette's marker lies 769 bytes before the end: the marker and its 768 bytes.
    EXPECT_EQ(bytes[bytes.size() - 769], 12); // the closing palette
    Reader reader(path);
    Image image;
    ASSERT_EQ(reader.read(0, &image), VY_ERR_NONE);
    EXPECT_EQ(reader.number("XResolution"), 300);
    EXPECT_EQ(reader.text("ResolutionUnit"), "DPI");
}

TEST(VyPcx, PlaneLayouts) {
    Image image;
    // Four planes of one bit, two bytes each: all sixteen pixels of the row.
    ByteBuilder four = pcx_header(2, 0, 1, 16, 1, 4, 2, 0, 0, colour_map());
    // Plane k gives bit k of a pixel. Pixel 1 takes bit 6 of F0, CC, AA and FF, which is 1, 1, 0,
    // 1, giving 1 + 2 + 8 = 11.
    four.u8(0xF0).u8(0x0F).u8(0xCC).u8(0x33).u8(0xAA).u8(0x55).u8(0xFF).u8(0x00);
    ASSERT_EQ(pcx_load(four.b, &image), VY_ERR_NONE);
    EXPECT_EQ(image.data, (Bytes{15, 11, 13, 9, 14, 10, 12, 8, 0, 4, 2, 6, 1, 5, 3, 7}));

    // One plane of 4 bits holds two pixels a byte.
    ByteBuilder packed = pcx_header(2, 0, 4, 16, 1, 1, 8, 0, 0, colour_map());
    packed.u8(0xF0).u8(0x0F).u8(0xCC).u8(0x33).u8(0xAA).u8(0x55).u8(0xFF).u8(0x00);
    ASSERT_EQ(pcx_load(packed.b, &image), VY_ERR_NONE);
    EXPECT_EQ(image.data, (Bytes{15, 0, 0, 15, 12, 12, 3, 3, 10, 10, 5, 5, 15, 15, 0, 0}));
    // Eight bytes of 4-bit pixels hold 16, not 17.
    EXPECT_EQ(pcx_load(pcx_header(2, 0, 4, 17, 1, 1, 8).zeros(8).b, &image), VY_ERR_ACCESS);

    // Three planes of 8 bits interleave into RGB.
    ByteBuilder rgb = pcx_header(5, 0, 8, 2, 1, 3, 2);
    // Planes are stored one after another in each row: red 1 2, green 3 4, blue 5 6. Packed, this
    // gives 1 3 5 2 4 6.
    rgb.u8(1).u8(2).u8(3).u8(4).u8(5).u8(6);
    ASSERT_EQ(pcx_load(rgb.b, &image, VY_PACKED | VY_TOPDOWN), VY_ERR_NONE);
    EXPECT_EQ(image.data, (Bytes{1, 3, 5, 2, 4, 6}));

    // One plane of 2 bits is refused as bad data.
    EXPECT_EQ(pcx_load(pcx_header(5, 0, 2, 4, 1, 1, 2).zeros(2).b, &image), VY_ERR_DATA);
}

TEST(VyPcx, StoredRowsOfAnyLength) {
    Image image;
    // A row far longer than the width needs: the line buffer is sized by the row.
    ByteBuilder wide = pcx_header(5, 1, 8, 3, 2, 3, 5000);
    for (int row = 0; row < 2; ++row)
        for (int plane = 0; plane < 3; ++plane) {
            // Per plane row: a run of 3 of the pixel value, 4997 / 63 = 79 runs of 63, then a run
            // of 4997 % 63 = 20. That is 3 + 4977 + 20 = 5000 bytes, which fills the stated line.
            wide.u8(0xC3).u8(unsigned(10 * plane + row));
            for (int i = 0; i < 4997 / 63; ++i) wide.u8(0xC0 | 63).u8(0xEE);
            wide.u8(0xC0 | 4997 % 63).u8(0xEE);
        }
    ASSERT_EQ(pcx_load(wide.b, &image, VY_PACKED | VY_TOPDOWN), VY_ERR_NONE);
    EXPECT_EQ(image.data,
              (Bytes{0, 10, 20, 0, 10, 20, 0, 10, 20, 1, 11, 21, 1, 11, 21, 1, 11, 21}));

    // A row shorter than its pixels is damage.
    EXPECT_EQ(pcx_load(pcx_header(5, 0, 8, 10, 1, 1, 4).zeros(800).b, &image), VY_ERR_ACCESS);
    EXPECT_EQ(pcx_load(pcx_header(5, 0, 8, 10, 1, 3, 8).zeros(800).b, &image), VY_ERR_ACCESS);
    EXPECT_EQ(pcx_load(pcx_header(5, 0, 1, 17, 1, 4, 2).zeros(800).b, &image), VY_ERR_ACCESS);
}

TEST(VyPcx, Palettes) {
    struct Case {
        const char *what;
        Bytes file;
        VyError error;
        std::vector<uint32_t> first;
    };
    const Bytes header_map = {1, 2, 3, 4, 5, 6};
    // The pixel byte and one pad byte come first, then the marker 12 and the first entry 9 8 7.
    // The 765 zeros complete the 768 palette bytes.
    ByteBuilder closing = pcx_header(5, 0, 8, 1, 1, 1, 2).u8(0).u8(0).u8(12).u8(9).u8(8).u8(7);
    closing.zeros(765);
    // The byte before the closing palette is 13 instead of 12.
    ByteBuilder bad_marker = pcx_header(5, 0, 8, 1, 1, 1, 2).u8(0).u8(0).u8(13).zeros(768);
    const Case cases[] = {
        {"version 5, 1 bit",
         pcx_header(5, 0, 1, 8, 1, 1, 2, 0, 0, header_map).zeros(2).b,
         VY_ERR_NONE,
         {0x000000, 0xFFFFFF}},
        {"version 3, 1 bit",
         pcx_header(3, 0, 1, 8, 1, 1, 2, 0, 0, header_map).zeros(2).b,
         VY_ERR_NONE,
         {0x000000, 0x0000FF}},
        {"version 2, 1 bit",
         pcx_header(2, 0, 1, 8, 1, 1, 2, 0, 0, header_map).zeros(2).b,
         VY_ERR_NONE,
         {0x010203, 0x040506}},
        {"version 5, 8 bits", closing.b, VY_ERR_NONE, {0x090807, 0}},
        {"version 5, 8 bits, bad marker", bad_marker.b, VY_ERR_ACCESS, {}},
    };
    for (const Case &c : cases) {
        Image image;
        ASSERT_EQ(pcx_load(c.file, &image), c.error) << c.what;
        if (c.error) continue;
        EXPECT_EQ(std::vector<uint32_t>(image.palette.begin(), image.palette.begin() + 2), c.first)
            << c.what;
    }
}

TEST(VyPcx, Resolutions) {
    for (unsigned y_res : {0u, 300u}) {
        std::string path = temp_path("res.pcx");
        file_put(path, pcx_header(2, 0, 8, 1, 1, 1, 2, 300, y_res).zeros(2).b);
        Reader reader(path);
        Image image;
        ASSERT_EQ(reader.read(0, &image), VY_ERR_NONE);
        // The resolution is kept only when both fields are nonzero, and it is then reported in
        // dots per inch.
        EXPECT_EQ(reader.has("XResolution"), y_res != 0);
        EXPECT_EQ(reader.has("ResolutionUnit"), y_res != 0);
        if (y_res) {
            EXPECT_EQ(reader.text("ResolutionUnit"), "DPI");
        }
    }
}

TEST(VyPcx, RunLengthCoder) {
    struct Case {
        Bytes row;
        Bytes encoded;
    };
    Bytes seventy(70, 9);
    // Runs take a count byte of 0xC0 plus the length, up to 63, so 70 nines become 63 and 7. The
    // last case shows 63 written bare, while 64, 191 and 192 each get a count of one (0xC1).
    const Case cases[] = {
        {{5, 5, 5, 200, 7, 7}, {0xC3, 5, 0xC1, 200, 0xC2, 7}},
        {seventy, {0xFF, 9, 0xC7, 9}},
        {{63, 64, 191, 192}, {63, 0xC1, 64, 0xC1, 191, 0xC1, 192}},
    };
    for (const Case &c : cases) {
        std::string path = temp_path("rle.pcx");
        Image row = image_make(int(c.row.size()), 1, VY_GRAY);
        row.data = c.row;
        ASSERT_EQ(image_save(path, "PCX", row, "RLE"), VY_ERR_NONE);
        Bytes bytes = file_get(path);
        // The coded row lies between the 128-byte header and the 769-byte closing palette that
        // grey images carry.
        EXPECT_EQ(Bytes(bytes.begin() + 128, bytes.end() - 769), c.encoded);
    }

    // A run past the row's end is cut there.
    Image image;
    // 0xC5 asks for five 3s, but a row holds two, so the run stops at the end of row one. Row two
    // then reads 4 and a single 6.
    Bytes cut =
        pcx_header(5, 1, 8, 2, 2, 1, 2).u8(0xC5).u8(3).u8(4).u8(0xC1).u8(6).bytes(grey_closing()).b;
    ASSERT_EQ(pcx_load(cut, &image), VY_ERR_NONE);
    EXPECT_EQ(image.data, (Bytes{3, 3, 4, 6}));

    EXPECT_EQ(vy_format_write_check("PCX", nullptr, VY_XYZ, VY_BYTE), VY_ERR_DATA);
    EXPECT_EQ(vy_format_write_check("PCX", nullptr, VY_GRAY, VY_USHORT), VY_ERR_DATA);
    EXPECT_EQ(vy_format_write_check("PCX", "ZIP", VY_GRAY, VY_BYTE), VY_ERR_COMPRESSION);
    EXPECT_EQ(vy_format_write_check("PCX", "RLE", VY_BINARY, VY_BYTE), VY_ERR_NONE);

    std::string path = temp_path("foreign.pcx");
    // The first byte is 11, not the 10 a PCX header begins with.
    file_put(path, Bytes(200, 11));
    EXPECT_EQ(format_open("PCX", path), VY_ERR_FORMAT);
}

} // namespace
