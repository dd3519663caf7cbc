// Small helpers of the processing tests: rasters made from sample lists and read back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vy/process/vy_process.h"

inline VyRasterPtr make_raster(int width, int height, VyDataType type = VY_BYTE,
                               VyColorMode mode = VY_GRAY) {
    VyRasterPtr r(vy_raster_create(width, height, mode, type));
    EXPECT_NE(r, nullptr);
    return r;
}

// A raster whose planes hold the samples in order (all planes back to back).
template <class T>
VyRasterPtr raster_of(int width, int height, const std::vector<T> &samples,
                      VyColorMode mode = VY_GRAY) {
    VyRasterPtr r = make_raster(width, height, vy_type_of<T>, mode);
    EXPECT_EQ(samples.size() * sizeof(T), size_t(r->total_size));
    std::memcpy(r->planes[0], samples.data(), r->total_size);
    return r;
}

template <class T>
std::vector<T> samples_of(const VyRaster *r) {
    std::vector<T> v(r->total_size / sizeof(T));
    std::memcpy(v.data(), r->planes[0], r->total_size);
    return v;
}

template <class T>
T sample_at(const VyRaster *r, int x, int y, int plane = 0) {
    return vy_plane<T>(r, plane)[y * r->width + x];
}

// A deterministic pseudo-random byte image.
inline VyRasterPtr noise_bytes(int width, int height, unsigned seed = 1) {
    VyRasterPtr r = make_raster(width, height);
    for (int i = 0; i < r->pixel_count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        r->planes[0][i] = uint8_t(seed >> 24);
    }
    return r;
}

// Installs a progress callback that answers 0 on the step number stop_at (1 = first) for
// the life of the object.
class ProgressStop {
  public:
    explicit ProgressStop(int stop_at) {
        stop_at_ = stop_at;
        steps_ = 0;
        vy_progress_callback_set(1, &callback);
    }
    ~ProgressStop() { vy_progress_callback_set(0, nullptr); }
    static int steps() { return steps_; }

  private:
    static int callback(int, int, const char *, int progress) {
        if (progress < 0 || progress > 1000) return 1;
        return ++steps_ == stop_at_ ? 0 : 1;
    }
    static inline int stop_at_ = 0, steps_ = 0;
};
