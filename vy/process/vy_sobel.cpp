#include "vy/process/vy_sobel.h"

#include <cmath>

#include "vy/process/vy_process.h"
#include "vy/process/vy_simd.h"

namespace {

// The gradients at column x from the lines above (a), at (b) and below (c).
template <class W, class T>
VY_INLINE void gradients(const T *a, const T *b, const T *c, int x, W &gx, W &gy) {
    gx = W(a[x + 1]) + 2 * W(b[x + 1]) + W(c[x + 1]) - W(a[x - 1]) - 2 * W(b[x - 1]) - W(c[x - 1]);
    gy = W(c[x - 1]) + 2 * W(c[x]) + W(c[x + 1]) - W(a[x - 1]) - 2 * W(a[x]) - W(a[x + 1]);
}

// Byte lines: gx^2 + gy^2 is at most 2 x 1020^2, below 2^24, so it is exact as a float, and
// the float square root truncates to the same integer as the double one: a root just below
// an integer k lies at least 1 / (2k) below it, far more than half a float step there.
template <int N>
VY_INLINE void line_byte(const uint8_t *a, const uint8_t *b, const uint8_t *c, uint8_t *out,
                         int width) {
    for (int x = 1; x < width - 1; ++x) {
        int32_t gx, gy;
        gradients(a, b, c, x, gx, gy);
        float root = std::sqrt(float(gx * gx + gy * gy));
        out[x] = uint8_t(root > 255.0f ? 255 : int(root));
    }
}

template <int N>
VY_INLINE void line_float(const float *a, const float *b, const float *c, float *out, int width) {
    for (int x = 1; x < width - 1; ++x) {
        float gx, gy;
        gradients(a, b, c, x, gx, gy);
        out[x] = std::sqrt(gx * gx + gy * gy);
    }
}

VY_SIMD_DISPATCH(sobel_byte, line_byte,
                 (const uint8_t *a, const uint8_t *b, const uint8_t *c, uint8_t *out, int width),
                 (a, b, c, out, width))
VY_SIMD_DISPATCH(sobel_float, line_float,
                 (const float *a, const float *b, const float *c, float *out, int width),
                 (a, b, c, out, width))

// Wider samples: the gradients and their squares are formed exactly (in 64 bits and
// doubles), where 32-bit sums would overflow; the root is truncated, ushort and int
// saturate.
template <class T>
void line_wide(const T *a, const T *b, const T *c, T *out, int width) {
    for (int x = 1; x < width - 1; ++x) {
        int64_t gx, gy;
        gradients(a, b, c, x, gx, gy);
        double root = std::sqrt(double(gx) * double(gx) + double(gy) * double(gy));
        if constexpr (std::is_same_v<T, uint16_t>)
            out[x] = root >= 65535.0 ? 65535 : uint16_t(root);
        else
            out[x] = root >= 2147483647.0 ? INT32_MAX : int32_t(root);
    }
}

template <class T>
void sobel_line(const T *a, const T *b, const T *c, T *out, int width) {
    if constexpr (std::is_same_v<T, uint8_t>)
        sobel_byte(a, b, c, out, width);
    else if constexpr (std::is_same_v<T, float>)
        sobel_float(a, b, c, out, width);
    else
        line_wide(a, b, c, out, width);
}

} // namespace

int vy_sobel(const VyRaster *source, VyRaster *destination) {
    int w = source->width, h = source->height;
    return vy_counted("Sobel Convolve", h * source->depth, "Filtering...", [&](int id) {
        int result = 0;
        for (int p = 0; p < source->depth; ++p) {
            result = 0;
            vy_with_type<uint8_t, uint16_t, int32_t, float>(source->type, [&]<class T>() {
                const T *s = vy_plane<T>(source, p);
                T *d = vy_plane<T>(destination, p);
                for (int y = 1; y < h - 1; ++y) {
                    const T *line = s + size_t(y) * w;
                    sobel_line(line - w, line, line + w, d + size_t(y) * w, w);
                    if (!vy_progress_step(id)) return;
                }
                result = 1;
            });
            if (!result) break;
        }
        return result;
    });
}
