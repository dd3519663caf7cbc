// Stroke-font text: point lists of built-in and file glyphs, scaled, turned, aligned and
// transformed, checked as the vertex lists the canvas receives; measuring, boxes, the world
// twins, font files found in GVDIR, and malformed font files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>

#include "gv/gv.h"
#include "gv/vectortext.h"
#include "tests/gv/rec_canvas.h"

namespace {

// The vertex lists logged since the last clear, one "x,y x,y ..." per stroke.
std::vector<std::string> strokes() {
    std::vector<std::string> out;
    for (const std::string &l : rec_log)
        if (l.rfind("vertices 1 ", 0) == 0) out.push_back(l.substr(11));
    return out;
}

std::string font_dir() {
    const char *d = std::getenv("GVDIR");
    return d ? d : ".";
}

std::string font_file(const std::string &name, const std::string &text) {
    ::mkdir(font_dir().c_str(), 0755);
    std::string path = font_dir() + "/" + name;
    std::ofstream(path) << text;
    return path;
}

// A small font: glyph 'V' (advance 10) of two strokes, glyph 'I' defined twice.
const char *kSmall = "Tiny strokes\n10 10 5 -2\n"
                     "86 10 5 3\nm 0 10\nl 5 0\nl 10 10\n"
                     "73 4 2 1\nm 9 9\n"
                     "73 4 2 2\nm 2 0\nl 2 10\n";

struct VText : RecCanvas {
    void SetUp() override {
        RecCanvas::SetUp();
        gv_text_align_set(GV_ALIGN_BASE_LEFT);
        gv_vfont_select(nullptr);
    }
};

TEST_F(VText, BuiltinGlyphsAtDefaultScale) {
    gv_vtext_line_draw(10, 20, "A1");
    // A advances 19 + 1: the digit starts at x 30.
    EXPECT_EQ(strokes(), (std::vector<std::string>{"26,20 18,41 10,20", "13,27 23,27",
                                                   "30,37 32,38 35,41 35,20"}));
    int w = 0, h = 0;
    gv_vtext_extent_get("AA", &w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 28);
    EXPECT_STREQ(gv_vfont_select(nullptr)->font_name, "Simplex II");
}

TEST_F(VText, CharSizeScalesAndQueries) {
    EXPECT_EQ(gv_vchar_size_set(56), 28);
    EXPECT_EQ(gv_vchar_size_set(-1), 56);
    gv_vtext_line_draw(0, 0, "1");
    EXPECT_EQ(strokes(), (std::vector<std::string>{"0,34 4,36 10,42 10,0"}));
    rec_log_clear();
    gv_vtext_size_set(100, 14, "AA"); // x scale 100 / 40, y scale 14 / 28
    gv_vtext_line_draw(0, 0, "A");
    EXPECT_EQ(strokes()[0], "40,0 20,10 0,0");
}

// Alignment moves the baseline start: centre is W xs / 2 left and (28 - 7) / 2 ys down.
TEST_F(VText, AlignmentOffsets) {
    gv_vchar_size_set(56);
    struct Case {
        int align;
        const char *first; // first vertex of "1" drawn at (100, 100)
    } cases[] = {{GV_ALIGN_CENTER, "85,113"},    {GV_ALIGN_BASE_LEFT, "100,134"},
                 {GV_ALIGN_BASE_RIGHT, "70,134"}, {GV_ALIGN_NORTH_WEST, "100,78"},
                 {GV_ALIGN_SOUTH_EAST, "70,148"}, {GV_ALIGN_NORTH, "85,78"}};
    for (const Case &k : cases) {
        rec_log_clear();
        gv_text_align_set(k.align);
        gv_vtext_line_draw(100, 100, "1");
        ASSERT_FALSE(strokes().empty());
        EXPECT_EQ(strokes()[0].substr(0, strokes()[0].find(' ')), k.first) << k.align;
    }
}

TEST_F(VText, DirectionTurnsTheTextAndEqualPointsAreIgnored) {
    gv_vtext_direction_set(0, 0, 0, 10); // upwards: (a, b) becomes (-b, a)
    gv_vtext_direction_set(3, 3, 3, 3);
    gv_vtext_line_draw(50, 50, "1");
    EXPECT_EQ(strokes(), (std::vector<std::string>{"33,50 32,52 29,55 50,55"}));
    int c[8];
    gv_vtext_bounds_get(0, 0, "1", c);
    EXPECT_EQ(std::vector<int>(c, c + 8), (std::vector<int>{7, 0, 7, 15, -21, 15, -21, 0}));
}

TEST_F(VText, TransformAppliesToEveryPoint) {
    const double shift[6] = {1, 0, 5, 0, 2, -3}; // x + 5, 2 y - 3
    const double *prev = gv_vtext_transform_set(shift);
    EXPECT_EQ(std::vector<double>(prev, prev + 6), (std::vector<double>{1, 0, 0, 0, 1, 0}));
    gv_vtext_line_draw(0, 0, "1");
    EXPECT_EQ(strokes(), (std::vector<std::string>{"5,31 7,33 10,39 10,-3"}));
    prev = gv_vtext_transform_set(nullptr);
    EXPECT_EQ(std::vector<double>(prev, prev + 6), std::vector<double>(shift, shift + 6));
    int c[8];
    gv_vtext_bounds_get(0, 0, "A", c);
    EXPECT_EQ(std::vector<int>(c, c + 8), (std::vector<int>{0, -7, 20, -7, 20, 21, 0, 21}));
}

// A three-line text aligned south starts two line heights (28 + 1 + 7) above the point.
TEST_F(VText, SeveralLines) {
    gv_text_align_set(GV_ALIGN_SOUTH_WEST);
    gv_vtext_draw(0, 0, "1\n1\n1");
    EXPECT_EQ(strokes(), (std::vector<std::string>{"0,96 2,97 5,100 5,79", "0,60 2,61 5,64 5,43",
                                                   "0,24 2,25 5,28 5,7"}));
    rec_log_clear();
    gv_vtext_draw(0, 0, std::string(500, '1').c_str());
    EXPECT_TRUE(strokes().empty());
}

// Byte 130 draws the glyph at position 39 (a quote) and advances by its own advance.
TEST_F(VText, CharacterMap) {
    EXPECT_EQ(gv_vfont_charmap[130], 39);
    EXPECT_EQ(gv_vfont_charmap[131], 159);
    EXPECT_EQ(gv_vfont_charmap[0xE9], 130); // e acute
    EXPECT_EQ(gv_vfont_charmap[0xC4], 142);
    gv_vtext_line_draw(0, 0, "\x82" "1");
    auto s = strokes();
    ASSERT_EQ(s.size(), 2u);
    const signed char *quote = gv_vfont_builtin[39].points;
    EXPECT_EQ(s[0].substr(0, s[0].find(' ')), std::to_string(quote[1]) + "," + std::to_string(quote[2]));
    int x = gv_vfont_builtin[130].advance + 1;
    EXPECT_EQ(s[1].substr(0, s[1].find(' ')), std::to_string(x) + ",17");
}

TEST_F(VText, WorldTwinsKeepFractions) {
    EXPECT_DOUBLE_EQ(gv_wd_vchar_size_set(10.0), 28.0);
    double w = 0, h = 0;
    gv_wd_vtext_extent_get("A", &w, &h);
    EXPECT_DOUBLE_EQ(w, 20 * 10.0 / 28);
    EXPECT_DOUBLE_EQ(h, 10.0);
    double c[8];
    gv_wd_vtext_bounds_get(1.5, 0, "A", c);
    EXPECT_DOUBLE_EQ(c[0], 1.5);
    EXPECT_DOUBLE_EQ(c[1], -7 * 10.0 / 28);
    EXPECT_DOUBLE_EQ(c[2], 1.5 + 20 * 10.0 / 28);
    EXPECT_DOUBLE_EQ(c[5], -2.5 + 10.0);
    int iw = 0;
    gv_vtext_extent_get("A", &iw, nullptr);
    EXPECT_EQ(iw, 7); // the pixel twin truncates
}

// World strokes go to the world vertex call, one open list per stroke.
TEST_F(VText, WorldStrokesReachTheWorldVertexSlot) {
    config.world_slots = true;
    open();
    gv_wd_vtext_line_draw(10.5, 20.25, "A1");
    std::vector<std::string> lists;
    for (const std::string &l : rec_log)
        if (l.rfind("wd_vertices", 0) == 0) lists.push_back(l);
    EXPECT_EQ(lists, (std::vector<std::string>{"wd_vertices 1 3", "wd_vertices 1 2", "wd_vertices 1 4"}));
}

TEST_F(VText, FontFileFoundInGvdirAndLoadedOnce) {
    std::string path = font_file("tiny.vf", kSmall);
    GvVectorText *vt = gv_vfont_select("tiny.vf");
    ASSERT_NE(vt, nullptr);
    EXPECT_STREQ(vt->font_name, "Tiny strokes");
    EXPECT_EQ(vt->cell_height, 10);
    EXPECT_EQ(vt->bottom, -2);
    gv_vchar_size_set(20);
    gv_vtext_line_draw(0, 0, "VIA");
    // V: two strokes (m starts each); I: its last record; A: none in this font.
    EXPECT_EQ(strokes(), (std::vector<std::string>{"0,20 10,0 20,20", "26,0 26,20"}));
    std::remove(path.c_str());
    EXPECT_EQ(gv_vfont_select("tiny.vf"), vt); // same name: not read again
    int w = 0;
    gv_vtext_extent_get("VIA", &w, nullptr);
    EXPECT_EQ(w, (11 + 5 + 1) * 2);
    font_file("numbers.vf", "12 10 6 -2\n65 7 3 1\nl 1 2\n");
    ASSERT_NE(gv_vfont_select("numbers.vf"), nullptr);
    EXPECT_STREQ(vt->font_name, "Unknown");
    EXPECT_EQ(gv_vfont_select("missing.vf"), nullptr);
    EXPECT_STREQ(vt->font_name, "Simplex II");
    EXPECT_STREQ(vt->file_name, "");
}

// Sums of advances over long texts and pens far beyond the int range: extents and pixel
// vertices stop at the int range's edge, world extents keep the whole sum.
TEST_F(VText, LongTextsAndLargeScalesStayWithinInts) {
    font_file("wide.vf", "x\n1 1 0 0\n65 32767 0 2\nm 0 0\nl 1 1\n");
    ASSERT_NE(gv_vfont_select("wide.vf"), nullptr);
    std::string text(70000, 'A'); // 70000 x 32768 units
    int w = 0, h = 0;
    gv_vtext_extent_get(text.c_str(), &w, &h);
    EXPECT_EQ(w, INT_MAX);
    EXPECT_EQ(h, 1);
    double ww = 0;
    gv_wd_vtext_extent_get(text.c_str(), &ww, nullptr);
    EXPECT_DOUBLE_EQ(ww, 70000.0 * 32768);
    gv_vchar_size_set(100000); // 3.3e9 pixels an advance
    gv_vtext_line_draw(0, 0, "AAA");
    EXPECT_EQ(strokes(), (std::vector<std::string>{"0,0 100000,100000", "2147483647,0 2147483647,100000",
                                                   "2147483647,0 2147483647,100000"}));
    int c[8];
    gv_vtext_bounds_get(0, 0, "AAA", c);
    EXPECT_EQ(std::vector<int>(c, c + 8), (std::vector<int>{0, 0, INT_MAX, 0, INT_MAX, 100000, 0, 100000}));
    EXPECT_EQ(gv_vchar_size_set(-1), 100000);
    gv_wd_vchar_size_set(-1e300); // a height beyond the int range on the pixel side
    EXPECT_EQ(gv_vchar_size_set(-1), INT_MIN);
}

// Malformed files fail the parse: the built-in font stays, nothing of the file is drawn.
TEST_F(VText, MalformedFontFilesFail) {
    const char *bad[] = {
        "x\n10 10 5 -2\n256 10 5 1\nm 1 1\n",       // code above 255
        "x\n10 10 5 -2\n-1 10 5 1\nm 1 1\n",        // negative code
        "x\n10 10 5 -2\n65 10 5 -1\n",              // negative point count
        "x\n10 10 5 -2\n65 10 5 2000000000\nm 1 1\n", // huge point count
        "x\n0 10 5 -2\n65 10 5 1\nm 1 1\n",         // zero cell height
        "x\n10 10 5 -2\n65 10 5 3\nm 1 1\nl 2\n",   // point line cut short
        "name only\n",                              // no metrics
        "big\n10 10 5 -2\n65 2147483647 5 1\nm 1 1\n", // advance beyond 32767 units
        "x\n10 10 5 -2\n65 10 -40000 1\nm 1 1\n",      // centre beyond
        "x\n2147483647 0 0 -5\n65 1 0 1\nm 1 1\n",     // cell height beyond
        "x\n10 10 5 -32768\n65 1 0 1\nm 1 1\n",        // bottom beyond
        "x\n1 1 1 0\n65 500000000 0 1\nm 1 1\n",       // a pen of 5e8 units
        "x\n10 10 5 -2\n65 10 5 1\nm 128 1\n",         // point beyond a signed byte
        "x\n10 10 5 -2\n65 10 5 1\nm 1 -129\n",
    };
    int n = 0;
    for (const char *text : bad) {
        std::string name = "bad" + std::to_string(n++) + ".vf";
        font_file(name, text);
        EXPECT_EQ(gv_vfont_select(name.c_str()), nullptr) << name;
        rec_log_clear();
        gv_vtext_line_draw(0, 0, "A");
        EXPECT_EQ(strokes(), (std::vector<std::string>{"16,0 8,21 0,0", "3,7 13,7"})) << name;
    }
    // The limits themselves are sound.
    font_file("edge.vf", "x\n32767 32767 -32767 -32767\n65 32767 -32767 1\nm -128 127\n");
    EXPECT_NE(gv_vfont_select("edge.vf"), nullptr);
    // A file name longer than the state holds fails cleanly.
    EXPECT_EQ(gv_vfont_select(std::string(2000, 'f').c_str()), nullptr);
    // A name line longer than 255 characters is cut.
    font_file("long.vf", std::string(300, 'n') + "\n10 10 5 -2\n");
    GvVectorText *vt = gv_vfont_select("long.vf");
    ASSERT_NE(vt, nullptr);
    EXPECT_EQ(std::string(vt->font_name), std::string(255, 'n'));
}

}  // namespace
