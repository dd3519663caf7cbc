// NUX image text: the exact text written, round trips, the tolerant reader's number and
// palette rules and its failures.
#include <gtest/gtest.h>

#include "tests/vy/formats/format_test.h"

namespace {

// Each case overwrites the same temporary file before loading it.
VyError nux_load(const std::string &text, Image *image) {
    std::string path = temp_path("case.nux");
    file_put(path, text);
    return image_load(path, image);
}

TEST(VyNux, WritesTheTextAndReadsItBack) {
    std::string path = temp_path("map.nux");
    Image map = image_make(2, 1, VY_MAP | VY_TOPDOWN);
    map.data = {0, 1};
    map.palette = {vy_rgb_pack(10, 20, 30), vy_rgb_pack(255, 0, 7)};
    ASSERT_EQ(image_save(path, "NUX", map), VY_ERR_NONE);
    Bytes bytes = file_get(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "NUXImage = IMAGE[\n0 = \"10 20 30\",\n1 = \"255 0 7\"]\n(2, 1\n,0,1\n)");
    Image read;
    ASSERT_EQ(image_load(path, &read), VY_ERR_NONE);
    EXPECT_EQ(read.mode, VY_MAP | VY_TOPDOWN);
    EXPECT_EQ(read.data, map.data);
    EXPECT_EQ(read.palette, map.palette);
}

TEST(VyNux, RoundTrips) {
    struct Case {
        VyColorMode mode;
        VyColorMode read_space;
    };
    // Binary and palette images keep their colour space; grey comes back as grey.
    for (Case c : {Case{VY_GRAY, VY_GRAY}, Case{VY_BINARY, VY_BINARY}, Case{VY_MAP, VY_MAP}}) {
        std::string path = temp_path("round.nux");
        Image written = image_pattern(9, 4, c.mode, VY_BYTE, 17);
        ASSERT_EQ(image_save(path, "NUX", written), VY_ERR_NONE);
        Image read;
        ASSERT_EQ(image_load(path, &read, 0, 0), VY_ERR_NONE);
        EXPECT_EQ(vy_color_space(read.mode), c.read_space);
        EXPECT_EQ(image_rgb(read), image_rgb(written)) << c.mode;
    }

    // The file holds one index per pixel: an RGB image is written from its red plane, with
    // the grey ramp, in either row order.
    for (int order : {int(VY_TOPDOWN), 0}) {
        std::string path = temp_path("rgb.nux");
        Image rgb = image_pattern(3, 2, VY_RGB | VY_PACKED | order);
        ASSERT_EQ(image_save(path, "NUX", rgb), VY_ERR_NONE);
        Image read;
        // Reading asks for the same row order that was written, so the pixel positions compare
        // directly.
        ASSERT_EQ(image_load(path, &read, 0, order), VY_ERR_NONE);
        EXPECT_EQ(vy_color_space(read.mode), VY_GRAY);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(read.at(x, y), rgb.at(x, y, 0)) << order;
    }
}

TEST(VyNux, TolerantReading) {
    Image image;
    // Three entries before the parameters; values taken modulo 256, signs skipped.
    ASSERT_EQ(nux_load("NUXImage = IMAGE [0=\"256 1 2\" 1 = \"3 4 5\", 2=\"-6 7 8\"]"
                       "( 3 ,1, 258 1 -2 )",
                       &image),
              VY_ERR_NONE);
    ASSERT_EQ(image.palette.size(), 3u);
    EXPECT_EQ(image.palette[0], vy_rgb_pack(0, 1, 2));
    EXPECT_EQ(image.palette[2], vy_rgb_pack(6, 7, 8));
    EXPECT_EQ(image.data, (Bytes{2, 1, 2}));

    // Entries whose index the palette cannot hold are dropped.
    std::string many = "NUXImage = IMAGE";
    // Each added entry is "= index 9 8 7", without quotes or brackets, with indexes from 299 down
    // to 0. The 44 entries above 255 are dropped, which leaves 256.
    for (int i = 0; i < 300; ++i) many += " = " + std::to_string(299 - i) + " 9 8 7";
    ASSERT_EQ(nux_load(many + "(1 1 255 )", &image), VY_ERR_NONE);
    EXPECT_EQ(image.palette.size(), 256u);
    EXPECT_EQ(image.palette[255], vy_rgb_pack(9, 8, 7));

    struct Case {
        const char *text;
        VyError error;
    };
    const Case failures[] = {
        {"NUXImage = IMAGE [0 = \"1 2 3\"]", VY_ERR_ACCESS}, // no '('
        {"NUXImage = IMAGE [0 = \"1 2 3\"](2, 1, 0, 1)", VY_ERR_NONE},
        {"NUXImage = IMAGE [0 = \"1 2 3\"](2, 1, 0, 1", VY_ERR_ACCESS}, // the last number ends
        {"NUXImage = IMAGE [0 = \"1 2\"](1)", VY_ERR_ACCESS},
        {"NUXImage = IMAGE [0 = \"1 2 3\"](12345678901, 1, 0)", VY_ERR_ACCESS},
        {"NUXImage = IMAGE (0, 1, 0)", VY_ERR_DATA},
    };
    for (const Case &c : failures) EXPECT_EQ(nux_load(c.text, &image), c.error) << c.text;

    std::string path = temp_path("foreign.nux");
    // The name must begin with the NUX signature. Text shorter than that fails with an access
    // error.
    file_put(path, std::string("NUY = ( 1 1 0 )"));
    EXPECT_EQ(format_open("NUX", path), VY_ERR_FORMAT);
    file_put(path, std::string("NU"));
    EXPECT_EQ(format_open("NUX", path), VY_ERR_ACCESS);

    EXPECT_EQ(vy_format_write_check("NUX", nullptr, VY_LUV, VY_BYTE), VY_ERR_DATA);
    EXPECT_EQ(vy_format_write_check("NUX", nullptr, VY_MAP, VY_USHORT), VY_ERR_DATA);
    EXPECT_EQ(vy_format_write_check("NUX", "RLE", VY_MAP, VY_BYTE), VY_ERR_COMPRESSION);
    // RGB is accepted because only its red plane is written.
    EXPECT_EQ(vy_format_write_check("NUX", "NONE", VY_RGB, VY_BYTE), VY_ERR_NONE);
}

} // namespace
