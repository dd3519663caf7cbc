// Search and tracking on rendered frames: the corners against their true projections, the
// state transitions, the marks of the right view, the bounds of every computed index, the
// processing images across a size change, and the camera line.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/app_calib.h"
#include "app/app_marks.h"
#include "app/app_pose.h"
#include "app/app_process.h"
#include "app/app_target.h"
#include "app/app_track.h"
#include "tests/app/track_fixture.h"

#include "app/app_track_check.h"
#include "tests/app/support/target_render.h"
#include "vy/process/vy_process.h"
#include "vy/process/vy_simd.h"
#include "vy/vy_raster.h"

TEST_F(Tracking, FindsEveryCornerWithinFourPixels) {
    struct Case {
        double tilt, pan, roll, distance;
    } cases[] = {
        {25, 0, 0, 350},     {35, 10, 15, 350}, {45, -10, -12, 380}, {40, 15, 8, 320},
        {30, -5, -20, 420},  {10, 0, 5, 400},   {-35, 5, 10, 360},   {45, 20, 0, 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "tilt " << c.tilt << " pan " << c.pan << " roll " << c.roll);
        TargetPose pose = aimed(c.tilt, c.pan, c.roll, c.distance);
        tracker_.state = APP_TRACK_SEARCHING;
        step(pose);
        ASSERT_EQ(tracker_.state, APP_TRACK_TRACKING);
        ASSERT_EQ(tracker_.point_count, 8);
        EXPECT_LE(corner_error(pose), 4.0);
    }
}

TEST_F(Tracking, FollowsAMovingCameraThenStaysLostUntilSwitchedOff) {
    // A clip: the camera swings from 25 to 45 degrees of tilt while rolling.
    const int frames = 24;
    for (int k = 0; k < frames; ++k) {
        TargetPose pose = aimed(25 + 20.0 * k / (frames - 1), 5, -10 + k, 360);
        step(pose, k);
        ASSERT_EQ(tracker_.state, APP_TRACK_TRACKING) << "frame " << k;
        EXPECT_LE(corner_error(pose), 4.0) << "frame " << k;
    }
    // Flat, noiseless frames (the lens covered): no corner anywhere. A few are skipped, more
    // lose the target.
    rgb_.assign(rgb_.size(), 100);
    for (int k = 0; k < APP_TRACK_MISSES_MAX; ++k) {
        EXPECT_EQ(tracker_.state, APP_TRACK_TRACKING);
        step_rgb(1, 0, 0);
        EXPECT_FALSE(app_track_trusted(&tracker_));
    }
    EXPECT_EQ(tracker_.state, APP_TRACK_LOST);
    // The target back in view does not bring it back ...
    TargetPose pose = aimed(30, 0, 0, 350);
    step(pose);
    EXPECT_EQ(tracker_.state, APP_TRACK_LOST);
    // ... until tracking is switched off and on again.
    step(pose, 0, 0);
    EXPECT_EQ(tracker_.state, APP_TRACK_SEARCHING);
    step(pose);
    EXPECT_EQ(tracker_.state, APP_TRACK_TRACKING);
}

TEST_F(Tracking, RightViewMarks) {
    TargetPose pose = aimed(35, 5, 10, 350);
    const int cx = scene_.width / 2, cy = scene_.height / 2;
    auto values = [&] {
        std::set<int> v;
        for (int i = 0; i < processed_->pixel_count; ++i) v.insert(processed_->planes[0][i]);
        return v;
    };
    // Tracking off: the edges with the cross through the centre, whatever the other options.
    step(pose, 0, 0, 1, 1);
    EXPECT_EQ(values(), (std::set<int>{0, 127, 255}));
    for (int x = 0; x < scene_.width; ++x) ASSERT_EQ(view(x, cy), 255) << x;
    for (int y = 0; y < scene_.height; ++y) ASSERT_EQ(view(cx, y), 255) << y;
    // At level 255 nothing is an edge: only the cross.
    step(pose, 0, 1, 1, 1, 1.0);
    EXPECT_EQ(tracker_.state, APP_TRACK_SEARCHING);
    EXPECT_EQ(values(), (std::set<int>{0, 255}));
    // Found: dots on the search points and the corners, no cross.
    step(pose, 0, 1, 1, 1);
    ASSERT_EQ(tracker_.state, APP_TRACK_TRACKING);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(view(tracker_.points[i].x, tracker_.points[i].y), 255);
        EXPECT_EQ(view(tracker_.corners[i].x + 1, tracker_.corners[i].y - 1), 255);
    }
    EXPECT_EQ(values(), (std::set<int>{0, 127, 255}));
    // Tracked with the marks off: the edges only.
    step(pose, 1, 1, 0, 0);
    EXPECT_EQ(values(), (std::set<int>{0, 127}));
    // Lost: no marks at all.
    tracker_.state = APP_TRACK_LOST;
    step(pose, 2, 1, 1, 1);
    EXPECT_EQ(values(), (std::set<int>{0, 127}));
}

TEST_F(Tracking, SearchStopsAtTheBorderAndOnFlatPoints) {
    VyRasterPtr edges(vy_raster_create(20, 10, VY_GRAY, VY_BYTE));
    vy_raster_zero(edges.get());
    AppEdgePoint points[8];
    // Runs at columns 13-14 (+x), row 7 (+y), column 5 (-x), rows 0-1 (-y: touches the border).
    for (int x : {13, 14, 5}) edges->planes[0][5 * 20 + x] = 127;
    edges->planes[0][7 * 20 + 10] = 127;
    for (int y : {0, 1}) edges->planes[0][y * 20 + 10] = 127;
    ASSERT_EQ(app_edges_search(edges.get(), 10, 5, 8, points), 3);
    EXPECT_EQ(points[0].x, 13);
    EXPECT_EQ(points[0].y, 5);
    EXPECT_EQ(points[1].x, 10);
    EXPECT_EQ(points[1].y, 7);
    EXPECT_EQ(points[2].x, 5);
    EXPECT_EQ(app_edges_search(edges.get(), 10, 5, 2, points), 2);
    // A centre outside the image finds nothing.
    EXPECT_EQ(app_edges_search(edges.get(), 20, 5, 8, points), 0);
    EXPECT_EQ(app_edges_search(edges.get(), 3, -1, 8, points), 0);
    // A point on a flat region has no normal: the fit stops there.
    VyRasterPtr flat(vy_raster_create(20, 10, VY_GRAY, VY_BYTE));
    vy_raster_zero(flat.get());
    EXPECT_EQ(app_normals_fit(flat.get(), 3, points), 0);
}

TEST_F(Tracking, ComputedIndicesStayInsideTheImage) {
    VyRaster *img = processed_.get();
    vy_raster_zero(img);
    // Lines that meet far outside, not at all, or in NaN.
    AppEdgePoint p[4];
    app_point_set(10, 10, &p[0]);
    p[0].nx = 0.6, p[0].ny = 0.8;
    app_point_set(10, 300, &p[1]);
    p[1].nx = 0.6, p[1].ny = 0.8001; // nearly parallel: they meet millions of pixels away
    p[2] = p[0];
    p[3] = p[1];
    AppCorner corners[4] = {};
    EXPECT_EQ(app_corners_find(img, p, 1, 12, corners), -1);
    p[1].nx = NAN;
    EXPECT_EQ(app_corners_find(img, p, 1, 12, corners), -1);
    double x, y;
    app_point_set(5, 5, &p[2]);
    app_point_set(9, 9, &p[3]);
    EXPECT_EQ(app_lines_intersect(&p[2], &p[3], &x, &y), -1); // both without a normal
    // Marks of any line and dot stay in the buffer.
    AppEdgePoint steep = p[0], huge = p[0];
    steep.nx = 1, steep.ny = 1e-4;
    huge.x = 2000000000, huge.nx = 1e-3, huge.ny = 1;
    app_line_draw(img, &steep);
    app_line_draw(img, &huge);
    app_dot_draw(img, 0, 0);
    app_dot_draw(img, img->width - 1, img->height - 1);
    app_dot_draw(img, -5, 1 << 30);
    EXPECT_EQ(img->planes[0][0], 255);
    EXPECT_EQ(img->planes[0][1], 255);
    EXPECT_EQ(img->planes[0][img->width], 255);
    EXPECT_EQ(img->planes[0][img->pixel_count - 1], 255);
    // A dot at the left side also marks the end of the line below.
    EXPECT_EQ(img->planes[0][img->width - 1], 255);
}

TEST(AppProcess, GreyOfEveryColour) {
    // One line per red value, green and blue in every pixel of it.
    VyRasterPtr image(vy_raster_create(65536, 256, VY_GRAY, VY_BYTE));
    std::vector<unsigned char> rgb(size_t(image->pixel_count) * 3);
    for (size_t i = 0; i < size_t(image->pixel_count); ++i) {
        rgb[3 * i] = (unsigned char)(i >> 16);
        rgb[3 * i + 1] = (unsigned char)(i >> 8);
        rgb[3 * i + 2] = (unsigned char)i;
    }
    // Every instruction set's path.
    for (VySimd level : {VY_SIMD_SSE2, VY_SIMD_AVX2, VY_SIMD_AVX512}) {
        vy_simd_limit(level);
        vy_raster_zero(image.get());
        app_gray_convert(rgb.data(), image.get());
        size_t wrong = 0;
        for (size_t i = 0; i < size_t(image->pixel_count); ++i)
            wrong += image->planes[0][i] !=
                     int(0.2999 * rgb[3 * i] + 0.587 * rgb[3 * i + 1] + 0.114 * rgb[3 * i + 2]);
        EXPECT_EQ(wrong, 0u) << "level " << level;
        EXPECT_EQ(image->planes[0][size_t(image->pixel_count) - 1], 255); // weights sum to 1.0009
    }
    app_gray_convert(rgb.data(), nullptr);
}

TEST(AppProcess, FrameSizeChangeRemakesTheImages) {
    TargetScene big, small;
    small.width = 320, small.height = 240;
    TargetPose near = aimed(30, 0, 5, 350), far = aimed(30, 0, 5, 350, 300);
    std::vector<unsigned char> a, b;
    target_render(big, near, 0, a);
    target_render(small, far, 0, b);
    const int options[3] = {1, 0, 0};
    app_images_create(640, 480);
    VyRaster *out = app_frame_process(a.data(), options, LEVEL);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(app_process()->frame, a.data());
    EXPECT_EQ(app_process()->tracker.state, APP_TRACK_TRACKING);
    // A new source of another size: the frame pointer is forgotten with the old buffer.
    app_images_create(320, 240);
    EXPECT_EQ(app_process()->frame, nullptr);
    EXPECT_EQ(app_process()->draw_width, 320);
    out = app_frame_process(b.data(), options, LEVEL);
    ASSERT_NE(out, nullptr);
    const AppTracker &t = app_process()->tracker;
    EXPECT_EQ(out->width, 320);
    EXPECT_EQ(t.width, 320);
    EXPECT_EQ(t.centre_y, 120);
    ASSERT_NE(t.corner_image, nullptr);
    EXPECT_EQ(t.corner_image->width, 320);
    EXPECT_EQ(t.corner_image->height, 240);
    app_images_destroy();
    EXPECT_EQ(app_process()->processed, nullptr);
    EXPECT_EQ(app_frame_process(b.data(), options, LEVEL), nullptr);
    // A size no image can have leaves no images, and processing does nothing.
    app_images_create(0, 480);
    EXPECT_EQ(app_process()->processed, nullptr);
    EXPECT_EQ(app_frame_process(b.data(), options, LEVEL), nullptr);
}

// The printed positions along a clip from 25 to 45 degrees of tilt, against the rendering
// camera's; a near-frontal view tracks too, but the method cannot tell the focal length from
// the distance there: a pixel moves its position far, so its corners carry no pose.
TEST_F(Tracking, CameraPositionsAlongAClip) {
    AppPose state;
    double cam[3], mv[16], proj[16], truth[3];
    auto error_of = [&](const TargetPose &pose) {
        FILE *sink = std::fopen("/dev/null", "w");
        int r = app_pose_of(&tracker_, &state, sink, &cam[0], &cam[1], &cam[2], mv, proj);
        std::fclose(sink);
        EXPECT_EQ(r, 0);
        target_camera_position(pose, truth);
        return std::hypot(cam[0] - truth[0], cam[1] - truth[1], cam[2] - truth[2]) /
               target_distance(pose);
    };
    std::vector<double> errors;
    for (int k = 0; k < 11; ++k) {
        TargetPose pose = aimed(25 + 2.0 * k, 5 - k, k - 5, 330 + 5 * k);
        step(pose, k);
        ASSERT_EQ(tracker_.state, APP_TRACK_TRACKING) << k;
        errors.push_back(error_of(pose));
    }
    std::nth_element(errors.begin(), errors.begin() + 5, errors.end());
    EXPECT_LT(errors[5], 0.05);
    tracker_.state = APP_TRACK_SEARCHING;
    TargetPose frontal = aimed(3, 0, 2, 350);
    step(frontal);
    ASSERT_EQ(tracker_.state, APP_TRACK_TRACKING);
    EXPECT_GT(tracker_.measures.shift, APP_TRACK_POSE_SHIFT_MAX);
    FILE *sink = std::fopen("/dev/null", "w");
    EXPECT_EQ(app_pose_of(&tracker_, &state, sink, &cam[0], &cam[1], &cam[2], mv, proj), -1);
    std::fclose(sink);
}

TEST_F(Tracking, CameraLineOncePerPoseWhileTracked) {
    TargetPose pose = aimed(35, 5, 10, 350);
    AppPose state;
    double cam[3], mv[16], proj[16];
    auto written = [&](int *result) {
        return pose_line(&tracker_, &state, result, cam, mv, proj);
    };
    int result = 0;
    step(pose, 0, 0); // searching: nothing
    EXPECT_EQ(written(&result), "");
    EXPECT_EQ(result, -1);
    step(pose);
    ASSERT_EQ(tracker_.state, APP_TRACK_TRACKING);
    std::string line = written(&result);
    EXPECT_EQ(result, 0);
    char want[200];
    std::snprintf(want, sizeof want, "Posi\xE7\xE3o da c\xE2mera: %.16g %.16g %.16g\n", cam[0],
                  cam[1], cam[2]);
    EXPECT_EQ(line, want);
    EXPECT_EQ(line.substr(0, 19), std::string("Posi\xE7\xE3o da c\xE2mera: ", 19));
    // The position is that of the rendering camera, to a few percent of the distance.
    double truth[3];
    target_camera_position(pose, truth);
    EXPECT_LT(std::hypot(cam[0] - truth[0], cam[1] - truth[1], cam[2] - truth[2]),
              0.05 * target_distance(pose));
    EXPECT_EQ(proj[11], -1);
    EXPECT_EQ(mv[15], 1);
}

// A frame whose calibration fails writes no camera line and keeps the last pose, and the
// tracking goes on: views facing the target squarely (the calibration cannot tell the focal
// length from the distance), and poses with the camera behind the target's plane (the view
// mirrored) or nearer to it than the near plane, which no camera sees the target from.
TEST_F(Tracking, FrameWhoseCalibrationFailsShowsNoPose) {
    AppPose state;
    double cam[3], mv[16], proj[16];
    int result = 0;
    step(aimed(35, 5, 10, 350));
    ASSERT_EQ(tracker_.state, APP_TRACK_TRACKING);
    ASSERT_NE(pose_line(&tracker_, &state, &result, cam, mv, proj), "");
    const AppPose good = state;
    struct Case {
        std::string what;
        TargetPose view;
        bool mirrored;
        int calibrated; // what the calibration itself returns
    };
    // Frontal views at twice the target's size: whole pixels, exactly frontal.
    std::vector<Case> cases;
    for (double roll : {0.0, 90.0, 180.0, 270.0})
        for (double shift : {10.0, -12.0})
            cases.push_back({"frontal, roll " + std::to_string(roll) + " shift " + std::to_string(shift),
                             target_pose(0, 0, roll, 300, shift, 20, 600), false, 0});
    cases.push_back({"40 from the plane", aimed(30, 5, 5, 45), false, 1});
    cases.push_back({"behind the plane", aimed(35, 5, 10, 350), true, 1});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AppTracker t; // the tracked state with these corners
        t.state = tracker_.state;
        t.width = tracker_.width;
        t.height = tracker_.height;
        t.centre_x = tracker_.centre_x;
        t.centre_y = tracker_.centre_y;
        double x[8], y[8], f, T[3], R[9];
        for (int i = 0; i < 8; ++i) {
            app_world_to_image(app_target_x[i], app_target_y[i], 0, &x[i], &y[i], c.view.f,
                               c.view.T, c.view.R);
            x[i] = std::round(c.mirrored ? -x[i] : x[i]);
            y[i] = std::round(y[i]);
            t.corners[i] = {t.centre_x + int(x[i]), t.centre_y + int(y[i])};
        }
        ASSERT_EQ(app_calib_coplanar(8, app_target_x, app_target_y, x, y, &f, T, R), c.calibrated);
        if (c.calibrated) {
            app_camera_position(&cam[0], &cam[1], &cam[2], T, R);
            EXPECT_LT(cam[2], APP_NEAR_PLANE);
        }
        EXPECT_EQ(pose_line(&t, &state, &result, cam, mv, proj), "");
        EXPECT_EQ(result, -1);
        EXPECT_EQ(t.state, APP_TRACK_TRACKING);
        EXPECT_EQ(state.f, good.f);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(state.T[i], good.T[i]);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(state.R[i], good.R[i]);
    }
    step(aimed(33, 5, 10, 350));
    EXPECT_EQ(tracker_.state, APP_TRACK_TRACKING);
    EXPECT_NE(pose_line(&tracker_, &state, &result, cam, mv, proj), "");
    EXPECT_EQ(result, 0);
}
