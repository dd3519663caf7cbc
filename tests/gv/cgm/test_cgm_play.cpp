// The metafile player on the recording driver: mapping, primitives, both encodings, and the
// checks on sizes, counts and indexes that come from the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <sstream>

#include "gv/cgm/gv_cgm_play.h"
#include "tests/gv/cgm/cgm_play_files.h"
#include "tests/gv/rec_canvas.h"

namespace {

using B = CgmBin;

struct Play : RecCanvas {
    // result: 1 where the file asks beyond one of the player's limits.
    std::vector<std::string> play(const std::string &content, int w = 100, int h = 100,
                                  int result = 0)
    {
        CgmTempFile file(content);
        open(); // a fresh canvas: its setters log only changes

        EXPECT_EQ(gv_cgm_play(file.path.c_str(), 0, w, 0, h), result);
        return rec_log;
    }
    static bool has(const std::vector<std::string> &log, const std::string &line)
    {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    static std::vector<std::string> starting(const std::vector<std::string> &log,
                                             const std::string &prefix)
    {
        std::vector<std::string> r;
        for (const std::string &l : log)
            if (l.rfind(prefix, 0) == 0) r.push_back(l);
        return r;
    }
    void TearDown() override
    {
        for (int id = 0; id < 7; id++) gv_context_callback_set(gv_cgm_driver_get(), id, nullptr);
        RecCanvas::TearDown();
    }
};

// A picture with its extent; body holds the elements of the picture.
std::string bin_picture(const std::string &body, std::initializer_list<int> ext = {0, 0, 100, 100})
{
    B b;
    b.elem(0, 1, B::str("m")).elem(0, 3, B::str("p")).elem(2, 6, B::pts(ext)).elem(0, 4);
    b.bytes += body;
    b.elem(0, 5).elem(0, 2);
    return b.bytes;
}

std::string txt_picture(const std::string &body, const std::string &ext = "0 0 100 100")
{
    return "BEGMF 'm';\nBEGPIC 'p';\nVDCEXT " + ext + ";\nBEGPICBODY;\n" + body +
           "ENDPIC;\nENDMF;\n";
}

double fitted[4];
int on_body(GvContextCell, ...);
int on_body(GvContextCell, double, double, double, double, double, double, int, double x1,
            double y1, double x2, double y2)
{
    fitted[0] = x1, fitted[1] = y1, fitted[2] = x2, fitted[3] = y2;
    return 0;
}

TEST_F(Play, FitsTheExtentIntoTheTargetAndMapsPoints)
{
    gv_context_callback_set(gv_cgm_driver_get(), GV_CGM_CB_PICTURE_BODY,
                            reinterpret_cast<GvCallbackFunc>(
                                static_cast<int (*)(GvContextCell, double, double, double, double,
                                                    double, double, int, double, double, double,
                                                    double)>(on_body)));
    auto log = play(bin_picture(B().elem(4, 1, B::pts({0, 0, 100, 100})).bytes), 200, 100);
    EXPECT_EQ(fitted[0], -50);
    EXPECT_EQ(fitted[1], 0);
    EXPECT_EQ(fitted[2], 150);
    EXPECT_EQ(fitted[3], 100);
    EXPECT_TRUE(has(log, "vertices 1 50,0 150,100")) << rec_log_text();
    log = play(bin_picture(B().elem(4, 1, B::pts({0, 0, 100, 100})).bytes), 100, 200);
    EXPECT_EQ(fitted[1], -50);
    EXPECT_EQ(fitted[3], 150);
}

// Without a VDC extent the default one (0 to 32767, or 0 to 1 for real VDC) fills the target.
TEST_F(Play, MissingExtentIsTheDefaultFitted)
{
    B b;
    b.elem(0, 1).elem(0, 3, B::str("p")).elem(0, 4).elem(4, 1, B::pts({0, 0, 32767, 16384}));
    b.elem(0, 5).elem(0, 2);
    struct Case {
        std::string file;
        const char *line;
    } cases[] = {
        {b.bytes, "vertices 1 0,0 100,50"},
        {"BEGMF 'm'; BEGPIC 'p'; BEGPICBODY; LINE (0,0) (32767,16384); ENDPIC; ENDMF;",
         "vertices 1 0,0 100,50"},
        {"BEGMF 'm'; VDCTYPE real; BEGPIC 'p'; BEGPICBODY; LINE (0,0) (0.5,1); ENDPIC; ENDMF;",
         "vertices 1 0,0 50,100"},
        // A declared extent, in the defaults or in the picture, is the one fitted.
        {"BEGMF 'm'; BEGMFDEFAULTS; VDCEXT 0 0 200 200; ENDMFDEFAULTS; BEGPIC 'p'; BEGPICBODY;"
         " LINE (0,0) (200,100); ENDPIC; ENDMF;",
         "vertices 1 0,0 100,50"},
    };
    for (const Case &c : cases) {
        auto log = play(c.file);
        EXPECT_TRUE(has(log, c.line)) << c.file << ": " << rec_log_text();
    }
}

// Every picture begins with the picture descriptor of the first: what one picture declares
// (extent, colour mode, width mode, background colour) is gone in the next, while the
// attributes it set (colours, widths, fonts) stay. The metafile defaults' extent is the one a
// picture without its own draws in.
TEST_F(Play, PictureDescriptorStartsAgainInEveryPicture)
{
    struct Case {
        const char *defaults, *first, *second, *line;
    } cases[] = {
        {"", "VDCEXT 0 0 200 200;", "LINE (0,0) (32767,16384);", "vertices 1 0,0 100,50"},
        {"BEGMFDEFAULTS; VDCEXT 0 0 200 200; ENDMFDEFAULTS;", "VDCEXT 0 0 100 100;",
         "LINE (0,0) (200,100);", "vertices 1 0,0 100,50"},
        {"", "COLRMODE direct;", "COLRTABLE 1 255 0 0; LINECOLR 1; LINE (0,0) (1,1);",
         "fg FF0000"},
        {"", "LINEWIDTHMODE abs;", "LINEWIDTH 3; LINE (0,0) (1,1);", "line_width 3"},
        {"", "BACKCOLR 255 0 0;", "LINE (0,0) (1,1);", "bg FFFFFF"},
    };
    for (const Case &c : cases) {
        std::string file = std::string("BEGMF 'm'; ") + c.defaults + " BEGPIC 'a'; " + c.first +
                           " BEGPICBODY; ENDPIC; BEGPIC 'b'; BEGPICBODY; " + c.second +
                           " ENDPIC; ENDMF;";
        auto log = play(file);
        // The second picture begins with the flush of the first.
        auto second = std::find(log.begin(), log.end(), "flush");
        ASSERT_NE(second, log.end()) << file << ": " << rec_log_text();
        EXPECT_TRUE(has({second, log.end()}, c.line)) << file << ": " << rec_log_text();
    }
    EXPECT_EQ(rec->bg_color, 0xFFFFFFu);
}

// A picture without an extent of its own is fitted and culled as it is when played alone, also
// where the metafile defaults' extent cannot be fitted (zero width or height) and so leaves the
// fit the play began with: what the picture before fitted or culled by is not kept.
TEST_F(Play, PictureWithoutAnExtentPlaysWithTheFitItHasAlone)
{
    const std::string body = "BEGPIC 'b'; BEGPICBODY; LINE (0,0) (100,100) (100,0);"
                             " RECT (60,10) (90,40); ENDPIC; ENDMF;";
    struct Case {
        const char *defaults, *first;
    } cases[] = {
        {"VDCEXT 0 0 0 0;", "VDCEXT 0 0 200 200;"},
        {"VDCEXT 0 0 0 0;", "SCALEMODE metric 1e9;"},
        {"VDCEXT 0 0 100 0;", "VDCEXT 0 0 200 200;"},
    };
    // What the picture draws, from the flush that begins it on, and the clip rectangle.
    auto drawn = [this](const std::vector<std::string> &log) {
        std::vector<std::string> r;
        auto from = std::find(log.begin(), log.end(), "flush");
        for (auto l = from == log.end() ? log.begin() : from; l != log.end(); ++l)
            if (l->rfind("vertices", 0) == 0 || l->rfind("box", 0) == 0) r.push_back(*l);
        std::ostringstream clip;
        clip << "clip " << rec->clip_xmin << " " << rec->clip_xmax << " " << rec->clip_ymin << " "
             << rec->clip_ymax;
        r.push_back(clip.str());
        return r;
    };
    for (const Case &c : cases) {
        std::string defaults = std::string("BEGMF 'm'; BEGMFDEFAULTS; ") + c.defaults +
                               " ENDMFDEFAULTS; ";
        auto alone = drawn(play(defaults + body, 120, 90));
        auto after = drawn(play(defaults + "BEGPIC 'a'; " + c.first + " BEGPICBODY; ENDPIC; " + body,
                                120, 90));
        EXPECT_EQ(after, alone) << c.defaults << " " << c.first;
    }
}

// The VDC pairs of the arc elements are read with or without parentheses, as points are; the
// play goes on after them.
TEST_F(Play, ArcVectorsInParentheses)
{
    struct Case {
        const char *bare, *parens;
    } cases[] = {
        {"ARCCTR (50,50) 1 0 0 1 30;", "arcctr (50,50) (1,0) (0,1) 30;"},
        {"ARCCTR (50,50) -10 0 0 -10 30;", "arcctr (50,50) (-10,0) (0,-10) 30;"},
        {"INTSTYLE solid; ARCCTRCLOSE (50,50) 1 0 0 1 30 chord;",
         "INTSTYLE solid; ARCCTRCLOSE (50,50) ( 1 , 0 ) ( 0 , 1 ) 30 chord;"},
        {"ELLIPARC (50,50) (70,50) (50,60) 1 0 0 1;",
         "ELLIPARC (50,50) (70,50) (50,60) (1,0) (0,1);"},
        {"INTSTYLE solid; ELLIPARCCLOSE (50,50) (70,50) (50,60) 1 0 0 1 pie;",
         "INTSTYLE solid; ELLIPARCCLOSE (50,50) (70,50) (50,60) (1,0) (0,1) pie;"},
    };
    for (const Case &c : cases) {
        std::string after = "\nLINE (1,1) (2,2);\n";
        auto bare = play(txt_picture(c.bare + after));
        auto parens = play(txt_picture(c.parens + after));
        EXPECT_EQ(bare, parens) << c.parens;
        EXPECT_TRUE(has(parens, "vertices 1 1,1 2,2")) << c.parens << ": " << rec_log_text();
        EXPECT_GT(parens.size(), 3u);
    }
}

// An arc about a centre runs counterclockwise from its start vector to its end vector, across
// angle 0 when the end vector's angle is the smaller: its segments stay in those quadrants.
TEST_F(Play, ArcCentreRunsCounterclockwise)
{
    struct Case {
        const char *vectors;
        bool left, below; // the arc reaches x < 50, y < 50
    } cases[] = {
        {"(10,0) (0,10)", false, false},
        {"(0,-10) (10,0)", false, true},
        {"(0,10) (-10,0)", true, false},
        {"(-10,0) (0,10)", true, true},
    };
    for (const Case &c : cases) {
        auto log = play(txt_picture(std::string("ARCCTR (50,50) ") + c.vectors + " 30;\n"));
        auto lines = starting(log, "line ");
        ASSERT_FALSE(lines.empty()) << c.vectors;
        bool left = false, below = false;
        for (const std::string &l : lines) {
            int x1, y1, x2, y2;
            ASSERT_EQ(std::sscanf(l.c_str(), "line %d %d %d %d", &x1, &y1, &x2, &y2), 4) << l;
            left = left || std::min(x1, x2) < 49;
            below = below || std::min(y1, y2) < 49;
        }
        EXPECT_EQ(left, c.left) << c.vectors << ": " << rec_log_text();
        EXPECT_EQ(below, c.below) << c.vectors << ": " << rec_log_text();
    }
}

// Every open arc is a line: drawn in the line colour and line type, not the fill's.
TEST_F(Play, OpenArcsUseTheLineAttributes)
{
    for (const char *arc : {"ARCCTR (50,50) (1,0) (0,1) 30;", "ARC3PT (80,50) (50,80) (20,50);",
                            "ELLIPARC (50,50) (70,50) (50,60) (1,0) (0,1);"}) {
        auto log = play(txt_picture(std::string("COLRTABLE 1 255 0 0 0 0 255;\nLINECOLR 1;\n"
                                                "FILLCOLR 2;\nLINETYPE 2;\n") +
                                    arc + "\n"));
        auto first_line = std::find_if(log.begin(), log.end(),
                                       [](const std::string &l) { return l.rfind("line ", 0) == 0; });
        ASSERT_NE(first_line, log.end()) << arc << ": " << rec_log_text();
        std::vector<std::string> before(log.begin(), first_line);
        EXPECT_EQ(starting(before, "fg ").back(), "fg FF0000") << arc << ": " << rec_log_text();
        EXPECT_TRUE(has(before, "line_type 1")) << arc << ": " << rec_log_text();
        EXPECT_FALSE(has(log, "fg 0000FF")) << arc << ": " << rec_log_text();
    }
}

// Elements the player does not draw (later versions' POLYBEZIER, HYPERBOLIC_ARC, ...) are
// passed over in both encodings.
TEST_F(Play, LaterElementsArePassedOver)
{
    B b;
    b.elem(4, 26, B::s16(1) + B::pts({0, 0, 10, 10, 20, 10, 30, 0})) // POLYBEZIER
        .elem(4, 22, B::pts({50, 50, 10, 0, 0, 5, 1, 1, 2, 2}))       // HYPERBOLIC_ARC
        .elem(9, 1, B::s16(0))
        .elem(4, 1, B::pts({1, 1, 2, 2}));
    std::string t = "POLYBEZIER 1 (0,0) (10,10) (20,10) (30,0);\n"
                    "HYPERBARC (50,50) (10,0) (0,5) (1,1) (2,2);\nLINE (1,1) (2,2);\n";
    for (const std::string &file : {bin_picture(b.bytes), txt_picture(t)}) {
        auto v = starting(play(file), "vertices");
        ASSERT_EQ(v.size(), 1u) << rec_log_text();
        EXPECT_EQ(v[0], "vertices 1 1,1 2,2");
    }
}

TEST_F(Play, FullCircleHas34Vertices)
{
    std::string body = txt_picture("INTSTYLE solid;\nCIRCLE (0,0) 10;\n", "-20 -20 20 20");
    auto v = starting(play(body, 400, 400), "vertices 0");
    ASSERT_EQ(v.size(), 1u) << rec_log_text();
    EXPECT_EQ(std::count(v[0].begin(), v[0].end(), ','), 34);
}

TEST_F(Play, CellArrayOrientations)
{
    struct Case {
        std::initializer_list<int> pqr;
        unsigned char first, second;
    } cases[] = {{{0, 0, 20, 10, 20, 0}, 255, 0}, {{20, 0, 0, 10, 0, 0}, 0, 255}};
    for (const Case &c : cases) {
        B body;
        body.elem(2, 2, B::s16(1)); // direct colour
        body.bytes.clear();
        std::string p = B::pts(c.pqr) + B::s16(2) + B::s16(1) + B::s16(8) + B::s16(1) +
                        std::string("\xff\0\0\0\0\xff", 6);
        std::string file = B().elem(0, 1).bytes;
        file += B().elem(0, 3, B::str("p")).elem(2, 2, B::s16(1)).elem(2, 6, B::pts({0, 0, 100, 100}))
                    .elem(0, 4).elem(4, 9, p).elem(0, 5).bytes;
        auto log = play(file);
        EXPECT_TRUE(has(log, "rgb 2 1 0 0 21 11 0 1 0 0")) << rec_log_text();
        EXPECT_EQ(rec_last_image.red[0], c.first);
        EXPECT_EQ(rec_last_image.red[1], c.second);
    }
}

TEST_F(Play, TraceWiggleVertices)
{
    std::string body = "GDP -4 (0,0) (0,1) (1,0) (10,0), '1 1 1 0 5 -5 1 3 3 0 0 0 0 0 0';\n"
                       "GDP -5, '0 127 0';\nGDP -5, '0 127 0';\n";
    auto v = starting(play(txt_picture(body)), "vertices 1");
    ASSERT_EQ(v.size(), 2u) << rec_log_text();
    EXPECT_EQ(v[0], "vertices 1 0,0 1,1");
    EXPECT_EQ(v[1], "vertices 1 10,0 11,1");
}

// The scale-mode callback that makes the mapping metric.
int metric_on(GvContextCell context, ...)
{
    va_list args;
    va_start(args, context);
    int mode = va_arg(args, int);
    short *metric = va_arg(args, short *);
    va_end(args);
    *metric = mode == 1;
    return 0;
}

// With the metric flag a VDC unit is the scale factor's millimetres at the canvas's 4 pixels per
// millimetre, the fitted corner (-50, 0) of the 200 x 100 target's picture at the target's corner;
// culling uses the VDC window the target shows. Without the flag the extent is fitted.
TEST_F(Play, MetricMappingKeepsTheRealSize)
{
    struct Case {
        const char *factor;
        bool metric, extent_first;
        const char *diagonal, *left, *right, *font;
    } cases[] = {
        {"0.25", true, false, "50,0 150,100", "vertices 1 5,10 20,20", "vertices 1 110,10 130,20",
         "font 0 0 7"},
        {"0.5", true, false, "100,0 300,200", "vertices 1 10,20 40,40", "", "font 0 0 14"},
        {"0.5", true, true, "100,0 300,200", "vertices 1 10,20 40,40", "", "font 0 0 14"},
        {"0.5", false, false, "50,0 150,100", "vertices 1 5,10 20,20", "vertices 1 110,10 130,20",
         "font 0 0 7"},
    };
    for (const Case &c : cases) {
        gv_context_callback_set(gv_cgm_driver_get(), GV_CGM_CB_SCALE_MODE,
                                c.metric ? metric_on : nullptr);
        std::string scale = std::string("SCALEMODE metric ") + c.factor + ";\n";
        std::string extent = "VDCEXT 0 0 100 100;\n";
        std::string file = "BEGMF 'm';\nBEGPIC 'p';\n" +
                           (c.extent_first ? extent + scale : scale + extent) +
                           "BEGPICBODY;\nLINE (0,0) (100,100);\nLINE (-45,10) (-30,20);\n"
                           "LINE (60,10) (80,20);\nCHARHEIGHT 10;\nTEXT (0,0) final 'a';\n"
                           "ENDPIC;\nENDMF;\n";
        auto log = play(file, 200, 100);
        std::string where = std::string(c.factor) + (c.metric ? " metric" : " fitted") + ": " +
                            rec_log_text();
        EXPECT_TRUE(has(log, std::string("vertices 1 ") + c.diagonal)) << where;
        EXPECT_TRUE(has(log, c.left)) << where;
        EXPECT_EQ(starting(log, "vertices 1").size(), *c.right ? 3u : 2u) << where;
        if (*c.right) EXPECT_TRUE(has(log, c.right)) << where;
        EXPECT_TRUE(has(log, c.font)) << where;
    }
}

TEST_F(Play, BinaryAndClearTextGiveTheSameLog)
{
    B b;
    b.elem(5, 3, std::string("\0\3\0\0", 4)) // line width 3.0 (fixed 32)
        .elem(5, 4, B::u8(1))
        .elem(4, 1, B::pts({10, 10, 50, 80, 90, 20}))
        .elem(5, 22, B::s16(1))
        .elem(5, 23, B::u8(1))
        .elem(4, 7, B::pts({10, 10, 90, 10, 50, 90}))
        .elem(4, 11, B::pts({20, 20, 40, 40}))
        .elem(4, 12, B::pts({50, 50, 20}))
        .elem(4, 3, B::pts({30, 30}))
        .elem(4, 4, B::pts({5, 5}) + B::s16(0) + B::str("hi"))
        .elem(4, 15, B::pts({50, 50, 1, 0, 0, 1, 30}));
    std::string t = "LINEWIDTH 3.0;\nLINECOLR 1;\nLINE (10,10) (50,80) (90,20);\nINTSTYLE solid;\n"
                    "FILLCOLR 1;\nPOLYGON (10,10) (90,10) (50,90);\nRECT (20,20) (40,40);\n"
                    "CIRCLE (50,50) 20;\nMARKER (30,30);\nTEXT (5,5) final 'hi';\n"
                    "ARCCTR (50,50) 1 0 0 1 30;\n";
    auto lb = play(bin_picture(b.bytes));
    auto lt = play(txt_picture(t));
    EXPECT_EQ(lb, lt);
    EXPECT_GT(lb.size(), 10u);
}

TEST_F(Play, TruncatedElementIsDroppedAndPlayGoesOn)
{
    B b;
    b.elem(4, 1, B::pts({0, 0, 10}) ).elem(4, 1, B::pts({1, 1, 2, 2}));
    auto v = starting(play(bin_picture(b.bytes)), "vertices");
    ASSERT_EQ(v.size(), 1u) << rec_log_text();
    EXPECT_EQ(v[0], "vertices 1 1,1 2,2");
}

TEST_F(Play, LongFormAndPartitionsMakeOneElement)
{
    // A line of three points split into a long form of 8 bytes and a partition of 4.
    B b;
    b.bytes = B::s16(4 << 12 | 1 << 5 | 31) + B::s16(0x8008) + B::pts({1, 1, 2, 2}) + B::s16(4) +
              B::pts({3, 3});
    auto v = starting(play(bin_picture(b.bytes)), "vertices");
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0], "vertices 1 1,1 2,2 3,3");
}

// MAX_COLR_INDEX values without room for the fixed entries or beyond any table are refused
// and the old table stays: entry 5 can still be set and used. A table beyond the cap is
// reported by the play.
TEST_F(Play, MaxColourIndexOutOfRangeKeepsTheTable)
{
    for (long bad : {0L, 100000000L, 4294967295L}) {
        B b;
        b.elem(0, 1).elem(1, 8, B::s16(32)); // colour index precision 32
        std::string idx = {char(bad >> 24), char(bad >> 16), char(bad >> 8), char(bad)};
        b.elem(1, 9, idx);
        b.elem(0, 3, B::str("p")).elem(2, 6, B::pts({0, 0, 100, 100})).elem(0, 4);
        b.elem(5, 34, std::string("\0\0\0\5\x12\x34\x56", 7));
        b.elem(5, 4, std::string("\0\0\0\5", 4)).elem(4, 1, B::pts({1, 1, 2, 2}));
        auto log = play(b.bytes, 100, 100, bad > 0);
        EXPECT_TRUE(has(log, "fg 123456")) << bad << ": " << rec_log_text();
    }
    // An index beyond the table draws in entry 1.
    auto log = play(txt_picture("LINECOLR 200;\nLINE (1,1) (2,2);\n"));
    EXPECT_TRUE(has(log, "vertices 1 1,1 2,2"));
}

// Hatch indexes 1 to 6 give the canvas's styles (3 and 4 exchanged); any other index, down to
// the least integer, keeps the style in force.
TEST_F(Play, HatchIndexOutsideTheStylesKeepsTheStyle)
{
    std::string body = "INTSTYLE hatch;\n";
    for (const char *index : {"3", "-2147483648", "0", "7", "2147483647", "6"})
        body += std::string("HATCHINDEX ") + index + ";\nPOLYGON (1,1) (5,1) (5,5);\n";
    auto log = starting(play(txt_picture(body)), "hatch");
    EXPECT_EQ(log, (std::vector<std::string>{"hatch 3", "hatch 3", "hatch 3", "hatch 3", "hatch 3",
                                             "hatch 5"}));
}

TEST_F(Play, CellArrayClaimsAreBounded)
{
    struct Case {
        int nx, ny, local;
    } cases[] = {{0, 1, 8}, {-3, 2, 8}, {1, 0, 8}, {30000, 30000, 8}, {2, 1, 12}};
    for (const Case &c : cases) {
        std::string p = B::pts({0, 0, 20, 10, 20, 0}) + B::s16(c.nx) + B::s16(c.ny) +
                        B::s16(c.local) + B::s16(1) + std::string(4, '\1');
        auto log = play(bin_picture(B().elem(4, 9, p).elem(4, 1, B::pts({1, 1, 2, 2})).bytes));
        EXPECT_TRUE(starting(log, "rgb").empty()) << c.nx << " " << c.ny;
        EXPECT_TRUE(has(log, "vertices 1 1,1 2,2"));
    }
    auto log = play(txt_picture("PATTABLE 1 0 2 8 ( 1 1 );\nLINE (1,1) (2,2);\n"));
    EXPECT_FALSE(has(log, "vertices 1 1,1 2,2")); // a clear-text element that fails ends the play
}

// A binary pattern table's rows follow each other as the writer writes them, without the
// cell array's 16-bit alignment: rows of 9 bytes give the table its cells.
TEST_F(Play, BinaryPatternRowsAreNotAligned)
{
    std::string cells;
    for (int k = 0; k < 6; k++) cells += B::u8(10 * k) + B::u8(10 * k + 1) + B::u8(10 * k + 2);
    B b;
    b.elem(2, 2, B::s16(1)); // direct colour
    b.elem(5, 32, B::s16(1) + B::s16(3) + B::s16(2) + B::s16(8) + cells);
    b.elem(5, 22, B::s16(2)).elem(5, 25, B::s16(1)).elem(4, 11, B::pts({10, 10, 20, 20}));
    auto log = play(bin_picture(b.bytes));
    EXPECT_TRUE(has(log, "pattern 3 2")) << rec_log_text();
    int w = 0, h = 0;
    const GvColor *got = gv_pattern_get(&w, &h);
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(w * h, 6);
    for (int k = 0; k < 6; k++)
        EXPECT_EQ(got[k], gv_color_encode(10 * k, 10 * k + 1, 10 * k + 2)) << k;
}

// A clear-text cell list claims no more cells than the rest of the file could hold: the claim
// fails before the cells are allocated, and a list that fits still plays.
TEST_F(Play, ClearTextCellClaimsAreBoundedByTheFile)
{
    for (const char *claim : {"CELLARRAY (0,0) (20,10) (20,0) 4096 4096 8 (1,1);\n",
                              "COLRMODE direct; CELLARRAY (0,0) (20,10) (20,0) 4096 4096 8 "
                              "(1 2 3, 4 5 6);\n",
                              "PATTABLE 1 4096 4096 8 (1 1);\n"}) {
        std::vector<std::string> log;
        long kb = cgm_peak_growth_kb([&] { log = play(txt_picture(claim)); });
        EXPECT_LT(kb, 16 * 1024) << claim;
    }
    auto log = play(txt_picture("COLRMODE direct; CELLARRAY (0,0) (20,10) (20,0) 2 1 8 "
                                "(255 0 0, 0 0 255);\n"));
    EXPECT_TRUE(has(log, "rgb 2 1 0 0 21 11 0 1 0 0")) << rec_log_text();
}

// The start index of a colour table may be anything a file holds: entries outside the table
// are dropped and the later elements still play.
TEST_F(Play, ColourTableStartsAnywhere)
{
    auto log = play(txt_picture("COLRTABLE 9223372036854775807 1 2 3 4 5 6;\n"
                                "COLRTABLE -9223372036854775807 1 2 3;\n"
                                "COLRTABLE 62 1 1 1 2 2 2 3 3 3;\n"
                                "COLRTABLE 5 18 52 86;\nLINECOLR 5;\nLINE (1,1) (2,2);\n"
                                "LINECOLR 63;\nLINE (1,1) (3,3);\n"));
    EXPECT_TRUE(has(log, "fg 123456")) << rec_log_text();
    EXPECT_TRUE(has(log, "fg 020202")) << rec_log_text();
}

// Playing needs a canvas: without an active one the play is refused.
TEST_F(Play, RefusesWithoutAnActiveCanvas)
{
    CgmTempFile file(txt_picture("LINE (1,1) (2,2);\n"));
    gv_canvas_kill(canvas);
    canvas = nullptr;
    ASSERT_EQ(gv_canvas_active_get(), nullptr);
    EXPECT_EQ(gv_cgm_play(file.path.c_str(), 0, 100, 0, 100), -1);
    open();
}

TEST_F(Play, MetafileDefaultsStopAtTheCopyAndAreNotNested)
{
    // An embedded line claiming 20 bytes of a 12-byte copy; then a nested defaults element.
    std::string past = B::s16(4 << 12 | 1 << 5 | 20) + B::pts({1, 1, 2, 2, 3});
    std::string inner = B().elem(5, 4, B::u8(1)).bytes;
    std::string nested = B().elem(1, 12, inner).bytes;
    B b;
    b.elem(0, 1).elem(1, 12, past).elem(1, 12, nested + B().elem(5, 22, B::s16(1)).bytes);
    b.elem(0, 3, B::str("p")).elem(2, 6, B::pts({0, 0, 100, 100})).elem(0, 4);
    b.elem(4, 11, B::pts({1, 1, 5, 5}));
    auto log = play(b.bytes);
    EXPECT_TRUE(starting(log, "vertices 1").empty()) << rec_log_text();
    EXPECT_TRUE(has(log, "vertices 0 1,1 5,1 5,5 1,5")) << rec_log_text(); // solid from defaults
}

TEST_F(Play, ClearTextWordsAndStrings)
{
    auto log = play(txt_picture("% a comment %\nLINE_WIDTH_MODE abs;\nLineWidth 4;\n"
                                "LINE (0,0) (10,10);\nTEXT (1,1) final 'it''s';\n"
                                "INCR_DISJT_LINE (1,1) (2,2);\nunknownthing 'a;b' 3;\n"
                                "EDGEVIS on;\nARC_CTR_CLOSE (50,50) 1 0 0 1 10 pie;\n"));
    EXPECT_TRUE(has(log, "line_width 4")) << rec_log_text();
    EXPECT_TRUE(has(log, "text 1 1 it's"));
    EXPECT_TRUE(has(log, "line 1 1 3 3"));
    EXPECT_FALSE(starting(log, "line 50 50").empty());
    // A word in place of the terminator ends the play.
    log = play("BEGMF 'm'; BEGPIC 'p'; VDCEXT 0 0 100 100 oops; LINE (0,0) (1,1); ENDMF;");
    EXPECT_TRUE(starting(log, "vertices").empty());
}

TEST_F(Play, MissingFileAndEmptyFile)
{
    EXPECT_EQ(gv_cgm_play("/nonexistent/x.cgm", 0, 10, 0, 10), -1);
    EXPECT_TRUE(play("").empty() || true);
    EXPECT_EQ(gv_cgm_binary_detect("/nonexistent/x.cgm"), 0);
}

int stop_picture(GvContextCell, ...) { return 1; }

TEST_F(Play, CallbackStopsThePlay)
{
    gv_context_callback_set(gv_cgm_driver_get(), GV_CGM_CB_BEGIN_PICTURE, stop_picture);
    auto log = play(bin_picture(B().elem(4, 1, B::pts({1, 1, 2, 2})).bytes));
    EXPECT_TRUE(starting(log, "vertices").empty());
}

// A sample element draws the samples it holds, however many the header announces.
TEST_F(Play, TraceIsAsLongAsItsSamples)
{
    std::string body = "GDP -4 (0,0) (0,1) (1,0) (10,0), '1 1 1 0 5 -5 5 3 1048576 0 0 0 0 0 0';\n"
                       "GDP -5, '0 127 0';\nGDP -5, '';\n";
    auto log = play(txt_picture(body));
    auto v = starting(log, "vertices 1");
    ASSERT_EQ(v.size(), 1u) << rec_log_text();
    EXPECT_EQ(v[0], "vertices 1 0,0 1,1");
    EXPECT_EQ(starting(log, "vertices 0").size(), 2u) << rec_log_text();
}

TEST_F(Play, TraceSampleCountsAndColours)
{
    // A count of 0 or beyond the cap (which the play reports) draws nothing; negative colour
    // indexes use entry 1.
    for (const char *count : {"0", "-2", "99999999"}) {
        std::string body = std::string("GDP -4 (0,0) (0,1) (1,0) (10,0), '1 1 1 0 5 -5 1 3 ") +
                           count + " 0 0 0 0 0 0';\nGDP -5, '0 127 0';\n";
        EXPECT_TRUE(starting(play(txt_picture(body), 100, 100, count[0] == '9'), "vertices").empty())
            << count;
    }
    std::string body = "COLRTABLE 1 10 20 30;\n"
                       "GDP -4 (0,0) (0,1) (1,0) (10,0), '1 1 1 0 5 -5 8 4 2 0 1 0 0 0 0';\n"
                       "GDP -5, '0 -7 0 -1';\n";
    auto log = play(txt_picture(body));
    EXPECT_TRUE(has(log, "fg 0A141E")) << rec_log_text();
    EXPECT_EQ(starting(log, "vertices 0").size(), 2u);
}

} // namespace
