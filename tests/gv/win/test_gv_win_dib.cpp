// DIB functions: layout, conversions from and to planes, blending, bit-field read back.
#include "tests/support/wine_gtest.h"

#include "gv/gvwin_dib.h"

#include <cstring>
#include <vector>

TEST(GvDib, LineSizesArePaddedToFourBytes) {
    // Widths in bytes round up to a multiple of 4: 1 pixel at 24 bits is 3 bytes, rounded to 4,
    // and 5 pixels are 15 bytes, rounded to 16.
    EXPECT_EQ(gv_dib_line_size(1, 24), 4);
    EXPECT_EQ(gv_dib_line_size(3, 8), 4);
    EXPECT_EQ(gv_dib_line_size(5, 24), 16);
    EXPECT_EQ(gv_dib_line_size(4, 8), 4);
}

TEST(GvDib, IndexedAllocationHoldsHeaderPaletteAndZeroedRows) {
    GvDib dib = {};
    dib.width = 3;
    dib.height = 2;
    dib.indexed = 1;
    ASSERT_EQ(gv_dib_alloc(&dib), 1);
    // An indexed block is the 40-byte header, then 256 entries of 4 bytes, then the rows; the loop
    // checks the palette and both 4-byte rows are zero.
    EXPECT_EQ(dib.bits - dib.block, 40 + 1024);
    EXPECT_EQ((unsigned char *)dib.palette - dib.block, 40);
    EXPECT_EQ(dib.header->biBitCount, 8);
    EXPECT_EQ(dib.header->biClrUsed, 256u);
    EXPECT_EQ(dib.header->biHeight, 2);
    for (int i = 40; i < 40 + 1024 + 8; i++) ASSERT_EQ(dib.block[i], 0) << i;
    gv_dib_free(&dib);
}

TEST(GvDib, CachedBufferGrowsOnlyWhenTooSmall) {
    unsigned char *buffer = nullptr;
    int size = 0;
    GvDib dib = {};
    dib.width = 10;
    dib.height = 10;
    ASSERT_EQ(gv_dib_alloc_cached(&dib, &buffer, &size), 1);
    // A 10 x 10 image at 24 bits has 30-byte rows padded to 32, so the block is 40 + 320; a
    // smaller image reuses that buffer and leaves the size unchanged.
    EXPECT_EQ(size, 40 + 32 * 10);
    unsigned char *first = buffer;
    dib.width = 2;
    dib.height = 2;
    ASSERT_EQ(gv_dib_alloc_cached(&dib, &buffer, &size), 1);
    EXPECT_EQ(buffer, first);
    EXPECT_EQ(size, 40 + 32 * 10);
    dib.width = 0;
    // A zero width is refused with 0, and the caller frees the buffer with free().
    EXPECT_EQ(gv_dib_alloc_cached(&dib, &buffer, &size), 0);
    free(buffer);
}

TEST(GvDib, RgbquadStoresBlueGreenRedZero) {
    uint32_t q = gv_dib_rgbquad(gv_alpha_encode(gv_color_encode(10, 20, 30), 0));
    unsigned char bytes[4];
    memcpy(bytes, &q, 4);
    // In memory order the quad holds blue, green, red and then a zero byte.
    EXPECT_EQ(bytes[0], 30);
    EXPECT_EQ(bytes[1], 20);
    EXPECT_EQ(bytes[2], 10);
    EXPECT_EQ(bytes[3], 0);
}

// A 2 x 2 window of planes 4 wide, starting at column 1, line 1.
TEST(GvDib, RgbRegionIsCopiedBlueFirstBottomLineFirst) {
    std::vector<unsigned char> r(12), g(12), b(12);
    for (int i = 0; i < 12; i++) r[i] = (unsigned char)i, g[i] = (unsigned char)(100 + i), b[i] = (unsigned char)(200 + i);
    GvDib dib = {};
    dib.width = 2;
    dib.height = 2;
    ASSERT_EQ(gv_dib_alloc(&dib), 1);
    gv_dib_from_rgb_region(&dib, r.data(), g.data(), b.data(), 1, 1, 4);
    const unsigned char *row0 = dib.bits, *row1 = dib.bits + 8;
    // The first row in the DIB is the window's first plane line: index 1 * 4 + 1 = 5 gives 205,
    // 105 and 5, and the second row, 8 bytes on (6 padded), starts at index 9.
    EXPECT_EQ(row0[0], 205);
    EXPECT_EQ(row0[1], 105);
    EXPECT_EQ(row0[2], 5);
    EXPECT_EQ(row0[5], 6);
    EXPECT_EQ(row1[2], 9);
    std::vector<unsigned char> r2(4), g2(4), b2(4);
    gv_dib_to_rgb(&dib, r2.data(), g2.data(), b2.data());
    // Reading back packs the 2 x 2 pixels without the planes' stride.
    EXPECT_EQ(r2, (std::vector<unsigned char>{5, 6, 9, 10}));
    EXPECT_EQ(b2, (std::vector<unsigned char>{205, 206, 209, 210}));
    gv_dib_free(&dib);
}

TEST(GvDib, MapRegionWritesPaletteUpToHighestIndexOnly) {
    std::vector<unsigned char> index = {0, 9, 9, 9, 1, 3, 9, 2, 0};  // 3 x 3, window (1,1) 2 x 2
    std::vector<GvColor> colors(256);
    for (int i = 0; i < 256; i++) colors[i] = gv_color_encode((unsigned char)i, 0, 0);
    GvDib dib = {};
    dib.width = 2;
    dib.height = 2;
    dib.indexed = 1;
    ASSERT_EQ(gv_dib_alloc(&dib), 1);
    memset(dib.palette, 0xEE, 1024);
    gv_dib_from_map_region(&dib, index.data(), colors.data(), 1, 1, 3);
    // The window takes indices 4, 5, 7 and 8 of the 3 x 3 map, values 1, 3, 2 and 0, and the
    // second row starts at byte 4.
    EXPECT_EQ(dib.bits[0], 1);
    EXPECT_EQ(dib.bits[1], 3);
    EXPECT_EQ(dib.bits[4], 2);
    // Entries 0..3 are written, the highest index being 3, with the reserved byte cleared; entry 4
    // keeps the 0xEE fill.
    EXPECT_EQ(dib.palette[3].rgbRed, 3);
    EXPECT_EQ(dib.palette[3].rgbReserved, 0);
    EXPECT_EQ(dib.palette[4].rgbRed, 0xEE);
    std::vector<unsigned char> back(4);
    std::vector<GvColor> back_colors(256);
    // The count returned is the palette size of the 8-bit image, 256.
    EXPECT_EQ(gv_dib_to_map(&dib, back.data(), back_colors.data()), 256);
    EXPECT_EQ(back, (std::vector<unsigned char>{1, 3, 2, 0}));  // rows padded to 4 bytes
    EXPECT_EQ(back_colors[2], gv_color_encode(2, 0, 0));
    gv_dib_free(&dib);
}

// 16-bit pixels, with and without bit fields; a zero mask reads as a zero component.
TEST(GvDib, SixteenBitPixelsReadThroughTheirMasks) {
    struct Case {
        bool bitfields;
        uint32_t masks[3];
        uint16_t pixel;
        unsigned char r, g, b;
    } cases[] = {
        {false, {}, 0x7FFF, 255, 255, 255},
        {false, {}, 0x0000, 0, 0, 0},
        {false, {}, 0x7C00, 255, 0, 0},
        {true, {0xF800, 0x07E0, 0x001F}, 0x07E0, 0, 255, 0},
        {true, {0xF800, 0x07E0, 0x001F}, 0x8410, 131, 129, 131},
        {true, {0, 0x07E0, 0}, 0xFFFF, 0, 255, 0},
    };
    for (const Case &c : cases) {
        // 40 header bytes, then the 12 mask bytes, then one 4-byte row passed explicitly as the
        // bits.
        std::vector<unsigned char> block(40 + 12 + 4);
        auto *h = reinterpret_cast<BITMAPINFOHEADER *>(block.data());
        h->biSize = 40;
        h->biWidth = 1;
        h->biHeight = 1;
        h->biPlanes = 1;
        h->biBitCount = 16;
        h->biCompression = c.bitfields ? BI_BITFIELDS : BI_RGB;
        memcpy(block.data() + 40, c.masks, 12);
        GvDib dib;
        EXPECT_EQ(gv_dib_attach(&dib, h, block.data() + 52), 1);
        memcpy(dib.bits, &c.pixel, 2);
        unsigned char r = 1, g = 1, b = 1;
        gv_dib_to_rgb(&dib, &r, &g, &b);
        EXPECT_EQ(r, c.r) << std::hex << c.pixel;
        EXPECT_EQ(g, c.g) << std::hex << c.pixel;
        EXPECT_EQ(b, c.b) << std::hex << c.pixel;
    }
}

TEST(GvDib, AttachFindsRowsAfterThePalette) {
    std::vector<unsigned char> block(40 + 16 * 4 + 4);
    auto *h = reinterpret_cast<BITMAPINFOHEADER *>(block.data());
    h->biSize = 40;
    h->biWidth = 2;
    h->biHeight = 1;
    h->biBitCount = 4;
    GvDib dib;
    // With no bits given, the rows are found after the header and a 16-entry palette of 64 bytes.
    EXPECT_EQ(gv_dib_attach(&dib, h, nullptr), 1);
    EXPECT_TRUE(dib.indexed);
    EXPECT_EQ(dib.bits, block.data() + 40 + 64);
    dib.bits[0] = 0x5A;
    unsigned char index[2];
    GvColor colors[256];
    EXPECT_EQ(gv_dib_to_map(&dib, index, colors), 16);
    // Each 4-bit byte holds two pixels, high nibble first, so 0x5A gives 5 and 10.
    EXPECT_EQ(index[0], 5);
    EXPECT_EQ(index[1], 10);
    HGLOBAL global = gv_dib_to_global(h, dib.bits);
    ASSERT_NE(global, nullptr);
    // The global copy holds header, palette and the one padded row: 40 + 64 + 4 bytes.
    EXPECT_EQ(GlobalSize(global), 40u + 64 + 4);
    auto *p = static_cast<unsigned char *>(GlobalLock(global));
    EXPECT_EQ(p[40 + 64], 0x5A);
    GlobalUnlock(global);
    GlobalFree(global);
}

static GvDib gv_test_grey_dib(int w, int h, unsigned char v) {
    GvDib dib = {};
    dib.width = w;
    dib.height = h;
    gv_dib_alloc(&dib);
    memset(dib.bits, v, (size_t)gv_dib_line_size(w, 24) * h);
    return dib;
}

TEST(GvDib, BlendWithFullAlphaCopiesAndZeroAlphaKeeps) {
    unsigned char r[4] = {200, 200, 200, 200}, g[4] = {10, 10, 10, 10}, b[4] = {0, 0, 0, 0};
    unsigned char opaque[4] = {255, 255, 255, 255}, clear[4] = {0, 0, 0, 0}, half[4] = {128, 128, 128, 128};
    GvDib dib = gv_test_grey_dib(2, 2, 100);
    gv_dib_blend_rgba(&dib, r, g, b, clear, 2, 2);
    // Byte 2 of a 24-bit pixel is red; alpha 0 keeps the grey 100.
    EXPECT_EQ(dib.bits[2], 100);
    gv_dib_blend_rgba(&dib, r, g, b, half, 2, 2);
    // Half alpha mixes 200 with 128 parts and 100 with 127 parts, 38300 / 255, which gives 150
    // after integer division.
    EXPECT_EQ(dib.bits[2], (200 * 128 + 100 * 127) / 255);
    gv_dib_blend_rgba(&dib, r, g, b, opaque, 2, 2);
    EXPECT_EQ(dib.bits[2], 200);
    EXPECT_EQ(dib.bits[1], 10);
    EXPECT_EQ(dib.bits[0], 0);
    gv_dib_free(&dib);
}

// A 2-sample window spread over 4 pixels puts its first and last samples on the ends.
TEST(GvDib, BlendRegionZoomsTheWindowEndToEnd) {
    unsigned char red[6] = {0, 10, 20, 30, 40, 50};  // 3 x 2
    unsigned char zero[6] = {}, alpha[6] = {255, 255, 255, 255, 255, 255};
    GvDib dib = gv_test_grey_dib(4, 1, 0);
    gv_dib_blend_rgba_region(&dib, red, zero, zero, alpha, 3, 2, 1, 1, 2, 1);
    EXPECT_EQ(dib.bits[2], 40);
    EXPECT_EQ(dib.bits[5], 40);
    EXPECT_EQ(dib.bits[8], 50);
    EXPECT_EQ(dib.bits[11], 50);
    gv_dib_free(&dib);
    GvDib one = gv_test_grey_dib(1, 1, 0);
    // A 1 x 2 window at column 2 on a single pixel yields its first sample, 20.
    gv_dib_blend_rgba_region(&one, red, zero, zero, alpha, 3, 2, 2, 0, 1, 2);
    EXPECT_EQ(one.bits[2], 20);
    gv_dib_free(&one);
}

TEST(GvDib, PaletteIsMadeFromTheDibEntries) {
    GvDib dib = {};
    dib.width = 1;
    dib.height = 1;
    dib.indexed = 1;
    ASSERT_EQ(gv_dib_alloc(&dib), 1);
    dib.palette[7] = {1, 2, 3, 0};
    HPALETTE palette = gv_dib_palette_create(&dib);
    ASSERT_NE(palette, nullptr);
    PALETTEENTRY e;
    ASSERT_EQ(GetPaletteEntries(palette, 7, 1, &e), 1u);
    // The DIB entry is stored blue, green, red, so {1, 2, 3} becomes red 3 and blue 1 in the
    // palette.
    EXPECT_EQ(e.peRed, 3);
    EXPECT_EQ(e.peBlue, 1);
    EXPECT_EQ(e.peFlags, PC_NOCOLLAPSE);
    DeleteObject(palette);
    gv_dib_free(&dib);
}

TEST(GvDib, RoundIsHalfUp) {
    // 1.5 rounds up to 2, and 1.49 down to 1.
    EXPECT_EQ(gv_round(1.5), 2);
    EXPECT_EQ(gv_round(1.49), 1);
    EXPECT_EQ(gv_round(0.0), 0);
}
