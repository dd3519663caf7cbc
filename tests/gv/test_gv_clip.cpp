// Clipping and the even-odd scan fill: runs of simple polygons, the rectangle line and box
// clippers, the point-in-polygon rule on edges, lines against a clip polygon (including one
// that meets it in more points than it has edges) and the text pre-clip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gv/gv_clip.h"
#include "tests/gv/rec_canvas.h"
#include "tests/gv/rgb_canvas.h"

namespace {

struct Span {
    int x1, x2, y;
    bool operator==(const Span &o) const { return x1 == o.x1 && x2 == o.x2 && y == o.y; }
};

std::vector<Span> fill(std::vector<int> xs, std::vector<int> ys, int height = 1000) {
    std::vector<Span> runs;
    gv_scan_fill(int(xs.size()), xs.data(), ys.data(), height,
                 [](void *data, int x1, int x2, int y) {
                     static_cast<std::vector<Span> *>(data)->push_back({x1, x2, y});
                 },
                 &runs);
    return runs;
}

std::vector<Span> on_row(const std::vector<Span> &runs, int y) {
    std::vector<Span> r;
    for (const Span &run : runs)
        if (run.y == y) r.push_back(run);
    return r;
}

TEST(GvScanFill, SquareCoversItsTopRow) {
    auto runs = fill({0, 10, 10, 0}, {0, 0, 10, 10});
    ASSERT_EQ(runs.size(), 11u);  // rows 10 down to 0
    for (int y = 0; y <= 10; ++y) EXPECT_EQ(on_row(runs, y), (std::vector<Span>{{0, 10, y}}));
}

TEST(GvScanFill, HorizontalTopEdgeSkipped) {
    auto runs = fill({0, 10, -10}, {0, 10, 10});
    EXPECT_EQ(on_row(runs, 10), (std::vector<Span>{{-10, 10, 10}}));
    EXPECT_EQ(on_row(runs, 5), (std::vector<Span>{{-5, 5, 5}}));
    EXPECT_TRUE(on_row(runs, 0).empty());  // the apex: two equal crossings draw nothing
}

TEST(GvScanFill, LocalMaximumBelowTheTopAddsNothing) {
    // Peaks at (4, 6) and (12, 10) over a base at y = -2.
    auto runs = fill({0, 4, 8, 12, 16, 16, 0}, {0, 6, 0, 10, 0, -2, -2});
    auto row = on_row(runs, 6);
    ASSERT_EQ(row.size(), 1u);
    EXPECT_GE(row[0].x1, 8);
    EXPECT_TRUE(on_row(runs, 10).empty());  // the top apex
    EXPECT_EQ(on_row(runs, 0), (std::vector<Span>{{0, 8, 0}, {8, 16, 0}}));
    EXPECT_TRUE(on_row(runs, -1).empty());  // rows below the device
}

TEST(GvScanFill, RowsOffTheCanvasAreLeftOut) {
    auto runs = fill({-5, 2000000000, 2000000000, -5}, {-100, -100, 2000000000, 2000000000}, 50);
    ASSERT_EQ(runs.size(), 51u);
    EXPECT_EQ(runs.front(), (Span{-5, 2000000000, 50}));
    EXPECT_EQ(runs.back(), (Span{-5, 2000000000, 0}));
}

struct LineCase {
    int x1, y1, x2, y2;
    int visible;
    int ex1, ey1, ex2, ey2;
};

TEST(GvClip, LineAgainstRectangle) {
    const GvClipBox box{0, 10, 0, 10};
    const LineCase cases[] = {
        {5, 5, 20, 5, 1, 10, 5, 5, 5},        // first end inside: ends exchanged
        {-5, 5, 20, 5, 1, 0, 5, 10, 5},       // entry and exit
        {2, 3, 8, 9, 1, 2, 3, 8, 9},          // inside
        {-10, -10, 20, 20, 1, 0, 0, 10, 10},  // through two corners
        {-5, -5, -1, 20, 0, 0, 0, 0, 0},      // left of the box
        {3, -10, 6, 30, 1, 4, 0, 5, 10},      // steep, through bottom and top
        {-4, 14, 14, -4, 1, 0, 10, 10, 0},    // the other diagonal
        {12, 0, 20, 0, 0, 0, 0, 0, 0},
    };
    for (const LineCase &c : cases) {
        int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        ASSERT_EQ(gv_clip_box_line(box, &x1, &y1, &x2, &y2), c.visible);
        if (!c.visible) continue;
        EXPECT_EQ(x1, c.ex1);
        EXPECT_EQ(y1, c.ey1);
        EXPECT_EQ(x2, c.ex2);
        EXPECT_EQ(y2, c.ey2);
    }
}

TEST(GvClip, BoxAgainstRectangle) {
    const GvClipBox box{0, 10, 0, 10};
    int xmin = -5, xmax = 0, ymin = 2, ymax = 20;
    ASSERT_EQ(gv_clip_box_box(box, &xmin, &xmax, &ymin, &ymax), 1);
    EXPECT_EQ(xmin, 0);  // the box's right column is the clip's left: kept
    EXPECT_EQ(xmax, 0);
    EXPECT_EQ(ymax, 10);
    xmin = 11, xmax = 20;
    EXPECT_EQ(gv_clip_box_box(box, &xmin, &xmax, &ymin, &ymax), 0);
}

TEST(GvClip, PointInPolygonEdges) {
    const int xs[] = {0, 10, 10, 0, 0}, ys[] = {0, 0, 10, 10, 0};
    struct {
        int x, y, inside;
    } cases[] = {{5, 5, 1}, {0, 5, 0}, {10, 5, 1}, {-1, 5, 0}, {11, 5, 0}, {5, 11, 0}, {5, -1, 0}};
    for (auto &c : cases)
        EXPECT_EQ(gv_polygon_contains(xs, ys, 5, c.x, c.y), c.inside) << c.x << "," << c.y;
    // A concave polygon: the notch (4..6 wide, from the top down to y = 5) is outside.
    const int cx[] = {0, 10, 10, 6, 5, 4, 0, 0}, cy[] = {0, 0, 10, 10, 5, 10, 10, 0};
    EXPECT_EQ(gv_polygon_contains(cx, cy, 8, 5, 8), 0);
    EXPECT_EQ(gv_polygon_contains(cx, cy, 8, 5, 3), 1);
    EXPECT_EQ(gv_polygon_contains(cx, cy, 8, 2, 8), 1);
}

// A clip polygon whose top runs along y = 10 in 20 one-pixel edges: a line along that row
// meets it in two points per edge, far more than the polygon has points.
struct Comb {
    std::vector<int> xs{0, 20}, ys{0, 0};
    Comb() {
        for (int x = 20; x >= 0; --x) xs.push_back(x), ys.push_back(10);
        xs.push_back(0), ys.push_back(0);
    }
    int count() const { return int(xs.size()); }
};

TEST(GvClip, LineAlongManyEdgesNeedsThreePointsPerEdge) {
    Comb comb;
    std::vector<int> px(size_t(gv_polygon_points_cap(comb.count()))), py(px.size());
    int m = gv_polygon_line_points(comb.xs.data(), comb.ys.data(), comb.count(), -5, 10, 25, 10,
                                   px.data(), py.data());
    EXPECT_GT(m, comb.count());
    EXPECT_LE(m, int(px.size()));
    EXPECT_EQ(px.front(), -5);
    EXPECT_EQ(px[m - 1], 25);
    // A line crossing the polygon: entry and exit with the ends.
    m = gv_polygon_line_points(comb.xs.data(), comb.ys.data(), comb.count(), -5, 4, 25, 4,
                               px.data(), py.data());
    ASSERT_EQ(m, 4);
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[2], 20);
}

TEST(GvClip, FillThroughTheCombPolygon) {
    RgbCanvas c(30, 20);
    Comb comb;
    gv_poly_begin(GV_POLY_CLIP);
    for (int i = 0; i + 1 < comb.count(); ++i) gv_poly_vertex(comb.xs[i], comb.ys[i]);
    gv_poly_end();
    gv_clip_mode_set(GV_CLIP_POLYGON);
    gv_fg_color_set(0x0000FF);
    gv_box_fill(0, 29, 0, 19);
    EXPECT_EQ(c.row(10, 0, 29), std::string(21, '#') + std::string(9, '.'));
    EXPECT_EQ(c.row(5, 0, 29), std::string(21, '#') + std::string(9, '.'));
    EXPECT_EQ(c.row(11, 0, 29), std::string(30, '.'));
    EXPECT_EQ(c.inked(), 21 * 11);
    // Lines are clipped by the polygon too.
    c.clear();
    gv_line_draw(-5, 3, 40, 3);
    EXPECT_EQ(c.row(3, 0, 29), std::string(21, '#') + std::string(9, '.'));
}

TEST(GvClip, RectangleClipOnFillsLinesAndArcs) {
    RgbCanvas c(40, 40);
    gv_clip_rect_set(10, 29, 10, 29);
    gv_clip_mode_set(GV_CLIP_RECT);
    gv_box_fill(0, 39, 0, 39);
    EXPECT_EQ(c.inked(), 400);
    c.clear();
    gv_line_draw(0, 0, 39, 39);
    EXPECT_EQ(c.inked(), 20);
    c.clear();
    gv_arc_draw(20, 20, 24, 24, 0, 360);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (c.at(x, y) != 0xFFFFFF) EXPECT_TRUE(x >= 10 && x <= 29 && y >= 10 && y <= 29);
    EXPECT_GT(c.inked(), 0);
}

}  // namespace

// The text pre-clip on a driver with its own text (8 pixels a character, 12 a line, descent 3):
// texts inside are drawn whole, outside not at all, across an edge from the first or up to the
// last character that fits.
namespace {

struct GvTextClip : RecCanvas {
    void SetUp() override {
        RecCanvas::SetUp();
        gv_simulation_set(GV_SIM_CLIP_RECT);
        gv_clip_rect_set(20, 99, 0, 99);
        gv_clip_mode_set(GV_CLIP_RECT);
        rec_log_clear();
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const std::string &line : rec_log)
            if (line.rfind("text ", 0) == 0) t.push_back(line);
        return t;
    }
};

TEST_F(GvTextClip, CutsAtTheClipEdges) {
    struct {
        int x, y;
        const char *text, *drawn;
    } cases[] = {
        {40, 50, "ABCD", "text 40 50 ABCD"},
        {200, 50, "AB", nullptr},
        {40, 120, "AB", nullptr},
        {4, 50, "ABCDEFGH", "text 20 47 CDEFGH"},
        {60, 50, "ABCDEFGH", "text 99 47 ABCDE"},
        {0, 50, "ABCDEFGHIJKLMNOP", "text 95 47 DEFGHIJKL"},  // left first, then right
        {30, 95, "AB", nullptr},                               // across ymax only
    };
    for (auto &c : cases) {
        rec_log_clear();
        gv_text_draw(c.x, c.y, c.text);
        std::vector<std::string> drawn = texts();
        if (!c.drawn) {
            EXPECT_TRUE(drawn.empty()) << c.text << ": " << rec_log_text();
            continue;
        }
        ASSERT_EQ(drawn.size(), 1u) << c.text << ": " << rec_log_text();
        EXPECT_EQ(drawn[0], c.drawn);
        EXPECT_EQ(gv_text_align_set(-1), GV_ALIGN_BASE_LEFT);
        EXPECT_EQ(gv_clip_mode_set(-1), GV_CLIP_RECT);
    }
}

}  // namespace
