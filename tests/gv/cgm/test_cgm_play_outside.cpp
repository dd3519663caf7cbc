// Metafiles made by outside writers play to their end on an RGB canvas, and their pictures agree
// with the making tool's own PNG of the same picture. The files are the committed ones in data/,
// or those in CGM_PLAY_DATA when the peer test has made them anew.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gv/cgm/gv_cgm_play.h"
#include "tests/gv/png_write.h"
#include "tests/gv/peer_script.h"
#include "tests/gv/rgb_canvas.h"

namespace {

double furthest;

int on_progress(GvContextCell context, ...)
{
    va_list args;
    va_start(args, context);
    double percent = va_arg(args, double);
    va_end(args);
    if (percent > furthest) furthest = percent;
    return 0;
}

std::string data_dir()
{
    const char *dir = std::getenv("CGM_PLAY_DATA");
    return dir ? dir : CGM_PLAY_SOURCE_DATA;
}

class Outside : public ::testing::TestWithParam<const char *> {};

TEST_P(Outside, PlaysToItsEnd)
{
    RgbCanvas canvas(400, 300);
    ASSERT_NE(canvas.canvas, nullptr);
    canvas.clear();
    furthest = 0;
    gv_context_callback_set(gv_cgm_driver_get(), GV_CGM_CB_PROGRESS, on_progress);
    std::string file = data_dir() + "/" + GetParam();
    EXPECT_EQ(gv_cgm_play(file.c_str(), 0, 399, 0, 299), 0);
    gv_context_callback_set(gv_cgm_driver_get(), GV_CGM_CB_PROGRESS, nullptr);
    EXPECT_GE(furthest, 99.0) << file;
    EXPECT_GT(canvas.inked(), 200) << file;
}

INSTANTIATE_TEST_SUITE_P(Files, Outside,
                         ::testing::Values("gnuplot.cgm", "gnuplot_lines.cgm", "plotutils_bin.cgm",
                                           "plotutils_txt.cgm", "pic2plot_bin.cgm",
                                           "pic2plot_txt.cgm", "fig2dev.cgm",
                                           "fig2dev_arcs.cgm"));

struct ToolPng {
    const char *cgm, *png;
    int width, height; // the PNG's
    const char *limits; // other limits of the ink check
};

// Played at the size of the tool's PNG (the picture fills both), the ink of the two pictures is
// compared by outside_png_peer.py within a loose tolerance: the fonts differ.
class OutsidePng : public ::testing::TestWithParam<ToolPng> {};

TEST_P(OutsidePng, InkAgreesWithTheToolsOwnPng)
{
    const ToolPng &t = GetParam();
    RgbCanvas canvas(t.width, t.height);
    ASSERT_NE(canvas.canvas, nullptr);
    canvas.clear();
    std::string file = data_dir() + "/" + t.cgm;
    ASSERT_EQ(gv_cgm_play(file.c_str(), 0, t.width - 1, 0, t.height - 1), 0);
    // The peer test's files made anew get pictures of their own: both tests may run at once.
    std::string played = std::string(std::getenv("CGM_PLAY_DATA") ? "anew_" : "") + t.cgm +
                         "_played.png";
    ASSERT_TRUE(png_write(played.c_str(), canvas));
    gv_peer_script_expect(CGM_PLAY_SOURCE_DATA "/../outside_png_peer.py " + played + " " +
                          data_dir() + "/" + t.png + " " + t.limits);
}

// pic2plot's spline is a POLYBEZIER, passed over: its ink is missing from the played picture.
// gnuplot's metafile lines are wider than its PNG's, which lowers the overlap of the masks.
// fig2dev's colours are probed on the four corners of its rounded box (arcs about a centre in
// the line colour, which is not the fill colour), the red three-point arc and the green polyline;
// its ellipse is not: the player draws an ellipse's outline in the fill colour, fig2dev in the
// edge colour.
INSTANTIATE_TEST_SUITE_P(
    Tools, OutsidePng,
    ::testing::Values(ToolPng{"plotutils_bin.cgm", "plotutils.png", 570, 570, ""},
                      ToolPng{"plotutils_txt.cgm", "plotutils.png", 570, 570, ""},
                      ToolPng{"pic2plot_bin.cgm", "pic2plot.png", 570, 570, ""},
                      ToolPng{"pic2plot_txt.cgm", "pic2plot.png", 570, 570, ""},
                      ToolPng{"fig2dev_arcs.cgm", "fig2dev_arcs.png", 405, 205,
                              "probe=4,4 probe=240,4 probe=240,120 probe=3,121 probe=42,194 "
                              "probe=361,202"},
                      ToolPng{"gnuplot_lines.cgm", "gnuplot_lines.png", 693, 500, "iou=0.6"}),
    [](const ::testing::TestParamInfo<ToolPng> &info) {
        std::string name = info.param.cgm;
        return name.substr(0, name.find('.'));
    });

} // namespace
