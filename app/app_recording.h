// Recordings: image files created for writing, each appended frame their next image.
#pragma once

#include "vy/vy_file.h"

// Appends one frame of width x height pixels in the colour mode (bytes). A recording that
// holds frames takes only frames of the size of its first one: another size is refused with
// VY_ERR_DATA and nothing is written. Returns the error of the image header; a failed data
// write goes unnoticed, as the header already made the image.
VyError app_recording_append(VyImageFile *recording, int frames_written, int width, int height,
                             VyColorMode mode, const void *pixels);
