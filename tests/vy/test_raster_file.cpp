// Rasters from and to files through the in-memory test format: grey palettes fold, two-level
// images become Binary, bitmap forms, and saving with palette and attributes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "tests/vy/mem_format.h"
#include "vy/vy_raster_file.h"

namespace {

// Loads and saves rasters through the in-memory MEM format, whose file table maps names to lists
// of MemImage records. The fixture registers the format and resets its layout before each test,
// then empties the file table after it. load stores one image under a fixed name and reads image 0
// either as a raster or in bitmap form. image_of builds a MemImage from stored byte lines.
// pixels_of copies every plane of a raster into one vector, so expected pixel lists follow the
// raster's plane order.
struct RasterFree {
    void operator()(VyRaster *r) const { vy_raster_destroy(r); }
};
using RasterPtr = std::unique_ptr<VyRaster, RasterFree>;

class VyRasterFileTest : public testing::Test {
  protected:
    void SetUp() override {
        mem_register();
        mem_layout() = MemLayout{};
    }
    void TearDown() override { mem_files().clear(); }

    // Image 0 of a one-image file made of these lines.
    RasterPtr load(MemImage image, bool bitmap, VyError *error) {
        // Assigning replaces any earlier file of that name, so each case in a loop starts fresh.
        mem_files()["r.mem"] = {image};
        return RasterPtr(bitmap ? vy_bitmap_load("r.mem", 0, error)
                                : vy_raster_load("r.mem", 0, error));
    }
};

MemImage image_of(VyColorMode mode, VyDataType type, int width, int height,
                  std::vector<std::vector<unsigned char>> lines,
                  std::vector<uint32_t> palette = {}) {
    MemImage image;
    image.width = width;
    image.height = height;
    image.file_mode = mode;
    image.file_type = type;
    image.lines = lines;
    image.palette = palette;
    return image;
}

std::vector<unsigned char> pixels_of(const VyRaster *r) {
    return std::vector<unsigned char>(r->planes[0], r->planes[0] + r->total_size);
}

TEST_F(VyRasterFileTest, PaletteImagesAreTidied) {
    struct Case {
        VyColorMode file_mode;
        std::vector<uint32_t> palette;
        std::vector<unsigned char> line;
        VyColorMode mode;
        std::vector<unsigned char> pixels;
    };
    std::vector<uint32_t> ramp;
    // Entry i is the grey i, i, i, so a file using the whole ramp loads with its indices as the
    // grey levels.
    for (int i = 0; i < 256; ++i) ramp.push_back(vy_rgb_pack(i, i, i));
    const Case cases[] = {
        // Gray with only 0 and 255: Binary with 0 and 1.
        {VY_GRAY, {}, {0, 255, 255, 0}, VY_BINARY, {0, 1, 1, 0}},
        // Two colours of any kind: Binary, the colours lost.
        {VY_MAP, {0xFF0000, 0x00FF00}, {0, 1, 1, 0}, VY_BINARY, {0, 1, 1, 0}},
        {VY_MAP, {0xFFFFFF, 0x000000}, {0, 1, 1, 0}, VY_BINARY, {1, 0, 0, 1}},
        // A grey palette away from the ramp: the pixels become its levels.
        {VY_MAP, {0xC8C8C8, 0x646464, 0x0A0A0A}, {0, 1, 2, 0}, VY_GRAY, {200, 100, 10, 200}},
        {VY_MAP, ramp, {0, 5, 9, 200}, VY_GRAY, {0, 5, 9, 200}},
        {VY_MAP, {0xC8C8C8, 0x646464, 0x0A0B0A}, {0, 1, 2, 0}, VY_MAP, {0, 1, 2, 0}},
    };
    // Each case is one line of four byte pixels; after loading, both the mode and every pixel must
    // match.
    for (const Case &c : cases) {
        VyError error = -1;
        RasterPtr r =
            load(image_of(c.file_mode, VY_BYTE, 4, 1, {c.line}, c.palette), false, &error);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(error, VY_ERR_NONE);
        EXPECT_EQ(r->mode, c.mode) << "palette[0] " << (c.palette.empty() ? 0 : c.palette[0]);
        EXPECT_EQ(pixels_of(r.get()), c.pixels);
        // Binary results must have black at 0 and white at 1, which is why the case with white
        // first had its pixels flipped.
        if (c.mode == VY_BINARY) {
            EXPECT_EQ(r->palette_count, 2);
            EXPECT_EQ(r->palette[0], 0x000000u);
            EXPECT_EQ(r->palette[1], 0xFFFFFFu);
        }
        // Only the last case stays Map, because its third entry is not grey; all three entries
        // survive.
        if (c.mode == VY_MAP) {
            EXPECT_EQ(r->palette_count, 3);
            EXPECT_EQ(r->palette[2], 0x0A0B0Au);
        }
    }
}

TEST_F(VyRasterFileTest, BitmapFormAndLayouts) {
    VyError error = -1;
    // The bitmap load turns packed CMYK into RGB bytes: full cyan with no other ink gives red 0,
    // green 255 and blue 255.
    RasterPtr rgb =
        load(image_of(VY_CMYK | VY_PACKED, VY_BYTE, 1, 1, {{255, 0, 0, 0}}), true, &error);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->mode, VY_RGB);
    EXPECT_EQ(rgb->type, VY_BYTE);
    EXPECT_EQ(pixels_of(rgb.get()), (std::vector<unsigned char>{0, 255, 255}));

    // Ushort gray comes back as bytes; here the result is the second stored byte, 0x80.
    RasterPtr gray = load(image_of(VY_GRAY, VY_USHORT, 1, 1, {{0x00, 0x80}}), true, &error);
    EXPECT_EQ(gray->mode, VY_GRAY);
    EXPECT_EQ(gray->type, VY_BYTE);
    EXPECT_EQ(gray->planes[0][0], 0x80);

    // Each stored line holds two pixels of interleaved R, G and B.
    RasterPtr planar = load(image_of(VY_RGB | VY_PACKED | VY_TOPDOWN, VY_BYTE, 2, 2,
                                     {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}),
                            false, &error);
    EXPECT_EQ(planar->mode, VY_RGB);
    // Planar and bottom-up: the first stored line (the top) is the raster's line 1.
    EXPECT_EQ(pixels_of(planar.get()),
              (std::vector<unsigned char>{7, 10, 1, 4, 8, 11, 2, 5, 9, 12, 3, 6}));
}

TEST_F(VyRasterFileTest, FailuresAreReported) {
    VyError error = -1;
    // 70000 x 70000 bytes exceeds the size limits, so the load fails with a data error, as does
    // asking for image 1 of a one-image file.
    EXPECT_EQ(load(image_of(VY_GRAY, VY_BYTE, 70000, 70000, {}), false, &error), nullptr);
    EXPECT_EQ(error, VY_ERR_DATA);
    EXPECT_EQ(vy_raster_load("r.mem", 1, &error), nullptr);
    EXPECT_EQ(error, VY_ERR_DATA);

    // Lines missing from the file: the raster comes back with what was read.
    RasterPtr part = load(image_of(VY_GRAY, VY_BYTE, 2, 2, {{5, 6}}), false, &error);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(error, VY_ERR_ACCESS);
    EXPECT_EQ(part->planes[0][1], 6);
    EXPECT_EQ(part->planes[0][3], 0);
}

TEST_F(VyRasterFileTest, SaveWritesPaletteAttributesAndPixels) {
    RasterPtr map(vy_raster_create(3, 1, VY_MAP, VY_BYTE));
    map->palette[0] = 0x112233;
    map->palette[1] = 0x445566;
    map->palette_count = 2;
    map->planes[0][1] = 1;
    vy_raster_attr_set(map.get(), "Description", VY_BYTE, -1, "saved");
    RasterPtr topdown(vy_raster_create(3, 1, VY_MAP | VY_TOPDOWN, VY_BYTE));
    topdown->palette[0] = 0xABCDEF;
    topdown->palette_count = 1;

    VyError error = -1;
    // Both rasters are saved into one MEM file created by format name; each accepted save adds one
    // image.
    VyImageFile *file = vy_file_create("s.mem", "MEM", &error);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(vy_raster_save(file, map.get()), VY_ERR_NONE);
    EXPECT_EQ(vy_raster_save(file, topdown.get()), VY_ERR_NONE);
    RasterPtr ushort_map(vy_raster_create(1, 1, VY_GRAY, VY_USHORT));
    // Forcing Map onto a ushort raster makes a pair that save refuses with a data error, and no
    // image is added.
    ushort_map->mode = VY_MAP;
    EXPECT_EQ(vy_raster_save(file, ushort_map.get()), VY_ERR_DATA);
    vy_file_close(file);

    const std::vector<MemImage> &images = mem_files()["s.mem"];
    // Only the two accepted saves are in the file.
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].palette, (std::vector<uint32_t>{0x112233, 0x445566}));
    EXPECT_EQ(images[0].lines[0], (std::vector<unsigned char>{0, 1, 0}));
    ASSERT_TRUE(images[0].attrs);
    EXPECT_STREQ(static_cast<const char *>(images[0].attrs->get("Description", nullptr, nullptr)),
                 "saved");
    // Not exactly Map (the top-down flag): the file keeps the palette it had.
    EXPECT_EQ(images[1].palette[0], 0x112233u);
}

TEST(VyRasterBinaryLike, Cases) {
    RasterPtr gray(vy_raster_create(3, 1, VY_GRAY, VY_BYTE));
    gray->planes[0][0] = 1;
    gray->planes[0][1] = 255;
    // Byte gray holding only 0, 1 and 255 counts as binary-like, and a 2 spoils it. Ushort gray
    // does not count. A byte Map with two palette entries does, but not once the top-down flag is
    // added.
    EXPECT_TRUE(vy_raster_is_binary_like(gray.get()));
    gray->planes[0][2] = 2;
    EXPECT_FALSE(vy_raster_is_binary_like(gray.get()));
    RasterPtr wide(vy_raster_create(3, 1, VY_GRAY, VY_USHORT));
    EXPECT_FALSE(vy_raster_is_binary_like(wide.get()));
    RasterPtr map(vy_raster_create(3, 1, VY_MAP, VY_BYTE));
    map->palette_count = 2;
    EXPECT_TRUE(vy_raster_is_binary_like(map.get()));
    map->mode = VY_MAP | VY_TOPDOWN;
    EXPECT_FALSE(vy_raster_is_binary_like(map.get()));
}

} // namespace
