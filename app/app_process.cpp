#include "app/app_process.h"

#include <algorithm>
#include <cstdint>

#include "app/app_marks.h"
#include "app/app_track_check.h"
#include "vy/process/vy_gauss.h"
#include "vy/process/vy_simd.h"
#include "vy/process/vy_sobel.h"
#include "vy/process/vy_threshold.h"
#include "vy/vy_raster.h"

namespace {

AppProcess state;

VY_INLINE unsigned char gray_exact(const unsigned char *p) {
    return (unsigned char)(int)(0.2999 * p[0] + 0.587 * p[1] + 0.114 * p[2]);
}

// The weights in 24-bit fixed point: each within half a unit of 2^-24 of the double, so a
// pixel's fixed sum lies within 383 units of the doubles' exact sum (which the double
// arithmetic itself misses by far less than a unit). Where the fixed sum's fraction is at
// least 1024 units from an integer, its integer part is therefore the truncated formula;
// the rare pixels nearer to an integer are done in doubles. The sum of 255 in every channel,
// 1.0009 x 255 x 2^24, still fits 32 bits.
constexpr uint32_t GRAY_R = uint32_t(0.2999 * 16777216.0 + 0.5);
constexpr uint32_t GRAY_G = uint32_t(0.587 * 16777216.0 + 0.5);
constexpr uint32_t GRAY_B = uint32_t(0.114 * 16777216.0 + 0.5);
constexpr uint32_t GRAY_MARGIN = 1024;

VY_INLINE bool gray_near(uint32_t fixed) {
    return (fixed & 0xFFFFFFu) - GRAY_MARGIN > 0xFFFFFFu - 2 * GRAY_MARGIN;
}

VY_INLINE uint32_t gray_fixed(const unsigned char *p) {
    return GRAY_R * p[0] + GRAY_G * p[1] + GRAY_B * p[2];
}

// Compiled for each instruction set; blocks of pixels run in vectors, and a block with a
// pixel near an integer goes over it again for those.
template <int N>
VY_INLINE void gray_line(const unsigned char *rgb, unsigned char *grey, int count) {
    constexpr int BLOCK = 256;
    for (int i = 0; i < count; i += BLOCK) {
        const int end = count - i < BLOCK ? count : i + BLOCK;
        int near = 0; // an int: an or of bools does not vectorise
        for (int k = i; k < end; ++k) {
            uint32_t fixed = gray_fixed(rgb + 3 * k);
            grey[k] = (unsigned char)(fixed >> 24);
            near |= int(gray_near(fixed));
        }
        if (near)
            for (int k = i; k < end; ++k)
                if (gray_near(gray_fixed(rgb + 3 * k))) grey[k] = gray_exact(rgb + 3 * k);
    }
}

VY_SIMD_DISPATCH(gray_dispatch, gray_line,
                 (const unsigned char *rgb, unsigned char *grey, int count), (rgb, grey, count))

void images_free() {
    vy_raster_destroy(state.processed);
    vy_raster_destroy(state.work);
    state.processed = state.work = nullptr;
    state.frame = nullptr;
}

} // namespace

const AppProcess *app_process() {
    return &state;
}

void app_images_create(int width, int height) {
    state.draw_width = width;
    state.draw_height = height;
    images_free();
    state.processed = vy_raster_create(width, height, VY_GRAY, VY_BYTE);
    state.work = state.processed ? vy_raster_twin(state.processed) : nullptr;
    if (!state.work) images_free();
}

void app_images_destroy() {
    images_free();
}

void app_gray_convert(const unsigned char *rgb, VyRaster *image) {
    if (image) gray_dispatch(rgb, image->planes[0], image->pixel_count);
}

VyRaster *app_frame_process(const unsigned char *rgb, const int options[3], double value1) {
    if (!state.processed) return nullptr;
    app_gray_convert(rgb, state.processed);
    state.frame = rgb;
    app_target_process(&state.tracker, state.processed, state.work, options, value1);
    return state.processed;
}

void app_target_process(AppTracker *t, VyRaster *processed, VyRaster *work, const int options[3],
                        double value1) {
    const int w = processed->width, h = processed->height;
    AppEdgePoint cross_h, cross_v;
    app_point_set(w / 2, h / 2, &cross_h);
    cross_h.ny = 1;
    app_point_set(w / 2, h / 2, &cross_v);
    cross_v.nx = 1;
    // The corner image follows the frame size.
    if (t->width != 0 && (t->width != w || t->height != h)) app_tracker_release(t);
    t->width = w;
    t->height = h;
    t->centre_x = int(w / 2.0);
    t->centre_y = int(h / 2.0);

    vy_gauss_blur(processed, work, 1.0f);
    if (t->corner_image)
        vy_raster_copy_pixels(work, t->corner_image);
    else
        t->corner_image = vy_raster_duplicate(work);
    vy_sobel(work, processed);
    vy_threshold(processed, work, int(value1 * 255.0), 127);

    const bool track = options[0], mark_search = options[1], mark_corners = options[2];
    const VyRaster *corners_in = t->corner_image;
    auto mark_points = [&](int count) {
        for (int i = 0; i < count; ++i) {
            app_dot_draw(work, t->points[i].x, t->points[i].y);
            app_line_draw(work, &t->points[i]);
        }
    };
    if (!track || !corners_in) {
        t->state = APP_TRACK_SEARCHING;
    } else if (t->state == APP_TRACK_SEARCHING) {
        t->point_count = app_edges_search(work, t->centre_x, t->centre_y, APP_TRACK_POINTS, t->points);
        std::fill(t->strengths, t->strengths + APP_TRACK_POINTS, 0.0); // a new target
        t->misses = 0;
        t->soft = 0;
        if (t->point_count == APP_TRACK_POINTS) {
            int fitted = app_normals_fit(corners_in, APP_TRACK_POINTS, t->points);
            if (mark_search) mark_points(fitted);
            if (fitted == APP_TRACK_POINTS &&
                app_corners_find(corners_in, t->points, 2, APP_TRACK_RADIUS, t->corners) == 0 &&
                app_corners_check(t) == 0) {
                t->state = APP_TRACK_TRACKING;
                std::copy(t->corners, t->corners + APP_TRACK_POINTS, t->trusted);
            }
        }
    } else if (app_track_follow(t)) {
        t->misses = 0;
        t->soft = 0;
    } else if (t->measures.refusal == APP_CHECK_SOFT) {
        // Too soft to tell whether the corners are still the target's: kept, and followed
        // from the trusted corners too when the image is sharp again.
        ++t->soft;
    } else if (t->state == APP_TRACK_TRACKING && ++t->misses >= APP_TRACK_MISSES_MAX) {
        // A refinement fails only on a flat disc, and corners that no longer form the target
        // would give a pose of wherever they snapped: the frame shows none. A frame much worse
        // than the others (dark, smeared, defocused, another picture) is skipped so; corners
        // that left the target fail frame after frame and lose it.
        t->state = APP_TRACK_LOST;
    }

    if (app_track_trusted(t)) {
        if (mark_search) mark_points(t->point_count);
        if (mark_corners)
            for (int i = 0; i < t->point_count; ++i) app_dot_draw(work, t->corners[i].x, t->corners[i].y);
    } else if (t->state == APP_TRACK_SEARCHING) {
        app_line_draw(work, &cross_h);
        app_line_draw(work, &cross_v);
    }
    vy_raster_copy_pixels(work, processed);
}
