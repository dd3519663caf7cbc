// The toolkit canvas driver: a canvas on the window of a mapped toolkit canvas element. The
// window's DC is held for the canvas's life; each activation re-reads the client size, so
// the canvas follows resizing.
#include "gv/gvwdrv.h"
#include "gv/gvwin.h"

#include <cstdlib>

#include "zan/zan_attr.h"

static GvDriverContext gv_zan_context = {0xFFF7FEB2u, gv_zan_driver_create, gv_zan_driver_init,
                                         nullptr, nullptr};
static GvDriverContext *gv_zan_cell = &gv_zan_context;

GvContextCell gv_zan_driver_get() {
    GvContextCell alt = gv_altctx_get(7);
    return gv_altctx_use(-1) && alt ? alt : &gv_zan_cell;
}

void gv_zan_driver_create(GvCanvasRec *rec, void *data) {
    auto *element = static_cast<ZanElement *>(data);
    HWND window = element ? (HWND)zan_attr_get(element, "WID") : nullptr;
    if (!window) return;
    HDC dc = GetDC(window);
    RECT client;
    GetClientRect(window, &client);
    if (!gv_gdi_create(rec, window, dc, GV_GDI_WINDOW)) {
        ReleaseDC(window, dc);
        return;
    }
    rec->width = client.right - client.left;
    rec->height = client.bottom - client.top;
    HDC screen = GetDC(nullptr);
    rec->bpp = GetDeviceCaps(screen, BITSPIXEL);
    rec->xres = GetDeviceCaps(screen, LOGPIXELSX) / 25.4;
    rec->yres = GetDeviceCaps(screen, LOGPIXELSY) / 25.4;
    ReleaseDC(nullptr, screen);
    rec->width_mm = rec->width / rec->xres;
    rec->height_mm = rec->height / rec->yres;
    // The element keeps the handle itself, not a copy.
    zan_attr_set(element, "_GV_CANVAS", reinterpret_cast<const char *>(rec->handle));
}

void gv_zan_driver_init(GvCanvasRec *rec) {
    gv_gdi_init(rec);
    rec->slots.release = gv_zan_kill;
    rec->slots.on_activate = gv_zan_activate;
    rec->slots.on_reactivate = gv_zan_size_update;
}

void gv_zan_kill(void *data) {
    auto *d = static_cast<GvGdiData *>(data);
    gv_gdi_kill(d);
    ReleaseDC(d->window, d->dc);
    free(d);
}

int gv_zan_activate(void *data) {
    gv_gdi_activate(data);
    return gv_zan_size_update();
}

int gv_zan_size_update() {
    GvGdiData *d = gv_gdi_active_get();
    if (!d) return 0;
    GvCanvasRec *rec = d->canvas;
    RECT client;
    GetClientRect(d->window, &client);
    rec->width = client.right - client.left;
    rec->height = client.bottom - client.top;
    rec->width_mm = rec->width / rec->xres;
    rec->height_mm = rec->height / rec->yres;
    // A window DC is a DC of the screen: asking it spares getting one for every activation.
    rec->bpp = GetDeviceCaps(d->dc, BITSPIXEL);
    return 0;
}
