// The source and play state machine: its transitions and what it publishes (the controls and
// the idle function).
#include "app/app_play.h"

#include "app/app_data.h"
#include "app/app_save.h"
#include "vy/capture/vy_grabber.h"
#include "vy/vy.h"
#include "zan/win/zan_win.h"
#include "zan/zan_cast.h"

namespace {

bool device_connected(const AppData *app) {
    return app->capture && vy_grabber_connect(app->capture, -1) != -1;
}

bool state_plays(AppPlayState state) {
    return state == APP_PLAY_FILE_PLAYING || state == APP_PLAY_DEVICE_LIVE;
}

// Switches the device's live state; the message when it stays as it was.
void device_live_set(AppData *app, int state) {
    if (!vy_grabber_live(app->capture, state))
        zan_message_show("Error!", "Could not change live state!");
}

} // namespace

// The state is never stored: it is read anew from the record and the grabber on each call. An open
// file wins, so the device is not asked while a file is open.
AppPlayState app_play_state(const AppData *app) {
    if (app->input) return app->frame_index == -1 ? APP_PLAY_FILE_STOPPED : APP_PLAY_FILE_PLAYING;
    if (!device_connected(app)) return APP_PLAY_NONE;
    return vy_grabber_live(app->capture, -1) ? APP_PLAY_DEVICE_LIVE : APP_PLAY_DEVICE_STOPPED;
}

bool app_play_playing(const AppData *app) {
    return state_plays(app_play_state(app));
}

void app_play_toggle(AppData *app) {
    AppPlayState state = app_play_state(app);
    if (state_plays(state)) {
        app_play_stop(app);
        return;
    }
    // A refused frame buffer blocks starting any source, and with no source this only refreshes
    // the controls. Frame index 0 makes the next step show the first image.
    if (state != APP_PLAY_NONE && !app->source_sized)
        zan_message_show("Error!", "Invalid image size.");
    else if (state == APP_PLAY_FILE_STOPPED)
        app->frame_index = 0;
    else if (state == APP_PLAY_DEVICE_STOPPED)
        device_live_set(app, 1);
    app_controls_update(app);
}

// A source that is not playing is left alone. The controls update still runs, and it is there, not
// here, that the recordings end.
void app_play_stop(AppData *app) {
    AppPlayState state = app_play_state(app);
    if (state == APP_PLAY_FILE_PLAYING) app->frame_index = -1;
    if (state == APP_PLAY_DEVICE_LIVE) device_live_set(app, 0);
    app_controls_update(app);
}

void app_play_halt(AppData *app, const char *title, const char *text) {
    zan_message_show(title, text);
    app_play_stop(app);
}

void app_input_close(AppData *app) {
    if (!app->input) return;
    vy_file_close(app->input);
    app->input = nullptr;
    app->frame_index = -1;
    app_controls_update(app);
}

bool app_play_input_open(AppData *app, const char *path) {
    // Closing first keeps at most one file open. On failure input stays null, so the state falls
    // back to whatever device is connected.
    app_input_close(app);
    app->input = vy_file_open(path, nullptr);
    if (app->input) {
        vy_file_info(app->input, nullptr, nullptr, &app->image_count);
        app->frame_index = -1;
        // The device is dropped only once the file has opened, which makes the file the only
        // source.
        if (app->capture) vy_grabber_disconnect(app->capture);
    } else {
        zan_message_show("Error", "Error reading video file.");
    }
    app_controls_update(app);
    return app->input != nullptr;
}

bool app_play_connect(AppData *app, int index) {
    if (!app->capture || !vy_grabber_connect(app->capture, index)) {
        zan_message_show("Error!", "Could not connect to the capture device.");
        app_controls_update(app);
        return false;
    }
    // The file closes only after the connection succeeded, so a failed connect leaves it as the
    // source.
    app_input_close(app);
    app_controls_update(app);
    return true;
}

void app_recordings_end(AppData *app) {
    if (app->right_recording.frames) app_video_close(&app->right_recording);
    if (app->left_recording.frames) app_video_close(&app->left_recording);
}

void app_controls_update(AppData *app) {
    AppPlayState state = app_play_state(app);
    // At most one source: a device's states are the connected ones.
    bool source = state != APP_PLAY_NONE;
    bool connected = state == APP_PLAY_DEVICE_STOPPED || state == APP_PLAY_DEVICE_LIVE;
    bool playing = state_plays(state);
    zan_attr_set(app->capture_toggle, "ACTIVE", source ? "YES" : "NO");
    zan_attr_set(app->start_stop_item, "ACTIVE", source ? "YES" : "NO");
    zan_attr_set(app->configure_button, "ACTIVE", connected ? "YES" : "NO");
    zan_attr_set(app->configure_item, "ACTIVE", connected ? "YES" : "NO");
    // The frame step runs as idle work exactly while a source plays, so stopping also stops the
    // stepping.
    zan_function_set("zan-idle", playing ? app->frame_step : nullptr);
    zan_attr_set(app->capture_toggle, "VALUE", playing ? "ON" : "OFF");
    // Every way playback ends passes here: the recordings end with it.
    if (app->playing && !playing) app_recordings_end(app);
    app->playing = playing;
}
