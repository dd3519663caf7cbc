// The primitives: caller coordinates converted to device pixels, the software clipping the
// simulation bits ask for, then the driver's slot.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gv/gv_core.h"
#include "gv/gv_sim.h"
#include "gv/wd.h"

// Converts to device coordinates, applies the simulated clip test, and turns world mode off before
// the driver's slot.
void gv_pixel_draw(int x, int y, GvColor color)
{
    GvCanvasRec *rec = gv_active;
    if (!rec)
        return;
    gv_point_to_device(rec, &x, &y);
    if (!gv_sim_point_visible(rec, x, y))
        return;
    gv_world_mode_set(0);
    rec->slots.set_pixel(x, y, color);
}

void gv_marker_draw(int x, int y)
{
    GvCanvasRec *rec = gv_active;
    if (!rec)
        return;
    // Size 1 draws a pixel in the foreground colour. gv_pixel_draw converts the caller coordinates
    // itself, so they are passed unconverted.
    if (rec->marker_size == 1) {
        gv_pixel_draw(x, y, rec->fg_color);
        return;
    }
    gv_point_to_device(rec, &x, &y);
    if (!gv_sim_point_visible(rec, x, y))
        return;
    gv_world_mode_set(0);
    rec->slots.draw_marker(x, y);
}

static int clip_rect_on(const GvCanvasRec *rec)
{
    return (rec->sim_bits & GV_SIM_CLIP_RECT) && rec->clip_mode == GV_CLIP_RECT;
}

static int clip_polygon_on(const GvCanvasRec *rec)
{
    return (rec->sim_bits & GV_SIM_CLIP_POLYGON) && rec->clip_mode == GV_CLIP_POLYGON;
}

static int clip_bits(const GvCanvasRec *rec)
{
    return rec->sim_bits & (GV_SIM_CLIP_RECT | GV_SIM_CLIP_POLYGON);
}

// Equal ends draw one pixel. Software clipping runs only when a clip bit is set and GV_SIM_LINE is
// clear. Rectangle clipping may shorten the line first, and polygon clipping draws through
// gv_line_polyclip instead of the slot.
void gv_line_draw(int x1, int y1, int x2, int y2)
{
    GvCanvasRec *rec = gv_active;
    if (!rec)
        return;
    if (x1 == x2 && y1 == y2) {
        gv_pixel_draw(x1, y1, rec->fg_color);
        return;
    }
    gv_point_to_device(rec, &x1, &y1);
    gv_point_to_device(rec, &x2, &y2);
    gv_world_mode_set(0);
    if (clip_bits(rec) && !(rec->sim_bits & GV_SIM_LINE)) {
        if (clip_rect_on(rec) && !gv_line_clip(&x1, &y1, &x2, &y2))
            return;
        if (clip_polygon_on(rec)) {
            gv_line_polyclip(x1, y1, x2, y2);
            return;
        }
    }
    rec->slots.draw_line(x1, y1, x2, y2);
}

// ---- Vertex lists ------------------------------------------------------------------------

constexpr int POLY_STEP = 100;

// A hollow fill becomes a closed outline. Any clip bit makes the list simulated. Both buffers are
// allocated on first use with one spare entry. On failure a capacity stays 0 and later vertices
// are dropped.
void gv_poly_begin(int mode)
{
    GvCanvasRec *rec = gv_active;
    if (!rec)
        return;
    rec->poly_simulate = 0;
    if (rec->fill_style == GV_FILL_HOLLOW && mode == GV_POLY_FILL)
        mode = GV_POLY_CLOSED; // a hollow fill is a closed outline
    if (((mode == GV_POLY_OPEN || mode == GV_POLY_CLOSED) && (rec->sim_bits & GV_SIM_POLYLINE)) ||
        (mode == GV_POLY_FILL && (rec->sim_bits & GV_SIM_POLYGON)) || clip_bits(rec))
        rec->poly_simulate = 1;
    if (!rec->poly && !rec->wpoly) {
        rec->poly = (GvPoint *)malloc((POLY_STEP + 1) * sizeof(GvPoint));
        rec->wpoly = (GvWdPoint *)malloc((POLY_STEP + 1) * sizeof(GvWdPoint));
        rec->poly_cap = rec->poly ? POLY_STEP : 0;
        rec->wpoly_cap = rec->wpoly ? POLY_STEP : 0;
    }
    rec->poly_count = 0;
    rec->poly_mode = mode;
}

// Makes room for one more vertex in a buffer of cap + 1 entries; 0 when it cannot grow. It
// grows by half its size, so that a long list costs linear time where realloc copies.
template <typename T> static int poly_room(T *&buffer, int &cap, int count)
{
    // Growth is by half the capacity, at least POLY_STEP: 100 becomes 200, then 300, then 450. The
    // extra +1 keeps the spare entry.
    if (count < cap)
        return 1;
    int step = cap / 2 > POLY_STEP ? cap / 2 : POLY_STEP;
    // This keeps cap + step + 1 within int. When no room is left, the call returns 0.
    if (step > INT_MAX - 1 - cap)
        step = INT_MAX - 1 - cap;
    if (step <= 0)
        return 0;
    T *grown = (T *)realloc(buffer, (size_t)(cap + step + 1) * sizeof(T));
    if (!grown)
        return 0;
    buffer = grown;
    cap += step;
    return 1;
}

void gv_poly_vertex(int x, int y)
{
    GvCanvasRec *rec = gv_active;
    if (!rec)
        return;
    // Both buffers share poly_count, and poly_is_world follows whichever kind of vertex was
    // appended last.
    rec->poly_is_world = 0;
    gv_point_to_device(rec, &x, &y);
    if (!poly_room(rec->poly, rec->poly_cap, rec->poly_count))
        return;
    rec->poly[rec->poly_count++] = {x, y};
}

void gv_wd_vertex_append(GvCanvasRec *rec, double x, double y)
{
    rec->poly_is_world = 1;
    if (!poly_room(rec->wpoly, rec->wpoly_cap, rec->poly_count))
        return;
    rec->wpoly[rec->poly_count++] = {x, y};
}

// Allocates one entry more than count. The spare is left uninitialised.
template <typename T> static T *points_copy(const T *points, int count)
{
    T *copy = (T *)malloc((size_t)(count + 1) * sizeof(T));
    if (copy)
        memcpy(copy, points, (size_t)count * sizeof(T));
    return copy;
}

// The old copies are freed first. A null or empty input, or a failed allocation, leaves that
// pointer null with count 0.
void gv_clip_polygons_store(GvCanvasRec *rec, const GvPoint *poly, int count,
                            const GvWdPoint *wpoly, int wcount)
{
    free(rec->clip_poly);
    free(rec->clip_wpoly);
    rec->clip_poly = poly && count ? points_copy(poly, count) : nullptr;
    rec->clip_wpoly = wpoly && wcount ? points_copy(wpoly, wcount) : nullptr;
    rec->clip_poly_count = rec->clip_poly ? count : 0;
    rec->clip_wpoly_count = rec->clip_wpoly ? wcount : 0;
}

void gv_poly_end()
{
    GvCanvasRec *rec = gv_active;
    if (!rec)
        return;
    int mode = rec->poly_mode, n = rec->poly_count;
    // An open line needs 2 vertices and every other mode needs 3. A shorter list is discarded
    // without drawing.
    if ((mode == GV_POLY_OPEN && n < 2) || (mode != GV_POLY_OPEN && n < 3)) {
        rec->poly_count = 0;
        return;
    }
    if (rec->poly_simulate) {
        gv_world_mode_set(0);
        gv_sim_polygon(mode, rec->poly, n);
    } else if (rec->poly_is_world) {
        // The world slot may have been emptied by the simulation bits since the vertices.
        if (rec->slots.draw_wd_vertices) {
            gv_world_mode_set(1);
            rec->slots.draw_wd_vertices(mode, rec->wpoly, n);
        }
    } else {
        gv_world_mode_set(0);
        rec->slots.draw_vertices(mode, rec->poly, n);
    }
    // A clip polygon is drawn first and then stored. The copy of the other kind is freed, so only
    // one of the two is kept.
    if (mode == GV_POLY_CLIP) {
        if (rec->poly_is_world)
            gv_clip_polygons_store(rec, nullptr, 0, rec->wpoly, n);
        else
            gv_clip_polygons_store(rec, rec->poly, n, nullptr, 0);
    }
    rec->poly_count = 0;
}

// ---- Rectangles, arcs and text -----------------------------------------------------------

// Draws the four edges of a device rectangle through the clipper the clip mode asks for.
static void rect_edges_clipped(GvCanvasRec *rec, int xmin, int xmax, int ymin, int ymax,
                               int polygon)
{
    // The edges run left, ymax side, right, then ymin side. Each ends where the next begins.
    const int edges[4][4] = {{xmin, ymin, xmin, ymax},
                             {xmin, ymax, xmax, ymax},
                             {xmax, ymax, xmax, ymin},
                             {xmax, ymin, xmin, ymin}};
    for (const auto &e : edges) {
        int x1 = e[0], y1 = e[1], x2 = e[2], y2 = e[3];
        if (polygon)
            gv_line_polyclip(x1, y1, x2, y2);
        else if (gv_line_clip(&x1, &y1, &x2, &y2))
            rec->slots.draw_line(x1, y1, x2, y2);
    }
}

void gv_rect_draw(int xmin, int xmax, int ymin, int ymax)
{
    GvCanvasRec *rec = gv_active;
    if (!rec || !gv_range_check(xmin, xmax, ymin, ymax))
        return;
    gv_rect_to_device(rec, &xmin, &xmax, &ymin, &ymax);
    gv_world_mode_set(0);
    // The clip mode is switched off while the already clipped edges go to the driver, then set
    // back to GV_CLIP_RECT.
    if (clip_rect_on(rec)) {
        gv_clip_mode_set(GV_CLIP_OFF);
        rect_edges_clipped(rec, xmin, xmax, ymin, ymax, 0);
        gv_clip_mode_set(GV_CLIP_RECT);
    } else if (clip_polygon_on(rec)) {
        rect_edges_clipped(rec, xmin, xmax, ymin, ymax, 1);
    } else {
        rec->slots.draw_rect(xmin, xmax, ymin, ymax);
    }
}

void gv_box_fill(int xmin, int xmax, int ymin, int ymax)
{
    GvCanvasRec *rec = gv_active;
    if (!rec || !gv_range_check(xmin, xmax, ymin, ymax))
        return;
    // A hollow fill draws only the outline, which is converted and clipped by gv_rect_draw.
    if (rec->fill_style == GV_FILL_HOLLOW) {
        gv_rect_draw(xmin, xmax, ymin, ymax);
        return;
    }
    gv_rect_to_device(rec, &xmin, &xmax, &ymin, &ymax);
    gv_world_mode_set(0);
    // Rectangle clipping can shrink the box or reject it. Polygon clipping hands it to gv_sim_box.
    if (clip_bits(rec) && !(rec->sim_bits & GV_SIM_BOX)) {
        if (clip_rect_on(rec) && !gv_box_clip(&xmin, &xmax, &ymin, &ymax))
            return;
        if (clip_polygon_on(rec)) {
            gv_sim_box(xmin, xmax, ymin, ymax);
            return;
        }
    }
    rec->slots.fill_box(xmin, xmax, ymin, ymax);
}

static void arc_or_sector(int sector, int xc, int yc, int w, int h, double a1, double a2)
{
    GvCanvasRec *rec = gv_active;
    // Equal angles or a zero width or height draw nothing.
    if (!rec || a1 == a2 || w == 0 || h == 0)
        return;
    a1 = fmod(a1, 360.0);
    a2 = fmod(a2, 360.0);
    // This makes a2 > a1: for example, 350 and 10 become 350 and 370. fmod keeps the sign, so -30
    // stays -30.
    if (a2 <= a1)
        a2 += 360.0;
    gv_point_to_device(rec, &xc, &yc);
    gv_world_mode_set(0);
    int own_bit = sector ? GV_SIM_SECTOR : GV_SIM_ARC;
    // The simulation is used when the core clips and this shape's own simulation bit is clear.
    if (gv_sim_clips(rec) && !(rec->sim_bits & own_bit))
        (sector ? gv_sim_sector : gv_sim_arc)(xc, yc, w, h, a1, a2);
    else
        (sector ? rec->slots.fill_sector : rec->slots.draw_arc)(xc, yc, w, h, a1, a2);
}

void gv_arc_draw(int xc, int yc, int w, int h, double angle1, double angle2)
{
    arc_or_sector(0, xc, yc, w, h, angle1, angle2);
}

void gv_sector_fill(int xc, int yc, int w, int h, double angle1, double angle2)
{
    // A hollow sector is drawn as its arc alone.
    if (gv_active && gv_active->fill_style == GV_FILL_HOLLOW)
        arc_or_sector(0, xc, yc, w, h, angle1, angle2);
    else
        arc_or_sector(1, xc, yc, w, h, angle1, angle2);
}

void gv_text_draw(int x, int y, const char *text)
{
    GvCanvasRec *rec = gv_active;
    // Null or empty text is ignored. Only rectangle clipping is checked, through
    // gv_text_clip_check.
    if (!rec || !text || !*text)
        return;
    gv_point_to_device(rec, &x, &y);
    gv_world_mode_set(0);
    if (clip_rect_on(rec) && !gv_text_clip_check(x, y, text))
        return;
    rec->slots.draw_text(x, y, text);
}
