#include "app/app_recording.h"

VyError app_recording_append(VyImageFile *recording, int frames_written, int width, int height,
                             VyColorMode mode, const void *pixels) {
    // A video keeps one frame size: a frame of another size would break it (an AVI stream)
    // or make a file no player shows as one video.
    if (frames_written && (recording->width != width || recording->height != height))
        return VY_ERR_DATA;
    VyError error = vy_file_info_write(recording, width, height, mode, VY_BYTE);
    if (error == VY_ERR_NONE) vy_file_data_write(recording, pixels);
    return error;
}
