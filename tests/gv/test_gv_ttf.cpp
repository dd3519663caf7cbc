// TrueType text: font files found by name, in GVDIR and in the fonts folder; the glyph cache
// against FreeType's own advances, metrics and 1-bit renderings; placement, clipping, sizes,
// character maps and font descriptions. The NoFont cases run with GVDIR unset (own ctest entry).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "ft_ref.h"
#include "gv/gv.h"
#include "gv/gv_sim.h"
#include "gv/gv_ttf.h"
#include "rgb_canvas.h"
#include "tests/gv/rec_canvas.h"

namespace {

const std::string kLib = "/usr/share/fonts/truetype/liberation/";

GvGlyphCache *cache_of(const RgbCanvas &c) { return c.canvas->rec->sim->glyphs; }

// The fonts folder the hook answers with, and how often it was asked.
std::string folder;
int folder_asked = 0;
const char *folder_hook() {
    ++folder_asked;
    return folder.c_str();
}

struct HookScope {
    explicit HookScope(const std::string &dir) {
        folder = dir, folder_asked = 0;
        gv_fontdir_system_hook = folder_hook;
    }
    ~HookScope() { gv_fontdir_system_hook = nullptr; }
};

// A copy of a Liberation font whose cmap records get new (platform, encoding, offset) triples.
std::string cmap_patched(const std::string &name, const std::vector<std::array<int, 3>> &records) {
    std::ifstream in(kLib + name, std::ios::binary);
    std::string d((std::istreambuf_iterator<char>(in)), {});
    auto u16 = [&](size_t o) { return (unsigned char)d[o] << 8 | (unsigned char)d[o + 1]; };
    auto u32 = [&](size_t o) { return size_t(u16(o)) << 16 | u16(o + 2); };
    auto put16 = [&](size_t o, int v) { d[o] = char(v >> 8), d[o + 1] = char(v); };
    size_t cmap = 0;
    for (int i = 0, n = u16(4); i < n; ++i)
        if (d.compare(12 + 16 * i, 4, "cmap") == 0) cmap = u32(12 + 16 * i + 8);
    for (size_t k = 0; k < records.size(); ++k) {
        size_t rec = cmap + 4 + 8 * k;
        put16(rec, records[k][0]), put16(rec + 2, records[k][1]);
        put16(rec + 4, records[k][2] >> 16), put16(rec + 6, records[k][2] & 0xFFFF);
    }
    std::string out = testing::TempDir() + "patched_" + std::to_string(records[0][0]) + name;
    std::ofstream(out, std::ios::binary) << d;
    return out;
}

TEST(Ttf, DefaultFontIsCourierAtTwelvePointsWithFreeTypesMetrics) {
    RgbCanvas c(64, 32);
    GvGlyphCache *cache = cache_of(c);
    ASSERT_NE(cache, nullptr);
    ASSERT_EQ(cache->no_font, 0);
    FtRef ref(kLib + "LiberationMono-Regular.ttf", 12, 96); // trunc(3.78 x 25.4) = 96 dpi
    int line, asc, desc;
    ref.header(&line, &asc, &desc);
    int mw = -1, h = -1, a = -1, d = -1;
    gv_font_metrics_get(&mw, &h, &a, &d);
    EXPECT_EQ(h, line);
    EXPECT_EQ(a, asc);
    EXPECT_EQ(d, -desc);
    EXPECT_GE(mw, ref.face->size->metrics.max_advance >> 6);
}

// Every code's advance is FreeType's hinted advance, for faces, styles and sizes; bitmaps are
// the ink width rounded up to a multiple of 4 (9 columns give 12).
TEST(Ttf, AdvancesAndBitmapWidthsFollowFreeType) {
    struct Case {
        int face, style, size;
        const char *file;
    } cases[] = {{GV_FACE_COURIER, GV_STYLE_PLAIN, 12, "LiberationMono-Regular.ttf"},
                 {GV_FACE_TIMES, GV_STYLE_BOLD_ITALIC, 10, "LiberationSerif-BoldItalic.ttf"},
                 {GV_FACE_HELVETICA, GV_STYLE_BOLD, 24, "LiberationSans-Bold.ttf"},
                 {GV_FACE_HELVETICA, GV_STYLE_ITALIC, 7, "LiberationSans-Italic.ttf"}};
    RgbCanvas c(64, 32);
    int nine = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.file);
        gv_font_set(k.face, k.style, k.size);
        FtRef ref(kLib + k.file, k.size, 96);
        GvGlyphCache *cache = cache_of(c);
        for (int code = 0; code < 256; ++code) {
            const GvGlyph &g = *gv_ttf_glyph_inked(cache, code);
            ASSERT_EQ(g.advance, std::max(ref.advance(code), 0)) << code;
            if (!g.present) continue;
            FT_BBox box;
            FT_Load_Glyph(ref.face, ref.index(code), FT_LOAD_DEFAULT);
            FT_Outline_Get_CBox(&ref.face->glyph->outline, &box);
            int ink = int(((box.xMax + 63) >> 6) - (box.xMin >> 6));
            EXPECT_EQ(g.width, (ink + 3) / 4 * 4) << code;
            EXPECT_EQ(g.height, int(((box.yMax + 63) >> 6) - (box.yMin >> 6))) << code;
            nine += ink == 9 && g.width == 12;
        }
    }
    EXPECT_GT(nine, 0);
}

// The ink of a string on an RGB canvas is FreeType's own 1-bit rendering at the baseline, for
// every alignment's placement and with the text cut at all four canvas edges.
TEST(Ttf, InkEqualsFreeTypeMonoRendering) {
    const std::string text = "The quick brown fox 0123 jumps; g@Q|";
    struct Case {
        int face, style, size, x, y;
        const char *file;
    } cases[] = {{GV_FACE_HELVETICA, GV_STYLE_PLAIN, 12, 4, 20, "LiberationSans-Regular.ttf"},
                 {GV_FACE_TIMES, GV_STYLE_ITALIC, 17, 2, 30, "LiberationSerif-Italic.ttf"},
                 {GV_FACE_COURIER, GV_STYLE_BOLD, 30, -13, 3, "LiberationMono-Bold.ttf"},
                 {GV_FACE_HELVETICA, GV_STYLE_BOLD_ITALIC, 40, 150, 48, "LiberationSans-BoldItalic.ttf"}};
    RgbCanvas c(320, 60);
    gv_bg_opacity_set(GV_BG_TRANSPARENT);
    gv_fg_color_set(0x000000);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.file);
        c.clear();
        gv_font_set(k.face, k.style, k.size);
        gv_text_draw(k.x, k.y, text.c_str());
        FtRef ref(kLib + k.file, k.size, 96);
        EXPECT_EQ(c.mask(), ref.ink(text, k.x, k.y, c.width, c.height));
        EXPECT_GT(c.inked(), 0);
    }
}

// The box of each alignment, seen through the opaque background it fills.
TEST(Ttf, AlignmentPlacesTheTextBox) {
    RgbCanvas c(200, 100);
    gv_font_set(GV_FACE_HELVETICA, GV_STYLE_PLAIN, 12);
    GvGlyphCache *cache = cache_of(c);
    int w = 0, h = 0;
    gv_text_extent_get("Ab", &w, &h);
    EXPECT_EQ(w, gv_ttf_glyph(cache, 'A')->advance + gv_ttf_glyph(cache, 'b')->advance);
    EXPECT_EQ(h, cache->line_height);
    int hh = h / 2, a = cache->ascent;
    struct Case {
        int align, x0, y0;
    } cases[] = {{GV_ALIGN_NORTH, 100 - w / 2, 50 - h},   {GV_ALIGN_SOUTH, 100 - w / 2, 50},
                 {GV_ALIGN_EAST, 100 - w, 50 - hh},        {GV_ALIGN_WEST, 100, 50 - hh},
                 {GV_ALIGN_NORTH_EAST, 100 - w, 50 - h},   {GV_ALIGN_NORTH_WEST, 100, 50 - h},
                 {GV_ALIGN_SOUTH_EAST, 100 - w, 50},       {GV_ALIGN_SOUTH_WEST, 100, 50},
                 {GV_ALIGN_CENTER, 100 - w / 2, 50 - hh},  {GV_ALIGN_BASE_LEFT, 100, 50 + a - h},
                 {GV_ALIGN_BASE_CENTER, 100 - w / 2, 50 + a - h}, {GV_ALIGN_BASE_RIGHT, 100 - w, 50 + a - h}};
    gv_fg_color_set(0xFF0000);
    gv_bg_opacity_set(GV_BG_OPAQUE);
    for (const Case &k : cases) {
        gv_bg_color_set(0xFFFFFF);
        c.clear();
        gv_bg_color_set(0x0000FF);
        gv_text_align_set(k.align);
        gv_text_draw(100, 50, "Ab");
        int box = 0, outside = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                bool in = x >= k.x0 && x < k.x0 + w && y >= k.y0 && y < k.y0 + h;
                bool drawn = c.at(x, y) != 0xFFFFFF;
                box += in && drawn, outside += !in && drawn;
            }
        EXPECT_EQ(box, w * h) << k.align;
        EXPECT_EQ(outside, 0) << k.align;
    }
}

TEST(Ttf, SizesInPixelsBecomePoints) {
    RgbCanvas c(64, 32);
    gv_font_set(GV_FACE_TIMES, GV_STYLE_PLAIN, -20); // trunc(20 / 3.78 x 2.84) = 15
    int face, style, size;
    gv_font_get(&face, &style, &size);
    EXPECT_EQ(size, 15);
    FtRef ref(kLib + "LiberationSerif-Regular.ttf", 15, 96);
    int line, asc, desc;
    ref.header(&line, &asc, &desc);
    EXPECT_EQ(cache_of(c)->line_height, line);
    EXPECT_EQ(gv_ttf_glyph(cache_of(c), 'W')->advance, ref.advance('W'));
}

// Without a (3, 1) or (0, 0) map code c takes glyph c - 31 (below 31: glyph 0); a (0, 0) map
// listed before the (3, 1) one is the one used.
TEST(Ttf, CharacterMapChoice) {
    RgbCanvas c(64, 32);
    std::string none = cmap_patched("LiberationSans-Regular.ttf", {{1, 0, 28}, {1, 0, 1256}, {2, 1, 28}});
    gv_font_desc_set((none + ", 20").c_str());
    FtRef plain(kLib + "LiberationSans-Regular.ttf", 20, 96);
    GvGlyphCache *cache = cache_of(c);
    EXPECT_EQ(gv_ttf_glyph(cache, 65)->advance, plain.advance_of_index(34));
    EXPECT_NE(plain.advance_of_index(34), plain.advance('A'));
    EXPECT_EQ(gv_ttf_glyph(cache, 20)->advance, plain.advance_of_index(0));
    EXPECT_EQ(gv_ttf_glyph(cache, 40)->advance, plain.advance_of_index(9));

    std::string first = cmap_patched("LiberationSans-Regular.ttf", {{0, 0, 1256}, {1, 0, 1256}, {3, 1, 28}});
    gv_font_desc_set((first + ", 20").c_str());
    FtRef mac(first, 20, 96);
    FT_Set_Charmap(mac.face, mac.face->charmaps[0]);
    ASSERT_NE(mac.index(0xC4), plain.index(0xC4)); // Mac Roman 0xC4 is not Latin-1's
    EXPECT_EQ(gv_ttf_glyph(cache, 0xC4)->advance, mac.advance(0xC4));
    EXPECT_NE(gv_ttf_glyph(cache, 0xC4)->advance, plain.advance(0xC4));
}

// Found as named, then in GVDIR, then in the fonts folder (asked only when the others fail).
TEST(Ttf, SearchOrder) {
    RgbCanvas c(64, 32);
    GvGlyphCache *cache = cache_of(c);
    std::string dir = testing::TempDir() + "gvtext_folder";
    std::remove((dir + "/onlyhere.ttf").c_str());
    ::mkdir(dir.c_str(), 0755);
    ASSERT_EQ(::symlink((kLib + "LiberationSerif-Bold.ttf").c_str(), (dir + "/onlyhere.ttf").c_str()), 0);
    HookScope hook(dir);
    EXPECT_NE(gv_ttf_open(cache, (kLib + "LiberationSans-Regular.ttf").c_str(), 12, 3.78, 3.78), 0);
    EXPECT_NE(gv_ttf_open(cache, "arial.ttf", 12, 3.78, 3.78), 0);
    EXPECT_EQ(folder_asked, 0);
    FtRef serif(kLib + "LiberationSerif-Bold.ttf", 31, 96);
    EXPECT_NE(gv_ttf_open(cache, "onlyhere.ttf", 31, 3.78, 3.78), 0);
    EXPECT_EQ(folder_asked, 1);
    EXPECT_EQ(gv_ttf_glyph(cache, 'M')->advance, serif.advance('M'));
    EXPECT_EQ(gv_ttf_open(cache, "nosuch.ttf", 12, 3.78, 3.78), 0);
    EXPECT_EQ(gv_ttf_glyph(cache, 'M')->advance, serif.advance('M')); // unchanged
}

// Descriptions: "name, size"; without a size, with an empty name, with a name longer than its
// field, or a name whose joined path passes the path limit, nothing is loaded.
TEST(Ttf, FontDescriptions) {
    RgbCanvas c(64, 32);
    GvGlyphCache *cache = cache_of(c);
    FtRef arial(kLib + "LiberationSans-Regular.ttf", 14, 96);
    gv_font_desc_set("arial.ttf, 14");
    EXPECT_EQ(gv_ttf_glyph(cache, 'W')->advance, arial.advance('W'));
    EXPECT_EQ(gv_ttf_glyph(cache, 'i')->advance, arial.advance('i'));
    int w = gv_ttf_glyph(cache, 'W')->advance;
    for (std::string d : {std::string("times.ttf"), std::string(", 20"), std::string("times.ttf, 0"),
                          std::string(300, 'a') + "times.ttf, 20"})
        gv_font_desc_set(d.c_str());
    EXPECT_EQ(gv_ttf_glyph(cache, 'W')->advance, w);
    std::string deep(PATH_MAX - 4, 'x');
    EXPECT_EQ(gv_ttf_open(cache_of(c), deep.c_str(), 12, 3.78, 3.78), 0);
    EXPECT_EQ(gv_ttf_open(cache_of(c), (deep + deep).c_str(), 12, 3.78, 3.78), 0);
    EXPECT_EQ(gv_ttf_glyph(cache, 'W')->advance, w);
}

// A file that is found but FreeType cannot open counts as found and changes nothing.
TEST(Ttf, FreeTypeFailureLeavesTheCacheAlone) {
    RgbCanvas c(64, 32);
    GvGlyphCache *cache = cache_of(c);
    std::string bad = testing::TempDir() + "notafont.ttf";
    std::ofstream(bad) << "this is not a font";
    int adv = gv_ttf_glyph(cache, 'A')->advance;
    EXPECT_NE(gv_ttf_open(cache, bad.c_str(), 12, 3.78, 3.78), 0);
    EXPECT_EQ(gv_ttf_glyph(cache, 'A')->advance, adv);
    EXPECT_EQ(cache->no_font, 0);
}

struct Rect {
    int x0, y0, x1, y1; // x1, y1 past the end
    Rect meet(const Rect &o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    bool operator==(const Rect &) const = default;
    friend std::ostream &operator<<(std::ostream &o, const Rect &r) {
        return o << r.x0 << "," << r.y0 << " to " << r.x1 << "," << r.y1;
    }
};

// A recording canvas with simulated text, its pixels white, the text drawn transparent.
GvCanvasHandle sim_text_canvas(int w, int h, int invert_y = 0, int more_sim_bits = 0) {
    RecConfig config;
    config.width = w, config.height = h, config.res = 3.78, config.invert_y = invert_y;
    GvCanvasHandle canvas = rec_canvas_make(config);
    gv_canvas_activate(canvas);
    gv_simulation_set(GV_SIM_TEXT | more_sim_bits);
    gv_fg_color_set(0x000000);
    gv_bg_opacity_set(GV_BG_TRANSPARENT);
    rec_pixels(canvas).assign(size_t(w) * h, 0xFFFFFF);
    return canvas;
}

// Another driver with simulated text gets the part of the text box that shows (on the canvas,
// inside the clip rectangle when clipping is on) as one RGB image, holding the same glyph
// pixels an RGB canvas draws, over the background read back from the canvas.
TEST(Ttf, SimulatedTextOnAnotherDriver) {
    RgbCanvas c(200, 60);
    gv_bg_opacity_set(GV_BG_TRANSPARENT);
    GvCanvasHandle other = sim_text_canvas(200, 60);
    const char *text = "Simulated";
    struct Case {
        int x, y;
        bool clip;
    } cases[] = {{10, 20, false}, {-15, 20, false}, {150, 20, false}, {10, -5, false},
                 {10, 52, false}, {10, 20, true},   {300, 20, false}};
    const Rect canvas = {0, 0, 200, 60}, clip = {20, 10, 41, 60};
    Rect box = {};
    for (const Case &k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y) + (k.clip ? " clipped" : ""));
        for (GvCanvasHandle h : {c.canvas, other}) {
            gv_canvas_activate(h);
            gv_fg_color_set(0x000000);
            gv_font_set(GV_FACE_TIMES, GV_STYLE_PLAIN, 14);
        }
        gv_canvas_activate(c.canvas);
        c.clear();
        gv_text_draw(k.x, k.y, text);
        gv_canvas_activate(other);
        gv_clip_rect_set(clip.x0, clip.x1 - 1, clip.y0, clip.y1 - 1);
        gv_clip_mode_set(k.clip ? GV_CLIP_RECT : GV_CLIP_OFF);
        rec_log_clear();
        rec_last_image = {};
        gv_text_draw(k.x, k.y, text);
        const RecImage &im = rec_last_image;
        if (&k == cases) { // wholly inside: the whole box
            int w = 0, h = 0;
            gv_text_extent_get(text, &w, &h);
            box = {im.x - k.x, im.y - k.y, im.x - k.x + w, im.y - k.y + h};
            ASSERT_EQ(im.w, w);
            ASSERT_EQ(im.h, h);
        }
        Rect want = Rect{box.x0 + k.x, box.y0 + k.y, box.x1 + k.x, box.y1 + k.y}.meet(canvas);
        if (k.clip) want = want.meet(clip);
        if (want.empty()) {
            EXPECT_EQ(rec_log_text().find("rgb"), std::string::npos) << rec_log_text();
            continue;
        }
        ASSERT_EQ((Rect{im.x, im.y, im.x + im.w, im.y + im.h}), want);
        ASSERT_EQ(im.iw, im.w);
        ASSERT_EQ(im.ih, im.h);
        int inked = 0;
        for (int y = 0; y < im.h; ++y)
            for (int x = 0; x < im.w; ++x) {
                size_t i = size_t(y) * im.w + x;
                GvColor got = GvColor(im.red[i]) << 16 | GvColor(im.green[i]) << 8 | im.blue[i];
                EXPECT_EQ(got, c.at(im.x + x, im.y + y)) << x << "," << y;
                inked += got != 0xFFFFFF;
            }
        EXPECT_GT(inked, 0);
    }
    gv_canvas_kill(other);
}

// v moved a little way towards 0: a second point of a primitive near an end of the int range.
int inward(int v) {
    return v - v / 1024;
}

// Each primitive with its origin at the given point, any other points a little way inwards.
struct EndPrimitive {
    const char *name;
    void (*draw)(int x, int y);
};
const EndPrimitive end_primitives[] = {
    {"text", [](int x, int y) { gv_text_draw(x, y, "W"); }},
    {"markers",
     [](int x, int y) {
         for (int type = GV_MARK_PLUS; type <= GV_MARK_HOLLOW_DIAMOND; ++type) {
             gv_marker_type_set(type);
             gv_marker_draw(x, y);
         }
     }},
    {"line", [](int x, int y) { gv_line_draw(x, y, inward(x), inward(y)); }},
    {"rect",
     [](int x, int y) {
         int x0 = std::min(x, inward(x)), x1 = std::max(x, inward(x));
         int y0 = std::min(y, inward(y)), y1 = std::max(y, inward(y));
         gv_rect_draw(x0, x1, y0, y1);
         gv_box_fill(x0, x1, y0, y1);
     }},
    {"arc", [](int x, int y) { gv_arc_draw(x, y, 30, 30, 0, 360); }},
    {"sector", [](int x, int y) { gv_sector_fill(x, y, 30, 30, 0, 90); }},
    {"polygon",
     [](int x, int y) {
         for (int mode : {GV_POLY_FILL, GV_POLY_OPEN}) {
             gv_poly_begin(mode);
             gv_poly_vertex(x, y);
             gv_poly_vertex(inward(x), y);
             gv_poly_vertex(x, inward(y));
             gv_poly_end();
         }
     }},
};

// A primitive whose origin is at an end of the int range lies off every canvas, whatever the
// alignment, the clip rectangle or the direction of the device's y axis: nothing is drawn, and
// placing it overflows nothing (the sanitizer build checks).
TEST(Ttf, OriginsAtTheEndsOfTheIntRangeDrawNothing) {
    RgbCanvas c(64, 48);
    GvCanvasHandle flipped =
        sim_text_canvas(64, 48, 1,
                        GV_SIM_CLIP_RECT | GV_SIM_MARKER | GV_SIM_LINE | GV_SIM_RECT | GV_SIM_ARC |
                            GV_SIM_POLYLINE | GV_SIM_BOX | GV_SIM_SECTOR | GV_SIM_POLYGON);
    const int points[][2] = {{INT_MIN, 20}, {INT_MAX, 20},      {20, INT_MIN},
                             {20, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}};
    for (GvCanvasHandle h : {c.canvas, flipped}) {
        gv_canvas_activate(h);
        gv_font_set(GV_FACE_HELVETICA, GV_STYLE_PLAIN, 12);
        gv_clip_rect_set(0, 63, 0, 47);
    }
    std::vector<GvColor> &flipped_pixels = rec_pixels(flipped);
    for (const EndPrimitive &primitive : end_primitives)
        for (int clip : {GV_CLIP_OFF, GV_CLIP_RECT})
            for (int align = GV_ALIGN_NORTH; align <= GV_ALIGN_BASE_RIGHT; ++align)
                for (const auto &p : points) {
                    SCOPED_TRACE(std::string(primitive.name) + " at " + std::to_string(p[0]) + "," +
                                 std::to_string(p[1]) + " align " + std::to_string(align) +
                                 " clip " + std::to_string(clip));
                    gv_canvas_activate(c.canvas);
                    gv_clip_mode_set(clip);
                    gv_text_align_set(align);
                    primitive.draw(p[0], p[1]);
                    EXPECT_EQ(c.inked(), 0);
                    gv_canvas_activate(flipped);
                    gv_clip_mode_set(clip);
                    gv_text_align_set(align);
                    rec_log_clear();
                    primitive.draw(p[0], p[1]);
                    EXPECT_EQ(rec_log_text().find("rgb"), std::string::npos) << rec_log_text();
                    EXPECT_EQ(std::count(flipped_pixels.begin(), flipped_pixels.end(), 0xFFFFFF),
                              64 * 48);
                }
    gv_canvas_kill(flipped);
}

// A line of a huge face on a small canvas costs what lands on it: the planes the text is made
// in (the image drawn back and the area read) are the canvas's part of the box, not the box of
// about 97000 x 1200 pixels.
TEST(Ttf, SimulatedTextOfAHugeFaceIsMadeOnlyWhereItShows) {
    GvCanvasHandle canvas = sim_text_canvas(200, 200);
    gv_font_set(GV_FACE_HELVETICA, GV_STYLE_PLAIN, 4000);
    const std::string line(100, 'W');
    int w = 0, h = 0;
    gv_text_extent_get(line.c_str(), &w, &h);
    ASSERT_GT(double(w) * h, 1e8);
    rec_log_clear();
    gv_text_draw(10, 100, line.c_str());
    const RecImage &im = rec_last_image;
    EXPECT_LE(im.iw, 200);
    EXPECT_LE(im.ih, 200);
    EXPECT_NE(rec_log_text().find("read " + std::to_string(im.x) + " " + std::to_string(im.y) +
                                  " " + std::to_string(im.iw) + " " + std::to_string(im.ih)),
              std::string::npos)
        << rec_log_text();
    EXPECT_NE(std::count(im.red.begin(), im.red.end(), 0), 0); // the first W's ink
    gv_canvas_kill(canvas);
}

int rendered(const GvGlyphCache *cache) {
    int n = 0;
    for (const GvGlyph &g : cache->glyph) n += g.present;
    return n;
}

// A size beyond the largest em draws at that em (768 points at 96 dpi), the record keeping the
// size asked for. A font change makes no glyph; a drawing makes the metrics of its text and
// renders only the glyphs that reach into the canvas.
TEST(Ttf, LargeSizesDrawAtTheLargestEmAndGlyphsOnTheirFirstDrawing) {
    RgbCanvas c(200, 200);
    gv_bg_opacity_set(GV_BG_TRANSPARENT);
    gv_fg_color_set(0x000000);
    GvGlyphCache *cache = cache_of(c);
    FtRef ref(kLib + "LiberationSans-Regular.ttf", 768, 96);
    ASSERT_EQ(ref.face->size->metrics.y_ppem, GV_TTF_EM_MAX);
    int line, asc, desc;
    ref.header(&line, &asc, &desc);
    for (int size : {4000, 2000000000}) {
        SCOPED_TRACE(size);
        c.clear();
        gv_font_set(GV_FACE_HELVETICA, GV_STYLE_PLAIN, size);
        int face, style, got;
        gv_font_get(&face, &style, &got);
        EXPECT_EQ(got, size);
        EXPECT_EQ(cache->line_height, line);
        EXPECT_EQ(cache->ascent, asc);
        for (const GvGlyph &g : cache->glyph) ASSERT_EQ(g.made, 0);
        gv_text_draw(-100, 20, "Hello");
        EXPECT_EQ(c.mask(), ref.ink("Hello", -100, 20, c.width, c.height));
        EXPECT_GT(c.inked(), 1000);
        for (unsigned char ch : std::string("Hello")) EXPECT_EQ(cache->glyph[ch].made, 1);
        EXPECT_EQ(gv_ttf_glyph(cache, 'H')->advance, ref.advance('H'));
        EXPECT_EQ(cache->glyph['H'].present, 1);
        EXPECT_EQ(cache->glyph['o'].present, 0); // beyond the right edge
    }
}

// Past the cache's bytes the other bitmaps are released: every glyph of a font at the largest
// em, drawn one by one, keeps the cache within them, and a released glyph drawn again is
// rendered anew, the same. The whole font at that size fits the cache's own bytes.
TEST(Ttf, BitmapsStayWithinTheCacheBytes) {
    RgbCanvas c(1100, 1100);
    gv_bg_opacity_set(GV_BG_TRANSPARENT);
    gv_fg_color_set(0x000000);
    gv_font_set(GV_FACE_TIMES, GV_STYLE_PLAIN, 768);
    GvGlyphCache *cache = cache_of(c);
    // The entries drawn with ink (codes of one glyph share one).
    auto every_glyph = [&](size_t bytes_max) {
        cache->bytes_max = bytes_max;
        std::set<const GvGlyph *> inked;
        for (int code = 33; code < 256; ++code) {
            const char text[2] = {char(code), 0};
            gv_text_draw(50, 300, text);
            if (gv_ttf_glyph(cache, code)->present) inked.insert(gv_ttf_glyph(cache, code));
            EXPECT_LE(cache->bytes, bytes_max) << code;
        }
        return int(inked.size());
    };
    int inked = every_glyph(size_t(1) << 20);
    EXPECT_GT(inked, 150);
    EXPECT_LT(rendered(cache), inked);
    ASSERT_EQ(cache->glyph['&'].present, 0);
    c.clear();
    gv_text_draw(50, 300, "&");
    FtRef ref(kLib + "LiberationSerif-Regular.ttf", 768, 96);
    EXPECT_EQ(c.mask(), ref.ink("&", 50, 300, c.width, c.height));
    EXPECT_EQ(cache->glyph['&'].present, 1);
    EXPECT_EQ(every_glyph(GV_TTF_CACHE_BYTES), inked);
    EXPECT_EQ(rendered(cache), inked);
}

// Fonts found by fuzzing, drawn with every code at a small and the largest size: no glyph's
// bitmap is wider or taller than two ems and a few pixels. The glyph of +-16000 units (1000 ems)
// has no ink and keeps its advance; its 10-unit neighbour draws its square. Codes of one glyph
// share one entry: a font of one glyph stacked at one place renders it once.
TEST(Ttf, FuzzedFontsKeepGlyphsWithinTwoEms) {
    RgbCanvas c(64, 48);
    gv_bg_opacity_set(GV_BG_TRANSPARENT);
    gv_fg_color_set(0x000000);
    GvGlyphCache *cache = cache_of(c);
    std::string all;
    for (int code = 1; code < 256; ++code) all += char(code);
    const std::string dir = GV_TEST_SOURCE_DIR "/fuzz_corpus/ttf/";
    for (const char *name : {"ttf-huge-glyph.ttf", "ttf-glyph-boxes-2GB.ttf", "ttf-glyph-boxes-9GB.ttf",
                             "ttf-glyph-boxes-hang.ttf", "ttf-glyph-boxes-stacked.ttf"})
        for (int size : {12, 2000}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(size));
            gv_font_desc_set((dir + name + ", " + std::to_string(size)).c_str());
            ASSERT_EQ(cache->no_font, 0);
            for (int x = -2000; x < 64; x += 40) gv_text_draw(x, 20, all.c_str());
            int em = size == 12 ? 16 : GV_TTF_EM_MAX, w = 0, h = 0;
            gv_text_extent_get(all.c_str(), &w, &h);
            EXPECT_LE(w, 255 * (2 * em + 8));
            EXPECT_LE(cache->line_height, 2 * em + 8);
            for (const GvGlyph &g : cache->glyph) {
                EXPECT_LE(g.width, 2 * em + 8 + 3);
                EXPECT_LE(g.height, 2 * em + 8);
            }
        }
    gv_font_desc_set((dir + "ttf-huge-glyph.ttf, 12").c_str());
    c.clear();
    gv_text_draw(10, 20, "AB");
    EXPECT_EQ(gv_ttf_glyph(cache, 'A')->advance, 10);
    EXPECT_EQ(cache->glyph['A'].width, 0);
    EXPECT_EQ(cache->glyph['B'].present, 1);
    EXPECT_EQ(c.inked(), 10 * 10);
    gv_font_desc_set((dir + "ttf-glyph-boxes-stacked.ttf, 2000").c_str());
    gv_text_draw(10, 20, all.c_str());
    std::set<const GvGlyph *> entries;
    for (int code = 0; code < 256; ++code) entries.insert(gv_ttf_glyph(cache, code));
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_EQ(rendered(cache), 1);
}

// With GVDIR unset and no fonts folder the default font is not found: text draws nothing,
// metric queries leave their outputs, and a failed font change keeps the previous attributes.
TEST(NoFont, NothingDrawnAndOutputsUntouched) {
    EXPECT_STREQ(gv_ttf_dir_get(), ".");
    RgbCanvas c(64, 32);
    ASSERT_EQ(cache_of(c)->no_font, 1);
    gv_text_draw(5, 10, "Hello");
    EXPECT_EQ(c.inked(), 0);
    int mw = -7, h = -7, a = -7, d = -7, w = -7;
    gv_font_metrics_get(&mw, &h, &a, &d);
    gv_text_extent_get("Hello", &w, &h);
    for (int v : {mw, h, a, d, w}) EXPECT_EQ(v, -7);
    gv_font_set(GV_FACE_TIMES, GV_STYLE_BOLD, 20);
    int face, style, size;
    gv_font_get(&face, &style, &size);
    EXPECT_EQ(face, GV_FACE_SYSTEM);
    EXPECT_EQ(style, GV_STYLE_PLAIN);
    EXPECT_EQ(size, 12);
    // The fonts folder is the last place: there the font is found.
    HookScope hook(gv_test_fonts());
    gv_font_set(GV_FACE_TIMES, GV_STYLE_BOLD, 20);
    gv_font_get(&face, &style, &size);
    EXPECT_EQ(face, GV_FACE_TIMES);
    EXPECT_EQ(folder_asked, 1);
    gv_text_draw(5, 10, "Hello");
    EXPECT_GT(c.inked(), 0);
}

}  // namespace
