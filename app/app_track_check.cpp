#include "app/app_track_check.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/app_refine.h"
#include "app/app_target.h"
#include "vy/vy_raster.h"

namespace {

// The turn at b on the way a, b, c: positive when it turns the way the tracker labels the
// corners ((+x, -y), (+x, +y), (-x, +y), (-x, -y) with y down).
long long turn(const AppCorner &a, const AppCorner &b, const AppCorner &c) {
    return (long long)(b.x - a.x) * (c.y - b.y) - (long long)(b.y - a.y) * (c.x - b.x);
}

bool convex(const AppCorner *q) {
    for (int i = 0; i < 4; ++i)
        if (turn(q[i], q[(i + 1) % 4], q[(i + 2) % 4]) <= 0) return false;
    return true;
}

// Strictly inside the convex quadrilateral q: on the inner side of each of its edges.
bool inside(const AppCorner &p, const AppCorner *q) {
    for (int i = 0; i < 4; ++i)
        if (turn(q[i], q[(i + 1) % 4], p) <= 0) return false;
    return true;
}

bool spaced(const AppCorner *c) {
    const long long min2 = (long long)APP_TRACK_SPACING_MIN * APP_TRACK_SPACING_MIN;
    for (int i = 0; i < APP_TRACK_POINTS; ++i)
        for (int j = i + 1; j < APP_TRACK_POINTS; ++j) {
            long long dx = c[i].x - c[j].x, dy = c[i].y - c[j].y;
            if (dx * dx + dy * dy < min2) return false;
        }
    return true;
}

} // namespace

double app_corners_residual(const AppCorner corners[APP_TRACK_POINTS], AppHomographySystem *system) {
    const AppCorner *inner = corners, *outer = corners + 4;
    if (!convex(inner) || !convex(outer) || !spaced(corners)) return HUGE_VAL;
    for (int i = 0; i < 4; ++i)
        if (!inside(inner[i], outer)) return HUGE_VAL;
    double x[4], y[4], H[9];
    for (int i = 0; i < 4; ++i) {
        x[i] = outer[i].x;
        y[i] = outer[i].y;
    }
    if (!app_homography_solve(H, 4, app_target_x + 4, app_target_y + 4, x, y, system))
        return HUGE_VAL;
    double worst = 0;
    for (int i = 0; i < 4; ++i) {
        const double X = app_target_x[i], Y = app_target_y[i];
        const double w = H[6] * X + H[7] * Y + H[8];
        const double u = (H[0] * X + H[1] * Y + H[2]) / w, v = (H[3] * X + H[4] * Y + H[5]) / w;
        const double d = std::hypot(u - inner[i].x, v - inner[i].y);
        if (!std::isfinite(d)) return HUGE_VAL;
        worst = std::fmax(worst, d);
    }
    return worst;
}

int app_corners_strength(const VyRaster *image, const AppCorner corners[APP_TRACK_POINTS],
                         const double reference[APP_TRACK_POINTS],
                         double strengths[APP_TRACK_POINTS], double *roundness, double *fade) {
    *roundness = 1;
    *fade = 1;
    const int m = APP_TRACK_WINDOW; // the window and the gradients under it inside the image
    for (int i = 0; i < APP_TRACK_POINTS; ++i) {
        double e1, v1x, v1y, e2, v2x, v2y;
        if (corners[i].x < m || corners[i].y < m || corners[i].x >= image->width - m ||
            corners[i].y >= image->height - m ||
            app_gradient_eigen(image, corners[i].x, corners[i].y, APP_TRACK_WINDOW, &e1, &v1x, &v1y,
                               &e2, &v2x, &v2y) != 0 ||
            !(e1 > 0))
            return -1;
        strengths[i] = e2;
        *roundness = std::fmin(*roundness, e2 / e1);
        if (reference[i] > 0) *fade = std::fmin(*fade, e2 / reference[i]);
    }
    return 0;
}

double app_corners_edge_offset(const VyRaster *image, const AppCorner corners[APP_TRACK_POINTS]) {
    double worst = 0;
    for (int r = 0; r < 2; ++r)
        for (int e = 0; e < 4; ++e) {
            const AppCorner &a = corners[4 * r + e], &b = corners[4 * r + (e + 1) % 4];
            const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
            if (length < 1) return HUGE_VAL;
            const double nx = -dy / length, ny = dx / length;
            for (double along : {0.25, 0.5, 0.75}) {
                const double px = a.x + along * dx, py = a.y + along * dy;
                // The first strongest gradient across the side: on flat ground the farthest.
                double best = -1;
                int at = 0;
                for (int o = -APP_TRACK_EDGE_REACH; o <= APP_TRACK_EDGE_REACH; ++o) {
                    int gx, gy;
                    app_sobel_at(image, int(std::lround(px + o * nx)), int(std::lround(py + o * ny)),
                                 &gx, &gy);
                    const double across = std::fabs(gx * nx + gy * ny);
                    if (across > best) {
                        best = across;
                        at = o;
                    }
                }
                worst = std::fmax(worst, std::abs(at));
            }
        }
    return worst;
}

int app_corners_check(AppTracker *tracker) {
    if (!tracker->homography) tracker->homography = std::make_unique<AppHomographySystem>();
    double strengths[APP_TRACK_POINTS], roundness, fade;
    if (app_corners_residual(tracker->corners, tracker->homography.get()) > APP_TRACK_RESIDUAL_MAX ||
        app_corners_strength(tracker->corner_image, tracker->corners, tracker->strengths, strengths,
                             &roundness, &fade) != 0 ||
        roundness < APP_TRACK_ROUNDNESS_MIN || fade < APP_TRACK_FADE_MIN ||
        app_corners_edge_offset(tracker->corner_image, tracker->corners) > APP_TRACK_EDGE_OFFSET_MAX)
        return -1;
    std::copy(strengths, strengths + APP_TRACK_POINTS, tracker->strengths);
    return 0;
}
