// The structure tensor: the eigen solver's cases, edges and flat images, the border clamp,
// and the corner search against a literal scan of the disc.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/app_refine.h"
#include "tests/app/support/target_render.h"
#include "vy/process/vy_process.h"
#include "vy/vy_raster.h"

namespace {

VyRasterPtr grey(int w, int h, unsigned char v = 0) {
    VyRasterPtr r(vy_raster_create(w, h, VY_GRAY, VY_BYTE));
    for (int i = 0; i < r->pixel_count; ++i) r->planes[0][i] = v;
    return r;
}

void fill(VyRaster *r, int x0, int y0, int x1, int y1, unsigned char v) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) r->planes[0][y * r->width + x] = v;
}

// The disc search as written: every candidate's own covariance and eigenvalues.
int literal_refine(const VyRaster *img, int x, int y, int r, int *ox, int *oy) {
    double best = 0, best_d = r;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            int cx = x + dx, cy = y + dy;
            double d = std::sqrt(double(dx * dx + dy * dy));
            if (cx <= 0 || cx >= img->width || cy <= 0 || cy >= img->height || d > r) continue;
            double e1, a, b, s, c, e;
            if (app_gradient_eigen(img, cx, cy, 3, &e1, &a, &b, &s, &c, &e) != 0) continue;
            if (s < best || s == 0) continue;
            if (s > best || d < best_d) best = s, best_d = d, *ox = cx, *oy = cy;
        }
    return best == 0 ? -1 : 0;
}

} // namespace

TEST(AppEigen, ClosedFormCases) {
    double e1, v1x, v1y, e2, v2x, v2y;
    // Diagonal matrices: the eigenvector of the larger magnitude is the axis of its entry.
    struct Diagonal {
        double a, b, e1, v1x, v1y, e2, v2x, v2y;
    } diagonals[] = {
        {5, 0, 5, 1, 0, 0, 0, 1},     // vertical step edge: c = b = 0
        {0, 7, 7, 0, 1, 0, 1, 0},     // horizontal step edge: a = 0
        {2, 5, 5, 0, 1, 2, 1, 0},     // |b| > |a| with a not small: b's axis is y
        {5, 2, 5, 1, 0, 2, 0, 1},     // |a| > |b|
        {-6, 3, -6, 1, 0, 3, 0, 1},   // magnitudes, not signs
        {1, -4, -4, 0, 1, 1, 1, 0},
    };
    for (const Diagonal &d : diagonals) {
        SCOPED_TRACE(testing::Message() << "a " << d.a << " b " << d.b);
        ASSERT_EQ(app_eigen_solve(d.a, d.b, 0, &e1, &v1x, &v1y, &e2, &v2x, &v2y), 0);
        EXPECT_EQ(e1, d.e1);
        EXPECT_EQ(e2, d.e2);
        EXPECT_EQ(v1x, d.v1x);
        EXPECT_EQ(v1y, d.v1y);
        EXPECT_EQ(v2x, d.v2x);
        EXPECT_EQ(v2y, d.v2y);
    }
    // [[2, 1], [1, 2]]: 3 along (1, 1), 1 along (-1, 1).
    ASSERT_EQ(app_eigen_solve(2, 2, 1, &e1, &v1x, &v1y, &e2, &v2x, &v2y), 0);
    EXPECT_DOUBLE_EQ(e1, 3);
    EXPECT_DOUBLE_EQ(e2, 1);
    EXPECT_DOUBLE_EQ(v1x, std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(v1y, std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(v2x, -std::sqrt(0.5));
    // A NaN discriminant is not negative; a negative one fails.
    EXPECT_EQ(app_eigen_solve(NAN, 1, 0, &e1, &v1x, &v1y, &e2, &v2x, &v2y), 0);
    EXPECT_EQ(app_eigen_solve(1e308, 1e308, 0, &e1, &v1x, &v1y, &e2, &v2x, &v2y), 0);
}

TEST(AppRefine, FlatImageHasNoCorner) {
    VyRasterPtr img = grey(40, 30, 90);
    int x = -7, y = -9;
    EXPECT_EQ(app_corner_refine(img.get(), 20, 15, 3, 12, &x, &y), -1);
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, -9);
}

TEST(AppRefine, StepEdgesGiveTheirNormalAndNoCorner) {
    VyRasterPtr img = grey(30, 30, 20);
    fill(img.get(), 15, 0, 29, 29, 220); // vertical edge between columns 14 and 15
    double e1, v1x, v1y, e2, v2x, v2y;
    ASSERT_EQ(app_gradient_eigen(img.get(), 15, 12, 3, &e1, &v1x, &v1y, &e2, &v2x, &v2y), 0);
    EXPECT_GT(e1, 0);
    EXPECT_EQ(e2, 0);
    EXPECT_EQ(v1x, 1);
    EXPECT_EQ(v1y, 0);
    int x = 0, y = 0;
    EXPECT_EQ(app_corner_refine(img.get(), 15, 15, 3, 4, &x, &y), -1);
}

TEST(AppRefine, BorderWindowsReadTheClampedInterior) {
    VyRasterPtr img = grey(12, 9);
    for (int i = 0; i < img->pixel_count; ++i) img->planes[0][i] = (unsigned char)(i * 37 % 251);
    int gx, gy, ix, iy;
    app_sobel_at(img.get(), 1, 1, &ix, &iy);
    for (auto [x, y] : {std::pair{0, 0}, {-100, -3}, {1, 0}, {0, 1}}) {
        app_sobel_at(img.get(), x, y, &gx, &gy);
        EXPECT_EQ(gx, ix);
        EXPECT_EQ(gy, iy);
    }
    app_sobel_at(img.get(), 10, 7, &ix, &iy);
    app_sobel_at(img.get(), 1 << 30, 8, &gx, &gy);
    EXPECT_EQ(gx, ix);
    EXPECT_EQ(gy, iy);
    // Windows at every border pixel stay inside the image (the sanitizer build checks).
    double a, b, c;
    for (int x = 0; x < 12; ++x) app_gradient_covariance(img.get(), x, 0, 5, &a, &b, &c);
    app_covariance_free();
    VyRasterPtr tiny = grey(2, 2, 9);
    app_sobel_at(tiny.get(), 0, 0, &gx, &gy);
    EXPECT_EQ(gx, 0);
    // A start outside the image is a failed corner.
    int x = 3, y = 3;
    EXPECT_EQ(app_corner_refine(img.get(), 12, 4, 3, 12, &x, &y), -1);
    EXPECT_EQ(app_corner_refine(img.get(), 4, -1, 3, 12, &x, &y), -1);
    EXPECT_EQ(x, 3);
}

TEST(AppRefine, TiesGoToTheNearerCandidate) {
    // Two equal squares 3 and 5 pixels left and right of the start.
    VyRasterPtr img = grey(41, 41, 10);
    fill(img.get(), 16, 19, 18, 21, 240);
    fill(img.get(), 24, 19, 26, 21, 240);
    int x = 0, y = 0, lx = 0, ly = 0;
    ASSERT_EQ(app_corner_refine(img.get(), 20, 20, 3, 12, &x, &y), 0);
    ASSERT_EQ(literal_refine(img.get(), 20, 20, 12, &lx, &ly), 0);
    EXPECT_EQ(x, lx);
    EXPECT_EQ(y, ly);
    EXPECT_LT(x, 20);
}

TEST(AppRefine, MatchesTheLiteralScanOnARenderedFrame) {
    TargetScene scene;
    TargetPose pose = target_pose(35, 10, 15, 350, 0, 20);
    std::vector<unsigned char> rgb;
    target_render(scene, pose, 0, rgb);
    VyRasterPtr img = grey(scene.width, scene.height);
    for (int i = 0; i < img->pixel_count; ++i) img->planes[0][i] = rgb[3 * i + 1];
    double corners[16];
    target_corners(pose, scene, corners);
    std::vector<std::pair<int, int>> starts = {{5, 5}, {634, 470}, {1, 479}, {320, 240}};
    for (int i = 0; i < 8; ++i) starts.push_back({int(corners[2 * i]) + 4, int(corners[2 * i + 1]) - 3});
    for (auto [sx, sy] : starts) {
        int x = -1, y = -1, lx = -1, ly = -1;
        int got = app_corner_refine(img.get(), sx, sy, 3, 12, &x, &y);
        EXPECT_EQ(got, literal_refine(img.get(), sx, sy, 12, &lx, &ly)) << sx << "," << sy;
        EXPECT_EQ(x, lx) << sx << "," << sy;
        EXPECT_EQ(y, ly) << sx << "," << sy;
    }
}
