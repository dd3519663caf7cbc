// The record, the main dialog with its canvases, status line and menu bar, and the exit and
// about callbacks.
#include "app/app_dialog.h"

#include <GL/gl.h>

#include <cstdlib>

#include "app/app_callbacks.h"
#include "app/app_data.h"
#include "app/app_process.h"
#include "app/app_save.h"
#include "app/app_step.h"
#include "app/app_toolbar.h"
#include "app/app_view.h"
#include "vy/capture/vy_grabber.h"
#include "vy/vy.h"
#include "zan/controls/zan_glcanvas.h"
#include "zan/win/zan_win.h"
#include "zan/zan_cast.h"

// Five %s fields, filled in the order the About callback passes them.
const char app_about_format[] = "Stelvo 1.3\nBrask/Olmar\n ---------------- \nZan Version %s\n"
                                "Vy Version %s\n ---------------- \nOpenGL:\n  Vendor: %s\n"
                                "  Renderer: %s\n  Version: %s\n";

namespace {

// Each canvas is named by its repaint action and resize callback as strings, so those names must
// be registered (below).
ZanElement *app_canvas_create(const char *action) {
    ZanElement *canvas = zan_glcanvas_new(action);
    zan_attr_set(canvas, "BORDER", "NO");
    zan_attr_set(canvas, "BUFFER", "DOUBLE");
    zan_attr_set(canvas, "RESIZE_CB", "app_resize_cb");
    return canvas;
}

ZanElement *app_status_row_create(AppData *app) {
    app->status_label = zan_label_new("status");
    zan_attr_set(app->status_label, "EXPAND", "HORIZONTAL");
    zan_attr_set(app->status_label, "FONT", "COURIER_NORMAL_10");
    ZanElement *row = zan_hbox_new(zan_frame_new(zan_hbox_new(app->status_label, nullptr)), nullptr);
    zan_attr_list_set(row, "MARGIN=5x5");
    return row;
}

// The GL strings of the current context; a context that answers nothing shows as "none".
const char *app_gl_text(GLenum name) {
    const GLubyte *text = glGetString(name);
    return text ? reinterpret_cast<const char *>(text) : "none";
}

} // namespace

int app_dialog_create() {
    // calloc zeroes the record: every pointer starts null and every count and flag zero.
    auto *app = static_cast<AppData *>(calloc(1, sizeof(AppData)));
    app->frame_step = app_frame_step;
    app->capture = vy_grabber_create();
    // A missing device is reported but not fatal; capture stays null and the file input can still
    // be used.
    if (!app->capture) zan_message_show("Error!", "No Capture Device available!");

    ZanElement *toolbar = app_toolbar_create(app);
    app->left_canvas = app_canvas_create("app_left_repaint_cb");
    app->right_canvas = app_canvas_create("app_right_repaint_cb");
    // The canvases refer to these callbacks by name only; registering them ties each name to its
    // function.
    app_callbacks_set({APP_CALLBACK(app_resize_cb), APP_CALLBACK(app_left_repaint_cb),
                       APP_CALLBACK(app_right_repaint_cb)});

    ZanElement *status_row = app_status_row_create(app);
    ZanElement *canvas_row = zan_hbox_new(app->left_canvas, app->right_canvas, nullptr);
    zan_attr_list_set(canvas_row, "GAP=5");
    ZanElement *column = zan_vbox_new(toolbar, canvas_row, status_row, nullptr);
    // Built before the dialog because the dialog's MENU attribute names the bar by its handle
    // "app_menu". The returned element is not needed here.
    app_menu_create(app);

    ZanElement *dialog = zan_dialog_new(column);
    zan_attr_set(dialog, "MENU", "app_menu");
    zan_attr_set(dialog, "CLOSE_CB", "app_exit_cb");
    zan_attr_set(dialog, "TITLE", "Stelvo");
    zan_attr_set(dialog, "RASTERSIZE", "680x380");
    zan_attr_set(dialog, "SHRINK", "YES");
    // The handle lets app_exit_cb find the dialog again to clear its APP_DATA attribute.
    zan_handle_set("app_dialog", dialog);
    zan_global_set("PARENTDIALOG", "app_dialog");
    // The address goes into both places, for callbacks through inheritance and for the frame step
    // through the global.
    zan_attr_set(dialog, "APP_DATA", zan_pointer_value(app));
    zan_global_set("APP_DATA", zan_pointer_value(app));
    return zan_dialog_show_at(dialog, ZAN_POS_CENTER, ZAN_POS_CENTER);
}

// The configure and start/stop items are kept in the record and created inactive, so other code
// can switch them on.
ZanElement *app_menu_create(AppData *app) {
    ZanElement *file = zan_menu_new(
        zan_item_new("Save Left Video...", "app_leftvideo_cb"),
        zan_item_new("Save Right Video...", "app_rightvideo_cb"), zan_separator_new(),
        zan_item_new("Save Left Image...", "app_leftimage_cb"),
        zan_item_new("Save Right Image...", "app_rightimage_cb"), zan_separator_new(),
        zan_item_new("Exit", "app_exit_cb"), nullptr);
    app->configure_item = zan_item_new("Configure Device...", "app_configure_cb");
    app->start_stop_item = zan_item_new("Start/Stop", "app_capture_cb");
    zan_attr_set(app->configure_item, "ACTIVE", "NO");
    zan_attr_set(app->start_stop_item, "ACTIVE", "NO");
    ZanElement *capture = zan_menu_new(
        zan_item_new("Open Input Video File...", "app_open_cb"), zan_separator_new(),
        zan_item_new("Connect Input Device...", "app_connect_cb"), app->configure_item,
        zan_separator_new(), app->start_stop_item, nullptr);
    ZanElement *process =
        zan_menu_new(zan_item_new("user1", "user1_cb"), zan_item_new("user2", "user2_cb"),
                     zan_item_new("user3", "user3_cb"), nullptr);
    ZanElement *help = zan_menu_new(zan_item_new("About...", "app_about_cb"), nullptr);
    ZanElement *bar = zan_menu_new(
        zan_submenu_new("File", file), zan_submenu_new("Capture", capture),
        zan_submenu_new("Process", process), zan_submenu_new("Help", help), nullptr);
    zan_handle_set("app_menu", bar);
    // Only these callbacks are registered here; the menu names the others by string as well.
    app_callbacks_set({APP_CALLBACK(app_exit_cb), APP_CALLBACK(app_about_cb),
                       APP_CALLBACK(app_leftvideo_cb), APP_CALLBACK(app_rightvideo_cb),
                       APP_CALLBACK(app_leftimage_cb), APP_CALLBACK(app_rightimage_cb)});
    return bar;
}

int app_exit_cb(ZanElement *element) {
    AppData *app = app_data_of(element);
    // A record already cleared by an earlier exit is not released twice.
    if (!app) return ZAN_CB_CLOSE;
    // Resources go before the record itself; the record is freed last, after every reference to it
    // is cleared.
    for (AppRecording *recording : {&app->right_recording, &app->left_recording})
        if (recording->file) app_recording_close(recording);
    if (app->input) vy_file_close(app->input);
    if (app->capture) vy_grabber_destroy(app->capture);
    app_images_destroy();
    free(app->rgb);
    // A repaint or idle call that still comes before the loop ends finds no record.
    zan_function_set("zan-idle", nullptr);
    zan_attr_set(zan_handle_get("app_dialog"), "APP_DATA", nullptr);
    zan_global_set("APP_DATA", nullptr);
    free(app);
    return ZAN_CB_CLOSE;
}

int app_about_cb(ZanElement *element) {
    // app_gl_text turns a null GL string into "none", so the format never receives a null pointer.
    zan_message_show_format("About", app_about_format, zan_version_get(), "3.0.3",
                            app_gl_text(GL_VENDOR), app_gl_text(GL_RENDERER),
                            app_gl_text(GL_VERSION));
    return ZAN_CB_DEFAULT;
}
