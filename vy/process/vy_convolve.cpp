/*
 * Direct convolution of each plane. The kernel type picks float or wrapping int32 accumulators.
 * Each output line is summed over rows taken from a ring of mirrored, widened source lines, then
 * divided or clamped into the destination type. The counted entry points open a counter of depth x
 * height steps and step it once per line. Repeated convolution alternates between the destination
 * and a work twin.
 */
#include "vy/process/vy_convolve.h"
#include "vy/process/vy_kernel.h"

#include <cstring>
#include <type_traits>
#include <vector>

#include "vy/process/vy_convolve_line.h"
#include "vy/process/vy_convolve_taps.h"
#include "vy/process/vy_process.h"

namespace {

// Dividing by -1 is done as an unsigned negation, so a sum of INT32_MIN wraps to itself instead of
// overflowing in signed division.
int32_t divide(int32_t sum, int32_t divisor) {
    return divisor == -1 ? int32_t(0u - uint32_t(sum)) : sum / divisor;
}

// The store of one finished line by source type and accumulator: clamped for byte and
// ushort, float quotients truncated.
template <class S, class A>
void store_line(const A *acc, A divisor, S *out, int count) {
    // Float accumulators were already divided in the line routine. Float and cfloat destinations
    // copy the quotients bit for bit; other types go through the clamping or truncating stores.
    if constexpr (std::is_same_v<A, float>) {
        if constexpr (std::is_same_v<S, float> || std::is_same_v<S, VyComplex>)
            std::memcpy(out, acc, count * sizeof(float));
        else
            vy_convolve_store(acc, out, count);
    } else {
        for (int i = 0; i < count; ++i) {
            // Integer sums are divided here, because vy_convolve_line_int returns them undivided.
            int32_t q = divide(acc[i], divisor);
            if constexpr (std::is_same_v<S, uint8_t>)
                out[i] = vy_clamp_byte(q);
            else if constexpr (std::is_same_v<S, uint16_t>)
                out[i] = vy_clamp_ushort(q);
            else
                out[i] = S(q);
        }
    }
}

template <class S, class A>
int convolve_plane(const S *source, S *destination, int width, int height, const VyTaps<A> &t,
                   int counter) {
    // A cfloat plane runs as interleaved floats, two channels per pixel, so the real and imaginary
    // parts convolve separately with the same real weights.
    constexpr bool complex = std::is_same_v<S, VyComplex>;
    using E = std::conditional_t<complex, float, S>;
    constexpr int channels = complex ? 2 : 1;
    // For example, a 5-wide, 3-high kernel with hw = 2 and hh = 1 gives 3 rows and 5 taps, and a
    // 10-pixel cfloat line gives count 20.
    int rows = 2 * t.hh + 1, taps = 2 * t.hw + 1, count = width * channels;
    VyLineRing<A, E> ring(reinterpret_cast<const E *>(source), width, channels, t.hw, rows);
    std::vector<const A *> lines(rows);
    std::vector<A> acc(count);
    E *out = reinterpret_cast<E *>(destination);
    for (int y = 0; y < height; ++y) {
        // Rows above and below the plane are mirrored back inside. The ring fills each source line
        // on first request and reuses it while it stays held.
        for (int k = 0; k < rows; ++k) lines[k] = ring.line(vy_mirror_index(y - t.hh + k, height));
        if constexpr (std::is_same_v<A, float>)
            vy_convolve_line_float(lines.data(), rows, t.weights.data(), taps, channels, count,
                                   t.divisor, acc.data());
        else
            vy_convolve_line_int(lines.data(), rows, t.weights.data(), taps, channels, count,
                                 acc.data());
        store_line(acc.data(), t.divisor, out + size_t(y) * count, count);
        if (!vy_progress_step(counter)) return 0;
    }
    return 1;
}

template <class A, class K>
int planes_with(const VyRaster *source, VyRaster *destination, const VyRaster *kernel, int counter,
                bool scaled) {
    VyTaps<A> t = vy_taps_of<A, K>(kernel, scaled);
    int result = 0;
    for (int p = 0; p < source->depth; ++p) {
        result = 0;
        // Int accumulators never run on float or cfloat planes; such a plane leaves result 0,
        // which stops the loop.
        auto run = [&]<class S>() {
            if constexpr (std::is_same_v<A, float> ||
                          !(std::is_same_v<S, float> || std::is_same_v<S, VyComplex>))
                result = convolve_plane(vy_plane<S>(source, p), vy_plane<S>(destination, p),
                                        source->width, source->height, t, counter);
        };
        vy_with_type<uint8_t, uint16_t, int32_t, float, VyComplex>(source->type, run);
        if (!result) break;
    }
    return result;
}

int planes(const VyRaster *source, VyRaster *destination, const VyRaster *kernel, int counter,
           bool scaled) {
    if (kernel->type == VY_FLOAT)
        return planes_with<float, float>(source, destination, kernel, counter, scaled);
    if (kernel->type != VY_INT) return 0;
    // Float sources take an int kernel's entries and divisor as floats.
    if (source->type == VY_FLOAT || source->type == VY_CFLOAT)
        return planes_with<float, int32_t>(source, destination, kernel, counter, scaled);
    return planes_with<int32_t, int32_t>(source, destination, kernel, counter, scaled);
}

int convolve_counted(const VyRaster *source, VyRaster *destination, const VyRaster *kernel,
                     bool scaled) {
    return vy_counted("Convolution", source->depth * source->height, vy_kernel_message(kernel),
                      [&](int id) { return planes(source, destination, kernel, id, scaled); });
}

} // namespace

int vy_convolve_planes(const VyRaster *source, VyRaster *destination, const VyRaster *kernel,
                       int counter) {
    return planes(source, destination, kernel, counter, true);
}

int vy_convolve(const VyRaster *source, VyRaster *destination, const VyRaster *kernel) {
    return convolve_counted(source, destination, kernel, true);
}

int vy_convolve_unscaled(const VyRaster *source, VyRaster *destination, const VyRaster *kernel) {
    return convolve_counted(source, destination, kernel, false);
}

int vy_convolve_repeat(const VyRaster *source, VyRaster *destination, const VyRaster *kernel,
                       int count) {
    VyRasterPtr work(vy_raster_twin(destination));
    if (!work) return 0;
    // A negative count counts as no passes.
    int total = source->depth * source->height * (count > 0 ? count : 0);
    int result = vy_counted("Repeated Convolution", total, vy_kernel_message(kernel), [&](int id) {
        const VyRaster *from = source;
        for (int pass = 1; pass <= count; ++pass) {
            // Odd passes write the destination and even ones the work raster, each reading the
            // previous pass's output. Count 3 runs source to destination, destination to work,
            // then work to destination.
            VyRaster *to = pass % 2 ? destination : work.get();
            if (!vy_convolve_planes(from, to, kernel, id)) return 0;
            from = to;
        }
        return 1;
    });
    // After an even count the last output sits in work, so the pixel buffers are exchanged instead
    // of copied. Count 0 leaves the destination untouched.
    if (result && count > 0 && count % 2 == 0) std::swap(destination->planes, work->planes);
    return result;
}
