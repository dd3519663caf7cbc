// The frame step and the play state.
#include "app/app_step.h"

#include <windows.h>

#include <cstdio>

#include "app/app_data.h"
#include "app/app_play.h"
#include "app/app_process.h"
#include "app/app_save.h"
#include "app/app_view.h"
#include "vy/capture/vy_grabber.h"
#include "vy/vy.h"
#include "zan/win/zan_win.h"

namespace {

// Milliseconds since the program was loaded, from the system's monotonic tick count.
const ULONGLONG app_clock_start = GetTickCount64();

int64_t app_clock_system() {
    return int64_t(GetTickCount64() - app_clock_start);
}

AppClock app_clock = app_clock_system;
int app_frame_counter = 1;      // frames since the last status update
int64_t app_last_update = 0;    // clock reading of the last status update

void app_status_update(AppData *app) {
    int64_t now = app_clock();
    if (now - app_last_update <= 1000) return;
    char text[256];
    app_status_format(text, sizeof text,
                      double(app_frame_counter) * 1000.0 / double(now - app_last_update), app);
    zan_attr_store(app->status_label, "TITLE", text);
    app_frame_counter = 1;
    app_last_update = now;
}

// Whether the device still delivers frames of the size the frame buffer was made for.
bool app_device_size_kept(const AppData *app) {
    int width = 0, height = 0;
    vy_grabber_size_get(app->capture, &width, &height);
    return width == app->frame_width && height == app->frame_height;
}

// A file's frames a second ("FPS", as a video file gives it), or 0.
double app_file_rate(VyImageFile *file) {
    VyDataType type = 0;
    int count = 0;
    const void *fps = vy_file_attr_get(file, "FPS", &type, &count);
    return fps && type == VY_FLOAT && count == 1 ? double(*static_cast<const float *>(fps)) : 0;
}

bool app_is_one_byte(VyColorMode mode) {
    int space = vy_color_space(mode);
    return space == VY_MAP || space == VY_GRAY || space == VY_BINARY;
}

} // namespace

void app_clock_set(AppClock clock) {
    app_clock = clock ? clock : app_clock_system;
}

int64_t app_clock_now() {
    return app_clock();
}

void app_status_reset() {
    app_frame_counter = 1;
    app_last_update = 0;
}

void app_status_format(char *text, int size, double fps, const AppData *app) {
    snprintf(text, size_t(size), "fps: %3.2f  flags:%1d%1d%1d value1: %.2lf  value2: %.2lf", fps,
             app->user1, app->user2, app->user3, app->value1, app->value2);
}

void app_palette_expand(unsigned char *buffer, int pixel_count, int step, const uint32_t *palette,
                        int palette_count) {
    unsigned char red[256], green[256], blue[256];
    for (int i = 0; i < 256; i++) red[i] = green[i] = blue[i] = (unsigned char)i;
    if (palette_count > 256) palette_count = 256;
    for (int i = 0; i < palette_count; i++) vy_rgb_unpack(&red[i], &green[i], &blue[i], palette[i]);
    // Backwards, so that no output byte overwrites an index still to be read.
    for (int k = pixel_count - 1; k >= 0; k--) {
        unsigned char index = buffer[k];
        unsigned char *out = buffer + size_t(step) * size_t(k);
        out[0] = red[index];
        out[1] = green[index];
        out[2] = blue[index];
    }
}

AppFrameRead app_frame_read(AppData *app) {
    int width = 0, height = 0;
    VyColorMode mode = 0;
    if (vy_file_info_read(app->input, app->frame_index, &width, &height, &mode, nullptr) !=
        VY_ERR_NONE)
        return APP_FRAME_UNREADABLE;
    if (width != app->frame_width || height != app->frame_height) return APP_FRAME_OTHER_SIZE;
    // Bytes, packed and bottom row first whatever the file stores: the file layer converts
    // wider samples, alpha, other colour spaces and line order; one-byte spaces stay indices.
    if (vy_file_data_read(app->input, app->rgb, 1, VY_PACKED) != VY_ERR_NONE)
        return APP_FRAME_UNREADABLE;
    if (app_is_one_byte(mode)) {
        uint32_t palette[VY_PALETTE_SIZE];
        int count = 0;
        vy_file_palette_get(app->input, palette, &count);
        app_palette_expand(app->rgb, width * height, 3, palette, count);
    }
    return APP_FRAME_READ;
}

int app_frame_step() {
    AppData *app = app_data_global();
    // Nothing is read into a buffer that was not sized for the source that plays.
    if (!app || !app->rgb || !app->source_sized) return ZAN_CB_DEFAULT;
    bool fresh = false;
    AppPlayState state = app_play_state(app);
    if (state == APP_PLAY_FILE_PLAYING) {
        AppFrameRead read = app_frame_read(app);
        // A frame that cannot be shown ends playback, with its reason said once.
        if (read == APP_FRAME_UNREADABLE) app_play_halt(app, "Error", "Error reading video file.");
        if (read == APP_FRAME_OTHER_SIZE) app_play_halt(app, "Error!", "Invalid image size.");
        if (read != APP_FRAME_READ) return ZAN_CB_DEFAULT;
        if (++app->frame_index >= app->image_count) app->frame_index = 0;
        fresh = true;
    } else if (state == APP_PLAY_DEVICE_LIVE) {
        // After a time-out the previous frame is shown again, but not recorded again.
        fresh = vy_grabber_frame(app->capture, app->rgb,
                                 size_t(app->frame_width) * size_t(app->frame_height) * 3,
                                 VY_PACKED, 1000) == 1;
        // A device that changed its frame size by itself: frames of a larger size are
        // refused at once, a smaller one is no frame of the buffer's layout. Either way
        // playback ends, as for a file image of another size.
        if (!app_device_size_kept(app)) {
            app_play_halt(app, "Error!", "Invalid image size.");
            return ZAN_CB_DEFAULT;
        }
    } else {
        return ZAN_CB_DEFAULT;
    }
    // The pace the recordings take, looked up only for a frame one takes: a file's own rate,
    // or a live frame's time.
    const bool recorded = fresh && (app->left_recording.file || app->right_recording.file);
    double source_fps = recorded && state == APP_PLAY_FILE_PLAYING ? app_file_rate(app->input) : 0;
    int64_t live_ms = recorded && state == APP_PLAY_DEVICE_LIVE ? app_clock() : -1;
    if (fresh && app->left_recording.file)
        app_video_frame_write(&app->left_recording, app->frame_width, app->frame_height,
                              APP_LEFT_MODE, app->rgb, source_fps, live_ms);
    app->processed = app_frame_process(app->rgb, &app->user1, app->value1);
    if (fresh && app->right_recording.file && app->processed)
        app_video_frame_write(&app->right_recording, app->processed->width,
                              app->processed->height, APP_RIGHT_MODE, app->processed->planes[0],
                              source_fps, live_ms);
    if (app->left_canvas) app_left_repaint_cb(app->left_canvas);
    if (app->right_canvas) app_right_repaint_cb(app->right_canvas);
    if (app->status_label) app_status_update(app);
    app_frame_counter++;
    return ZAN_CB_DEFAULT;
}
