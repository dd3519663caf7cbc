// Clipping geometry and the even-odd scan fill on plain point arrays, apart from any canvas:
// the clip rectangle (bounds inclusive), the point-in-polygon test, the points where a line
// meets a clip polygon, and the scan-line fill that hands out one run per row piece.
#pragma once

struct GvClipBox {
    int xmin, xmax, ymin, ymax;
};

// 1 with the visible part written back (the entry point in the first pair; a first end inside
// makes the ends change places), 0 when nothing is visible.
int gv_clip_box_line(const GvClipBox &box, int *x1, int *y1, int *x2, int *y2);
// 1 with the box reduced to the clip box, 0 when nothing is visible.
int gv_clip_box_box(const GvClipBox &box, int *xmin, int *xmax, int *ymin, int *ymax);

// The closed polygon: count points, the last equal to the first (count - 1 edges).
int gv_polygon_contains(const int *xs, const int *ys, int count, int px, int py);
// Room a line's points need against a polygon of count points: three per edge and the ends.
int gv_polygon_points_cap(int count);
// The points where the line meets the polygon's boundary and the line's two ends, sorted along
// the line's major axis into px, py (gv_polygon_points_cap entries): their number, or -1 when
// an edge lying on the line reaches beyond both its ends.
int gv_polygon_line_points(const int *xs, const int *ys, int count, int x1, int y1, int x2,
                           int y2, int *px, int *py);

// Even-odd fill of the polygon of n vertices (closed implicitly): run (data, x1, x2, y) for
// every piece of a row, x1 < x2, both inclusive; rows above height or below 0 are left out.
typedef void (*GvRunFunc)(void *data, int x1, int x2, int y);
void gv_scan_fill(int n, const int *xs, const int *ys, int height, GvRunFunc run, void *data);

void gv_sim_ints_sort(int *ints, int first, int last);
// Sorts the pairs by x (by_y 0) or by y (by_y 1), moving both coordinates together.
void gv_pairs_sort(int *xs, int *ys, int first, int last, int by_y);
