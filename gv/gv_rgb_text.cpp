// Glyph bitmaps on byte planes: the mask blit, the RGB image driver's text, and the software
// renderer's text for other drivers, built in planes and drawn back as one RGB image.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gv/gv_core.h"
#include "gv/gv_rgb.h"
#include "gv/gv_sim.h"
#include "gv/gv_ttf.h"

namespace {

GvGlyphCache *font_cache() {
    GvCanvasRec *rec = gv_sim_active();
    GvGlyphCache *cache = rec && rec->sim ? rec->sim->glyphs : nullptr;
    return cache && !cache->no_font ? cache : nullptr;
}

// The glyphs of text from pen x0 with the box bottom at y0, blitted into planes w x h. Only
// the glyphs that reach into the planes are rendered.
void glyphs_blit(GvGlyphCache *cache, const char *text, long long x0, long long y0, int w, int h,
                 unsigned char *r, unsigned char *g, unsigned char *b) {
    long long pen = x0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p) {
        const GvGlyph *gl = gv_ttf_glyph(cache, *p);
        long long x = pen + gl->x_offset, y = y0 + gl->y_offset;
        pen += gl->advance;
        if (gl->width == 0 || x >= w || y >= h || x + gl->width <= 0 || y + gl->height <= 0) continue;
        gl = gv_ttf_glyph_inked(cache, *p);
        if (gl->present)
            gv_rgb_mask_blit(gl->width, gl->height, gl->bitmap, int(x), int(y), w, h, r, g, b);
    }
}

// The part of a w x h box at (x0, y0) that can show: on the canvas and, when clipping is on,
// inside the clip rectangle. False when nothing of it shows.
bool text_box_visible(const GvCanvasRec *rec, int x0, int y0, int w, int h, int *bx, int *by,
                      int *bw, int *bh) {
    using L = long long;
    L xa = std::max<L>(x0, 0), xb = std::min<L>(L(x0) + w, rec->width);
    L ya = std::max<L>(y0, 0), yb = std::min<L>(L(y0) + h, rec->height);
    if (rec->clip_mode == GV_CLIP_RECT) {
        xa = std::max<L>(xa, rec->clip_xmin), xb = std::min<L>(xb, L(rec->clip_xmax) + 1);
        ya = std::max<L>(ya, rec->clip_ymin), yb = std::min<L>(yb, L(rec->clip_ymax) + 1);
    }
    if (xa >= xb || ya >= yb) return false;
    *bx = int(xa), *by = int(ya), *bw = int(xb - xa), *bh = int(yb - ya);
    return true;
}

}  // namespace

void gv_rgb_mask_blit(int mw, int mh, const unsigned char *mask, int x, int y, int w, int h,
                      unsigned char *r, unsigned char *g, unsigned char *b) {
    if (x >= w || y >= h || x + mw < 0 || y + mh < 0) return;
    GvCanvasRec *rec = gv_sim_active();
    GvColor fg = rec->fg_color;
    const unsigned char comp[3] = {(unsigned char)(fg >> 16), (unsigned char)(fg >> 8),
                                   (unsigned char)fg};
    int c0 = std::max(0, -x), c1 = std::min(mw, w - x);
    int r0 = std::max(0, -y), r1 = std::min(mh, h - y);
    gv_rgb_by_mode(rec->combine_mode, [&](auto op) {
        for (int row = r0; row < r1; ++row) {
            const unsigned char *m = mask + size_t(row) * size_t((mw + 7) / 8);
            size_t off = size_t(y + row) * w + size_t(x);
            for (int c = c0; c < c1; ++c) {
                if (!(m[c >> 3] & (0x80 >> (c & 7)))) continue;
                r[off + c] = op(r[off + c], comp[0]);
                g[off + c] = op(g[off + c], comp[1]);
                b[off + c] = op(b[off + c], comp[2]);
            }
        }
    });
}

void gv_rgb_text(int x, int y, const char *text) {
    GvRgbData *d = gv_rgb_current();
    GvGlyphCache *cache = font_cache();
    if (!d || !cache || !text) return;
    GvCanvasRec *rec = d->canvas;
    if ((rec->sim_bits & GV_SIM_CLIP_RECT) && rec->clip_mode == GV_CLIP_RECT &&
        !gv_text_clip_check(x, y, text))
        return;
    int w = 0, h = 0, x0, y0;
    gv_sim_ttf_text_extent(text, &w, &h);
    gv_sim_text_origin(&x0, &y0, x, y, w);
    if (rec->bg_opacity == GV_BG_OPAQUE && w > 0 && h > 0) {
        GvColor fg = rec->fg_color;
        rec->fg_color = rec->bg_color;
        for (int row = y0; row < y0 + h; ++row) rec->sim->span_solid(x0, row, x0 + w - 1, row);
        rec->fg_color = fg;
    }
    glyphs_blit(cache, text, x0, y0, d->width, d->height, d->red, d->green, d->blue);
}

void gv_sim_text(int x, int y, const char *text) {
    GvCanvasRec *rec = gv_sim_active();
    GvGlyphCache *cache = font_cache();
    if (!cache || !text) return;
    int w = 0, h = 0, x0, y0;
    gv_sim_ttf_text_extent(text, &w, &h);
    gv_sim_text_origin(&x0, &y0, x, y, w);
    // The planes hold only what can show: a huge face's box may be far larger than the canvas.
    int bx, by, bw, bh;
    if (!text_box_visible(rec, x0, y0, w, h, &bx, &by, &bw, &bh)) return;
    int n = gv_cell_count(bw, bh);
    if (n < 0) return;
    auto *planes = static_cast<unsigned char *>(std::malloc(size_t(n) * 3));
    if (!planes) return;
    unsigned char *r = planes, *g = planes + n, *b = planes + 2 * size_t(n);
    if (rec->bg_opacity == GV_BG_TRANSPARENT && rec->slots.read_rgb_image) {
        rec->slots.read_rgb_image(r, g, b, bx, by, bw, bh);
    } else {
        std::memset(r, (unsigned char)(rec->bg_color >> 16), size_t(n));
        std::memset(g, (unsigned char)(rec->bg_color >> 8), size_t(n));
        std::memset(b, (unsigned char)rec->bg_color, size_t(n));
    }
    int mode = rec->combine_mode;
    rec->combine_mode = GV_COMBINE_REPLACE;
    glyphs_blit(cache, text, (long long)x0 - bx, (long long)y0 - by, bw, bh, r, g, b);
    rec->combine_mode = mode;
    rec->slots.draw_rgb_image(bw, bh, r, g, b, bx, by, bw, bh, 0, bw - 1, 0, bh - 1);
    std::free(planes);
}
