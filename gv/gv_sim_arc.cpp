// Elliptic arcs and filled sectors: an integer midpoint walk of the ellipse, a wedge test of
// each outline point against the two boundary rays, and sectors filled row by row.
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

// The outline walk from (0, +-ry): calls point (x, y) for every point of the first quadrant in
// walking order, from (0, ry) down to the last point on the row y = 0.
template <typename Point> void walk_from_top(int rx, int ry, Point point) {
    Big a2 = Big(rx) * rx, b2 = Big(ry) * ry;
    Big x = 0, y = ry;
    point(0, y);
    Big d = 4 * b2 - 4 * a2 * b2 + a2 * (2 * y - 1) * (2 * y - 1);
    while (2 * b2 * (x + 1) < a2 * (2 * y - 1)) {
        if (d > 0) {
            --y;
            d += -8 * a2 * y;
        }
        ++x;
        d += 8 * b2 * x;
        point(x, y);
    }
    d = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
    while (y > 1) {
        if (d < 0) {
            ++x;
            d += 8 * b2 * x;
        }
        --y;
        d += 4 * a2 - 8 * a2 * y;
        point(x, y);
    }
    if (d < 0) ++x;
    point(x, 0);
}

// The walk from (+-rx, 0), for ellipses at least as wide as they are tall.
template <typename Point> void walk_from_side(int rx, int ry, Point point) {
    Big a2 = Big(rx) * rx, b2 = Big(ry) * ry;
    Big x = rx, y = 0;
    point(x, 0);
    Big d = 4 * a2 - 4 * b2 * a2 + b2 * (2 * x - 1) * (2 * x - 1);
    while (2 * a2 * (y + 1) < b2 * (2 * x - 1)) {
        if (d > 0) {
            --x;
            d += -8 * b2 * x;
        }
        ++y;
        d += 8 * a2 * y + 4 * a2;
        point(x, y);
    }
    d = a2 * (2 * y + 1) * (2 * y + 1) + 4 * b2 * (x - 1) * (x - 1) - 4 * a2 * b2;
    while (x > 1) {
        if (d < 0) {
            ++y;
            d += 8 * a2 * y;
        }
        --x;
        d += 4 * b2 - 8 * b2 * x;
        point(x, y);
    }
    if (d < 0) ++y;
    point(0, y);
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
    auto point = [&](Big x, Big y) {
        plot(x, y);
        if (x) plot(-x, y);
        if (y) {
            plot(x, -y);
            if (x) plot(-x, -y);
        }
    };
    if (ry > rx)
        walk_from_top(rx, ry, point);
    else
        walk_from_side(rx, ry, point);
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
    // Each pair of rows is filled once, when the walk leaves it, with the widest outline point
    // reached on it; the centre row last.
    Big row = ry, half = 0;
    walk_from_top(rx, ry, [&](Big x, Big y) {
        if (y != row) {
            if (row != 0) {
                row_fill(row, half);
                row_fill(-row, half);
            }
            row = y;
            half = x;
        } else {
            half = std::max(half, x);
        }
    });
    row_fill(0, half);
    rec->sim->filling = 0;
    gv_line_type_set(type);
    gv_line_width_set(width);
}
