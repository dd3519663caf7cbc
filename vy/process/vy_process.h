// Common frame of the processing operations: the sample type of each data type and the
// dispatch on it, the mirrored border, kernel half sizes, the store rules and the progress
// frame of the counted operations.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>

#include "vy/process/vy_complex.h"
#include "vy/vy_progress.h"
#include "vy/vy_raster.h"

// Full scale of generated images: 255 byte, 65535 ushort and int, 1 float and cfloat.
float vy_level_max(VyDataType type);

// Sample types of the data types.
template <class T>
constexpr VyDataType vy_type_of = -1;
template <>
constexpr VyDataType vy_type_of<uint8_t> = VY_BYTE;
template <>
constexpr VyDataType vy_type_of<uint16_t> = VY_USHORT;
template <>
constexpr VyDataType vy_type_of<int32_t> = VY_INT;
template <>
constexpr VyDataType vy_type_of<float> = VY_FLOAT;
template <>
constexpr VyDataType vy_type_of<VyComplex> = VY_CFLOAT;

// Calls f.template operator()<T>() for the sample type T of type when it is one of Ts;
// false when the type has no routine among them.
template <class... Ts, class F>
bool vy_with_type(VyDataType type, F &&f) {
    return ((type == vy_type_of<Ts> ? (f.template operator()<Ts>(), true) : false) || ...);
}

// Plane p of a raster as samples of type T (rasters are taken as planar).
template <class T>
T *vy_plane(const VyRaster *raster, int p) {
    return reinterpret_cast<T *>(raster->planes[p]);
}

// Mirrored border with the edge sample repeated (-1 reads 0, n reads n - 1), folded until
// the index lies inside 0..n-1, so kernels wider than the image stay inside it too.
inline int vy_mirror_index(int r, int n) {
    if (r >= 0 && r < n) return r;
    int64_t period = 2 * int64_t(n);
    int64_t m = r % period;
    if (m < 0) m += period;
    return int(m < n ? m : period - m - 1);
}

// Taps on each side of the centre for a kernel side n; an even side leaves its last
// column (or row) out of the sum.
inline int vy_kernel_half(int n) {
    return n % 2 ? (n - 1) / 2 : n / 2 - 1;
}

// Truncation toward zero; NaN and values outside the int range give INT_MIN, which is
// what the processor's own conversion gives, so scalar and vector paths agree.
inline int32_t vy_trunc_int(double v) {
    return v > -2147483649.0 && v < 2147483648.0 ? int32_t(v) : INT32_MIN;
}
inline int32_t vy_trunc_int(float v) {
    return v >= -2147483648.0f && v < 2147483648.0f ? int32_t(v) : INT32_MIN;
}

// Byte clamp of a floating result, then truncation; NaN gives 0.
inline uint8_t vy_clamp_byte(float v) {
    return uint8_t(v > 255.0f ? 255 : v > 0.0f ? int(v) : 0);
}
inline uint8_t vy_clamp_byte(int32_t v) {
    return uint8_t(v > 255 ? 255 : v > 0 ? v : 0);
}
// The same for ushort: results saturate at 0 and 65535 rather than wrap.
inline uint16_t vy_clamp_ushort(float v) {
    return uint16_t(v > 65535.0f ? 65535 : v > 0.0f ? int(v) : 0);
}
inline uint16_t vy_clamp_ushort(int32_t v) {
    return uint16_t(v > 65535 ? 65535 : v > 0 ? v : 0);
}

// The frame of a counted operation: begins a counter with the title, sets its total and
// message, returns body(id) after ending the counter.
template <class F>
int vy_counted(const char *title, int total, const char *message, F &&body) {
    int id = vy_progress_begin(title);
    vy_progress_total(id, total, message);
    int result = body(id);
    vy_progress_end(id);
    return result;
}

// Owns a raster made within an operation.
struct VyRasterFree {
    void operator()(VyRaster *raster) const { vy_raster_destroy(raster); }
};
using VyRasterPtr = std::unique_ptr<VyRaster, VyRasterFree>;
