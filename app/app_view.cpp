// The canvases' callbacks: each makes its canvas's context current around the drawing of its
// view and shows it.
#include "app/app_view.h"

#include "app/app_draw.h"
#include "zan/controls/zan_glcanvas.h"
#include "zan/win/zan_win.h"

int app_left_repaint_cb(ZanElement *canvas) {
    zan_glcanvas_make_current(canvas);
    app_left_draw();
    zan_glcanvas_swap_buffers(canvas);
    return ZAN_CB_DEFAULT;
}

int app_right_repaint_cb(ZanElement *canvas) {
    zan_glcanvas_make_current(canvas);
    app_right_draw();
    zan_glcanvas_swap_buffers(canvas);
    return ZAN_CB_DEFAULT;
}

int app_resize_cb(ZanElement *canvas, int width, int height) {
    zan_glcanvas_make_current(canvas);
    app_viewport_set(width, height);
    return ZAN_CB_DEFAULT;
}
