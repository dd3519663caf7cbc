/*
 * Finds the target's corners on the edge and grey images, then follows them. app_edges_search
 * walks out from the centre and keeps the middle of each run of edge pixels. app_normals_fit gives
 * each point its gradient's main direction. app_corners_find intersects pairs of those edge lines
 * into corners and refines each within a radius. While tracking, app_corners_follow only refines
 * the previous corners in place.
 */
#include "app/app_track.h"

#include <cmath>

#include "app/app_refine.h"
#include "vy/vy_raster.h"

namespace {

constexpr double EPS = 1e-5;

} // namespace

bool app_index_round(double v, int size, int *index) {
    // v = 2.5 gives 3, and v = -1.2 gives trunc(-0.7) = -0, which passes as index 0; v = -1.5
    // gives -1 and fails.
    double r = std::trunc(v + 0.5);
    // Written as a negated test so that NaN fails too.
    if (!(r >= 0 && r < size)) return false;
    *index = int(r);
    return true;
}

void app_tracker_release(AppTracker *tracker) {
    vy_raster_destroy(tracker->corner_image);
    // Nulled so that a later release passes null rather than the freed raster.
    tracker->corner_image = nullptr;
    tracker->homography.reset();
}

bool app_track_trusted(const AppTracker *tracker) {
    return tracker->state == APP_TRACK_TRACKING && tracker->misses == 0 && tracker->soft == 0;
}

void app_point_set(int x, int y, AppEdgePoint *point) {
    point->x = x;
    point->y = y;
    point->nx = 0;
    point->ny = 0;
}

int app_edges_search(const VyRaster *edges, int cx, int cy, int wanted, AppEdgePoint *points) {
    const int w = edges->width, h = edges->height;
    const unsigned char *pixels = edges->planes[0];
    if (wanted <= 0 || cx < 0 || cx >= w || cy < 0 || cy >= h) return 0;
    // +x, +y, -x, -y: along the centre row for x, the centre column for y.
    const int step[4] = {1, 1, -1, -1};
    const int limit[4] = {w, h, w, h};
    int cursor[4] = {cx + 1, cy + 1, cx - 1, cy - 1};
    bool in_run = false;
    int start = 0, end = 0, count = 0;
    // Round robin: each pass takes one crossing from each direction in turn, with the cursors
    // carrying on from where they stopped. With wanted = 8, the first four points are the inner
    // rectangle's crossings and the next four the outer one's. Any direction that reaches the
    // border ends the whole search.
    for (;;)
        for (int d = 0; d < 4; ++d) {
            for (;;) {
                int pos = cursor[d];
                if (pos < 0 || pos >= limit[d]) return count;
                bool along_row = d % 2 == 0;
                unsigned char v = along_row ? pixels[size_t(cy) * w + pos] : pixels[size_t(pos) * w + cx];
                cursor[d] += step[d];
                if (v != 0) {
                    if (!in_run) start = pos;
                    end = pos;
                    in_run = true;
                } else if (in_run) {
                    // A run from 10 to 13 gives its point at 11.
                    int mid = (start + end) / 2;
                    if (along_row)
                        app_point_set(mid, cy, &points[count]);
                    else
                        app_point_set(cx, mid, &points[count]);
                    in_run = false;
                    if (++count == wanted) return count;
                    break;
                }
            }
        }
}

int app_normal_fit(const VyRaster *image, AppEdgePoint *point) {
    double e1, v1x, v1y, e2, v2x, v2y;
    if (app_gradient_eigen(image, point->x, point->y, APP_TRACK_WINDOW, &e1, &v1x, &v1y, &e2, &v2x,
                           &v2y) != 0)
        return -1;
    // A flat window or a zero eigenvector gives no usable normal.
    if (std::fabs(e1) < EPS || (std::fabs(v1x) < EPS && std::fabs(v1y) < EPS)) return -1;
    point->nx = v1x;
    point->ny = v1y;
    return 0;
}

int app_normals_fit(const VyRaster *image, int count, AppEdgePoint *points) {
    for (int i = 0; i < count; ++i)
        if (app_normal_fit(image, &points[i]) != 0) return i;
    return count;
}

int app_lines_intersect(const AppEdgePoint *a, const AppEdgePoint *b, double *x, double *y) {
    // With ny near 0, a's line is the vertical x = a.x, and y comes from b's line at that x.
    if (std::fabs(a->ny) < EPS) {
        if (std::fabs(b->ny) < EPS) return -1;
        *x = a->x;
        *y = b->y + (b->x - *x) * b->nx / b->ny;
    } else if (std::fabs(b->ny) < EPS) {
        *x = b->x;
        *y = a->y + (a->x - *x) * a->nx / a->ny;
    } else {
        // Each line is y = y0 - (x - x0) * nx / ny; equal slopes mean parallel lines.
        double ma = a->nx / a->ny, mb = b->nx / b->ny;
        if (std::fabs(ma - mb) < EPS) return -1;
        *x = (a->y - b->y + a->x * ma - b->x * mb) / (ma - mb);
        *y = a->y - (*x - a->x) * ma;
    }
    return 0;
}

int app_corners_find(const VyRaster *image, const AppEdgePoint *points, int rectangles, int radius,
                     AppCorner *corners) {
    // Corner k of a rectangle from its edge points (+x, +y, -x, -y): (+x,-y), (+x,+y),
    // (-x,+y), (-x,-y).
    static const int lines[4][2] = {{0, 3}, {0, 1}, {2, 1}, {2, 3}};
    for (int r = 0; r < rectangles; ++r)
        for (int k = 0; k < 4; ++k) {
            // Points 4r to 4r + 3 are rectangle r's edge points, and they give corners 4r to 4r +
            // 3.
            const AppEdgePoint *p = points + 4 * r;
            AppCorner *c = &corners[4 * r + k];
            double x, y;
            int ix, iy;
            if (app_lines_intersect(&p[lines[k][0]], &p[lines[k][1]], &x, &y) != 0) return -1;
            if (!app_index_round(x, image->width, &ix) || !app_index_round(y, image->height, &iy))
                return -1;
            app_corner_refine(image, ix, iy, APP_TRACK_WINDOW, radius, &c->x, &c->y);
        }
    return 0;
}

int app_corners_follow(const VyRaster *image, int count, int radius, AppCorner *corners) {
    // Each corner starts its search from its own last position and is overwritten in place.
    for (int i = 0; i < count; ++i)
        if (app_corner_refine(image, corners[i].x, corners[i].y, APP_TRACK_WINDOW, radius,
                              &corners[i].x, &corners[i].y) != 0)
            return -1;
    return 0;
}
