/*
 * Compass convolution for a square kernel of odd side. The kernel is built once into eight
 * orientations and a divisor, and that is reused for every plane. Each row of each plane is
 * convolved with all eight orientations; each output sample keeps the largest absolute response
 * among them, divided by the divisor and stored in the source's type. The progress counter from
 * vy_counted is passed down and stepped once per row. A false step stops all work and makes the
 * result 0.
 */
#include "vy/process/vy_compass.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "vy/process/vy_convolve_line.h"
#include "vy/process/vy_kernel.h"
#include "vy/process/vy_process.h"
#include "vy/process/vy_window.h"

namespace {

// These overloads pick the rotation routine for the kernel's sample type.
void turn(int32_t *samples, int side) {
    vy_kernel_rotate_int(samples, side);
}
void turn(float *samples, int side) {
    vy_kernel_rotate_float(samples, side);
}

// The kernel in its eight orientations, one after the other in the order of the turns,
// and its divisor: the sum of the entries (wrapping for int), 1 in place of 0.
template <class K>
struct Compass {
    // Width of the square kernel; each orientation takes side * side entries of turns.
    int side;
    std::vector<K> turns;
    K divisor;
};

template <class K>
Compass<K> compass_of(const VyRaster *kernel) {
    int n = kernel->width;
    const K *k = vy_plane<K>(kernel, 0);
    std::vector<K> buffer(k, k + n * n);
    // An int kernel is summed in uint32_t, so overflow wraps instead of being undefined. A kernel
    // summing to 0, as edge kernels often do, gets divisor 1.
    std::conditional_t<std::is_same_v<K, float>, float, uint32_t> sum = 0;
    for (K v : buffer) sum += v;
    Compass<K> c{n, {}, K(sum) != 0 ? K(sum) : K(1)};
    // Orientation t is the kernel after t calls to turn. The turn after the eighth copy is never
    // used.
    for (int t = 0; t < 8; ++t) {
        c.turns.insert(c.turns.end(), buffer.begin(), buffer.end());
        turn(buffer.data(), n);
    }
    return c;
}

// An int kernel on integer samples sums in wrapping 32-bit integers, everything else in
// single precision.
template <class S, class K>
constexpr bool integer_sums = std::is_same_v<K, int32_t> && !std::is_same_v<S, float>;

template <class S, class K>
void store_line(const std::vector<std::conditional_t<integer_sums<S, K>, int32_t, float>> &best,
                K divisor, S *out) {
    int count = int(best.size());
    // best holds magnitudes, so q is at least 0 when the divisor is positive. A byte destination
    // is clamped, while ushort and int keep the low bits of q.
    if constexpr (integer_sums<S, K>) {
        for (int x = 0; x < count; ++x) {
            int32_t q = best[x] / divisor; // best is at least 0, so -1 cannot overflow
            if constexpr (std::is_same_v<S, uint8_t>)
                out[x] = vy_clamp_byte(q);
            else
                out[x] = S(q);
        }
    } else {
        // Float sums are divided in float. A float destination takes them as they are, and other
        // types go through vy_convolve_store.
        std::vector<float> q(count);
        for (int x = 0; x < count; ++x) q[x] = best[x] / float(divisor);
        if constexpr (std::is_same_v<S, float>)
            std::copy(q.begin(), q.end(), out);
        else
            vy_convolve_store(q.data(), out, count);
    }
}

template <class S, class K>
int compass_plane(const S *source, S *destination, int width, int height, const Compass<K> &c,
                  int counter) {
    using A = std::conditional_t<integer_sums<S, K>, uint32_t, float>;
    using M = std::conditional_t<integer_sums<S, K>, int32_t, float>;
    int n = c.side, half = n / 2;
    // Weights are converted to the accumulator type. For an int kernel that is uint32_t, so the
    // products and sums wrap like 32-bit integers.
    std::vector<A> weights(c.turns.begin(), c.turns.end());
    // Holds the source rows around the current row with a margin of half on each side, so that
    // row(i) + j lines up with sample x for kernel entry (i, j).
    VyWindowRows<A, S> rows(source, width, height, half, half);
    std::vector<A> acc(width);
    std::vector<M> best(width);
    for (int y = 0; y < height; ++y) {
        rows.load(y);
        // best starts at 0 on each row, so a magnitude must be positive to be stored.
        std::fill(best.begin(), best.end(), M(0));
        for (int t = 0; t < 8; ++t) {
            std::fill(acc.begin(), acc.end(), A(0));
            const A *w = weights.data() + size_t(t) * n * n;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    const A *r = rows.row(i) + j;
                    A wt = w[i * n + j];
                    // Each kernel entry is applied to the whole row at once, one offset row after
                    // another.
                    for (int x = 0; x < width; ++x) acc[x] += r[x] * wt;
                }
            for (int x = 0; x < width; ++x) {
                M m;
                if constexpr (integer_sums<S, K>)
                    m = int32_t(int32_t(acc[x]) < 0 ? 0u - acc[x] : acc[x]);
                else
                    m = std::fabs(acc[x]);
                if (m > best[x]) best[x] = m;
            }
        }
        store_line<S, K>(best, c.divisor, destination + size_t(y) * width);
        // A false step ends the plane early and leaves the later rows unwritten.
        if (!vy_progress_step(counter)) return 0;
    }
    return 1;
}

template <class K>
int compass_planes(const VyRaster *source, VyRaster *destination, const VyRaster *kernel,
                   int counter) {
    Compass<K> c = compass_of<K>(kernel);
    int result = 0;
    for (int p = 0; p < source->depth; ++p) {
        // result is cleared for each plane, so a source type that vy_with_type does not match
        // leaves 0 and ends the loop. A depth of 0 also returns 0.
        result = 0;
        vy_with_type<uint8_t, uint16_t, int32_t, float>(source->type, [&]<class S>() {
            result = compass_plane(vy_plane<S>(source, p), vy_plane<S>(destination, p),
                                   source->width, source->height, c, counter);
        });
        if (!result) break;
    }
    return result;
}

} // namespace

int vy_convolve_compass(const VyRaster *source, VyRaster *destination, const VyRaster *kernel) {
    // An even side would reach past the kernel; a kernel shorter than wide, too.
    if (kernel->width != kernel->height || kernel->width % 2 == 0) return 0;
    // Only int and float kernels have a routine; any other kind returns 0 without running.
    if (kernel->type != VY_INT && kernel->type != VY_FLOAT) return 0;
    // The total of depth * height matches the single progress step that compass_plane takes per
    // row.
    return vy_counted("Compass Convolution", source->depth * source->height,
                      vy_kernel_message(kernel), [&](int id) {
                          if (kernel->type == VY_INT)
                              return compass_planes<int32_t>(source, destination, kernel, id);
                          return compass_planes<float>(source, destination, kernel, id);
                      });
}
