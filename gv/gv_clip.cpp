// Clipping geometry and the even-odd scan fill on point arrays.
#include "gv/gv_clip.h"
#include "gv/gv_math.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace {

// Bounds are inclusive on all four sides, so a point lying on the box's edge counts as inside.
bool box_has(const GvClipBox &b, int x, int y) {
    return x >= b.xmin && x <= b.xmax && y >= b.ymin && y <= b.ymax;
}

// The order matches the p, q and edge arrays in gv_clip_box_line: index 0 is xmin, 1 xmax, 2 ymin,
// 3 ymax.
enum Side { LEFT, RIGHT, BOTTOM, TOP };

}  // namespace

// Clips by the parametric bounds t0 and t1 along the segment. A visible line is entered through
// the side that last raised t0, and the rounded entry point is written to the first pair.
int gv_clip_box_line(const GvClipBox &box, int *x1, int *y1, int *x2, int *y2) {
    bool in1 = box_has(box, *x1, *y1), in2 = box_has(box, *x2, *y2);
    // Both ends inside: nothing is written back.
    if (in1 && in2) return 1;
    // The outside end goes first so that the entry is computed from it and written to x1, y1. The
    // inside end, now second, is kept as it is because in2 is set.
    if (in1) {
        std::swap(*x1, *x2);
        std::swap(*y1, *y2);
        in2 = true;
    }
    // Entry and exit sides by the parametric bounds; the points themselves are rounded from the
    // entry point so that a clipped line keeps its slope in whole pixels.
    double ax = *x1, ay = *y1, dx = double(*x2) - ax, dy = double(*y2) - ay;
    // t runs from 0 at the first end to 1 at the second. [t0, t1] is the part still inside every
    // side checked so far.
    double t0 = 0, t1 = 1;
    int in_side = -1, out_side = -1;
    // For side s, the point at t is inside when p[s]*t <= q[s]. A negative p gives a lower bound
    // (entering) and a positive p gives an upper bound (leaving). For example, with a box 0..10,
    // (-5,5) to (5,5) gives p[0]=-10, q[0]=-5, r=0.5, so t0=0.5 and the entry is LEFT.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - box.xmin, box.xmax - ax, ay - box.ymin, box.ymax - ay};
    for (int s = 0; s < 4; ++s) {
        // The line runs parallel to this side: it lies wholly outside when q is negative, and
        // otherwise this side sets no bound.
        if (p[s] == 0) {
            if (q[s] < 0) return 0;
            continue;
        }
        double r = q[s] / p[s];
        if (p[s] < 0) {
            // The lower bound would pass the upper one, so the visible range is empty.
            if (r > t1) return 0;
            if (r > t0) t0 = r, in_side = s;
        } else {
            if (r < t0) return 0;
            if (r < t1) t1 = r, out_side = s;
        }
    }
    // No side raised t0 above 0 while the first end is outside, so there is nothing to write.
    if (in_side < 0) return 0;
    const int edge[4] = {box.xmin, box.xmax, box.ymin, box.ymax};
    // The entry point lies on the box's boundary: rounded, it stays inside.
    int ex, ey;
    // p was nonzero for the entry side, so the divisor is too. The other coordinate is clamped to
    // the box, so rounding keeps the point inside. In the example above, ex=0 and ey=5.
    if (in_side == LEFT || in_side == RIGHT) {
        ex = edge[in_side];
        ey = gv_near_int(std::clamp((ex - ax) * (dy / dx) + ay, double(box.ymin), double(box.ymax)));
    } else {
        ey = edge[in_side];
        ex = gv_near_int(std::clamp((ey - ay) * (dx / dy) + ax, double(box.xmin), double(box.xmax)));
    }
    // Only an outside second end is moved. It is measured from the rounded entry (ex, ey), so both
    // written ends follow one line.
    if (!in2 && out_side >= 0) {
        // Rounding from the entry point may step past a neighbouring side: keep to the box.
        double ox, oy;
        if (out_side == LEFT || out_side == RIGHT) {
            ox = edge[out_side];
            oy = (ox - ex) * (dy / dx) + ey;
        } else {
            oy = edge[out_side];
            ox = (oy - ey) * (dx / dy) + ex;
        }
        *x2 = gv_near_int(std::clamp(ox, double(box.xmin), double(box.xmax)));
        *y2 = gv_near_int(std::clamp(oy, double(box.ymin), double(box.ymax)));
    }
    *x1 = ex;
    *y1 = ey;
    return 1;
}

// Returns 0 when the ranges miss on either axis. Touching counts as overlap: a box whose xmax
// equals box.xmin comes back one pixel wide. The input is taken as ordered, min <= max.
int gv_clip_box_box(const GvClipBox &box, int *xmin, int *xmax, int *ymin, int *ymax) {
    if (*xmax < box.xmin || *xmin > box.xmax || *ymax < box.ymin || *ymin > box.ymax) return 0;
    *xmin = std::max(*xmin, box.xmin);
    *xmax = std::min(*xmax, box.xmax);
    *ymin = std::max(*ymin, box.ymin);
    *ymax = std::min(*ymax, box.ymax);
    return 1;
}

// Even-odd test counting boundary crossings left of px on row py. count includes the closing copy
// of the first point, so there are n = count - 1 edges. Fewer than two edges gives 0.
int gv_polygon_contains(const int *xs, const int *ys, int count, int px, int py) {
    int n = count - 1;
    if (n < 2) return 0;
    int crossings = 0;
    // The edge before edge 0 is the last one (the polygon is closed).
    bool prev_on = ys[n - 1] == py && ys[n] == py;
    for (int i = 0; i < n; ++i) {
        int xa = xs[i], ya = ys[i], xb = xs[i + 1], yb = ys[i + 1];
        // Point n equals point 0, so the vertex before 0 is n-1 and the vertex after n is 1.
        int y_prev = ys[i == 0 ? n - 1 : i - 1];
        int y_next2 = ys[i + 1 == n ? 1 : i + 2];
        bool on = ya == py && yb == py;
        // The edge strictly crosses the row. The 64-bit product keeps large coordinates from
        // overflowing. For example, edge (0,0)-(10,10) at py=5 meets x=5, which counts when px >
        // 5.
        if ((ya < py && yb > py) || (ya > py && yb < py)) {
            int x = gv_near_int(xa + double((long long)(xb - xa) * (py - ya)) / (yb - ya));
            if (x < px) ++crossings;
        } else if (ya == py && yb != py) {
            // A vertex on the row counts once, and only when its neighbours lie on opposite sides.
            // When the previous edge runs along the row, that vertex is left to the horizontal
            // case.
            if (!prev_on && xa < px && ((y_prev >= py) != (yb >= py))) ++crossings;
        } else if (on) {
            // The edge runs along the row: s and t are the sides of the vertices beyond its two
            // ends.
            bool s = y_prev >= py, t = y_next2 >= py;
            int lo = std::min(xa, xb), hi = std::max(xa, xb);
            // The whole edge is left of px: it counts as one crossing only when the boundary
            // passes through the row (s != t). With px strictly between its ends, it counts when s
            // == t.
            if (hi < px) {
                if (s != t) ++crossings;
            } else if (lo < px && px < hi) {
                if (s == t) ++crossings;
            }
        }
        prev_on = on;
    }
    return crossings & 1;
}

// For example, count 5 (four edges) gives 3*4+2 = 14. A count of 1 or less still gives 2, room for
// the line's ends.
int gv_polygon_points_cap(int count) { return 3 * std::max(count - 1, 0) + 2; }

// Finds where the line crosses the polygon's edges, measured along its major axis. A vertex that
// only touches the line is added twice, giving an empty piece. The ends are added last, and
// everything is sorted by key.
int gv_polygon_line_points(const int *xs, const int *ys, int count, int x1, int y1, int x2,
                           int y2, int *px, int *py) {
    // Ties go to y: a diagonal line is keyed by y.
    bool xmajor = std::abs((long long)x2 - x1) > std::abs((long long)y2 - y1);
    auto key = [xmajor](int x, int y) { return xmajor ? x : y; };
    // After this, the first end has the smaller key, so lo_end <= hi_end.
    if (key(x1, y1) > key(x2, y2)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int lo_end = key(x1, y1), hi_end = key(x2, y2);
    const long long dx = (long long)x2 - x1, dy = (long long)y2 - y1;
    // This is the cross product. Its sign tells which side of the line vertex i lies on, and 0
    // means on the line. The 64-bit math avoids overflow.
    auto side = [&](int i) { return dx * ((long long)ys[i] - y1) - dy * ((long long)xs[i] - x1); };
    auto within = [&](int x, int y) { return key(x, y) >= lo_end && key(x, y) <= hi_end; };
    int m = 0;
    auto add = [&](int x, int y) { px[m] = x, py[m] = y, ++m; };
    int n = count - 1;
    for (int i = 0; n >= 2 && i < n; ++i) {
        int a = i, b = i + 1;
        int before = a == 0 ? n - 1 : a - 1, after = b == n ? 1 : b + 1;
        long long da = side(a), db = side(b);
        int xa = xs[a], ya = ys[a], xb = xs[b], yb = ys[b];
        // Opposite signs mean the edge cannot be parallel to the line, so neither divisor below is
        // zero. For a horizontal line, yb != ya because the two ends differ in sign about y1.
        if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
            int cx, cy;
            if (y1 == y2) {
                cx = gv_near_int(xa + double(xb - xa) * (y1 - ya) / (yb - ya));
                cy = y1;
            } else {
                double t = (double(xa - x1) * (yb - ya) - double(ya - y1) * (xb - xa)) /
                           (double(dx) * (yb - ya) - double(xb - xa) * double(dy));
                cx = gv_near_int(x1 + t * double(dx));
                cy = gv_near_int(y1 + t * double(dy));
            }
            if (within(cx, cy)) add(cx, cy);
        } else if (da == 0 && db != 0) {
            long long dp = side(before);
            if (dp == 0 || !within(xa, ya)) continue;  // the edge before lies on the line
            add(xa, ya);
            if ((dp <= 0) == (db <= 0)) add(xa, ya);  // a touching vertex: an empty piece
        } else if (da == 0 && db == 0) {
            // The edge lies along the line. For example, with line keys 0..10, an edge spanning
            // -2..12 returns -1, while one spanning 12..15 is skipped.
            int ka = key(xa, ya), kb = key(xb, yb);
            int lo = std::min(ka, kb), hi = std::max(ka, kb);
            if (hi < lo_end || lo > hi_end) continue;
            if (lo < lo_end && hi > hi_end) return -1;
            auto inside = [&](int k) { return k > lo_end && k < hi_end; };
            auto beyond = [&](int k) { return k < lo_end || k > hi_end; };
            // One end is strictly inside and the other beyond: only the inside end marks where the
            // line leaves the edge. Otherwise both ends are added, and b once more when the
            // vertices around the edge lie on different sides.
            if (inside(ka) && beyond(kb)) {
                add(xa, ya);
            } else if (inside(kb) && beyond(ka)) {
                add(xb, yb);
            } else {
                add(xa, ya);
                add(xb, yb);
                if ((side(before) > 0) != (side(after) > 0)) add(xb, yb);
            }
        }
    }
    // Each edge adds at most three points, so with the two ends, m stays within
    // gv_polygon_points_cap(count).
    add(x1, y1);
    add(x2, y2);
    gv_pairs_sort(px, py, 0, m - 1, !xmajor);
    return m;
}

// The range is inclusive, first..last. An empty or single-element range is left alone.
void gv_sim_ints_sort(int *ints, int first, int last) {
    if (last > first) std::sort(ints + first, ints + last + 1);
}

// This is an insertion sort, so equal keys keep their order. keys points into xs or ys itself,
// which the shifts overwrite, so the key of element i is saved in k first.
void gv_pairs_sort(int *xs, int *ys, int first, int last, int by_y) {
    if (last <= first) return;
    int n = last - first + 1;
    const int *keys = by_y ? ys + first : xs + first;
    // Few points per line: an insertion sort on the pairs.
    for (int i = 1; i < n; ++i) {
        int kx = xs[first + i], ky = ys[first + i], k = keys[i];
        int j = i - 1;
        for (; j >= 0 && keys[j] > k; --j) {
            xs[first + j + 1] = xs[first + j];
            ys[first + j + 1] = ys[first + j];
        }
        xs[first + j + 1] = kx;
        ys[first + j + 1] = ky;
    }
}

namespace {

// Horizontal edges are never stored, so ymax > ymin always holds.
struct Edge {
    int ymax, ymin;
    double xtop;   // x at ymax
    double islope; // dx per row
};

// Grown to the largest polygon seen, never shrunk.
std::vector<Edge> fill_edges;
// Holds the crossing x values of one row. Every call reuses both vectors from index 0.
std::vector<int> fill_cross;

// Ascending sort, used when a row has few crossings.
void insertion_sort(int *v, int n) {
    for (int i = 1; i < n; ++i) {
        int k = v[i], j = i - 1;
        for (; j >= 0 && v[j] > k; --j) v[j + 1] = v[j];
        v[j + 1] = k;
    }
}

}  // namespace

// Stores each non-horizontal edge by its top end and walks rows downward. Each row computes the x
// of every live edge, sorts these values, and hands out runs between successive pairs.
void gv_scan_fill(int n, const int *xs, const int *ys, int height, GvRunFunc run, void *data) {
    if (n < 2) return;
    if (size_t(n) + 1 > fill_edges.size()) {
        fill_edges.resize(size_t(n) + 1);
        fill_cross.resize(size_t(n) + 1);
    }
    Edge *edges = fill_edges.data();
    int *cross = fill_cross.data();
    int count = 0, top = ys[0], bottom = ys[0];
    for (int j = 0; j < n; ++j) {
        // The last vertex joins back to the first, so the polygon closes without a repeated point.
        int k = j + 1 == n ? 0 : j + 1;
        int ya = ys[j], yb = ys[k];
        if (ya == yb) continue;
        Edge &e = edges[count++];
        // For example, an edge from (0,0) to (10,5) gives islope = 10/5 = 2. It rises, so ymax=5,
        // ymin=0 and xtop=10.
        e.islope = double((long long)xs[k] - xs[j]) / double((long long)yb - ya);
        if (ya > yb) {
            e.ymax = ya, e.ymin = yb, e.xtop = xs[j];
        } else {
            e.ymax = yb, e.ymin = ya, e.xtop = xs[k];
        }
        top = std::max(top, e.ymax);
        bottom = std::min(bottom, e.ymin);
    }
    // Rows above the canvas are never drawn: start at its top (x is computed from each edge's
    // top end per row, so nothing is lost by not walking them).
    int start = std::min(top, height);
    int stop = std::max(bottom, 0);
    for (int y = start; y >= stop; --y) {
        int k = 0;
        for (int i = 0; i < count;) {
            Edge &e = edges[i];
            // Rows only go down, so an edge whose bottom is above y is finished. The last edge is
            // moved into its place and i stays put so that edge is checked too.
            if (e.ymin > y) {
                e = edges[--count];
                continue;
            }
            // Edges are live for rows ymin..ymax-1, so a vertex shared by two edges is counted
            // once. For the example edge at y=3, x = 10 - 2*(5-3) = 6.
            if (y < e.ymax)
                cross[k++] = gv_near_int(e.xtop - e.islope * double((long long)e.ymax - y));
            else if (y == top && e.ymax == top)
                cross[k++] = int(e.xtop);  // the top row: vertex x truncated
            ++i;
        }
        // At 16 crossings or more, the row switches to std::sort.
        if (k < 16)
            insertion_sort(cross, k);
        else
            std::sort(cross, cross + k);
        // Crossings pair up as (0,1), (2,3), and so on. A pair with no width is skipped, and an
        // odd last crossing is dropped.
        for (int i = 0; i + 1 < k; i += 2)
            if (cross[i + 1] > cross[i]) run(data, cross[i], cross[i + 1], y);
    }
}
