// One drawing script on a GDI canvas and on an RGB canvas: axis-aligned lines and boxes give
// the same pixels; slanted lines, polygons, arcs and sectors stay within a pixel of each other.
#include "tests/gv/win/gv_win_fixture.h"

#include "gv/gv_rgb.h"

#include <functional>

static const int W = 120, H = 90;

// Ink mask of a canvas: 1 where a pixel is not white.
using GvMask = std::vector<unsigned char>;

static GvMask gv_test_gdi_mask() {
    GvPixels px = gv_test_canvas_pixels();
    GvMask m((size_t)W * H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) m[(size_t)(H - 1 - y) * W + x] = px.at(x, y) != RGB(255, 255, 255);
    return m;  // row 0 at the bottom, as the planes
}

static GvMask gv_test_rgb_mask(GvCanvasHandle c) {
    const unsigned char *r = gv_rgb_red_plane(c), *g = gv_rgb_green_plane(c), *b = gv_rgb_blue_plane(c);
    GvMask m((size_t)W * H);
    for (size_t i = 0; i < m.size(); i++) m[i] = !(r[i] == 255 && g[i] == 255 && b[i] == 255);
    return m;
}

static int gv_test_count(const GvMask &m) {
    int n = 0;
    for (unsigned char v : m) n += v;
    return n;
}

// Pixels of a that have no pixel of b within one pixel.
static int gv_test_strays(const GvMask &a, const GvMask &b) {
    int strays = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            if (!a[(size_t)y * W + x]) continue;
            bool close = false;
            for (int dy = -1; dy <= 1 && !close; dy++)
                for (int dx = -1; dx <= 1 && !close; dx++) {
                    int u = x + dx, v = y + dy;
                    close = u >= 0 && v >= 0 && u < W && v < H && b[(size_t)v * W + u];
                }
            strays += !close;
        }
    return strays;
}

TEST_F(GvWinTest, GdiAndRgbCanvasesDrawTheSameScript) {
    struct Case {
        const char *name;
        bool exact;
        std::function<void()> draw;
    } cases[] = {
        {"horizontal and vertical lines", true, [] {
             gv_line_draw(0, 0, 119, 0);
             gv_line_draw(5, 10, 60, 10);
             gv_line_draw(60, 20, 5, 20);
             gv_line_draw(30, 5, 30, 80);
             gv_line_draw(31, 80, 31, 5);
         }},
        {"rectangles", true, [] {
             gv_rect_draw(10, 50, 10, 40);
             gv_rect_draw(0, 119, 0, 89);
             gv_rect_draw(70, 70, 50, 60);
         }},
        {"boxes", true, [] {
             gv_box_fill(10, 50, 10, 40);
             gv_box_fill(60, 60, 70, 70);
             gv_box_fill(100, 130, 80, 95);
         }},
        {"slanted lines", false, [] {
             gv_line_draw(0, 0, 119, 89);
             gv_line_draw(10, 80, 100, 3);
             gv_line_draw(50, 10, 57, 85);
         }},
        {"polygon", false, [] {
             gv_poly_begin(GV_POLY_FILL);
             gv_poly_vertex(10, 10); gv_poly_vertex(100, 20); gv_poly_vertex(60, 80); gv_poly_vertex(30, 50);
             gv_poly_end();
         }},
        {"closed polyline", false, [] {
             gv_poly_begin(GV_POLY_CLOSED);
             gv_poly_vertex(10, 10); gv_poly_vertex(100, 20); gv_poly_vertex(60, 80);
             gv_poly_end();
         }},
        {"sector", false, [] { gv_sector_fill(60, 45, 70, 50, 30, 250); }},
        {"arc", false, [] { gv_arc_draw(60, 45, 70, 50, 0, 360); }},
    };
    GvCanvasHandle off = offscreen(W, H);
    ASSERT_NE(off, nullptr);
    GvCanvasHandle rgb = gv_canvas_create_fmt(gv_rgb_driver_get(), "%dx%d", W, H);
    ASSERT_NE(rgb, nullptr);
    canvases.push_back(rgb);
    for (const Case &c : cases) {
        gv_canvas_activate(off);
        gv_canvas_clear();
        c.draw();
        GvMask gdi = gv_test_gdi_mask();
        gv_canvas_activate(rgb);
        gv_canvas_clear();
        c.draw();
        GvMask soft = gv_test_rgb_mask(rgb);
        int ng = gv_test_count(gdi), ns = gv_test_count(soft);
        EXPECT_GT(ng, 0) << c.name;
        if (c.exact) {
            EXPECT_EQ(gdi, soft) << c.name << ": " << ng << " against " << ns;
        } else {
            EXPECT_NEAR(ng, ns, 0.1 * ns + 4) << c.name;
            // A few pixels of a curve may fall on the other side of the ideal edge.
            EXPECT_LE(gv_test_strays(gdi, soft), 2 + ng / 100) << c.name;
            EXPECT_LE(gv_test_strays(soft, gdi), 2 + ns / 100) << c.name;
        }
    }
}
