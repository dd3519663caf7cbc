#include "app/app_recording.h"

namespace {

void rate_set(VyImageFile *file, double fps) {
    float rate = float(fps);
    vy_file_attr_set(file, "FPS", VY_FLOAT, 1, &rate);
}

} // namespace

VyError app_recording_append(AppRecording *recording, int width, int height, VyColorMode mode,
                             const void *pixels, double source_fps, int64_t live_ms) {
    VyImageFile *file = recording->file;
    // A video keeps one frame size: a frame of another size would break it (an AVI stream)
    // or make a file no player shows as one video.
    if (recording->frames && (file->width != width || file->height != height)) return VY_ERR_DATA;
    if (!recording->frames) {
        if (source_fps > 0) rate_set(file, source_fps);
        recording->timed = !(source_fps > 0) && live_ms != -1;
        recording->first_ms = live_ms;
    }
    VyError error = vy_file_info_write(file, width, height, mode, VY_BYTE);
    if (error == VY_ERR_NONE) error = vy_file_data_write(file, pixels);
    if (error != VY_ERR_NONE) return error;
    recording->frames++;
    recording->last_ms = live_ms;
    return VY_ERR_NONE;
}

VyError app_recording_close(AppRecording *recording) {
    // n frames that came over t milliseconds play back over about t: the device's rate as the
    // frames met it, stalls included.
    if (recording->timed && recording->frames > 1 && recording->last_ms > recording->first_ms)
        rate_set(recording->file, double(recording->frames - 1) * 1000.0 /
                                      double(recording->last_ms - recording->first_ms));
    VyError error = vy_file_close(recording->file);
    *recording = AppRecording{};
    return error;
}
