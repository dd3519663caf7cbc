// The source callbacks of the Capture menu and the toolbar, and the frame buffer's sizing.
#include "app/app_source.h"

#include <cstdlib>
#include <vector>

#include "app/app_data.h"
#include "app/app_play.h"
#include "app/app_process.h"
#include "vy/capture/vy_device.h"
#include "vy/capture/vy_grabber.h"
#include "vy/vy.h"
#include "zan/win/zan_win.h"
#include "zan/zan_cast.h"

namespace {

// The index picked from count names (name_of(i)), 0 without asking when there is no
// choice; -1 when cancelled.
template <class F>
int app_choice_ask(const char *title, int count, int columns, F name_of) {
    if (count <= 1) return 0;
    std::vector<const char *> names;
    for (int i = 0; i < count; i++) names.push_back(name_of(i));
    return zan_list_ask(1, title, count, names.data(), 1, columns, 10, nullptr);
}

} // namespace

bool app_source_init(AppData *app) {
    int width = 0, height = 0;
    if (app->input)
        vy_file_info_read(app->input, 0, &width, &height, nullptr, nullptr);
    else if (app->capture)
        vy_grabber_size_get(app->capture, &width, &height);
    // The size comes from a file or a driver: refused when the buffer would pass the imaging
    // toolkit's size limit, as when there is no size at all or no memory for it.
    int64_t size = width > 0 && height > 0
                       ? vy_raster_data_size(width, height, VY_RGB | VY_PACKED, VY_BYTE)
                       : -1;
    unsigned char *rgb = size > 0 ? static_cast<unsigned char *>(calloc(size_t(size), 1)) : nullptr;
    if (!rgb) {
        app->source_sized = 0;
        zan_message_show("Error!", "Invalid image size.");
        return false;
    }
    free(app->rgb);
    app->rgb = rgb;
    app->frame_width = width;
    app->frame_height = height;
    app->source_sized = 1;
    app_images_create(width, height);
    // The processed image belonged to the previous source.
    app->processed = nullptr;
    app_recordings_end(app);
    return true;
}

int app_capture_cb(ZanElement *element) {
    app_play_toggle(app_data_of(element));
    return ZAN_CB_DEFAULT;
}

int app_connect_cb(ZanElement *element) {
    AppData *app = app_data_of(element);
    int index = app_choice_ask("Capture Device Selection", vy_device_count(), 40, vy_device_name);
    if (index == -1 || !app_play_connect(app, index)) return ZAN_CB_DEFAULT;
    // A device of no usable size does not play: it stops when it was live.
    if (!app_source_init(app))
        app_play_stop(app);
    else
        app_play_toggle(app);
    return ZAN_CB_DEFAULT;
}

int app_configure_cb(ZanElement *element) {
    AppData *app = app_data_of(element);
    int index = app_choice_ask("Configuration Dialog Selection",
                               vy_grabber_dialog_count(app->capture), 20,
                               [app](int i) { return vy_grabber_dialog_name(app->capture, i); });
    if (index == -1) return ZAN_CB_DEFAULT;
    // The device is paused while its dialog shows; a failed dialog leaves it paused.
    bool was_live = app_play_state(app) == APP_PLAY_DEVICE_LIVE;
    if (was_live) app_play_stop(app);
    HWND parent = zan_pointer_attr<HWND>(zan_attr_get(zan_handle_get("app_dialog"), "WID"));
    if (!vy_grabber_dialog_show(app->capture, index, parent)) {
        zan_message_show("Error!", "Could not set configuration.");
        app_controls_update(app);
        return ZAN_CB_DEFAULT;
    }
    // The dialog may have changed the frame size.
    if (app_source_init(app) && was_live)
        app_play_toggle(app);
    else
        app_controls_update(app);
    return ZAN_CB_DEFAULT;
}

int app_open_cb(ZanElement *element) {
    AppData *app = app_data_of(element);
    // Closed before the dialog: a cancelled one leaves no file, and nothing playing.
    app_input_close(app);
    char path[1024] = ".\\*.*";
    if (zan_file_ask(path, sizeof path) == -1) return ZAN_CB_DEFAULT;
    return app_input_open(element, path);
}

int app_input_open(ZanElement *element, const char *path) {
    AppData *app = app_data_of(element);
    if (app_play_input_open(app, path) && app_source_init(app)) app_play_toggle(app);
    return ZAN_CB_DEFAULT;
}
