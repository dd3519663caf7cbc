// Caller and device coordinates, canvas geometry, origin and the clip calls.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "gv/gv_core.h"
#include "gv/gv_sim.h"
#include "gv/wd.h"

// The origin is added before the flip. The sum is taken in 64 bits and then saturated to int. For
// example, with height 100, no origin and invert_y set, y=0 becomes 99.
void gv_point_to_device(const GvCanvasRec *rec, int *x, int *y)
{
    long long dx = *x, dy = *y;
    if (rec->origin_on) {
        dx += rec->origin_x;
        dy += rec->origin_y;
    }
    if (rec->invert_y)
        dy = rec->height - dy - 1;
    *x = gv_int_saturated(dx);
    *y = gv_int_saturated(dy);
}

void gv_rect_to_device(const GvCanvasRec *rec, int *xmin, int *xmax, int *ymin, int *ymax)
{
    gv_point_to_device(rec, xmin, ymin);
    gv_point_to_device(rec, xmax, ymax);
    // The flip reverses y's order: with height 100, 10..20 becomes 89..79, and the swap turns it
    // back into 79..89.
    if (rec->invert_y)
        std::swap(*ymin, *ymax);
}

// Undoes gv_rect_to_device in reverse order: flip first (swapping the ends at the same time), then
// remove the origin.
void gv_rect_from_device(const GvCanvasRec *rec, int *xmin, int *xmax, int *ymin, int *ymax)
{
    if (rec->invert_y) {
        int a = rec->height - *ymax - 1, b = rec->height - *ymin - 1;
        *ymin = a;
        *ymax = b;
    }
    if (rec->origin_on) {
        *xmin -= rec->origin_x;
        *xmax -= rec->origin_x;
        *ymin -= rec->origin_y;
        *ymax -= rec->origin_y;
    }
}

// A clip applies only when its simulation bit and the matching clip mode are both on; otherwise
// every point is visible.
int gv_sim_point_visible(const GvCanvasRec *rec, int x, int y)
{
    if ((rec->sim_bits & GV_SIM_CLIP_RECT) && rec->clip_mode == GV_CLIP_RECT)
        return gv_clip_rect_contains(x, y);
    if ((rec->sim_bits & GV_SIM_CLIP_POLYGON) && rec->clip_mode == GV_CLIP_POLYGON)
        return gv_clip_polygon_contains(x, y);
    return 1;
}

void gv_canvas_size_get(int *width, int *height, double *width_mm, double *height_mm)
{
    GvCanvasRec *rec = gv_active;
    if (!rec)
        return;
    if (width)
        *width = rec->width;
    if (height)
        *height = rec->height;
    if (width_mm)
        *width_mm = rec->width_mm;
    if (height_mm)
        *height_mm = rec->height_mm;
}

// The result is the product with the record's resolution, truncated toward zero.
void gv_mm_to_px(double x_mm, double y_mm, int *x_px, int *y_px)
{
    if (!gv_active)
        return;
    if (x_px)
        *x_px = (int)(x_mm * gv_active->xres);
    if (y_px)
        *y_px = (int)(y_mm * gv_active->yres);
}

void gv_px_to_mm(int x_px, int y_px, double *x_mm, double *y_mm)
{
    if (!gv_active)
        return;
    if (x_mm)
        *x_mm = x_px / gv_active->xres;
    if (y_mm)
        *y_mm = y_px / gv_active->yres;
}

void gv_origin_set(int x, int y)
{
    if (!gv_active)
        return;
    gv_active->origin_x = x;
    gv_active->origin_y = y;
    // A zero origin clears origin_on, so the converters skip adding it.
    gv_active->origin_on = x != 0 || y != 0;
}

// With height 100 and no origin, 10 becomes 89. With origin_on and origin_y 5, it becomes 89 - 10
// = 79.
void gv_y_convert(int *y)
{
    GvCanvasRec *rec = gv_active;
    if (!rec || !rec->invert_y)
        return;
    *y = rec->height - 1 - *y;
    if (rec->origin_on)
        *y -= 2 * rec->origin_y;
}

void gv_y_convert_alt(int, int *y) { gv_y_convert(y); }

int gv_clip_mode_set(int mode)
{
    GvCanvasRec *rec = gv_active;
    if (!rec)
        return -1;
    // -1, the current mode, or polygon mode with no stored polygon change nothing and return the
    // current mode. Otherwise the mode the driver's slot returns is stored, and the previous one
    // is returned.
    if (mode == -1 || mode == rec->clip_mode ||
        (mode == GV_CLIP_POLYGON && !rec->clip_poly_count))
        return rec->clip_mode;
    int previous = rec->clip_mode;
    gv_world_mode_set(0);
    rec->clip_mode = rec->slots.set_clip_mode(mode);
    return previous;
}

// Puts a device rectangle in force through the driver, which may adjust it.
void gv_clip_rect_device_set(GvCanvasRec *rec, int xmin, int xmax, int ymin, int ymax)
{
    // An unchanged rectangle makes no driver call.
    if (xmin == rec->clip_xmin && xmax == rec->clip_xmax && ymin == rec->clip_ymin &&
        ymax == rec->clip_ymax)
        return;
    gv_world_mode_set(0);
    // The driver may change the rectangle through the pointers, so the adjusted values are the
    // ones stored.
    rec->slots.set_clip_rect(&xmin, &xmax, &ymin, &ymax);
    rec->clip_xmin = xmin;
    rec->clip_xmax = xmax;
    rec->clip_ymin = ymin;
    rec->clip_ymax = ymax;
}

void gv_clip_rect_set(int xmin, int xmax, int ymin, int ymax)
{
    GvCanvasRec *rec = gv_active;
    if (!rec || !gv_range_check(xmin, xmax, ymin, ymax))
        return;
    gv_rect_to_device(rec, &xmin, &xmax, &ymin, &ymax);
    gv_clip_rect_device_set(rec, xmin, xmax, ymin, ymax);
}

int gv_clip_rect_get(int *xmin, int *xmax, int *ymin, int *ymax)
{
    GvCanvasRec *rec = gv_active;
    if (!rec)
        return -1;
    int x0 = rec->clip_xmin, x1 = rec->clip_xmax, y0 = rec->clip_ymin, y1 = rec->clip_ymax;
    gv_rect_from_device(rec, &x0, &x1, &y0, &y1);
    // Outputs given as null are skipped.
    gv_out4(xmin, xmax, ymin, ymax, x0, x1, y0, y1);
    return rec->clip_mode;
}

constexpr int CLIP_POLY_COPY_MAX = 200;

// The copy is in caller coordinates and goes into a static buffer that the next call overwrites.
// With 0 or at least 200 points, the count is still written but null is returned.
const GvPoint *gv_clip_polygon_get(int *count)
{
    static GvPoint copy[CLIP_POLY_COPY_MAX];
    GvCanvasRec *rec = gv_active;
    if (!rec)
        return nullptr;
    int n = rec->clip_poly_count;
    if (count)
        *count = n;
    if (!n || n >= CLIP_POLY_COPY_MAX)
        return nullptr;
    for (int i = 0; i < n; i++) {
        int x = rec->clip_poly[i].x, y = rec->clip_poly[i].y;
        if (rec->invert_y)
            y = rec->height - y - 1;
        if (rec->origin_on) {
            x -= rec->origin_x;
            y -= rec->origin_y;
        }
        copy[i] = {x, y};
    }
    return copy;
}
