// Rank filters on a 640x480 grey byte image, one core: the 5x5 median and the 3x3 maximum,
// minimum, range and thresholds, ms per frame. OpenCV's dilate and erode run in the same
// program when it is built with them (bench_rank_opencv.cpp); bench_rank.py times SciPy.
#include <benchmark/benchmark.h>

#include "tests/vy/process/bench_rank_frame.h"
#include "vy/process/vy_rank.h"

namespace {

void BM_Median5(benchmark::State &state) {
    VyRasterPtr src = bench_rank_frame(), dst(vy_raster_twin(src.get()));
    for (auto _ : state) vy_rank_median(src.get(), dst.get(), 5);
}

template <int (*Filter)(const VyRaster *, VyRaster *, int)>
void BM_Extreme3(benchmark::State &state) {
    VyRasterPtr src = bench_rank_frame(), dst(vy_raster_twin(src.get()));
    for (auto _ : state) Filter(src.get(), dst.get(), 3);
}

template <int (*Threshold)(const VyRaster *, VyRaster *, int, int)>
void BM_Threshold3(benchmark::State &state) {
    VyRasterPtr src = bench_rank_frame(), dst(vy_raster_twin(src.get()));
    for (auto _ : state) Threshold(src.get(), dst.get(), 3, 100);
}

} // namespace

BENCHMARK(BM_Median5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Extreme3<vy_rank_max>)->Name("BM_Max3")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Extreme3<vy_rank_min>)->Name("BM_Min3")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Extreme3<vy_rank_range>)->Name("BM_Range3")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Threshold3<vy_rank_local_max>)->Name("BM_LocalMax3")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Threshold3<vy_rank_range_contrast>)
    ->Name("BM_RangeContrast3")
    ->Unit(benchmark::kMillisecond);
