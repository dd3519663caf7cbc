// The toolbar row and the callbacks of the process options and the sliders.
#include "app/app_toolbar.h"

#include "app/app_callbacks.h"
#include "app/app_data.h"
#include "app/app_source.h"
#include "zan/controls/zan_val.h"
#include "zan/win/zan_win.h"

namespace {

ZanElement *app_image_button(ZanElement *button, const char *tip, const char *image) {
    zan_attr_set(button, "TIP", tip);
    zan_attr_set(button, "IMAGE", image);
    return button;
}

// The valuator reports a click on the track, the wheel and the first press of a key through
// its press and release callbacks and only a drag or a repeated key as a move: the value is
// taken from all three, so the threshold in use is always the one the thumb shows.
ZanElement *app_slider(const char *callback) {
    ZanElement *slider = zan_val_new("HORIZONTAL");
    for (const char *change : {"MOUSEMOVE_CB", "BUTTON_PRESS_CB", "BUTTON_RELEASE_CB"})
        zan_attr_set(slider, change, callback);
    return slider;
}

int app_flip(int option) {
    return option == 0 ? 1 : 0;
}

} // namespace

ZanElement *app_toolbar_create(AppData *app) {
    ZanElement *open = app_image_button(zan_button_new("", "app_open_cb"),
                                        "Opens an input video file.", "icon_lib_open");
    ZanElement *connect = app_image_button(zan_button_new("", "app_connect_cb"),
                                           "Connects to a capture device.", "icon_lib_connect");
    app->configure_button = app_image_button(zan_button_new("", "app_configure_cb"),
                                             "Connects to a capture device.", "icon_lib_configure");
    zan_attr_set(app->configure_button, "IMINACTIVE", "icon_lib_configure_inactive");
    zan_attr_set(app->configure_button, "ACTIVE", "NO");
    app->capture_toggle = app_image_button(zan_toggle_new("", "app_capture_cb"),
                                           "Connects to a capture device.", "icon_lib_capture");
    zan_attr_set(app->capture_toggle, "IMINACTIVE", "icon_lib_capture_inactive");
    zan_attr_set(app->capture_toggle, "ACTIVE", "NO");

    ZanElement *row = zan_hbox_new(
        open, connect, app->configure_button, app->capture_toggle, zan_fill_new(),
        zan_button_new("user1", "user1_cb"), zan_button_new("user2", "user2_cb"),
        zan_button_new("user3", "user3_cb"), app_slider("user_val1_cb"),
        app_slider("user_val2_cb"), nullptr);
    zan_attr_set(row, "ALIGNMENT", "ACENTER");
    zan_attr_set(row, "MARGIN", "2x2");
    app_callbacks_set({APP_CALLBACK(app_open_cb), APP_CALLBACK(app_connect_cb),
                       APP_CALLBACK(app_configure_cb), APP_CALLBACK(app_capture_cb),
                       APP_CALLBACK(user_val2_cb), APP_CALLBACK(user_val1_cb),
                       APP_CALLBACK(user1_cb), APP_CALLBACK(user2_cb), APP_CALLBACK(user3_cb)});
    return row;
}

int user1_cb(ZanElement *element) {
    AppData *app = app_data_of(element);
    app->user1 = app_flip(app->user1);
    return ZAN_CB_DEFAULT;
}

int user2_cb(ZanElement *element) {
    AppData *app = app_data_of(element);
    app->user2 = app_flip(app->user2);
    return ZAN_CB_DEFAULT;
}

int user3_cb(ZanElement *element) {
    AppData *app = app_data_of(element);
    app->user3 = app_flip(app->user3);
    return ZAN_CB_DEFAULT;
}

int user_val1_cb(ZanElement *element, double value) {
    app_data_of(element)->value1 = value;
    return ZAN_CB_DEFAULT;
}

int user_val2_cb(ZanElement *element, double value) {
    app_data_of(element)->value2 = value;
    return ZAN_CB_DEFAULT;
}
