// World primitives and images: the driver's world slot when it has one (and the core need
// not clip), otherwise the integer call on converted pixels.
#include "gv/gv_core.h"
#include "gv/gv_sim.h"
#include "gv/wd.h"

// The world slot to use, or null when the integer call is to be made.
template <typename F> static F world_slot(F GvSlots::*slot)
{
    // Answers null when there is no active canvas, when the driver has no slot of this kind, or
    // when gv_sim_clips says the core must clip; then the caller takes the integer path, where the
    // core's clipping applies.
    GvCanvasRec *rec = gv_active;
    if (!rec || !(rec->slots.*slot) || gv_sim_clips(rec))
        return nullptr;
    // The world mode is switched on only on the path that uses the slot, right before the driver's
    // world call; the integer fallback leaves the mode as it was.
    gv_world_mode_set(1);
    return rec->slots.*slot;
}

static void to_px(double x, double y, int *px, int *py) { gv_wd_to_canvas(x, y, px, py); }

// Scales a world length by the active transform and truncates toward zero: with sx 10, w 2.5 gives
// 25 and w 0.05 gives 0. It reads gv_active without a check, so every caller first makes sure a
// canvas is active.
static int length_x(double w) { return (int)(w * gv_active->world.sx); }
static int length_y(double h) { return (int)(h * gv_active->world.sy); }

// The integer call of a world rectangle (or segment) on its converted corners.
static void rect_px(double xmin, double xmax, double ymin, double ymax,
                    void (*call)(int, int, int, int))
{
    // The corner (xmin, ymin) becomes (a, c) and (xmax, ymax) becomes (b, d), so call gets pixel
    // values in the same order as the world arguments.
    int a, b, c, d;
    to_px(xmin, ymin, &a, &c);
    to_px(xmax, ymax, &b, &d);
    call(a, b, c, d);
}

void gv_wd_line_draw(double x1, double y1, double x2, double y2)
{
    if (!gv_active)
        return;
    // The slot gets the endpoints in world units, unconverted.
    if (auto slot = world_slot(&GvSlots::draw_wd_line))
        return slot(x1, y1, x2, y2);
    // (x1, y1) and (x2, y2) convert as the corners of a rectangle (x1, x2, y1, y2).
    rect_px(x1, x2, y1, y2, [](int a, int b, int c, int d) { gv_line_draw(a, c, b, d); });
}

void gv_wd_rect_draw(double xmin, double xmax, double ymin, double ymax)
{
    if (!gv_active)
        return;
    if (auto slot = world_slot(&GvSlots::draw_wd_rect))
        return slot(xmin, xmax, ymin, ymax);
    // gv_rect_draw takes (xmin, xmax, ymin, ymax), the order rect_px passes, so it is handed over
    // directly.
    rect_px(xmin, xmax, ymin, ymax, gv_rect_draw);
}

void gv_wd_box_fill(double xmin, double xmax, double ymin, double ymax)
{
    if (!gv_active)
        return;
    // A hollow fill draws only the outline through gv_wd_rect_draw, which makes its own choice
    // between slot and pixels.
    if (gv_active->fill_style == GV_FILL_HOLLOW)
        return gv_wd_rect_draw(xmin, xmax, ymin, ymax);
    if (auto slot = world_slot(&GvSlots::fill_wd_box))
        return slot(xmin, xmax, ymin, ymax);
    rect_px(xmin, xmax, ymin, ymax, gv_box_fill);
}

void gv_wd_arc_draw(double xc, double yc, double w, double h, double angle1, double angle2)
{
    if (!gv_active)
        return;
    if (auto slot = world_slot(&GvSlots::draw_wd_arc))
        return slot(xc, yc, w, h, angle1, angle2);
    // If either scaled length truncates to zero, nothing is drawn: with sx 10, w 0.05 gives pw 0.
    // The angles pass through unchanged.
    int x, y, pw = length_x(w), ph = length_y(h);
    if (!pw || !ph)
        return;
    to_px(xc, yc, &x, &y);
    gv_arc_draw(x, y, pw, ph, angle1, angle2);
}

void gv_wd_sector_fill(double xc, double yc, double w, double h, double angle1, double angle2)
{
    if (!gv_active)
        return;
    // A hollow sector becomes an outline arc, with the arc's own zero-size check.
    if (gv_active->fill_style == GV_FILL_HOLLOW)
        return gv_wd_arc_draw(xc, yc, w, h, angle1, angle2);
    if (auto slot = world_slot(&GvSlots::fill_wd_sector))
        return slot(xc, yc, w, h, angle1, angle2);
    // Only the centre goes through the full mapping; width and height are scaled as lengths by
    // length_x and length_y.
    int x, y;
    to_px(xc, yc, &x, &y);
    gv_sector_fill(x, y, length_x(w), length_y(h), angle1, angle2);
}

void gv_wd_text_draw(double x, double y, const char *text)
{
    GvCanvasRec *rec = gv_active;
    if (!rec)
        return;
    // The slot is skipped only while simulated rectangle clipping is active. Simulated polygon
    // clipping, which makes world_slot answer null, does not stop text from going to the slot.
    if (rec->slots.draw_wd_text &&
        !((rec->sim_bits & GV_SIM_CLIP_RECT) && rec->clip_mode == GV_CLIP_RECT)) {
        gv_world_mode_set(1);
        return rec->slots.draw_wd_text(x, y, text);
    }
    int px, py;
    to_px(x, y, &px, &py);
    gv_text_draw(px, py, text);
}

void gv_wd_marker_draw(double x, double y)
{
    GvCanvasRec *rec = gv_active;
    if (!rec)
        return;
    // A driver without a world marker slot gets the integer call, and the core then handles any
    // clipping.
    if (!rec->slots.draw_wd_marker) {
        int px, py;
        to_px(x, y, &px, &py);
        return gv_marker_draw(px, py);
    }
    // The world slot does not clip, so the core tests the marker's point itself. The y flip under
    // invert_y maps py 10 to 469 when the height is 480. If neither simulated mode is the active
    // clip mode, inside stays 0 and the marker is dropped.
    if (gv_sim_clips(rec)) {
        int px, py;
        to_px(x, y, &px, &py);
        if (rec->invert_y)
            py = rec->height - py - 1;
        int inside = 0;
        if ((rec->sim_bits & GV_SIM_CLIP_RECT) && rec->clip_mode == GV_CLIP_RECT)
            inside = gv_clip_rect_contains(px, py);
        else if ((rec->sim_bits & GV_SIM_CLIP_POLYGON) && rec->clip_mode == GV_CLIP_POLYGON)
            inside = gv_clip_polygon_contains(px, py);
        if (!inside)
            return;
    }
    // Reached only when the point passed the test or no simulated clipping applies.
    gv_world_mode_set(1);
    rec->slots.draw_wd_marker(x, y);
}

void gv_wd_poly_vertex(double x, double y)
{
    GvCanvasRec *rec = gv_active;
    if (!rec)
        return;
    // A driver with a world vertices slot gets the vertex kept in world units through
    // gv_wd_vertex_append. This path does not switch on the world mode.
    if (rec->slots.draw_wd_vertices)
        return gv_wd_vertex_append(rec, x, y);
    int px, py;
    to_px(x, y, &px, &py);
    gv_poly_vertex(px, py);
}

void gv_wd_pixel_draw(double x, double y, GvColor color)
{
    if (!gv_active)
        return;
    // Pixels always take the integer path; no world slot is consulted.
    int px, py;
    to_px(x, y, &px, &py);
    gv_pixel_draw(px, py, color);
}

void gv_wd_offimage_put(GvOffImage *image, double x, double y, int xmin, int xmax, int ymin,
                        int ymax)
{
    if (!gv_active)
        return;
    int px, py;
    // Only the anchor point is converted; xmin to ymax are integers and pass through unconverted.
    to_px(x, y, &px, &py);
    gv_offimage_put_rect(image, px, py, xmin, xmax, ymin, ymax);
}

void gv_wd_image_rgb_put(int iw, int ih, const unsigned char *red, const unsigned char *green,
                         const unsigned char *blue, double x, double y, double w, double h,
                         int xmin, int xmax, int ymin, int ymax)
{
    if (!gv_active)
        return;
    int px, py;
    // The anchor goes through the full mapping, and the world size w, h becomes a truncated pixel
    // size.
    to_px(x, y, &px, &py);
    gv_image_rgb_put_rect(iw, ih, red, green, blue, px, py, length_x(w), length_y(h), xmin, xmax,
                          ymin, ymax);
}

void gv_wd_image_rgba_put(int iw, int ih, const unsigned char *red, const unsigned char *green,
                          const unsigned char *blue, const unsigned char *alpha, double x,
                          double y, double w, double h, int xmin, int xmax, int ymin, int ymax)
{
    if (!gv_active)
        return;
    int px, py;
    // The same mapping as the RGB form, with the alpha plane passed along.
    to_px(x, y, &px, &py);
    gv_image_rgba_put_rect(iw, ih, red, green, blue, alpha, px, py, length_x(w), length_y(h),
                           xmin, xmax, ymin, ymax);
}

void gv_wd_image_map_put(int iw, int ih, const unsigned char *index, const GvColor *colors,
                         double x, double y, double w, double h, int xmin, int xmax, int ymin,
                         int ymax)
{
    if (!gv_active)
        return;
    int px, py;
    // The anchor is mapped and the size scaled as lengths; index and colors pass through
    // untouched.
    to_px(x, y, &px, &py);
    gv_image_map_put_rect(iw, ih, index, colors, px, py, length_x(w), length_y(h), xmin, xmax,
                          ymin, ymax);
}

void gv_wd_imagebuf_put(GvImageBuf *buffer, double x, double y, double w, double h)
{
    if (!gv_active)
        return;
    int px, py;
    // The buffer is placed at the converted anchor, sized by the scaled and truncated lengths.
    to_px(x, y, &px, &py);
    gv_imagebuf_put(buffer, px, py, length_x(w), length_y(h));
}
