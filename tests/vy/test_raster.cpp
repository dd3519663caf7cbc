// Images: modes and types, creation with palettes and fill, layout, copies and attributes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "vy/vy_raster.h"

namespace {

// Checks the vy_raster module from the mode and type helpers through creation, layout, copies and
// attributes. It covers the mode and type tables, checked size arithmetic, and creation across
// every space, flag and type. It also covers initial palettes and fill values, sample indexing,
// wrapping caller blocks, resizing, attributes and the binary helpers. RasterPtr holds each raster
// in a unique_ptr whose deleter calls vy_raster_destroy, and make is the creation shortcut. A
// failed creation therefore shows up as a null RasterPtr, and each test releases what it built.
// Modes are a colour space ORed with flag bits such as alpha, packed and top-down.
struct RasterFree {
    void operator()(VyRaster *r) const { vy_raster_destroy(r); }
};
using RasterPtr = std::unique_ptr<VyRaster, RasterFree>;

RasterPtr make(int w, int h, VyColorMode mode, VyDataType type) {
    return RasterPtr(vy_raster_create(w, h, mode, type));
}

TEST(VyMode, TablesAndHelpers) {
    EXPECT_STREQ(vy_space_name(VY_YCBCR | VY_PACKED), "Y'CbCr");
    EXPECT_STREQ(vy_space_name(VY_XYZ), "CIE XYZ");
    // 9 is past the last space, so its name is null; likewise type 7 has size 0.
    EXPECT_EQ(vy_space_name(9), nullptr);
    EXPECT_STREQ(vy_type_name(VY_CFLOAT), "cfloat");
    EXPECT_EQ(vy_type_size(VY_CFLOAT), 8);
    EXPECT_EQ(vy_type_max(VY_INT), 2147483647);
    EXPECT_EQ(vy_type_min(VY_INT), -2147483647 - 1);
    // Float types have no integer range, so the maximum comes back as 0.
    EXPECT_EQ(vy_type_max(VY_FLOAT), 0);
    EXPECT_EQ(vy_type_size(7), 0);

    EXPECT_EQ(vy_mode_depth(VY_MAP), 1);
    // Depth counts the alpha plane: gray plus alpha is 2 and CMYK plus alpha 5.
    EXPECT_EQ(vy_mode_depth(VY_GRAY | VY_ALPHA), 2);
    EXPECT_EQ(vy_mode_depth(VY_CMYK | VY_ALPHA), 5);
    EXPECT_EQ(vy_mode_depth(42), 3);
    // Map only takes byte samples, and Binary with the top-down flag still refuses float, while
    // gray accepts int.
    EXPECT_FALSE(vy_mode_type_valid(VY_MAP, VY_USHORT));
    EXPECT_FALSE(vy_mode_type_valid(VY_BINARY | VY_TOPDOWN, VY_FLOAT));
    EXPECT_TRUE(vy_mode_type_valid(VY_GRAY, VY_INT));
    // The bitmap space of CMYK with alpha is RGB, while Map stays Map whatever its flag bits.
    EXPECT_EQ(vy_mode_bitmap_space(VY_CMYK | VY_ALPHA), VY_RGB);
    EXPECT_EQ(vy_mode_bitmap_space(VY_MAP | VY_TOPDOWN), VY_MAP);
    // Map counts as a bitmap even with float type and gray only with bytes; RGB with ushort and
    // CMYK with bytes do not count.
    EXPECT_TRUE(vy_mode_is_bitmap(VY_MAP, VY_FLOAT));
    EXPECT_TRUE(vy_mode_is_bitmap(VY_GRAY, VY_BYTE));
    EXPECT_FALSE(vy_mode_is_bitmap(VY_RGB, VY_USHORT));
    EXPECT_FALSE(vy_mode_is_bitmap(VY_CMYK, VY_BYTE));

    // Each channel keeps its low 8 bits: 0x112 gives 0x12 and -1 gives 0xFF, so the result is
    // 0x1234FF.
    EXPECT_EQ(vy_rgb_pack(0x112, 0x34, -1), 0x1234FFu);
    unsigned char b = 0;
    // Null outputs are skipped, so only blue is written.
    vy_rgb_unpack(nullptr, nullptr, &b, 0x123456);
    EXPECT_EQ(b, 0x56);
}

TEST(VyMode, CheckedSizes) {
    // 640 x 480 pixels x 3 planes x 1 byte is 921600. A zero or negative side, or an invalid mode
    // and type pair, gives -1.
    EXPECT_EQ(vy_raster_data_size(640, 480, VY_RGB, VY_BYTE), 921600);
    EXPECT_EQ(vy_raster_data_size(0, 480, VY_RGB, VY_BYTE), -1);
    EXPECT_EQ(vy_raster_data_size(5, -1, VY_GRAY, VY_BYTE), -1);
    EXPECT_EQ(vy_raster_data_size(4, 2, VY_MAP, VY_USHORT), -1);
    // 32768 x 32768 x 3 x 8 does not fit in the 32-bit sizes; the product must not wrap.
    EXPECT_EQ(vy_raster_data_size(32768, 32768, VY_RGB, VY_CFLOAT), -1);
    EXPECT_EQ(vy_raster_data_size(65536, 65536, VY_GRAY, VY_BYTE), -1);
    // 46340 squared is just under 2^31, so this gray byte image fits while 65536 squared does not.
    EXPECT_EQ(vy_raster_data_size(46340, 46340, VY_GRAY, VY_BYTE), 46340LL * 46340);
    // vy_size_mul passes -1 on, so one failed product fails the whole chain: 2^20 x 2^20
    // overflows, and the -1 survives a later multiplication by 0.
    EXPECT_EQ(vy_size_mul(-1, 5), -1);
    EXPECT_EQ(vy_size_mul(vy_size_mul(1 << 20, 1 << 20), 0), -1);
    // Creation applies the same checks and returns null.
    EXPECT_EQ(vy_raster_create(1 << 16, 1 << 16, VY_RGB, VY_INT), nullptr);
    EXPECT_EQ(vy_raster_create(-3, 3, VY_GRAY, VY_BYTE), nullptr);
}

TEST(VyRaster, CreatesEveryModeAndType) {
    // Flag combinations tried on every space; the loops walk every space from RGB to XYZ and every
    // type from byte to cfloat.
    const VyColorMode flags[] = {0, VY_ALPHA, VY_PACKED, VY_TOPDOWN, VY_ALPHA | VY_PACKED};
    for (int space = VY_RGB; space <= VY_XYZ; ++space)
        for (VyColorMode f : flags)
            for (VyDataType type = VY_BYTE; type <= VY_CFLOAT; ++type) {
                VyColorMode mode = space | f;
                RasterPtr r = make(3, 2, mode, type);
                SCOPED_TRACE(testing::Message() << "mode " << mode << " type " << type);
                // Invalid pairs must fail creation and valid ones must succeed.
                if (!vy_mode_type_valid(mode, type)) {
                    EXPECT_EQ(r, nullptr);
                    continue;
                }
                ASSERT_NE(r, nullptr);
                // line_size is width times sample size and total_size covers 2 lines per plane.
                // Plane p starts p plane sizes after plane 0, which the checks require for packed
                // modes too.
                EXPECT_EQ(r->depth, vy_mode_depth(mode));
                EXPECT_EQ(r->line_size, 3 * vy_type_size(type));
                EXPECT_EQ(r->total_size, r->line_size * 2 * r->depth);
                EXPECT_EQ(r->pixel_count, 6);
                for (int p = 0; p < r->depth; ++p)
                    EXPECT_EQ(r->planes[p], r->planes[0] + p * r->plane_size);
                // Only one-plane rasters get a palette.
                EXPECT_EQ(r->palette != nullptr, r->depth == 1);
                RasterPtr copy(vy_raster_duplicate(r.get()));
                ASSERT_NE(copy, nullptr);
                // A duplicate must match in every property and have identical sample bytes.
                EXPECT_TRUE(vy_raster_same_all(r.get(), copy.get()));
                EXPECT_EQ(std::memcmp(r->planes[0], copy->planes[0], size_t(r->total_size)), 0);
            }
}

TEST(VyRaster, PalettesOfNewRasters) {
    RasterPtr binary = make(4, 2, VY_BINARY, VY_BYTE);
    ASSERT_NE(binary, nullptr);
    // Plain Binary starts with only black and white. With the top-down flag it gets the 256-entry
    // grey ramp instead, so entry 7 is 0x070707.
    EXPECT_EQ(binary->palette_count, 2);
    EXPECT_EQ(binary->palette[0], 0x000000u);
    EXPECT_EQ(binary->palette[1], 0xFFFFFFu);

    RasterPtr flagged = make(4, 2, VY_BINARY | VY_TOPDOWN, VY_BYTE);
    EXPECT_EQ(flagged->palette_count, 256);
    EXPECT_EQ(flagged->palette[7], 0x070707u);

    // Gray with alpha has two planes and so no palette.
    EXPECT_EQ(make(4, 2, VY_GRAY | VY_ALPHA, VY_BYTE)->palette, nullptr);
    EXPECT_EQ(make(4, 2, VY_MAP, VY_USHORT), nullptr);
    EXPECT_NE(make(4, 2, VY_GRAY, VY_INT), nullptr);
}

TEST(VyRaster, NewRastersAreBlackAndColourless) {
    RasterPtr ycc = make(2, 2, VY_YCBCR, VY_BYTE);
    // Planar Y'CbCr starts black: the Y plane is 0 and both chroma planes hold the midpoint 128.
    // Packed Y'CbCr stays all zero.
    const unsigned char expected[12] = {0, 0, 0, 0, 128, 128, 128, 128, 128, 128, 128, 128};
    EXPECT_EQ(std::memcmp(ycc->planes[0], expected, 12), 0);

    RasterPtr packed = make(2, 2, VY_YCBCR | VY_PACKED, VY_BYTE);
    const unsigned char zeros[12] = {};
    EXPECT_EQ(std::memcmp(packed->planes[0], zeros, 12), 0);

    // Lab in ushort has L at 0 and both colour planes at 0x8000, while Luv in int stays all zero.
    RasterPtr lab = make(2, 2, VY_LAB, VY_USHORT);
    auto *s = reinterpret_cast<uint16_t *>(lab->planes[0]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s[i], 0);
    for (int i = 4; i < 12; ++i) EXPECT_EQ(s[i], 0x8000);

    RasterPtr luv_int = make(2, 2, VY_LUV, VY_INT);
    auto *v = reinterpret_cast<int32_t *>(luv_int->planes[0]);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(v[i], 0);
}

TEST(VyRaster, SampleIndexOfBothLayouts) {
    RasterPtr rgb = make(5, 4, VY_RGB | VY_PACKED, VY_BYTE);
    // Even with the packed flag, line_size is the width 5 and plane_size is 5 x 4 = 20.
    EXPECT_EQ(rgb->line_size, 5);
    EXPECT_EQ(rgb->plane_size, 20);
    EXPECT_EQ(rgb->depth, 3);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(vy_sample_index(1, 5, 4, 3, 2, 3, c), 3 * (5 * 3 + 2) + c);
    EXPECT_EQ(vy_sample_index(0, 5, 4, 3, 2, 3, 1), 2 + 15 + 20);
}

TEST(VyRaster, WrapTakesTheBlocks) {
    auto *data = static_cast<unsigned char *>(std::malloc(6));
    auto *palette = static_cast<uint32_t *>(std::malloc(1024));
    // The raster uses the caller's blocks without copying, since the pointers match, and a gray
    // raster keeps the given palette count of 17.
    RasterPtr gray(vy_raster_wrap(3, 2, VY_GRAY, VY_BYTE, data, palette, 17));
    ASSERT_NE(gray, nullptr);
    EXPECT_EQ(gray->planes[0], data);
    EXPECT_EQ(gray->palette, palette);
    EXPECT_EQ(gray->palette_count, 17);

    auto *rgb_data = static_cast<unsigned char *>(std::malloc(18));
    // RGB has three planes, so no palette is kept and the count becomes 0; plane 2 starts 2 x 6
    // bytes into the data.
    RasterPtr rgb(vy_raster_wrap(3, 2, VY_RGB, VY_BYTE, rgb_data,
                                 static_cast<uint32_t *>(std::malloc(1024)), 5));
    EXPECT_EQ(rgb->palette, nullptr);
    EXPECT_EQ(rgb->palette_count, 0);
    EXPECT_EQ(rgb->planes[2], rgb_data + 12);
}

TEST(VyRaster, ResizeKeepsTheRecordConsistent) {
    RasterPtr r = make(2, 2, VY_RGB, VY_USHORT);
    // Resize does not keep old samples: the byte set to 9 reads 0 afterwards, and the new total is
    // 4 x 3 pixels x 3 planes x 2 bytes.
    r->planes[0][0] = 9;
    ASSERT_TRUE(vy_raster_resize(r.get(), 4, 3));
    EXPECT_EQ(r->total_size, 4 * 3 * 3 * 2);
    EXPECT_EQ(r->planes[2], r->planes[0] + 2 * r->plane_size);
    EXPECT_EQ(r->planes[0][0], 0);
    // An oversized request fails and leaves width and height as they were.
    EXPECT_FALSE(vy_raster_resize(r.get(), 1 << 20, 1 << 20));
    EXPECT_EQ(r->width, 4);
    EXPECT_EQ(r->height, 3);
}

TEST(VyRaster, AttributesAndExtras) {
    RasterPtr gray = make(2, 2, VY_GRAY, VY_BYTE);
    // Count -1 with byte type stores the text with its terminator, so three letters come back as a
    // count of 4.
    vy_raster_attr_set(gray.get(), "Description", VY_BYTE, -1, "abc");
    VyDataType type = -1;
    int count = 0;
    auto *text =
        static_cast<const char *>(vy_raster_attr_get(gray.get(), "Description", &type, &count));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(count, 4);
    EXPECT_STREQ(text, "abc");
    const float res[2] = {72, 96};
    vy_raster_attr_set(gray.get(), "XResolution", VY_FLOAT, 2, res);
    const char *names[2];
    // names needs one slot per attribute; two are set at this point.
    vy_raster_attr_list(gray.get(), names, &count);
    EXPECT_EQ(count, 2);

    RasterPtr rgb = make(2, 2, VY_RGB, VY_BYTE);
    // Extras copy the attributes, but the palette only into a target that has one. RGB stays
    // without, while the second gray raster receives entry 3 and count 9.
    vy_raster_extras_copy(gray.get(), rgb.get());
    EXPECT_NE(vy_raster_attr_get(rgb.get(), "XResolution", nullptr, nullptr), nullptr);
    EXPECT_EQ(rgb->palette, nullptr);

    RasterPtr other = make(2, 2, VY_GRAY, VY_BYTE);
    gray->palette[3] = 0xABCDEF;
    gray->palette_count = 9;
    vy_raster_extras_copy(gray.get(), other.get());
    EXPECT_EQ(other->palette[3], 0xABCDEFu);
    EXPECT_EQ(other->palette_count, 9);
    // twin carries over the palette count and the attributes.
    RasterPtr twin(vy_raster_twin(gray.get()));
    EXPECT_EQ(twin->palette_count, 9);
    EXPECT_NE(vy_raster_attr_get(twin.get(), "Description", nullptr, nullptr), nullptr);

    // Count 0 with null data removes the attribute.
    vy_raster_attr_set(gray.get(), "Description", VY_BYTE, 0, nullptr);
    EXPECT_EQ(vy_raster_attr_get(gray.get(), "Description", nullptr, nullptr), nullptr);
}

TEST(VyRaster, BinaryHelpers) {
    RasterPtr gray = make(3, 1, VY_GRAY | VY_TOPDOWN, VY_BYTE);
    gray->planes[0][0] = 0;
    gray->planes[0][1] = 7;
    gray->planes[0][2] = 255;
    // Nonzero samples such as 7 and 255 become 1. binary_palette then turns the one-plane raster
    // into plain Binary, dropping the top-down flag, with a black and white palette. It leaves RGB
    // unchanged.
    vy_raster_binarize(gray.get());
    EXPECT_EQ(gray->planes[0][1], 1);
    EXPECT_EQ(gray->planes[0][2], 1);
    vy_raster_binary_palette(gray.get());
    EXPECT_EQ(gray->mode, VY_BINARY);
    EXPECT_EQ(gray->palette_count, 2);
    EXPECT_EQ(gray->palette[1], 0xFFFFFFu);

    RasterPtr rgb = make(3, 1, VY_RGB, VY_BYTE);
    vy_raster_binary_palette(rgb.get());
    EXPECT_EQ(rgb->mode, VY_RGB);
}

} // namespace
