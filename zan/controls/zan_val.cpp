// The valuator "val": class, attributes and input.
#include "zan/controls/zan_val.h"

#include "zan/controls/zan_ctl_buffer.h"
#include "zan/controls/zan_ctl_class.h"
#include "zan/controls/zan_val_draw.h"
#include "zan/zan_attr.h"
#include "zan/zan_class.h"
#include "zan/zan_element.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The key under which the record is stored on the canvas and found again.
static const char zan_val_data_name[] = "VALUATOR_DATA";

// Key codes of the toolkit.
enum {
    // Only these keys move the valuator; zan_val_key_step gives each its change.
    ZAN_VAL_K_HOME = 327,
    ZAN_VAL_K_UP = 328,
    ZAN_VAL_K_PGUP = 329,
    ZAN_VAL_K_LEFT = 331,
    ZAN_VAL_K_RIGHT = 333,
    ZAN_VAL_K_END = 335,
    ZAN_VAL_K_DOWN = 336,
    ZAN_VAL_K_PGDN = 337,
};

static ZanValuatorData *zan_val_data(ZanElement *element) {
    return zan_ctl_record_get<ZanValuatorData>(element, zan_val_data_name);
}

static double zan_val_number(const char *text, double unset) {
    // strtod reads the leading number, so "0.5" gives 0.5 and text without one gives 0; NULL, an
    // unset attribute, gives the caller's default.
    return text ? strtod(text, nullptr) : unset;
}

// Keys and wheel: a value within one step of the minimum becomes the minimum.
static void zan_val_snap(ZanValuatorData *data) {
    // The threshold is one step of the range: with min 0, max 10 and step 0.01, any value within
    // 0.1 of 0, on either side, becomes 0.
    double value = data->value - data->min;
    if ((value < 0 ? -value : value) < (data->max - data->min) * data->step)
        data->value = data->min;
}

static void zan_val_type_set(ZanElement *element, ZanValuatorData *data, const char *type) {
    // Any type but VERTICAL is horizontal; the default raster size turns with the orientation, and
    // draw and pick follow it.
    if (zan_text_is(type, "VERTICAL")) {
        zan_env_set(element, "TYPE", "VERTICAL");
        zan_env_set(element, "RASTERSIZE", "28x124");
        data->draw = zan_val_draw_vertical;
        data->pick = zan_val_pick_vertical;
    } else {
        zan_env_set(element, "TYPE", "HORIZONTAL");
        zan_env_set(element, "RASTERSIZE", "124x28");
        data->draw = zan_val_draw_horizontal;
        data->pick = zan_val_pick_horizontal;
    }
}

static int zan_val_setattr(ZanElement *element, const char *name, const char *value) {
    ZanValuatorData *data = zan_val_data(element);
    if (!data) return zan_base_setattr(element, name, value);
    // A NULL value restores the defaults: value and min 0, max 1, step 0.01, page step 0.1. VALUE,
    // MIN and MAX clamp at once; STEP and PAGESTEP are fractions of the range and are not clamped.
    if (strcmp(name, "VALUE") == 0) {
        data->value = zan_val_number(value, 0);
        zan_val_clamp(data);
    } else if (strcmp(name, "SHOWTICKS") == 0) {
        data->ticks = value ? atoi(value) : 0;
    } else if (strcmp(name, "ACTIVE") == 0) {
        data->active = !value || zan_text_is(value, "YES");
    } else if (strcmp(name, "MIN") == 0) {
        data->min = zan_val_number(value, 0);
        zan_val_clamp(data);
    } else if (strcmp(name, "STEP") == 0) {
        data->step = zan_val_number(value, 0.01);
    } else if (strcmp(name, "PAGESTEP") == 0) {
        data->page_step = zan_val_number(value, 0.1);
    } else if (strcmp(name, "MAX") == 0) {
        data->max = zan_val_number(value, 1);
        zan_val_clamp(data);
    } else if (strcmp(name, "TYPE") == 0 && value) {
        // Removing TYPE keeps the functions in use.
        zan_val_type_set(element, data, value);
    }
    // Every attribute is also stored by the base class, and a mapped valuator, one with WID,
    // redraws at once.
    zan_base_setattr(element, name, value);
    if (zan_attr_get(element, "WID")) zan_val_redraw(element, data);
    return 0;
}

static const char *zan_val_getattr(ZanElement *element, const char *name) {
    ZanValuatorData *data = zan_val_data(element);
    if (data && strcmp(name, "VALUE") == 0) {
        // "%f" of the largest double has 309 digits before the point.
        static char text[320];
        // The buffer is static, so each VALUE query overwrites the text the last one returned;
        // "%f" gives six decimals, so 0.5 reads as 0.500000.
        snprintf(text, sizeof text, "%f", data->value);
        return text;
    }
    return zan_base_getattr(element, name);
}

static int zan_val_map(ZanElement *element, ZanElement *parent) {
    // The base map runs first; then MIN, MAX and VALUE are read back from the element's
    // attributes, replacing what setattr stored, and nothing is clamped here.
    zan_base_map(element, parent);
    ZanValuatorData *data = zan_val_data(element);
    if (!data) return 0;
    // Fractions count: "MIN" "0.5" is a half, not 0.
    data->min = zan_val_number(zan_env_get(element, "MIN"), 0);
    data->max = zan_val_number(zan_env_get(element, "MAX"), 1);
    data->value = zan_val_number(zan_env_get(element, "VALUE"), 0);
    return 0;
}

static int zan_val_destroy(ZanElement *element) {
    // The empty lambda adds no release of its own to what zan_ctl_buffered_destroy does.
    return zan_ctl_buffered_destroy<ZanValuatorData>(element, zan_val_data_name,
                                                     [](ZanValuatorData *) {});
}

// The window system repaints only the uncovered part of a grown window, and the drawing of
// the old size stays in the rest: the whole is drawn again at once.
static int zan_val_resize_cb(ZanElement *element, int, int) {
    ZanValuatorData *data = zan_val_data(element);
    if (!data) return ZAN_CB_DEFAULT;
    zan_ctl_canvases_resize(element, data);
    zan_val_redraw(element, data);
    return ZAN_CB_DEFAULT;
}

static int zan_val_repaint_cb(ZanElement *element) {
    ZanValuatorData *data = zan_val_data(element);
    if (!data) return ZAN_CB_DEFAULT;
    // The canvases are made on the first repaint that finds either of them missing.
    if (!data->window_canvas || !data->buffer_canvas) zan_ctl_canvases_resize(element, data);
    zan_val_redraw(element, data);
    return ZAN_CB_DEFAULT;
}

static int zan_val_button_cb(ZanElement *element, int button, int pressed, int x, int y,
                             const char *) {
    ZanValuatorData *data = zan_val_data(element);
    // Only the first button, reported as the character '1', is acted on, and only while the
    // valuator is active.
    if (!data || button != '1' || !data->active) return ZAN_CB_DEFAULT;
    if (pressed) {
        // pick sets the value from the point through the orientation's function; the press is
        // recorded so that motion and release are acted on.
        data->pick(element, data, x, y);
        data->pressed = 1;
        zan_ctl_call<ZanValFn>(element, "BUTTON_PRESS_CB", data->value);
    } else if (data->pressed) {
        zan_val_redraw(element, data);
        data->pressed = 0;
        zan_ctl_call<ZanValFn>(element, "BUTTON_RELEASE_CB", data->value);
    }
    return ZAN_CB_DEFAULT;
}

static int zan_val_motion_cb(ZanElement *element, int x, int y, const char *status) {
    ZanValuatorData *data = zan_val_data(element);
    // The third character of the status is '1' while the first button is held; shorter status text
    // is ignored, as is motion without a recorded press.
    if (!data || !status || strlen(status) < 3 || status[2] != '1' || !data->pressed ||
        !data->active)
        return ZAN_CB_DEFAULT;
    data->pick(element, data, x, y);
    zan_ctl_call<ZanValFn>(element, "MOUSEMOVE_CB", data->value);
    return ZAN_CB_DEFAULT;
}

// The change of a key press, in fractions of the range; false for keys the valuator ignores.
static bool zan_val_key_step(const ZanValuatorData *data, int key, double *steps) {
    switch (key) {
    case ZAN_VAL_K_LEFT:
    case ZAN_VAL_K_DOWN: *steps = -data->step; return true;
    case ZAN_VAL_K_RIGHT:
    case ZAN_VAL_K_UP: *steps = data->step; return true;
    case ZAN_VAL_K_PGDN: *steps = -data->page_step; return true;
    case ZAN_VAL_K_PGUP: *steps = data->page_step; return true;
    case ZAN_VAL_K_HOME:
    case ZAN_VAL_K_END: *steps = 0; return true;
    default: return false;
    }
}

static int zan_val_keypress_cb(ZanElement *element, int key, int pressed) {
    ZanValuatorData *data = zan_val_data(element);
    double steps;
    if (!data || !data->active || !zan_val_key_step(data, key, &steps)) return ZAN_CB_DEFAULT;
    const char *callback;
    if (pressed) {
        // HOME goes to the maximum and END to the minimum.
        if (key == ZAN_VAL_K_HOME) {
            data->value = data->max;
        } else if (key == ZAN_VAL_K_END) {
            data->value = data->min;
        } else {
            // steps is a fraction of the range: with min 0, max 10 and step 0.01, each Right or Up
            // adds 0.1.
            data->value += (data->max - data->min) * steps;
            zan_val_clamp(data);
        }
        zan_val_snap(data);
        // pressed is shared with the mouse: the first key press reports BUTTON_PRESS_CB, further
        // presses before a release report MOUSEMOVE_CB, and the release reports BUTTON_RELEASE_CB.
        callback = data->pressed ? "MOUSEMOVE_CB" : "BUTTON_PRESS_CB";
        data->pressed = 1;
    } else {
        data->pressed = 0;
        callback = "BUTTON_RELEASE_CB";
    }
    zan_val_redraw(element, data);
    zan_ctl_call<ZanValFn>(element, callback, data->value);
    return ZAN_CB_DEFAULT;
}

static int zan_val_wheel_cb(ZanElement *element, float delta, int, int, const char *) {
    ZanValuatorData *data = zan_val_data(element);
    if (!data || !data->active) return ZAN_CB_DEFAULT;
    // delta scales a step of the range: delta 1, step 0.01 and a range of 0 to 1 add 0.01.
    data->value += delta * data->step * (data->max - data->min);
    zan_val_snap(data);
    zan_val_clamp(data);
    zan_val_redraw(element, data);
    // Each wheel turn reports a whole press and release at once.
    zan_ctl_call<ZanValFn>(element, "BUTTON_PRESS_CB", data->value);
    zan_ctl_call<ZanValFn>(element, "BUTTON_RELEASE_CB", data->value);
    return ZAN_CB_DEFAULT;
}

// One handler for gaining and one for losing focus, built from the shared template with this
// control's record getter and redraw.
template <bool Gained>
constexpr auto zan_val_focus_cb = zan_ctl_focus_cb<Gained, zan_val_data, zan_val_redraw>;

// Each entry ties a canvas callback to a handler; the repaint handler sits under ACTION.
static const ZanCtlCallback zan_val_callbacks[] = {
    {"RESIZE_CB", "zanvaluator_resize", zan_ctl_callback<zan_val_resize_cb>()},
    {"ACTION", "zanvaluator_repaint", zan_ctl_callback<zan_val_repaint_cb>()},
    {"BUTTON_CB", "zanvaluator_button", zan_ctl_callback<zan_val_button_cb>()},
    {"MOTION_CB", "zanvaluator_motion", zan_ctl_callback<zan_val_motion_cb>()},
    {"GETFOCUS_CB", "zanvaluator_getfocus", zan_ctl_callback<zan_val_focus_cb<true>>()},
    {"KILLFOCUS_CB", "zanvaluator_killfocus", zan_ctl_callback<zan_val_focus_cb<false>>()},
    {"WHEEL_CB", "zanvaluator_wheel", zan_ctl_callback<zan_val_wheel_cb>()},
    {"KEYPRESS_CB", "zanvaluator_keypress", zan_ctl_callback<zan_val_keypress_cb>()},
};

static ZanElement *zan_val_create(ZanClassRec *, void **params) {
    ZanValuatorData *data;
    // The canvas is made with its record, which comes back through data; min and value are left as
    // the record was made.
    ZanElement *canvas = zan_ctl_canvas_new(nullptr, zan_val_data_name, &data);
    if (!canvas) return nullptr;
    for (const char *name : {"EXPAND", "BORDER", "SCROLLBAR"}) zan_env_set(canvas, name, "NO");
    zan_ctl_callbacks_set(canvas, zan_val_callbacks);
    data->max = 1;
    data->active = 1;
    data->step = 0.01;
    data->page_step = 0.1;
    // A valuator made without a type is horizontal.
    data->draw = zan_val_draw_horizontal;
    data->pick = zan_val_pick_horizontal;
    // draw and pick are set first, so a TYPE given on creation only replaces them.
    if (params && params[0]) zan_val_setattr(canvas, "TYPE", static_cast<const char *>(params[0]));
    return canvas;
}

static constexpr ZanCtlMethods zan_val_methods = {
    .create = zan_val_create, .destroy = zan_val_destroy, .map = zan_val_map,
    .setattr = zan_val_setattr, .getattr = zan_val_getattr};

void zan_val_class_open() {
    zan_ctl_class_open<zan_val_methods>("val", "s");
}

ZanElement *zan_val_new(const char *type) {
    // type may be NULL, which leaves the valuator horizontal.
    return zan_element_new_params("val", const_cast<char *>(type), nullptr);
}
