// Drawing the valuator: groove, ticks and handle in the 3-D colours of its background, drawn
// into an off-screen image and copied to the window in one piece, so it never flickers.
#include "zan/controls/zan_val_draw.h"

#include "zan/controls/zan_ctl_buffer.h"
#include "zan/controls/zan_ctl_draw.h"

void zan_val_clamp(ZanValuatorData *data) {
    if (data->value > data->max)
        data->value = data->max;
    else if (data->value < data->min)
        data->value = data->min;
}

int zan_val_handle_position(const ZanValuatorData *data, int length) {
    double fraction = 0;
    if (data->max != data->min) fraction = (data->value - data->min) / (data->max - data->min);
    // Only a NaN fails both: it must not reach the integer conversion.
    if (!(fraction >= 0)) fraction = 0;
    if (fraction > 1) fraction = 1;
    return (int)((length - 26) * fraction + 13);
}

// The value at a distance from the track's start, over a track of span pixels.
static void zan_val_pick(ZanElement *element, ZanValuatorData *data, int distance, int span) {
    double range = data->max - data->min;
    data->value = span > 0 ? data->min + range * distance / span : data->min;
    zan_val_clamp(data);
    zan_val_redraw(element, data);
}

void zan_val_pick_horizontal(ZanElement *element, ZanValuatorData *data, int x, int) {
    zan_val_pick(element, data, x - 12, data->width - 24);
}

void zan_val_pick_vertical(ZanElement *element, ZanValuatorData *data, int, int y) {
    zan_val_pick(element, data, (data->height - 1 - y) - 12, data->height - 24);
}

// The tick positions along a track of the given length: n - 1 spread from 13, the last at
// length - 13.
template <class Draw>
static void zan_val_ticks(const ZanValuatorData *data, int length, Draw draw) {
    int n = data->ticks;
    if (n <= 2) return;
    for (int i = 0; i <= n - 2; i++) draw(i * (length - 26) / (n - 1) + 13);
    draw(length - 13);
}

void zan_val_draw_horizontal(ZanValuatorData *data) {
    int w = data->width, h = data->height;
    int d = (h - 4) / 2;
    zan_ctl_box_sunken_draw(12, d, w - 12, d + 3, data->light, data->mid, data->dark);
    zan_val_ticks(data, w, [&](int x) {
        zan_ctl_mark_vertical_draw(x, 1, 4, data->light, data->dark);
        zan_ctl_mark_vertical_draw(x, h - 5, h - 2, data->light, data->dark);
    });
    int p = zan_val_handle_position(data, w), q = (h - 16) / 2;
    zan_ctl_box_raised_draw(p - 12, q, p + 11, q + 15, data->light, data->mid, data->dark);
    gv_fg_color_set(data->background);
    gv_box_fill(p - 11, p + 9, q + 1, q + 13);
    zan_ctl_mark_vertical_draw(p, q + 3, q + 13, data->light, data->dark);
}

void zan_val_draw_vertical(ZanValuatorData *data) {
    int w = data->width, h = data->height;
    int d = (w - 4) / 2;
    zan_ctl_box_sunken_draw(d, 12, d + 3, h - 12, data->light, data->mid, data->dark);
    zan_val_ticks(data, h, [&](int y) {
        zan_ctl_mark_horizontal_draw(1, 4, y, data->light, data->dark);
        zan_ctl_mark_horizontal_draw(w - 5, w - 2, y, data->light, data->dark);
    });
    int p = zan_val_handle_position(data, h), q = (w - 16) / 2;
    zan_ctl_box_raised_draw(q, p - 12, q + 15, p + 11, data->light, data->mid, data->dark);
    gv_fg_color_set(data->background);
    gv_box_fill(q + 1, q + 13, p - 10, p + 10);
    zan_ctl_mark_horizontal_draw(q + 2, q + 12, p, data->light, data->dark);
}

void zan_val_redraw(ZanElement *element, ZanValuatorData *data) {
    if (!data->window_canvas || !data->buffer_canvas) return;
    data->background = zan_ctl_color_encode(zan_ctl_bgcolor_get(element));
    zan_ctl_colors_3d(data->background, &data->light, &data->mid, &data->dark);
    if (!data->active) data->light = data->mid;
    zan_ctl_buffer_redraw(element, data, data->background, data->focus, [data] { data->draw(data); });
}
