#include "app/app_save.h"

#include <csignal>
#include <cstring>

#include "app/app_data.h"
#include "app/app_recording.h"
#include "vy/vy_file.h"
#include "vy/vy_format.h"
#include "vy/vy_raster.h"
#include "vy/vy_raster_file.h"
#include "zan/win/zan_predef.h"
#include "zan/zan.h"

namespace {

constexpr int PATH_SIZE = 1024;

// A file name from the file dialog, starting in "." with every file shown; false when
// cancelled.
bool path_ask(char path[PATH_SIZE]) {
    std::strcpy(path, ".\\*.*");
    return zan_file_ask(path, PATH_SIZE) != -1;
}

// The chosen one of the names; null when cancelled.
const char *format_ask(int count, const char *const *names) {
    int chosen = zan_list_ask(1, "Format Selection", count, names, 1, 20, 10, nullptr);
    return chosen >= 0 && chosen < count ? names[chosen] : nullptr;
}

// Whether the format refuses a first image of this size, mode and type (bytes but for a saved
// raster), asked before the file exists: a refusal then creates no file and leaves one at the
// path as it was. An unknown name is for the create to report.
bool format_refuses(const char *format, int width, int height, VyColorMode mode,
                    VyDataType type) {
    VyError error = vy_format_image_write_check(format, "", width, height, mode, type);
    return error != VY_ERR_NONE && error != VY_ERR_FORMAT;
}

void frame_refused_show() {
    zan_message_show("Error", "Error writing video frame.");
}

void closed_show() {
    zan_message_show("Message", "Video file closed.");
}

} // namespace

void app_image_save(const VyRaster *image, const unsigned char *pixels) {
    if (!image) {
        zan_message_show("Error", "Image not initialized.");
        return;
    }
    char path[PATH_SIZE];
    if (!path_ask(path)) return;
    const char *names[VY_FORMATS_MAX];
    int count = 0;
    vy_format_names(names, &count);
    const char *format = format_ask(count, names);
    if (format) app_image_write(image, pixels, path, format);
}

void app_image_write(const VyRaster *image, const unsigned char *pixels, const char *path,
                     const char *format) {
    if (format_refuses(format, image->width, image->height, pixels ? APP_LEFT_MODE : image->mode,
                       pixels ? VY_BYTE : image->type)) {
        zan_message_show("Error", "Error writing image file.");
        return;
    }
    VyError error = VY_ERR_NONE;
    VyImageFile *file = vy_file_create(path, format, &error);
    if (!file) {
        zan_message_show("Error", "Error creating image file.");
        return;
    }
    if (pixels) {
        // The format took the image above, so a refusal here is the file's; the data write
        // is then skipped, as it would write nothing without telling.
        error = vy_file_info_write(file, image->width, image->height, APP_LEFT_MODE, VY_BYTE);
        if (error == VY_ERR_NONE) error = vy_file_data_write(file, pixels);
    } else {
        error = vy_raster_save(file, const_cast<VyRaster *>(image));
    }
    if (error != VY_ERR_NONE) zan_message_show("Error", "Error writing image file.");
    vy_file_close(file);
}

void app_size_limit_catch() {
    std::signal(SIGXFSZ, SIG_IGN);
}

int app_video_toggle(AppRecording *recording) {
    if (recording->file) {
        app_video_close(recording);
        return ZAN_CB_DEFAULT;
    }
    char path[PATH_SIZE];
    if (!path_ask(path)) return ZAN_CB_DEFAULT;
    static const char *const videos[] = {"TIFF", "GIF", "AVI"};
    const char *format = format_ask(3, videos);
    if (format) app_video_create(recording, path, format);
    return ZAN_CB_DEFAULT;
}

void app_video_create(AppRecording *recording, const char *path, const char *format) {
    VyError error = VY_ERR_NONE;
    *recording = AppRecording{};
    // The side's frames have its mode and, once a source is set up, the frame buffer's size; a
    // format that refuses them does so now, as a refused first frame would, and no file is made.
    AppData *app = app_data_global();
    bool right = app && recording == &app->right_recording;
    bool sized = app && app->source_sized;
    if (format_refuses(format, sized ? app->frame_width : 1, sized ? app->frame_height : 1,
                       right ? APP_RIGHT_MODE : APP_LEFT_MODE, VY_BYTE)) {
        frame_refused_show();
        closed_show();
        return;
    }
    recording->file = vy_file_create(path, format, &error);
    if (!recording->file) zan_message_show("Error", "Error creating video file.");
}

void app_video_frame_write(AppRecording *recording, int width, int height, VyColorMode mode,
                           const void *pixels, double source_fps, int64_t live_ms) {
    if (app_recording_append(recording, width, height, mode, pixels, source_fps, live_ms) !=
        VY_ERR_NONE) {
        frame_refused_show();
        app_video_close(recording);
    }
}

void app_video_close(AppRecording *recording) {
    if (app_recording_close(recording) != VY_ERR_NONE)
        zan_message_show("Error", "Error writing video file.");
    closed_show();
}

int app_leftimage_cb(ZanElement *element) {
    AppData *app = app_data_of(element);
    if (app) app_image_save(app->processed, app->rgb);
    return ZAN_CB_DEFAULT;
}

int app_rightimage_cb(ZanElement *element) {
    AppData *app = app_data_of(element);
    if (app) app_image_save(app->processed, nullptr);
    return ZAN_CB_DEFAULT;
}

int app_leftvideo_cb(ZanElement *element) {
    AppData *app = app_data_of(element);
    return app ? app_video_toggle(&app->left_recording) : ZAN_CB_DEFAULT;
}

int app_rightvideo_cb(ZanElement *element) {
    AppData *app = app_data_of(element);
    return app ? app_video_toggle(&app->right_recording) : ZAN_CB_DEFAULT;
}
