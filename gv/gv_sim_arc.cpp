// Elliptic arcs and filled sectors: an integer midpoint walk of the ellipse, a wedge test of
// each outline point against the two boundary rays, and sectors filled row by row. Only the
// outline points that can reach the device are walked and only the device's rows filled, so
// a huge ellipse costs about the device's size.
#include <algorithm>
#include <climits>
#include <cmath>

#include "gv/gv_sim.h"

namespace {

// Degrees into [0, 360).
double angle_norm(double a) {
    double q = a / 360.0;
    return q >= 0 ? a - 360.0 * std::trunc(q) : a + 360.0 * (std::trunc(q) + 1);
}

struct Wedge {
    double sx, sy, ex, ey;  // boundary vectors S and E, device coordinates
    bool outside;           // draw what lies outside the wedge from S to E
    // An offset from the centre passes when inside differs from the outside mode, or when it
    // lies on both rays (the centre).
    bool pass(double dx, double dy) const {
        double c1 = sx * dy - sy * dx, c2 = ex * dy - ey * dx;
        bool inside = c1 > 0 && c2 < 0;
        return inside != outside || (c1 == 0 && c2 == 0);
    }
};

Wedge wedge_make(const GvCanvasRec *rec, int rx, int ry, double a1, double a2) {
    a1 = angle_norm(a1);
    a2 = angle_norm(a2);
    double sweep = angle_norm(a2 - a1);
    bool outside = sweep > 180 || a1 == a2;
    if (outside) std::swap(a1, a2);
    const double rad = gv_degrees_per_radian;
    double c1 = std::cos(a1 / rad), s1 = std::sin(a1 / rad);
    double c2 = std::cos(a2 / rad), s2 = std::sin(a2 / rad);
    if (rec->invert_y) return Wedge{rx * c2, -ry * s2, rx * c1, -ry * s1, outside};
    return Wedge{rx * c1, ry * s1, rx * c2, ry * s2, outside};
}

// Decision values grow with the fourth power of the semi-axes.
typedef __int128 Big;

struct Point {
    Big x, y;
};

// Largest r with r * r <= n, for 0 <= n < 2^126.
Big isqrt(Big n) {
    if (n <= 0) return 0;
    Big r = Big(std::sqrt((long double)n));
    while (r * r > n) --r;
    while ((r + 1) * (r + 1) <= n) ++r;
    return r;
}

// The integer midpoint walk of the first quadrant of an ellipse with semi-axes a along x and b
// along y, from (0, b) to the last point on the row y = 0: first a step along x each time
// (region 1, y falls by 0 or 1), then a step down each time (region 2, x grows by 0 or 1).
// The walk from the side is this walk with the axes swapped, whose first region has no
// drift in its decision value (drift 0; the walk from the top has drift 1).
//
// Far from the start the walk jumps: inside a region the point on a column (region 1) or a row
// (region 2) has a closed form, which equals the walked point once the walk has met it and
// for as long as the curve moves by at most one pixel a step; each jump checks both first, so
// the points are those of the plain walk and a huge ellipse costs the pixels looked at.
struct Walk {
    Big a, a2, b2, drift;
    Point cur, prev;  // the current point and the one before it
    Big d;            // the decision value of the step from cur
    int region;       // 1 or 2, 0 when the walk is done
    Walk(int ax, int b, int k) : a(ax), a2(Big(ax) * ax), b2(Big(b) * b), drift(k) {
        cur = prev = {0, b};
        region = 1;
        d = d1(cur);
    }
    bool cond1(Point p) const { return 2 * b2 * (p.x + 1) < a2 * (2 * p.y - 1); }
    Big d1(Point p) const {
        return 4 * b2 * (p.x + 1) * (p.x + 1) - 4 * drift * b2 * p.x +
               a2 * (2 * p.y - 1) * (2 * p.y - 1) - 4 * a2 * b2;
    }
    Big d2(Point p) const {
        return b2 * (2 * p.x + 1) * (2 * p.x + 1) + 4 * a2 * (p.y - 1) * (p.y - 1) - 4 * a2 * b2;
    }
    // One step: false when the walk is done (its last point stays in cur).
    bool step() {
        if (region == 1 && !cond1(cur)) {
            region = 2;
            d = d2(cur);
        }
        if (region == 0) return false;
        prev = cur;
        if (region == 1) {
            if (d > 0) {
                --cur.y;
                d += -8 * a2 * cur.y;
            }
            ++cur.x;
            d += 8 * b2 * cur.x + 4 * b2 * (1 - drift);
            return true;
        }
        if (d < 0) {
            ++cur.x;
            d += 8 * b2 * cur.x;
        }
        if (cur.y > 0) --cur.y;
        d += 4 * a2 - 8 * a2 * cur.y;
        if (cur.y == 0) region = 0;
        return true;
    }
    // Region 1's row at column c: the highest y >= 1 the step from column c - 1 keeps, or 0.
    Big row_at(Big c) const {
        Big r = 4 * a2 * b2 - 4 * b2 * c * c + 4 * drift * b2 * (c - 1);
        if (a2 == 0 || r < a2) return 0;
        Big m = isqrt(r / a2);
        if (m % 2 == 0) --m;
        return (m + 1) / 2;
    }
    // Region 2's column at row r: the least x whose midpoint x + 1/2 is not inside.
    Big col_at(Big r) const {
        Big s = 4 * a2 * (b2 - r * r);
        if (s <= 0 || b2 == 0) return 0;
        Big q = (s + b2 - 1) / b2, n = isqrt(q);
        if (n * n < q) ++n;
        if (n % 2 == 0) ++n;
        return (n - 1) / 2;
    }
    // The step from column c stays within a pixel of the curve: the row threshold falls by
    // less than one from column c - 1 to c (the threshold is concave, so all earlier do too).
    bool flat1(Big c) const {
        Big w = 2 * c + 2 - drift, q = a2 - c * c - 2 * c - 1 + drift * c;
        return q > 0 && b2 * w * w < 4 * a2 * q;
    }
    bool steep2(Big r) const { return a2 * r * r <= b2 * (b2 - r * r); }
    // Region 1 jumps to column c > cur.x when every step there is one of region 1 and the
    // closed form holds from the current point on.
    bool jump1_ok(Big c) const {
        Point p{c - 1, c - 1 == cur.x ? cur.y : row_at(c - 1)};
        return p.y >= 1 && row_at(c) >= 1 && cond1(p) && flat1(c - 1);
    }
    void jump1(Big c) {
        prev = {c - 1, row_at(c - 1)};
        cur = {c, row_at(c)};
        d = d1(cur);
    }
    void jump2(Big r) {
        prev = {col_at(r + 1), r + 1};
        cur = {col_at(r), r};
        d = d2(cur);
        if (r == 0) region = 0;
    }
    bool met1() const { return region == 1 && cur.x >= 1 && cur.y >= 1 && row_at(cur.x) == cur.y; }
    bool met2() const {
        return region == 2 && cur.y >= 1 && col_at(cur.y) == cur.x && steep2(cur.y);
    }
    // On to the first point with x >= xt and y <= yt; false when the walk ends first.
    bool seek(Big xt, Big yt) {
        for (long long plain = 0;; ++plain) {
            if (cur.x >= xt && cur.y <= yt) return true;
            if (region == 1 && !cond1(cur)) {
                region = 2;
                d = d2(cur);
            }
            // Jumps are tried after a few plain steps, and then less and less often.
            bool try_jump = plain >= 8 && (plain & (plain - 1)) == 0;
            if (try_jump && met1()) {
                // The first column past both targets, or as far as region 1 can jump.
                Big lo = cur.x + 1, hi = std::max(lo, a);
                auto past = [&](Big c) { return c >= xt && row_at(c) <= yt; };
                Big top = lo;
                if (jump1_ok(lo)) {
                    Big u = lo, v = hi;
                    while (u < v) {
                        Big m = u + (v - u + 1) / 2;
                        if (jump1_ok(m)) u = m;
                        else v = m - 1;
                    }
                    top = u;
                    Big c = top;
                    if (past(top)) {
                        Big u = std::max(lo, xt), v = top;
                        while (u < v) {
                            Big m = u + (v - u) / 2;
                            if (past(m)) v = m;
                            else u = m + 1;
                        }
                        c = u;
                    }
                    if (c > cur.x + 1) {
                        jump1(c);
                        plain = 0;
                        continue;
                    }
                }
            } else if (try_jump && met2()) {
                // The highest row at or below both targets, in region 2 from here.
                Big r = std::min<Big>(yt, cur.y - 1);
                if (col_at(0) < xt) {
                    r = 0;  // no point is: on to the end
                } else if (r >= 0 && col_at(r) < xt) {
                    Big u = 0, v = r;
                    while (u < v) {
                        Big m = u + (v - u + 1) / 2;
                        if (col_at(m) >= xt) u = m;
                        else v = m - 1;
                    }
                    r = u;
                }
                if (r >= 0 && r < cur.y - 1) {
                    jump2(r);
                    plain = 0;
                    continue;
                }
            }
            if (!step()) return false;
        }
    }
};

// Calls point (x, y) for the first-quadrant points of the outline whose mirror images can
// fall in the offsets [x0, x1] x [y0, y1] (as magnitudes), in walking order; from the top
// when the ellipse is taller than wide, else from the side.
template <typename Visit>
void outline_visit(int rx, int ry, Big x0, Big x1, Big y0, Big y1, Visit point) {
    bool top = ry > rx;
    Walk w = top ? Walk(rx, ry, 1) : Walk(ry, rx, 0);
    if (!top) std::swap(x0, y0), std::swap(x1, y1);
    if (!w.seek(x0, y1)) return;
    for (;;) {
        if (w.cur.x > x1 || w.cur.y < y0) return;
        if (top)
            point(w.cur.x, w.cur.y);
        else
            point(w.cur.y, w.cur.x);
        if (!w.step()) return;
    }
}

// The magnitudes of the offsets from c that reach [0, n): lo..hi; false when none does.
bool reach(int c, int n, Big *lo, Big *hi) {
    Big a = Big(0) - c, b = Big(n) - 1 - c;
    if (b < 0) *lo = -b, *hi = -a;
    else if (a > 0) *lo = a, *hi = b;
    else *lo = 0, *hi = std::max(-a, b);
    return n > 0;
}

// Semi-axes that are not negative, and a box that fits the int range with spans
// gv_range_check accepts: the points of a larger arc would not be device pixels.
bool arc_box_ok(int xc, int yc, int rx, int ry) {
    if (rx < 0 || ry < 0) return false;
    long long x0 = (long long)xc - rx, x1 = (long long)xc + rx;
    long long y0 = (long long)yc - ry, y1 = (long long)yc + ry;
    if (x0 < INT_MIN || x1 > INT_MAX || y0 < INT_MIN || y1 > INT_MAX) return false;
    return gv_range_check(int(x0), int(x1), int(y0), int(y1));
}

// The per-pixel clip of outline points (arcs are drawn through set_pixel).
bool point_clipped(const GvCanvasRec *rec, int x, int y) {
    if (rec->clip_mode == GV_CLIP_RECT) return !gv_clip_rect_contains(x, y);
    if (rec->clip_mode == GV_CLIP_POLYGON) return !gv_clip_polygon_contains(x, y);
    return false;
}

}  // namespace

void gv_sim_arc(int xc, int yc, int w, int h, double a1, double a2) {
    GvCanvasRec *rec = gv_sim_active();
    if (!rec) return;
    int rx = w / 2, ry = h / 2;
    if (!arc_box_ok(xc, yc, rx, ry)) return;
    Big x0, x1, y0, y1;
    if (!reach(xc, rec->width, &x0, &x1) || !reach(yc, rec->height, &y0, &y1)) return;
    GvColor fg = rec->fg_color;
    Wedge wedge = wedge_make(rec, rx, ry, a1, a2);
    auto set_pixel = rec->slots.set_pixel;
    auto plot = [&](Big dx, Big dy) {
        if (!wedge.pass(double(dx), double(dy))) return;
        int x = int(xc + dx), y = int(yc + dy);
        if (point_clipped(rec, x, y)) return;
        set_pixel(x, y, fg);
    };
    // Points on an axis have one or two mirror images, the others four.
    outline_visit(rx, ry, x0, x1, y0, y1, [&](Big x, Big y) {
        plot(x, y);
        if (x) plot(-x, y);
        if (y) {
            plot(x, -y);
            if (x) plot(-x, -y);
        }
    });
}

void gv_sim_sector(int xc, int yc, int w, int h, double a1, double a2) {
    GvCanvasRec *rec = gv_sim_active();
    if (!rec) return;
    int rx = w / 2, ry = h / 2;
    if (!arc_box_ok(xc, yc, rx, ry)) return;
    GvColor fg = rec->fg_color;
    int type = gv_line_type_set(GV_LINE_CONTINUOUS), width = gv_line_width_set(1);
    rec->sim->filling = 1;
    Wedge wedge = wedge_make(rec, rx, ry, a1, a2);
    for (int sign : {1, -1})
        if ((sign > 0 || ry) && wedge.pass(0, sign * ry) && !point_clipped(rec, xc, yc + sign * ry))
            rec->slots.set_pixel(xc, yc + sign * ry, fg);

    // Where a boundary ray crosses the row at offset t, when it points into that half and
    // lies strictly inside the span.
    auto ray_cross = [&](double dx, double dy, Big t, Big half, Big *at) {
        if (dy == 0 || (dy > 0) != (t > 0)) return false;
        Big c = Big(std::trunc(double(t) * dx / dy));
        if (c <= -half || c >= half) return false;
        *at = c;
        return true;
    };
    auto row_fill = [&](Big t, Big half) {
        Big y = yc + t;
        if (y < 0 || y >= rec->height) return;
        bool left = wedge.pass(double(-half), double(t)), right = wedge.pass(double(half), double(t));
        Big cross[2];
        int k = 0;
        if (ray_cross(wedge.sx, wedge.sy, t, half, &cross[k])) ++k;
        if (ray_cross(wedge.ex, wedge.ey, t, half, &cross[k])) ++k;
        if (k == 2 && cross[0] > cross[1]) std::swap(cross[0], cross[1]);
        auto run = [&](Big a, Big b) { gv_sim_span_clip_fill(int(xc + a), int(y), int(xc + b)); };
        if (left && right) {
            if (k == 2) {
                run(-half, cross[0]);
                run(cross[1], half);
            } else {
                run(-half, half);
            }
        } else if (left) {
            // The centre row has no crossing: the wedge's apex ends the piece.
            run(-half, k ? cross[0] : std::min<Big>(0, half));
        } else if (right) {
            run(k ? cross[k - 1] : std::max<Big>(0, -half), half);
        } else if (k == 2) {
            run(cross[0], cross[1]);
        }
    };
    // Each pair of rows on the device is filled with the widest outline point of the walk from
    // the top on it (the last one the walk reaches there), the centre row last.
    Big t0, t1;
    if (reach(yc, rec->height, &t0, &t1) && t0 <= ry) {
        Walk walk(rx, ry, 1);
        for (Big row = std::min<Big>(t1, ry); row >= t0; --row) {
            if (row == 0) {
                walk.seek(0, 0);
                while (walk.step()) {
                }
                row_fill(0, walk.cur.x);
                break;
            }
            walk.seek(0, row - 1);
            row_fill(row, walk.prev.x);
            row_fill(-row, walk.prev.x);
        }
    }
    rec->sim->filling = 0;
    gv_line_type_set(type);
    gv_line_width_set(width);
}
