// Rank filters on a 640x480 grey byte image, one core: the 5x5 median and the 3x3 maximum,
// ms per frame (bench_rank.py times SciPy and OpenCV on the same image).
#include <benchmark/benchmark.h>

#include "vy/process/vy_process.h"
#include "vy/process/vy_rank.h"

namespace {

// The image of bench_rank.py: a 40x30 chessboard of 60 and 180 with noise of 0..15.
VyRasterPtr frame() {
    VyRasterPtr r(vy_raster_create(640, 480, VY_GRAY, VY_BYTE));
    unsigned seed = 7;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            seed = seed * 1664525u + 1013904223u;
            r->planes[0][y * 640 + x] = uint8_t(((x / 40 + y / 30) % 2) * 120 + 60 + (seed >> 28));
        }
    return r;
}

void BM_Median5(benchmark::State &state) {
    VyRasterPtr src = frame(), dst(vy_raster_twin(src.get()));
    for (auto _ : state) vy_rank_median(src.get(), dst.get(), 5);
}

void BM_Max3(benchmark::State &state) {
    VyRasterPtr src = frame(), dst(vy_raster_twin(src.get()));
    for (auto _ : state) vy_rank_max(src.get(), dst.get(), 3);
}

} // namespace

BENCHMARK(BM_Median5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Max3)->Unit(benchmark::kMillisecond);
