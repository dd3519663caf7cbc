// Images on GDI canvases: client images put (zoomed, clipped) and read back, and palettes.
#include "tests/gv/win/gv_win_fixture.h"

class GvWinImage : public GvWinTest {
  protected:
    void SetUp() override {
        GvWinTest::SetUp();
        ASSERT_NE(offscreen(64, 64), nullptr);
        for (int i = 0; i < 20; i++) {
            r[i] = (unsigned char)(i * 12);
            g[i] = (unsigned char)(255 - i * 5);
            b[i] = (unsigned char)(i * 3 + 1);
        }
    }
    unsigned char r[20], g[20], b[20];  // 5 x 4
};

TEST_F(GvWinImage, RgbImageReadsBackUnchanged) {
    gv_image_rgb_put(5, 4, r, g, b, 10, 10, 0, 0);
    unsigned char r2[20], g2[20], b2[20];
    gv_image_rgb_get(r2, g2, b2, 10, 10, 5, 4);
    EXPECT_EQ(memcmp(r, r2, 20), 0);
    EXPECT_EQ(memcmp(g, g2, 20), 0);
    EXPECT_EQ(memcmp(b, b2, 20), 0);
    // Line 0 is at the bottom: caller row 10 is device row 53.
    GvPixels px = gv_test_canvas_pixels();
    EXPECT_EQ(px.at(10, 53), RGB(r[0], g[0], b[0]));
    EXPECT_EQ(px.at(14, 50), RGB(r[19], g[19], b[19]));
    EXPECT_EQ(px.count_not(RGB(255, 255, 255)), 20);
}

TEST_F(GvWinImage, ZoomedAndClippedImagesTakeTheRightSamples) {
    gv_image_rgb_put(5, 4, r, g, b, 0, 0, 10, 8);  // each sample 2 x 2
    GvPixels px = gv_test_canvas_pixels();
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 10; x++) {
            int s = (y / 2) * 5 + x / 2;
            ASSERT_EQ(px.at(x, 63 - y), RGB(r[s], g[s], b[s])) << x << "," << y;
        }
    EXPECT_EQ(px.count_not(RGB(255, 255, 255)), 80);
    gv_canvas_clear();
    gv_image_rgb_put(5, 4, r, g, b, -2, 62, 0, 0);  // two columns left, two lines above
    px = gv_test_canvas_pixels();
    EXPECT_EQ(px.count_not(RGB(255, 255, 255)), 3 * 2);
    EXPECT_EQ(px.at(0, 1), RGB(r[2], g[2], b[2]));
    EXPECT_EQ(px.at(2, 0), RGB(r[9], g[9], b[9]));
}

TEST_F(GvWinImage, MapImagesUseTheirColourTable) {
    unsigned char index[6] = {0, 1, 2, 3, 200, 1};
    GvColor colors[256] = {};
    colors[1] = gv_color_encode(255, 0, 0);
    colors[2] = gv_color_encode(0, 0, 255);
    colors[3] = gv_color_encode(1, 2, 3);
    colors[200] = gv_color_encode(9, 99, 199);
    gv_image_map_put(3, 2, index, colors, 20, 20, 0, 0);
    GvPixels px = gv_test_canvas_pixels();
    EXPECT_EQ(px.at(20, 43), RGB(0, 0, 0));
    EXPECT_EQ(px.at(21, 43), RGB(255, 0, 0));
    EXPECT_EQ(px.at(22, 43), RGB(0, 0, 255));
    EXPECT_EQ(px.at(20, 42), RGB(1, 2, 3));
    EXPECT_EQ(px.at(21, 42), RGB(9, 99, 199));
    gv_image_map_put(3, 2, index, nullptr, 30, 30, 0, 0);  // the grey table
    EXPECT_EQ(gv_test_canvas_pixels().at(31, 32), RGB(200, 200, 200));
}

TEST_F(GvWinImage, RgbaImagesBlendOverTheCanvas) {
    gv_fg_color_set(gv_color_encode(0, 0, 200));
    gv_box_fill(0, 63, 0, 63);
    unsigned char red[3] = {255, 255, 255}, zero[3] = {0, 0, 0}, alpha[3] = {0, 128, 255};
    gv_image_rgba_put(3, 1, red, zero, zero, alpha, 5, 5, 0, 0);
    GvPixels px = gv_test_canvas_pixels();
    EXPECT_EQ(px.at(5, 58), RGB(0, 0, 200));
    EXPECT_EQ(px.at(6, 58), RGB(128, 0, 200 * 127 / 255));
    EXPECT_EQ(px.at(7, 58), RGB(255, 0, 0));
}

TEST_F(GvWinImage, ImageMaskAndPointsSettingsComeAndGo) {
    int mask[2 + 1] = {1, 1, 0};
    gv_attrext_set("IMAGEMASK", mask);
    GvGdiData *d = gv_gdi_active_get();
    EXPECT_NE(d->image_mask, nullptr);
    gv_attrext_set("IMAGEMASK", nullptr);
    EXPECT_EQ(d->image_mask, nullptr);
    int points[6] = {0, 0, 10, 0, 0, 10};
    gv_attrext_set("IMAGEPOINTS", points);
    EXPECT_EQ(d->use_image_points, 1);
    EXPECT_EQ(d->image_points[1].x, 10);
    gv_attrext_set("IMAGEPOINTS", nullptr);
    EXPECT_EQ(d->use_image_points, 0);
}

// The harness's display has 24 bits; the palette path is taken on a canvas that reports
// 8 bits per pixel, and the palette it selects is read back from the DC.
TEST_F(GvWinImage, PaletteOnEightBitCanvasHoldsSystemEntriesThenColours) {
    gv_canvas_active_rec()->bpp = 8;
    EXPECT_EQ(gv_gdi_colorref(gv_color_encode(1, 2, 3)), 0x02030201u);
    struct Case {
        int n, entries, first;
    } cases[] = {{16, 26, 10}, {245, 255, 10}, {246, 246, 0}, {256, 256, 0}};
    HDC dc = static_cast<HDC>(gv_attrext_get("HDC"));
    HPALETTE default_palette = (HPALETTE)GetStockObject(DEFAULT_PALETTE);
    for (const Case &c : cases) {
        std::vector<GvColor> colors(c.n);
        for (int i = 0; i < c.n; i++) colors[i] = gv_color_encode((unsigned char)i, 7, (unsigned char)(255 - i));
        gv_palette_set(c.n, colors.data(), 0);
        auto palette = (HPALETTE)GetCurrentObject(dc, OBJ_PAL);
        ASSERT_NE(palette, default_palette);
        EXPECT_EQ(palette, gv_gdi_active_get()->palette);
        std::vector<PALETTEENTRY> e(300);
        ASSERT_EQ((int)GetPaletteEntries(palette, 0, 300, e.data()), c.entries) << c.n;
        for (int i = 0; i < c.n; i++) {
            const PALETTEENTRY &p = e[c.first + i];
            ASSERT_EQ(p.peRed, i);
            ASSERT_EQ(p.peGreen, 7);
            ASSERT_EQ(p.peFlags, PC_NOCOLLAPSE);
        }
        EXPECT_EQ(e[0].peFlags, PC_NOCOLLAPSE);
    }
    gv_canvas_active_rec()->bpp = 24;
    HPALETTE kept = gv_gdi_active_get()->palette;
    GvColor one = 0;
    gv_palette_set(1, &one, 0);  // more than 8 bits: nothing changes
    EXPECT_EQ(gv_gdi_active_get()->palette, kept);
}

// On a display of 8 bits (the palette display that gv_win_palette_display.sh starts), the
// canvases report 8 bits, colours are palette-relative and the palette is the DC's.
TEST_F(GvWinTest, PaletteDisplayDrawsThePaletteColours) {
    HDC screen = GetDC(nullptr);
    int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    if (bits > 8) GTEST_SKIP() << "a display of " << bits << " bits has no palette";
    EXPECT_EQ(gv_color_planes_get(), bits);
    // A palette is realised into the system palette for the foreground window.
    SetForegroundWindow((HWND)dialog->native_handle);
    std::vector<GvColor> colors;
    for (int i = 0; i < 16; i++) colors.push_back(gv_color_encode((unsigned char)(i * 16), (unsigned char)(255 - i * 16), 40));
    gv_palette_set(16, colors.data(), 0);
    HDC dc = static_cast<HDC>(gv_attrext_get("HDC"));
    std::vector<PALETTEENTRY> e(32);
    EXPECT_EQ((int)GetPaletteEntries((HPALETTE)GetCurrentObject(dc, OBJ_PAL), 0, 32, e.data()), 26);
    EXPECT_EQ(gv_gdi_colorref(colors[5]) & 0xFF000000u, 0x02000000u);
    gv_fg_color_set(colors[5]);
    gv_box_fill(0, 9, 0, 9);
    gv_fg_color_set(colors[11]);
    gv_line_draw(20, 5, 40, 5);
    GdiFlush();
    // Pens take the palette's nearest colour; Wine's brushes on such a display take the
    // nearest of the system colours, so the box is only checked to be one colour.
    EXPECT_EQ(GetPixel(dc, 30, 150 - 6), GetNearestColor(dc, gv_gdi_colorref(colors[11])));
    EXPECT_NE(GetPixel(dc, 3, 150 - 4), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 3, 150 - 4), GetPixel(dc, 9, 150 - 10));
    // An off-screen image of the window takes its depth; an RGB image goes through an index image.
    GvCanvasHandle off = offscreen(20, 20);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(gv_color_planes_get(), bits);
    unsigned char r[4] = {255, 0, 0, 255}, g[4] = {0, 255, 0, 255}, b[4] = {0, 0, 255, 255};
    gv_image_rgb_put(2, 2, r, g, b, 0, 0, 0, 0);
    unsigned char r2[4], g2[4], b2[4];
    gv_image_rgb_get(r2, g2, b2, 0, 0, 2, 2);
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(r2[i], r[i], 40) << i;
        EXPECT_NEAR(g2[i], g[i], 40) << i;
        EXPECT_NEAR(b2[i], b[i], 40) << i;
    }
}
