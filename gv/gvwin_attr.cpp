// The GDI base driver's attribute slots: colours, background, write mode, line, fill
// style, hatch, stipple, pattern, clipping and palette.
#include "gv/gvwin.h"

#include <cstdlib>
#include <vector>

GvColor gv_gdi_bg_color(GvColor color) {
    GvGdiData *d = gv_gdi_active_get();
    // The background colour is kept both as the DC's colour, used by opaque text and hatches, and
    // as a solid brush; if the brush cannot be made, the previous one stays.
    d->bk_color = gv_gdi_colorref(color);
    SetBkColor(d->dc, d->bk_color);
    HBRUSH brush = CreateSolidBrush(d->bk_color);
    if (brush) {
        if (d->bk_brush) DeleteObject(d->bk_brush);
        d->bk_brush = brush;
    }
    return color;
}

GvColor gv_gdi_fg_color(GvColor color) {
    GvGdiData *d = gv_gdi_active_get();
    // Only the text colour changes here; in this file solid and hatch brushes read text_color when
    // they are rebuilt, so fills take a new foreground only on a later fill style or hatch call.
    d->text_color = gv_gdi_colorref(color);
    SetTextColor(d->dc, d->text_color);
    return color;
}

int gv_gdi_bg_opacity(int opacity) {
    GvGdiData *d = gv_gdi_active_get();
    if (opacity == GV_BG_OPAQUE) SetBkMode(d->dc, OPAQUE);
    else if (opacity == GV_BG_TRANSPARENT) SetBkMode(d->dc, TRANSPARENT);
    return opacity;
}

int gv_gdi_combine_mode(int mode) {
    GvGdiData *d = gv_gdi_active_get();
    static const int rop2[] = {R2_COPYPEN, R2_XORPEN, R2_NOTXORPEN};
    // Modes outside 0 to 2 change nothing and are returned as given; 0 maps to a copying pen, 1 to
    // XOR and 2 to inverted XOR, and blits copy for the replace mode and use SRCINVERT for both
    // others.
    if (mode < 0 || mode > 2) return mode;
    SetROP2(d->dc, rop2[mode]);
    d->blit_rop = mode == GV_COMBINE_REPLACE ? SRCCOPY : SRCINVERT;
    return mode;
}

int gv_gdi_line_type(int type) {
    GvGdiData *d = gv_gdi_active_get();
    // The library's line types are GDI's pen styles by number.
    if (type >= 0 && type <= 4) d->pen_desc.lopnStyle = type;
    gv_gdi_pen_update();
    return type;
}

int gv_gdi_line_width(int width) {
    GvGdiData *d = gv_gdi_active_get();
    d->pen_desc.lopnWidth.x = width;
    gv_gdi_pen_update();
    return width;
}

int gv_gdi_fill_style(int style) {
    GvGdiData *d = gv_gdi_active_get();
    GvCanvasRec *c = d->canvas;
    // Each case rebuilds the brush from kept state: solid in the foreground colour, and hatch,
    // stipple and pattern from the canvas's stored ones; stipple and pattern do nothing when the
    // canvas holds none, and other styles leave the brush as it is.
    switch (style) {
    case GV_FILL_SOLID:
        d->brush_desc.lbStyle = BS_SOLID;
        d->brush_desc.lbColor = d->text_color;
        gv_gdi_brush_update(CreateBrushIndirect(&d->brush_desc));
        break;
    case GV_FILL_HATCH:
        gv_gdi_hatch(c->hatch);
        break;
    case GV_FILL_STIPPLE:
        if (c->stipple) gv_gdi_stipple(c->stipple_w, c->stipple_h, c->stipple);
        break;
    case GV_FILL_PATTERN:
        if (c->pattern && d->kind != GV_GDI_KIND2) gv_gdi_pattern(c->pattern_w, c->pattern_h, c->pattern);
        break;
    default:
        break;
    }
    return style;
}

int gv_gdi_hatch(int hatch) {
    GvGdiData *d = gv_gdi_active_get();
    // The library's hatch styles are GDI's by number.
    if (hatch >= 0 && hatch <= 5) d->brush_desc.lbHatch = hatch;
    d->brush_desc.lbColor = d->text_color;
    d->brush_desc.lbStyle = BS_HATCHED;
    gv_gdi_brush_update(CreateBrushIndirect(&d->brush_desc));
    return hatch;
}

// A new tile in place of the previous one.
static void gv_gdi_tile_set(GvGdiTile *tile, const GvGdiTile &made) {
    // The old tile's DC and bitmap are released before the new handles are copied in, so the tile
    // owns only the newest.
    gv_gdi_tile_free(tile);
    *tile = made;
}

void gv_gdi_stipple(int w, int h, const unsigned char *cells) {
    GvGdiData *d = gv_gdi_active_get();
    // The cells become a monochrome bitmap; the brush copies it, so it is deleted at once unless
    // the tiled fills need it kept.
    HBITMAP bitmap = gv_gdi_mask_bitmap(w, h, cells, 0);
    if (!bitmap) return;
    d->brush_desc.lbColor = d->text_color;
    gv_gdi_brush_update(CreatePatternBrush(bitmap));
    if (!gv_gdi_tile_needed(GV_FILL_STIPPLE)) {
        DeleteObject(bitmap);
        return;
    }
    // The kept bitmap is selected into a memory DC of its own, which then owns it as the stipple
    // tile; if the DC cannot be made, the brush is still set but no tile is kept.
    HDC mem = CreateCompatibleDC(d->dc);
    if (!mem) {
        DeleteObject(bitmap);
        return;
    }
    gv_gdi_tile_set(&d->stipple_tile, {mem, SelectObject(mem, bitmap), bitmap});
}

void gv_gdi_pattern(int w, int h, const GvColor *colors) {
    GvGdiData *d = gv_gdi_active_get();
    if (d->kind == GV_GDI_KIND2) return;
    GvGdiTile tile;
    if (!gv_gdi_tile_make(w, h, &tile)) return;
    bool win32s = gv_gdi_platform_get() == 0;
    // Colours are stored bottom row first: tile row i takes source row h-1-i, so with h 8 tile row
    // 0 reads colors[56] to colors[63].
    for (int i = 0; i < h; i++)
        for (int j = 0; j < w; j++) {
            COLORREF ref = gv_gdi_colorref(colors[j + w * (h - 1 - i)]);
            if (win32s) SetPixel(tile.dc, j, i, ref);
            else SetPixelV(tile.dc, j, i, ref);
        }
    // A pattern brush copies the bitmap, which may stay selected in the tile DC.
    gv_gdi_brush_update(CreatePatternBrush(tile.bitmap));
    if (gv_gdi_tile_needed(GV_FILL_PATTERN)) gv_gdi_tile_set(&d->pattern_tile, tile);
    else gv_gdi_tile_free(&tile);
}

HRGN gv_gdi_clip_polygon_region() {
    GvGdiData *d = gv_gdi_active_get();
    return CreatePolygonRgn(d->clip_poly, d->clip_poly_count, ALTERNATE);
}

static HRGN gv_gdi_clip_rect_region() {
    GvCanvasRec *c = gv_gdi_active_get()->canvas;
    // The canvas bounds are inclusive and GDI leaves out a region's right and bottom edges, hence
    // the +1: xmin 0 and xmax 99 cover 100 columns.
    return CreateRectRgn(c->clip_xmin, c->clip_ymin, c->clip_xmax + 1, c->clip_ymax + 1);
}

int gv_gdi_clip_mode(int mode) {
    GvGdiData *d = gv_gdi_active_get();
    if (d->kind == GV_GDI_KIND2) return mode;
    HRGN region;
    switch (mode) {
    case GV_CLIP_OFF:
        region = nullptr;
        break;
    case GV_CLIP_RECT:
        region = gv_gdi_clip_rect_region();
        break;
    case GV_CLIP_POLYGON:
        region = gv_gdi_clip_polygon_region();
        break;
    default:
        return mode;
    }
    // SelectClipRgn copies the region, so the driver keeps its own for gv_gdi_clip_select and
    // deletes the one it replaces; a null region, from GV_CLIP_OFF or a failed creation, removes
    // clipping.
    SelectClipRgn(d->dc, region);
    if (d->clip_region) DeleteObject(d->clip_region);
    d->clip_region = region;
    return mode;
}

void gv_gdi_clip_rect(int *xmin, int *xmax, int *ymin, int *ymax) {
    GvGdiData *d = gv_gdi_active_get();
    GvCanvasRec *c = d->canvas;
    // New bounds are taken only while rectangle clipping is on; otherwise they are dropped, not
    // stored for later.
    if (d->kind == GV_GDI_KIND2 || c->clip_mode != GV_CLIP_RECT) return;
    c->clip_xmin = *xmin;
    c->clip_xmax = *xmax;
    c->clip_ymin = *ymin;
    c->clip_ymax = *ymax;
    gv_gdi_clip_mode(GV_CLIP_RECT);
}

void gv_gdi_clip_select() {
    GvGdiData *d = gv_gdi_active_get();
    // SelectClipRgn copies the region: the stored one stays the driver's.
    SelectClipRgn(d->dc, d->canvas->clip_mode ? d->clip_region : nullptr);
}

void gv_gdi_palette(int n, const GvColor *colors, int mode) {
    GvGdiData *d = gv_gdi_active_get();
    if (d->canvas->bpp > 8 || n <= 0) return;
    // Below 246 colours the first 10 entries repeat the system palette's first 10 and the colours
    // follow: n 16 gives 26 entries with colours at 10 to 25; from 246 on the colours fill the
    // palette alone.
    int count = n < 246 ? n + 10 : n;
    int first = n < 246 ? 10 : 0;
    std::vector<unsigned char> block(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
    auto *lp = reinterpret_cast<LOGPALETTE *>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = (WORD)count;
    if (first) GetSystemPaletteEntries(d->dc, 0, 10, lp->palPalEntry);
    for (int i = 0; i < count; i++) {
        PALETTEENTRY &e = lp->palPalEntry[i];
        if (i >= first) {
            unsigned char r, g, b;
            gv_color_decode(colors[i - first], &r, &g, &b);
            e = {r, g, b, 0};
        }
        e.peFlags = PC_NOCOLLAPSE;
    }
    HPALETTE palette = CreatePalette(lp);
    if (!palette) return;
    // The DC's original palette is selected back before the previous one is deleted, since GDI
    // will not delete a selected object; old_palette thus always holds the DC's original.
    if (d->palette) {
        SelectPalette(d->dc, d->old_palette, FALSE);
        DeleteObject(d->palette);
    }
    d->palette = palette;
    d->old_palette = SelectPalette(d->dc, palette, FALSE);
    RealizePalette(d->dc);
}
