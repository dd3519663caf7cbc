// The format benchmarks' read: image 0 of a file whole, as the player reads a frame (the
// bitmap form, packed, top row first), into a buffer the caller sized for it.
#pragma once

#include "vy/vy.h"

inline VyError bench_frame_read(const char *path, void *pixels) {
    VyError error;
    VyImageFile *file = vy_file_open(path, &error);
    if (!file) return error;
    error = vy_file_info_read(file, 0, nullptr, nullptr, nullptr, nullptr);
    if (!error) error = vy_file_data_read(file, pixels, 1, VY_PACKED | VY_TOPDOWN);
    vy_file_close(file);
    return error;
}
