// The drawing library on a 1024 x 1024 RGB canvas beside cairo (RGB24, no antialiasing) in
// the same process, from the same coordinate files. Each row reports the pixels its shapes
// set (non-white after one run on a white canvas) for both, to show the work is the same.
// Run pinned to one core: taskset -c 2 bench_gv_cairo
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gv/gv.h"
#include "gv/gv_rgb.h"

namespace {

// Canvas side in pixels; every coordinate the files hold lies in 0 .. SIZE - 1.
constexpr int SIZE = 1024;
// Side of the square source picture the images row zooms to the whole canvas, two canvas pixels
// per picture pixel.
constexpr int IMAGE = 512;

// ---- Coordinate files: written once from a fixed seed, then read by both sides ----------

struct Lcg {
    // Generator state, seeded per row so each row's file is fixed.
    uint32_t s;
    // Steps the state by multiply-and-add modulo 2^32, drops the low 8 bits and reduces modulo n,
    // giving 0 .. n - 1.
    int next(int n) { return (int)(((s = s * 1664525u + 1013904223u) >> 8) % (uint32_t)n); }
};

enum Row { LINES, WIDE_LINES, POLYGONS, BOXES, SECTORS, IMAGES };
const char *const row_names[] = {"lines", "wide_lines", "polygons", "boxes", "sectors", "images"};
// Shapes per row; the coordinate file and the timed loop both use these counts.
const int row_counts[] = {100000, 10000, 10000, 10000, 2000, 100};
// Integers per shape: a line's two ends, a polygon's eight vertices, a box's corner, a sector's
// centre, start angle and sweep, and none for images, whose file lines are empty.
const int row_fields[] = {4, 4, 16, 2, 4, 0};

// One shape a line: its integer fields.
void coords_write(const std::string &path, Row row)
{
    FILE *f = fopen(path.c_str(), "w");
    if (!f)
        return;
    // Adding the row to the seed gives each row its own sequence.
    Lcg rng{0x5EED0000u + (uint32_t)row};
    for (int i = 0; i < row_counts[row]; i++) {
        int v[16];
        switch (row) {
        case LINES:
        case WIDE_LINES:
            for (int k = 0; k < 4; k++)
                v[k] = rng.next(SIZE);
            break;
        case POLYGONS: {
            // The polygon's vertices stay in a 128-pixel square whose corner is below SIZE - 128,
            // so the largest coordinate is 895 + 127 = 1022.
            int x0 = rng.next(SIZE - 128), y0 = rng.next(SIZE - 128);
            for (int k = 0; k < 8; k++) {
                v[2 * k] = x0 + rng.next(128);
                v[2 * k + 1] = y0 + rng.next(128);
            }
            break;
        }
        case BOXES:
            // Box corners stop 100 short of the edge, so a 100-pixel box stays on the canvas.
            v[0] = rng.next(SIZE - 100);
            v[1] = rng.next(SIZE - 100);
            break;
        case SECTORS:
            // Centres keep 100 pixels from each edge, the radius cairo draws; the start is 0 ..
            // 359 degrees and the sweep 30 .. 329.
            v[0] = 100 + rng.next(SIZE - 200);
            v[1] = 100 + rng.next(SIZE - 200);
            v[2] = rng.next(360);
            v[3] = 30 + rng.next(300);
            break;
        case IMAGES:
            break;
        }
        // For images no field is written, so the unset values are never read.
        for (int k = 0; k < row_fields[row]; k++)
            fprintf(f, k ? " %d" : "%d", v[k]);
        fputc('\n', f);
    }
    fclose(f);
}

std::vector<int> coords_read(Row row)
{
    // Beside the program in the build when run by the bench script, else here.
    const char *build = getenv("STELVO_BUILD_DIR");
    std::string dir = build ? std::string(build) + "/tests/gv/" : std::string();
    std::string path = dir + "gv_bench_" + row_names[row] + ".txt";
    FILE *f = fopen(path.c_str(), "r");
    // A missing file is written from the seed and opened again; if that also fails, f stays null
    // and the empty result makes run skip the row.
    if (!f) {
        coords_write(path, row);
        f = fopen(path.c_str(), "r");
    }
    std::vector<int> v;
    int x;
    // Reads integers regardless of line breaks; the caller checks the total against count times
    // fields.
    while (f && fscanf(f, "%d", &x) == 1)
        v.push_back(x);
    if (f)
        fclose(f);
    return v;
}

// The image both sides zoom: a gradient with a grid, row 0 at the bottom for the planes.
struct Picture {
    std::vector<unsigned char> r, g, b;
    std::vector<uint32_t> xrgb; // cairo's rows, top first
    Picture() : r(IMAGE * IMAGE), g(IMAGE * IMAGE), b(IMAGE * IMAGE), xrgb(IMAGE * IMAGE)
    {
        for (int y = 0; y < IMAGE; y++)
            for (int x = 0; x < IMAGE; x++) {
                size_t i = (size_t)y * IMAGE + x;
                // Red and green wrap at 256, so x = 300 stores 44; blue is 0 on every sixteenth
                // row and column, making the grid.
                r[i] = (unsigned char)x;
                g[i] = (unsigned char)y;
                b[i] = (x % 16 == 0 || y % 16 == 0) ? 0 : 200;
                // cairo's copy stores plane row y at row IMAGE - 1 - y, so row 0 at the bottom
                // becomes the last row from the top.
                xrgb[(size_t)(IMAGE - 1 - y) * IMAGE + x] = (uint32_t)r[i] << 16 | g[i] << 8 | b[i];
            }
    }
};

const Picture &picture()
{
    // Built once on first use and shared by both sides and every run.
    static Picture p;
    return p;
}

// The fields of shapes first .. last - 1.
std::vector<int> shapes(Row row, const std::vector<int> &all, int first, int last)
{
    size_t n = row_fields[row];
    // The slice of fields for shapes first .. last - 1; for images the field count is 0, so it is
    // empty and draw counts by first and last instead.
    return std::vector<int>(all.begin() + first * n, all.begin() + last * n);
}

// ---- The drawing library ----------------------------------------------------------------

struct GvSide {
    GvCanvasHandle canvas;
    unsigned char *r, *g, *b;
    GvSide()
    {
        canvas = gv_canvas_create_fmt(gv_rgb_driver_get(), "%dx%d", SIZE, SIZE);
        // clear and the drawing calls pass no canvas, so they rely on this one being active.
        gv_canvas_activate(canvas);
        r = gv_rgb_red_plane(canvas);
        g = gv_rgb_green_plane(canvas);
        b = gv_rgb_blue_plane(canvas);
    }
    ~GvSide() { gv_canvas_kill(canvas); }
    void clear() { gv_canvas_clear(); }
    long inked() const
    {
        long n = 0;
        for (size_t i = 0; i < (size_t)SIZE * SIZE; i++)
            n += (r[i] & g[i] & b[i]) != 255;
        return n;
    }
    void draw(Row row, const std::vector<int> &all, int first, int last)
    {
        // Set on each call, since the same side draws every row.
        gv_line_width_set(row == WIDE_LINES ? 5 : 1);
        const int n = row_fields[row];
        const std::vector<int> v = shapes(row, all, first, last);
        switch (row) {
        case LINES:
        case WIDE_LINES:
            for (size_t i = 0; i + 4 <= v.size(); i += 4)
                gv_line_draw(v[i], v[i + 1], v[i + 2], v[i + 3]);
            break;
        case POLYGONS:
            for (size_t i = 0; i + n <= v.size(); i += n) {
                gv_poly_begin(GV_POLY_FILL);
                for (int k = 0; k < 8; k++)
                    gv_poly_vertex(v[i + 2 * k], v[i + 2 * k + 1]);
                gv_poly_end();
            }
            break;
        case BOXES:
            for (size_t i = 0; i + 2 <= v.size(); i += 2)
                gv_box_fill(v[i], v[i] + 99, v[i + 1], v[i + 1] + 99);
            break;
        case SECTORS:
            for (size_t i = 0; i + 4 <= v.size(); i += 4)
                gv_sector_fill(v[i], v[i + 1], 200, 200, v[i + 2], v[i + 2] + v[i + 3]);
            break;
        case IMAGES: {
            const Picture &p = picture();
            for (int i = first; i < last; i++)
                gv_image_rgb_put(IMAGE, IMAGE, p.r.data(), p.g.data(), p.b.data(), 0, 0, SIZE,
                                 SIZE);
            break;
        }
        }
    }
};

// ---- cairo -------------------------------------------------------------------------------

struct CairoSide {
    cairo_surface_t *surface;
    cairo_t *cr;
    cairo_surface_t *image;
    CairoSide()
    {
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, SIZE, SIZE);
        cr = cairo_create(surface);
        // Without antialiasing a pixel is either set or not, so the counts compare with the other
        // side's.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        const Picture &p = picture();
        image = cairo_image_surface_create_for_data((unsigned char *)p.xrgb.data(),
                                                    CAIRO_FORMAT_RGB24, IMAGE, IMAGE, IMAGE * 4);
    }
    ~CairoSide()
    {
        cairo_surface_destroy(image);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void clear()
    {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    long inked()
    {
        // Flushed before reading the bytes directly.
        cairo_surface_flush(surface);
        const unsigned char *data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        long n = 0;
        for (int y = 0; y < SIZE; y++) {
            const uint32_t *row = (const uint32_t *)(data + (size_t)y * stride);
            for (int x = 0; x < SIZE; x++)
                n += (row[x] & 0xFFFFFF) != 0xFFFFFF;
        }
        return n;
    }
    // Pixel centres, rows flipped so the shapes are those of the bottom-up canvas.
    static double cx(int x) { return x + 0.5; }
    // Flips rows: y = 0 maps to 1023.5, the centre of the top row from the top, which is the
    // bottom-up canvas's row 0.
    static double cy(int y) { return SIZE - 1 - y + 0.5; }
    void draw(Row row, const std::vector<int> &all, int first, int last)
    {
        const std::vector<int> v = shapes(row, all, first, last);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, row == WIDE_LINES ? 5 : 1);
        // Even-odd decides which parts of a self-crossing random polygon are filled.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        const int n = row_fields[row];
        switch (row) {
        case LINES:
        case WIDE_LINES:
            for (size_t i = 0; i + 4 <= v.size(); i += 4) {
                cairo_move_to(cr, cx(v[i]), cy(v[i + 1]));
                cairo_line_to(cr, cx(v[i + 2]), cy(v[i + 3]));
                cairo_stroke(cr);
            }
            break;
        case POLYGONS:
            for (size_t i = 0; i + n <= v.size(); i += n) {
                cairo_move_to(cr, cx(v[i]), cy(v[i + 1]));
                for (int k = 1; k < 8; k++)
                    cairo_line_to(cr, cx(v[i + 2 * k]), cy(v[i + 2 * k + 1]));
                cairo_close_path(cr);
                cairo_fill(cr);
            }
            break;
        case BOXES:
            for (size_t i = 0; i + 2 <= v.size(); i += 2) {
                // The top edge from the top is SIZE - (y + 100): y = 0 gives 924, covering rows
                // 924 .. 1023, the bottom-up rows 0 .. 99.
                cairo_rectangle(cr, v[i], SIZE - (v[i + 1] + 100), 100, 100);
                cairo_fill(cr);
            }
            break;
        case SECTORS:
            for (size_t i = 0; i + 4 <= v.size(); i += 4) {
                double a1 = v[i + 2] * M_PI / 180, a2 = (v[i + 2] + v[i + 3]) * M_PI / 180;
                cairo_move_to(cr, cx(v[i]), cy(v[i + 1]));
                // Angles are negated and the arc runs the other way because the y axis is flipped,
                // keeping the sector's sense as on the bottom-up canvas.
                cairo_arc_negative(cr, cx(v[i]), cy(v[i + 1]), 100, -a1, -a2);
                cairo_close_path(cr);
                cairo_fill(cr);
            }
            break;
        case IMAGES:
            for (int i = first; i < last; i++) {
                cairo_save(cr);
                // Scale 1024 / 512 = 2 with nearest filtering repeats each picture pixel as a 2 x
                // 2 block.
                cairo_scale(cr, (double)SIZE / IMAGE, (double)SIZE / IMAGE);
                cairo_set_source_surface(cr, image, 0, 0);
                cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
                cairo_paint(cr);
                cairo_restore(cr);
            }
            break;
        }
    }
};

// The shapes whose pixels are counted one by one (the whole row covers most of the canvas).
constexpr int SAMPLE = 100;

template <typename Side> void run(benchmark::State &state, Row row)
{
    std::vector<int> coords = coords_read(row);
    const int count = row_counts[row];
    // A short or missing file would make the slices run past the data, so the row is skipped.
    if (coords.size() != (size_t)count * row_fields[row]) {
        state.SkipWithError("coordinate file missing or short (is the directory writable?)");
        return;
    }
    Side side;
    for (auto _ : state) {
        // Clearing is kept out of the time; only drawing the whole row is measured.
        state.PauseTiming();
        side.clear();
        state.ResumeTiming();
        side.draw(row, coords, 0, count);
    }
    // One untimed run on a white canvas gives the pixels the row sets.
    side.clear();
    side.draw(row, coords, 0, count);
    state.counters["canvas_pixels"] = (double)side.inked();
    long sample = 0;
    // Each of the first shapes is drawn alone on a clear canvas and summed, since overlap in the
    // full row hides how much each one inks.
    for (int i = 0; i < SAMPLE && i < count; i++) {
        side.clear();
        side.draw(row, coords, i, i + 1);
        sample += side.inked();
    }
    state.counters["pixels_first_100"] = (double)sample;
    state.counters["shapes"] = count;
}

void register_rows()
{
    for (int row = LINES; row <= IMAGES; row++) {
        std::string name = row_names[row];
        // The row is captured by value so each registered lambda keeps its own.
        benchmark::RegisterBenchmark(("gv/" + name).c_str(), [row](benchmark::State &s) {
            run<GvSide>(s, (Row)row);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("cairo/" + name).c_str(), [row](benchmark::State &s) {
            run<CairoSide>(s, (Row)row);
        })->Unit(benchmark::kMillisecond);
    }
}

// Initialising this namespace-scope constant registers every row before the benchmark main runs.
const bool registered = (register_rows(), true);

} // namespace
