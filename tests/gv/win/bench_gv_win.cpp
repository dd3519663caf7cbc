// 10k random lines and 10k random filled polygons drawn on an off-screen GDI canvas and
// copied to a toolkit canvas's window, beside the same gdi32 calls made without the library
// on a memory DC of the same window.
#include "zan/win/zan_win.h"

#include "gv/gv.h"
#include "gv/gvwdrv.h"

#include "tests/support/wine_benchmark.h"

#include <random>
#include <vector>

static const int W = 400, H = 300, N = 10000, SIDES = 5;

struct GvBench {
    ZanElement *element = nullptr;
    HWND window = nullptr;
    GvCanvasHandle screen = nullptr, off = nullptr;
    GvOffImage *image = nullptr;
    std::vector<POINT> lines;     // 2 N ends, device coordinates
    std::vector<POINT> polygons;  // N x SIDES vertices
};
static GvBench bench;

static void gv_bench_open() {
    if (bench.element) return;
    bench.element = zan_canvas_new(nullptr);
    zan_attr_set(bench.element, "RASTERSIZE", "400x300");
    zan_dialog_show_at(zan_dialog_new(bench.element), 10, 10);
    bench.window = (HWND)zan_attr_get(bench.element, "WID");
    bench.screen = gv_canvas_create(gv_zan_driver_get(), bench.element);
    gv_canvas_activate(bench.screen);
    bench.image = gv_offimage_create(W, H);
    bench.off = gv_canvas_create(gv_offimage_driver_get(), bench.image);
    std::mt19937 random(20);
    std::uniform_int_distribution<int> x(0, W - 1), y(0, H - 1), d(-25, 25);
    for (int i = 0; i < 2 * N; i++) bench.lines.push_back({x(random), y(random)});
    for (int i = 0; i < N; i++) {
        POINT c = {x(random), y(random)};
        for (int k = 0; k < SIDES; k++) bench.polygons.push_back({c.x + d(random), c.y + d(random)});
    }
}

// The library takes caller coordinates (y upward): the same device pixels as the direct calls.
static int gv_bench_y(int device_y) { return H - 1 - device_y; }

static void gv_bench_copy() {
    gv_canvas_activate(bench.screen);
    gv_offimage_put(bench.image, 0, 0);
    GdiFlush();
}

static void BM_GvLines(benchmark::State &state) {
    gv_bench_open();
    for (auto _ : state) {
        gv_canvas_activate(bench.off);
        for (int i = 0; i < N; i++) {
            const POINT &a = bench.lines[2 * i], &b = bench.lines[2 * i + 1];
            gv_line_draw(a.x, gv_bench_y(a.y), b.x, gv_bench_y(b.y));
        }
        gv_bench_copy();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_GvLines)->Unit(benchmark::kMillisecond);

static void gv_bench_polygons(bool outline) {
    gv_canvas_activate(bench.off);
    gv_attrext_set("SIMPENFILLPOLY", (void *)(outline ? "1" : "0"));
    for (int i = 0; i < N; i++) {
        gv_poly_begin(GV_POLY_FILL);
        for (int k = 0; k < SIDES; k++) {
            const POINT &p = bench.polygons[(size_t)i * SIDES + k];
            gv_poly_vertex(p.x, gv_bench_y(p.y));
        }
        gv_poly_end();
    }
    gv_bench_copy();
}

static void BM_GvPolygons(benchmark::State &state) {
    gv_bench_open();
    for (auto _ : state) gv_bench_polygons(true);
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_GvPolygons)->Unit(benchmark::kMillisecond);

static void BM_GvPolygonsNoOutline(benchmark::State &state) {
    gv_bench_open();
    for (auto _ : state) gv_bench_polygons(false);
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_GvPolygonsNoOutline)->Unit(benchmark::kMillisecond);

// The direct form: a memory DC compatible with the window's, its pen and brush made once.
struct GdiDirect {
    HDC window_dc, dc;
    HBITMAP bitmap;
    HGDIOBJ old_bitmap, old_pen, old_brush;
    HPEN pen;
    HBRUSH brush;
    GdiDirect(HPEN p) {
        window_dc = GetDC(bench.window);
        dc = CreateCompatibleDC(window_dc);
        bitmap = CreateCompatibleBitmap(window_dc, W, H);
        old_bitmap = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, W, H, WHITENESS);
        pen = p;
        brush = CreateSolidBrush(0);
        old_pen = SelectObject(dc, pen);
        old_brush = SelectObject(dc, brush);
    }
    ~GdiDirect() {
        SelectObject(dc, old_pen);
        SelectObject(dc, old_brush);
        SelectObject(dc, old_bitmap);
        DeleteObject(pen);
        DeleteObject(brush);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(bench.window, window_dc);
    }
    void copy() {
        BitBlt(window_dc, 0, 0, W, H, dc, 0, 0, SRCCOPY);
        GdiFlush();
    }
};

static void BM_GdiLines(benchmark::State &state) {
    gv_bench_open();
    GdiDirect gdi(CreatePen(PS_SOLID, 1, 0));
    for (auto _ : state) {
        for (int i = 0; i < N; i++) {
            const POINT &a = bench.lines[2 * i], &b = bench.lines[2 * i + 1];
            MoveToEx(gdi.dc, a.x, a.y, nullptr);
            LineTo(gdi.dc, b.x, b.y);
            SetPixelV(gdi.dc, b.x, b.y, 0);  // the end pixel, as the library draws it
        }
        gdi.copy();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_GdiLines)->Unit(benchmark::kMillisecond);

// The direct calls on the library's own off-screen DC: what the DC's state costs, apart
// from the library's calls.
static void BM_GdiLinesOnGvDc(benchmark::State &state) {
    gv_bench_open();
    gv_canvas_activate(bench.off);
    HDC dc = static_cast<HDC>(gv_attrext_get("HDC"));
    for (auto _ : state) {
        for (int i = 0; i < N; i++) {
            const POINT &a = bench.lines[2 * i], &b = bench.lines[2 * i + 1];
            MoveToEx(dc, a.x, a.y, nullptr);
            LineTo(dc, b.x, b.y);
            SetPixelV(dc, b.x, b.y, 0);
        }
        gv_bench_copy();
        gv_canvas_activate(bench.off);
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_GdiLinesOnGvDc)->Unit(benchmark::kMillisecond);

// The outline in the fill colour (a solid pen), or none (the null pen).
static void gdi_polygons(benchmark::State &state, int pen_style) {
    gv_bench_open();
    GdiDirect gdi(CreatePen(pen_style, 1, 0));
    for (auto _ : state) {
        for (int i = 0; i < N; i++) Polygon(gdi.dc, &bench.polygons[(size_t)i * SIDES], SIDES);
        gdi.copy();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
static void BM_GdiPolygons(benchmark::State &state) { gdi_polygons(state, PS_SOLID); }
BENCHMARK(BM_GdiPolygons)->Unit(benchmark::kMillisecond);
static void BM_GdiPolygonsNoOutline(benchmark::State &state) { gdi_polygons(state, PS_NULL); }
BENCHMARK(BM_GdiPolygonsNoOutline)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    if (zan_toolkit_open() != 0) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    zan_toolkit_close();
    return 0;
}
