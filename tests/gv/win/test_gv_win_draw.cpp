// Primitives of the GDI base driver on an off-screen canvas, counted pixel by pixel.
#include "tests/gv/win/gv_win_fixture.h"

static const COLORREF white = RGB(255, 255, 255);

class GvWinDraw : public GvWinTest {
  protected:
    void SetUp() override {
        GvWinTest::SetUp();
        ASSERT_NE(offscreen(100, 100), nullptr);
    }
};

TEST_F(GvWinDraw, OffscreenCanvasTakesTheImageSizeAndStartsWhite) {
    int w, h;
    double wmm, hmm;
    gv_canvas_size_get(&w, &h, &wmm, &hmm);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 100);
    GvCanvasRec *win = window->rec;
    EXPECT_DOUBLE_EQ(gv_canvas_active_rec()->xres, win->xres);
    EXPECT_DOUBLE_EQ(wmm, 100 / win->xres);
    EXPECT_EQ(gv_test_canvas_pixels().count(white), 100 * 100);
    gv_bg_color_set(gv_color_encode(0, 0, 255));
    gv_canvas_clear();
    EXPECT_EQ(gv_test_canvas_pixels().count(RGB(0, 0, 255)), 100 * 100);
}

// Pixel counts of each primitive: the end pixel of lines, outline +1 and fill +2.
TEST_F(GvWinDraw, PrimitivesColourTheirExactPixels) {
    struct Case {
        const char *name;
        void (*draw)();
        int pixels;
    } cases[] = {
        {"horizontal line", [] { gv_line_draw(0, 0, 10, 0); }, 11},
        {"vertical line", [] { gv_line_draw(3, 2, 3, 40); }, 39},
        {"diagonal line", [] { gv_line_draw(0, 0, 10, 10); }, 11},
        {"point line", [] { gv_line_draw(5, 5, 5, 5); }, 1},
        {"rectangle", [] { gv_rect_draw(10, 20, 10, 20); }, 40},
        {"box", [] { gv_box_fill(0, 9, 0, 9); }, 100},
        {"box 1x1", [] { gv_box_fill(50, 50, 50, 50); }, 1},
        {"pixel", [] { gv_pixel_draw(7, 7, 0); }, 1},
        {"polygon", [] {
             gv_poly_begin(GV_POLY_FILL);
             gv_poly_vertex(10, 10); gv_poly_vertex(30, 10); gv_poly_vertex(30, 30); gv_poly_vertex(10, 30);
             gv_poly_end();
         }, 21 * 21},
        {"polygon without outline", [] {
             gv_attrext_set("SIMPENFILLPOLY", (void *)"0");
             gv_poly_begin(GV_POLY_FILL);
             gv_poly_vertex(10, 10); gv_poly_vertex(30, 10); gv_poly_vertex(30, 30); gv_poly_vertex(10, 30);
             gv_poly_end();
         }, 20 * 20},
        {"closed polyline", [] {
             gv_poly_begin(GV_POLY_CLOSED);
             gv_poly_vertex(10, 10); gv_poly_vertex(30, 10); gv_poly_vertex(30, 30); gv_poly_vertex(10, 30);
             gv_poly_end();
         }, 80},
        {"open polyline", [] {
             gv_poly_begin(GV_POLY_OPEN);
             gv_poly_vertex(10, 10); gv_poly_vertex(30, 10); gv_poly_vertex(30, 30);
             gv_poly_end();
         }, 40},
    };
    for (const Case &c : cases) {
        gv_attrext_set("SIMPENFILLPOLY", (void *)"1");
        gv_canvas_clear();
        c.draw();
        EXPECT_EQ(gv_test_canvas_pixels().count(RGB(0, 0, 0)), c.pixels) << c.name;
    }
}

TEST_F(GvWinDraw, BoxIsPlacedInCallerCoordinates) {
    gv_box_fill(0, 9, 0, 9);
    GvPixels px = gv_test_canvas_pixels();
    EXPECT_EQ(px.at(0, 99), RGB(0, 0, 0));
    EXPECT_EQ(px.at(9, 90), RGB(0, 0, 0));
    EXPECT_EQ(px.at(10, 90), white);
    EXPECT_EQ(px.at(9, 89), white);
}

TEST_F(GvWinDraw, ArcsAndSectorsCoverTheirEllipse) {
    gv_sector_fill(50, 50, 40, 40, 0, 360);
    int full = gv_test_canvas_pixels().count(RGB(0, 0, 0));
    EXPECT_NEAR(full, 3.14159 * 20 * 20, 0.1 * 3.14159 * 400);
    gv_canvas_clear();
    gv_sector_fill(50, 50, 40, 40, 0, 90);
    GvPixels px = gv_test_canvas_pixels();
    EXPECT_NEAR(px.count(RGB(0, 0, 0)), full / 4.0, full * 0.06);
    EXPECT_EQ(px.at(60, 40), RGB(0, 0, 0));  // upper right quarter in device rows
    EXPECT_EQ(px.at(40, 60), white);
    gv_canvas_clear();
    gv_arc_draw(50, 50, 40, 40, 0, 360);
    int ring = gv_test_canvas_pixels().count(RGB(0, 0, 0));
    EXPECT_GT(ring, 100);
    EXPECT_LT(ring, 140);
}

TEST_F(GvWinDraw, ClipRectangleAndPolygonLimitFills) {
    gv_clip_rect_set(0, 9, 0, 9);
    gv_clip_mode_set(GV_CLIP_RECT);
    gv_box_fill(0, 99, 0, 99);
    EXPECT_EQ(gv_test_canvas_pixels().count(RGB(0, 0, 0)), 100);
    gv_clip_rect_set(20, 29, 20, 24);
    gv_canvas_clear();  // the clear ignores the clip
    EXPECT_EQ(gv_test_canvas_pixels().count(white), 100 * 100);
    gv_box_fill(0, 99, 0, 99);
    EXPECT_EQ(gv_test_canvas_pixels().count(RGB(0, 0, 0)), 50);
    // A clip polygon whose sides carry extra points keeps only its corners.
    gv_poly_begin(GV_POLY_CLIP);
    for (int x = 10; x <= 50; x += 10) gv_poly_vertex(x, 10);
    for (int y = 20; y <= 50; y += 10) gv_poly_vertex(50, y);
    gv_poly_vertex(30, 50);
    gv_poly_vertex(10, 50);
    gv_poly_end();
    GvGdiData *d = gv_gdi_active_get();
    ASSERT_EQ(d->clip_poly_count, 4);
    EXPECT_EQ(d->clip_poly[0].x, 10);
    EXPECT_EQ(d->clip_poly[1].x, 50);
    EXPECT_EQ(d->clip_poly[2].y, 100 - 50 - 1);
    gv_clip_mode_set(GV_CLIP_POLYGON);
    gv_canvas_clear();
    gv_box_fill(0, 99, 0, 99);
    EXPECT_EQ(gv_test_canvas_pixels().count(RGB(0, 0, 0)), 40 * 40);
    gv_clip_mode_set(GV_CLIP_OFF);
    gv_box_fill(0, 99, 0, 99);
    EXPECT_EQ(gv_test_canvas_pixels().count(RGB(0, 0, 0)), 100 * 100);
}

TEST_F(GvWinDraw, XorTwiceRestoresTheCanvas) {
    gv_fg_color_set(gv_color_encode(200, 30, 90));
    gv_box_fill(5, 60, 5, 60);
    gv_line_draw(0, 0, 99, 70);
    GvPixels before = gv_test_canvas_pixels();
    for (int mode : {GV_COMBINE_XOR, GV_COMBINE_NOT_XOR}) {
        gv_combine_mode_set(mode);
        gv_fg_color_set(gv_color_encode(90, 255, 20));
        for (int pass = 0; pass < 2; pass++) {
            gv_box_fill(30, 90, 30, 90);
            gv_line_draw(0, 99, 99, 0);
            gv_rect_draw(2, 97, 2, 97);
        }
        EXPECT_EQ(gv_test_canvas_pixels().rgb, before.rgb) << mode;
    }
    gv_combine_mode_set(GV_COMBINE_XOR);
    gv_box_fill(30, 90, 30, 90);
    EXPECT_NE(gv_test_canvas_pixels().rgb, before.rgb);
}

// Single pixels and the end pixels of thin lines follow the write mode too: drawn twice in an
// xor mode they leave the canvas as it was (a dragged border leaves no trail), on the window
// and off screen; drawn once, the pixel is the colours' xor, and so is the end of a wide line.
TEST_F(GvWinDraw, XorPixelsAndLineEndsRestoreTheCanvas) {
    const GvColor green = gv_color_encode(90, 255, 20);
    for (GvCanvasHandle canvas : {canvases.back(), window}) {
        gv_canvas_activate(canvas);
        int w, h;
        double wmm, hmm;
        gv_canvas_size_get(&w, &h, &wmm, &hmm);
        gv_canvas_clear();
        gv_fg_color_set(gv_color_encode(200, 30, 90));
        gv_box_fill(5, 60, 5, 60);
        GvPixels before = gv_test_canvas_pixels();
        for (int mode : {GV_COMBINE_XOR, GV_COMBINE_NOT_XOR}) {
            gv_combine_mode_set(mode);
            gv_fg_color_set(green);
            for (int pass = 0; pass < 2; pass++) {
                gv_pixel_draw(3, 3, green);     // on white
                gv_pixel_draw(30, 30, green);   // on the box
                gv_line_draw(10, 80, 70, 80);   // ends on white
                gv_line_draw(70, 70, 20, 20);   // ends in the box
            }
            EXPECT_EQ(gv_test_canvas_pixels().rgb, before.rgb) << mode << " on " << w << "x" << h;
        }
        gv_combine_mode_set(GV_COMBINE_XOR);
        gv_pixel_draw(3, 3, green);
        const COLORREF inverted = RGB(255 ^ 90, 255 ^ 255, 255 ^ 20);
        EXPECT_EQ(gv_test_canvas_pixels().at(3, h - 1 - 3), inverted);
        // A wide pen covers its end itself: inverting that pixel once more would leave a hole.
        gv_line_width_set(5);
        gv_line_draw(10, 90, 80, 90);
        GvPixels once = gv_test_canvas_pixels();
        EXPECT_EQ(once.at(80, h - 1 - 90), inverted);
        EXPECT_EQ(once.at(45, h - 1 - 90), inverted);
        gv_line_width_set(1);
        gv_combine_mode_set(GV_COMBINE_REPLACE);
    }
}

TEST_F(GvWinDraw, WideAndDashedLinesUseTheirPens) {
    gv_line_width_set(5);
    gv_line_draw(10, 50, 90, 50);
    int wide = gv_test_canvas_pixels().count(RGB(0, 0, 0));
    EXPECT_GE(wide, 5 * 80);
    EXPECT_LE(wide, 5 * 88);
    gv_canvas_clear();
    gv_line_width_set(1);
    gv_line_type_set(GV_LINE_DASHED);
    gv_line_draw(0, 50, 99, 50);
    int dashed = gv_test_canvas_pixels().count(RGB(0, 0, 0));
    EXPECT_GT(dashed, 30);
    EXPECT_LT(dashed, 90);
}

// The Windows 95 family takes at most 15000 points a Polyline: longer lists are drawn in
// runs that join, the same pixels as one call.
TEST_F(GvWinDraw, LongPolylinesAreSplitWithoutGaps) {
    auto zigzag = [] {
        gv_poly_begin(GV_POLY_OPEN);
        // Only the segment from point 14999 to 15000 crosses from the lower row to the upper.
        for (int i = 0; i < 20000; i++) gv_poly_vertex(i % 2 ? 90 : 10, i < 15000 ? 10 : 80);
        gv_poly_end();
    };
    zigzag();
    GvPixels nt = gv_test_canvas_pixels();
    gv_canvas_clear();
    gv_gdi_platform_set(1);
    zigzag();
    EXPECT_EQ(gv_test_canvas_pixels().rgb, nt.rgb);
}

TEST_F(GvWinDraw, AreaScrollMovesPixels) {
    gv_box_fill(10, 19, 10, 19);
    gv_area_scroll(0, 49, 0, 49, 5, 7);
    GvPixels px = gv_test_canvas_pixels();
    EXPECT_EQ(px.at(15, 99 - 17), RGB(0, 0, 0));
    EXPECT_EQ(px.at(24, 99 - 26), RGB(0, 0, 0));
    EXPECT_EQ(px.at(25, 99 - 26), white);
}
