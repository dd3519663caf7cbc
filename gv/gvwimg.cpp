// The off-screen image driver: a canvas drawing into the memory DC of an off-screen image
// that another GDI-based canvas made.
#include "gv/gvwdrv.h"
#include "gv/gvwin.h"

#include <cstdlib>

// The context pairs this driver's create and init functions; its first member is an unexplained
// constant, and its last two members are left null.
static GvDriverContext gv_offimage_context = {0xFFF7FEB2u, gv_offimage_driver_create,
                                              gv_offimage_driver_init, nullptr, nullptr};
static GvDriverContext *gv_offimage_cell = &gv_offimage_context;

// When the alternative table is switched on and its entry 1 is set, that entry is returned;
// otherwise the address of the cell holding this file's context.
GvContextCell gv_offimage_driver_get() {
    GvContextCell alt = gv_altctx_get(1);
    return gv_altctx_use(-1) && alt ? alt : &gv_offimage_cell;
}

// Nothing is made when the image or its GDI image is missing, or when the GDI data cannot be
// allocated; in that case the canvas keeps its fields unchanged.
void gv_offimage_driver_create(GvCanvasRec *rec, void *data) {
    auto *image = static_cast<GvOffImage *>(data);
    if (!image || !image->driver_image) return;
    auto *gi = static_cast<GvGdiImage *>(image->driver_image);
    GvGdiData *d = gv_gdi_create(rec, nullptr, gi->dc, GV_GDI_BITMAP);
    if (!d) return;
    rec->width = gi->width;
    rec->height = gi->height;
    rec->width_mm = gi->width_mm;
    rec->height_mm = gi->height_mm;
    rec->bpp = gi->bpp;
    rec->xres = gi->xres;
    rec->yres = gi->yres;
    // The clip polygon spans the whole image with inclusive corners: a 640 by 480 image gives
    // (0,0), (639,0), (639,479) and (0,479).
    int w = gi->width - 1, h = gi->height - 1;
    d->clip_poly[0] = {0, 0};
    d->clip_poly[1] = {w, 0};
    d->clip_poly[2] = {w, h};
    d->clip_poly[3] = {0, h};
}

void gv_offimage_driver_init(GvCanvasRec *rec) {
    gv_gdi_init(rec);
    // The base release is replaced so that killing the canvas also frees the data.
    rec->slots.release = gv_offimage_driver_kill;
}

void gv_offimage_driver_kill(void *data) {
    gv_gdi_kill(data);
    // gv_gdi_kill releases the GDI objects but not the block from gv_gdi_create, so it is freed
    // here; the image's DC is left to the image.
    free(data);
}
