/*
 * Combines rasters sample by sample, choosing the routine by data type through vy_with_type. For
 * the mean and deviation it composes the point operations on a temporary raster. The
 * autocovariance works per plane: differences() writes s - m into one float buffer, reused for
 * every plane. autocovariance_plane then accumulates the lagged products of that buffer into the
 * destination plane, stepping the shared progress counter once per lag line.
 */
#include "vy/process/vy_series.h"

#include <algorithm>
#include <memory>
#include <new>

#include "vy/process/vy_arith.h"
#include "vy/process/vy_process.h"

namespace {

template <class T>
T blend_one(T a, T b, float alpha) {
    if constexpr (std::is_same_v<T, VyComplex>)
        return vy_complex_add(vy_complex_mul({alpha, 0}, a), vy_complex_mul({1 - alpha, 0}, b));
    else if constexpr (std::is_same_v<T, float>)
        return alpha * a + (1 - alpha) * b;
    else
        return T(vy_trunc_int(float(a) * alpha + (1 - alpha) * float(b)));
}

// The sample differences s - m of a plane, as floats; integer differences are formed in
// 32-bit integers first.
template <class S>
void differences(const S *s, const S *m, float *d, int count) {
    for (int i = 0; i < count; ++i) {
        if constexpr (std::is_same_v<S, float>)
            d[i] = s[i] - m[i];
        else
            d[i] = float(int32_t(uint32_t(int32_t(s[i])) - uint32_t(int32_t(m[i]))));
    }
}

// Each output sample sums its terms in the order of y, then x; running x over every
// output column of a line at once keeps that order and vectorises.
int autocovariance_plane(const float *d, float *out, int width, int height, int counter) {
    // Example width 3, height 1, d = 1, 2, 3: the sums at lags 0, 1 and 2 are 14, 8 and 3, each
    // divided by 3.
    float scale = float(width * height);
    for (int dy = 0; dy < height; ++dy) {
        float *o = out + size_t(dy) * width;
        // Each output line is cleared before the sums for its lag accumulate into it, so the
        // destination need not start at zero.
        std::fill(o, o + width, 0.0f);
        for (int y = 0; y + dy < height; ++y) {
            const float *a = d + size_t(y) * width, *b = d + size_t(y + dy) * width;
            for (int x = 0; x < width; ++x) {
                float ax = a[x];
                const float *bx = b + x;
                for (int dx = 0; dx < width - x; ++dx) o[dx] += ax * bx[dx];
            }
        }
        for (int dx = 0; dx < width; ++dx) o[dx] /= scale;
        if (!vy_progress_step(counter)) return 0;
    }
    return 1;
}

int autocovariance_planes(const VyRaster *source, const VyRaster *mean, VyRaster *destination,
                          int counter) {
    // One buffer of pixel_count floats serves every plane in turn; a failed allocation returns 0
    // before anything is written.
    std::unique_ptr<float[]> d(new (std::nothrow) float[size_t(source->pixel_count)]);
    if (!d) return 0;
    int result = 0;
    for (int p = 0; p < source->depth; ++p) {
        result = 0;
        vy_with_type<uint8_t, uint16_t, int32_t, float>(source->type, [&]<class S>() {
            differences(vy_plane<S>(source, p), vy_plane<S>(mean, p), d.get(), source->pixel_count);
            result = autocovariance_plane(d.get(), vy_plane<float>(destination, p), source->width,
                                          source->height, counter);
        });
        if (!result) break;
    }
    return result;
}

} // namespace

void vy_raster_blend(const VyRaster *first, const VyRaster *second, VyRaster *destination,
                     float alpha) {
    vy_with_type<uint8_t, uint16_t, int32_t, float, VyComplex>(first->type, [&]<class T>() {
        for (int p = 0; p < first->depth; ++p) {
            const T *a = vy_plane<T>(first, p), *b = vy_plane<T>(second, p);
            T *d = vy_plane<T>(destination, p);
            // The whole blend uses the first raster's type, depth and pixel count, so second and
            // destination must match it.
            for (int i = 0; i < first->pixel_count; ++i) d[i] = blend_one(a[i], b[i], alpha);
        }
    });
}

void vy_planes_mean(const VyRaster *const *rasters, int count, VyRaster *destination) {
    if (count < 1) return;
    const VyRaster *first = rasters[0];
    // Bytes are summed in ushort so the running sum can pass 255: two samples of 200 sum to 400.
    VyDataType type = first->type == VY_BYTE ? VY_USHORT : first->type;
    VyRasterPtr sum(vy_raster_create(first->width, first->height, first->mode, type));
    if (!sum) return;
    // New rasters of the opponent colour spaces hold neutral chroma, not zeros.
    vy_raster_zero(sum.get());
    for (int i = 0; i < count; ++i) vy_unary_op(rasters[i], sum.get(), 3);
    vy_const_op(sum.get(), float(count), destination, 3);
}

void vy_planes_stddev(const VyRaster *const *rasters, int count, const VyRaster *mean,
                      VyRaster *destination) {
    if (count < 1) return;
    VyRasterPtr work(vy_raster_twin(destination));
    if (!work) return;
    for (int i = 0; i < count; ++i) {
        // work receives each raster's difference from the mean, and its transformed value
        // accumulates into destination, which is why destination must hold zeros on entry.
        vy_binary_op(rasters[i], mean, work.get(), 1); // mean - raster
        vy_unary_op(work.get(), work.get(), 5);
        vy_unary_op(work.get(), destination, 3);
    }
    vy_const_op(destination, float(count), destination, 3);
    vy_unary_op(destination, destination, 6);
}

int vy_autocovariance(const VyRaster *source, const VyRaster *mean, VyRaster *destination) {
    return vy_counted("Auto Convariance", source->depth * source->height, "Processing...",
                      [&](int id) { return autocovariance_planes(source, mean, destination, id); });
}

void vy_conj_multiply(const VyRaster *first, const VyRaster *second, VyRaster *destination) {
    const VyComplex *a = vy_plane<VyComplex>(first, 0), *b = vy_plane<VyComplex>(second, 0);
    VyComplex *d = vy_plane<VyComplex>(destination, 0);
    // The loop runs over pixel_count x depth samples from plane 0, so it relies on the planes
    // lying one after another in memory.
    for (int i = 0; i < first->pixel_count * first->depth; ++i)
        d[i] = {a[i].re * b[i].re + a[i].im * b[i].im, a[i].re * b[i].im - a[i].im * b[i].re};
}
