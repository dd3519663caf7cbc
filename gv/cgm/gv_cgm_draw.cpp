// Playback of the metafile's primitives on the active canvas: mapping, culling, attributes.
#include "gv/cgm/gv_cgm_draw.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "gv/gv_canvas.h"

namespace {

void bounds(const GvCgmPoint *p, size_t n, double *b)
{
    b[0] = b[1] = p[0].x;
    b[2] = b[3] = p[0].y;
    for (size_t i = 1; i < n; i++) {
        b[0] = std::min(b[0], p[i].x);
        b[1] = std::max(b[1], p[i].x);
        b[2] = std::min(b[2], p[i].y);
        b[3] = std::max(b[3], p[i].y);
    }
}

void vertices(const std::vector<GvCgmPoint> &p, int mode)
{
    gv_poly_begin(mode);
    for (const GvCgmPoint &q : p) gv_cgm_vertex(q);
    gv_poly_end();
}

// Pixels per VDC unit. Fitted, the extent fills the target; with the metric flag a unit is the
// scale factor's millimetres at the canvas's pixels per millimetre, so the picture keeps its
// real size. Either way the fitted corner (X1, Y1) sits at the target's corner.
double x_scale() { return gv_cgm_st().metric ? gv_cgm_st().fit.ppmm_x * gv_cgm_st().scale_factor : gv_cgm_st().fit.sx; }
double y_scale() { return gv_cgm_st().metric ? gv_cgm_st().fit.ppmm_y * gv_cgm_st().scale_factor : gv_cgm_st().fit.sy; }

// The pattern's cells as packed colours to the canvas. Tiles are anchored to the device, so
// a table wider or taller than the device shows only its first columns and the rows nearest
// the device's row 0 (its first rows, or its last where the device's y grows downward): only
// those are converted and handed over, except to a metafile being written, which keeps the
// whole table for wherever it is played. A fill with the pattern the canvas already holds sets
// nothing; one with a pattern converted by the same colours lately takes its kept colours.
void pattern_apply(const GvCgmPattern &p)
{
    GvCgmPlayState &s = gv_cgm_st();
    const GvCanvasRec *rec = gv_canvas_active_rec();
    long w = p.cells.nx, h = p.cells.ny, first = 0;
    if (gv_canvas_context_get(gv_canvas_active_get()) != gv_cgm_driver_get()) {
        w = std::min<long>(w, std::max(rec->width, 1));
        h = std::min<long>(h, std::max(rec->height, 1));
        first = rec->invert_y ? p.cells.ny - h : 0;
    }
    GvCgmPatternKey key{p.serial, s.colors_version, s.colr_mode, s.ext_max, w, h, first};
    int held_w, held_h;
    if (gv_pattern_get(&held_w, &held_h) && held_w == w && held_h == h && s.pattern_held == key) {
        gv_fill_style_set(GV_FILL_PATTERN);
        return;
    }
    std::vector<GvCgmPatternColors> &kept = s.pattern_colors;
    auto at = std::find_if(kept.begin(), kept.end(),
                           [&](const GvCgmPatternColors &e) { return e.key == key; });
    if (at == kept.end()) {
        GvCgmPatternColors made{key, std::vector<GvColor>(size_t(w * h))};
        for (long r = 0; r < h; r++)
            for (long c = 0; c < w; c++)
                made.colors[size_t(r * w + c)] =
                    gv_cgm_color_map(gv_cgm_cells_get(p.cells, size_t((first + r) * p.cells.nx + c)));
        kept.insert(kept.begin(), std::move(made));
    } else {
        std::rotate(kept.begin(), at, at + 1);
    }
    // Beside the one in use, the last used up to the cells kept.
    size_t cells = 0, n = 1;
    for (; n < kept.size() && (cells += kept[n].colors.size()) <= GV_CGM_PATTERN_KEPT_CELLS; n++) {
    }
    kept.resize(n);
    gv_pattern_set(int(w), int(h), kept.front().colors.data());
    s.pattern_held = key;
}

} // namespace

int gv_cgm_round(double v)
{
    if (!(v == v)) return 0;
    v = std::floor(v + 0.5);
    return int(std::clamp(v, -1e9, 1e9));
}

int gv_cgm_x_map(double x) { return gv_cgm_round((x - gv_cgm_st().fit.X1) * x_scale()) + gv_cgm_st().txmin; }
int gv_cgm_y_map(double y) { return gv_cgm_round((y - gv_cgm_st().fit.Y1) * y_scale()) + gv_cgm_st().tymin; }
int gv_cgm_dist_map(double d) { return gv_cgm_x_map(gv_cgm_st().fit.X1 + d) - gv_cgm_x_map(gv_cgm_st().fit.X1); }
double gv_cgm_x_unmap(int px) { return gv_cgm_st().fit.X1 + (px - gv_cgm_st().txmin) / x_scale(); }
double gv_cgm_y_unmap(int py) { return gv_cgm_st().fit.Y1 + (py - gv_cgm_st().tymin) / y_scale(); }

// The VDC window the visible rectangle shows, by the mapping in force (metric or fitted), so
// that culling compares VDC with VDC.
void gv_cgm_visible_window()
{
    GvCgmPlayState &s = gv_cgm_st();
    s.fit.win_left = gv_cgm_x_unmap(s.vxmin);
    s.fit.win_right = gv_cgm_x_unmap(s.vxmax);
    s.fit.win_bottom = gv_cgm_y_unmap(s.vymin);
    s.fit.win_top = gv_cgm_y_unmap(s.vymax);
}

void gv_cgm_play_vdcext(double x1, double y1, double x2, double y2)
{
    GvCgmPlayState &s = gv_cgm_st();
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    int W = s.txmax - s.txmin, H = s.tymax - s.tymin;
    // A degenerate extent or target keeps the previous mapping: it has no scale.
    if (!(x2 - x1 > 0) || !(y2 - y1 > 0) || W <= 0 || H <= 0 || !std::isfinite(x2 - x1) ||
        !std::isfinite(y2 - y1))
        return;
    double a = double(W) / H;
    if (a > (x2 - x1) / (y2 - y1)) {
        x1 = x1 - ((y2 - y1) * a - (x2 - x1)) / 2;
        x2 = (y2 - y1) * a + x1;
    } else {
        y1 = y1 - ((x2 - x1) / a - (y2 - y1)) / 2;
        y2 = (x2 - x1) / a + y1;
    }
    s.fit.X1 = x1;
    s.fit.X2 = x2;
    s.fit.Y1 = y1;
    s.fit.Y2 = y2;
    s.fit.sx = W / (x2 - x1);
    s.fit.sy = H / (y2 - y1);
    int pw, ph;
    double mw, mh;
    gv_canvas_size_get(&pw, &ph, &mw, &mh);
    s.fit.ppmm_x = mw > 0 ? pw / mw : 1.0;
    s.fit.ppmm_y = mh > 0 ? ph / mh : 1.0;
    gv_cgm_visible_window();
    gv_clip_rect_set(gv_cgm_x_map(s.fit.X1), gv_cgm_x_map(s.fit.X2), gv_cgm_y_map(s.fit.Y1), gv_cgm_y_map(s.fit.Y2));
    gv_clip_mode_set(GV_CLIP_OFF);
}

int gv_cgm_culled(double xmin, double xmax, double ymin, double ymax)
{
    GvCgmPlayState &s = gv_cgm_st();
    return xmin > s.fit.win_right || xmax < s.fit.win_left || ymin > s.fit.win_top || ymax < s.fit.win_bottom;
}

int gv_cgm_points_culled(const GvCgmPoint *p, size_t n)
{
    if (!n) return 1;
    double b[4];
    bounds(p, n, b);
    return gv_cgm_culled(b[0], b[1], b[2], b[3]);
}

const GvCgmColor &gv_cgm_color_entry(long index)
{
    static const GvCgmColor unset{0, 0, 0};
    const GvCgmPlayState &s = gv_cgm_st();
    if (index < 0 || index > s.max_colr_index) return s.colors[1];
    if (size_t(index) < s.colors.size() && s.colors_set[size_t(index)] == s.colors_table)
        return s.colors[size_t(index)];
    return unset;
}

GvColor gv_cgm_color_map(const GvCgmColor &colour)
{
    GvCgmPlayState &s = gv_cgm_st();
    const GvCgmColor &c = s.colr_mode == 1 ? colour : gv_cgm_color_entry(long(colour.r));
    auto comp = [](uint32_t v, uint32_t max) {
        return (unsigned char)(max ? uint32_t(uint64_t(v) * 255 / max) : v);
    };
    return gv_color_encode(comp(c.r, s.ext_max.r), comp(c.g, s.ext_max.g), comp(c.b, s.ext_max.b));
}

void gv_cgm_color_apply(const GvCgmColor &c) { gv_fg_color_set(gv_cgm_color_map(c)); }

void gv_cgm_line_type_map(int type)
{
    if (type >= 1 && type <= 5) gv_line_type_set(type - 1);
}

void gv_cgm_line_width_map(double w, int mode)
{
    int px = mode == 1 ? gv_cgm_round(w) : gv_cgm_dist_map(w);
    gv_line_width_set(px <= 0 ? 1 : px);
}

void gv_cgm_line_apply()
{
    GvCgmPlayState &s = gv_cgm_st();
    gv_cgm_line_type_map(s.line_type);
    gv_cgm_line_width_map(s.line_width, s.line_width_mode);
    gv_cgm_color_apply(s.line_colr);
}

int gv_cgm_fill_apply()
{
    GvCgmPlayState &s = gv_cgm_st();
    switch (s.int_style) {
    case 1:
        gv_fill_style_set(GV_FILL_SOLID);
        return GV_POLY_FILL;
    case 3:
        // An index outside 1..6 keeps the canvas's hatch style, as other bad indices keep theirs.
        gv_hatch_set(s.hatch_index >= 1 && s.hatch_index <= 6 ? s.hatch_index - 1 : gv_hatch_set(-1));
        return GV_POLY_FILL;
    case 2:
        for (const GvCgmPattern &p : s.patterns)
            if (p.index == s.pat_index) {
                pattern_apply(p);
                return GV_POLY_FILL;
            }
        // Without its pattern the interior is drawn solid.
        gv_fill_style_set(GV_FILL_SOLID);
        return GV_POLY_FILL;
    default:
        return GV_POLY_CLOSED;
    }
}

void gv_cgm_char_height_apply()
{
    GvCgmPlayState &s = gv_cgm_st();
    gv_font_set(s.face, s.style, gv_cgm_round(gv_cgm_dist_map(s.char_height) / s.fit.ppmm_y / 0.353));
}

void gv_cgm_play_textalign()
{
    GvCgmPlayState &s = gv_cgm_st();
    int h = s.align_h, v = s.align_v;
    if (h < 0 || h > 3 || v < 0 || v > 5) return;
    static const int table[3][6] = {
        {GV_ALIGN_CENTER, GV_ALIGN_NORTH, GV_ALIGN_NORTH, GV_ALIGN_CENTER, GV_ALIGN_SOUTH,
         GV_ALIGN_SOUTH},
        {GV_ALIGN_WEST, GV_ALIGN_NORTH_WEST, GV_ALIGN_NORTH_WEST, GV_ALIGN_WEST,
         GV_ALIGN_SOUTH_WEST, GV_ALIGN_SOUTH_WEST},
        {GV_ALIGN_EAST, GV_ALIGN_NORTH_EAST, GV_ALIGN_NORTH_EAST, GV_ALIGN_EAST,
         GV_ALIGN_SOUTH_EAST, GV_ALIGN_SOUTH_EAST}};
    gv_text_align_set(table[h == 1 ? 1 : h == 3 ? 2 : 0][v]);
}

void gv_cgm_vertex(const GvCgmPoint &p) { gv_poly_vertex(gv_cgm_x_map(p.x), gv_cgm_y_map(p.y)); }

void gv_cgm_points_accumulate(std::vector<GvCgmPoint> &p)
{
    for (size_t i = 1; i < p.size(); i++) {
        p[i].x += p[i - 1].x;
        p[i].y += p[i - 1].y;
    }
}

void gv_cgm_play_line(const std::vector<GvCgmPoint> &p)
{
    if (gv_cgm_points_culled(p.data(), p.size())) return;
    gv_cgm_line_apply();
    vertices(p, GV_POLY_OPEN);
}

void gv_cgm_play_disjtline(const std::vector<GvCgmPoint> &p)
{
    if (p.size() < 2 || gv_cgm_points_culled(p.data(), p.size())) return;
    gv_cgm_line_apply();
    for (size_t i = 0; i + 1 < p.size(); i += 2)
        gv_line_draw(gv_cgm_x_map(p[i].x), gv_cgm_y_map(p[i].y), gv_cgm_x_map(p[i + 1].x),
                     gv_cgm_y_map(p[i + 1].y));
}

void gv_cgm_play_marker(const std::vector<GvCgmPoint> &p)
{
    GvCgmPlayState &s = gv_cgm_st();
    if (gv_cgm_points_culled(p.data(), p.size())) return;
    static const int types[] = {1, 0, 3, 2, 0};
    if (s.marker_type >= 1 && s.marker_type <= 5) gv_marker_type_set(types[s.marker_type - 1]);
    gv_marker_size_set(s.marker_size_mode == 1 ? gv_cgm_round(std::floor(s.marker_size * 0.5))
                                               : gv_cgm_dist_map(s.marker_size));
    gv_cgm_color_apply(s.marker_colr);
    for (const GvCgmPoint &q : p) gv_marker_draw(gv_cgm_x_map(q.x), gv_cgm_y_map(q.y));
}

void gv_cgm_play_text(const GvCgmPoint &p, const std::string &text)
{
    gv_cgm_color_apply(gv_cgm_st().text_colr);
    gv_cgm_char_height_apply();
    gv_text_draw(gv_cgm_x_map(p.x), gv_cgm_y_map(p.y), text.c_str());
}

void gv_cgm_play_polygon(const std::vector<GvCgmPoint> &p)
{
    GvCgmPlayState &s = gv_cgm_st();
    if (gv_cgm_points_culled(p.data(), p.size())) return;
    gv_cgm_color_apply(s.fill_colr);
    gv_cgm_line_width_map(s.line_width, s.line_width_mode);
    if (s.int_style != 0 && s.int_style != 4) vertices(p, gv_cgm_fill_apply());
    if (s.edge_vis == 1) {
        gv_cgm_color_apply(s.edge_colr);
        gv_cgm_line_width_map(s.edge_width, s.edge_width_mode);
        vertices(p, GV_POLY_CLOSED);
    }
}

void gv_cgm_play_incrpolygon(const std::vector<GvCgmPoint> &p)
{
    if (gv_cgm_points_culled(p.data(), p.size())) return;
    gv_cgm_color_apply(gv_cgm_st().fill_colr);
    vertices(p, gv_cgm_fill_apply());
}

// Edges: each point's flag concerns the edge leaving it; visible runs become open polylines
// and a close flag ends its sub-polygon at its first point.
void gv_cgm_play_polygonset(const std::vector<GvCgmPoint> &p, const std::vector<int> &flags)
{
    GvCgmPlayState &s = gv_cgm_st();
    if (gv_cgm_points_culled(p.data(), p.size())) return;
    gv_cgm_color_apply(s.fill_colr);
    if (s.int_style != 0 && s.int_style != 4) {
        gv_poly_begin(gv_cgm_fill_apply());
        size_t first = 0;
        for (size_t i = 0; i < p.size(); i++) {
            gv_cgm_vertex(p[i]);
            if (flags[i] >= 2) {
                gv_cgm_vertex(p[first]);
                first = i + 1;
            }
        }
        gv_poly_end();
    }
    if (s.edge_vis != 1) return;
    gv_cgm_color_apply(s.edge_colr);
    gv_cgm_line_width_map(s.edge_width, s.edge_width_mode);
    size_t first = 0;
    bool open = false;
    for (size_t i = 0; i < p.size(); i++) {
        bool closes = flags[i] >= 2;
        const GvCgmPoint &next = closes || i + 1 == p.size() ? p[first] : p[i + 1];
        bool visible = flags[i] == 1 || flags[i] == 3;
        if (visible && !open) {
            gv_poly_begin(GV_POLY_OPEN);
            gv_cgm_vertex(p[i]);
            open = true;
        }
        if (visible) gv_cgm_vertex(next);
        if (open && (!visible || closes)) {
            gv_poly_end();
            open = false;
        }
        if (closes) first = i + 1;
    }
    if (open) gv_poly_end();
}

void gv_cgm_play_rect(const GvCgmPoint &a, const GvCgmPoint &b)
{
    GvCgmPoint box[2] = {a, b};
    if (gv_cgm_points_culled(box, 2)) return;
    gv_cgm_color_apply(gv_cgm_st().fill_colr);
    vertices({{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}}, gv_cgm_fill_apply());
}

namespace {

// One image axis of a cell array: n cells over the target pixels [start, start + size), of
// which [lo, hi] are on the canvas. flip: cell k is at the far end of the axis.
int cell_axis(int start, int size, int lo, int hi, long n, bool flip, GvCgmCellAxis *a)
{
    long first = std::max(start, lo), last = std::min(long(start) + size - 1, long(hi));
    if (first > last) return 0;
    long visible = last - first + 1;
    if (n <= visible) {
        a->start = start, a->size = size;
        a->source.resize(size_t(n));
        for (long k = 0; k < n; k++) a->source[size_t(k)] = k;
    } else {
        // The nearest cell to each pixel, rounded as the canvas rounds a zoom.
        a->start = int(first), a->size = int(visible);
        a->source.resize(size_t(visible));
        for (long k = 0; k < visible; k++) {
            double t = double(first + k - start);
            long c = long(std::trunc(t * double(n) / size + 0.5));
            a->source[size_t(k)] = std::min(c, n - 1);
        }
    }
    if (flip)
        for (long &c : a->source) c = n - 1 - c;
    return 1;
}

// The distinct cells of an axis, ascending, and each position's place among them.
void cell_pick(GvCgmCellAxis &a, std::vector<long> *picked)
{
    *picked = a.source;
    std::sort(picked->begin(), picked->end());
    picked->erase(std::unique(picked->begin(), picked->end()), picked->end());
    a.kept.resize(a.source.size());
    for (size_t k = 0; k < a.source.size(); k++)
        a.kept[k] = size_t(std::lower_bound(picked->begin(), picked->end(), a.source[k]) - picked->begin());
}

} // namespace

int gv_cgm_cellarray_plan(const GvCgmPoint &P, const GvCgmPoint &Q, const GvCgmPoint &R, long nx,
                          long ny, GvCgmCellPlan *plan)
{
    GvCgmPoint box[2] = {P, Q};
    if (nx <= 0 || ny <= 0 || gv_cgm_points_culled(box, 2)) return 0;
    int A = gv_cgm_x_map(P.x), B = gv_cgm_y_map(P.y), C = gv_cgm_x_map(Q.x), D = gv_cgm_y_map(Q.y);
    int E = gv_cgm_x_map(R.x), F = gv_cgm_y_map(R.y);
    // Beyond this the target rectangle is no longer a sensible size in pixels.
    if (std::abs(long(C) - A) > 100000000L || std::abs(long(D) - B) > 100000000L) return 0;
    // The eight orientations: the first cell row along the image's rows or its columns, and
    // whether cell rows and columns run against the image's axes.
    int kind = -1;
    bool horiz = B == F && C == E, vert = A == E && D == F;
    if (horiz && A < E && F < D) kind = 0;
    else if (vert && B < F && E < C) kind = 1;
    else if (horiz && A < E && D < F) kind = 2;
    else if (vert && F < B && E < C) kind = 3;
    else if (horiz && E < A && F < D) kind = 4;
    else if (vert && F < B && C < E) kind = 5;
    else if (horiz && E < A && D < F) kind = 6;
    else if (vert && B < F && C < E) kind = 7;
    if (kind < 0) return 0;
    plan->rows = kind == 0 || kind == 2 || kind == 4 || kind == 6;
    // Image pixel (c, r) shows cell (i, j): i = r, j = c along rows, i = c, j = r along columns,
    // each counted from the far end where the kind says.
    bool flip_x = plan->rows ? kind == 4 || kind == 6 : kind == 5 || kind == 7;
    bool flip_y = plan->rows ? kind == 2 || kind == 6 : kind == 3 || kind == 5;
    long iw = plan->rows ? nx : ny, ih = plan->rows ? ny : nx;
    const GvCanvasRec *rec = gv_canvas_active_rec();
    int pw, ph;
    double mw, mh;
    gv_canvas_size_get(&pw, &ph, &mw, &mh);
    int ox = rec && rec->origin_on ? rec->origin_x : 0, oy = rec && rec->origin_on ? rec->origin_y : 0;
    try {
        if (!cell_axis(std::min(A, C), std::abs(C - A) + 1, -ox, pw - 1 - ox, iw, flip_x, &plan->x) ||
            !cell_axis(std::min(B, D), std::abs(D - B) + 1, -oy, ph - 1 - oy, ih, flip_y, &plan->y))
            return 0;
        cell_pick(plan->rows ? plan->x : plan->y, &plan->pick.cols);
        cell_pick(plan->rows ? plan->y : plan->x, &plan->pick.rows);
    } catch (const std::bad_alloc &) {
        return -1;
    }
    return 1;
}

void gv_cgm_play_cellarray(const GvCgmCellPlan &plan, const GvCgmCells &cells)
{
    bool indexed = gv_cgm_st().colr_mode == 0;
    size_t iw = plan.x.source.size(), ih = plan.y.source.size(), n = iw * ih;
    std::vector<unsigned char> &planes = gv_cgm_st().planes;
    try {
        if (planes.size() < 3 * n) planes.resize(3 * n);
    } catch (const std::bad_alloc &) {
        gv_cgm_limit();
        return;
    }
    unsigned char *red = planes.data(), *green = red + n, *blue = green + n;
    const std::vector<size_t> &cell_rows = plan.rows ? plan.y.kept : plan.x.kept;
    const std::vector<size_t> &cell_cols = plan.rows ? plan.x.kept : plan.y.kept;
    for (size_t r = 0; r < ih; r++)
        for (size_t c = 0; c < iw; c++) {
            size_t i = cell_rows[plan.rows ? r : c], j = cell_cols[plan.rows ? c : r];
            // An index stands for its colour table entry's components.
            GvCgmColor cell = gv_cgm_cells_get(cells, i * size_t(cells.nx) + j);
            if (indexed) cell = gv_cgm_color_entry(long(cell.r));
            size_t k = r * iw + c;
            red[k] = (unsigned char)cell.r;
            green[k] = (unsigned char)cell.g;
            blue[k] = (unsigned char)cell.b;
        }
    gv_image_rgb_put_rect(int(iw), int(ih), red, green, blue, plan.x.start, plan.y.start,
                          plan.x.size, plan.y.size, 0, int(iw) - 1, 0, int(ih) - 1);
}
