// Metafiles made by outside writers play to their end on an RGB canvas, and plotutils' pictures
// agree with its own PNG of the same data. The files are the committed ones in data/, or those
// in CGM_PLAY_DATA when the peer test has made them anew.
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
                         ::testing::Values("gnuplot.cgm", "plotutils_bin.cgm", "plotutils_txt.cgm",
                                           "fig2dev.cgm"));

// Played at the size of plotutils' PNG (the page fills both), the ink of the two pictures is
// compared by plotutils_png_peer.py within a loose tolerance: the fonts differ.
class PlotutilsPng : public ::testing::TestWithParam<const char *> {};

TEST_P(PlotutilsPng, InkAgreesWithTheToolsOwnPng)
{
    const int size = 570;
    RgbCanvas canvas(size, size);
    ASSERT_NE(canvas.canvas, nullptr);
    canvas.clear();
    std::string file = data_dir() + "/" + GetParam() + ".cgm";
    ASSERT_EQ(gv_cgm_play(file.c_str(), 0, size - 1, 0, size - 1), 0);
    // The peer test's files made anew get pictures of their own: both tests may run at once.
    std::string played = std::string(std::getenv("CGM_PLAY_DATA") ? "anew_" : "") + GetParam() +
                         "_played.png";
    ASSERT_TRUE(png_write(played.c_str(), canvas));
    gv_peer_script_expect(CGM_PLAY_SOURCE_DATA "/../plotutils_png_peer.py " + played + " " +
                          data_dir() + "/plotutils.png");
}

INSTANTIATE_TEST_SUITE_P(Encodings, PlotutilsPng,
                         ::testing::Values("plotutils_bin", "plotutils_txt"));

} // namespace
