// Round trip: a drawing recorded by the metafile output driver in both encodings and played
// back gives the pixels of the same drawing made directly on an RGB canvas.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "gv/cgm/gv_cgm_play.h"
#include "gv/cgm/gv_cgm_play_state.h"
#include "gv/cgm/gv_cgmw.h"
#include "tests/gv/cgm/cgm_files.h"
#include "tests/gv/rgb_canvas.h"

namespace {

constexpr int W = 200, H = 150;

void drawing()
{
    gv_fg_color_set(0xC02020);
    gv_line_width_set(3);
    gv_line_draw(10, 10, 190, 140);
    gv_fg_color_set(0x2040C0);
    gv_poly_begin(GV_POLY_FILL);
    gv_poly_vertex(20, 100);
    gv_poly_vertex(80, 140);
    gv_poly_vertex(60, 60);
    gv_poly_end();
    gv_line_width_set(1);
    gv_fg_color_set(0x108010);
    gv_poly_begin(GV_POLY_OPEN);
    for (int i = 0; i < 10; i++) gv_poly_vertex(100 + 9 * i, 20 + (i % 2) * 30);
    gv_poly_end();
    gv_box_fill(140, 180, 90, 120);
}

class RoundTrip : public ::testing::TestWithParam<const char *> {};

TEST_P(RoundTrip, PlaysBackTheSamePixels)
{
    std::string path = cgm_test_path(*GetParam() ? "roundtrip.txt.cgm" : "roundtrip.cgm");
    {
        std::string data = path + " " + std::to_string(W) + "x" + std::to_string(H) + GetParam();
        GvCanvasHandle c = gv_canvas_create(gv_cgm_driver_get(), const_cast<char *>(data.c_str()));
        ASSERT_NE(c, nullptr);
        gv_canvas_activate(c);
        drawing();
        gv_canvas_kill(c);
    }
    RgbCanvas direct(W, H), played(W, H);
    gv_canvas_activate(direct.canvas);
    direct.clear();
    drawing();
    gv_canvas_activate(played.canvas);
    played.clear();
    ASSERT_EQ(gv_cgm_play(path.c_str(), 0, W, 0, H), 0);
    int differ = 0, ink = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            ink += direct.at(x, y) != 0xFFFFFF;
            differ += direct.at(x, y) != played.at(x, y);
        }
    EXPECT_GT(ink, 1000);
    // Rounding at the edges of wide lines and polygons may move a few pixels.
    EXPECT_LT(differ, ink / 50) << path;
}

INSTANTIATE_TEST_SUITE_P(Encodings, RoundTrip, ::testing::Values("", " -t"));

// The writer's points (as the driver hands them over) and the player's (as it reads VDC) are
// types of their own in one library: both headers build together.
TEST(RoundTripTypes, WriterAndPlayerPointsAreDistinct)
{
    static_assert(!std::is_same_v<GvCgmwPoint, GvCgmPoint>);
    EXPECT_EQ(sizeof(GvCgmwPoint::x), sizeof(float));
    EXPECT_EQ(sizeof(GvCgmPoint::x), sizeof(double));
}

} // namespace
