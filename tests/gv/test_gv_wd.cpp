// World coordinates: the transform, world slots against integer fallbacks, attributes in
// millimetres.
#include <gtest/gtest.h>

#include <string>

#include "gv/gv_canvas.h"
#include "gv/wd.h"
#include "tests/gv/rec_canvas.h"

namespace {

// Runs f between a clear and a read of the recording log, so each expectation sees only the driver
// calls that one statement produced.
struct GvWorld : RecCanvas {
    template <typename F> std::string calls(F f)
    {
        rec_log_clear();
        f();
        return rec_log_text();
    }
};

TEST_F(GvWorld, DefaultMapsMillimetresOntoTheCanvas)
{
    // At 4 pixels a millimetre the 300 x 200 canvas spans 75 x 50 mm, so the default window is
    // 0..75 by 0..50 on pixels 0..299 by 0..199, and 37.5 maps to 149.5, which lands on 149.
    config.width = 300;
    config.height = 200;
    config.res = 4;
    open();
    struct Case {
        double x, y;
        int px, py;
    } cases[] = {{0, 0, 0, 0}, {75, 50, 299, 199}, {37.5, 25, 149, 99}};
    for (const Case &k : cases) {
        int px = -1, py = -1;
        gv_wd_to_canvas(k.x, k.y, &px, &py);
        EXPECT_EQ(px, k.px) << k.x;
        EXPECT_EQ(py, k.py) << k.y;
    }
    double x, y;
    gv_wd_from_canvas(299, 199, &x, &y);
    EXPECT_NEAR(x, 75, 1e-9);
    EXPECT_NEAR(y, 50, 1e-9);
    // With window -1..1 on viewport 0..100 by 0..50, x 0.5 lies three quarters across, giving 75,
    // and y -0.5 lies one quarter up, giving 12.5, which lands on 12.
    gv_wd_window_set(-1, 1, -1, 1);
    gv_wd_viewport_set(0, 100, 0, 50);
    int px, py;
    gv_wd_to_canvas(0.5, -0.5, &px, &py);
    EXPECT_EQ(px, 75);
    EXPECT_EQ(py, 12);
}

TEST_F(GvWorld, WithoutWorldSlotsEveryCallIsItsIntegerTwin)
{
    gv_wd_window_set(0, 100, 0, 100);
    gv_wd_viewport_set(0, 99, 0, 99); // 0.99 pixels a unit
    // Each world value is scaled by 0.99 and the fraction dropped, so 10 becomes 9.9 and then 9,
    // and 40 becomes 39; the arc angles 0 and 90 pass through unscaled.
    EXPECT_EQ(calls([] { gv_wd_line_draw(10, 20, 30, 40); }), "line 9 19 29 39");
    EXPECT_EQ(calls([] { gv_wd_box_fill(10, 20, 30, 40); }), "box 9 19 29 39");
    EXPECT_EQ(calls([] { gv_wd_rect_draw(10, 20, 30, 40); }), "rect 9 19 29 39");
    EXPECT_EQ(calls([] { gv_wd_arc_draw(50, 50, 20, 10, 0, 90); }), "arc 49 49 19 9 0 90");
    // A width that converts to 0 pixels draws nothing.
    EXPECT_EQ(calls([] { gv_wd_arc_draw(50, 50, 1, 10, 0, 90); }), "");
    EXPECT_EQ(calls([] { gv_wd_sector_fill(50, 50, 20, 10, 0, 90); }), "sector 49 49 19 9 0 90");
    EXPECT_EQ(calls([] { gv_wd_text_draw(10, 10, "t"); }), "text 9 9 t");
    EXPECT_EQ(calls([] { gv_wd_marker_draw(10, 10); }), "marker 9 9");
    EXPECT_EQ(calls([] { gv_wd_pixel_draw(10, 10, 0x10); }), "pixel 9 9 000010");
    // With the hollow fill style the integer twins draw outlines, so box_fill becomes rect and
    // sector_fill becomes arc.
    gv_fill_style_set(GV_FILL_HOLLOW);
    EXPECT_EQ(calls([] { gv_wd_box_fill(10, 20, 30, 40); }), "rect 9 19 29 39");
    EXPECT_EQ(calls([] { gv_wd_sector_fill(50, 50, 20, 10, 0, 90); }), "arc 49 49 19 9 0 90");
}

TEST_F(GvWorld, WorldSlotsAndTheWorldModeFlag)
{
    // With world slots the driver gets world values unconverted; world_mode 1 is announced only
    // when the mode changes, so the second world call does not repeat it, and an integer call
    // switches it back to 0.
    config.world_slots = true;
    open();
    EXPECT_EQ(calls([] { gv_wd_line_draw(1, 2, 3, 4); }), "world_mode 1; wd_line 1 2 3 4");
    EXPECT_EQ(calls([] { gv_wd_rect_draw(1, 2, 3, 4); }), "wd_rect 1 2 3 4");
    EXPECT_EQ(calls([] { gv_line_draw(1, 2, 3, 4); }), "world_mode 0; line 1 2 3 4");
    EXPECT_EQ(calls([] { gv_wd_window_set(0, 1, 0, 1); }), "wd_window 0 1 0 1");
    // The driver clips in world units; the core keeps the rectangle in device pixels.
    EXPECT_EQ(calls([] { gv_wd_clip_rect_set(0, 0.5, 0, 1); }), "world_mode 1; wd_clip 0 0.5 0 1");
    // Window 0..1 on the default 0..99 pixels: 0.5 becomes 49.5 and is stored as 49, and 1 becomes
    // 99.
    EXPECT_EQ(rec->clip_xmax, 49);
    EXPECT_EQ(rec->clip_ymax, 99);
    // The core clips in software: the world slot is passed by.
    gv_simulation_set(GV_SIM_CLIP_RECT | GV_SIM_MARKER);
    gv_clip_mode_set(GV_CLIP_RECT);
    // The box corners 0.5 become 49 after conversion.
    EXPECT_EQ(calls([] { gv_wd_box_fill(0, 0.5, 0, 0.5); }), "box 0 49 0 49");
    // A world vertex list goes to the world vertex slot and can become the clip polygon.
    gv_simulation_set(GV_SIM_MARKER);
    EXPECT_EQ(calls([] {
                  gv_poly_begin(GV_POLY_CLIP);
                  gv_wd_poly_vertex(0, 0);
                  gv_wd_poly_vertex(1, 0);
                  gv_wd_poly_vertex(1, 1);
                  gv_wd_poly_vertex(0, 1);
                  gv_poly_end();
              }),
              "world_mode 1; wd_vertices 3 4");
    int n = 0;
    const double *p = gv_wd_clip_polygon_get(&n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(p[2], 1.0);
    // The world clip polygon is kept by the core, and the driver's integer clip polygon is left
    // empty.
    EXPECT_EQ(rec->clip_poly_count, 0);
}

TEST_F(GvWorld, TransformChangeDuringWorldDrawingIsAnnounced)
{
    config.world_slots = false;
    open();
    // Without world slots, changing the window while world drawing is on is reported as world_mode
    // -1, and with world mode off a viewport change sends nothing.
    gv_world_mode_set(1);
    EXPECT_EQ(calls([] { gv_wd_window_set(0, 2, 0, 2); }), "world_mode -1");
    gv_world_mode_set(0);
    EXPECT_EQ(calls([] { gv_wd_viewport_set(0, 9, 0, 9); }), "");
}

TEST_F(GvWorld, AttributesInMillimetres)
{
    // At 3 pixels a millimetre, 0.1 mm is 0.3 pixels, which is raised to the 1-pixel minimum, and
    // the width actually set, 1/3 mm, is returned; a negative width also ends at 1 pixel, and 2 mm
    // gives 6.
    config.res = 3;
    open();
    EXPECT_NEAR(gv_wd_line_width_set(0.1), 1 / 3.0, 1e-12);
    EXPECT_EQ(rec->line_width, 1);
    EXPECT_NEAR(gv_wd_line_width_set(-1.0), 1 / 3.0, 1e-12);
    gv_wd_line_width_set(2.0);
    EXPECT_EQ(rec->line_width, 6);
    // 4.2 times 2.84 is 11.93, stored as size 11, and reading it back divides by 2.84 again.
    gv_wd_font_set(0, 0, 4.2);
    EXPECT_EQ(rec->font_size, 11);
    double size;
    gv_wd_font_get(nullptr, nullptr, &size);
    EXPECT_NEAR(size, 11 / 2.84, 1e-12);
    // The recording driver reports a size of -9, and the negative value is read as 9 pixels
    // whatever size was requested.
    config.font_size_px = -9;
    open();
    gv_font_set(1, 0, 20);
    gv_wd_font_get(nullptr, nullptr, &size);
    EXPECT_NEAR(size, 3.0, 1e-12); // 9 pixels at 3 per millimetre

    const unsigned char cells[4] = {1, 0, 0, 1};
    // The 2 mm size covers the whole pattern, 6 pixels, so each of the 2 x 2 cells is repeated
    // over a 3 x 3 block, as the loop below checks cell by cell.
    gv_wd_stipple_set(2, 2, cells, 2.0, 2.0);
    int w = 0, h = 0;
    const unsigned char *big = gv_stipple_get(&w, &h);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 6);
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 6; j++)
            EXPECT_EQ(big[i * 6 + j], cells[(i / 3) * 2 + j / 3]) << i << " " << j;
    const GvColor colors[2] = {1, 2};
    gv_wd_pattern_set(2, 1, colors, 0.1, 0.1); // cells smaller than a pixel stay one pixel
    EXPECT_NE(gv_pattern_get(&w, &h), nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
}

TEST_F(GvWorld, MetricsAndTextBoxInWorldUnits)
{
    // The recording driver's metrics are in pixels; at 2 pixels a unit its 8, 12 and 9 read back
    // as 4, 6 and 4.5, and "abc" is 3 glyphs of 4 units.
    gv_wd_window_set(0, 50, 0, 50);
    gv_wd_viewport_set(0, 100, 0, 100); // 2 pixels a unit
    double mw, hh, asc, desc, w, h;
    gv_wd_font_metrics_get(&mw, &hh, &asc, &desc);
    EXPECT_DOUBLE_EQ(mw, 4);
    EXPECT_DOUBLE_EQ(hh, 6);
    EXPECT_DOUBLE_EQ(asc, 4.5);
    gv_wd_text_extent_get("abc", &w, &h);
    EXPECT_DOUBLE_EQ(w, 12);
    EXPECT_DOUBLE_EQ(h, 6);
    double x0, x1, y0, y1;
    gv_text_align_set(GV_ALIGN_SOUTH_WEST);
    gv_wd_text_box_get(10, 10, "abc", &x0, &x1, &y0, &y1);
    EXPECT_DOUBLE_EQ(x0, 10);
    // The box ends on the last inked pixel, half a unit short of the extent: 10 + 12 - 0.5 gives
    // 21.5, and 10 + 6 - 0.5 gives 15.5.
    EXPECT_DOUBLE_EQ(x1, 21.5);
    EXPECT_DOUBLE_EQ(y0, 10);
    EXPECT_DOUBLE_EQ(y1, 15.5);
}

TEST_F(GvWorld, ClipRectangleThroughTheIntegerCall)
{
    // At 10 pixels a unit the clip rectangle goes to the driver as integers 10..40, while the
    // getter returns the world values as they were set.
    gv_wd_window_set(0, 10, 0, 10);
    gv_wd_viewport_set(0, 100, 0, 100);
    EXPECT_EQ(calls([] { gv_wd_clip_rect_set(1, 2, 3, 4); }), "clip_rect 10 20 30 40");
    double a, b, c, d;
    gv_wd_clip_rect_get(&a, &b, &c, &d);
    EXPECT_DOUBLE_EQ(a, 1);
    EXPECT_DOUBLE_EQ(d, 4);
}

} // namespace
