// GDI text output: the vertical centring GDI lacks, and text in xor modes drawn through a
// memory bitmap so that only the text's pixels are combined.
#include "gv/gvwin.h"

#include <cmath>
#include <cstring>

void gv_gdi_text(int x, int y, const char *text) {
    GvGdiData *d = gv_gdi_active_get();
    GvCanvasRec *c = d->canvas;
    bool plain_kind = d->kind == GV_GDI_KIND2 || d->kind == GV_GDI_KIND3;
    // Any combine mode other than replace takes the bitmap path, unless the driver kind is KIND2
    // or KIND3 or sim_xor_text starts with '0'.
    if (c->combine_mode != GV_COMBINE_REPLACE && !plain_kind && d->sim_xor_text[0] != '0') {
        gv_gdi_text_bitmap(x, y + 1, text);
        return;
    }
    int a = c->text_align;
    if ((a == GV_ALIGN_CENTER || a == GV_ALIGN_EAST || a == GV_ALIGN_WEST) && d->kind != GV_GDI_KIND2) {
        int h = 0;
        gv_gdi_text_extent(text, nullptr, &h);
        // For centre, east and west alignments, the point moves down by half the text height less
        // the descent (h = 16 with descent 4 gives 4). Rotated text moves along its rotated
        // vertical instead.
        int shift = h / 2 - d->descent;
        if (c->text_angle == 0) {
            y += shift;
        } else {
            x += (int)trunc(sin(c->text_angle * gv_radians_per_degree) * shift);
            y += (int)trunc(cos(c->text_angle * gv_radians_per_degree) * shift);
        }
    }
    // Both paths draw one row below y.
    TextOutA(d->dc, x, y + 1, text, (int)strlen(text));
}

// Centre of the text's bitmap from the reference point, by alignment.
static void gv_gdi_text_centre(int align, double angle, int w, int h, int W, int H, int t,
                               int *x, int *y) {
    if (angle == 0) {
        // Unrotated text: x moves by half the bitmap's width and y by half its height, or by t for
        // baseline codes, so (x, y) becomes the bitmap's centre.
        switch (align) {
        case 2: case 4: case 6: case 11: *x -= W / 2; break;
        case 3: case 5: case 7: case 9: *x += W / 2; break;
        default: break;
        }
        switch (align) {
        case 0: case 4: case 5: *y += H / 2; break;
        case 1: case 6: case 7: *y -= H / 2; break;
        case 9: case 10: case 11: *y -= t; break;
        default: break;
        }
        return;
    }
    // Rotated text: the offset is built from the rotated half sides of the text box; half_root
    // takes half the square root of the squared diagonal less a squared side, held at zero or
    // above.
    double c = cos(angle * gv_radians_per_degree), s = sin(angle * gv_radians_per_degree);
    int C = w / 2, D = h / 2, E = W / 2;
    double A2 = (double)w * w + (double)h * h;
    auto tr = [](double v) { return (int)trunc(v); };
    auto half_root = [&](int side) { return tr(sqrt(fmax(A2 - (double)side * side, 0)) / 2); };
    int dx = 0, dy = 0;
    switch (align) {
    case 0: dx = tr(D * s); dy = tr(D * c); break;
    case 1: dx = -tr(D * s); dy = -tr(D * c); break;
    case 2: dx = -tr(C * c); dy = tr(C * s); break;
    case 3: dx = tr(C * c); dy = -tr(C * s); break;
    case 4: dx = -half_root(H); dy = H / 2; break;
    case 5: dx = -(W / 2); dy = half_root(W); break;
    case 6: dx = W / 2; dy = -half_root(W); break;
    case 7: dx = half_root(H); dy = -(H / 2); break;
    case 9: dx = tr(E * c - s * t); dy = -tr(c * t + s * E); break;
    case 10: dx = -tr(s * t); dy = -tr(c * t); break;
    case 11: dx = -tr(E * c + s * t); dy = -tr(c * t - s * E); break;
    default: break;
    }
    *x += dx;
    *y += dy;
}

void gv_gdi_text_bitmap(int x, int y, const char *text) {
    GvGdiData *d = gv_gdi_active_get();
    GvCanvasRec *c = d->canvas;
    double angle = c->text_angle;
    double cs = cos(angle * gv_radians_per_degree), sn = sin(angle * gv_radians_per_degree);
    int w = 0, h = 0;
    gv_gdi_text_extent(text, &w, &h);
    int W = w, H = h;
    if (angle != 0) {
        W = (int)trunc(w * cs + h * sn);
        H = (int)trunc(h * cs + W * sn);
    }
    // Empty text, or extents that collapse to zero, draws nothing.
    if (W <= 0 || H <= 0) return;
    int t = h / 2 - d->descent;
    // The text is drawn baseline-centred at (tx, ty) inside the tile; t lifts the baseline so the
    // text box sits centred.
    int tx = W / 2, ty = H / 2 + t;
    if (angle != 0) {
        tx = W / 2 + (int)trunc(t * sn);
        ty = H / 2 + (int)trunc(cs * t);
    }
    gv_gdi_text_centre(c->text_align, angle, w, h, W, H, t, &x, &y);
    // This is the W by H box centred on (x, y); with H = 15, top is y - 8.
    int left = x - W / 2, top = y + H / 2 - H;
    GvGdiTile tile;
    if (!gv_gdi_tile_make(W, H, &tile)) return;
    HDC mem = tile.dc;
    // The tile starts as a copy of the canvas under the box, so pixels outside the glyphs go back
    // to the canvas as they were.
    BitBlt(mem, 0, 0, W, H, d->dc, left, top, SRCCOPY);
    // Xor with itself: black, so that only the text's pixels change the canvas.
    if (c->bg_opacity == GV_BG_TRANSPARENT) BitBlt(mem, 0, 0, W, H, d->dc, left, top, d->blit_rop);
    SetBkMode(mem, c->bg_opacity == GV_BG_OPAQUE ? OPAQUE : TRANSPARENT);
    SetBkColor(mem, d->bk_color);
    SetTextColor(mem, d->text_color);
    SetTextAlign(mem, TA_BASELINE | TA_CENTER);
    HGDIOBJ old_font = d->font ? SelectObject(mem, d->font) : nullptr;
    TextOutA(mem, tx, ty, text, (int)strlen(text));
    BitBlt(d->dc, left, top, W, H, mem, 0, 0, d->blit_rop);
    // The tile's own font is put back so d->font is not left selected in a DC that is about to be
    // freed.
    if (old_font) SelectObject(mem, old_font);
    gv_gdi_tile_free(&tile);
}
