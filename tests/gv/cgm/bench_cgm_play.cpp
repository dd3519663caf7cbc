// Playing a metafile of 10000 elements (lines, polygons, boxes and markers recorded by the
// output driver) onto a 1024 x 1024 RGB canvas, in each encoding.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "gv/cgm/gv_cgm_play.h"
#include "gv/gv.h"

namespace {

constexpr int SIZE = 1024, ELEMENTS = 10000;

std::string record(bool text)
{
    // The file is recorded once, outside the timed loop; the clear-text file gets ".txt" before
    // ".cgm", so the two encodings never share a path.
    std::string path = std::string("/tmp/bench_cgm_play") + (text ? ".txt" : "") + ".cgm";
    std::string data = path + " 1024x1024" + (text ? " -t" : "");
    GvCanvasHandle c = gv_canvas_create(gv_cgm_driver_get(), const_cast<char *>(data.c_str()));
    gv_canvas_activate(c);
    unsigned seed = 12345;
    // A linear congruential generator with a fixed seed, so every run records the same file; the
    // 32-bit state is shifted right by 16, which keeps it non-negative, and taken modulo SIZE,
    // giving coordinates in [0, 1023].
    auto next = [&seed] { return int((seed = seed * 1103515245u + 12345u) >> 16) % SIZE; };
    for (int i = 0; i < ELEMENTS; i++) {
        // The colour comes from the seed before this element's coordinates are drawn, so the first
        // element uses 12345 and each later one uses the state left by the previous element.
        gv_fg_color_set(GvColor(seed & 0xFFFFFF));
        // i % 4 cycles through line, filled triangle, filled box and marker, so each kind gets
        // 2500 of the 10000 elements.
        switch (i % 4) {
        case 0: gv_line_draw(next(), next(), next(), next()); break;
        case 1: {
            gv_poly_begin(GV_POLY_FILL);
            int x = next(), y = next();
            gv_poly_vertex(x, y);
            // Offsets from a point near the edge can reach past the canvas: x = 1000 puts this
            // vertex at 1040.
            gv_poly_vertex(x + 40, y + 10);
            gv_poly_vertex(x + 20, y + 50);
            gv_poly_end();
            break;
        }
        case 2: {
            int x = next(), y = next();
            gv_box_fill(x, x + 30, y, y + 20);
            break;
        }
        default: gv_marker_draw(next(), next());
        }
    }
    gv_canvas_kill(c);
    return path;
}

void play(benchmark::State &state, bool text)
{
    std::string path = record(text);
    GvCanvasHandle canvas = gv_canvas_create_fmt(gv_rgb_driver_get(), "%dx%d", SIZE, SIZE);
    gv_canvas_activate(canvas);
    for (auto _ : state) {
        // Clearing first means every play starts from the same blank canvas.
        gv_canvas_clear();
        gv_cgm_play(path.c_str(), 0, SIZE, 0, SIZE);
    }
    // One item is one recorded element, so items are iterations times 10000.
    state.SetItemsProcessed(state.iterations() * ELEMENTS);
    gv_canvas_kill(canvas);
    std::remove(path.c_str());
}

void BM_play_binary(benchmark::State &state) { play(state, false); }
void BM_play_clear_text(benchmark::State &state) { play(state, true); }
BENCHMARK(BM_play_binary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_play_clear_text)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
