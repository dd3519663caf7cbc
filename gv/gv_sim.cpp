// The software renderer's record, runs by fill style, lines, markers, rectangles, boxes and
// vertex lists.
#include "gv/gv_sim.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "gv/gv_clip.h"
#include "gv/gv_textest.h"
#include "gv/gv_ttf.h"

const uint16_t gv_line_type_mask[5] = {0xFFFF, 0x0707, 0x1111, 0x0C3F, 0x111F};

const unsigned char gv_hatch_rows[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10},
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
    {0x10, 0x10, 0x10, 0xFF, 0x10, 0x10, 0x10, 0x10},
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
};

namespace {

GvCanvasRec *active = nullptr;

// Walks x1 .. x2 grouping equal values: draw (start, end, value) per piece.
template <typename Value, typename Draw> void pieces(int x1, int x2, Value value, Draw draw) {
    int start = x1;
    auto v = value(x1);
    for (int x = x1 + 1; x <= x2; ++x) {
        auto w = value(x);
        if (w == v) continue;
        draw(start, x - 1, v);
        start = x;
        v = w;
    }
    draw(start, x2, v);
}

// One piece in one colour: a single pixel through set_pixel, a longer one as a run.
void piece_draw(GvCanvasRec *rec, int a, int b, int y, GvColor color) {
    if (a == b) {
        rec->slots.set_pixel(a, y, color);
        return;
    }
    gv_fg_color_set(color);
    rec->sim->span_solid(a, y, b, y);
}

// The row of a tile of h rows that the device row y uses, counted from the tile's bottom.
size_t tile_row(const GvCanvasRec *rec, int y, int h) {
    int r = gv_mod(y, h);
    return size_t(rec->invert_y ? h - 1 - r : r);
}

}  // namespace

double gv_hypot(double x, double y) { return std::sqrt(x * x + y * y); }

GvSimRec *gv_sim_create(GvCanvasRec *canvas) {
    GvSimRec *sim = static_cast<GvSimRec *>(std::calloc(1, sizeof(GvSimRec)));
    if (!sim) return nullptr;
    sim->canvas = canvas;
    sim->span_solid = gv_sim_line;
    sim->span_pattern = gv_sim_span_pattern;
    sim->span_stipple = gv_sim_span_stipple;
    sim->span_hatch = gv_sim_span_hatch;
    return sim;
}

void gv_sim_kill(GvSimRec *sim) {
    if (!sim) return;
    std::free(sim->clip_x);
    std::free(sim->clip_y);
    std::free(sim->cross_x);
    std::free(sim->cross_y);
    gv_glyphcache_free(sim->glyphs);
    std::free(sim);
}

void gv_glyphcache_ensure(GvSimRec *sim) {
    if (sim && !sim->glyphs) sim->glyphs = gv_glyphcache_create();
}

void gv_sim_active_set(GvCanvasRec *canvas) { active = canvas; }

GvCanvasRec *gv_sim_active() { return active; }

void gv_sim_line_sync() {
    if (active && active->sim) active->sim->span_solid = active->slots.draw_line;
}

void gv_sim_span_fill(int x1, int y, int x2, int) {
    GvCanvasRec *rec = active;
    GvSimRec *sim = rec->sim;
    if (x1 > x2) std::swap(x1, x2);
    switch (rec->fill_style) {
    case GV_FILL_SOLID:
        sim->span_solid(x1, y, x2, y);
        break;
    case GV_FILL_HATCH: {
        int r = rec->invert_y ? 7 - (y & 7) : (y & 7);
        int style = rec->hatch >= 0 && rec->hatch < 6 ? rec->hatch : 0;
        sim->span_hatch(x1, x2, y, gv_hatch_rows[style][r]);
        break;
    }
    case GV_FILL_STIPPLE:
        if (rec->stipple && rec->stipple_w > 0 && rec->stipple_h > 0)
            sim->span_stipple(x1, x2, y, rec->stipple_w,
                              rec->stipple + tile_row(rec, y, rec->stipple_h) * rec->stipple_w);
        break;
    case GV_FILL_PATTERN:
        if (rec->pattern && rec->pattern_w > 0 && rec->pattern_h > 0)
            sim->span_pattern(x1, x2, y, rec->pattern_w,
                              rec->pattern + tile_row(rec, y, rec->pattern_h) * rec->pattern_w);
        break;
    default:
        break;
    }
}

void gv_sim_span_pattern(int x1, int x2, int y, int w, const GvColor *row) {
    GvCanvasRec *rec = active;
    GvColor fg = rec->fg_color;
    pieces(x1, x2, [&](int x) { return row[gv_mod(x, w)]; },
           [&](int a, int b, GvColor c) { piece_draw(rec, a, b, y, c); });
    gv_fg_color_set(fg);
}

void gv_sim_span_stipple(int x1, int x2, int y, int w, const unsigned char *row) {
    GvCanvasRec *rec = active;
    GvColor fg = rec->fg_color, bg = rec->bg_color;
    auto value = [&](int x) { return row[gv_mod(x, w)] != 0; };
    pieces(x1, x2, value, [&](int a, int b, bool on) {
        if (on) piece_draw(rec, a, b, y, fg);
    });
    if (rec->bg_opacity == GV_BG_OPAQUE)
        pieces(x1, x2, value, [&](int a, int b, bool on) {
            if (!on) piece_draw(rec, a, b, y, bg);
        });
    gv_fg_color_set(fg);
}

void gv_sim_span_hatch(int x1, int x2, int y, unsigned char bits) {
    GvCanvasRec *rec = active;
    GvColor fg = rec->fg_color, bg = rec->bg_color;
    bool opaque = rec->bg_opacity == GV_BG_OPAQUE;
    pieces(x1, x2, [&](int x) { return (bits >> (7 - (x & 7))) & 1; },
           [&](int a, int b, int on) {
               if (on || opaque) piece_draw(rec, a, b, y, on ? fg : bg);
           });
    gv_fg_color_set(fg);
}

namespace {

// A line of width 2 or more: the quadrilateral around it, filled solid through the runs.
void wide_line(GvCanvasRec *rec, int x1, int y1, int x2, int y2) {
    int width = rec->line_width, h = width / 2, r = width - h;
    int xs[4], ys[4];
    int dx = x2 - x1, dy = y2 - y1;
    if (dx == 0 && dy == 0) {
        // No direction: a square of width x width pixels around the point.
        xs[0] = xs[1] = x1 - h;
        xs[2] = xs[3] = x1 + r - 1;
        ys[0] = ys[3] = y1 - h;
        ys[1] = ys[2] = y1 + r - 1;
    } else {
        double len = gv_hypot(dx, dy), ux = dx / len, uy = dy / len;
        xs[0] = x1 + gv_near_int(h * uy), ys[0] = y1 + gv_near_int(-h * ux);
        xs[1] = x1 + gv_near_int(-r * uy), ys[1] = y1 + gv_near_int(r * ux);
        xs[2] = xs[1] + dx, ys[2] = ys[1] + dy;
        xs[3] = xs[0] + dx, ys[3] = ys[0] + dy;
    }
    // The record is written for the fill's duration; the driver is not told.
    int type = rec->line_type, style = rec->fill_style;
    rec->line_width = 1;
    rec->line_type = GV_LINE_CONTINUOUS;
    rec->fill_style = GV_FILL_SOLID;
    gv_sim_poly_fill(4, xs, ys);
    rec->line_width = width;
    rec->line_type = type;
    rec->fill_style = style;
}

}  // namespace

void gv_sim_line(int x1, int y1, int x2, int y2) {
    GvCanvasRec *rec = active;
    if (!rec) return;
    if (rec->line_width >= 2) {
        wide_line(rec, x1, y1, x2, y2);
        return;
    }
    int type = rec->line_type >= 0 && rec->line_type < 5 ? rec->line_type : 0;
    unsigned mask = gv_line_type_mask[type];
    if (rec->clip_mode == GV_CLIP_RECT) {
        if (!gv_line_clip(&x1, &y1, &x2, &y2)) return;
    } else if (rec->clip_mode == GV_CLIP_POLYGON && rec->sim->clip_count) {
        // The stored polygon exists when the renderer clips (the simulation bit, or a driver
        // that leaves all clipping to it).
        gv_line_polyclip(x1, y1, x2, y2);
        return;
    }
    GvColor fg = rec->fg_color, bg = rec->bg_color;
    bool opaque = rec->bg_opacity == GV_BG_OPAQUE;
    auto set_pixel = rec->slots.set_pixel;
    auto plot = [&](int x, int y) {
        if (mask & 1)
            set_pixel(x, y, fg);
        else if (opaque)
            set_pixel(x, y, bg);
    };
    auto rotate = [&] { mask = ((mask << 1) | (mask >> 15)) & 0xFFFF; };
    int sx = x2 > x1 ? 1 : x2 < x1 ? -1 : 0, sy = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
    long long adx = std::llabs((long long)x2 - x1), ady = std::llabs((long long)y2 - y1);
    plot(x1, y1);
    // The walk takes one step along the major axis each time; only the steps whose major
    // coordinate lies on the canvas can set a pixel, so the walk starts at the first of them
    // (error term, minor coordinate and dash phase as if it had walked there) and stops after
    // the last: a line with ends far off the canvas costs its visible length, not its own.
    auto walk = [&](long long major, long long minor, long long e0, int a1, int sa, int b1,
                    int sb, int extent, bool x_major) {
        long long first = 1, last = major;
        if (sa != 0) {
            long long lo = sa > 0 ? 0 - (long long)a1 : (long long)a1 - (extent - 1);
            long long hi = sa > 0 ? (long long)(extent - 1) - a1 : (long long)a1;
            first = std::max(first, lo);
            last = std::min(last, hi);
        }
        if (first > last) return;
        // Before step i the error term is e0 + (i-1)*minor less one major for each carry.
        long long before = e0 + (first - 1) * minor;
        long long carries = before > major ? (before - 1) / major : 0;
        long long e = before - carries * major;
        int a = (int)(a1 + sa * (first - 1)), b = (int)(b1 + sb * carries);
        for (int r = (int)((first - 1) % 16); r > 0; --r) rotate();
        for (long long i = first; i <= last; ++i) {
            a += sa;
            e += minor;
            if (e > major) b += sb, e -= major;
            rotate();
            if (x_major)
                plot(a, b);
            else
                plot(b, a);
        }
    };
    if (adx > ady)
        walk(adx, ady, adx / 2, x1, sx, y1, sy, rec->width, true);
    else
        walk(ady, adx, (ady + 1) / 2, y1, sy, x1, sx, rec->height, false);
}

void gv_sim_marker(int x, int y) {
    GvCanvasRec *rec = active;
    if (!rec) return;
    GvSlots &s = rec->slots;
    int size = rec->marker_size;
    // The box is placed wide: at a point near an end of the int range it reaches past it. A box
    // that misses the canvas draws nothing; only a marker larger than half the range can reach
    // the canvas from there, and its corners stay at the ends.
    long long h = size / 2, reach = std::llabs(h);
    if (x + reach < 0 || x - reach >= rec->width || y + reach < 0 || y - reach >= rec->height)
        return;
    int x1 = gv_int_saturated(x - h), x2 = gv_int_saturated(x + h);
    int y1 = gv_int_saturated(y - h), y2 = gv_int_saturated(y + h);
    int type = rec->marker_type;
    bool filled = type == GV_MARK_CIRCLE || type == GV_MARK_BOX || type == GV_MARK_DIAMOND;
    int style = rec->fill_style, line_type = rec->line_type, width = rec->line_width;
    if (filled) {
        if (style != GV_FILL_SOLID) gv_fill_style_set(GV_FILL_SOLID);
    } else {
        if (line_type != GV_LINE_CONTINUOUS) gv_line_type_set(GV_LINE_CONTINUOUS);
        if (width != 1) gv_line_width_set(1);
    }
    auto plus = [&] {
        s.draw_line(x1, y, x2, y);
        s.draw_line(x, y1, x, y2);
    };
    auto cross = [&] {
        s.draw_line(x1, y1, x2, y2);
        s.draw_line(x1, y2, x2, y1);
    };
    switch (type) {
    case GV_MARK_PLUS:
        plus();
        break;
    case GV_MARK_STAR:
        cross();
        plus();
        break;
    case GV_MARK_CIRCLE:
        s.fill_sector(x, y, size, size, 0, 360);
        break;
    case GV_MARK_X:
        cross();
        break;
    case GV_MARK_BOX:
        s.fill_box(x1, x2, y1, y2);
        break;
    case GV_MARK_DIAMOND: {
        GvPoint p[4] = {{x1, y}, {x, y2}, {x2, y}, {x, y1}};
        s.draw_vertices(GV_POLY_FILL, p, 4);
        break;
    }
    case GV_MARK_HOLLOW_CIRCLE:
        s.draw_arc(x, y, size, size, 0, 360);
        break;
    case GV_MARK_HOLLOW_BOX:
        s.draw_rect(x1, x2, y1, y2);
        break;
    case GV_MARK_HOLLOW_DIAMOND:
        s.draw_line(x1, y, x, y2);
        s.draw_line(x, y2, x2, y);
        s.draw_line(x2, y, x, y1);
        s.draw_line(x, y1, x1, y);
        break;
    default:
        break;
    }
    if (filled) {
        if (rec->fill_style != style) gv_fill_style_set(style);
    } else {
        if (rec->line_type != line_type) gv_line_type_set(line_type);
        if (rec->line_width != width) gv_line_width_set(width);
    }
}

void gv_sim_rect(int xmin, int xmax, int ymin, int ymax) {
    GvCanvasRec *rec = active;
    if (!rec) return;
    GvSlots &s = rec->slots;
    s.draw_line(xmin, ymin, xmin, ymax);
    s.draw_line(xmin, ymax, xmax, ymax);
    s.draw_line(xmax, ymax, xmax, ymin);
    s.draw_line(xmax, ymin, xmin, ymin);
}

void gv_sim_box(int xmin, int xmax, int ymin, int ymax) {
    GvCanvasRec *rec = active;
    if (!rec) return;
    if (ymin > ymax) std::swap(ymin, ymax);
    // Rows off the device draw nothing: leave them out so a huge box costs no time. A box wholly
    // above or below the device has no rows left (a run writer would take the reversed range
    // for one that reaches the device).
    int y0 = std::max(ymin, 0), y1 = std::min(ymax, rec->height - 1);
    if (y0 > y1) return;
    rec->sim->filling = 1;
    int type = gv_line_type_set(GV_LINE_CONTINUOUS), width = gv_line_width_set(1);
    if (xmin > xmax) std::swap(xmin, xmax);
    if (rec->fill_style == GV_FILL_SOLID && rec->clip_mode != GV_CLIP_POLYGON) {
        // Solid rows go straight to the run writer, clipped once for the whole box.
        GvSimRec *sim = rec->sim;
        if (rec->clip_mode != GV_CLIP_RECT || gv_box_clip(&xmin, &xmax, &y0, &y1)) {
            if (sim->box_solid)
                sim->box_solid(xmin, xmax, y0, y1);
            else
                for (int y = y0; y <= y1; ++y) sim->span_solid(xmin, y, xmax, y);
        }
    } else {
        for (int y = y0; y <= y1; ++y) gv_sim_span_clip_fill(xmin, y, xmax);
    }
    gv_line_type_set(type);
    gv_line_width_set(width);
    rec->sim->filling = 0;
}

void gv_sim_polygon(int mode, GvPoint *points, int n) {
    GvCanvasRec *rec = active;
    if (!rec || n < 0) return;
    GvSimRec *sim = rec->sim;
    if (mode == GV_POLY_CLIP) {
        std::free(sim->clip_x);
        std::free(sim->clip_y);
        std::free(sim->cross_x);
        std::free(sim->cross_y);
        sim->clip_x = sim->clip_y = sim->cross_x = sim->cross_y = nullptr;
        sim->clip_count = 0;
        if (n < 1) return;
        size_t count = size_t(n) + 1, cross = size_t(gv_polygon_points_cap(n + 1));
        int *cx = static_cast<int *>(std::malloc(count * sizeof(int)));
        int *cy = static_cast<int *>(std::malloc(count * sizeof(int)));
        int *rx = static_cast<int *>(std::malloc(cross * sizeof(int)));
        int *ry = static_cast<int *>(std::malloc(cross * sizeof(int)));
        if (!cx || !cy || !rx || !ry) {
            std::free(cx), std::free(cy), std::free(rx), std::free(ry);
            return;
        }
        for (int i = 0; i < n; ++i) cx[i] = points[i].x, cy[i] = points[i].y;
        cx[n] = points[0].x;
        cy[n] = points[0].y;
        sim->clip_x = cx, sim->clip_y = cy, sim->cross_x = rx, sim->cross_y = ry;
        sim->clip_count = n + 1;
        return;
    }
    if (n < 1 || mode < GV_POLY_FILL || mode > GV_POLY_CLOSED) return;
    std::vector<int> xs(size_t(n) + 1), ys(size_t(n) + 1);
    for (int i = 0; i < n; ++i) xs[i] = points[i].x, ys[i] = points[i].y;
    if (mode == GV_POLY_FILL) {
        int width = gv_line_width_set(1), type = gv_line_type_set(GV_LINE_CONTINUOUS);
        gv_sim_poly_fill(n, xs.data(), ys.data());
        gv_line_width_set(width);
        gv_line_type_set(type);
        return;
    }
    int count = n;
    if (mode == GV_POLY_CLOSED) {
        xs[n] = xs[0];
        ys[n] = ys[0];
        count = n + 1;
    }
    for (int i = 0; i + 1 < count; ++i) {
        int x1 = xs[i], y1 = ys[i], x2 = xs[i + 1], y2 = ys[i + 1];
        if (rec->clip_mode == GV_CLIP_RECT && !gv_line_clip(&x1, &y1, &x2, &y2)) continue;
        if (rec->clip_mode == GV_CLIP_POLYGON)
            gv_line_polyclip(x1, y1, x2, y2);
        else
            rec->slots.draw_line(x1, y1, x2, y2);
    }
}

// Fonts without a driver of their own: the estimator, set to the canvas's face, style and size.
void gv_sim_font_metrics(int *max_width, int *height, int *ascent, int *descent) {
    if (active) gv_textest_font_set(active->font_face, active->font_style, active->font_size);
    gv_textest_font_metrics(max_width, height, ascent, descent);
}

void gv_sim_text_extent(const char *text, int *width, int *height) {
    if (active) gv_textest_font_set(active->font_face, active->font_style, active->font_size);
    gv_textest_text_extent(text, width, height);
}
