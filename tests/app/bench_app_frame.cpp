// The frame step without drawing at 640 x 480 (grey, blur, Sobel, threshold, tracking of the
// eight corners, calibration and pose), beside an OpenCV pipeline doing the equivalent steps
// in the same process on one thread. Run pinned to one core: taskset -c 2 bench_app_frame
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "app/app_pose.h"
#include "app/app_process.h"
#include "app/app_target.h"
#include "app/app_track_check.h"
#include "tests/app/support/target_render.h"
#include "vy/process/vy_convolve.h"
#include "vy/process/vy_gauss.h"
#include "vy/process/vy_render.h"
#include "vy/vy_raster.h"

namespace {

constexpr double LEVEL = 0.2;

struct Frame {
    TargetScene scene;
    TargetPose pose = target_pose_aimed(35, 5, 10, 350, TARGET_AIM_X, TARGET_AIM_Y);
    std::vector<unsigned char> rgb;
    double corners[16];
    Frame() {
        target_render(scene, pose, 0, rgb);
        target_corners(pose, scene, corners);
    }
};

const Frame &frame() {
    static Frame f;
    return f;
}

void BM_AppFrameStep(benchmark::State &state) {
    const Frame &f = frame();
    const int options[3] = {1, 0, 0};
    app_images_create(f.scene.width, f.scene.height);
    app_frame_process(f.rgb.data(), options, LEVEL); // found: from here on tracked
    FILE *sink = std::fopen("/dev/null", "w");
    AppPose pose;
    double cam[3], mv[16], proj[16];
    for (auto _ : state) {
        app_frame_process(f.rgb.data(), options, LEVEL);
        int r = app_pose_of(&app_process()->tracker, &pose, sink, &cam[0], &cam[1], &cam[2], mv, proj);
        benchmark::DoNotOptimize(r);
    }
    if (app_process()->tracker.state != APP_TRACK_TRACKING) state.SkipWithError("target not tracked");
    std::fclose(sink);
    app_images_destroy();
}
BENCHMARK(BM_AppFrameStep)->Unit(benchmark::kMicrosecond);

// The parts of the step: the imaging toolkit's blur, the tracker's refinement of the eight
// corners where they are, and their check.
void BM_VyGaussBlur(benchmark::State &state) {
    const Frame &f = frame();
    VyRaster *grey = vy_raster_create(f.scene.width, f.scene.height, VY_GRAY, VY_BYTE);
    VyRaster *out = vy_raster_twin(grey);
    app_gray_convert(f.rgb.data(), grey);
    for (auto _ : state) benchmark::DoNotOptimize(vy_gauss_blur(grey, out, 1.0f));
    vy_raster_destroy(grey);
    vy_raster_destroy(out);
}
BENCHMARK(BM_VyGaussBlur)->Unit(benchmark::kMicrosecond);

// The same blur in its direct form (the 7 x 7 kernel through the plain convolution), which the
// split form must equal sample for sample.
void BM_VyGaussDirect(benchmark::State &state) {
    const Frame &f = frame();
    VyRaster *grey = vy_raster_create(f.scene.width, f.scene.height, VY_GRAY, VY_BYTE);
    VyRaster *out = vy_raster_twin(grey);
    VyRaster *kernel = vy_raster_create(7, 7, VY_GRAY, VY_FLOAT);
    vy_pattern_gauss(kernel, 1.0f);
    app_gray_convert(f.rgb.data(), grey);
    for (auto _ : state) benchmark::DoNotOptimize(vy_convolve(grey, out, kernel));
    vy_raster_destroy(grey);
    vy_raster_destroy(out);
    vy_raster_destroy(kernel);
}
BENCHMARK(BM_VyGaussDirect)->Unit(benchmark::kMicrosecond);

// The tracker once it found the frame's target (the processing images made for it).
const AppTracker &tracked(const Frame &f) {
    const int options[3] = {1, 0, 0};
    app_images_create(f.scene.width, f.scene.height);
    app_frame_process(f.rgb.data(), options, LEVEL);
    return app_process()->tracker;
}

void BM_AppCornersFollow(benchmark::State &state) {
    const AppTracker &t = tracked(frame());
    for (auto _ : state) {
        AppCorner corners[8];
        std::copy(t.corners, t.corners + 8, corners);
        benchmark::DoNotOptimize(app_corners_follow(t.corner_image, 8, APP_TRACK_RADIUS, corners));
    }
    app_images_destroy();
}
BENCHMARK(BM_AppCornersFollow)->Unit(benchmark::kMicrosecond);

// The check that the followed corners are still the target's, once per frame.
void BM_AppCornersCheck(benchmark::State &state) {
    const AppTracker &found = tracked(frame());
    // The found corners on its image (borrowed: this tracker is not released), checked again.
    AppTracker t;
    t.state = found.state;
    t.corner_image = found.corner_image;
    std::copy(found.corners, found.corners + 8, t.corners);
    std::copy(found.strengths, found.strengths + 8, t.strengths);
    for (auto _ : state) benchmark::DoNotOptimize(app_corners_check(&t));
    if (found.state != APP_TRACK_TRACKING) state.SkipWithError("target not tracked");
    app_images_destroy();
}
BENCHMARK(BM_AppCornersCheck)->Unit(benchmark::kMicrosecond);

// The same road in OpenCV: the corners start where the tracker keeps them (the true
// projections rounded), are refined in a 25 x 25 window and posed by solvePnP.
void BM_OpenCvFrameStep(benchmark::State &state) {
    cv::setNumThreads(1);
    const Frame &f = frame();
    const int w = f.scene.width, h = f.scene.height;
    cv::Mat rgb(h, w, CV_8UC3, const_cast<unsigned char *>(f.rgb.data()));
    cv::Mat grey, blurred, gx, gy, magnitude, edges, edges8;
    std::vector<cv::Point3f> world;
    for (int i = 0; i < APP_TARGET_CORNERS; ++i)
        world.emplace_back(float(app_target_x[i]), float(app_target_y[i]), 0.0f);
    cv::Mat camera = (cv::Mat_<double>(3, 3) << 600, 0, w / 2, 0, 600, h / 2, 0, 0, 1);
    cv::Mat rvec, tvec;
    for (auto _ : state) {
        cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
        cv::GaussianBlur(grey, blurred, cv::Size(7, 7), 1.0);
        cv::Sobel(blurred, gx, CV_32F, 1, 0);
        cv::Sobel(blurred, gy, CV_32F, 0, 1);
        cv::magnitude(gx, gy, magnitude);
        magnitude.convertTo(edges8, CV_8U);
        cv::threshold(edges8, edges, LEVEL * 255, 127, cv::THRESH_BINARY);
        std::vector<cv::Point2f> image;
        for (int i = 0; i < APP_TARGET_CORNERS; ++i)
            image.emplace_back(float(int(f.corners[2 * i] + 0.5)), float(int(f.corners[2 * i + 1] + 0.5)));
        cv::cornerSubPix(blurred, image, cv::Size(12, 12), cv::Size(-1, -1),
                         cv::TermCriteria(cv::TermCriteria::EPS + cv::TermCriteria::COUNT, 30, 0.01));
        cv::solvePnP(world, image, camera, cv::noArray(), rvec, tvec);
        benchmark::DoNotOptimize(tvec.data);
    }
}
BENCHMARK(BM_OpenCvFrameStep)->Unit(benchmark::kMicrosecond);

} // namespace
