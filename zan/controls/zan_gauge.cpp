// The gauge "gauge": class, attributes and drawing.
#include "zan/controls/zan_gauge.h"

#include "zan/controls/zan_ctl_buffer.h"
#include "zan/controls/zan_ctl_class.h"
#include "zan/controls/zan_ctl_draw.h"
#include "zan/win/zan_win_font.h"
#include "zan/zan_attr.h"
#include "zan/zan_class.h"
#include "zan/zan_element.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The attribute under which zan_ctl_canvas_new stores the record pointer; the lookup, destroy and
// create steps all use this one name.
static const char zan_gauge_data_name[] = "GAUGE_DATA";

// NULL when the element has no record, so every callback and attribute handler checks the result
// before use and falls back to the base handlers or to ZAN_CB_DEFAULT.
static ZanGaugeData *zan_gauge_data(ZanElement *element) {
    return zan_ctl_record_get<ZanGaugeData>(element, zan_gauge_data_name);
}

// Runs after each of VALUE, MIN and MAX is set, so the value is pulled back into the range as it
// stands at that moment; for example, with MIN 0 and MAX 1, a VALUE of "1.5" is stored as 1.
static void zan_gauge_clamp(ZanGaugeData *data) {
    if (data->value > data->max)
        data->value = data->max;
    else if (data->value < data->min)
        data->value = data->min;
}

// An empty range has no fraction: the bar stays empty and the percentage 0.
static double zan_gauge_fraction(const ZanGaugeData *data) {
    // Guards the division below: with MIN equal to MAX the gauge shows an empty bar and "0.0%".
    if (data->max == data->min) return 0;
    return (data->value - data->min) / (data->max - data->min);
}

// Rounds to the nearest pixel; with d 3, s 174 and a fraction of 0.25, the end is 3 + (int)(43.5 +
// 0.5) = 47.
int zan_gauge_bar_end(const ZanGaugeData *data, int d, int s) {
    return d + (int)(s * zan_gauge_fraction(data) + 0.5);
}

// split is the bar's end. The text is centred on the canvas; any part over the filled bar is drawn
// in the background colour and any part over the empty area in the bar colour. The percentage goes
// into a static buffer, e.g. "25.0%" for a fraction of 0.25.
static void zan_gauge_text_draw(ZanGaugeData *data, int split) {
    static char percent[32];
    const char *text = data->text;
    if (!text) {
        snprintf(percent, sizeof percent, "%.1f%%", zan_gauge_fraction(data) * 100);
        text = percent;
    }
    if (data->font) gv_font_desc_set(data->font);
    gv_text_align_set(GV_ALIGN_CENTER);
    gv_bg_opacity_set(GV_BG_TRANSPARENT);
    int x = (int)(data->width * 0.5), y = (int)(data->height * 0.5);
    int xmin, xmax, ymin, ymax;
    gv_text_box_get(x, y, text, &xmin, &xmax, &ymin, &ymax);
    auto draw = [&](GvColor color) {
        gv_fg_color_set(color);
        gv_text_draw(x, y, text);
    };
    // The bar ends left of the text box, so all of the text lies over the empty area; past xmax,
    // all of it lies over the bar.
    if (split < xmin) {
        draw(data->bar);
    } else if (split > xmax) {
        draw(data->background);
    } else {
        // The bar's end crosses the text, so each side is drawn with a clip rectangle in its own
        // colour. Clipping is turned off again so later drawing is not cut.
        gv_clip_mode_set(GV_CLIP_RECT);
        gv_clip_rect_set(xmin, split, ymin, ymax);
        draw(data->background);
        gv_clip_rect_set(split, xmax, ymin, ymax);
        draw(data->bar);
        gv_clip_mode_set(GV_CLIP_OFF);
    }
}

static void zan_gauge_draw(ZanGaugeData *data) {
    int w = data->width, h = data->height;
    zan_ctl_box_sunken_draw(0, 0, w - 1, h - 1, data->light, data->mid, data->dark);
    // Worked sizes: width 180, height 20, margin 1 give d 3, xe 176, s 174 and top 16, the inner
    // area inside the 2-pixel sunken frame and the margin.
    int d = data->margin + 2, xe = w - 1 - d, top = h - 1 - d;
    int s = xe - d + 1;
    gv_fg_color_set(data->bar);
    if (!data->dashed) {
        int end = zan_gauge_bar_end(data, d, s);
        // At the minimum no fill is drawn at all, while the text is still placed against end.
        if (data->value != data->min) gv_box_fill(d, end, d, top);
        if (data->show_text) zan_gauge_text_draw(data, end);
    } else {
        // The dashed form has no text; block offsets are relative to d.
        zan_gauge_blocks(data, s, [&](int x1, int x2) { gv_box_fill(d + x1, d + x2, d, top); });
    }
}

void zan_gauge_redraw(ZanElement *element, ZanGaugeData *data) {
    // Nothing is drawn until the map callback has made both canvases.
    if (!data->window_canvas || !data->buffer_canvas) return;
    // The colours are read again at every redraw, so a changed BGCOLOR or FGCOLOR shows at the
    // next one.
    data->background = zan_ctl_color_encode(zan_ctl_bgcolor_get(element));
    zan_ctl_colors_3d(data->background, &data->light, &data->mid, &data->dark);
    data->bar = zan_ctl_color_encode(zan_attr_get(element, "FGCOLOR"));
    zan_ctl_buffer_redraw(element, data, data->background, false, [data] { zan_gauge_draw(data); });
}

static int zan_gauge_map_cb(ZanElement *element) {
    ZanGaugeData *data = zan_gauge_data(element);
    // Makes the canvases once, at the first map; later sizing is left to the resize callback.
    if (data && !data->window_canvas) zan_ctl_canvases_resize(element, data);
    return ZAN_CB_DEFAULT;
}

static int zan_gauge_resize_cb(ZanElement *element, int, int) {
    ZanGaugeData *data = zan_gauge_data(element);
    // A resize before mapping is ignored, because there is no window canvas to size against yet.
    if (data && data->window_canvas) zan_ctl_canvases_resize(element, data);
    return ZAN_CB_DEFAULT;
}

static int zan_gauge_redraw_cb(ZanElement *element) {
    ZanGaugeData *data = zan_gauge_data(element);
    if (!data || !data->window_canvas) return ZAN_CB_DEFAULT;
    // The off-screen image is made lazily, on the first ACTION after mapping, if resizing has not
    // made it yet.
    if (!data->buffer_image) zan_ctl_canvases_resize(element, data);
    zan_gauge_redraw(element, data);
    return ZAN_CB_DEFAULT;
}

// "YES" and "NO" exactly; other texts leave the flag.
static void zan_gauge_flag_set(int *flag, const char *value) {
    if (value && strcmp(value, "YES") == 0) *flag = 1;
    if (value && strcmp(value, "NO") == 0) *flag = 0;
}

// Each attribute handled here is stored and redrawn at once and returns 0. A NULL value resets
// VALUE and MIN to 0, MAX to 1 and MARGIN to 1. Any other name goes to the base handler.
static int zan_gauge_setattr(ZanElement *element, const char *name, const char *value) {
    ZanGaugeData *data = zan_gauge_data(element);
    if (!data) return zan_base_setattr(element, name, value);
    if (strcmp(name, "VALUE") == 0) {
        data->value = value ? strtod(value, nullptr) : 0;
        zan_gauge_clamp(data);
    } else if (strcmp(name, "MIN") == 0) {
        data->min = value ? strtod(value, nullptr) : 0;
        zan_gauge_clamp(data);
    } else if (strcmp(name, "MAX") == 0) {
        data->max = value ? strtod(value, nullptr) : 1;
        zan_gauge_clamp(data);
    } else if (strcmp(name, "SHOW_TEXT") == 0) {
        zan_gauge_flag_set(&data->show_text, value);
    } else if (strcmp(name, "DASHED") == 0) {
        zan_gauge_flag_set(&data->dashed, value);
    } else if (strcmp(name, "MARGIN") == 0) {
        data->margin = value ? atoi(value) : 1;
    } else if (strcmp(name, "TEXT") == 0) {
        zan_ctl_text_set(&data->text, value);
    } else if (strcmp(name, "FONT") == 0) {
        // A name the font table cannot map leaves the current font unchanged.
        const char *mapped = value ? zan_win_font_map(value) : nullptr;
        if (mapped) zan_ctl_text_set(&data->font, mapped);
    } else if (strcmp(name, "WIN_FONT") == 0) {
        zan_ctl_text_set(&data->font, value);
    } else {
        return zan_base_setattr(element, name, value);
    }
    zan_gauge_redraw(element, data);
    return 0;
}

static const char *zan_gauge_getattr(ZanElement *element, const char *name) {
    ZanGaugeData *data = zan_gauge_data(element);
    if (!data) return zan_base_getattr(element, name);
    // The returned text is overwritten by the next call for VALUE or MARGIN. MIN, MAX, FONT and
    // the colours are answered by the base handler.
    static char number[320];
    if (strcmp(name, "VALUE") == 0) {
        snprintf(number, sizeof number, "%g", data->value);
        return number;
    }
    if (strcmp(name, "MARGIN") == 0) {
        snprintf(number, sizeof number, "%d", data->margin);
        return number;
    }
    if (strcmp(name, "SHOW_TEXT") == 0) return data->show_text ? "YES" : "NO";
    if (strcmp(name, "DASHED") == 0) return data->dashed ? "YES" : "NO";
    if (strcmp(name, "TEXT") == 0) return data->text;
    return zan_base_getattr(element, name);
}

static const ZanCtlCallback zan_gauge_callbacks[] = {
    {"RESIZE_CB", "zangaugeresize", zan_ctl_callback<zan_gauge_resize_cb>()},
    {"MAP_CB", "zangaugemap", zan_ctl_callback<zan_gauge_map_cb>()},
    {"ACTION", "zangaugeredraw", zan_ctl_callback<zan_gauge_redraw_cb>()},
};

// The two owned strings are freed by the lambda.
static int zan_gauge_destroy(ZanElement *element) {
    return zan_ctl_buffered_destroy<ZanGaugeData>(element, zan_gauge_data_name,
                                                  [](ZanGaugeData *data) {
                                                      free(data->text);
                                                      free(data->font);
                                                  });
}

static ZanElement *zan_gauge_create(ZanClassRec *, void **) {
    ZanGaugeData *data;
    ZanElement *canvas = zan_ctl_canvas_new(nullptr, zan_gauge_data_name, &data);
    if (!canvas) return nullptr;
    // The other fields start at zero from zan_ctl_canvas_new, so the range is [0, 1] and the value
    // 0.
    data->max = 1;
    data->show_text = 1;
    data->margin = 1;
    data->background = data->mid = 0xC0C0C0;
    data->bar = gv_color_encode(64, 96, 192);
    data->light = 0xFFFFFF;
    data->dark = 0x808080;
    zan_ctl_callbacks_set(canvas, zan_gauge_callbacks);
    // Defaults stored in the element's environment; the application can override them after
    // creation.
    for (const char *name : {"EXPAND", "BORDER", "SCROLLBAR"}) zan_env_set(canvas, name, "NO");
    zan_env_set(canvas, "FGCOLOR", "64 96 192");
    zan_env_set(canvas, "SIZE", "180x20");
    return canvas;
}

static constexpr ZanCtlMethods zan_gauge_methods = {
    .create = zan_gauge_create, .destroy = zan_gauge_destroy, .setattr = zan_gauge_setattr,
    .getattr = zan_gauge_getattr};

void zan_gauge_class_open() {
    zan_ctl_class_open<zan_gauge_methods>("gauge", nullptr);
}

ZanElement *zan_gauge_new() { return zan_element_new("gauge"); }
