#include "app/app_save.h"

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

int app_video_toggle(VyImageFile **recording, int *frames_written) {
    if (*recording) {
        app_video_close(recording, frames_written);
        return ZAN_CB_DEFAULT;
    }
    char path[PATH_SIZE];
    if (!path_ask(path)) return ZAN_CB_DEFAULT;
    static const char *const videos[] = {"TIFF", "GIF", "AVI"};
    const char *format = format_ask(3, videos);
    if (format) app_video_create(recording, path, format);
    return ZAN_CB_DEFAULT;
}

void app_video_create(VyImageFile **recording, const char *path, const char *format) {
    VyError error = VY_ERR_NONE;
    *recording = vy_file_create(path, format, &error);
    if (!*recording) zan_message_show("Error", "Error creating video file.");
}

void app_video_frame_write(VyImageFile **recording, int *frames_written, int width, int height,
                           VyColorMode mode, const void *pixels) {
    if (app_recording_append(*recording, *frames_written, width, height, mode, pixels) !=
        VY_ERR_NONE) {
        zan_message_show("Error", "Error writing video frame.");
        app_video_close(recording, frames_written);
        return;
    }
    *frames_written = 1;
}

void app_video_close(VyImageFile **recording, int *frames_written) {
    vy_file_close(*recording);
    zan_message_show("Message", "Video file closed.");
    *recording = nullptr;
    *frames_written = 0;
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
    return app ? app_video_toggle(&app->left_recording, &app->left_written) : ZAN_CB_DEFAULT;
}

int app_rightvideo_cb(ZanElement *element) {
    AppData *app = app_data_of(element);
    return app ? app_video_toggle(&app->right_recording, &app->right_written) : ZAN_CB_DEFAULT;
}
