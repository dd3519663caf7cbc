// The dial "dial": class, attributes and input.
#include "zan/controls/zan_dial.h"

#include "zan/controls/zan_ctl_buffer.h"
#include "zan/controls/zan_ctl_class.h"
#include "zan/controls/zan_dial_draw.h"
#include "gv/gv_math.h"
#include "zan/zan_element.h"

#include <algorithm>
#include <cmath>
#include <stdlib.h>
#include <string.h>

static const char zan_dial_data_name[] = "DIAL_DATA";

// Key codes of the toolkit.
enum { ZAN_DIAL_K_UP = 328, ZAN_DIAL_K_LEFT = 331, ZAN_DIAL_K_RIGHT = 333, ZAN_DIAL_K_DOWN = 336 };

static ZanDialData *zan_dial_data(ZanElement *element) {
    return zan_ctl_record_get<ZanDialData>(element, zan_dial_data_name);
}

// Nothing is drawn until both canvases and a draw function exist. The colours are recomputed on
// every redraw because BGCOLOR may come from the parent. An inactive dial has its light shade
// replaced by mid.
static void zan_dial_redraw(ZanElement *element, ZanDialData *data) {
    if (!data->window_canvas || !data->buffer_canvas || !data->draw) return;
    data->background = zan_ctl_color_encode(zan_ctl_bgcolor_get(element));
    zan_ctl_colors_3d(data->background, &data->light, &data->mid, &data->dark);
    if (!data->active) data->light = data->mid;
    zan_ctl_buffer_redraw(element, data, data->background, data->focus,
                          [data] { data->draw(data); });
}

// The angle is scaled by unit (1, or degrees per radian), and the callback receives it as a
// double.
static void zan_dial_report(ZanElement *element, ZanDialData *data, const char *callback) {
    zan_ctl_call<ZanDialFn>(element, callback, data->angle * data->unit);
}

// An angle within a key step's rounding of 0 is 0.
static void zan_dial_snap(ZanDialData *data) {
    if (std::fabs(data->angle) < 0.31104950495049505) data->angle = 0;
}

// Shades are computed only before the first canvas exists. The marks count comes from the dial's
// length: height for type 1, the smaller side for type 3 and width otherwise. For density 0.2 and
// width 80, that is (int)(0.2 * 72) = 14.
static int zan_dial_resize_cb(ZanElement *element, int, int) {
    ZanDialData *data = zan_dial_data(element);
    if (!data) return ZAN_CB_DEFAULT;
    if (!data->window_canvas) zan_dial_shades_compute(data);
    zan_ctl_canvases_resize(element, data);
    int length = data->type == 1 ? data->height
                 : data->type == 3 ? std::min(data->width, data->height)
                                   : data->width;
    data->marks = (int)(data->density * (length - 8));
    return ZAN_CB_DEFAULT;
}

static int zan_dial_redraw_cb(ZanElement *element) {
    ZanDialData *data = zan_dial_data(element);
    if (!data) return ZAN_CB_DEFAULT;
    // A redraw that comes before any resize creates the canvases itself.
    if (!data->window_canvas || !data->buffer_canvas) zan_dial_resize_cb(element, 0, 0);
    zan_dial_redraw(element, data);
    return ZAN_CB_DEFAULT;
}

// Only button '1' on an active dial counts. A press resets the angle and stores y flipped so it
// counts upward, which is the form the motion handlers compare against. A release redraws before
// it reports.
static int zan_dial_button_cb(ZanElement *element, int button, int pressed, int x, int y,
                              const char *) {
    ZanDialData *data = zan_dial_data(element);
    if (!data || button != '1' || !data->active) return ZAN_CB_DEFAULT;
    if (pressed) {
        data->angle = 0;
        data->last_x = x;
        data->last_y = data->height - y - 1;
        zan_dial_report(element, data, "BUTTON_PRESS_CB");
    } else {
        zan_dial_redraw(element, data);
        zan_dial_report(element, data, "BUTTON_RELEASE_CB");
    }
    return ZAN_CB_DEFAULT;
}

// A drag needs an active dial and a status whose third character is '1'.
static bool zan_dial_dragging(ZanDialData *data, const char *status) {
    return data && data->active && status && strlen(status) >= 3 && status[2] == '1';
}

// Each pixel moved upward adds 1 / radius to the angle.
static int zan_dial_motion_v_cb(ZanElement *element, int, int y, const char *status) {
    ZanDialData *data = zan_dial_data(element);
    if (!zan_dial_dragging(data, status)) return ZAN_CB_DEFAULT;
    int up = data->height - y - 1;
    data->angle += (up - data->last_y) / data->radius;
    data->last_y = up;
    zan_dial_redraw(element, data);
    zan_dial_report(element, data, "MOUSEMOVE_CB");
    return ZAN_CB_DEFAULT;
}

// Each pixel moved right adds 1 / radius to the angle.
static int zan_dial_motion_h_cb(ZanElement *element, int x, int, const char *status) {
    ZanDialData *data = zan_dial_data(element);
    if (!zan_dial_dragging(data, status)) return ZAN_CB_DEFAULT;
    data->angle += (x - data->last_x) / data->radius;
    data->last_x = x;
    zan_dial_redraw(element, data);
    zan_dial_report(element, data, "MOUSEMOVE_CB");
    return ZAN_CB_DEFAULT;
}

// The turn is the angle between the vectors from the centre to the last point and to the new one,
// and the sign of their cross product gives the direction. From (cx+10, cy) to (cx, cy+10), cos is
// 0 and the cross product is 100, so the angle grows by pi/2. If either point is at the centre, or
// rounding puts the cosine outside [-1, 1], nothing changes, and the last point is kept.
static int zan_dial_motion_c_cb(ZanElement *element, int x, int y, const char *status) {
    ZanDialData *data = zan_dial_data(element);
    if (!zan_dial_dragging(data, status)) return ZAN_CB_DEFAULT;
    int cx = data->width / 2, cy = data->height / 2, up = data->height - y - 1;
    double ux = data->last_x - cx, uy = data->last_y - cy, vx = x - cx, vy = up - cy;
    double lengths = std::hypot(ux, uy) * std::hypot(vx, vy);
    if (lengths == 0) return ZAN_CB_DEFAULT;
    double cosine = (ux * vx + uy * vy) / lengths;
    if (cosine < -1 || cosine > 1) return ZAN_CB_DEFAULT;
    double turn = std::acos(cosine);
    data->angle += ux * vy - vx * uy > 0 ? turn : -turn;
    zan_dial_redraw(element, data);
    data->last_x = x;
    data->last_y = up;
    zan_dial_report(element, data, "MOUSEMOVE_CB");
    return ZAN_CB_DEFAULT;
}

// Up and right turn by +0.31416, left and down by -0.31416. The first press only sets pressed and
// reports 0 as BUTTON_PRESS_CB. Repeats add a step each and report MOUSEMOVE_CB. The release also
// adds a step before it clears pressed, so press, one repeat and release report 0, 0.31416 and
// 0.62832.
static int zan_dial_keypress_cb(ZanElement *element, int key, int pressed) {
    ZanDialData *data = zan_dial_data(element);
    if (!data || !data->active) return ZAN_CB_DEFAULT;
    double turn;
    if (key == ZAN_DIAL_K_UP || key == ZAN_DIAL_K_RIGHT)
        turn = 0.31416;
    else if (key == ZAN_DIAL_K_LEFT || key == ZAN_DIAL_K_DOWN)
        turn = -0.31416;
    else
        return ZAN_CB_DEFAULT;
    // The first press only starts the turn.
    if (data->pressed) {
        data->angle += turn;
        zan_dial_snap(data);
    }
    const char *callback;
    if (!pressed) {
        data->pressed = 0;
        callback = "BUTTON_RELEASE_CB";
    } else if (data->pressed) {
        callback = "MOUSEMOVE_CB";
    } else {
        data->pressed = 1;
        data->angle = 0;
        callback = "BUTTON_PRESS_CB";
    }
    zan_dial_redraw(element, data);
    zan_dial_report(element, data, callback);
    return ZAN_CB_DEFAULT;
}

// Each wheel unit adds 0.31416 to the angle, which is not reset first, and the result is reported
// as a move.
static int zan_dial_wheel_cb(ZanElement *element, float delta, int, int, const char *) {
    ZanDialData *data = zan_dial_data(element);
    if (!data || !data->active) return ZAN_CB_DEFAULT;
    data->angle += delta * 0.31416;
    zan_dial_snap(data);
    zan_dial_redraw(element, data);
    zan_dial_report(element, data, "MOUSEMOVE_CB");
    return ZAN_CB_DEFAULT;
}

// The table gives each form its motion callback name, its size and its canonical name. Any text
// other than VERTICAL or CIRCULAR, including empty text, picks horizontal. type is the index plus
// 1, matching the checks in the resize callback.
static void zan_dial_type_set(ZanElement *element, ZanDialData *data, const char *type) {
    struct Form {
        const char *name, *motion, *size;
        void (*draw)(ZanDialData *);
    };
    static const Form forms[] = {
        {"VERTICAL", "zanctldialmotionv", "16x80", zan_dial_draw_vertical},
        {"HORIZONTAL", "zanctldialmotionh", "80x16", zan_dial_draw_horizontal},
        {"CIRCULAR", "zanctldialmotionc", "40x35", zan_dial_draw_circular},
    };
    int index = zan_text_is(type, "VERTICAL") ? 0 : zan_text_is(type, "CIRCULAR") ? 2 : 1;
    zan_env_set(element, "MOTION_CB", forms[index].motion);
    zan_env_set(element, "SIZE", forms[index].size);
    zan_env_set(element, "TYPE", forms[index].name);
    data->draw = forms[index].draw;
    data->type = index + 1;
}

// A removed DENSITY gives 0.2, and text strtod cannot read gives 0; the marks count changes only
// at the next resize. ACTIVE is true only when removed or exactly "YES". UNIT switches to degrees
// only on exactly "DEGREES". The base method then stores the value, and the dial is redrawn only
// once it has a native handle.
static int zan_dial_setattr(ZanElement *element, const char *name, const char *value) {
    ZanDialData *data = zan_dial_data(element);
    if (!data) return zan_base_setattr(element, name, value);
    if (strcmp(name, "TYPE") == 0) {
        // A removed TYPE keeps the form in use.
        if (value) zan_dial_type_set(element, data, value);
    } else if (strcmp(name, "DENSITY") == 0) {
        data->density = value ? strtod(value, nullptr) : 0.2;
    } else if (strcmp(name, "ACTIVE") == 0) {
        data->active = !value || strcmp(value, "YES") == 0;
        zan_dial_shades_compute(data);
    } else if (strcmp(name, "FGCOLOR") == 0) {
        zan_color_parse(value, &data->foreground[0], &data->foreground[1], &data->foreground[2]);
        zan_dial_shades_compute(data);
    } else if (strcmp(name, "UNIT") == 0) {
        data->unit = value && strcmp(value, "DEGREES") == 0 ? gv_degrees_per_radian : 1;
    }
    zan_base_setattr(element, name, value);
    if (zan_element_handle_get(element)) zan_dial_redraw(element, data);
    return 0;
}

static int zan_dial_destroy(ZanElement *element) {
    return zan_ctl_buffered_destroy<ZanDialData>(element, zan_dial_data_name,
                                                 [](ZanDialData *) {});
}

// With these, an inactive dial refuses the focus, and each focus change is shown by a redraw.
template <bool Gained>
constexpr auto zan_dial_focus_cb = zan_ctl_focus_cb<Gained, zan_dial_data, zan_dial_redraw>;

// The motion entries have no attribute because setting the type points MOTION_CB at one of them.
static const ZanCtlCallback zan_dial_callbacks[] = {
    {"RESIZE_CB", "zanctldialresize", zan_ctl_callback<zan_dial_resize_cb>()},
    {"ACTION", "zanctldialredraw", zan_ctl_callback<zan_dial_redraw_cb>()},
    {"BUTTON_CB", "zanctldialbutton", zan_ctl_callback<zan_dial_button_cb>()},
    {"GETFOCUS_CB", "zanctldialgetfocus", zan_ctl_callback<zan_dial_focus_cb<true>>()},
    {"KILLFOCUS_CB", "zanctldialkillfocus", zan_ctl_callback<zan_dial_focus_cb<false>>()},
    {"WHEEL_CB", "zanctldialwheel", zan_ctl_callback<zan_dial_wheel_cb>()},
    {"KEYPRESS_CB", "zanctldialkeypress", zan_ctl_callback<zan_dial_keypress_cb>()},
    // Set by TYPE.
    {nullptr, "zanctldialmotionv", zan_ctl_callback<zan_dial_motion_v_cb>()},
    {nullptr, "zanctldialmotionh", zan_ctl_callback<zan_dial_motion_h_cb>()},
    {nullptr, "zanctldialmotionc", zan_ctl_callback<zan_dial_motion_c_cb>()},
};

// The defaults set in the record are also written as attributes, so reading an attribute shows the
// value in use. params[0], when present, is the type.
static ZanElement *zan_dial_create(ZanClassRec *, void **params) {
    ZanDialData *data;
    ZanElement *canvas = zan_ctl_canvas_new(nullptr, zan_dial_data_name, &data);
    if (!canvas) return nullptr;
    data->density = 0.2;
    data->foreground[0] = data->foreground[1] = data->foreground[2] = 64;
    data->active = 1;
    data->unit = 1;
    for (auto [name, value] : {std::pair{"EXPAND", "NO"}, {"BORDER", "NO"}, {"SCROLLBAR", "NO"},
                               {"UNIT", "RADIANS"}, {"FGCOLOR", "64 64 64"}, {"DENSITY", "0.2"}})
        zan_env_set(canvas, name, value);
    zan_ctl_callbacks_set(canvas, zan_dial_callbacks);
    // A dial made without a type is horizontal.
    zan_dial_type_set(canvas, data, params && params[0] ? static_cast<const char *>(params[0]) : "");
    return canvas;
}

static constexpr ZanCtlMethods zan_dial_methods = {
    .create = zan_dial_create, .destroy = zan_dial_destroy, .setattr = zan_dial_setattr};

void zan_dial_class_open() {
    zan_ctl_class_open<zan_dial_methods>("dial", "s");
}

// The type is passed on as the single creation parameter; a null type gives a horizontal dial.
ZanElement *zan_dial_new(const char *type) {
    return zan_element_new_params("dial", const_cast<char *>(type), nullptr);
}
