// World coordinates: mode flag, window and viewport, the transform, conversions, clipping and
// the attributes given in millimetres.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

#include "gv/gv_core.h"
#include "gv/wd.h"

// The canvas that world calls act on, set by gv_wd_active_set; the calls that check it return at
// once when it is null.
static GvCanvasRec *wd_rec = nullptr;

void gv_wd_active_set(GvCanvasRec *rec) { wd_rec = rec; }

void gv_world_mode_set(int mode)
{
    // Setting the current mode again skips the driver hook.
    if (!wd_rec || wd_rec->world.world_mode == mode)
        return;
    wd_rec->world.world_mode = mode;
    wd_rec->slots.on_world_mode(mode);
}

void gv_wd_transform_update(GvCanvasRec *rec)
{
    GvWorldXform &w = rec->world;
    // Per axis, scale and offset map the window onto the viewport: window 0..200 and viewport
    // 0..799 give sx = 3.995 and tx = 0.
    w.sx = (w.viewport_xmax - w.viewport_xmin) / (w.window_xmax - w.window_xmin);
    w.tx = w.viewport_xmin - w.window_xmin * w.sx;
    w.sy = (w.viewport_ymax - w.viewport_ymin) / (w.window_ymax - w.window_ymin);
    w.ty = w.viewport_ymin - w.window_ymin * w.sy;
    w.diagonal = sqrt(w.sx * w.sx + w.sy * w.sy);
}

void gv_wd_defaults(GvCanvasRec *rec)
{
    GvWorldXform &w = rec->world;
    // World units start as millimetres of the canvas and the viewport as its full pixel range, so
    // a world unit is about one millimetre.
    w.window_xmin = 0;
    w.window_xmax = rec->width_mm;
    w.window_ymin = 0;
    w.window_ymax = rec->height_mm;
    w.viewport_xmin = 0;
    w.viewport_xmax = rec->width - 1;
    w.viewport_ymin = 0;
    w.viewport_ymax = rec->height - 1;
    gv_wd_transform_update(rec);
}

// During world drawing a driver without its own window or viewport hook hears that the
// transform changed.
static void transform_changed_note()
{
    // Only while world mode is 1 does the driver get on_world_mode(-1), which is how a driver
    // without its own hook hears of the change.
    if (wd_rec->world.world_mode == 1)
        wd_rec->slots.on_world_mode(-1);
}

// The window and the viewport alike: the four bounds (xmin, xmax, ymin, ymax), stored, the
// transform updated, and the driver told through its own hook, or else as a change of the
// transform; and read back.
static double GvWorldXform::*const wd_window_fields[4] = {
    &GvWorldXform::window_xmin, &GvWorldXform::window_xmax, &GvWorldXform::window_ymin,
    &GvWorldXform::window_ymax};
static int GvWorldXform::*const wd_viewport_fields[4] = {
    &GvWorldXform::viewport_xmin, &GvWorldXform::viewport_xmax, &GvWorldXform::viewport_ymin,
    &GvWorldXform::viewport_ymax};

// The transform is updated before the hook is called, so a hook that reads it sees the new bounds.
template <typename T>
static void wd_bounds_set(T GvWorldXform::*const (&fields)[4], void (*GvSlots::*hook)(T, T, T, T),
                          T xmin, T xmax, T ymin, T ymax)
{
    if (!wd_rec)
        return;
    const T values[4] = {xmin, xmax, ymin, ymax};
    for (int i = 0; i < 4; i++)
        wd_rec->world.*fields[i] = values[i];
    gv_wd_transform_update(wd_rec);
    if (wd_rec->slots.*hook)
        (wd_rec->slots.*hook)(xmin, xmax, ymin, ymax);
    else
        transform_changed_note();
}

template <typename T>
static void wd_bounds_get(T GvWorldXform::*const (&fields)[4], T *xmin, T *xmax, T *ymin, T *ymax)
{
    if (!wd_rec)
        return;
    const GvWorldXform &w = wd_rec->world;
    gv_out4(xmin, xmax, ymin, ymax, w.*fields[0], w.*fields[1], w.*fields[2], w.*fields[3]);
}

void gv_wd_window_set(double xmin, double xmax, double ymin, double ymax)
{
    wd_bounds_set(wd_window_fields, &GvSlots::wd_window_changed, xmin, xmax, ymin, ymax);
}

void gv_wd_window_get(double *xmin, double *xmax, double *ymin, double *ymax)
{
    wd_bounds_get(wd_window_fields, xmin, xmax, ymin, ymax);
}

void gv_wd_viewport_set(int xmin, int xmax, int ymin, int ymax)
{
    wd_bounds_set(wd_viewport_fields, &GvSlots::wd_viewport_changed, xmin, xmax, ymin, ymax);
}

void gv_wd_viewport_get(int *xmin, int *xmax, int *ymin, int *ymax)
{
    wd_bounds_get(wd_viewport_fields, xmin, xmax, ymin, ymax);
}

// The transform one way or the other: each result is written where it is asked for.
template <typename From, typename To, typename Map>
static void wd_point_map(From x, From y, To *out_x, To *out_y, Map map)
{
    // A null output is skipped; the cast to int truncates toward zero, so 10 world units at sx
    // 3.995 and tx 0 give pixel 39, not 40.
    if (!wd_rec)
        return;
    const GvWorldXform &w = wd_rec->world;
    if (out_x)
        *out_x = To(map(x, w.sx, w.tx));
    if (out_y)
        *out_y = To(map(y, w.sy, w.ty));
}

void gv_wd_to_canvas(double x, double y, int *px, int *py)
{
    wd_point_map(x, y, px, py, [](double v, double s, double t) { return v * s + t; });
}

void gv_wd_from_canvas(int px, int py, double *x, double *y)
{
    wd_point_map(px, py, x, y, [](int v, double s, double t) { return (v - t) / s; });
}

int gv_wd_canvas_activate(GvCanvasHandle canvas) { return gv_canvas_activate(canvas); }

void gv_wd_clip_rect_set(double xmin, double xmax, double ymin, double ymax)
{
    GvCanvasRec *rec = wd_rec;
    if (!rec)
        return;
    // With the driver's hook, world mode is switched on and the hook gets the bounds by pointer;
    // what they hold after the call is mapped to pixels, put in device form by gv_rect_to_device
    // and stored as the canvas clip. Without it the pixel clip call does the work.
    if (rec->slots.set_wd_clip_rect) {
        gv_world_mode_set(1);
        rec->slots.set_wd_clip_rect(&xmin, &xmax, &ymin, &ymax);
        int x0, x1, y0, y1;
        gv_wd_to_canvas(xmin, ymin, &x0, &y0);
        gv_wd_to_canvas(xmax, ymax, &x1, &y1);
        gv_rect_to_device(rec, &x0, &x1, &y0, &y1);
        rec->clip_xmin = x0;
        rec->clip_xmax = x1;
        rec->clip_ymin = y0;
        rec->clip_ymax = y1;
        return;
    }
    int x0, x1, y0, y1;
    gv_wd_to_canvas(xmin, ymin, &x0, &y0);
    gv_wd_to_canvas(xmax, ymax, &x1, &y1);
    gv_clip_rect_set(x0, x1, y0, y1);
}

int gv_wd_clip_rect_get(double *xmin, double *xmax, double *ymin, double *ymax)
{
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    // Read back through the pixel clip, so the bounds come back at pixel precision: 10 set at sx
    // 3.995 is stored as 39 and read as about 9.76.
    int mode = gv_clip_rect_get(&x0, &x1, &y0, &y1);
    double a, b, c, d;
    gv_wd_from_canvas(x0, y0, &a, &c);
    gv_wd_from_canvas(x1, y1, &b, &d);
    gv_out4(xmin, xmax, ymin, ymax, a, b, c, d);
    return mode;
}

constexpr int WD_CLIP_COPY_MAX = 200;

const double *gv_wd_clip_polygon_get(int *count)
{
    // The copy is static, so the next call overwrites it. With no points, or WD_CLIP_COPY_MAX or
    // more, null is returned, though count still holds the number.
    static double copy[2 * WD_CLIP_COPY_MAX];
    if (!wd_rec)
        return nullptr;
    int n = wd_rec->clip_wpoly_count;
    if (count)
        *count = n;
    if (!n || n >= WD_CLIP_COPY_MAX)
        return nullptr;
    for (int i = 0; i < n; i++) {
        copy[2 * i] = wd_rec->clip_wpoly[i].x;
        copy[2 * i + 1] = wd_rec->clip_wpoly[i].y;
    }
    return copy;
}

// ---- Attributes in millimetres -----------------------------------------------------------

double gv_wd_line_width_set(double width)
{
    GvCanvasRec *rec = wd_rec;
    if (!rec)
        return -1.0;
    // xres is pixels per millimetre, so widths convert by it both ways; -1 only asks.
    double previous = rec->line_width / rec->xres;
    if (width == -1.0)
        return previous;
    // The pixel width truncates and is at least 1: 0.5 mm at 3.78 pixels per mm gives 1. The width
    // the driver returns is what is kept.
    int px = (int)(rec->xres * width);
    rec->line_width = rec->slots.set_line_width(px < 1 ? 1 : px);
    return previous;
}

constexpr double POINTS_PER_MM = 2.84;

void gv_wd_font_set(int face, int style, double size)
{
    // Points truncate: 4 mm is 11.36, so 11 points.
    gv_font_set(face, style, (int)(size * POINTS_PER_MM));
}

void gv_wd_font_get(int *face, int *style, double *size)
{
    int points = 0;
    gv_font_get(face, style, &points);
    if (!size)
        return;
    // A negative point value is converted as a pixel count through gv_px_to_mm.
    if (points < 0)
        gv_px_to_mm(-points, 0, size, nullptr);
    else
        *size = points / POINTS_PER_MM;
}

// A pixel length as a world length along one axis.
static double wd_length_x(int v)
{
    // Two mapped points are subtracted so the offset cancels, and the absolute value covers axes
    // that run backwards: 40 pixels at sx 4 are 10 world units.
    double a = 0, b = 0;
    gv_wd_from_canvas(v, 0, &a, nullptr);
    gv_wd_from_canvas(0, 0, &b, nullptr);
    return fabs(a - b);
}

static double wd_length_y(int v)
{
    double a = 0, b = 0;
    gv_wd_from_canvas(0, v, nullptr, &a);
    gv_wd_from_canvas(0, 0, nullptr, &b);
    return fabs(a - b);
}

void gv_wd_font_metrics_get(double *max_width, double *height, double *ascent, double *descent)
{
    int mw = 0, h = 0, a = 0, d = 0;
    gv_font_metrics_get(&mw, &h, &a, &d);
    // The maximum width is a length along x, the other three along y.
    gv_out4(max_width, height, ascent, descent, wd_length_x(mw), wd_length_y(h), wd_length_y(a),
            wd_length_y(d));
}

void gv_wd_text_extent_get(const char *text, double *width, double *height)
{
    int w = 0, h = 0;
    gv_text_extent_get(text, &w, &h);
    if (width)
        *width = wd_length_x(w);
    if (height)
        *height = wd_length_y(h);
}

void gv_wd_text_box_get(double x, double y, const char *text, double *xmin, double *xmax,
                        double *ymin, double *ymax)
{
    int px = 0, py = 0, x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    gv_wd_to_canvas(x, y, &px, &py);
    gv_text_box_get(px, py, text, &x0, &x1, &y0, &y1);
    // The pixel box corners map back in pairs, (x0, y0) to xmin, ymin and (x1, y1) to xmax, ymax.
    gv_wd_from_canvas(x0, y0, xmin, ymin);
    gv_wd_from_canvas(x1, y1, xmax, ymax);
}

// Enlarges w x h cells so that the whole covers width_mm x height_mm, then sets them.
template <typename T>
static void cells_enlarge_set(int w, int h, const T *cells, double width_mm, double height_mm,
                              void (*set)(int, int, const T *))
{
    // Each cell is repeated ex times across and ey times down, ex and ey being the rounded ratio
    // of pixel size to cell count, at least 1. If width_mm comes out as 37 pixels for w = 8, ex =
    // (int)(4.625 + 0.5) = 5 and the pattern grows to 40 wide.
    if (!wd_rec || !cells || gv_cell_count(w, h) < 0)
        return;
    int pw = 0, ph = 0;
    gv_mm_to_px(width_mm, height_mm, &pw, &ph);
    int ex = (int)((double)pw / w + 0.5), ey = (int)((double)ph / h + 0.5);
    if (ex < 1)
        ex = 1;
    if (ey < 1)
        ey = 1;
    // The enlarged size must stay within int before it is multiplied.
    if ((long long)w * ex > 0x7FFFFFFF || (long long)h * ey > 0x7FFFFFFF)
        return;
    int bw = w * ex, bh = h * ey;
    int count = gv_cell_count(bw, bh);
    if (count < 0)
        return;
    // The allocation does not throw; on failure nothing is set, and the enlarged cells are freed
    // on return after set.
    std::unique_ptr<T[]> big(new (std::nothrow) T[count]);
    if (!big)
        return;
    for (int i = 0; i < bh; i++)
        for (int j = 0; j < bw; j++)
            big[(size_t)i * bw + j] = cells[(size_t)(i / ey) * w + j / ex];
    set(bw, bh, big.get());
}

void gv_wd_pattern_set(int w, int h, const GvColor *colors, double width_mm, double height_mm)
{
    cells_enlarge_set(w, h, colors, width_mm, height_mm, gv_pattern_set);
}

void gv_wd_stipple_set(int w, int h, const unsigned char *cells, double width_mm,
                       double height_mm)
{
    cells_enlarge_set(w, h, cells, width_mm, height_mm, gv_stipple_set);
}
