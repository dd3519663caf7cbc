// Pixel checks against outside rasterisers: every shape of the list is drawn on its own RGB
// canvas and written out with the list; peer_raster.py draws the same lines of numbers with
// cairo (antialiasing off, even-odd fill) or PIL's ImageDraw and compares (see its checks).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/gv/peer_script.h"
#include "tests/gv/rgb_canvas.h"

namespace {

// name kind check [key=value ...] numbers [clip polygon numbers]
const char *const kShapes[] = {
    "line_a line line 10 10 300 37",
    "line_b line line 5 300 290 12",
    "line_c line line 150 5 162 310",
    "line_d line line 20 20 20 200",
    "line_e line line 7 100 307 100",
    "line_f line line 300 300 12 290",
    "line_g line line 0 0 255 255",
    "line_h line line 100 100 103 101",
    "line_i line line 250 20 40 61",
    "dash_1 dashed exact type=1 10 50 300 50",
    "dash_2 dashed exact type=2 10 60 300 60",
    "dash_3 dashed exact type=3 10 70 300 70",
    "dash_4 dashed exact type=4 10 80 300 80",
    "wide_a line stroke width=5 20 30 290 250",
    "wide_b line stroke width=5 30 290 300 40",
    "wide_c line stroke width=8 20 160 300 160",
    "wide_d line stroke width=3 160 20 160 300",
    "poly_8 poly outline 20 40 150 10 300 60 250 170 310 300 160 230 40 310 90 150",
    "poly_star poly outline 160 10 250 300 15 115 305 115 70 300",
    "poly_concave poly outline 10 10 310 10 310 310 160 100 10 310",
    "poly_tri poly outline 30 20 300 160 60 300",
    "box box exact 20 300 40 250",
    "ellipse sector outline 160 160 280 180 0 360",
    "circle sector outline 160 160 250 250 0 360",
    "sector_a sector outline 160 160 280 280 30 120",
    "sector_b sector outline 160 160 260 200 200 350",
    "sector_c sector outline 160 160 280 280 45 315",
    "arc_full arc outline 160 160 280 200 0 360",
    "arc_part arc outline 160 160 250 250 20 250",
    "arc_tall arc outline 160 160 120 290 300 100",
    "hatch_0 box exact fill=hatch hatch=0 10 300 20 290",
    "hatch_1 box exact fill=hatch hatch=1 10 300 20 290",
    "hatch_2 box exact fill=hatch hatch=2 10 300 20 290",
    "hatch_3 box exact fill=hatch hatch=3 10 300 20 290",
    "hatch_4 box exact fill=hatch hatch=4 10 300 20 290",
    "hatch_5 box exact fill=hatch hatch=5 13 297 21 283",
    "stipple box exact fill=stipple tw=4 th=3 cells=1,0,0,1,0,1,1,0,1,1,0,0 5 311 9 300",
    "pattern box exact fill=pattern tw=3 th=2 cells=FF0000,00FF00,0000FF,FFFF00,00FFFF,FF00FF "
    "3 307 2 299",
    "clip_rect_poly poly outline clipx0=60 clipx1=250 clipy0=40 clipy1=270 "
    "20 40 150 10 300 60 250 170 310 300 160 230 40 310 90 150",
    "clip_rect_box box exact clipx0=60 clipx1=250 clipy0=40 clipy1=270 20 300 10 290",
    "clip_poly_box box outline clippoly=5 0 319 0 319 160 10 250 300 15 115 305 115 70 300",
    "clip_poly_sector sector outline clippoly=4 160 160 300 300 0 360 "
    "20 20 300 60 260 300 40 250",
    "xor xor outline colour=65535 20 20 220 40 180 260 60 300 100 60 310 120 290 310 80 220",
};

// One line of kShapes split up: the first three words, then key=value options, then every other
// token as an integer in the order given.
struct Parsed {
    std::string name, kind, check;
    std::map<std::string, std::string> opts;
    std::vector<int> nums;
};

// Any token holding '=' is an option wherever it stands, split at its first '=' so the value keeps
// any later characters; every other token goes through std::stoi, which throws on a non-numeric
// word and so fails the test. A repeated key keeps its last value.
Parsed parse(const std::string &line) {
    std::istringstream in(line);
    Parsed p;
    in >> p.name >> p.kind >> p.check;
    std::string tok;
    while (in >> tok) {
        size_t eq = tok.find('=');
        if (eq != std::string::npos)
            p.opts[tok.substr(0, eq)] = tok.substr(eq + 1);
        else
            p.nums.push_back(std::stoi(tok));
    }
    return p;
}

// Reads an option as an integer, or gives fallback when the key is absent; every numeric option
// goes through here, while cells is parsed in fill_style.
int opt(const Parsed &p, const char *key, int fallback = 0) {
    auto it = p.opts.find(key);
    return it == p.opts.end() ? fallback : std::stoi(it->second);
}

// Sends n vertices taken as x, y pairs from xy, so xy must hold 2 * n ints; mode decides whether
// the polygon is filled or becomes the clip path.
void polygon(int mode, const int *xy, int n) {
    gv_poly_begin(mode);
    for (int i = 0; i < n; ++i) gv_poly_vertex(xy[2 * i], xy[2 * i + 1]);
    gv_poly_end();
}

// Shapes without fill= keep whatever fill style is current. Both stipple and pattern read tw, th
// and a comma list of cells, each parsed as hex: "1" is 1 and "FF0000" is 0xFF0000.
void fill_style(const Parsed &p) {
    auto fill = p.opts.find("fill");
    if (fill == p.opts.end()) return;
    if (fill->second == "hatch") {
        gv_hatch_set(opt(p, "hatch"));
        gv_fill_style_set(GV_FILL_HATCH);
        return;
    }
    int w = opt(p, "tw"), h = opt(p, "th");
    std::vector<GvColor> cells;
    std::istringstream in(p.opts.at("cells"));
    for (std::string v; std::getline(in, v, ',');) cells.push_back(GvColor(std::stoul(v, nullptr, 16)));
    if (fill->second == "stipple") {
        // Each cell is narrowed to one byte for the stipple, which leaves the 0 and 1 cells
        // unchanged.
        std::vector<unsigned char> bytes(cells.begin(), cells.end());
        gv_stipple_set(w, h, bytes.data());
        gv_fill_style_set(GV_FILL_STIPPLE);
    } else {
        gv_pattern_set(w, h, cells.data());
        gv_fill_style_set(GV_FILL_PATTERN);
    }
}

// Takes the parse by value because a clip polygon's numbers are cut off the end of nums before the
// shape reads its own. Colour and clip options are set before the fill style and the drawing call.
void draw(Parsed p) {
    if (p.opts.count("colour")) gv_fg_color_set(GvColor(opt(p, "colour")));
    if (p.opts.count("clipx0")) {
        gv_clip_rect_set(opt(p, "clipx0"), opt(p, "clipx1"), opt(p, "clipy0"), opt(p, "clipy1"));
        gv_clip_mode_set(GV_CLIP_RECT);
    }
    if (int n = opt(p, "clippoly")) {
        // The last 2 * n numbers are the clip polygon: for clip_poly_box, clippoly=5 takes the
        // last ten of fourteen numbers, leaving 0 319 0 319 for the box.
        polygon(GV_POLY_CLIP, p.nums.data() + p.nums.size() - 2 * n, n);
        p.nums.resize(p.nums.size() - 2 * n);
        gv_clip_mode_set(GV_CLIP_POLYGON);
    }
    fill_style(p);
    const std::vector<int> &v = p.nums;
    if (p.kind == "line") {
        gv_line_width_set(opt(p, "width", 1));
        gv_line_draw(v[0], v[1], v[2], v[3]);
    } else if (p.kind == "dashed") {
        gv_line_type_set(opt(p, "type"));
        // Only x0, y0 and x1 are used, drawing a horizontal line at y = v[1].
        gv_line_draw(v[0], v[1], v[2], v[1]);
    } else if (p.kind == "poly") {
        polygon(GV_POLY_FILL, v.data(), int(v.size() / 2));
    } else if (p.kind == "box") {
        gv_box_fill(v[0], v[1], v[2], v[3]);
    } else if (p.kind == "sector") {
        gv_sector_fill(v[0], v[1], v[2], v[3], v[4], v[5]);
    } else if (p.kind == "arc") {
        gv_arc_draw(v[0], v[1], v[2], v[3], v[4], v[5]);
    } else if (p.kind == "xor") {
        // The numbers are split into two halves, each one polygon: 16 numbers give half = 8 and
        // two 4-vertex polygons, so their overlap is drawn twice under XOR.
        gv_combine_mode_set(GV_COMBINE_XOR);
        int half = int(v.size() / 2);
        polygon(GV_POLY_FILL, v.data(), half / 2);
        polygon(GV_POLY_FILL, v.data() + half, half / 2);
    }
}

// Interleaves the three planes into binary PPM, one RGB triple per pixel in plane order, with a
// maximum of 255.
void ppm_write(const std::string &path, const RgbCanvas &c) {
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "P6\n%d %d\n255\n", c.width, c.height);
    for (int i = 0; i < c.width * c.height; ++i) {
        unsigned char px[3] = {c.r[i], c.g[i], c.b[i]};
        std::fwrite(px, 1, 3, f);
    }
    std::fclose(f);
}

// Skips rather than fails when the Python modules the peer script needs are missing.
TEST(GvPeer, ShapesMatchCairoAndPil) {
    if (std::system("/usr/bin/python3 -c 'import cairo, PIL, numpy' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-cairo, python3-pil or python3-numpy missing";
    const std::string dir = "peer_shapes";
    ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
    FILE *list = std::fopen((dir + "/shapes.txt").c_str(), "w");
    ASSERT_NE(list, nullptr);
    for (const char *line : kShapes) {
        Parsed p = parse(line);
        // Every shape gets a fresh 320 by 320 canvas, the size the shapes' coordinates are written
        // for.
        RgbCanvas c(320, 320);
        ASSERT_NE(c.canvas, nullptr);
        draw(p);
        ppm_write(dir + "/" + p.name + ".ppm", c);
        // The unparsed line goes into shapes.txt so the script reads exactly the numbers and
        // options drawn here.
        std::fprintf(list, "%s\n", line);
    }
    std::fclose(list);
    // STELVO_SOURCE_DIR locates the script when the test runs outside the source tree; otherwise
    // the current directory is used.
    const char *source = std::getenv("STELVO_SOURCE_DIR");
    std::string script = std::string(source ? source : ".") + "/tests/gv/peer_raster.py";
    gv_peer_script_expect(script + " " + dir);
}

}  // namespace
