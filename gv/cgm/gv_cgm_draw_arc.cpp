// Circles, arcs and ellipses, drawn as vertex lists or segments computed in VDC.
#include <cmath>

#include "gv/cgm/gv_cgm_draw.h"

namespace {

constexpr double TURN = 6.2831862;
constexpr double TWO_PI = 6.283185307179586;
constexpr double PI = 3.14159265358979323846;
// A sweep is below two turns; the bound also stops a sweep that is not a number.
constexpr int MAX_STEPS = 64;

int px(double x) { return gv_cgm_x_map(x); }
int py(double y) { return gv_cgm_y_map(y); }

// The arc's points from start to end in steps of pi/16, ending at the exact end point.
std::vector<GvCgmPoint> arc_points(const GvCgmPoint &c, double r, double start, double end)
{
    std::vector<GvCgmPoint> p;
    const double cs = std::cos(PI / 16), sn = std::sin(PI / 16);
    double u = r * std::cos(start), v = r * std::sin(start);
    p.push_back({c.x + u, c.y + v});
    for (int k = 1; k < MAX_STEPS && start + k * PI / 16 < end; k++) {
        double u2 = u * cs - v * sn;
        v = v * cs + u * sn;
        u = u2;
        p.push_back({c.x + u, c.y + v});
    }
    p.push_back({c.x + r * std::cos(end), c.y + r * std::sin(end)});
    return p;
}

// closure 1 pie, 2 chord.
void arc_fill(const GvCgmPoint &c, double r, double start, double end, int closure)
{
    gv_poly_begin(gv_cgm_fill_apply());
    if (closure == 1) gv_cgm_vertex(c);
    for (const GvCgmPoint &q : arc_points(c, r, start, end)) gv_cgm_vertex(q);
    gv_poly_end();
}

void segment(const GvCgmPoint &a, const GvCgmPoint &b) { gv_line_draw(px(a.x), py(a.y), px(b.x), py(b.y)); }

// closure 0 open, 1 pie, 2 chord.
void arc_lines(const GvCgmPoint &c, double r, double start, double end, int closure)
{
    std::vector<GvCgmPoint> p = arc_points(c, r, start, end);
    if (closure == 1) segment(c, p.front());
    for (size_t i = 0; i + 1 < p.size(); i++) segment(p[i], p[i + 1]);
    if (closure == 1) segment(p.back(), c);
    if (closure == 2) segment(p.back(), p.front());
}

bool culled_round(const GvCgmPoint &c, double rx, double ry)
{
    return gv_cgm_culled(c.x - rx, c.x + rx, c.y - ry, c.y + ry);
}

void edge_apply(bool with_type)
{
    GvCgmPlayState &s = gv_cgm_st();
    gv_cgm_color_apply(s.edge_colr);
    if (with_type) gv_cgm_line_type_map(s.edge_type);
    gv_cgm_line_width_map(s.edge_width, s.edge_width_mode);
}

// A hidden interior draws nothing, so only the fill's attribute calls are made for it.
void fill_attrs()
{
    GvCgmPlayState &s = gv_cgm_st();
    gv_cgm_color_apply(s.fill_colr);
    gv_cgm_line_width_map(s.line_width, s.line_width_mode);
}

double gv_cgm_point_angle(double cx, double cy, double x, double y)
{
    double dx = x - cx, dy = y - cy;
    if (std::fabs(dx) < 1e-9 && std::fabs(dy) < 1e-9) return 0;
    double a = std::atan2(dy, dx);
    return a < 0 ? TURN - std::fabs(a) : a;
}

// The centre of the circle through three points; false for collinear points.
bool gv_cgm_circle_3pt(const GvCgmPoint *p, GvCgmPoint *c)
{
    double a1 = 2 * (p[1].x - p[0].x), b1 = 2 * (p[1].y - p[0].y);
    double a2 = 2 * (p[2].x - p[0].x), b2 = 2 * (p[2].y - p[0].y);
    double c1 = (a1 * a1 + b1 * b1) / 4, c2 = (a2 * a2 + b2 * b2) / 4;
    double det = a1 * b2 - a2 * b1;
    if (std::fabs(det) < 1e-12 || !std::isfinite(det)) return false;
    c->x = (c1 * b2 - c2 * b1) / det + p[0].x;
    c->y = (a1 * c2 - a2 * c1) / det + p[0].y;
    return true;
}

} // namespace

void gv_cgm_play_circle(const GvCgmPoint &c, double r)
{
    GvCgmPlayState &s = gv_cgm_st();
    if (culled_round(c, r, r)) return;
    if (s.int_style != 4) {
        gv_cgm_color_apply(s.fill_colr);
        gv_cgm_line_type_map(s.line_type);
        gv_cgm_line_width_map(s.line_width, s.line_width_mode);
        arc_fill(c, r, 0, TURN, 2);
    }
    if (s.edge_vis == 1) {
        edge_apply(true);
        arc_lines(c, r, 0, TURN, 2);
    }
}

// Collinear points have no circle: the arc is drawn as the straight line through them.
void gv_cgm_play_arc3pt(const GvCgmPoint *p, int closure, bool closed)
{
    GvCgmPlayState &s = gv_cgm_st();
    GvCgmPoint c;
    if (!gv_cgm_circle_3pt(p, &c)) {
        if (gv_cgm_points_culled(p, 3)) return;
        gv_cgm_line_apply();
        segment(p[0], p[1]);
        segment(p[1], p[2]);
        return;
    }
    double a1 = gv_cgm_point_angle(c.x, c.y, p[0].x, p[0].y);
    double a2 = gv_cgm_point_angle(c.x, c.y, p[1].x, p[1].y);
    double a3 = gv_cgm_point_angle(c.x, c.y, p[2].x, p[2].y);
    double start = a1, end = a3;
    if (a2 < a1) std::swap(start, end);
    if (end < start) end += TURN;
    double r = std::hypot(p[0].x - c.x, p[0].y - c.y);
    if (culled_round(c, r, r)) return;
    if (!closed) {
        gv_cgm_line_apply();
        arc_lines(c, r, start, end, 0);
        return;
    }
    gv_cgm_color_apply(s.fill_colr);
    gv_cgm_line_type_map(s.line_type);
    gv_cgm_line_width_map(s.line_width, s.line_width_mode);
    if (s.int_style != 4) arc_fill(c, r, start, end, closure + 1);
    if (s.edge_vis == 1) {
        edge_apply(true);
        arc_lines(c, r, start, end, closure + 1);
    }
}

void gv_cgm_play_arcctr(const GvCgmPoint &c, const double *v, double r, int closure, bool closed)
{
    GvCgmPlayState &s = gv_cgm_st();
    if (culled_round(c, r, r)) return;
    // The arc runs counterclockwise from the start vector to the end vector, across angle 0
    // when the end's angle is the smaller.
    double start = gv_cgm_point_angle(0, 0, v[0], v[1]);
    double end = gv_cgm_point_angle(0, 0, v[2], v[3]);
    if (end < start) end += TURN;
    // An open arc is a line, as the other open arcs are.
    if (!closed) {
        gv_cgm_line_apply();
        arc_lines(c, r, start, end, 0);
        return;
    }
    fill_attrs();
    if (s.int_style != 0 && s.int_style != 4) arc_fill(c, r, start, end, closure + 1);
    if (s.edge_vis == 1) {
        edge_apply(false);
        arc_lines(c, r, start, end, closure + 1);
    }
}

namespace {

double gv_cgm_angle_normalize(double angle, double a, double b)
{
    double y = a * std::sin(angle), x = b * std::cos(angle);
    double t = std::fabs(y) < 1e-99 && std::fabs(x) < 1e-99 ? 0 : std::atan2(y, x);
    if (angle > PI) t += TWO_PI;
    if (angle < -PI) t -= TWO_PI;
    return t;
}

// mode 0 open, 1 pie, 2 chord.
void gv_cgm_ellipse_arc_draw(const GvCgmPoint &c, double width, double height, double axis,
                             double start, double end, int steps, int mode)
{
    GvCgmPlayState &s = gv_cgm_st();
    double a = width / 2, b = height / 2;
    double t1 = gv_cgm_angle_normalize(start, a, b), t2 = gv_cgm_angle_normalize(end, a, b);
    double sweep = t2 > t1 ? t2 - t1 : TWO_PI - (t1 - t2);
    double d = sweep / steps;
    if (mode) {
        gv_cgm_color_apply(s.fill_colr);
        gv_poly_begin(gv_cgm_fill_apply());
    } else {
        gv_cgm_line_apply();
    }
    double sa = 0, ca = 1;
    if (std::fabs(axis) > 0.00001) {
        sa = std::sin(axis);
        ca = std::cos(axis);
    }
    auto place = [&](double u, double v) {
        return GvCgmPoint{c.x + ca * u - sa * v, c.y + sa * u + ca * v};
    };
    double u = a * std::cos(t1), v = b * std::sin(t1);
    GvCgmPoint prev = place(u, v);
    if (mode == 1) gv_cgm_vertex(c);
    if (mode) gv_cgm_vertex(prev);
    // A flat ellipse has no ratio of its axes: its points stay on the axis.
    double ab = b != 0 ? a / b : 0, ba = a != 0 ? b / a : 0;
    double cd = std::cos(d), sd = std::sin(d);
    for (int i = 0; i < steps; i++) {
        double u2 = u * cd - ab * sd * v;
        v = ba * sd * u + v * cd;
        u = u2;
        GvCgmPoint q = place(u, v);
        if (mode) gv_cgm_vertex(q);
        else segment(prev, q);
        prev = q;
    }
    if (mode) gv_poly_end();
}

} // namespace

// mode -1 full ellipse, 0 open arc, 1 pie, 2 chord; v the start and end vectors.
void gv_cgm_play_ellipse(const GvCgmPoint *p, const double *v, int mode)
{
    const GvCgmPoint &c = p[0];
    double r1 = std::hypot(p[1].x - c.x, p[1].y - c.y), r2 = std::hypot(p[2].x - c.x, p[2].y - c.y);
    double axis = std::atan2(p[1].y - c.y, p[1].x - c.x);
    if (culled_round(c, r1, r2)) return;
    if (mode < 0) {
        gv_cgm_ellipse_arc_draw(c, 2 * r1, 2 * r2, axis, -axis, TURN - axis, 64, 2);
        return;
    }
    double start = std::atan2(v[1], v[0]) - axis, end = std::atan2(v[3], v[2]) - axis;
    gv_cgm_ellipse_arc_draw(c, 2 * r1, 2 * r2, axis, start, end, 64, mode);
}
