// The calibration's solvers, stages and matrices: the solver's failure codes, round trips of
// synthetic poses, the tilt about the camera's x axis, noisy corners, the GL matrices.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "app/app_calib.h"
#include "app/app_glmatrix.h"
#include "app/app_homography.h"
#include "app/app_solve.h"
#include "app/app_target.h"
#include "tests/app/support/target_render.h"

namespace {

using Rows = std::vector<std::array<double, APP_GAUSS_COLUMNS>>;

int gauss(Rows m, std::vector<double> &b) {
    return app_gauss_solve(int(b.size()), reinterpret_cast<double(*)[APP_GAUSS_COLUMNS]>(m.data()),
                           b.data());
}

Rows rows(std::initializer_list<std::initializer_list<double>> values) {
    Rows m;
    for (auto &r : values) {
        m.emplace_back();
        m.back().fill(0);
        std::copy(r.begin(), r.end(), m.back().begin());
    }
    return m;
}

// The target's corners seen under the pose, relative to the image centre.
struct Seen {
    double x[8], y[8];
};
Seen seen(const TargetPose &p) {
    Seen s;
    for (int i = 0; i < 8; ++i)
        app_world_to_image(app_target_x[i], app_target_y[i], 0, &s.x[i], &s.y[i], p.f, p.T, p.R);
    return s;
}

void expect_near_rel(double got, double want, double tol, const char *what) {
    EXPECT_NEAR(got, want, tol * std::max(1.0, std::fabs(want))) << what;
}

} // namespace

TEST(AppGaussSolve, SolvesWithPivotingAndReportsEachFailure) {
    // A zero in the first pivot place: rows are swapped.
    std::vector<double> b = {5, 4, 11};
    ASSERT_EQ(gauss(rows({{0, 1, 2}, {1, 0, 1}, {2, 1, 3}}), b), 0);
    // x = 1, y = 1, z = 2 ... check by substitution
    EXPECT_NEAR(b[1] + 2 * b[2], 5, 1e-12);
    EXPECT_NEAR(b[0] + b[2], 4, 1e-12);
    EXPECT_NEAR(2 * b[0] + b[1] + 3 * b[2], 11, 1e-12);

    struct Case {
        Rows m;
        int want;
    } cases[] = {
        {rows({{1, 2}, {0, 1e-12}}), -1},     // a row with nothing left
        {rows({{1e-12, 1}, {1e-12, 2}}), 1},  // a column without a pivot
        {rows({{1, 1}, {1, 1}}), -1},         // last pivot 0
        {rows({{1, 0}, {0, 1e-10}}), -1},     // last pivot exactly at the limit
        {rows({{1e-10}}), -1},                // one unknown, nothing to pivot
    };
    for (auto &c : cases) {
        std::vector<double> rhs(c.m.size(), 1.0);
        EXPECT_EQ(gauss(c.m, rhs), c.want);
    }
    std::vector<double> one = {6};
    EXPECT_EQ(gauss(rows({{3}}), one), 0);
    EXPECT_DOUBLE_EQ(one[0], 2);
}

TEST(AppLsqSolve, FitsOverdeterminedAndRefusesBadSizes) {
    // y = 2 x + 1 at four points, rows (x, 1).
    double a[4][APP_LSQ_COLUMNS] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}};
    double b[4] = {1, 3, 5, 7};
    ASSERT_EQ(app_lsq_solve(4, 2, a, b), 1);
    EXPECT_NEAR(b[0], 2, 1e-12);
    EXPECT_NEAR(b[1], 1, 1e-12);
    double c[4] = {1, 3, 5, 7};
    EXPECT_EQ(app_lsq_solve(4, 6, a, c), 0);
    EXPECT_EQ(app_lsq_solve(4, 0, a, c), 0);
    // Dependent columns: the normal matrix is singular.
    double d[3][APP_LSQ_COLUMNS] = {{1, 2}, {2, 4}, {3, 6}};
    EXPECT_EQ(app_lsq_solve(3, 2, d, c), 0);
}

TEST(AppCalib, RoundTripsSyntheticPoses) {
    struct Case {
        double tilt, pan, roll, distance, sx, sy, f;
    } cases[] = {
        {30, 10, 5, 400, 12, -20, 600},  // Ty not 0
        {55, -20, 30, 500, -30, 25, 800},
        {25, 35, -60, 350, 5, 40, 550},  // r3 < 0: the focal stage's sign flip
        {-45, 0, 90, 420, 0, 15, 700},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "tilt " << c.tilt << " pan " << c.pan << " roll " << c.roll);
        TargetPose p = target_pose(c.tilt, c.pan, c.roll, c.distance, c.sx, c.sy, c.f);
        Seen s = seen(p);
        double f = 0, T[3] = {}, R[9] = {};
        ASSERT_EQ(app_calib_coplanar(8, app_target_x, app_target_y, s.x, s.y, &f, T, R), 1);
        expect_near_rel(f, c.f, 1e-9, "f");
        for (int i = 0; i < 3; ++i) expect_near_rel(T[i], p.T[i], 1e-9, "T");
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(R[i], p.R[i], 1e-9) << "R " << i;

        // With the focal length known.
        double T2[3] = {}, R2[9] = {};
        ASSERT_EQ(app_calib_refine(8, app_target_x, app_target_y, s.x, s.y, c.f, T2, R2), 1);
        for (int i = 0; i < 3; ++i) expect_near_rel(T2[i], p.T[i], 1e-9, "T refine");

        double cam[3], want[3];
        app_camera_position(&cam[0], &cam[1], &cam[2], T, R);
        target_camera_position(p, want);
        for (int i = 0; i < 3; ++i) expect_near_rel(cam[i], want[i], 1e-9, "camera");

        // Image back to the plane.
        double X, Y;
        app_image_to_world(s.x[5], s.y[5], &X, &Y, 0, f, T, R);
        EXPECT_NEAR(X, app_target_x[5], 1e-9);
        EXPECT_NEAR(Y, app_target_y[5], 1e-9);
    }
}

// 1 - r1^2 - r2^2 comes out a little below 0 by rounding for some pure tilts (and likewise
// 1 - r4^2 - r5^2 for pure pans): without the clamp r3 is not a number and so is everything
// after it. Where an entry is 0 it is the square root of the linear stage's rounding residue
// (about 1e-14), so these round trips hold to 1e-6 only.
TEST(AppCalib, PureTiltsAndPansGiveNoNaN) {
    int negative_radicands = 0;
    for (int tenth = 100; tenth <= 700; tenth += 7)
        for (bool pan : {false, true}) {
            double angle = tenth / 10.0;
            SCOPED_TRACE(testing::Message() << (pan ? "pan " : "tilt ") << angle);
            TargetPose p = pan ? target_pose(0, angle, 0, 450, 25, 30, 600)
                               : target_pose(angle, 0, 0, 450, 0, 30, 600);
            Seen s = seen(p);
            double f = 0, T[3] = {}, R[9] = {};
            ASSERT_EQ(app_calib_coplanar(8, app_target_x, app_target_y, s.x, s.y, &f, T, R), 1);
            if (1 - R[0] * R[0] - R[1] * R[1] < 0 || 1 - R[3] * R[3] - R[4] * R[4] < 0)
                ++negative_radicands;
            expect_near_rel(f, 600, 1e-6, "f");
            for (int i = 0; i < 3; ++i) expect_near_rel(T[i], p.T[i], 1e-6, "T");
            for (int i = 0; i < 9; ++i) EXPECT_NEAR(R[i], p.R[i], 1e-6) << "R " << i;
        }
    EXPECT_GT(negative_radicands, 0) << "no case reaches the clamp";
}

TEST(AppCalib, NoisyCornersAtFortyDegrees) {
    std::mt19937 rng(23);
    std::normal_distribution<double> noise(0, 0.5);
    // The target spans about 340 x 250 pixels of a 640 x 480 frame.
    TargetPose p = target_pose(40, 8, 12, 350, 10, 20, 600);
    double want[3];
    target_camera_position(p, want);
    Seen clean = seen(p);
    std::vector<double> errors;
    for (int trial = 0; trial < 201; ++trial) {
        Seen s = clean;
        for (int i = 0; i < 8; ++i) s.x[i] += noise(rng), s.y[i] += noise(rng);
        double f, T[3], R[9], cam[3];
        if (!app_calib_coplanar(8, app_target_x, app_target_y, s.x, s.y, &f, T, R)) continue;
        app_camera_position(&cam[0], &cam[1], &cam[2], T, R);
        errors.push_back(std::hypot(cam[0] - want[0], cam[1] - want[1], cam[2] - want[2]));
    }
    ASSERT_GT(errors.size(), 190u);
    std::nth_element(errors.begin(), errors.begin() + errors.size() / 2, errors.end());
    EXPECT_LT(errors[errors.size() / 2], 0.02 * target_distance(p));
}

// Exactly frontal views are degenerate: the focal stage cannot tell the focal length from
// the distance. Most fail, many of those with values that are not numbers; what is reported
// as a success is at least a finite camera with a positive focal length.
TEST(AppCalib, FrontalViewsFailOrGiveAFinitePose) {
    int failed = 0, succeeded = 0;
    for (int roll = 0; roll < 360; ++roll)
        for (double distance : {300.0, 450.0, 600.0}) {
            SCOPED_TRACE(testing::Message() << "roll " << roll << " distance " << distance);
            Seen s = seen(target_pose(0, 0, roll, distance, 10, 20, 600));
            double f = 0, T[3] = {}, R[9] = {};
            if (!app_calib_coplanar(8, app_target_x, app_target_y, s.x, s.y, &f, T, R)) {
                failed++;
                continue;
            }
            succeeded++;
            EXPECT_GT(f, 0);
            for (double v : T) EXPECT_TRUE(std::isfinite(v));
            for (double v : R) EXPECT_TRUE(std::isfinite(v));
        }
    EXPECT_GT(failed, 1000);
    EXPECT_GT(succeeded, 0);
}

TEST(AppCalib, RotationAboutTheOpticalAxisOnly) {
    TargetPose p = target_pose(0, 0, 35, 400, 10, 20, 600);
    Seen s = seen(p);
    double U[5], T[3] = {}, R[9];
    ASSERT_EQ(app_calib_linear(8, app_target_x, app_target_y, s.x, s.y, U), 1);
    app_calib_scale(8, app_target_x, app_target_y, s.x, s.y, U, T);
    app_calib_rotation(U, T, R);
    EXPECT_NEAR(T[1], 20, 1e-9);
    EXPECT_EQ(R[6], R[1] * R[5] - R[2] * R[4]);
    EXPECT_NEAR(R[6], 0, 1e-7);
    EXPECT_NEAR(R[7], 0, 1e-7);
    EXPECT_DOUBLE_EQ(R[8], R[0] * R[4] - R[1] * R[3]);
    EXPECT_NEAR(R[8], 1, 1e-12);
}

TEST(AppCalib, RefusesMorePairsThanItsArraysHold) {
    std::vector<double> v(129, 1.0);
    double f, U[5], T[3], R[9];
    EXPECT_EQ(app_calib_linear(129, v.data(), v.data(), v.data(), v.data(), U), 0);
    EXPECT_EQ(app_calib_coplanar(65, v.data(), v.data(), v.data(), v.data(), &f, T, R), 0);
    EXPECT_EQ(app_calib_tz(65, v.data(), v.data(), v.data(), v.data(), 1, T, R), 0);
    double H[9];
    auto system = std::make_unique<AppHomographySystem>();
    EXPECT_EQ(app_homography_solve(H, 130, v.data(), v.data(), v.data(), v.data(), system.get()),
              0);
}

TEST(AppHomography, GridMapsThroughThePlane) {
    TargetPose p = target_pose(35, 10, 20, 420, 5, 10, 600);
    Seen s = seen(p);
    constexpr int B = 3, C = 4;
    double gX[B * C], gY[B * C], gx[B * C], gy[B * C];
    auto system = std::make_unique<AppHomographySystem>();
    ASSERT_EQ(app_grid_map(8, app_target_x, app_target_y, s.x, s.y, B, C, gX, gY, gx, gy,
                           system.get()), 1);
    EXPECT_DOUBLE_EQ(gX[0], -87);
    EXPECT_DOUBLE_EQ(gY[0], -68.5);
    EXPECT_DOUBLE_EQ(gX[B * C - 1], 87);
    EXPECT_DOUBLE_EQ(gY[1], -68.5 + 137.0 / 3);
    for (int k = 0; k < B * C; ++k) {
        double x, y;
        app_world_to_image(gX[k], gY[k], 0, &x, &y, p.f, p.T, p.R);
        EXPECT_NEAR(gx[k], x, 1e-6);
        EXPECT_NEAR(gy[k], y, 1e-6);
    }
}

TEST(AppGlMatrix, ProjectionOfTheFrustum) {
    double P[16];
    app_projection_build(500, 50, 1000, 640, 480, P);
    const double want[16] = {1.5625, 0, 0, 0, 0, 50.0 / 24, 0, 0, 0, 0, -1050.0 / 950, -1,
                             0, 0, -100000.0 / 950, 0};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(P[i], want[i], 1e-12) << i;
    EXPECT_NEAR(P[5], 2.0833, 1e-4);
    EXPECT_NEAR(P[10], -1.10526, 1e-5);
    EXPECT_NEAR(P[14], -105.263, 1e-3);
}

TEST(AppGlMatrix, ModelviewFlipsBothZAxes) {
    const double R[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9}, T[3] = {10, 11, 12};
    double M[16];
    app_modelview_build(T, R, M);
    const double want[16] = {1, 4, -7, 0, 2, 5, -8, 0, -3, -6, 9, 0, 10, 11, -12, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(M[i], want[i]) << i;
}
