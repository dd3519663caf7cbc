#include "app/app_track_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "app/app_pose.h"
#include "app/app_refine.h"
#include "app/app_solve.h"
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

// Where the ink's edge crosses a side near the side's point (px, py), along its normal
// (nx, ny) within the reach: its offset in sub-pixels (a parabola through the peak and its
// neighbours) and the width of its peak, at half its height, between the places where the
// gradient falls to half (or turns, or the reach ends). The ink's edge rises from ink to paper
// the way `polarity` (+1 or -1) gives along the normal; of the edges that rise so, each a
// stretch of gradients above APP_TRACK_EDGE_PEAK_SHARE of the strongest, the one whose peak
// lies nearest the side's line stands: a shadow's edge on the paper beside the ink, a soft
// one, may be the strongest. Where nothing rises so (flat ground, or an edge the wrong way)
// the first, farthest, place stands.
struct EdgeSample {
    double offset, width;
};
EdgeSample edge_sample(const VyRaster *image, double px, double py, double nx, double ny,
                       int reach, double polarity) {
    double across[2 * APP_TRACK_EDGE_REACH + 1];
    const int last = 2 * reach;
    double strongest = 0;
    for (int o = -reach; o <= reach; ++o) {
        int gx, gy;
        app_sobel_at(image, int(std::lround(px + o * nx)), int(std::lround(py + o * ny)), &gx, &gy);
        double &a = across[o + reach];
        a = std::fmax(polarity * (gx * nx + gy * ny), 0.0);
        strongest = std::fmax(strongest, a);
    }
    // Each stretch above the share of the strongest is one edge, at its own peak.
    int at = 0;
    for (int i = 0; i <= last && strongest > 0;) {
        if (!(across[i] > APP_TRACK_EDGE_PEAK_SHARE * strongest)) {
            ++i;
            continue;
        }
        int top = i;
        for (; i <= last && across[i] > APP_TRACK_EDGE_PEAK_SHARE * strongest; ++i)
            if (across[i] > across[top]) top = i;
        if (across[at] == 0 || std::abs(top - reach) < std::abs(at - reach)) at = top;
    }
    const double peak = across[at];
    double shift = 0;
    if (at > 0 && at < last) {
        const double l = across[at - 1], r = across[at + 1], curve = l - 2 * peak + r;
        if (curve < 0) shift = 0.5 * (l - r) / curve;
    }
    // The half height's crossing on each side, linear between the samples around it.
    auto half = [&](int step) {
        int i = at;
        while (i + step >= 0 && i + step <= last && across[i + step] > peak / 2) i += step;
        if (i + step < 0 || i + step > last) return double(i);
        const double inside = across[i], outside = across[i + step];
        return i + step * (inside - peak / 2) / (inside - outside);
    };
    return {at - reach + shift, peak > 0 ? half(1) - half(-1) : 0};
}

constexpr int SIDE_TERMS = 3;

// The side fit's terms at t (0 at the side's first corner, 1 at its second): the offset at
// each corner and the bow.
double side_term(double t, int j) {
    return j == 0 ? 1 - t : j == 1 ? t : t * (1 - t);
}

double side_sample(int i) {
    return (i + 1.0) / (APP_TRACK_SIDE_SAMPLES + 1);
}

// Least squares of the offsets over the samples: the fit's terms are fixed combinations of
// the offsets, made once. Column i of them is the fit of an offset of 1 at sample i alone.
using SideRows = std::array<std::array<double, APP_TRACK_SIDE_SAMPLES>, SIDE_TERMS>;
SideRows side_rows() {
    double a[APP_TRACK_SIDE_SAMPLES][APP_LSQ_COLUMNS] = {};
    for (int i = 0; i < APP_TRACK_SIDE_SAMPLES; ++i)
        for (int j = 0; j < SIDE_TERMS; ++j) a[i][j] = side_term(side_sample(i), j);
    SideRows rows{};
    for (int i = 0; i < APP_TRACK_SIDE_SAMPLES; ++i) {
        double b[APP_TRACK_SIDE_SAMPLES] = {};
        b[i] = 1;
        app_lsq_solve(APP_TRACK_SIDE_SAMPLES, SIDE_TERMS, a, b); // the samples are distinct
        for (int j = 0; j < SIDE_TERMS; ++j) rows[j][i] = b[j];
    }
    return rows;
}

// The move of corner i of the quadrilateral (x, y) that takes it a pixel across each of its
// two sides, outwards: how a corner moves when its rectangle grows by a pixel all round.
// False for a corner whose sides are parallel or of no length.
bool corner_outward(const double *x, const double *y, int i, double *mx, double *my) {
    const int a = (i + 3) % 4, b = (i + 1) % 4;
    double px = -(y[i] - y[a]), py = x[i] - x[a], qx = -(y[b] - y[i]), qy = x[b] - x[i];
    const double lp = std::hypot(px, py), lq = std::hypot(qx, qy);
    if (!(lp > 0 && lq > 0)) return false;
    px /= lp, py /= lp, qx /= lq, qy /= lq;
    // Point both normals away from the quadrilateral's middle.
    const double cx = (x[0] + x[1] + x[2] + x[3]) / 4, cy = (y[0] + y[1] + y[2] + y[3]) / 4;
    if (px * (x[i] - cx) + py * (y[i] - cy) < 0) px = -px, py = -py;
    if (qx * (x[i] - cx) + qy * (y[i] - cy) < 0) qx = -qx, qy = -qy;
    const double det = px * qy - py * qx;
    if (!(std::fabs(det) > 1e-6)) return false;
    // m . p = 1 and m . q = 1.
    *mx = (qy - py) / det;
    *my = (px - qx) / det;
    return true;
}

void corners_xy(const AppCorner *corners, double *x, double *y) {
    for (int i = 0; i < APP_TRACK_POINTS; ++i) {
        x[i] = corners[i].x;
        y[i] = corners[i].y;
    }
}

// Where the homography of one rectangle's four corners (`from`: 0 inner, 1 outer; the
// corners' x and y in order) puts the other rectangle's (u, v), how far those lie off it (dx,
// dy), and the move of each that grows its rectangle by a pixel all round (mx, my). False
// without a homography or such moves.
struct Transfer {
    double u[4], v[4], dx[4], dy[4], mx[4], my[4];
};
bool transfer(const double *x, const double *y, int from, AppHomographySystem *system,
              Transfer *t) {
    const int known = 4 * from, to = 4 * (1 - from);
    double H[9];
    if (!app_homography_solve(H, 4, app_target_x + known, app_target_y + known, x + known,
                              y + known, system))
        return false;
    for (int i = 0; i < 4; ++i)
        app_homography_map(H, app_target_x[to + i], app_target_y[to + i], &t->u[i], &t->v[i]);
    for (int i = 0; i < 4; ++i) {
        t->dx[i] = x[to + i] - t->u[i];
        t->dy[i] = y[to + i] - t->v[i];
        if (!corner_outward(t->u, t->v, i, &t->mx[i], &t->my[i])) return false;
    }
    return true;
}

// The growth common to the other rectangle's corners but `skip` (-1: none), and the largest
// distance of those corners beyond it (infinite when not finite).
double beyond_growth(const Transfer &t, int skip, double *grow) {
    double dm = 0, mm = 0;
    for (int i = 0; i < 4; ++i)
        if (i != skip) {
            dm += t.dx[i] * t.mx[i] + t.dy[i] * t.my[i];
            mm += t.mx[i] * t.mx[i] + t.my[i] * t.my[i];
        }
    *grow = dm / mm;
    double worst = 0;
    for (int i = 0; i < 4; ++i)
        if (i != skip) {
            const double d = std::hypot(t.dx[i] - *grow * t.mx[i], t.dy[i] - *grow * t.my[i]);
            if (!std::isfinite(d)) return HUGE_VAL;
            worst = std::fmax(worst, d);
        }
    return worst;
}

} // namespace

int app_corners_odd(const AppCorner corners[APP_TRACK_POINTS], AppHomographySystem *system,
                    double *x, double *y, double *fit) {
    // The seven's homography tells which corner stands out, but puts it back poorly where it
    // has to reach out of the seven; the other rectangle's four corners, moved by the growth
    // its own three others show, put it back closer.
    constexpr int n = APP_TRACK_POINTS - 1;
    int odd = -1;
    *fit = HUGE_VAL;
    for (int i = 0; i < APP_TRACK_POINTS; ++i) {
        double X[n], Y[n], u[n], v[n], H[9];
        for (int j = 0, k = 0; j < APP_TRACK_POINTS; ++j)
            if (j != i) {
                X[k] = app_target_x[j];
                Y[k] = app_target_y[j];
                u[k] = corners[j].x;
                v[k++] = corners[j].y;
            }
        if (!app_homography_solve(H, n, X, Y, u, v, system)) continue;
        double worst = 0, px, py;
        for (int k = 0; k < n; ++k) {
            app_homography_map(H, X[k], Y[k], &px, &py);
            worst = std::fmax(worst, std::hypot(px - u[k], py - v[k]));
        }
        if (worst < *fit) {
            odd = i;
            *fit = worst;
        }
    }
    double cx[APP_TRACK_POINTS], cy[APP_TRACK_POINTS], grow;
    corners_xy(corners, cx, cy);
    Transfer t;
    const int k = odd % 4;
    if (odd < 0 || !transfer(cx, cy, 1 - odd / 4, system, &t) ||
        !std::isfinite(beyond_growth(t, k, &grow)))
        return -1;
    *x = t.u[k] + grow * t.mx[k];
    *y = t.v[k] + grow * t.my[k];
    return odd;
}

double app_corners_residual(const AppCorner corners[APP_TRACK_POINTS],
                            AppHomographySystem *system) {
    const AppCorner *inner = corners, *outer = corners + 4;
    if (!convex(inner) || !convex(outer) || !spaced(corners)) return HUGE_VAL;
    for (int i = 0; i < 4; ++i)
        if (!inside(inner[i], outer)) return HUGE_VAL;
    // A blur pulls every corner into the convex side of its ink's corner, and a lens's barrel
    // draws the outer rectangle in more than the inner one: either moves each inner corner off
    // the outer ones' homography the way its rectangle grows or shrinks there. That common
    // part is not the shape's: the residual is what remains of the distances beyond it.
    double x[APP_TRACK_POINTS], y[APP_TRACK_POINTS], grow;
    corners_xy(corners, x, y);
    Transfer t;
    return transfer(x, y, 1, system, &t) ? beyond_growth(t, -1, &grow) : HUGE_VAL;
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

AppSidesFit app_corners_sides(const VyRaster *image, const AppCorner corners[APP_TRACK_POINTS]) {
    constexpr int n = APP_TRACK_SIDE_SAMPLES, m = SIDE_TERMS;
    static const SideRows solve = side_rows();
    AppSidesFit fit;
    fit.found = true;
    double widths[2 * 4 * n];
    // Each side's unit normal and its fit's offsets at its two corners along it.
    double normal[APP_TRACK_POINTS][2], at_start[APP_TRACK_POINTS], at_end[APP_TRACK_POINTS];
    int count = 0;
    fit.band = HUGE_VAL;
    for (int r = 0; r < 2; ++r) {
        const AppCorner *q = corners + 4 * r;
        const double cx = (q[0].x + q[1].x + q[2].x + q[3].x) / 4.0,
                     cy = (q[0].y + q[1].y + q[2].y + q[3].y) / 4.0;
        for (int e = 0; e < 4; ++e) {
            const AppCorner &a = q[e], &b = q[(e + 1) % 4];
            const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
            if (length < 1) {
                AppSidesFit none{HUGE_VAL, HUGE_VAL, HUGE_VAL, HUGE_VAL, 0, false};
                return none;
            }
            const double nx = -dy / length, ny = dx / length;
            // The ink lies between the rectangles: paper outside an outer side, inside an
            // inner one, and the grey level rises towards the paper.
            const double out = nx * (a.x + dx / 2 - cx) + ny * (a.y + dy / 2 - cy) > 0 ? 1 : -1;
            const double polarity = r == 1 ? out : -out;
            // The same side of the other rectangle is the nearest other edge across this one:
            // the search stays short of half the way to it.
            const AppCorner &p = corners[4 * (1 - r) + e], &p2 = corners[4 * (1 - r) + (e + 1) % 4];
            const double gap =
                std::fabs(nx * (p.x + p2.x - a.x - b.x) + ny * (p.y + p2.y - a.y - b.y)) / 2;
            if (r == 1) fit.band = std::fmin(fit.band, gap); // across an outer side
            const int reach =
                std::clamp(int(APP_TRACK_EDGE_GAP_SHARE * gap), 1, APP_TRACK_EDGE_REACH);
            double o[n], c[m] = {};
            for (int i = 0; i < n; ++i) {
                const double t = side_sample(i);
                const EdgeSample s =
                    edge_sample(image, a.x + t * dx, a.y + t * dy, nx, ny, reach, polarity);
                o[i] = s.offset;
                widths[count++] = s.width;
                for (int j = 0; j < m; ++j) c[j] += solve[j][i] * o[i];
            }
            fit.end = std::fmax(fit.end, std::fmax(std::fabs(c[0]), std::fabs(c[1])));
            fit.bow = std::fmax(fit.bow, std::fabs(c[2]) / 4);
            for (int i = 0; i < n; ++i) {
                double model = 0;
                for (int j = 0; j < m; ++j) model += c[j] * side_term(side_sample(i), j);
                fit.spread = std::fmax(fit.spread, std::fabs(o[i] - model));
            }
            if (!(std::fmax(std::fabs(c[0]), std::fabs(c[1])) < reach)) fit.found = false;
            normal[4 * r + e][0] = nx;
            normal[4 * r + e][1] = ny;
            at_start[4 * r + e] = c[0];
            at_end[4 * r + e] = c[1];
        }
    }
    // Corner k lies where side k starts and side k - 1 ends: the ink's corner is where their
    // edges meet, the corner moved by each side's offset along that side's normal.
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 4; ++k) {
            const int i = 4 * r + k, h = 4 * r + (k + 3) % 4;
            const double *u = normal[i], *v = normal[h];
            const double det = u[0] * v[1] - u[1] * v[0];
            const double ou = at_start[i], ov = at_end[h];
            const double mx = det != 0 ? (ou * v[1] - ov * u[1]) / det : 0,
                         my = det != 0 ? (u[0] * ov - v[0] * ou) / det : 0;
            fit.ink_x[i] = corners[i].x + mx;
            fit.ink_y[i] = corners[i].y + my;
        }
    // The median: a few samples on print, a hand or a corner do not make the edges soft.
    std::nth_element(widths, widths + count / 2, widths + count);
    fit.width = widths[count / 2];
    return fit;
}

double app_blur_pull(double width) {
    return APP_TRACK_PULL_RATE * std::fmax(width - APP_TRACK_SHARP_WIDTH, 0.0);
}

double app_corners_pose_shift(const AppCorner corners[APP_TRACK_POINTS], const AppSidesFit &sides,
                              int centre_x, int centre_y) {
    if (!sides.found) return HUGE_VAL;
    double x[APP_TRACK_POINTS], y[APP_TRACK_POINTS], ix[APP_TRACK_POINTS], iy[APP_TRACK_POINTS];
    double px[APP_TRACK_POINTS], py[APP_TRACK_POINTS];
    for (int i = 0; i < APP_TRACK_POINTS; ++i) {
        x[i] = double(corners[i].x - centre_x);
        y[i] = double(corners[i].y - centre_y);
        ix[i] = sides.ink_x[i] - centre_x;
        iy[i] = sides.ink_y[i] - centre_y;
    }
    // The corners moved back by the pull the blur allows: out of their rectangles.
    const double pull = app_blur_pull(sides.width);
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 4; ++k) {
            double mx, my;
            if (!corner_outward(x + 4 * r, y + 4 * r, k, &mx, &my)) return HUGE_VAL;
            px[4 * r + k] = x[4 * r + k] + pull * mx;
            py[4 * r + k] = y[4 * r + k] + pull * my;
        }
    AppPose pose;
    double cam[3], ink[3], pulled[3];
    if (app_pose_solve(x, y, &pose, cam) != 0 || app_pose_solve(ix, iy, &pose, ink) != 0 ||
        app_pose_solve(px, py, &pose, pulled) != 0)
        return HUGE_VAL;
    const double shift =
        std::fmax(std::hypot(cam[0] - ink[0], cam[1] - ink[1], cam[2] - ink[2]),
                  std::hypot(cam[0] - pulled[0], cam[1] - pulled[1], cam[2] - pulled[2]));
    // The corners are whole pixels, and neither pose shows what rounding them did: the ink's
    // corners come out of the same pixels. On a far target a pixel moves the pose a long way,
    // so the spread that rounding gives the pose is added: each coordinate's slope (over half
    // a pixel) times the deviation of a uniform error over a pixel, summed in squares.
    constexpr double step = 0.5, deviation = 0.28867513459481287; // 1 / sqrt(12)
    double spread = 0;
    for (double *c : {x, y})
        for (int i = 0; i < APP_TRACK_POINTS; ++i) {
            double moved[3];
            c[i] += step;
            const int solved = app_pose_solve(x, y, &pose, moved);
            c[i] -= step;
            if (solved != 0) return HUGE_VAL;
            const double slope =
                std::hypot(moved[0] - cam[0], moved[1] - cam[1], moved[2] - cam[2]) / step;
            spread += slope * slope;
        }
    return (shift + deviation * std::sqrt(spread)) / std::hypot(cam[0], cam[1], cam[2]);
}

bool app_track_drawn(const AppTracker *tracker) {
    return app_track_trusted(tracker) && tracker->measures.shift <= APP_TRACK_POSE_SHIFT_MAX;
}

void app_corners_measure(AppTracker *tracker, AppCornersMeasures *m) {
    if (!tracker->homography) tracker->homography = std::make_unique<AppHomographySystem>();
    m->residual = app_corners_residual(tracker->corners, tracker->homography.get());
    m->inside = app_corners_strength(tracker->corner_image, tracker->corners, tracker->strengths,
                                     m->strengths, &m->roundness, &m->fade) == 0;
    m->sides = app_corners_sides(tracker->corner_image, tracker->corners);
    m->refusal = app_corners_judge(*m);
    m->shift = HUGE_VAL; // refused corners carry no pose
    if (m->refusal == APP_CHECK_PASSED) {
        m->shift = app_corners_pose_shift(tracker->corners, m->sides, tracker->centre_x,
                                          tracker->centre_y);
    } else if (tracker->state == APP_TRACK_TRACKING) {
        // Where the blur spreads over a good part of the ink's band, the corners of the target
        // may run together: a refusal then tells nothing. How soft the image is, and the band,
        // come from where the target last passed, as corners that ran off it may measure
        // anything.
        const AppSidesFit there = app_corners_sides(tracker->corner_image, tracker->trusted);
        if (there.width > APP_TRACK_SOFT_SHARE * there.band) m->refusal = APP_CHECK_SOFT;
    }
}

unsigned app_corners_refusals(const AppCornersMeasures &m) {
    unsigned out = 0;
    // A side of no length has no width: no target, whatever the limits' allowance.
    const double pull = std::isfinite(m.sides.width) ? app_blur_pull(m.sides.width) : NAN;
    auto refuse = [&out](bool refused, AppCheckRefusal r) {
        if (refused) out |= 1u << r;
    };
    refuse(!(m.residual <= APP_TRACK_RESIDUAL_MAX + APP_TRACK_SHAPE_PULL_SHARE * pull),
           APP_CHECK_SHAPE);
    refuse(!m.inside, APP_CHECK_BORDER);
    // A corner at the border has no strengths to judge.
    refuse(m.inside && m.roundness < APP_TRACK_ROUNDNESS_MIN, APP_CHECK_ROUNDNESS);
    refuse(m.inside && m.fade < APP_TRACK_FADE_MIN, APP_CHECK_FADE);
    refuse(!(m.sides.end <= APP_TRACK_SIDE_END_MAX + pull), APP_CHECK_SIDE_END);
    refuse(!(m.sides.spread <= APP_TRACK_SIDE_SPREAD_MAX), APP_CHECK_SIDE_SPREAD);
    return out;
}

AppCheckRefusal app_corners_judge(const AppCornersMeasures &m) {
    const unsigned refusals = app_corners_refusals(m);
    for (int r = APP_CHECK_SHAPE; r <= APP_CHECK_SIDE_SPREAD; ++r)
        if (refusals & (1u << r)) return AppCheckRefusal(r);
    return APP_CHECK_PASSED;
}

const char *app_check_refusal_name(AppCheckRefusal refusal) {
    static const char *const names[] = {"passed", "shape", "border", "roundness",
                                        "fade",   "end",   "spread", "soft"};
    return refusal >= 0 && refusal <= APP_CHECK_SOFT ? names[refusal] : "?";
}

int app_corners_check(AppTracker *tracker) {
    AppCornersMeasures &m = tracker->measures;
    app_corners_measure(tracker, &m);
    if (m.refusal != APP_CHECK_PASSED) return -1;
    std::copy(m.strengths, m.strengths + APP_TRACK_POINTS, tracker->strengths);
    return 0;
}

bool app_track_follow(AppTracker *t) {
    // A corner that the follow took off its ink's corner (to where a shadow's edge crosses the
    // ink's, say) while the other seven still fit the target: refined again from where those
    // seven put it, within half the way to where the follow took it. Under a hand or off the
    // sheet that place has no corner of the ink's strength, and the check refuses it; the
    // corner stays there all the same, a better start for the next follow than the crossing.
    auto repaired = [t] {
        double x, y, fit;
        const int odd = app_corners_odd(t->corners, t->homography.get(), &x, &y, &fit);
        int ix, iy;
        if (odd < 0 || !(fit <= APP_TRACK_ODD_FIT_SHARE * t->measures.sides.band) ||
            !app_index_round(x, t->corner_image->width, &ix) ||
            !app_index_round(y, t->corner_image->height, &iy))
            return false;
        AppCorner &c = t->corners[odd];
        const int radius =
            std::clamp(int(std::hypot(c.x - ix, c.y - iy) / 2), 1, APP_TRACK_RADIUS);
        return app_corner_refine(t->corner_image, ix, iy, APP_TRACK_WINDOW, radius, &c.x, &c.y) ==
                   0 &&
               app_corners_check(t) == 0;
    };
    auto from = [&](const AppCorner *start) {
        if (start != t->corners) std::copy(start, start + APP_TRACK_POINTS, t->corners);
        if (app_corners_follow(t->corner_image, APP_TRACK_POINTS, APP_TRACK_RADIUS,
                               t->corners) != 0)
            return false;
        return app_corners_check(t) == 0 || (t->measures.refusal != APP_CHECK_SOFT && repaired());
    };
    bool passed = from(t->corners);
    if (!passed && (t->misses > 0 || t->soft > 0)) {
        // Where the miss left them: kept when the trusted corners fail too, as a fast camera
        // may have moved the target further than the disc reaches from there.
        AppCorner followed[APP_TRACK_POINTS];
        std::copy(t->corners, t->corners + APP_TRACK_POINTS, followed);
        passed = from(t->trusted);
        if (!passed) std::copy(followed, followed + APP_TRACK_POINTS, t->corners);
    }
    if (passed) std::copy(t->corners, t->corners + APP_TRACK_POINTS, t->trusted);
    return passed;
}
