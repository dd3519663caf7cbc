// Recordings: image files created for writing, each appended frame their next image, at the
// pace of the source the frames come from.
#pragma once

#include <cstdint>

#include "vy/vy_file.h"

// The colour modes (bytes) of the frames each side's recording takes: the left the RGB frame,
// the right the processed grey image.
constexpr VyColorMode APP_LEFT_MODE = VY_RGB | VY_PACKED;
constexpr VyColorMode APP_RIGHT_MODE = VY_GRAY;

// A recording; all zero when none is open.
struct AppRecording {
    VyImageFile *file;
    int frames; // appended so far
    // A live source's rate is measured: from the clock readings of the first and the last frame.
    int timed;
    int64_t first_ms, last_ms;
};

// Appends one frame of width x height pixels in the colour mode (bytes). A recording that
// holds frames takes only frames of the size of its first one: another size is refused with
// VY_ERR_DATA and nothing is written. The first frame gives the recording its rate:
// source_fps, the source's own rate, when it has one (above 0); else, for a live source
// (live_ms, the clock reading of the frame in milliseconds, not -1), the rate its frames come
// at. Returns the error of the image header or of its data: the file refused the frame.
VyError app_recording_append(AppRecording *recording, int width, int height, VyColorMode mode,
                             const void *pixels, double source_fps, int64_t live_ms);
// Closes the file, with a measured rate given to it first, and clears the record; returns
// the error of the close (the file could not be finished).
VyError app_recording_close(AppRecording *recording);
