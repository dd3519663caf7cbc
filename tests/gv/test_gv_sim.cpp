// The software renderer on an RGB canvas: line types and widths, markers, arcs and sectors,
// fill styles (hatch, stipple, pattern) and the write modes; attributes come back after every
// primitive.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gv/gv_sim.h"
#include "tests/gv/rec_canvas.h"
#include "tests/gv/rgb_canvas.h"

namespace {

TEST(GvSimLine, LineTypesFollowTheMask) {
    RgbCanvas c(40, 4);
    struct {
        int type;
        const char *row;
    } cases[] = {
        {GV_LINE_CONTINUOUS, "#####################"},
        {GV_LINE_DASHED, "#.....###.....###...."},
        {GV_LINE_DOTTED, "#...#...#...#...#...#"},
    };
    for (auto &k : cases) {
        c.clear();
        gv_line_type_set(k.type);
        gv_line_draw(0, 1, 20, 1);
        EXPECT_EQ(c.row(1, 0, 20), k.row) << k.type;
        EXPECT_EQ(c.inked(), int(std::count(k.row, k.row + 21, '#')));
    }
    // An opaque background draws the gaps in the background colour.
    c.clear();
    gv_line_type_set(GV_LINE_DASHED);
    gv_bg_opacity_set(GV_BG_OPAQUE);
    gv_bg_color_set(0x00FF00);
    gv_line_draw(0, 2, 20, 2);
    EXPECT_EQ(c.at(1, 2), 0x00FF00u);
    EXPECT_EQ(c.at(0, 2), 0x000000u);
}

TEST(GvSimLine, DiagonalAndSteepLines) {
    RgbCanvas c(20, 20);
    gv_line_draw(0, 0, 5, 5);
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(c.at(i, i), 0u);
    EXPECT_EQ(c.inked(), 6);
    c.clear();
    gv_line_draw(3, 15, 1, 2);  // y-major, drawn downward
    EXPECT_EQ(c.inked(), 14);
    EXPECT_EQ(c.at(3, 15), 0u);
    EXPECT_EQ(c.at(1, 2), 0u);
}

// Unclipped lines whose ends lie far off the canvas: the walk only visits the visible steps,
// with the same pixels and dash phase as a walk from the first end.
TEST(GvSimLine, EndsFarOffTheCanvas) {
    RgbCanvas c(64, 48);
    gv_clip_mode_set(GV_CLIP_OFF);
    gv_line_type_set(GV_LINE_DASHED);
    struct {
        int x1, y1, x2, y2;
    } cases[] = {{-3000, -1000, 3000, 1500}, {2900, 40, -3100, 3}, {10, -5000, 50, 4000},
                 {60, 3000, 5, -2500}};
    for (auto &k : cases) {
        c.clear();
        gv_line_draw(k.x1, k.y1, k.x2, k.y2);
        // The reference: the whole walk, every step, keeping the pixels on the canvas.
        std::vector<unsigned char> want(64 * 48);
        long long adx = std::llabs((long long)k.x2 - k.x1), ady = std::llabs((long long)k.y2 - k.y1);
        int sx = k.x2 > k.x1 ? 1 : -1, sy = k.y2 > k.y1 ? 1 : -1;
        unsigned mask = gv_line_type_mask[GV_LINE_DASHED];
        auto put = [&](int x, int y) {
            if ((mask & 1) && x >= 0 && x < 64 && y >= 0 && y < 48) want[size_t(y) * 64 + x] = 1;
        };
        int x = k.x1, y = k.y1;
        put(x, y);
        bool xmajor = adx > ady;
        long long major = xmajor ? adx : ady, minor = xmajor ? ady : adx;
        long long e = xmajor ? adx / 2 : (ady + 1) / 2;
        for (long long i = 0; i < major; ++i) {
            if (xmajor) x += sx; else y += sy;
            e += minor;
            if (e > major) {
                if (xmajor) y += sy; else x += sx;
                e -= major;
            }
            mask = ((mask << 1) | (mask >> 15)) & 0xFFFF;
            put(x, y);
        }
        EXPECT_EQ(c.mask(), want) << k.x1 << "," << k.y1;
    }
    // Ends two billion pixels apart draw at once (the walk was the line's whole length).
    c.clear();
    gv_line_type_set(GV_LINE_CONTINUOUS);
    gv_line_draw(-2000000000, 10, 2000000000, 30);
    EXPECT_GT(c.inked(), 0);
}

TEST(GvSimLine, WideLines) {
    RgbCanvas c(30, 30);
    gv_line_width_set(3);
    gv_line_type_set(GV_LINE_DASHED);  // does not apply to wide lines
    gv_line_draw(5, 10, 15, 10);
    // The quadrilateral (5, 9) (5, 12) (15, 12) (15, 9): rows 9 to 12, columns 5 to 15.
    for (int y = 9; y <= 12; ++y) EXPECT_EQ(c.row(y, 4, 16), ".###########.") << y;
    EXPECT_EQ(c.inked(), 44);
    EXPECT_EQ(gv_line_type_set(-1), GV_LINE_DASHED);
    EXPECT_EQ(gv_line_width_set(-1), 3);
    // Ends that coincide (the line slot, as polylines and markers call it): a width x width
    // square, where the direction is undefined.
    for (int width : {2, 3, 4, 7}) {
        c.clear();
        gv_line_width_set(width);
        gv_sim_line(15, 15, 15, 15);
        EXPECT_EQ(c.inked(), width * width) << width;
        EXPECT_EQ(c.at(15 - width / 2, 15 - width / 2), 0u);
    }
}

TEST(GvSimMarker, SizesAndTypes) {
    RgbCanvas c(30, 30);
    gv_marker_type_set(GV_MARK_PLUS);
    for (int size : {5, 4}) {
        c.clear();
        gv_marker_size_set(size);
        gv_marker_draw(10, 10);
        EXPECT_EQ(c.row(10, 7, 13), ".#####.") << size;
        EXPECT_EQ(c.inked(), 9);
    }
    struct {
        int type;
        int ink;
    } cases[] = {
        {GV_MARK_BOX, 25},         {GV_MARK_HOLLOW_BOX, 16}, {GV_MARK_X, 9},
        {GV_MARK_STAR, 17},        {GV_MARK_HOLLOW_DIAMOND, 8}, {GV_MARK_DIAMOND, 11},
    };
    gv_marker_size_set(5);
    for (auto &k : cases) {
        c.clear();
        gv_marker_type_set(k.type);
        gv_marker_draw(10, 10);
        EXPECT_EQ(c.inked(), k.ink) << k.type;
    }
    // Filled markers are solid whatever the fill style, which is back afterwards.
    c.clear();
    gv_fill_style_set(GV_FILL_HATCH);
    gv_marker_type_set(GV_MARK_DIAMOND);
    gv_marker_draw(10, 10);
    EXPECT_EQ(c.inked(), 11);
    EXPECT_EQ(gv_fill_style_set(-1), GV_FILL_HATCH);
    // Line-drawn markers are continuous and thin.
    c.clear();
    gv_line_type_set(GV_LINE_DOTTED);
    gv_line_width_set(4);
    gv_marker_type_set(GV_MARK_HOLLOW_BOX);
    gv_marker_draw(10, 10);
    EXPECT_EQ(c.inked(), 16);
    EXPECT_EQ(gv_line_type_set(-1), GV_LINE_DOTTED);
    EXPECT_EQ(gv_line_width_set(-1), 4);
}

TEST(GvSimArc, QuadrantsAndDegenerateEllipses) {
    RgbCanvas c(40, 40);
    gv_arc_draw(20, 20, 20, 20, 0, 90);
    int n = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (c.at(x, y) != 0xFFFFFF) {
                EXPECT_GT(x, 20);
                EXPECT_GT(y, 20);
                ++n;
            }
    EXPECT_GT(n, 5);
    c.clear();
    gv_arc_draw(20, 20, 1, 11, 0, 360);  // rx = 0: the column yc - 5 .. yc + 5
    EXPECT_EQ(c.inked(), 11);
    for (int y = 15; y <= 25; ++y) EXPECT_EQ(c.at(20, y), 0u);
    // Angles past 360 normalise: 450 .. 540 is the 90 .. 180 quadrant (57.296 degrees per
    // radian leave the start ray a hair right of the axis, so the axis point is drawn).
    c.clear();
    gv_arc_draw(20, 20, 20, 20, 450, 540);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (c.at(x, y) != 0xFFFFFF) EXPECT_TRUE(x <= 20 && y > 20) << x << "," << y;
    EXPECT_GT(c.inked(), 5);
}

// An arc or sector whose box leaves the int range is not drawn (its points would wrap); one
// that ends just inside stays within its box. An arc plots only the outline points that reach
// the device (and their mirror images): far off it nothing, and one of the widest boxes a few
// per device pixel.
TEST(GvSimArc, BoxesBeyondTheIntRangeAreNotDrawn) {
    RecConfig config;
    GvCanvasHandle canvas = rec_canvas_make(config);
    gv_canvas_activate(canvas);
    gv_simulation_set(GV_SIM_ARC | GV_SIM_SECTOR);
    const struct {
        int xc, yc, w, h;
        bool drawn;
    } cases[] = {{INT_MAX - 5, 50, 200, 200, false}, {50, INT_MIN + 5, 200, 200, false},
                 {INT_MIN + 99, 50, 200, 200, false}, {INT_MAX - 100, 50, 200, 200, false},
                 {50, INT_MIN + 100, 200, 200, false}, {50, 50, INT_MAX - 1, 60, true}};
    for (const auto &k : cases)
        for (bool sector : {false, true}) {
            SCOPED_TRACE(std::to_string(k.xc) + " " + std::to_string(k.yc) + (sector ? " sector" : " arc"));
            rec_log_clear();
            (sector ? gv_sector_fill : gv_arc_draw)(k.xc, k.yc, k.w, k.h, 0, 90);
            int drawn = 0;
            for (const std::string &l : rec_log) {
                long long x, y;
                drawn += l.rfind("pixel", 0) == 0 || l.rfind("line", 0) == 0;
                if (std::sscanf(l.c_str(), "pixel %lld %lld", &x, &y) != 2) continue;
                EXPECT_LE(std::llabs(x - k.xc), k.w / 2);
                EXPECT_LE(std::llabs(y - k.yc), k.h / 2);
            }
            if (sector) {
                EXPECT_EQ(drawn > 0, k.drawn || k.xc == INT_MAX - 100);
            } else if (!k.drawn) {
                EXPECT_EQ(drawn, 0);
            } else {
                EXPECT_GT(drawn, 0);
                EXPECT_LT(drawn, 4 * (config.width + config.height));
            }
        }
    gv_canvas_kill(canvas);
}

// Only the part of an outline that can reach the device is walked: a small canvas showing a
// window of a large arc or sector gets the pixels the whole shape draws there, for windows
// all around the outline (the top, the sides and the turn between) and at the centre.
TEST(GvSimArc, WindowsOfLargeShapesMatchTheWholeShape) {
    const int N = 1101, W = 64, H = 48;
    RgbCanvas whole(N, N), window(W, H);
    const struct {
        int w, h;
        double a1, a2;
    } shapes[] = {{1000, 1000, 0, 360}, {1001, 401, 30, 300}, {401, 1001, 200, 100},
                  {1000, 998, 0, 360},  {1000, 641, 0, 360}, {777, 1000, 0, 360}};
    for (const auto &k : shapes)
        for (bool sector : {false, true}) {
            gv_canvas_activate(whole.canvas);
            whole.clear();
            (sector ? gv_sector_fill : gv_arc_draw)(N / 2, N / 2, k.w, k.h, k.a1, k.a2);
            for (int step = 0; step <= 96; ++step) {
                double t = step * 2 * 3.14159265358979 / 96;
                int ox = step == 96 ? N / 2 - W / 2 : int(N / 2 + k.w / 2 * std::cos(t)) - W / 2;
                int oy = step == 96 ? N / 2 - H / 2 : int(N / 2 + k.h / 2 * std::sin(t)) - H / 2;
                SCOPED_TRACE(std::to_string(k.w) + "x" + std::to_string(k.h) +
                             (sector ? " sector " : " arc ") + std::to_string(ox) + "," +
                             std::to_string(oy));
                gv_canvas_activate(window.canvas);
                window.clear();
                (sector ? gv_sector_fill : gv_arc_draw)(N / 2 - ox, N / 2 - oy, k.w, k.h, k.a1,
                                                        k.a2);
                int differ = 0;
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x)
                        differ += window.at(x, y) != whole.at(ox + x, oy + y);
                EXPECT_EQ(differ, 0);
            }
        }
}

TEST(GvSimSector, WedgesStayInTheirQuadrants) {
    RgbCanvas c(60, 60);
    gv_sector_fill(30, 30, 40, 40, 0, 90);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (c.at(x, y) != 0xFFFFFF) EXPECT_TRUE(x >= 30 && y >= 30) << x << "," << y;
    int quarter = c.inked();
    c.clear();
    gv_sector_fill(30, 30, 40, 40, 0, 360);
    int full = c.inked();
    EXPECT_NEAR(full, 3.14159 * 20.5 * 20.5, 30);
    EXPECT_NEAR(quarter, full / 4.0, 25);
    // The complement, 90 .. 360, is drawn in outside mode.
    c.clear();
    gv_sector_fill(30, 30, 40, 40, 90, 360);
    EXPECT_EQ(c.at(40, 40), 0xFFFFFFu);
    EXPECT_EQ(c.at(20, 20), 0u);
    EXPECT_EQ(c.at(40, 20), 0u);
    EXPECT_NEAR(c.inked() + quarter, full, 45);
    c.clear();
    gv_sector_fill(30, 30, 40, 20, 0, 360);
    EXPECT_NEAR(c.inked(), 3.14159 * 20.5 * 10.5, 30);
    EXPECT_EQ(gv_line_width_set(-1), 1);
}

TEST(GvSimFill, HatchStipplePatternAnchoredToTheDevice) {
    RgbCanvas c(24, 16);
    gv_fill_style_set(GV_FILL_HATCH);
    gv_hatch_set(GV_HATCH_VERTICAL);  // bit 4: column 3 of every 8
    gv_box_fill(3, 10, 0, 3);
    EXPECT_EQ(c.row(0, 0, 11), "...#........");
    gv_hatch_set(GV_HATCH_HORIZONTAL);  // row 3 of every 8
    c.clear();
    gv_box_fill(0, 7, 0, 15);
    EXPECT_EQ(c.row(3, 0, 7), "########");
    EXPECT_EQ(c.row(11, 0, 7), "########");
    EXPECT_EQ(c.inked(), 16);
    // Stipple: zero cells are left with a transparent background, painted with an opaque one.
    const unsigned char stipple[4] = {1, 0, 0, 1};  // 2 x 2, row 0 at the bottom
    gv_stipple_set(2, 2, stipple);
    gv_fill_style_set(GV_FILL_STIPPLE);
    c.clear();
    gv_box_fill(0, 3, 0, 1);
    EXPECT_EQ(c.row(0, 0, 3), "#.#.");
    EXPECT_EQ(c.row(1, 0, 3), ".#.#");
    gv_bg_opacity_set(GV_BG_OPAQUE);
    gv_bg_color_set(0xFF0000);
    gv_box_fill(0, 3, 0, 1);
    EXPECT_EQ(c.at(1, 0), 0xFF0000u);
    EXPECT_EQ(c.at(0, 0), 0u);
    // Pattern: cell x mod w, row y mod h, also left of the origin's tile.
    const GvColor pattern[3] = {0x111111, 0x222222, 0x333333};
    gv_pattern_set(3, 1, pattern);
    gv_fill_style_set(GV_FILL_PATTERN);
    gv_box_fill(4, 9, 5, 5);
    for (int x = 4; x <= 9; ++x) EXPECT_EQ(c.at(x, 5), pattern[x % 3]) << x;
    gv_fill_style_set(GV_FILL_HOLLOW);  // an outline
    gv_bg_color_set(0xFFFFFF);
    c.clear();
    gv_box_fill(0, 23, 0, 15);
    EXPECT_EQ(c.inked(), 2 * 24 + 2 * 14);
}

TEST(GvSimFill, XorTwiceRestoresEveryPrimitive) {
    RgbCanvas c(64, 64);
    gv_fg_color_set(0x3366CC);
    gv_combine_mode_set(GV_COMBINE_XOR);
    auto draw = [] {
        gv_box_fill(2, 20, 2, 20);
        gv_sector_fill(40, 40, 30, 20, 30, 300);
        gv_poly_begin(GV_POLY_FILL);
        gv_poly_vertex(5, 60);
        gv_poly_vertex(30, 40);
        gv_poly_vertex(60, 62);
        gv_poly_end();
        gv_line_draw(0, 0, 63, 50);
        gv_arc_draw(30, 30, 50, 40, 0, 360);
    };
    draw();
    EXPECT_GT(c.inked(), 500);
    draw();
    EXPECT_EQ(c.inked(), 0);
}

}  // namespace
