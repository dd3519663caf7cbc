// Recording speed: 100k lines and 10k polygons to a binary and a clear-text metafile.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <sys/stat.h>

#include "gv/gv.h"

namespace {

void record(benchmark::State &state, const char *options, bool polygons)
{
    // The option joins the file name, so each shape and encoding writes its own file; for lines in
    // clear text this gives /tmp/bench_cgm_line-t.cgm.
    std::string path = std::string("/tmp/bench_cgm_") + (polygons ? "poly" : "line") + options + ".cgm";
    // The size is always 1000x1000, and every coordinate drawn below is taken modulo 1000, so all
    // of them fall in [0, 999].
    std::string data = path + " 1000x1000 " + options;
    long long bytes = 0, elements = 0;
    // Each iteration creates, fills and kills a whole canvas, so the time covers opening the file
    // and writing its header and trailer as well as the elements.
    for (auto _ : state) {
        GvCanvasHandle h = gv_canvas_create(gv_cgm_driver_get(), const_cast<char *>(data.c_str()));
        gv_canvas_activate(h);
        if (polygons) {
            for (int i = 0; i < 10000; i++) {
                gv_poly_begin(GV_POLY_FILL);
                for (int k = 0; k < 8; k++) gv_poly_vertex((i * 7 + k * 13) % 1000, (i * 3 + k * 29) % 1000);
                gv_poly_end();
            }
            elements += 10000;
        } else {
            for (int i = 0; i < 100000; i++) gv_line_draw(i % 1000, (i * 7) % 1000, (i * 13) % 1000, (i * 3) % 1000);
            elements += 100000;
        }
        gv_canvas_kill(h);
        struct stat st;
        // The size is read only after the kill; a failed stat adds nothing to the byte count.
        if (stat(path.c_str(), &st) == 0) bytes += st.st_size;
    }
    std::remove(path.c_str());
    // Bytes and elements are totals over all iterations; kIsRate divides the element total by the
    // elapsed time.
    state.SetBytesProcessed(bytes);
    state.counters["elements/s"] = benchmark::Counter(double(elements), benchmark::Counter::kIsRate);
}

void lines_binary(benchmark::State &s) { record(s, "", false); }
// "-t" selects clear text; an empty option gives the binary encoding.
void lines_text(benchmark::State &s) { record(s, "-t", false); }
void polygons_binary(benchmark::State &s) { record(s, "", true); }
void polygons_text(benchmark::State &s) { record(s, "-t", true); }

} // namespace

BENCHMARK(lines_binary)->Unit(benchmark::kMillisecond);
BENCHMARK(lines_text)->Unit(benchmark::kMillisecond);
BENCHMARK(polygons_binary)->Unit(benchmark::kMillisecond);
BENCHMARK(polygons_text)->Unit(benchmark::kMillisecond);
