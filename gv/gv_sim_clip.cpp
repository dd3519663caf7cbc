// The clippers on the active canvas: its clip rectangle and the clip polygon stored in its
// software-rendering record; clipped runs, the polygon fill and the text pre-clip.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gv/gv_clip.h"
#include "gv/gv_sim.h"

namespace {

GvClipBox clip_box(const GvCanvasRec *rec) {
    return GvClipBox{rec->clip_xmin, rec->clip_xmax, rec->clip_ymin, rec->clip_ymax};
}

// The clip mode off for the duration of a piece, so that it is not clipped again.
struct ClipOff {
    int mode;
    ClipOff() : mode(gv_sim_active()->clip_mode) {
        if (mode != GV_CLIP_OFF) gv_clip_mode_set(GV_CLIP_OFF);
    }
    ~ClipOff() {
        if (mode != GV_CLIP_OFF) gv_clip_mode_set(mode);
    }
};

void fill_run(void *, int x1, int x2, int y) { gv_sim_span_clip_fill(x1, y, x2); }

// Solid runs without a clip polygon: the clip rectangle applied here, the run writer called
// directly (the common case, one call per row of every fill).
void solid_run(void *data, int x1, int x2, int y) {
    const GvCanvasRec *rec = static_cast<const GvCanvasRec *>(data);
    if (rec->clip_mode == GV_CLIP_RECT) {
        if (x1 > rec->clip_xmax || x2 < rec->clip_xmin || y < rec->clip_ymin || y > rec->clip_ymax)
            return;
        x1 = std::max(x1, rec->clip_xmin);
        x2 = std::min(x2, rec->clip_xmax);
    }
    rec->sim->span_solid(x1, y, x2, y);
}

}  // namespace

int gv_clip_rect_contains(int x, int y) {
    const GvCanvasRec *rec = gv_sim_active();
    return rec && x >= rec->clip_xmin && x <= rec->clip_xmax && y >= rec->clip_ymin &&
           y <= rec->clip_ymax;
}

int gv_clip_polygon_contains(int x, int y) {
    const GvCanvasRec *rec = gv_sim_active();
    if (!rec) return 0;
    const GvSimRec *sim = rec->sim;
    return gv_polygon_contains(sim->clip_x, sim->clip_y, sim->clip_count, x, y);
}

int gv_line_clip(int *x1, int *y1, int *x2, int *y2) {
    return gv_clip_box_line(clip_box(gv_sim_active()), x1, y1, x2, y2);
}

int gv_box_clip(int *xmin, int *xmax, int *ymin, int *ymax) {
    return gv_clip_box_box(clip_box(gv_sim_active()), xmin, xmax, ymin, ymax);
}

void gv_line_polyclip(int x1, int y1, int x2, int y2) {
    GvCanvasRec *rec = gv_sim_active();
    GvSimRec *sim = rec->sim;
    if (!sim->clip_count) return;
    ClipOff off;
    int *px = sim->cross_x, *py = sim->cross_y;
    int m = gv_polygon_line_points(sim->clip_x, sim->clip_y, sim->clip_count, x1, y1, x2, y2,
                                   px, py);
    auto piece = [&](int ax, int ay, int bx, int by) {
        if (sim->filling)
            gv_sim_span_fill(ax, ay, bx, by);
        else
            rec->slots.draw_line(ax, ay, bx, by);
    };
    if (m < 0) {
        rec->slots.draw_line(x1, y1, x2, y2);
        return;
    }
    int first = gv_polygon_contains(sim->clip_x, sim->clip_y, sim->clip_count, px[0], py[0]) ? 0 : 1;
    for (int i = first; i + 1 < m; i += 2) piece(px[i], py[i], px[i + 1], py[i + 1]);
}

void gv_sim_span_clip_fill(int x1, int y, int x2) {
    GvCanvasRec *rec = gv_sim_active();
    if (x1 > x2) std::swap(x1, x2);
    if (rec->clip_mode == GV_CLIP_RECT) {
        if (x1 > rec->clip_xmax || x2 < rec->clip_xmin || y < rec->clip_ymin || y > rec->clip_ymax)
            return;
        x1 = std::max(x1, rec->clip_xmin);
        x2 = std::min(x2, rec->clip_xmax);
    } else if (rec->clip_mode == GV_CLIP_POLYGON) {
        gv_line_polyclip(x1, y, x2, y);
        return;
    }
    // The run lies inside the clip rectangle now: clipping it again changes nothing, so the
    // clip mode stays as it is (switching it costs two driver calls per row).
    gv_sim_span_fill(x1, y, x2, y);
}

void gv_sim_poly_fill(int n, int *xs, int *ys) {
    GvCanvasRec *rec = gv_sim_active();
    if (!rec) return;
    rec->sim->filling = 1;
    if (rec->fill_style == GV_FILL_SOLID && rec->clip_mode != GV_CLIP_POLYGON)
        gv_scan_fill(n, xs, ys, rec->height, solid_run, rec);
    else
        gv_scan_fill(n, xs, ys, rec->height, fill_run, nullptr);
    rec->sim->filling = 0;
}

namespace {

// The text box's lower-left corner for the alignment in force; w1, h1 = extent - 1. Wide: a
// text origin at an end of the int range puts the corner past it.
void text_box_corner(const GvCanvasRec *rec, long long x, long long y, int w1, int h1,
                     long long *x0, long long *y0) {
    int height = 0, ascent = 0, descent = 0;
    gv_font_metrics_get(nullptr, &height, &ascent, &descent);
    int base = height - ascent;
    if (rec->invert_y) base = -base;
    switch (rec->text_align) {
    case GV_ALIGN_NORTH: *x0 = x - w1 / 2, *y0 = y - h1; break;
    case GV_ALIGN_SOUTH: *x0 = x - w1 / 2, *y0 = y; break;
    case GV_ALIGN_EAST: *x0 = x - w1, *y0 = y - h1 / 2; break;
    case GV_ALIGN_WEST: *x0 = x, *y0 = y - h1 / 2; break;
    case GV_ALIGN_NORTH_EAST: *x0 = x - w1, *y0 = y - h1; break;
    case GV_ALIGN_NORTH_WEST: *x0 = x, *y0 = y - h1; break;
    case GV_ALIGN_SOUTH_EAST: *x0 = x - w1, *y0 = y; break;
    case GV_ALIGN_SOUTH_WEST: *x0 = x, *y0 = y; break;
    case GV_ALIGN_CENTER: *x0 = x - w1 / 2, *y0 = y - h1 / 2; break;
    case GV_ALIGN_BASE_CENTER: *x0 = x - w1 / 2, *y0 = y - base; break;
    case GV_ALIGN_BASE_RIGHT: *x0 = x - w1, *y0 = y - base; break;
    default: *x0 = x, *y0 = y - descent; break;  // base left
    }
}

int text_width(const char *text, size_t from, size_t len) {
    std::string part(text + from, len);
    int w = 0, h = 0;
    gv_text_extent_get(part.c_str(), &w, &h);
    return w;
}

}  // namespace

int gv_text_clip_check(int x, int y, const char *text) {
    GvCanvasRec *rec = gv_sim_active();
    int w = 0, h = 0;
    gv_text_extent_get(text, &w, &h);
    long long x0, y0;
    text_box_corner(rec, x, y, w - 1, h - 1, &x0, &y0);
    long long x1 = x0 + w - 1, y1 = y0 + h - 1;
    if (x1 < rec->clip_xmin || x0 > rec->clip_xmax || y1 < rec->clip_ymin || y0 > rec->clip_ymax)
        return 0;
    if (x0 >= rec->clip_xmin && x1 <= rec->clip_xmax && y0 >= rec->clip_ymin &&
        y1 <= rec->clip_ymax)
        return 1;
    int align = gv_text_align_set(-1);
    gv_clip_mode_set(GV_CLIP_OFF);
    long long len = (long long)std::strlen(text);
    long long span = std::max(x1 - x0, 1LL);
    if (x0 < rec->clip_xmin) {
        // The first character whose tail starts at or right of xmin.
        long long k = std::clamp(len * (rec->clip_xmin - x0) / span, 0LL, len);
        auto tail_left = [&](long long i) { return x1 - text_width(text, size_t(i), size_t(len - i)) + 1; };
        long long xt = tail_left(k);
        while (xt < rec->clip_xmin && k < len) xt = tail_left(++k);
        while (k > 0 && xt > rec->clip_xmin) {
            long long back = tail_left(k - 1);
            if (back < rec->clip_xmin) break;
            xt = back, --k;
        }
        gv_text_align_set(GV_ALIGN_SOUTH_WEST);
        if (k < len) {
            if (x1 > rec->clip_xmax) {
                gv_clip_mode_set(GV_CLIP_RECT);
                if (gv_text_clip_check(int(xt), int(y0), text + k))
                    rec->slots.draw_text(int(xt), int(y0), text + k);
                gv_clip_mode_set(GV_CLIP_OFF);
            } else {
                rec->slots.draw_text(int(xt), int(y0), text + k);
            }
        }
    } else if (x1 > rec->clip_xmax) {
        // The longest head that ends at or left of xmax.
        long long k = std::clamp(len * (rec->clip_xmax - x0) / span, 0LL, len);
        auto head_right = [&](long long i) { return x0 + text_width(text, 0, size_t(i)) - 1; };
        long long xt = head_right(k);
        while (xt > rec->clip_xmax && k > 0) xt = head_right(--k);
        while (k < len && xt < rec->clip_xmax) {
            long long next = head_right(k + 1);
            if (next > rec->clip_xmax) break;
            xt = next, ++k;
        }
        gv_text_align_set(GV_ALIGN_SOUTH_EAST);
        if (k > 0) {
            std::string head(text, size_t(k));
            rec->slots.draw_text(int(xt), int(y0), head.c_str());
        }
    }
    gv_text_align_set(align);
    gv_clip_mode_set(GV_CLIP_RECT);
    return 0;
}
