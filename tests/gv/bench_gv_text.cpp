// TrueType text on a 1024 x 1024 RGB canvas beside cairo (RGB24, antialiasing off) with the
// same FreeType face at the same size: 10k strings at fixed pseudo-random places per run.
// Each row also reports the pixels one run inks on a white canvas, to show equal work.
// Run pinned to one core: taskset -c 2 bench_gv_text
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "gv/gv.h"
#include "gv/gv_rgb.h"

namespace {

constexpr int SIZE = 1024;
constexpr int COUNT = 10000;
constexpr int POINTS = 12, DPI = 96; // 16 pixels per em
const char *const TEXT = "The quick brown fox 0123";
const char *const FACE = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

struct Place {
    int x, y;
};

std::vector<Place> places() {
    std::vector<Place> out(COUNT);
    uint32_t s = 0x7E47u;
    auto next = [&](int n) { return int(((s = s * 1664525u + 1013904223u) >> 8) % uint32_t(n)); };
    for (Place &p : out) p = {next(SIZE - 200), 20 + next(SIZE - 40)};
    return out;
}

void BM_gv_text(benchmark::State &state) {
    GvCanvasHandle canvas = gv_canvas_create_fmt(gv_rgb_driver_get(), "%dx%d", SIZE, SIZE);
    gv_canvas_activate(canvas);
    std::string desc = std::string(FACE) + ", " + std::to_string(POINTS);
    gv_font_desc_set(desc.c_str()); // 3.78 pixels per millimetre: 96 dpi
    gv_fg_color_set(0x000000);
    gv_bg_opacity_set(GV_BG_TRANSPARENT);
    const std::vector<Place> at = places();
    for (auto _ : state) {
        for (const Place &p : at) gv_text_draw(p.x, p.y, TEXT);
        benchmark::ClobberMemory();
    }
    gv_canvas_clear();
    for (const Place &p : at) gv_text_draw(p.x, p.y, TEXT);
    const unsigned char *r = gv_rgb_red_plane(canvas);
    state.counters["inked"] = double(std::count(r, r + SIZE * SIZE, 0));
    gv_canvas_kill(canvas);
}

void BM_cairo_text(benchmark::State &state) {
    FT_Library lib;
    FT_Face face;
    FT_Init_FreeType(&lib);
    FT_New_Face(lib, FACE, 0, &face);
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, SIZE, SIZE);
    cairo_t *cr = cairo_create(surface);
    cairo_font_face_t *ff = cairo_ft_font_face_create_for_ft_face(face, 0);
    cairo_set_font_face(cr, ff);
    cairo_set_font_size(cr, POINTS * DPI / 72.0);
    cairo_font_options_t *opt = cairo_font_options_create();
    cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, opt);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    auto clear = [&] {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
    };
    clear();
    const std::vector<Place> at = places();
    for (auto _ : state) {
        for (const Place &p : at) {
            cairo_move_to(cr, p.x, SIZE - p.y); // the same baseline, rows counted from the top
            cairo_show_text(cr, TEXT);
        }
        cairo_surface_flush(surface);
        benchmark::ClobberMemory();
    }
    clear();
    for (const Place &p : at) {
        cairo_move_to(cr, p.x, SIZE - p.y);
        cairo_show_text(cr, TEXT);
    }
    cairo_surface_flush(surface);
    const unsigned char *data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface), inked = 0;
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            uint32_t px;
            std::memcpy(&px, data + size_t(y) * stride + 4 * x, 4);
            inked += (px & 0xFFFFFF) != 0xFFFFFF;
        }
    state.counters["inked"] = inked;
    cairo_font_options_destroy(opt);
    cairo_destroy(cr);
    cairo_font_face_destroy(ff);
    cairo_surface_destroy(surface);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

BENCHMARK(BM_gv_text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cairo_text)->Unit(benchmark::kMillisecond);

}  // namespace
