// The GDI base driver's primitives: pixels, lines, rectangles, boxes, arcs, sectors,
// vertex lists and area scrolling. Pens and brushes follow the text colour lazily.
#include "gv/gvwin.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

static const double gv_gdi_rad = gv_radians_per_degree;

// Pens are selected only when another one is in the DC: runs of fills or of lines then cost
// no selection each. The DC's own pen is kept as the old pen until the data is released.
void gv_gdi_pen_select(HPEN pen) {
    GvGdiData *d = gv_gdi_active_get();
    if (!pen || d->dc_pen == pen) return;
    HGDIOBJ previous = SelectObject(d->dc, pen);
    if (!d->old_pen) d->old_pen = previous;
    d->dc_pen = pen;
}

// Puts the DC's own pen back, so that a pen of the driver can be deleted.
static void gv_gdi_pen_deselect() {
    GvGdiData *d = gv_gdi_active_get();
    if (d->old_pen) SelectObject(d->dc, d->old_pen);
    d->dc_pen = nullptr;
}

void gv_gdi_pen_update() {
    GvGdiData *d = gv_gdi_active_get();
    d->pen_desc.lopnColor = d->text_color;
    gv_gdi_pen_deselect();
    if (d->pen) DeleteObject(d->pen);
    if (gv_gdi_platform_get() == 2 && d->pen_desc.lopnWidth.x != 1 && d->kind != GV_GDI_KIND2) {
        LOGBRUSH lb = {BS_SOLID, d->pen_desc.lopnColor, 0};
        d->pen = ExtCreatePen(d->pen_desc.lopnStyle | PS_GEOMETRIC, d->pen_desc.lopnWidth.x, &lb,
                              0, nullptr);
    } else {
        d->pen = CreatePenIndirect(&d->pen_desc);
    }
    gv_gdi_pen_select(d->pen);
}

void gv_gdi_brush_update(HBRUSH brush) {
    GvGdiData *d = gv_gdi_active_get();
    if (d->old_brush) SelectObject(d->dc, d->old_brush);
    d->old_brush = nullptr;
    if (d->brush) DeleteObject(d->brush);
    d->brush = brush;
    if (brush) d->old_brush = SelectObject(d->dc, brush);
}

// The pen for lines, in the text colour, selected.
static void gv_gdi_pen_check() {
    GvGdiData *d = gv_gdi_active_get();
    if (!d->pen || d->pen_desc.lopnColor != d->text_color) gv_gdi_pen_update();
    else gv_gdi_pen_select(d->pen);
}

// Brush in the text colour before a fill, by the canvas's fill style (patterns keep theirs).
static void gv_gdi_brush_check() {
    GvGdiData *d = gv_gdi_active_get();
    GvCanvasRec *c = d->canvas;
    if ((!d->brush || d->brush_desc.lbColor != d->text_color) && c->fill_style != GV_FILL_PATTERN)
        gv_gdi_fill_style(c->fill_style);
}

void gv_gdi_clear() {
    GvGdiData *d = gv_gdi_active_get();
    GvCanvasRec *c = d->canvas;
    if (c->clip_mode) SelectClipRgn(d->dc, nullptr);
    RECT r = {0, 0, c->width, c->height};
    FillRect(d->dc, &r, d->bk_brush);
    if (c->clip_mode) gv_gdi_clip_mode(c->clip_mode);
}

// One pixel through the DC's write mode. SetPixel replaces whatever the mode, so in the xor
// modes the pixel is a one-pixel blit of a brush in the colour (pattern xor destination, and
// its inverse).
static void gv_gdi_pixel_put(GvGdiData *d, int x, int y, COLORREF color) {
    int rop2 = GetROP2(d->dc);
    if (rop2 == R2_XORPEN || rop2 == R2_NOTXORPEN) {
        HBRUSH brush = CreateSolidBrush(color);
        HGDIOBJ old = SelectObject(d->dc, brush);
        PatBlt(d->dc, x, y, 1, 1, rop2 == R2_XORPEN ? PATINVERT : 0x00A50065);
        SelectObject(d->dc, old);
        DeleteObject(brush);
    } else if (gv_gdi_platform_get() == 0) {
        SetPixel(d->dc, x, y, color);
    } else {
        SetPixelV(d->dc, x, y, color);
    }
}

void gv_gdi_pixel(int x, int y, GvColor color) {
    gv_gdi_pixel_put(gv_gdi_active_get(), x, y, gv_gdi_colorref(color));
}

void gv_gdi_line(int x1, int y1, int x2, int y2) {
    GvGdiData *d = gv_gdi_active_get();
    gv_gdi_pen_check();
    MoveToEx(d->dc, x1, y1, nullptr);
    LineTo(d->dc, x2, y2);
    // LineTo leaves the last pixel out. A wider pen covers it already: in the xor modes a
    // second write would take it out again.
    if (d->pen_desc.lopnWidth.x <= 1 || GetROP2(d->dc) == R2_COPYPEN)
        gv_gdi_pixel_put(d, x2, y2, d->text_color);
}

void gv_gdi_rect(int xmin, int xmax, int ymin, int ymax) {
    GvGdiData *d = gv_gdi_active_get();
    gv_gdi_pen_check();
    HGDIOBJ brush = SelectObject(d->dc, GetStockObject(NULL_BRUSH));
    Rectangle(d->dc, xmin, ymin, xmax + 1, ymax + 1);
    SelectObject(d->dc, brush);
}

void gv_gdi_box(int xmin, int xmax, int ymin, int ymax) {
    GvGdiData *d = gv_gdi_active_get();
    gv_gdi_brush_check();
    if (gv_gdi_tile_needed(d->canvas->fill_style)) {
        gv_gdi_box_tiled(xmin, ymin, xmax + 1, ymax + 1);
        return;
    }
    gv_gdi_pen_select(d->null_pen);
    Rectangle(d->dc, xmin, ymin, xmax + 2, ymax + 2);
}

// Start and end points of an arc on its ellipse, y downward.
static void gv_gdi_arc_points(int xc, int yc, int w, int h, double a1, double a2, POINT *s,
                              POINT *e) {
    s->x = xc + (int)floor(cos(a1 * gv_gdi_rad) * w / 2 + 0.5);
    s->y = yc - (int)floor(sin(a1 * gv_gdi_rad) * h / 2 + 0.5);
    e->x = xc + (int)floor(cos(a2 * gv_gdi_rad) * w / 2 + 0.5);
    e->y = yc - (int)floor(sin(a2 * gv_gdi_rad) * h / 2 + 0.5);
}

void gv_gdi_arc(int xc, int yc, int w, int h, double a1, double a2) {
    GvGdiData *d = gv_gdi_active_get();
    POINT s, e;
    gv_gdi_arc_points(xc, yc, w, h, a1, a2, &s, &e);
    gv_gdi_pen_check();
    Arc(d->dc, xc - w / 2, yc - h / 2, xc + w / 2 + 1, yc + h / 2 + 1, s.x, s.y, e.x, e.y);
}

void gv_gdi_sector(int xc, int yc, int w, int h, double a1, double a2) {
    GvGdiData *d = gv_gdi_active_get();
    POINT s, e;
    gv_gdi_arc_points(xc, yc, w, h, a1, a2, &s, &e);
    gv_gdi_brush_check();
    int l = xc - w / 2, t = yc - h / 2, r = xc + w / 2 + 2, b = yc + h / 2 + 2;
    if (gv_gdi_tile_needed(d->canvas->fill_style)) {
        gv_gdi_sector_tiled(l, t, r, b, a1, a2);
        return;
    }
    gv_gdi_pen_select(d->null_pen);
    Pie(d->dc, l, t, r, b, s.x, s.y, e.x, e.y);
}

int gv_gdi_poly_corners(const POINT *in, int count, POINT *out) {
    int kept = 0;
    for (int i = 0; i < count; i++) {
        if (kept > 0 && i + 1 < count) {
            const POINT &prev = out[kept - 1], &next = in[i + 1];
            if ((in[i].x == prev.x && in[i].x == next.x) || (in[i].y == prev.y && in[i].y == next.y))
                continue;
        }
        out[kept++] = in[i];
    }
    return kept;
}

// Polyline runs of at most 15000 points on the Windows 95 family, which refuses longer ones;
// each run starts at the point where the previous one ended, so no segment is lost.
static void gv_gdi_polyline(const POINT *p, int count) {
    GvGdiData *d = gv_gdi_active_get();
    gv_gdi_pen_check();
    const int run = 15000;
    if (gv_gdi_platform_get() == 1 && count > run) {
        for (int i = 0; i < count - 1; i += run - 1)
            Polyline(d->dc, p + i, count - i < run ? count - i : run);
        return;
    }
    Polyline(d->dc, p, count);
}

static void gv_gdi_polygon_fill(const POINT *p, int count) {
    GvGdiData *d = gv_gdi_active_get();
    GvCanvasRec *c = d->canvas;
    if (gv_gdi_tile_needed(c->fill_style)) {
        gv_gdi_polygon_tiled(p, count);
        return;
    }
    gv_gdi_brush_check();
    count--;  // Polygon closes the outline itself: the appended first point is left out
    if (c->fill_style != GV_FILL_SOLID || d->sim_pen_fill_poly[0] == '0') {
        gv_gdi_pen_select(d->null_pen);
        Polygon(d->dc, p, count);
        return;
    }
    // The outline GDI leaves out of a fill is painted in the fill colour. The pen is kept
    // until the colour changes: making one for every polygon costs a third of the fill.
    if (!d->outline_pen || d->outline_color != d->text_color) {
        HPEN outline = CreatePen(PS_SOLID, 1, d->text_color);
        if (!outline) return;
        if (d->dc_pen == d->outline_pen) gv_gdi_pen_deselect();
        if (d->outline_pen) DeleteObject(d->outline_pen);
        d->outline_pen = outline;
        d->outline_color = d->text_color;
    }
    gv_gdi_pen_select(d->outline_pen);
    Polygon(d->dc, p, count);
}

void gv_gdi_polygon(int mode, GvPoint *points, int count) {
    GvGdiData *d = gv_gdi_active_get();
    // The caller's array has room for one more point, which closes the polygon.
    POINT *p = reinterpret_cast<POINT *>(points);
    static_assert(sizeof(POINT) == sizeof(GvPoint), "POINT must match GvPoint");
    switch (mode) {
    case GV_POLY_FILL:
        p[count] = p[0];
        gv_gdi_polygon_fill(p, count + 1);
        break;
    case GV_POLY_CLOSED:
        p[count] = p[0];
        gv_gdi_polyline(p, count + 1);
        break;
    case GV_POLY_OPEN:
        gv_gdi_polyline(p, count);
        break;
    case GV_POLY_CLIP: {
        if (d->kind == GV_GDI_KIND2 || count <= 0) break;
        auto *kept = static_cast<POINT *>(malloc(sizeof(POINT) * count));
        if (!kept) break;
        free(d->clip_poly);
        d->clip_poly = kept;
        d->clip_poly_count = gv_gdi_poly_corners(p, count, kept);
        if (d->canvas->clip_mode == GV_CLIP_POLYGON) gv_gdi_clip_mode(GV_CLIP_POLYGON);
        break;
    }
    default:
        break;
    }
}

void gv_gdi_area_scroll(int xmin, int xmax, int ymin, int ymax, int dx, int dy) {
    GvGdiData *d = gv_gdi_active_get();
    RECT r = {xmin, ymin, xmax + 1, ymax + 1};
    ScrollDC(d->dc, dx, dy, &r, nullptr, nullptr, nullptr);
}
