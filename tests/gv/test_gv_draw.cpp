// Drawing calls: coordinate conventions, vertex-list modes, primitives and attribute setters
// as the driver's slots see them.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "gv/gv_canvas.h"
#include "tests/gv/rec_canvas.h"

namespace {

struct GvDraw : RecCanvas {
    // Runs the call and returns the slot lines it produced.
    template <typename F> std::string calls(F f)
    {
        // Clearing first keeps lines from open(), earlier setters or the previous case out of the
        // comparison.
        rec_log_clear();
        f();
        return rec_log_text();
    }
};

// Inversion flips y in a 100-row canvas after the origin is added. For the fourth case, y = 2 plus
// origin 20 is 22, and 99 - 22 = 77; x = 1 plus 10 is 11. Box fills swap the flipped y ends so the
// smaller stays first: 2..4 becomes 95..97.
TEST_F(GvDraw, CoordinatesWithOriginAndInversion)
{
    struct Case {
        int invert, ox, oy;
        const char *line, *box;
    } cases[] = {
        {0, 0, 0, "line 1 2 3 4", "box 1 3 2 4"},
        {0, 10, 20, "line 11 22 13 24", "box 11 13 22 24"},
        {1, 0, 0, "line 1 97 3 95", "box 1 3 95 97"},
        {1, 10, 20, "line 11 77 13 75", "box 11 13 75 77"},
    };
    for (const Case &k : cases) {
        // The changed config only takes effect through open(), so each case reopens before setting
        // its origin.
        config.invert_y = k.invert;
        open();
        gv_origin_set(k.ox, k.oy);
        EXPECT_EQ(calls([] { gv_line_draw(1, 2, 3, 4); }), k.line);
        EXPECT_EQ(calls([] { gv_box_fill(1, 3, 2, 4); }), k.box);
    }
    // gv_y_convert maps a top-down y from the origin to a bottom-up one and back.
    int y = 30;
    // The last case's origin (10, 20) and inversion are still in force, so 30 maps to 99 - (30 +
    // 20) - 20 = 29. A second call returns 30, which shows the conversion is its own inverse.
    gv_y_convert(&y);
    EXPECT_EQ(y, 100 - 1 - 30 - 40);
    gv_y_convert(&y);
    EXPECT_EQ(y, 30);
}

TEST_F(GvDraw, PointPrimitives)
{
    // A line whose two ends coincide is sent as one pixel in the current foreground colour, which
    // starts as black.
    EXPECT_EQ(calls([] { gv_line_draw(5, 5, 5, 5); }), "pixel 5 5 000000");
    EXPECT_EQ(calls([] { gv_marker_draw(3, 4); }), "marker 3 4");
    // With marker size 1 the marker slot is not used; the marker becomes a pixel in the foreground
    // colour.
    gv_marker_size_set(1);
    gv_fg_color_set(0x123456);
    EXPECT_EQ(calls([] { gv_marker_draw(3, 4); }), "pixel 3 4 123456");
    EXPECT_EQ(calls([] { gv_pixel_draw(1, 2, 0xABCDEF); }), "pixel 1 2 ABCDEF");
    // Empty text reaches no slot at all.
    EXPECT_EQ(calls([] { gv_text_draw(1, 2, ""); }), "");
    EXPECT_EQ(calls([] { gv_text_draw(1, 2, "hi"); }), "text 1 2 hi");
}

// Open lists need two vertices, and filled or closed lists need three; shorter lists send nothing.
// The first number of a vertices line is the mode the slot receives: 1 open, 0 filled, 2 closed.
TEST_F(GvDraw, VertexListModes)
{
    struct Case {
        int mode, count;
        const char *expect;
    } cases[] = {
        {GV_POLY_OPEN, 1, ""},
        {GV_POLY_OPEN, 2, "vertices 1 0,0 1,1"},
        {GV_POLY_FILL, 2, ""},
        {GV_POLY_CLOSED, 2, ""},
        {GV_POLY_FILL, 3, "vertices 0 0,0 1,1 2,2"},
        {GV_POLY_CLOSED, 3, "vertices 2 0,0 1,1 2,2"},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(calls([&] {
                      gv_poly_begin(k.mode);
                      for (int i = 0; i < k.count; i++)
                          gv_poly_vertex(i, i);
                      gv_poly_end();
                  }),
                  k.expect)
            << k.mode << " " << k.count;
        // Each list is reset when it ends, whether it was sent or dropped.
        EXPECT_EQ(rec->poly_count, 0);
    }
    // A hollow fill is drawn as a closed outline.
    gv_fill_style_set(GV_FILL_HOLLOW);
    // Under the hollow style, a filled list reaches the slot in the closed mode 2.
    EXPECT_EQ(calls([] {
                  gv_poly_begin(GV_POLY_FILL);
                  gv_poly_vertex(0, 0);
                  gv_poly_vertex(5, 0);
                  gv_poly_vertex(5, 5);
                  gv_poly_end();
              }),
              "vertices 2 0,0 5,0 5,5");
}

TEST_F(GvDraw, VertexListGrowsPastItsFirstBuffer)
{
    gv_poly_begin(GV_POLY_OPEN);
    for (int i = 0; i < 250; i++)
        gv_poly_vertex(i, 2 * i);
    // After 250 vertices the capacity is 300, so the list grew past its first buffer and kept
    // every point.
    EXPECT_EQ(rec->poly_count, 250);
    EXPECT_EQ(rec->poly_cap, 300);
    EXPECT_EQ(rec->poly[249].y, 498);
    rec_log_clear();
    gv_poly_end();
    ASSERT_EQ(rec_log.size(), 1u);
    // " 249,498" is 8 characters, so this checks that the sent line ends with the last vertex
    // after the growth.
    EXPECT_EQ(rec_log[0].rfind(" 249,498"), rec_log[0].size() - 8);
}

TEST_F(GvDraw, ClipPolygonIsKeptAndReportedInCallerCoordinates)
{
    // With inversion and origin (1, 2), vertex (10, 10) reaches the slot as (11, 99 - 12) = (11,
    // 87).
    config.invert_y = 1;
    open();
    gv_origin_set(1, 2);
    // The setter returns the previous mode. Asking for polygon clipping before a polygon exists
    // leaves the mode off.
    EXPECT_EQ(gv_clip_mode_set(GV_CLIP_POLYGON), GV_CLIP_OFF); // no polygon yet: refused
    EXPECT_EQ(rec->clip_mode, GV_CLIP_OFF);
    gv_poly_begin(GV_POLY_CLIP);
    gv_poly_vertex(0, 0);
    gv_poly_vertex(10, 0);
    gv_poly_vertex(10, 10);
    gv_poly_end();
    EXPECT_EQ(rec_log_text(), "vertices 3 1,97 11,97 11,87");
    // Defining a clip polygon does not switch polygon clipping on; that takes a separate
    // gv_clip_mode_set.
    EXPECT_EQ(rec->clip_mode, GV_CLIP_OFF);
    int n = 0;
    const GvPoint *p = gv_clip_polygon_get(&n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(n, 3);
    // The kept copy is in caller coordinates, (10, 10), not the converted (11, 87).
    EXPECT_EQ(p[2].x, 10);
    EXPECT_EQ(p[2].y, 10);
    gv_clip_mode_set(GV_CLIP_POLYGON);
    EXPECT_EQ(rec->clip_mode, GV_CLIP_POLYGON);
    // 200 points or more do not fit the static copy.
    for (int count : {199, 200}) {
        gv_poly_begin(GV_POLY_CLIP);
        for (int i = 0; i < count; i++)
            gv_poly_vertex(i, i % 7);
        gv_poly_end();
        // A 200-point polygon yields no pointer, but its count is still reported.
        EXPECT_EQ(gv_clip_polygon_get(&n) != nullptr, count < 200);
        EXPECT_EQ(n, count);
    }
}

TEST_F(GvDraw, RectanglesAndRefusedSpans)
{
    EXPECT_EQ(calls([] { gv_rect_draw(1, 2, 3, 4); }), "rect 1 2 3 4");
    // A span reaching INT_MAX or INT_MIN is dropped without a slot call.
    EXPECT_EQ(calls([] { gv_rect_draw(0, INT_MAX, 0, 1); }), "");
    EXPECT_EQ(calls([] { gv_box_fill(INT_MIN, 0, 0, 1); }), "");
    gv_fill_style_set(GV_FILL_HOLLOW);
    // Under the hollow style a box fill becomes an outline rectangle.
    EXPECT_EQ(calls([] { gv_box_fill(1, 2, 3, 4); }), "rect 1 2 3 4");
}

TEST_F(GvDraw, ArcAngles)
{
    struct Case {
        int w, h;
        double a1, a2;
        const char *arc;
    } cases[] = {
        {10, 20, 0, 360, "arc 5 6 10 20 0 360"},
        {10, 20, 90, 90, ""},
        {0, 20, 0, 90, ""},
        {10, 0, 0, 90, ""},
        {10, 20, -90, 90, "arc 5 6 10 20 -90 90"},
        {10, 20, 450, 30, "arc 5 6 10 20 90 390"},
        {10, 20, 720, 360, "arc 5 6 10 20 0 360"},
    };
    // Equal angles or a zero width or height draw nothing. The examples show a start of 450 sent
    // as 90, with the end 30 carried to 390 so it stays above the start. A start of -90 is sent as
    // given, and 720..360 becomes 0..360.
    for (const Case &k : cases)
        EXPECT_EQ(calls([&] { gv_arc_draw(5, 6, k.w, k.h, k.a1, k.a2); }), k.arc) << k.a1;
    EXPECT_EQ(calls([] { gv_sector_fill(5, 6, 10, 20, 0, 90); }), "sector 5 6 10 20 0 90");
    gv_fill_style_set(GV_FILL_HOLLOW);
    // A hollow sector is sent as its arc.
    EXPECT_EQ(calls([] { gv_sector_fill(5, 6, 10, 20, 0, 90); }), "arc 5 6 10 20 0 90");
}

TEST_F(GvDraw, SettersQueryAndSkipEqualValues)
{
    struct Case {
        const char *name;
        int (*set)(int);
        int initial, value;
        const char *slot;
    } cases[] = {
        {"opacity", gv_bg_opacity_set, 1, 0, "opacity 0"},
        {"combine", gv_combine_mode_set, 0, 1, "combine 1"},
        {"line type", gv_line_type_set, 0, 2, "line_type 2"},
        {"line width", gv_line_width_set, 1, 4, "line_width 4"},
        {"align", gv_text_align_set, 9, 8, "align 8"},
        {"marker type", gv_marker_type_set, 1, 5, "marker_type 5"},
        {"marker size", gv_marker_size_set, 10, 7, "marker_size 7"},
        {"fill style", gv_fill_style_set, 0, 1, "fill_style 1"},
    };
    for (const Case &k : cases) {
        // Three steps per setter: -1 queries without a slot call, setting the current value is
        // silent, and a new value calls the slot. Every call returns the value in force before it.
        EXPECT_EQ(calls([&] { EXPECT_EQ(k.set(-1), k.initial); }), "") << k.name;
        EXPECT_EQ(calls([&] { EXPECT_EQ(k.set(k.initial), k.initial); }), "") << k.name;
        EXPECT_EQ(calls([&] { EXPECT_EQ(k.set(k.value), k.initial); }), k.slot) << k.name;
        EXPECT_EQ(k.set(-1), k.value) << k.name;
    }
    // Colour setters return the previous colour. The foreground starts black and the background
    // white.
    EXPECT_EQ(gv_fg_color_set(GV_COLOR_QUERY), 0u);
    EXPECT_EQ(gv_fg_color_set(0xFF0000), 0u);
    EXPECT_EQ(gv_bg_color_set(GV_COLOR_QUERY), 0xFFFFFFu);
    EXPECT_EQ(calls([] { EXPECT_DOUBLE_EQ(gv_text_angle_set(-1.0), 0.0); }), "");
    EXPECT_EQ(calls([] { gv_text_angle_set(45.0); }), "angle 45");
}

TEST_F(GvDraw, FillStylesHatchStippleAndPattern)
{
    // Pattern and stipple styles need their cells first.
    EXPECT_EQ(calls([] { EXPECT_EQ(gv_fill_style_set(GV_FILL_PATTERN), 0); }), "");
    EXPECT_EQ(calls([] { EXPECT_EQ(gv_fill_style_set(GV_FILL_STIPPLE), 0); }), "");
    EXPECT_EQ(rec->fill_style, 0);
    // Hollow is the core's own: the driver does not hear it.
    EXPECT_EQ(calls([] { gv_fill_style_set(GV_FILL_HOLLOW); }), "");
    EXPECT_EQ(rec->fill_style, GV_FILL_HOLLOW);
    // hatch_set(-1) only queries; the style stays hollow.
    EXPECT_EQ(calls([] { EXPECT_EQ(gv_hatch_set(-1), 0); }), "");
    EXPECT_EQ(rec->fill_style, GV_FILL_HOLLOW);
    // The hatch setter always calls the driver and sets the hatch fill style.
    EXPECT_EQ(calls([] { gv_hatch_set(0); }), "hatch 0");
    EXPECT_EQ(rec->fill_style, GV_FILL_HATCH);

    const unsigned char cells[6] = {1, 0, 1, 0, 1, 0};
    EXPECT_EQ(calls([&] { gv_stipple_set(3, 2, cells); }), "stipple 3 2");
    EXPECT_EQ(rec->fill_style, GV_FILL_STIPPLE);
    int w = 0, h = 0;
    const unsigned char *kept = gv_stipple_get(&w, &h);
    ASSERT_NE(kept, nullptr);
    // The stipple is copied into the core's own buffer rather than kept as the caller's pointer.
    EXPECT_NE(kept, cells);
    EXPECT_EQ(memcmp(kept, cells, 6), 0);
    EXPECT_EQ(w * h, 6);
    // A smaller stipple reuses the buffer.
    gv_stipple_set(1, 2, cells);
    // A 1 x 2 stipple fits the 6-cell buffer, so the same pointer is returned and the capacity
    // stays 6.
    EXPECT_EQ(gv_stipple_get(nullptr, nullptr), kept);
    EXPECT_EQ(rec->stipple_cap, 6);
    const GvColor colors[4] = {1, 2, 3, 4};
    gv_pattern_set(2, 2, colors);
    EXPECT_EQ(rec->fill_style, GV_FILL_PATTERN);
    EXPECT_EQ(gv_pattern_get(&w, &h)[3], 4u);
}

TEST_F(GvDraw, CellSizesThatCannotBeHeldAreRefused)
{
    const unsigned char cells[1] = {1};
    struct Case {
        int w, h;
    } cases[] = {{0, 1}, {1, 0}, {-1, 5}, {70000, 70000}, {INT_MAX, 2}};
    for (const Case &k : cases) {
        EXPECT_EQ(calls([&] { gv_stipple_set(k.w, k.h, cells); }), "") << k.w << "x" << k.h;
        EXPECT_EQ(calls([&] { gv_pattern_set(k.w, k.h, (const GvColor *)cells); }), "");
    }
    // Only refused calls were made, so no stipple is kept.
    EXPECT_EQ(gv_stipple_get(nullptr, nullptr), nullptr);
}

TEST_F(GvDraw, ClipRectangleUnderInversion)
{
    config.invert_y = 1;
    open();
    // Under inversion, rows 0..9 reach the driver as 99 - 9 = 90 through 99 - 0 = 99.
    EXPECT_EQ(calls([] { gv_clip_rect_set(0, 9, 0, 9); }), "clip_rect 0 9 90 99");
    EXPECT_EQ(rec->clip_ymin, 90);
    EXPECT_EQ(rec->clip_ymax, 99);
    int a, b, c, d;
    // The return value is the current mode, still off. The rectangle comes back in caller
    // coordinates, not as 90..99.
    EXPECT_EQ(gv_clip_rect_get(&a, &b, &c, &d), GV_CLIP_OFF);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 9);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(d, 9);
    EXPECT_EQ(calls([] { gv_clip_rect_set(0, 9, 0, 9); }), ""); // already in force
    EXPECT_EQ(calls([] { gv_clip_mode_set(GV_CLIP_RECT); }), "clip_mode 1");
}

TEST_F(GvDraw, FontAndDescription)
{
    // Before the reopen, this font request produces no slot line.
    EXPECT_EQ(calls([] { gv_font_set(0, 0, 12); }), "");
    config.font_size_px = -16;
    open();
    EXPECT_EQ(calls([] { gv_font_set(GV_FACE_TIMES, GV_STYLE_BOLD, 10); }), "font 2 1 10");
    int face, style, size;
    gv_font_get(&face, &style, &size);
    // With font_size_px = -16 the driver changes the requested size, and the core reports the
    // driver's value, -16, instead of the 10 asked for.
    EXPECT_EQ(size, -16); // the driver's rewrite is kept
    // The setter returns the previous description, empty here. A null or empty argument returns
    // the current one, "Courier, 8".
    EXPECT_STREQ(gv_font_desc_set("Courier, 8"), "");
    EXPECT_EQ(rec_log.back(), "font_desc Courier, 8");
    EXPECT_STREQ(gv_font_desc_set(nullptr), "Courier, 8");
    EXPECT_STREQ(gv_font_desc_set(""), "Courier, 8");
    gv_font_set(GV_FACE_COURIER, 0, 9);
    // Choosing a font by face, style and size empties the recorded description.
    EXPECT_STREQ(rec->font_desc, "");
    // A description longer than the record holds is cut, never written past it.
    std::string longer(2000, 'f');
    gv_font_desc_set(longer.c_str());
    EXPECT_EQ(strlen(rec->font_desc), (size_t)GV_FONT_DESC_SIZE - 1);
}

TEST_F(GvDraw, TextBoxAtAngleZeroAndRotated)
{
    // The driver measures 8 pixels a character and 12 a line, ascent 9.
    struct Case {
        // "abcd" is 4 x 8 = 32 pixels wide and 12 high, with descent 12 - 9 = 3. Centred on (100,
        // 50) that gives x 100 - 16 = 84 to 84 + 31 = 115 and y 50 - 6 = 44 to 55. Base-left puts
        // the baseline at 50, so ymin is 47. At 90 degrees the width and height swap.
        int align;
        double angle;
        int xmin, xmax, ymin, ymax;
    } cases[] = {
        {GV_ALIGN_CENTER, 0, 84, 115, 44, 55},
        {GV_ALIGN_SOUTH_WEST, 0, 100, 131, 50, 61},
        {GV_ALIGN_NORTH_EAST, 0, 68, 99, 38, 49},
        {GV_ALIGN_BASE_LEFT, 0, 100, 131, 47, 58},
        {GV_ALIGN_CENTER, 90, 94, 105, 34, 65},
        // Past 90 degrees the box keeps a positive size.
        {GV_ALIGN_CENTER, 180, 84, 115, 44, 55},
        {GV_ALIGN_CENTER, 135, 85, 115, 35, 65},
    };
    for (const Case &k : cases) {
        gv_text_align_set(k.align);
        gv_text_angle_set(k.angle);
        int a, b, c, d;
        gv_text_box_get(100, 50, "abcd", &a, &b, &c, &d);
        EXPECT_EQ(a, k.xmin) << k.align << " " << k.angle;
        EXPECT_EQ(b, k.xmax) << k.align << " " << k.angle;
        EXPECT_EQ(c, k.ymin) << k.align << " " << k.angle;
        EXPECT_EQ(d, k.ymax) << k.align << " " << k.angle;
        // Rotation must never yield a box whose minimum exceeds its maximum.
        EXPECT_LE(a, b);
        EXPECT_LE(c, d);
    }
}

TEST_F(GvDraw, FlushClearAndScroll)
{
    // Slot lines from consecutive calls are joined with "; ".
    EXPECT_EQ(calls([] {
                  gv_output_flush();
                  gv_canvas_clear();
              }),
              "flush; clear");
    // A zero shift moves nothing and calls no slot.
    EXPECT_EQ(calls([] { gv_area_scroll(0, 9, 0, 9, 0, 0); }), "");
    EXPECT_EQ(calls([] { gv_area_scroll(0, 9, 0, 9, 2, 3); }), "move 0 9 0 9 2 3");
    config.invert_y = 1;
    open();
    // Under inversion, rows 0..9 become 90..99 and the upward shift 3 becomes -3.
    EXPECT_EQ(calls([] { gv_area_scroll(0, 9, 0, 9, 2, 3); }), "move 0 9 90 99 2 -3");
}

// Every pixel and run the driver received lies inside the clip rectangle 0..9.
bool log_inside_clip()
{
    // Only pixel lines, with two checked coordinates, and line lines, with four, are tested; the
    // sscanf counts skip every other kind of line.
    for (const std::string &line : rec_log) {
        int a, b, c, d;
        if (sscanf(line.c_str(), "pixel %d %d", &a, &b) == 2 && (a < 0 || a > 9 || b < 0 || b > 9))
            return false;
        if (sscanf(line.c_str(), "line %d %d %d %d", &a, &b, &c, &d) == 4 &&
            (a < 0 || a > 9 || b < 0 || b > 9 || c < 0 || c > 9 || d < 0 || d > 9))
            return false;
    }
    return true;
}

TEST_F(GvDraw, SimulatedRectangleClipping)
{
    // With these simulation flags the core clips primitives itself before calling the driver, so
    // the log holds already-clipped output.
    gv_simulation_set(GV_SIM_CLIP_RECT | GV_SIM_MARKER);
    gv_clip_rect_set(0, 9, 0, 9);
    gv_clip_mode_set(GV_CLIP_RECT);
    struct Case {
        const char *what;
        void (*draw)();
        const char *expect;
    } cases[] = {
        {"line in to out", [] { gv_line_draw(5, 5, 20, 5); }, "line 9 5 5 5"},
        {"line across", [] { gv_line_draw(-5, 5, 20, 5); }, "line 0 5 9 5"},
        {"line outside", [] { gv_line_draw(20, 20, 30, 25); }, ""},
        {"pixel outside", [] { gv_pixel_draw(10, 3, 1); }, ""},
        {"pixel inside", [] { gv_pixel_draw(9, 3, 1); }, "pixel 9 3 000001"},
        {"marker outside", [] { gv_marker_draw(-1, 3); }, ""},
        {"box", [] { gv_box_fill(-3, 4, 3, 30); }, "box 0 4 3 9"},
        {"box outside", [] { gv_box_fill(10, 14, 3, 30); }, ""},
        {"box touching", [] { gv_box_fill(-4, 0, 3, 4); }, "box 0 0 3 4"},
        {"rect", [] { gv_rect_draw(5, 20, 5, 20); }, "line 5 9 5 5; line 9 5 5 5"},
        {"text outside", [] { gv_text_draw(50, 50, "x"); }, ""},
    };
    for (const Case &k : cases)
        EXPECT_EQ(calls(k.draw), k.expect) << k.what;
    // Simulating the clip does not stop the mode from being passed on to the driver's record.
    EXPECT_EQ(rec->clip_mode, GV_CLIP_RECT);
    // Arcs, sectors and polygons are drawn by the software renderer within the rectangle.
    for (auto draw : {+[] { gv_arc_draw(5, 5, 8, 8, 0, 360); },
                      +[] { gv_sector_fill(5, 5, 16, 16, 30, 300); },
                      +[] {
                          gv_poly_begin(GV_POLY_FILL);
                          gv_poly_vertex(-5, -5);
                          gv_poly_vertex(20, 0);
                          gv_poly_vertex(5, 20);
                          gv_poly_end();
                      }}) {
        rec_log_clear();
        draw();
        EXPECT_FALSE(rec_log.empty());
        // These shapes reach the driver as pixels or lines, which log_inside_clip can check.
        EXPECT_TRUE(log_inside_clip()) << rec_log_text();
    }
}

TEST_F(GvDraw, SimulatedPolygonClipping)
{
    gv_simulation_set(GV_SIM_CLIP_POLYGON | GV_SIM_MARKER);
    gv_poly_begin(GV_POLY_CLIP);
    gv_poly_vertex(0, 0);
    gv_poly_vertex(9, 0);
    gv_poly_vertex(9, 9);
    gv_poly_vertex(0, 9);
    gv_poly_end();
    // The previous mode, off, is returned, and the driver's record now holds polygon mode.
    EXPECT_EQ(gv_clip_mode_set(GV_CLIP_POLYGON), GV_CLIP_OFF);
    EXPECT_EQ(rec->clip_mode, GV_CLIP_POLYGON);
    rec_log_clear();
    gv_line_draw(-5, 5, 20, 5);
    // A line through the square polygon reaches the driver as one clipped line.
    ASSERT_EQ(rec_log.size(), 1u);
    EXPECT_TRUE(log_inside_clip()) << rec_log_text();
    EXPECT_EQ(calls([] { gv_line_draw(20, 20, 30, 25); }), "");
    EXPECT_EQ(calls([] { gv_pixel_draw(20, 3, 1); }), "");
    EXPECT_EQ(rec->clip_mode, GV_CLIP_POLYGON);
}

} // namespace
