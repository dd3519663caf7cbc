// The image the rank benchmarks share with bench_rank.py: a 40x30 chessboard of 60 and 180
// with noise of 0..15.
#pragma once

#include "vy/process/vy_process.h"

inline VyRasterPtr bench_rank_frame() {
    VyRasterPtr r(vy_raster_create(640, 480, VY_GRAY, VY_BYTE));
    unsigned seed = 7;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            seed = seed * 1664525u + 1013904223u;
            r->planes[0][y * 640 + x] = uint8_t(((x / 40 + y / 30) % 2) * 120 + 60 + (seed >> 28));
        }
    return r;
}
