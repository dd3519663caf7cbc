// Tiled fills: patterns and stipples that a brush cannot carry are copied tile by tile
// through a clip region of the shape. Also the monochrome mask bitmaps of stipples.
#include "gv/gvwin.h"

#include <cmath>
#include <cstdlib>
#include <vector>

// Clears the preset bit of each nonzero cell, most significant bit first, so cell k of a row goes
// to byte k / 8, bit 7 - k % 8; an empty size gives null.
HBITMAP gv_gdi_mask_bitmap(int w, int h, const unsigned char *cells, int invert) {
    if (w <= 0 || h <= 0) return nullptr;
    // Rows are padded to whole 16-bit words, as CreateBitmap expects: w = 20 gives 4 bytes per
    // row.
    int row = ((w + 15) / 16) * 2;
    std::vector<unsigned char> bits((size_t)row * h, 0xFF);
    for (int i = 0; i < h; i++) {
        // Bitmap row i takes cell row h - 1 - i, so the cells are read bottom row first.
        const unsigned char *cell = cells + (size_t)(h - 1 - i) * w;
        for (int k = 0; k < w; k++)
            if (cell[k]) bits[(size_t)i * row + k / 8] &= (unsigned char)~(1 << (7 - k % 8));
    }
    if (invert)
        for (unsigned char &b : bits) b = (unsigned char)~b;
    return CreateBitmap(w, h, 1, 1, bits.data());
}

// Returns 1 only for a pattern or stipple whose size is not 8 x 8, and only once the first test
// has passed.
int gv_gdi_tile_needed(int fill_style) {
    GvGdiData *d = gv_gdi_active_get();
    GvCanvasRec *c = d->canvas;
    if (d->sim_pattern_8x8[0] == '0' || gv_gdi_platform_get() == 2 || d->kind == GV_GDI_KIND2 ||
        d->kind == GV_GDI_KIND3)
        return 0;
    if (fill_style == GV_FILL_PATTERN) return c->pattern_w != 8 || c->pattern_h != 8;
    if (fill_style == GV_FILL_STIPPLE) return c->stipple_w != 8 || c->stipple_h != 8;
    return 0;
}

void gv_gdi_tile_blit(int xmin, int ymin, int xmax, int ymax) {
    GvGdiData *d = gv_gdi_active_get();
    GvCanvasRec *c = d->canvas;
    bool pattern = c->fill_style == GV_FILL_PATTERN;
    const GvGdiTile &tile = pattern ? d->pattern_tile : d->stipple_tile;
    int tw = pattern ? c->pattern_w : c->stipple_w, th = pattern ? c->pattern_h : c->stipple_h;
    if (!tile.dc || tw <= 0 || th <= 0) return;
    // For xmin 10, xmax 30, tw 8: nx = 27 / 8 = 3 and x0 = 1, so tiles start at 8, 16, 24 and 32
    // on a grid fixed to device 0, covering 8 to 40.
    int nx = (xmax + tw - xmin - 1) / tw, ny = (ymax + th - ymin - 1) / th;
    int x0 = xmin / tw, y0 = ymin / th;
    for (int i = 0; i <= nx; i++)
        for (int j = 0; j <= ny; j++)
            BitBlt(d->dc, tw * (x0 + i), th * (y0 + j), tw, th, tile.dc, 0, 0, d->blit_rop);
}

// Fills the shape's bounding box with tiles through the shape's region (and the clip).
static void gv_gdi_region_tile(HRGN shape, int xmin, int ymin, int xmax, int ymax) {
    GvGdiData *d = gv_gdi_active_get();
    GvCanvasRec *c = d->canvas;
    if (!shape) return;
    // The clip bounds are inclusive, while CreateRectRgn leaves out the right and bottom edges,
    // hence the + 1.
    if (c->clip_mode != GV_CLIP_OFF) {
        HRGN clip = c->clip_mode == GV_CLIP_RECT
                        ? CreateRectRgn(c->clip_xmin, c->clip_ymin, c->clip_xmax + 1, c->clip_ymax + 1)
                        : gv_gdi_clip_polygon_region();
        if (clip) {
            CombineRgn(shape, shape, clip, RGN_AND);
            DeleteObject(clip);
        }
    }
    // SelectClipRgn takes a copy, so the shape region can be deleted once the tiles are drawn.
    SelectClipRgn(d->dc, shape);
    gv_gdi_tile_blit(xmin, ymin, xmax, ymax);
    gv_gdi_clip_select();
    DeleteObject(shape);
}

void gv_gdi_box_tiled(int left, int top, int right, int bottom) {
    gv_gdi_region_tile(CreateRectRgn(left, top, right, bottom), left, top, right, bottom);
}

void gv_gdi_polygon_tiled(const POINT *points, int count) {
    std::vector<POINT> kept(count > 0 ? count : 1);
    int n = gv_gdi_poly_corners(points, count, kept.data());
    if (n < 2) return;
    RECT box = {kept[0].x, kept[0].y, kept[0].x, kept[0].y};
    for (int i = 1; i < n; i++) {
        if (kept[i].x < box.left) box.left = kept[i].x;
        if (kept[i].x > box.right) box.right = kept[i].x;
        if (kept[i].y < box.top) box.top = kept[i].y;
        if (kept[i].y > box.bottom) box.bottom = kept[i].y;
    }
    gv_gdi_region_tile(CreatePolygonRgn(kept.data(), n, ALTERNATE), box.left, box.top, box.right,
                       box.bottom);
}

// Meets the box edge along the ray from the centre, counterclockwise on screen, and returns the
// side: 3 right, 0 top, 1 left, 2 bottom; side s runs from corner[s] to corner[(s + 1) % 4] of
// gv_gdi_sector_tiled.
int gv_gdi_sector_point(int left, int top, int right, int bottom, double angle, POINT *p) {
    if (angle > 360) angle = fmod(angle, 360);
    else if (angle < 0) angle = 360 - fmod(fabs(angle), 360);
    int hw = (right - left) / 2, hh = (bottom - top) / 2;
    double t = tan(angle * gv_radians_per_degree);
    // In a 100 x 100 box at 30 degrees, tan is about 0.577, so the point is (100, 50 - 28).
    if (angle < 45 || angle >= 315) {
        *p = {right, top + hh - (int)trunc(t * hw)};
        return 3;
    }
    if (angle < 135) {
        *p = {left + hw + (int)trunc(hh / t), top};
        return 0;
    }
    if (angle < 225) {
        *p = {left, top + hh + (int)trunc(t * hw)};
        return 1;
    }
    *p = {left + hw + (int)trunc(hh / tan(-angle * gv_radians_per_degree)), bottom};
    return 2;
}

void gv_gdi_sector_tiled(int left, int top, int right, int bottom, double a1, double a2) {
    const POINT corner[4] = {{right, top}, {left, top}, {left, bottom}, {right, bottom}};
    POINT centre = {left + (right - left) / 2, top + (bottom - top) / 2};
    POINT start, end;
    int s1 = gv_gdi_sector_point(left, top, right, bottom, a1, &start);
    int s2 = gv_gdi_sector_point(left, top, right, bottom, a2, &end);
    std::vector<POINT> poly = {centre, start};
    // Both ends on one side with a1 < a2 need no corner, except on the right side, where an end
    // below the start (a1 10, a2 350) means going all round.
    bool skip = s1 == s2 && a1 < a2 && (s1 != 3 || end.y < start.y);
    if (!skip) {
        if (a1 < a2) {
            for (int s = (s1 + 1) % 4;; s = (s + 1) % 4) {
                poly.push_back(corner[s]);
                if (s == s2) break;
            }
        } else {
            // Otherwise the walk goes clockwise, +3 being -1 mod 4; equal angles on one side pass
            // all four corners.
            int last = (s2 + 1) % 4;
            for (int s = s1;; s = (s + 3) % 4) {
                poly.push_back(corner[s]);
                if (s == last) break;
            }
        }
    }
    poly.push_back(end);
    poly.push_back(centre);
    HRGN ellipse = CreateEllipticRgn(left, top, right, bottom);
    HRGN wedge = CreatePolygonRgn(poly.data(), (int)poly.size(), ALTERNATE);
    if (ellipse && wedge) CombineRgn(ellipse, ellipse, wedge, RGN_AND);
    if (wedge) DeleteObject(wedge);
    if (!wedge && ellipse) {
        DeleteObject(ellipse);
        return;
    }
    gv_gdi_region_tile(ellipse, left, top, right, bottom);
}
