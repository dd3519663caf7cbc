// One drag step of the colour browser on the ring: a new hue picked, the triangle re-rendered
// over the ring's part with the conversions, and dithered to the palette.
#include "zan/controls/zan_colorbrowser.h"
#include "zan/controls/zan_hls.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_ColorBrowserDragStep(benchmark::State &state) {
    zan_dither_cube_select(125);
    const ZanColorFrame frame = zan_colorbrowser_frame(192, 192, 192);
    const int n = ZAN_CB_SIZE;
    std::vector<unsigned char> r(n * n), g(n * n), b(n * n);
    zan_colorbrowser_ring_render(n, n, ZAN_CB_RING_WIDTH, frame, r.data(), g.data(), b.data());
    const unsigned char *const ring[3] = {r.data(), g.data(), b.data()};
    static ZanColorBrowserContext context;
    zan_colorbrowser_color_set(&context, 255, 0, 0, ring, frame, true);
    int step = 0;
    for (auto _ : state) {
        zan_colorbrowser_ring_pick(&context, 90 + (step % 2 ? 60 : -60), 90 + step % 50);
        zan_colorbrowser_rgb_update(&context);
        const int t = ZAN_CB_TRI_SIZE;
        zan_colorbrowser_triangle_fill(t, t, context.hue, frame, context.triangle[0],
                                       context.triangle[1], context.triangle[2]);
        zan_dither_to_palette(t, t, context.triangle[0], context.triangle[1], context.triangle[2],
                              context.triangle[3]);
        benchmark::DoNotOptimize(context.triangle[3][54 * t + 54]);
        ++step;
    }
}
BENCHMARK(BM_ColorBrowserDragStep)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
