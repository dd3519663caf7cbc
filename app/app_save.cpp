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
    VyError error = VY_ERR_NONE;
    VyImageFile *file = vy_file_create(path, format, &error);
    if (!file) {
        zan_message_show("Error", "Error creating image file.");
        return;
    }
    if (pixels) {
        // A format that cannot store packed RGB refuses the frame here, and the data write
        // would then write nothing without telling.
        error = vy_file_info_write(file, image->width, image->height, VY_RGB | VY_PACKED, VY_BYTE);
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
    recording->file = vy_file_create(path, format, &error);
    if (!recording->file) zan_message_show("Error", "Error creating video file.");
}

void app_video_frame_write(AppRecording *recording, int width, int height, VyColorMode mode,
                           const void *pixels, double source_fps, int64_t live_ms) {
    if (app_recording_append(recording, width, height, mode, pixels, source_fps, live_ms) !=
        VY_ERR_NONE) {
        zan_message_show("Error", "Error writing video frame.");
        app_video_close(recording);
    }
}

void app_video_close(AppRecording *recording) {
    if (app_recording_close(recording) != VY_ERR_NONE)
        zan_message_show("Error", "Error writing video file.");
    zan_message_show("Message", "Video file closed.");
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
