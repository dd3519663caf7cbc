// Target search and tracking on the thresholded edge image: walk out from the image centre
// along the centre row and column to the edges of the two nested rectangles, fit each edge's
// normal, intersect the edge lines into the eight corners and refine them; once found, the
// corners are only refined from frame to frame.
#pragma once

#include <cmath>
#include <memory>

#include "app/app_homography.h"

struct VyRaster;

// A point on an edge and the edge's normal (the grey-level gradient's direction): the edge
// line through (x, y) holds the points p with nx (p.x - x) + ny (p.y - y) = 0.
struct AppEdgePoint {
    int x, y;
    double nx, ny;
};

// A target corner in pixels (column, row).
struct AppCorner {
    int x, y;
};

enum AppTrackState : int { APP_TRACK_SEARCHING = 0, APP_TRACK_TRACKING = 1, APP_TRACK_LOST = 2 };

constexpr int APP_TRACK_POINTS = 8;  // edge points of a search, corners of the target
constexpr int APP_TRACK_RADIUS = 12; // of the corner search disc
constexpr int APP_TRACK_WINDOW = 3;  // of the gradient covariance

// What the corner check (app_track_check.h) measured of a view, and which measure refused it.
enum AppCheckRefusal : int {
    APP_CHECK_PASSED = 0,
    APP_CHECK_SHAPE,       // the inner corners off the outer ones' homography
    APP_CHECK_BORDER,      // a corner at the image's border, or without gradients
    APP_CHECK_ROUNDNESS,   // a corner on an edge
    APP_CHECK_FADE,        // a corner that lost its strength
    APP_CHECK_SIDE_END,    // a side's edge away from its corner
    APP_CHECK_SIDE_SPREAD, // a side's edge not along a line or a lens's bow
    APP_CHECK_SOFT,        // too soft to tell: the blur as wide as a good part of the ink's band
};
struct AppSidesFit {
    double end = 0, bow = 0, spread = 0, width = 0;
    double band = 0;                      // the ink's narrowest band between the rectangles
    bool found = false;                   // every end within its side's search
    double ink_x[APP_TRACK_POINTS] = {};  // where the sides' edges meet: the ink's corners
    double ink_y[APP_TRACK_POINTS] = {};
};
struct AppCornersMeasures {
    double residual = 0;
    bool inside = false;
    double strengths[APP_TRACK_POINTS] = {};
    double roundness = 0, fade = 0;
    AppSidesFit sides;
    AppCheckRefusal refusal = APP_CHECK_PASSED;
    // How far the pose of the corners lies from the pose of the ink's corners, over the
    // camera's distance (infinite when either has none): whether the corners carry a pose.
    double shift = HUGE_VAL;
};

// The tracker's state for the whole run. Corners 0 to 3 belong to the inner rectangle, 4 to 7
// to the outer one. The corner image is a copy of the blurred grey image of the last step.
// While tracking, a frame whose corners fail their check (app_track_check.h) is a miss: it
// shows no pose and no marks, and APP_TRACK_MISSES_MAX misses in a row lose the target. A
// frame too soft to check shows none either, but is no miss.
struct AppTracker {
    AppTrackState state = APP_TRACK_SEARCHING;
    AppEdgePoint points[APP_TRACK_POINTS] = {};
    int point_count = 0;
    AppCorner corners[APP_TRACK_POINTS] = {};
    int width = 0, height = 0;      // of the processed image of the last step
    int centre_x = 0, centre_y = 0; // (int)(width / 2.0), (int)(height / 2.0)
    VyRaster *corner_image = nullptr;
    // Each corner's strength when the corners last passed their check (0: no such frame yet).
    double strengths[APP_TRACK_POINTS] = {};
    int misses = 0; // frames in a row, up to this one, whose corners failed their check
    // Frames in a row, up to this one, too soft to check (between them the misses go on
    // counting): they show no pose and do not lose the target.
    int soft = 0;
    // The corners of the last frame that passed: a missed frame may have dragged the corners
    // off the target, so the next frame is followed from here too.
    AppCorner trusted[APP_TRACK_POINTS] = {};
    // The check's homography equations, made once for the run so that a frame allocates nothing.
    std::unique_ptr<AppHomographySystem> homography;
    AppCornersMeasures measures; // of the last check
};

// Frames in a row whose corners fail their check before the target counts as lost: a single
// dark, smeared or defocused frame, or a few, is skipped; corners that left the target fail
// frame after frame.
constexpr int APP_TRACK_MISSES_MAX = 3;

// Whether the tracker's corners are the target's in this frame: tracking, no miss and not
// too soft.
bool app_track_trusted(const AppTracker *tracker);

// A coordinate rounded to an index as the tracker and its marks round (add 0.5, truncate
// toward zero): false when that is not an index below size (NaN and huge values included).
bool app_index_round(double v, int size, int *index);

// Releases the corner image and the check's equations.
void app_tracker_release(AppTracker *tracker);

// Up to `wanted` edge points from the centre outwards, in the order +x, +y, -x, -y of the
// first crossing, then of the next; a run of edge pixels that reaches the border ends the
// search. Returns the number found.
int app_edges_search(const VyRaster *edges, int cx, int cy, int wanted, AppEdgePoint *points);
void app_point_set(int x, int y, AppEdgePoint *point);
// The number of leading points whose normal was fitted (it stops at the first failure).
int app_normals_fit(const VyRaster *image, int count, AppEdgePoint *points);
int app_normal_fit(const VyRaster *image, AppEdgePoint *point);
// 0 with the crossing of the two edge lines, -1 when they do not meet.
int app_lines_intersect(const AppEdgePoint *a, const AppEdgePoint *b, double *x, double *y);
// The corners of `rectangles` rectangles from their four edge points each, refined within
// `radius`: 0, or -1 at the first corner whose lines do not meet or that lies outside the
// image (the corners done before keep their new values).
int app_corners_find(const VyRaster *image, const AppEdgePoint *points, int rectangles, int radius,
                     AppCorner *corners);
// Refines each corner where it is: 0, or -1 at the first one that cannot be refined.
int app_corners_follow(const VyRaster *image, int count, int radius, AppCorner *corners);
