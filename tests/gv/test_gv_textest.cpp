// The text metrics estimator at 96 dots per inch.
#include <gtest/gtest.h>

#include "gv/gv_textest.h"
#include "tests/gv/rec_canvas.h"

namespace {

// The resolution must be set before open(), which builds the canvas from the config: 96 / 25.4,
// about 3.78 pixels per millimetre, is 96 dpi.
struct GvTextEst : RecCanvas {
    void SetUp() override
    {
        config.res = 96 / 25.4;
        open();
    }
};

TEST_F(GvTextEst, MetricsByFaceAndStyle)
{
    // Expected metrics in whole pixels. At 12 points the em is 16 pixels, so Helvetica's 'A' at 65
    // hundredths of an em is 10.4, measured as 10.
    struct Case {
        int face, style, size;
        int max_width, height, ascent, descent, width_of_A;
    } cases[] = {
        {GV_FACE_SYSTEM, GV_STYLE_PLAIN, 12, 10, 19, 14, 4, 10},
        {GV_FACE_COURIER, GV_STYLE_BOLD, 12, 13, 19, 14, 4, 10},
        {GV_FACE_SYSTEM, GV_STYLE_PLAIN, -16, 10, 19, 14, 4, 10}, // 16 pixels are 12 points
        {GV_FACE_HELVETICA, GV_STYLE_PLAIN, 12, 17, 19, 14, 4, 10},
        {GV_FACE_HELVETICA, GV_STYLE_BOLD_ITALIC, 12, 18, 19, 14, 4, 12},
        {GV_FACE_TIMES, GV_STYLE_ITALIC, 12, 18, 19, 14, 4, 10},
        {GV_FACE_TIMES, GV_STYLE_BOLD, 24, 34, 38, 29, 8, 22},
    };
    for (const Case &k : cases) {
        gv_textest_font_set(k.face, k.style, k.size);
        int mw, h, a, d, w;
        gv_textest_font_metrics(&mw, &h, &a, &d);
        EXPECT_EQ(mw, k.max_width) << k.face << " " << k.style << " " << k.size;
        EXPECT_EQ(h, k.height) << k.size;
        EXPECT_EQ(a, k.ascent) << k.size;
        EXPECT_EQ(d, k.descent) << k.size;
        gv_textest_text_extent("A", &w, nullptr);
        EXPECT_EQ(w, k.width_of_A) << k.face << " " << k.style;
    }
}

TEST_F(GvTextEst, TableRowsAndLatin1)
{
    // 75 points at 96 dpi is 75 x 96 / 72 = 100 pixels, so the returned widths equal the table's
    // hundredths of an em.
    gv_textest_font_set(GV_FACE_HELVETICA, GV_STYLE_PLAIN, 75); // em = 100 pixels
    struct Case {
        // Code 0 has width 0, codes 1 and 127 get the default widths 75 and 80, and 192 measures
        // like 'A'.
        int code, helv, times;
    } cases[] = {{0, 0, 0},    {1, 75, 80},   {127, 75, 80}, {' ', 30, 25}, {'0', 55, 50},
                 {'7', 55, 50}, {'A', 65, 70}, {'I', 25, 35}, {'M', 80, 90}, {'W', 100, 95},
                 {'a', 55, 45}, {'i', 25, 25}, {'m', 85, 75}, {'w', 75, 70}, {192, 65, 70}};
    for (const Case &k : cases) {
        EXPECT_EQ(gv_textest_width_helv(k.code), k.helv) << k.code;
        EXPECT_EQ(gv_textest_width_times(k.code), k.times) << k.code;
    }
    gv_textest_font_set(GV_FACE_TIMES, GV_STYLE_BOLD, 75);
    // The bold rows differ from the plain ones: W is 100 here against 95 in plain Times.
    EXPECT_EQ(gv_textest_width_times('W'), 100);
    EXPECT_EQ(gv_textest_width_times('0'), 55);
    EXPECT_EQ(gv_textest_width_fixed('W'), 60);
    // Codes above 127 are read as unsigned bytes.
    EXPECT_EQ(gv_textest_width_times((char)192), gv_textest_width_times('A'));
}

TEST_F(GvTextEst, ExtentsOfLines)
{
    gv_textest_font_set(GV_FACE_SYSTEM, GV_STYLE_PLAIN, 12);
    int w, h;
    // The widest line, "cde", is 3 x 10 pixels, and the two lines are 19 pixels each, so 38 in
    // all.
    gv_textest_text_extent("ab\ncde", &w, &h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 38);
    // An empty string still counts as one line: width 0, height 19.
    gv_textest_text_extent("", &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 19);
    // Two bytes above 127, measured at 10 pixels each like any System character.
    gv_textest_text_extent("\xC0\xC0", &w, nullptr);
    EXPECT_EQ(w, 20);
    // Another face keeps the width rule of the last known face.
    gv_textest_font_set(GV_FACE_HELVETICA, GV_STYLE_PLAIN, 12);
    // Face 9 keeps Helvetica's widths: 'i' at 25 hundredths of a 16-pixel em is 4.
    gv_textest_font_set(9, GV_STYLE_PLAIN, 12);
    gv_textest_text_extent("i", &w, nullptr);
    EXPECT_EQ(w, 4);
}

} // namespace
