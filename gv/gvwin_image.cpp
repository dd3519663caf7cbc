// The GDI base driver's image slots: client images put through DIBs, canvas areas read
// back, and off-screen images in memory DCs.
#include "gv/gvwin.h"

#include <cstdlib>

#include "gv/gvwin_dib.h"

// Visible target (xd, yd, wd, hd) and source window (xs, ys, ws, hs) of an image put.
struct GvGdiPut {
    int xd, yd, wd, hd, xs, ys, ws, hs;
};

static bool gv_gdi_put_clip(int x, int y, int w, int h, int xmin, int xmax, int ymin, int ymax,
                            GvGdiPut *p) {
    GvCanvasRec *c = gv_gdi_active_get()->canvas;
    // Clips the columns and then the rows against the canvas with gv_zoom_clip, mapping the source
    // window onto the target. It returns false when either axis is wholly outside or the source
    // window comes out empty.
    if (!gv_zoom_clip(c->width, x, w, &p->xd, &p->wd, xmin, xmax - xmin + 1, &p->xs, &p->ws, 1))
        return false;
    // For a positive h, y is the bottom row of the target: y = 99 with h = 20 puts the top at row
    // 80.
    int top = h > 0 ? y - h + 1 : y - h - 1;
    if (!gv_zoom_clip(c->height, top, h, &p->yd, &p->hd, ymin, ymax - ymin + 1, &p->ys, &p->hs, 0))
        return false;
    return p->ws > 0 && p->hs > 0;
}

// Clips the put and lays out the source window's DIB in the driver's buffer.
static bool gv_gdi_put_prepare(int x, int y, int w, int h, int xmin, int xmax, int ymin,
                               int ymax, int indexed, GvGdiPut *p, GvDib *dib) {
    GvGdiData *d = gv_gdi_active_get();
    if (!gv_gdi_put_clip(x, y, w, h, xmin, xmax, ymin, ymax, p)) return false;
    *dib = {};
    // The DIB has the source window's size, not the target's; StretchDIBits scales it to the
    // target. It lives in the driver's reusable buffer, so nothing is freed after the put.
    dib->width = p->ws;
    dib->height = p->hs;
    dib->indexed = indexed;
    return gv_dib_alloc_cached(dib, &d->dib_buffer, &d->dib_size) != 0;
}

static void gv_gdi_put_dib(const GvGdiPut &p, const GvDib &dib) {
    GvGdiData *d = gv_gdi_active_get();
    // The whole DIB (ws by hs) is stretched onto the visible target (wd by hd) with the driver's
    // raster operation.
    StretchDIBits(d->dc, p.xd, p.yd, p.wd, p.hd, 0, 0, p.ws, p.hs, dib.bits, dib.info,
                  DIB_RGB_COLORS, d->blit_rop);
}

void gv_gdi_image_rgb_put(int iw, int ih, const unsigned char *r, const unsigned char *g,
                          const unsigned char *b, int x, int y, int w, int h, int xmin, int xmax,
                          int ymin, int ymax) {
    GvGdiPut p;
    GvDib dib;
    if (!gv_gdi_put_prepare(x, y, w, h, xmin, xmax, ymin, ymax, 0, &p, &dib)) return;
    // The window that starts at (xs, ys) in the iw-wide planes is written into the DIB as 24-bit
    // rows.
    gv_dib_from_rgb_region(&dib, r, g, b, p.xs, p.ys, iw);
    gv_gdi_put_dib(p, dib);
}

void gv_gdi_image_map_put(int iw, int ih, const unsigned char *index, const GvColor *colors,
                          int x, int y, int w, int h, int xmin, int xmax, int ymin, int ymax) {
    GvGdiPut p;
    GvDib dib;
    if (!gv_gdi_put_prepare(x, y, w, h, xmin, xmax, ymin, ymax, 1, &p, &dib)) return;
    // This path writes an 8-bit DIB whose palette comes from colors.
    gv_dib_from_map_region(&dib, index, colors, p.xs, p.ys, iw);
    gv_gdi_put_dib(p, dib);
}

// The canvas area (x, top, w, h) as a 24-bit bottom-up DIB; false when it cannot be had.
static bool gv_gdi_area_read(int x, int top, int w, int h, GvDib *dib) {
    GvGdiData *d = gv_gdi_active_get();
    dib->width = w;
    dib->height = h;
    dib->indexed = 0;
    GvGdiTile tile;
    // The area is copied into a memory bitmap through a tile DC, and that DC is released before
    // the bitmap's pixels are read as 24-bit rows.
    if (!gv_gdi_tile_make(w, h, &tile)) return false;
    BitBlt(tile.dc, 0, 0, w, h, d->dc, x, top, SRCCOPY);
    // GetDIBits wants the bitmap out of any DC.
    SelectObject(tile.dc, tile.old_bitmap);
    tile.old_bitmap = nullptr;
    DeleteDC(tile.dc);
    tile.dc = nullptr;
    bool ok = false;
    if (gv_dib_alloc(dib)) {
        ok = GetDIBits(d->dc, tile.bitmap, 0, h, dib->bits, dib->info, DIB_RGB_COLORS) != 0;
        // If the read fails, the DIB's memory is freed here, so on false the caller has nothing to
        // free.
        if (!ok) gv_dib_free(dib);
    }
    gv_gdi_tile_free(&tile);
    return ok;
}

void gv_gdi_image_rgba_put(int iw, int ih, const unsigned char *r, const unsigned char *g,
                           const unsigned char *b, const unsigned char *a, int x, int y, int w,
                           int h, int xmin, int xmax, int ymin, int ymax) {
    GvGdiData *d = gv_gdi_active_get();
    GvGdiPut p;
    if (!gv_gdi_put_clip(x, y, w, h, xmin, xmax, ymin, ymax, &p)) return;
    GvDib dib = {};
    // Blending needs the pixels already under the image. The visible target area is read, the
    // clipped source window is blended into it, and the result is written back at the same size.
    if (!gv_gdi_area_read(p.xd, p.yd, p.wd, p.hd, &dib)) return;
    gv_dib_blend_rgba_region(&dib, r, g, b, a, iw, ih, p.xs, p.ys, p.ws, p.hs);
    StretchDIBits(d->dc, p.xd, p.yd, p.wd, p.hd, 0, 0, p.wd, p.hd, dib.bits, dib.info,
                  DIB_RGB_COLORS, d->blit_rop);
    gv_dib_free(&dib);
}

void gv_gdi_image_rgb_get(unsigned char *r, unsigned char *g, unsigned char *b, int x, int y,
                          int w, int h) {
    GvDib dib = {};
    // y is the bottom row, so the area read spans rows y - h + 1 to y.
    if (!gv_gdi_area_read(x, y - h + 1, w, h, &dib)) return;
    gv_dib_to_rgb(&dib, r, g, b);
    gv_dib_free(&dib);
}

void *gv_gdi_offimage_create(int w, int h) {
    GvGdiData *d = gv_gdi_active_get();
    GvCanvasRec *c = d->canvas;
    auto *image = static_cast<GvGdiImage *>(calloc(1, sizeof(GvGdiImage)));
    GvGdiTile tile;
    // If the record or the tile cannot be made, null is returned and the record is freed. A new
    // image starts white and takes the canvas's resolution and depth.
    if (!image || !gv_gdi_tile_make(w, h, &tile)) {
        free(image);
        return nullptr;
    }
    image->dc = tile.dc;
    image->bitmap = tile.bitmap;
    image->old_bitmap = tile.old_bitmap;
    PatBlt(tile.dc, 0, 0, w, h, WHITENESS);
    image->width = w;
    image->height = h;
    image->xres = c->xres;
    image->yres = c->yres;
    image->width_mm = w / c->xres;
    image->height_mm = h / c->yres;
    image->bpp = c->bpp;
    return image;
}

void gv_gdi_offimage_get(void *data, int x, int y) {
    GvGdiData *d = gv_gdi_active_get();
    auto *image = static_cast<GvGdiImage *>(data);
    // The image is filled from the canvas area whose bottom row is y.
    BitBlt(image->dc, 0, 0, image->width, image->height, d->dc, x, y - image->height + 1, SRCCOPY);
}

void gv_gdi_offimage_put(void *data, int x, int y, int xmin, int xmax, int ymin, int ymax) {
    GvGdiData *d = gv_gdi_active_get();
    auto *image = static_cast<GvGdiImage *>(data);
    int width = xmax - xmin + 1, height = ymax - ymin + 1;
    // Source rows count from the image's bottom. With height 100, ymin 0 and ymax 9, src_top is
    // 90, so the bottom ten rows go to canvas rows y - 9 to y.
    int top = y - (ymax - ymin), src_top = image->height - ymax - 1;
    // Platform 2 uses the parallelogram or mask blits when they are set up; every other case uses
    // a plain BitBlt with the raster operation.
    if (gv_gdi_platform_get() == 2 && d->use_image_points) {
        PlgBlt(d->dc, d->image_points, image->dc, xmin, src_top, width, height, d->image_mask, 0, 0);
    } else if (gv_gdi_platform_get() == 2 && d->image_mask) {
        MaskBlt(d->dc, x, top, width, height, image->dc, xmin, src_top, d->image_mask, 0, 0,
                d->blit_rop | 0xAA000000);
    } else {
        BitBlt(d->dc, x, top, width, height, image->dc, xmin, src_top, d->blit_rop);
    }
}

void gv_gdi_offimage_kill(void *data) {
    auto *image = static_cast<GvGdiImage *>(data);
    // A tile record is rebuilt from the image so gv_gdi_tile_free releases its DC and bitmap; then
    // the record itself is freed.
    GvGdiTile tile = {image->dc, image->old_bitmap, image->bitmap};
    gv_gdi_tile_free(&tile);
    free(image);
}
