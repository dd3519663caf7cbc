// Metafiles whose claims reach far past what they hold or what the canvas shows play on a
// 640 x 480 canvas in bounded time and memory: circle markers of a billion pixels, cell counts
// their element cannot hold, run-length cell arrays far larger than the canvas,
// and pattern tables of 2 MB each kept for the whole play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "gv/cgm/gv_cgm_play.h"
#include "tests/gv/cgm/cgm_play_files.h"
#include "tests/gv/rec_canvas.h"
#include "tests/gv/rgb_canvas.h"

namespace {

using B = CgmBin;

std::string corpus(const char *name)
{
    const char *root = std::getenv("STELVO_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/tests/gv/cgm/fuzz_corpus/" + name,
                     std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string i32(long v)
{
    return B::s16(int(v >> 16)) + B::s16(int(v & 0xFFFF));
}

// A picture of 640 x 480 VDC units with 32-bit integers, around body.
std::string picture(const std::string &body)
{
    B b;
    b.elem(0, 1, B::str("m")).elem(1, 4, B::s16(32)).elem(0, 3, B::str("p"));
    b.elem(2, 6, B::pts({0, 0, 640, 480})).elem(0, 4);
    b.bytes += body;
    return b.elem(0, 5).elem(0, 2).bytes;
}

// k pattern tables of 4096 x 4096 1-bit cells, then a rectangle over the lower half filled
// with the first.
std::string pattables(int k)
{
    B b;
    std::string cells(4096 * 4096 / 8, char(0x5A));
    for (int i = 1; i <= k; i++)
        b.elem(5, 32, B::s16(i) + i32(4096) + i32(4096) + i32(1) + cells);
    b.elem(5, 22, B::s16(2)).elem(5, 25, B::s16(1)).elem(4, 11, B::pts({0, 0, 640, 240}));
    return picture(b.bytes);
}

// A 1 x 16 table of 1-bit cells in colour 0 (white) with the given data bytes, then the same
// rectangle filled with it: a row takes a byte, so 16 bytes hold it; without its table the
// rectangle is filled solid.
std::string one_column_table(int bytes)
{
    B b;
    b.elem(5, 32, B::s16(1) + i32(1) + i32(16) + i32(1) + std::string(size_t(bytes), '\0'));
    b.elem(5, 22, B::s16(2)).elem(5, 25, B::s16(1)).elem(4, 11, B::pts({0, 0, 640, 240}));
    return picture(b.bytes);
}

// n x n cells over a picture of n x n VDC units (16-bit VDC), 8-bit local colour, run-length:
// each row one run in colour index 1 (red) for its first half of rows, 2 (blue) for the rest,
// count:int32 index:u8 padded to even. k such arrays. A real scan of 4096 x 4096 is 24 KB.
std::string rle_scan(int n, int k)
{
    std::string rows;
    for (int r = 0; r < n; r++) rows += i32(n) + B::u8(r < n / 2 ? 1 : 2) + B::u8(0);
    B b;
    b.elem(0, 1, B::str("m")).elem(1, 4, B::s16(32)).elem(0, 3, B::str("p"));
    b.elem(2, 6, B::pts({0, 0, n, n})).elem(0, 4);
    b.elem(5, 34, B::u8(1) + B::u8(255) + B::u8(0) + B::u8(0) + B::u8(0) + B::u8(0) + B::u8(255));
    for (int i = 0; i < k; i++)
        b.elem(4, 9, B::pts({0, n, n, 0, n, n}) + i32(n) + i32(n) + i32(8) + B::s16(0) + rows);
    return b.elem(0, 5).elem(0, 2).bytes;
}

// A table of 4096 x 4096 direct colours of 32 bits a component claimed in 4 bytes (201 MB
// were it allocated), then the rectangle filled with it: refused, so filled solid.
std::string direct_table_claim()
{
    B b;
    b.elem(2, 2, B::s16(1));
    b.elem(5, 32, B::s16(1) + i32(4096) + i32(4096) + i32(32) + std::string(4, '\1'));
    b.elem(5, 22, B::s16(2)).elem(5, 25, B::s16(1)).elem(4, 11, B::pts({0, 0, 640, 240}));
    return picture(b.bytes);
}

// A 640 x 480 run-length cell array of one run a row, in colour index 1: 128 cells a byte.
std::string rle_rows()
{
    std::string rows;
    for (int r = 0; r < 480; r++) rows += i32(640) + B::u8(1) + B::u8(0);
    return picture(B()
                       .elem(4, 9,
                             B::pts({0, 480, 640, 0, 640, 480}) + i32(640) + i32(480) + i32(8) +
                                 B::s16(0) + rows)
                       .bytes);
}

TEST(CgmPlayBounds, ClaimsPlayInBoundedTimeAndMemory)
{
    const int all = 640 * 480;
    const struct {
        const char *name;
        std::string content;
        int inked;        // non-white pixels after the play
        double seconds;   // processor time at most (the old figure in the comment)
        long kb;          // peak growth at most (the old figure in the comment)
    } cases[] = {
        // A circle marker of 1e9 pixels fills the canvas (6 s a point; 100 points 1,223 s).
        {"bin_marker_circle_huge.cgm", corpus("bin_marker_circle_huge.cgm"), all, 1, 16 << 10},
        {"txt_marker_circle_huge.cgm", corpus("txt_marker_circle_huge.cgm"), all, 1, 16 << 10},
        {"bin_marker_circle_huge_100.cgm", corpus("bin_marker_circle_huge_100.cgm"), all, 1,
         16 << 10},
        // A packed table of 2^24 rows in two bytes (201 MB): refused, nothing drawn. A run-length
        // array of 2^24 cells in one run (245 MB, 0.6 s), twenty of them (6.4 s): each draws
        // the cells that reach the canvas.
        {"bin_pattable_claim.cgm", corpus("bin_pattable_claim.cgm"), 0, 1, 16 << 10},
        {"bin_cellarray_rle_claim.cgm", corpus("bin_cellarray_rle_claim.cgm"), all, 1, 16 << 10},
        {"bin_cellarray_rle_claims_20.cgm", corpus("bin_cellarray_rle_claims_20.cgm"), all, 1,
         16 << 10},
        {"16 rows in 16 bytes", one_column_table(16), 0, 1, 16 << 10},
        {"direct table claim", direct_table_claim(), 640 * 241, 1, 16 << 10},
        {"16 rows in 15 bytes", one_column_table(15), 640 * 241, 1, 16 << 10},
        // Run-length rows of 128 cells a byte.
        {"rle rows", rle_rows(), all, 1, 16 << 10},
        // Tables of 2 MB in the file each (338 MB and 928 MB) are kept in about that: cells 0x5A
        // ink 4 of every 8 columns of the rectangle's 641 x 241 pixels.
        {"1 pattern table", pattables(1), 320 * 241, 60, 48 << 10},
        {"4 pattern tables", pattables(4), 320 * 241, 60, 48 << 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.content.empty());
        CgmTempFile file(c.content);
        RgbCanvas canvas(640, 480);
        ASSERT_NE(canvas.canvas, nullptr);
        canvas.clear();
        const CgmPlayCost cost = cgm_play_cost(file.path, 640, 480);
        EXPECT_EQ(cost.result, 0);
        std::printf("%s: %ld kB at the peak, %.3f s\n", c.name, cost.kb, cost.seconds);
        EXPECT_EQ(canvas.inked(), c.inked);
        EXPECT_LT(cost.seconds, c.seconds);
        EXPECT_LT(cost.kb, c.kb);
    }
}

// Large valid cell arrays draw what reaches the canvas, at the cost of their rows and the
// canvas's pixels: a 4096 x 4096 scan of one run a row (all of it was decoded, 250 MB; then
// refused and the canvas left white), and fifty 2048 x 2048 arrays in 616 KB (each decoded
// whole: 3.4 s). The target is the canvas's middle 480 x 480 pixels, red above blue (rows
// count from the bottom).
TEST(CgmPlayBounds, LargeCellArraysDrawWhatReachesTheCanvas)
{
    const struct {
        const char *name;
        std::string content;
        double seconds;
    } cases[] = {{"4096 x 4096", rle_scan(4096, 1), 0.5}, {"3000 x 3000", rle_scan(3000, 1), 0.5},
                 {"50 of 2048 x 2048", rle_scan(2048, 50), 1.5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CgmTempFile file(c.content);
        RgbCanvas canvas(640, 480);
        ASSERT_NE(canvas.canvas, nullptr);
        canvas.clear();
        const CgmPlayCost cost = cgm_play_cost(file.path, 640, 480);
        std::printf("%s: %ld kB at the peak, %.3f s\n", c.name, cost.kb, cost.seconds);
        EXPECT_EQ(cost.result, 0);
        EXPECT_LT(cost.seconds, c.seconds);
        EXPECT_LT(cost.kb, 16 << 10);
        EXPECT_EQ(canvas.inked(), 480 * 480);
        for (int y : {10, 200, 280, 470}) {
            SCOPED_TRACE(y);
            EXPECT_EQ(canvas.at(80, y), y < 240 ? 0x0000FFu : 0xFF0000u);
            EXPECT_EQ(canvas.at(559, y), canvas.at(80, y));
        }
        EXPECT_EQ(canvas.at(79, 200), 0xFFFFFFu);
        EXPECT_EQ(canvas.at(560, 200), 0xFFFFFFu);
    }
}

// Fills with two 64 x 48 pattern tables in turn convert each table once (each switch converted
// it again: 0.8 s); a colour table change between two fills with one table gives the second its
// new colours.
TEST(CgmPlayBounds, PatternsKeepTheirColoursUntilTheColoursChange)
{
    B b;
    for (int i = 1; i <= 2; i++)
        b.elem(5, 32, B::s16(i) + i32(64) + i32(48) + i32(8) + std::string(64 * 48, char(i + 1)));
    b.elem(5, 22, B::s16(2));
    auto colour = [&](int index, int r, int g, int bl) {
        b.elem(5, 34, B::u8(index) + B::u8(r) + B::u8(g) + B::u8(bl));
    };
    colour(2, 255, 0, 0);
    colour(3, 0, 0, 255);
    for (int k = 0; k < 3000; k++) b.elem(5, 25, B::s16(1 + k % 2)).elem(4, 11, B::pts({0, 0, 1, 1}));
    b.elem(5, 25, B::s16(1)).elem(4, 11, B::pts({0, 0, 300, 480}));
    colour(2, 0, 255, 0);
    b.elem(4, 11, B::pts({340, 0, 640, 480}));
    CgmTempFile file(picture(b.bytes));
    RgbCanvas canvas(640, 480);
    ASSERT_NE(canvas.canvas, nullptr);
    canvas.clear();
    const CgmPlayCost cost = cgm_play_cost(file.path, 640, 480);
    std::printf("6000 pattern switches: %.3f s\n", cost.seconds);
    EXPECT_EQ(cost.result, 0);
    EXPECT_EQ(canvas.at(100, 100), 0xFF0000u);
    EXPECT_EQ(canvas.at(500, 100), 0x00FF00u);
    EXPECT_LT(cost.seconds, 0.2);
}

// A pattern table larger than the device hands the canvas only the part its tiles show, which
// fills as the whole table does: on a device whose rows grow upward and one whose rows grow
// downward. Neighbouring cells differ, so every pixel is drawn on its own. A second fill with
// it sets no pattern again. A metafile being written keeps the whole table.
TEST(CgmPlayBounds, PatternLargerThanTheDeviceFillsAsTheWholeTable)
{
    const int nx = 300, ny = 200, W = 100, H = 80;
    std::string cells;
    std::vector<GvColor> whole;
    for (int r = 0; r < ny; r++)
        for (int c = 0; c < nx; c++) {
            int red = (c * 7 + r) & 255, green = (r * 13) & 255, blue = (c + r * 3) & 255;
            cells += B::u8(red) + B::u8(green) + B::u8(blue);
            whole.push_back(gv_color_encode(red, green, blue));
        }
    B b;
    b.elem(2, 2, B::s16(1)); // direct colour
    b.elem(5, 32, B::s16(1) + i32(nx) + i32(ny) + i32(8) + cells);
    b.elem(5, 22, B::s16(2)).elem(5, 25, B::s16(1));
    for (int k = 0; k < 2; k++) b.elem(4, 11, B::pts({-10, -10, W + 10, H + 10}));
    B f;
    f.elem(0, 1, B::str("m")).elem(1, 4, B::s16(32)).elem(0, 3, B::str("p"));
    f.elem(2, 6, B::pts({0, 0, W - 1, H - 1})).elem(0, 4);
    f.bytes += b.bytes;
    CgmTempFile file(f.elem(0, 5).elem(0, 2).bytes);
    for (int invert : {0, 1}) {
        SCOPED_TRACE(invert ? "rows downward" : "rows upward");
        RecConfig config;
        config.width = W;
        config.height = H;
        config.invert_y = invert;
        GvCanvasHandle canvas = rec_canvas_make(config);
        gv_canvas_activate(canvas);
        gv_simulation_set(GV_SIM_BOX | GV_SIM_POLYGON);
        gv_pattern_set(nx, ny, whole.data());
        gv_box_fill(0, W - 1, 0, H - 1);
        std::vector<GvColor> expected = rec_pixels(canvas);
        ASSERT_EQ(std::count(expected.begin(), expected.end(), 0xFFFFFF), 0);
        std::fill(rec_pixels(canvas).begin(), rec_pixels(canvas).end(), 0xFFFFFF);
        gv_fill_style_set(GV_FILL_SOLID);
        rec_log_clear();
        EXPECT_EQ(gv_cgm_play(file.path.c_str(), 0, W - 1, 0, H - 1), 0);
        EXPECT_EQ(std::count_if(rec_log.begin(), rec_log.end(),
                                [](const std::string &l) { return l.rfind("pattern ", 0) == 0; }),
                  1);
        int w = 0, h = 0;
        EXPECT_NE(gv_pattern_get(&w, &h), nullptr);
        EXPECT_EQ(w, W);
        EXPECT_EQ(h, H);
        EXPECT_EQ(rec_pixels(canvas), expected);
        gv_canvas_kill(canvas);
    }
    CgmTempFile out("");
    std::string data = out.path + " 100x80 1 -t";
    GvCanvasHandle writer = gv_canvas_create(gv_cgm_driver_get(), const_cast<char *>(data.c_str()));
    ASSERT_NE(writer, nullptr);
    gv_canvas_activate(writer);
    EXPECT_EQ(gv_cgm_play(file.path.c_str(), 0, W - 1, 0, H - 1), 0);
    gv_canvas_kill(writer);
    std::ifstream in(out.path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("PAT_TABLE 1 300 200"), std::string::npos) << text.substr(0, 400);
}

} // namespace
