// The private trace elements: a header element sets up a display of sampled traces side by
// side, each sample element draws one trace as a wiggle, filled lobes and/or coloured cells.
#include <cmath>
#include <cstdio>
#include <sstream>

#include "gv/cgm/gv_cgm_draw.h"

namespace {

struct Trace {
    double X;
    std::vector<double> s, y;
    std::vector<long> c;
};

double crossing(const Trace &t, size_t i, double v)
{
    return ((v - t.s[i + 1]) * t.y[i] + (t.s[i] - v) * t.y[i + 1]) / (t.s[i] - t.s[i + 1]);
}

void vertex(double x, double y) { gv_cgm_vertex({x, y}); }

void wiggle(const Trace &t, double L, double U)
{
    gv_poly_begin(GV_POLY_OPEN);
    auto zone = [&](double v) { return v < L ? 0 : v > U ? 2 : 1; };
    for (size_t i = 0; i + 1 < t.s.size(); i++) {
        int a = zone(t.s[i]), b = zone(t.s[i + 1]);
        if (a == 1) vertex(t.X + t.s[i], t.y[i]);
        if (a == 0 && b != 0) vertex(t.X + L, crossing(t, i, L));
        if (a == 2 && b != 2) vertex(t.X + U, crossing(t, i, U));
        if (a != 2 && b == 2) vertex(t.X + U, crossing(t, i, U));
        if (a != 0 && b == 0) vertex(t.X + L, crossing(t, i, L));
    }
    gv_poly_end();
}

void cell_colour(long index)
{
    gv_fg_color_set(gv_cgm_color_map(gv_cgm_st().colr_mode == 1 ? gv_cgm_color_entry(index)
                                                            : GvCgmColor{uint32_t(index), 0, 0}));
}

// Lobes between base B and top T; sign -1 mirrors the comparisons; coloured per interval.
void fill(const Trace &t, double B, double T, double sign, bool coloured)
{
    for (size_t i = 0; i + 1 < t.s.size(); i++) {
        double s0 = sign * t.s[i], s1 = sign * t.s[i + 1], b = sign * B, top = sign * T;
        int a = s0 <= b ? 0 : s0 >= top ? 2 : 1;
        int c = s1 <= b ? 0 : s1 >= top ? 2 : 1;
        if (a == 0 && c == 0) continue;
        if (a == 2 && c == 0) continue;
        if (coloured) cell_colour(t.c[i]);
        gv_poly_begin(GV_POLY_FILL);
        double X = t.X;
        if (a == 0) vertex(X + B, crossing(t, i, B));
        else vertex(X + B, t.y[i]);
        if (a == 1) vertex(X + t.s[i], t.y[i]);
        if (a == 2) vertex(X + T, t.y[i]);
        if ((a == 2) != (c == 2)) vertex(X + T, crossing(t, i, T));
        if (a != 0 && c == 0) vertex(X + B, crossing(t, i, B));
        if (c == 1) vertex(X + t.s[i + 1], t.y[i + 1]);
        if (c == 2) vertex(X + T, t.y[i + 1]);
        if (c != 0) vertex(X + B, t.y[i + 1]);
        gv_poly_end();
    }
}

void cells(const Trace &t, double a, double b)
{
    gv_fill_style_set(GV_FILL_SOLID);
    double dy = t.y.size() > 1 ? t.y[1] - t.y[0] : 0;
    for (size_t i = 0; i < t.s.size(); i++) {
        cell_colour(t.c[i]);
        double y1 = i + 1 < t.y.size() ? t.y[i + 1] : t.y[i] + dy;
        gv_poly_begin(GV_POLY_FILL);
        vertex(t.X + a, t.y[i]);
        vertex(t.X + a, y1);
        vertex(t.X + b, y1);
        vertex(t.X + b, t.y[i]);
        gv_poly_end();
    }
}

double full_scale(int format)
{
    static const double scales[] = {32767, 2147483647, 3.4028234663852886e38, 127, 32767, 127};
    return format >= 0 && format <= 5 ? scales[format] : 1;
}

void header(const std::vector<GvCgmPoint> &p, const std::string &text)
{
    GvCgmTrace &t = gv_cgm_st().trace;
    int unused[4];
    std::sscanf(text.c_str(), "%lg %lg %lg %lg %lg %lg %d %d %d %lg %lg %*d %d %d %d", &t.f[0],
                &t.f[1], &t.f[2], &t.f[3], &t.f[4], &t.f[5], &t.mode, &t.format, &t.count,
                &t.cell_a, &t.cell_b, &unused[0], &unused[1], &unused[2]);
    for (size_t i = 0; i < 4 && i < p.size(); i++) t.p[i] = p[i];
    t.number = 0;
    t.seen = 1;
}

void samples(const std::string &text)
{
    GvCgmTrace &g = gv_cgm_st().trace;
    // The count comes from the file: without a header or beyond the cap nothing is drawn.
    if (g.count > GV_CGM_MAX_SAMPLES) gv_cgm_limit();
    if (!g.seen || g.count <= 0 || g.count > GV_CGM_MAX_SAMPLES) return;
    Trace t;
    std::istringstream in(text);
    // The trace is as long as the samples its element holds, up to the header's count: the
    // work stays within the element's data.
    for (long i = 0; i < g.count; i++) {
        double v;
        long c = 1;
        if (g.mode > 7) {
            long whole;
            if (!(in >> whole >> c)) break;
            v = double(whole);
        } else if (!(in >> v)) {
            break;
        }
        t.s.push_back(v);
        // Negative indexes use entry 1, as indexes beyond the table do.
        t.c.push_back(c < 0 ? 1 : c);
    }
    size_t n = t.s.size();
    g.number++;
    double gain = g.p[2].x, F2 = g.f[1];
    double sign = gain < 0 ? -1 : gain > 0 ? 1 : 0;
    for (double &v : t.s) v = v * sign / full_scale(g.format) * F2 * gain;
    t.X = g.p[0].x + (g.number - 1) * g.p[3].x * g.f[2];
    t.y.resize(n);
    for (size_t i = 0; i < n; i++) t.y[i] = g.p[0].y + double(i) * g.p[1].y * g.f[0];
    double F5 = g.f[4], F6 = g.f[5];
    int mode = g.mode;
    // Each component is drawn once: a mode above 127 cannot repeat drawing without end.
    static const int parts[] = {64, 32, 16, 8, 4, 2, 1};
    for (int part : parts) {
        if (mode < part) continue;
        mode -= part;
        if (part == 1) wiggle(t, F6 * F2, F5 * F2);
        else if (part <= 4) fill(t, std::max(F6, 0.0) * F2, F5 * F2, 1, false);
        else if (part <= 16) cells(t, gain * F2 * g.cell_a, gain * F2 * g.cell_b);
        else if (part == 32) fill(t, std::max(F6, 0.0) * F2, F5 * F2, 1, true);
        else fill(t, std::min(F5, 0.0) * F2, F6 * F2, -1, true);
    }
}

} // namespace

void gv_cgm_play_gdp(long id, const std::vector<GvCgmPoint> &p, const std::string &text)
{
    if (id == -4) header(p, text);
    if (id == -5) samples(text);
}
