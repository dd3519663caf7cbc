// The frame chain of the application on one core: Gaussian blur (s = 1), Sobel gradient and
// threshold of a grey byte image, each alone and all three, at 640x480; the blur at 1920x1080.
// Times are per frame.
#include <benchmark/benchmark.h>

#include "vy/process/vy_gauss.h"
#include "vy/process/vy_process.h"
#include "vy/process/vy_sobel.h"
#include "vy/process/vy_threshold.h"

namespace {

// A grey image with edges and texture, as a camera frame would have.
VyRasterPtr frame(int width, int height) {
    VyRasterPtr r(vy_raster_create(width, height, VY_GRAY, VY_BYTE));
    unsigned seed = 7;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            int v = ((x / 40 + y / 30) % 2) * 120 + 60 + int(seed >> 28);
            r->planes[0][y * width + x] = uint8_t(v);
        }
    return r;
}

struct Chain {
    VyRasterPtr grey, work;
    Chain(int width, int height)
        : grey(frame(width, height)), work(vy_raster_create(width, height, VY_GRAY, VY_BYTE)) {}
};

void BM_Blur(benchmark::State &state) {
    Chain c(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) vy_gauss_blur(c.grey.get(), c.work.get(), 1.0f);
}

void BM_Sobel(benchmark::State &state) {
    Chain c(640, 480);
    for (auto _ : state) vy_sobel(c.work.get(), c.grey.get());
}

void BM_Threshold(benchmark::State &state) {
    Chain c(640, 480);
    for (auto _ : state) vy_threshold(c.grey.get(), c.work.get(), 76, 127);
}

void BM_FrameChain(benchmark::State &state) {
    Chain c(640, 480);
    VyRasterPtr original = frame(640, 480);
    for (auto _ : state) {
        vy_raster_copy_pixels(original.get(), c.grey.get());
        vy_gauss_blur(c.grey.get(), c.work.get(), 1.0f);
        vy_sobel(c.work.get(), c.grey.get());
        vy_threshold(c.grey.get(), c.work.get(), 76, 127);
    }
}

} // namespace

BENCHMARK(BM_Blur)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sobel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Threshold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameChain)->Unit(benchmark::kMillisecond);
