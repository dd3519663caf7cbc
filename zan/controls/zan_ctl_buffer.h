// The off-screen buffer every drawn control paints through: a drawing canvas on the element's
// window, an off-screen image of the window's size and a drawing canvas on it. A record using
// it has the fields width, height, buffer_image, buffer_canvas and window_canvas.
#pragma once

#include "gv/gv.h"
#include "zan/controls/zan_ctl_class.h"
#include "zan/controls/zan_ctl_draw.h"

// The canvas that was active before, unless it is one that went.
inline void zan_ctl_reactivate(GvCanvasHandle kept, GvCanvasHandle gone, GvCanvasHandle gone_too) {
    if (kept && kept != gone && kept != gone_too) gv_canvas_activate(kept);
}

template <class T>
void zan_ctl_buffer_kill(T *data) {
    gv_canvas_kill(data->buffer_canvas);
    data->buffer_canvas = nullptr;
    if (data->buffer_image) gv_offimage_kill(data->buffer_image);
    data->buffer_image = nullptr;
}

// Creates the window canvas the first time, then the buffer image and canvas at the window's
// present size; the active drawing canvas is left as it was.
template <class T>
void zan_ctl_canvases_resize(ZanElement *element, T *data) {
    GvCanvasHandle kept = gv_canvas_active_get();
    if (!data->window_canvas) data->window_canvas = gv_canvas_create(gv_zan_driver_get(), element);
    if (!data->window_canvas) return;
    gv_canvas_activate(data->window_canvas);
    gv_canvas_size_get(&data->width, &data->height, nullptr, nullptr);
    GvCanvasHandle old_buffer = data->buffer_canvas;
    zan_ctl_buffer_kill(data);
    data->buffer_image = gv_offimage_create(data->width, data->height);
    if (data->buffer_image)
        data->buffer_canvas = gv_canvas_create(gv_offimage_driver_get(), data->buffer_image);
    zan_ctl_reactivate(kept, old_buffer, nullptr);
}

// Kills the buffer canvas, the buffer image and the window canvas.
template <class T>
void zan_ctl_canvases_kill(T *data) {
    GvCanvasHandle kept = gv_canvas_active_get();
    GvCanvasHandle buffer = data->buffer_canvas, window = data->window_canvas;
    gv_canvas_activate(window);
    zan_ctl_buffer_kill(data);
    zan_ctl_reactivate(kept, buffer, window);
    gv_canvas_kill(window);
    data->window_canvas = nullptr;
}

// Draws into the buffer image with draw(), cleared to the background first, copies it to the
// window and, when focused, draws the focus rectangle round the whole; nothing without both
// canvases. The active canvas is left as it was.
template <class T, class Draw>
void zan_ctl_buffer_redraw(ZanElement *element, T *data, GvColor background, bool focus,
                           Draw draw) {
    if (!data->window_canvas || !data->buffer_canvas) return;
    GvCanvasHandle kept = gv_canvas_active_get();
    gv_canvas_activate(data->buffer_canvas);
    gv_bg_color_set(background);
    gv_canvas_clear();
    draw();
    gv_canvas_activate(data->window_canvas);
    gv_offimage_put_rect(data->buffer_image, 0, 0, 0, 0, 0, 0);
    if (focus) zan_ctl_focus_rect_draw(element, 0, 0, data->width - 1, data->height - 1);
    if (kept) gv_canvas_activate(kept);
}

// DESTROY of a control drawn through the buffer: its canvases (there once it was mapped), what
// release frees, then the record.
template <class T, class Release>
int zan_ctl_buffered_destroy(ZanElement *element, const char *name, Release release) {
    return zan_ctl_record_destroy<T>(element, name, [&](T *data) {
        if (data->window_canvas) zan_ctl_canvases_kill(data);
        release(data);
    });
}

// GETFOCUS_CB (Gained) and KILLFOCUS_CB of a drawn control whose record, found by Get, has the
// fields focus and active: an inactive control refuses the focus, and Redraw shows the change.
template <bool Gained, auto Get, auto Redraw>
int zan_ctl_focus_cb(ZanElement *element) {
    auto *data = Get(element);
    if (!data) return ZAN_CB_DEFAULT;
    if (Gained && !data->active) return ZAN_CB_REFUSE;
    data->focus = Gained;
    Redraw(element, data);
    return ZAN_CB_DEFAULT;
}
