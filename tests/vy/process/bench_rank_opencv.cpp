// OpenCV's 3x3 dilate and erode (the maximum and minimum) on bench_rank's image, mirrored
// borders as the rank filters mirror, one thread.
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "tests/vy/process/bench_rank_frame.h"

namespace {

template <bool Dilate>
void BM_OpenCV3(benchmark::State &state) {
    cv::setNumThreads(1);
    VyRasterPtr src = bench_rank_frame();
    cv::Mat in(480, 640, CV_8UC1, src->planes[0]), out;
    cv::Mat square = cv::Mat::ones(3, 3, CV_8U);
    for (auto _ : state) {
        if (Dilate)
            cv::dilate(in, out, square, cv::Point(-1, -1), 1, cv::BORDER_REFLECT);
        else
            cv::erode(in, out, square, cv::Point(-1, -1), 1, cv::BORDER_REFLECT);
        benchmark::DoNotOptimize(out.data);
    }
}

} // namespace

BENCHMARK(BM_OpenCV3<true>)->Name("BM_OpenCVDilate3")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV3<false>)->Name("BM_OpenCVErode3")->Unit(benchmark::kMillisecond);
