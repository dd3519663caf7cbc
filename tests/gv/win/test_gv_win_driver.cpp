// The toolkit canvas driver and the off-screen image driver: creation, resizing, images
// drawn back, and GDI objects left after many create/kill cycles.
#include "tests/gv/win/gv_win_fixture.h"

static const COLORREF white = RGB(255, 255, 255);

// The fixture's window has a client area of 200 x 150, and xres is the screen's LOGPIXELSX divided
// by 25.4, so it is in pixels per millimetre. The width in millimetres is pixels / xres: at 96
// dpi, xres is about 3.78 and 200 pixels give about 52.9 mm.
TEST_F(GvWinTest, WindowCanvasTakesTheClientSizeAndScreenResolution) {
    int w, h;
    double wmm, hmm;
    gv_canvas_size_get(&w, &h, &wmm, &hmm);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 150);
    HDC screen = GetDC(nullptr);
    double xres = GetDeviceCaps(screen, LOGPIXELSX) / 25.4;
    int bpp = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    EXPECT_DOUBLE_EQ(window->rec->xres, xres);
    EXPECT_EQ(gv_color_planes_get(), bpp);
    EXPECT_DOUBLE_EQ(wmm, 200 / xres);
    // The element's _GV_CANVAS entry holds the canvas handle itself, so the string getter's result
    // is cast back and compared as a pointer.
    EXPECT_EQ(reinterpret_cast<GvCanvasHandle>(const_cast<char *>(zan_env_get(element, "_GV_CANVAS"))), window);
    EXPECT_EQ(gv_context_caps_get(gv_zan_driver_get()), 0xFFF7FEB2u);
    // Each getter returns the same cell on every call, so drivers can be compared by pointer, as
    // the alternative-context test below does.
    EXPECT_EQ(gv_zan_driver_get(), gv_zan_driver_get());
    EXPECT_EQ(gv_offimage_driver_get(), gv_offimage_driver_get());
}

// Each failing creation must return nullptr, whether the cause is an unmapped element, a null
// image, an image whose pointer fields are null, a zero width or a bitmap too large to make. It
// must also leave the process's GDI object count where it was.
TEST_F(GvWinTest, UnmappedElementsAndMissingImagesGiveNoCanvas) {
    ZanElement *unmapped = zan_canvas_new(nullptr);
    int before = gv_test_gdi_object_count();
    EXPECT_EQ(gv_canvas_create(gv_zan_driver_get(), unmapped), nullptr);
    EXPECT_EQ(zan_env_get(unmapped, "_GV_CANVAS"), nullptr);
    EXPECT_EQ(gv_canvas_create(gv_offimage_driver_get(), nullptr), nullptr);
    GvOffImage empty = {10, 10, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(gv_canvas_create(gv_offimage_driver_get(), &empty), nullptr);
    gv_canvas_activate(window);
    EXPECT_EQ(gv_offimage_create(0, 5), nullptr);
    EXPECT_EQ(gv_offimage_create(100000, 100000), nullptr);  // no bitmap that large
    EXPECT_EQ(gv_test_gdi_object_count(), before);
    zan_element_destroy(unmapped);
}

// The canvas keeps its size until it is activated. Activating the window even while it is already
// active re-reads the client size, and so does activating it again after another canvas was made
// in between.
TEST_F(GvWinTest, WindowCanvasFollowsResizesAtActivation) {
    HWND hwnd = (HWND)zan_attr_get(element, "WID");
    SetWindowPos(hwnd, nullptr, 0, 0, 120, 70, SWP_NOMOVE | SWP_NOZORDER);
    int w, h;
    double wmm;
    gv_canvas_size_get(&w, &h, nullptr, nullptr);
    EXPECT_EQ(w, 200);  // not re-read until activated
    gv_canvas_activate(window);  // again while active
    gv_canvas_size_get(&w, &h, &wmm, nullptr);
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 70);
    // The millimetre width is recomputed from the new pixel width: 120 / xres.
    EXPECT_DOUBLE_EQ(wmm, 120 / window->rec->xres);
    SetWindowPos(hwnd, nullptr, 0, 0, 90, 60, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_NE(offscreen(10, 10), nullptr);
    gv_canvas_activate(window);
    gv_canvas_size_get(&w, &h, nullptr, nullptr);
    EXPECT_EQ(w, 90);
    EXPECT_EQ(h, 60);
    // Drawing follows the new height: caller row 0 is the bottom client row.
    gv_canvas_clear();
    gv_line_draw(0, 0, 89, 0);
    GvPixels px = gv_test_canvas_pixels();
    // Caller row 0 is device row h - 1 = 59. The line runs from x 0 to 89 inclusive, which makes
    // 90 pixels.
    EXPECT_EQ(px.at(5, 59), RGB(0, 0, 0));
    EXPECT_EQ(px.count(RGB(0, 0, 0)), 90);
}

// Clears the active canvas and draws a fixed mix of box, sector, line and text, so that two
// canvases drawn with it, or copied from one another, can be compared pixel by pixel.
static void gv_test_scene() {
    gv_canvas_clear();
    gv_fg_color_set(gv_color_encode(200, 40, 10));
    gv_box_fill(5, 60, 10, 40);
    gv_fg_color_set(gv_color_encode(10, 40, 200));
    gv_sector_fill(70, 50, 50, 40, 20, 300);
    gv_line_draw(0, 0, 99, 79);
    gv_text_draw(10, 60, "Gv");
}

// The image is put with its bottom-left at caller (20, 30). Image row y lands on window device row
// 150 - 30 - 80 + y: top row 0 goes to row 40, and bottom row 79 goes to row 119, which is caller
// row 30.
TEST_F(GvWinTest, OffscreenImageDrawnBackIsIdentical) {
    GvCanvasHandle off = offscreen(100, 80);
    ASSERT_NE(off, nullptr);
    gv_test_scene();
    GvPixels drawn = gv_test_canvas_pixels();
    EXPECT_GT(drawn.count_not(white), 1000);
    gv_canvas_activate(window);
    gv_canvas_clear();
    gv_offimage_put(images.back(), 20, 30);
    GvPixels px = gv_test_canvas_pixels();
    for (int y = 0; y < 80; y++)
        for (int x = 0; x < 100; x++)
            ASSERT_EQ(px.at(20 + x, 150 - 30 - 80 + y), drawn.at(x, y)) << x << "," << y;
    // Equal counts of non-white pixels show that nothing outside the image's rectangle was drawn.
    EXPECT_EQ(px.count_not(white), drawn.count_not(white));
    // A region of it, and the window area copied back into the image.
    gv_canvas_clear();
    // The region is caller columns 5..60 and rows 10..40 of the image, which are device rows
    // 39..69 of the image. It is placed at caller (0, 0), so it fills window rows 119..149, and
    // column 5 lands on window column 0.
    gv_offimage_put_rect(images.back(), 0, 0, 5, 60, 10, 40);
    px = gv_test_canvas_pixels();
    int in_region = 0;
    for (int y = 80 - 1 - 40; y <= 80 - 1 - 10; y++)
        for (int x = 5; x <= 60; x++) {
            in_region += drawn.at(x, y) != white;
            ASSERT_EQ(px.at(x - 5, 150 - 31 + (y - (80 - 1 - 40))), drawn.at(x, y)) << x << "," << y;
        }
    EXPECT_EQ(px.count_not(white), in_region);
    gv_canvas_clear();
    gv_test_scene();
    GvPixels scene = gv_test_canvas_pixels();
    // Copies the window area at caller (0, 0) into the image. Image row y then equals window
    // device row 150 - 80 + y, which is the bottom 80 rows of the window.
    gv_offimage_get(images.back(), 0, 0);
    gv_canvas_activate(off);
    GvPixels copied = gv_test_canvas_pixels();
    for (int y = 0; y < 80; y++)
        for (int x = 0; x < 100; x++) ASSERT_EQ(copied.at(x, y), scene.at(x, 150 - 80 + y));
}

TEST_F(GvWinTest, MaskedAndPointMappedImagesOnNt) {
    GvCanvasHandle off = offscreen(4, 4);
    gv_fg_color_set(gv_color_encode(255, 0, 0));
    gv_box_fill(0, 3, 0, 3);
    gv_canvas_activate(window);
    gv_canvas_clear();
    // Cells set in the mask let the image through.
    int mask[2 + 4] = {4, 4};
    // The mask is two ints, width then height, followed by one byte per cell. The 16 cell bytes
    // fill the remaining four ints. Cells 0 and 5 are set, so exactly two red pixels get through.
    memset(mask + 2, 0, 16);
    reinterpret_cast<unsigned char *>(mask + 2)[0] = 1;
    reinterpret_cast<unsigned char *>(mask + 2)[5] = 1;
    gv_attrext_set("IMAGEMASK", mask);
    gv_offimage_put(images.back(), 0, 0);
    EXPECT_EQ(gv_test_canvas_pixels().count(RGB(255, 0, 0)), 2);
    gv_attrext_set("IMAGEMASK", nullptr);
    gv_canvas_clear();
    int points[6] = {10, 10, 18, 10, 10, 18};  // twice the size
    gv_attrext_set("IMAGEPOINTS", points);
    gv_offimage_put(images.back(), 0, 0);
    // The three points span 8 x 8 device pixels, so the 4 x 4 red image covers 64 pixels.
    EXPECT_EQ(gv_test_canvas_pixels().count(RGB(255, 0, 0)), 64);
    gv_attrext_set("IMAGEPOINTS", nullptr);
    (void)off;
}

// Every GDI object a canvas makes goes with it: the process's count is where it started.
TEST_F(GvWinTest, CreateKillCyclesLeaveNoGdiObjects) {
    // Each cycle makes an image and its canvas and draws through every fill style, a wide pen, a
    // clip, a rotated font, xor text, images, a palette and an image mask. It then kills the
    // canvas and the image and resets the platform with -1.
    auto cycle = [&](int i) {
        gv_canvas_activate(window);
        GvOffImage *image = gv_offimage_create(40 + i, 30);
        ASSERT_NE(image, nullptr);
        GvCanvasHandle c = gv_canvas_create(gv_offimage_driver_get(), image);
        ASSERT_NE(c, nullptr);
        gv_canvas_activate(c);
        GvColor pattern[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        unsigned char stipple[9] = {1, 0, 1, 0, 1, 0, 1, 0, 1};
        gv_gdi_platform_set(i % 2 ? 1 : 2);  // the tiles of other platforms, too
        gv_pattern_set(3, 3, pattern);
        gv_fill_style_set(GV_FILL_PATTERN);
        gv_box_fill(0, 20, 0, 20);
        gv_stipple_set(3, 3, stipple);
        gv_fill_style_set(GV_FILL_STIPPLE);
        gv_sector_fill(20, 15, 20, 20, 0, 200);
        gv_fill_style_set(GV_FILL_HATCH);
        gv_hatch_set(GV_HATCH_CROSS);
        gv_box_fill(0, 5, 0, 5);
        gv_fill_style_set(GV_FILL_SOLID);
        gv_line_width_set(3);
        gv_fg_color_set(gv_color_encode(9, 9, (unsigned char)i));
        gv_line_draw(0, 0, 30, 20);
        gv_bg_color_set(gv_color_encode(1, 1, (unsigned char)i));
        gv_clip_mode_set(GV_CLIP_RECT);
        gv_clip_rect_set(1, 20, 1, 20);
        gv_poly_begin(GV_POLY_FILL);
        gv_poly_vertex(0, 0); gv_poly_vertex(30, 5); gv_poly_vertex(10, 25);
        gv_poly_end();
        gv_font_desc_set("Arial:BOLD:10");
        gv_text_angle_set(30);
        gv_combine_mode_set(GV_COMBINE_XOR);
        gv_text_draw(5, 5, "xor");
        unsigned char rgb[12] = {};
        gv_image_rgb_put(2, 2, rgb, rgb, rgb, 3, 3, 6, 6);
        gv_image_rgba_put(2, 2, rgb, rgb, rgb, rgb, 3, 3, 6, 6);
        gv_image_rgb_get(rgb, rgb + 4, rgb + 8, 0, 0, 2, 2);
        // With more than 8 bits, gv_palette_set changes nothing. bpp is therefore set to 8 just
        // for this call so that a palette is made, then set back to 24.
        gv_canvas_active_rec()->bpp = 8;
        gv_palette_set(3, pattern, 0);
        gv_canvas_active_rec()->bpp = 24;
        // The 1 x 1 image mask stays set when the canvas is killed, so whatever it holds is
        // included in the final count check.
        int mask[2 + 1] = {1, 1, 0};
        gv_attrext_set("IMAGEMASK", mask);
        if (i % 3 == 0) gv_canvas_activate(nullptr);  // killed inactive, or killed while active
        gv_canvas_kill(c);
        gv_canvas_activate(window);
        gv_offimage_kill(image);
        gv_gdi_platform_set(-1);
    };
    cycle(0);  // lazily made objects of the system are made once
    int before = gv_test_gdi_object_count();
    // The 30 cycles vary the image width (41..70), the colours and the platform. They are followed
    // by 20 window canvases on the same element, and the count must end where it was after the
    // first cycle.
    for (int i = 1; i <= 30; i++) cycle(i);
    gv_canvas_activate(nullptr);
    for (int i = 0; i < 20; i++) {
        GvCanvasHandle c = gv_canvas_create(gv_zan_driver_get(), element);
        ASSERT_NE(c, nullptr);
        gv_canvas_activate(c);
        gv_box_fill(0, 10, 0, 10);
        gv_canvas_activate(nullptr);
        gv_canvas_kill(c);
    }
    EXPECT_EQ(gv_test_gdi_object_count(), before);
}

TEST_F(GvWinTest, AlternativeContextsReplaceTheDriversOnlyWhenUsed) {
    static GvDriverContext other = {1, nullptr, nullptr, nullptr, nullptr};
    static GvDriverContext *other_cell = &other;
    // Only cell 7 of the eight-cell table is filled, and index 8 gives nullptr.
    GvContextCell table[8] = {};
    table[7] = &other_cell;
    gv_altctx_register(table);
    EXPECT_EQ(gv_altctx_get(7), &other_cell);
    EXPECT_EQ(gv_altctx_get(8), nullptr);
    GvContextCell own = gv_zan_driver_get();
    EXPECT_NE(own, &other_cell);
    // gv_altctx_use returns the selection it replaces: 0 when switching to 1, and 1 when switching
    // back. While it is selected, the toolkit driver getter returns the registered cell.
    EXPECT_EQ(gv_altctx_use(1), 0);
    EXPECT_EQ(gv_zan_driver_get(), &other_cell);
    EXPECT_EQ(gv_offimage_driver_get(), gv_offimage_driver_get());  // alternative 1 is empty
    EXPECT_EQ(gv_altctx_use(0), 1);
    EXPECT_EQ(gv_zan_driver_get(), own);
}
