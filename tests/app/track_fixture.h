// The tracking tests' fixture: a tracker with its own processing images, fed frames of the
// target renderer, and the camera line the pose writes for it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_pose.h"
#include "app/app_process.h"
#include "app/app_track.h"
#include "app/app_track_check.h"
#include "tests/app/support/target_render.h"
#include "vy/process/vy_process.h"
#include "vy/vy_raster.h"

constexpr double LEVEL = 0.2; // edge threshold: 51 of 255

// The camera aimed at the inner rectangle's centre.
inline TargetPose aimed(double tilt, double pan, double roll, double distance, double f = 600) {
    return target_pose_aimed(tilt, pan, roll, distance, TARGET_AIM_X, TARGET_AIM_Y, f);
}

// A tracker with its own processing images, fed rendered frames.
class Tracking : public ::testing::Test {
  protected:
    void SetUp() override { make(scene_.width, scene_.height); }
    void TearDown() override { app_tracker_release(&tracker_); }

    void make(int w, int h) {
        processed_.reset(vy_raster_create(w, h, VY_GRAY, VY_BYTE));
        work_.reset(vy_raster_twin(processed_.get()));
    }
    void step(const TargetPose &pose, int k = 0, int user1 = 1, int user2 = 0, int user3 = 0,
              double level = LEVEL) {
        target_render(scene_, pose, k, rgb_);
        step_rgb(user1, user2, user3, level);
    }
    void step_rgb(int user1, int user2, int user3, double level = LEVEL) {
        const int options[3] = {user1, user2, user3};
        app_gray_convert(rgb_.data(), processed_.get());
        app_target_process(&tracker_, processed_.get(), work_.get(), options, level);
    }
    // The corner image of a frame of the scene under the pose, and the tracker's corners
    // refined from where the pose has them, their strengths this frame's: a view of the target
    // as a follow from the true corners finds it.
    void refine_at(const TargetPose &pose) {
        target_render(scene_, pose, 0, rgb_);
        step_rgb(0, 0, 0);
        double truth[16];
        target_corners(pose, scene_, truth);
        for (int i = 0; i < 8; ++i)
            tracker_.corners[i] = {
                std::clamp(int(std::lround(truth[2 * i])), 0, scene_.width - 1),
                std::clamp(int(std::lround(truth[2 * i + 1])), 0, scene_.height - 1)};
        ASSERT_EQ(app_corners_follow(tracker_.corner_image, 8, APP_TRACK_RADIUS, tracker_.corners),
                  0);
        double strengths[8], roundness, fade;
        std::fill(tracker_.strengths, tracker_.strengths + 8, 0.0);
        app_corners_strength(tracker_.corner_image, tracker_.corners, tracker_.strengths, strengths,
                             &roundness, &fade);
        std::copy(strengths, strengths + 8, tracker_.strengths);
    }
    unsigned char view(int x, int y) const { return processed_->planes[0][y * processed_->width + x]; }
    // The largest distance of a tracked corner from its true projection.
    double corner_error(const TargetPose &pose) const {
        double truth[16], worst = 0;
        target_corners(pose, scene_, truth);
        for (int i = 0; i < 8; ++i)
            worst = std::fmax(worst, std::hypot(tracker_.corners[i].x - truth[2 * i],
                                                tracker_.corners[i].y - truth[2 * i + 1]));
        return worst;
    }
    // Whether the pose of the tracked corners writes a camera line, with its distance from
    // the rendering camera's position as a fraction of the target's distance (infinity
    // without a line).
    bool camera_line(const TargetPose &truth, double *error);
    // Expects the target tracked, its corners within `pixels` of the truth and a camera line
    // within 20% of the target's distance; returns that line's error.
    double expect_tracked(const TargetPose &truth, double pixels) {
        double error = 1;
        EXPECT_EQ(tracker_.state, APP_TRACK_TRACKING);
        EXPECT_LE(corner_error(truth), pixels);
        EXPECT_TRUE(camera_line(truth, &error));
        EXPECT_LT(error, 0.2);
        return error;
    }

    TargetScene scene_;
    AppTracker tracker_;
    VyRasterPtr processed_, work_;
    std::vector<unsigned char> rgb_;
};

// What app_pose_of writes as its camera line, with its result.
inline std::string pose_line(const AppTracker *tracker, AppPose *state, int *result,
                             double cam[3], double mv[16], double proj[16]) {
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    *result = app_pose_of(tracker, state, out, &cam[0], &cam[1], &cam[2], mv, proj);
    std::fclose(out);
    std::string line(text, size);
    std::free(text);
    return line;
}

inline bool Tracking::camera_line(const TargetPose &truth, double *error) {
    AppPose state;
    double cam[3], mv[16], proj[16], want[3];
    int result = 0;
    const bool written = !pose_line(&tracker_, &state, &result, cam, mv, proj).empty();
    *error = HUGE_VAL; // no line, no position to compare
    if (!written) return false;
    target_camera_position(truth, want);
    *error = std::hypot(cam[0] - want[0], cam[1] - want[1], cam[2] - want[2]) /
             target_distance(truth);
    return true;
}
