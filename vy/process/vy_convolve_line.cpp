/*
 * GCC vector-extension routines for one output line. Each lane holds one output sample and
 * accumulates weight x row-sample products, so every sample keeps the scalar sum order. The int
 * path reuses the float template on unsigned lanes with a placeholder divisor, and the
 * float-to-integer stores are per-sample loops. All five go through VY_SIMD_DISPATCH and are
 * reached through the exported wrappers.
 */
#include "vy/process/vy_convolve_line.h"

// The vector helpers are always inlined, so no vector crosses a call between instruction sets.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <cstring>

#include "vy/process/vy_process.h"
#include "vy/process/vy_simd.h"

namespace {

template <class E, int N>
struct Lanes {
    // N lanes of E form one GCC vector; arithmetic on it works lane by lane, and a scalar operand
    // is broadcast to every lane.
    typedef E type __attribute__((vector_size(N * sizeof(E))));
};

template <class V, class E>
VY_INLINE V load(const E *p) {
    // Loading through memcpy needs no alignment and reads the row samples without type punning.
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class V, class E>
VY_INLINE void store(E *p, V v, int n) {
    // Only n samples are written, so a tail vector never spills past count in the output.
    std::memcpy(p, &v, n * sizeof(E));
}

// Float lanes divide unless the divisor is exactly 1; integer lanes return the sum undivided,
// whatever divisor is passed.
template <class V, class E>
VY_INLINE V finish(V acc, E divisor) {
    // A quotient by 1 is the sum itself: the split Gaussian's row pass divides by nothing.
    if constexpr (std::is_same_v<E, float>)
        return divisor == 1.0f ? acc : acc / divisor;
    else
        return acc;
}

// Four vectors of outputs per block keep enough independent sums in flight; the tail runs
// one vector at a time and stores only the samples that exist.
template <int N, class E>
VY_INLINE void convolve_line(const E *const *rows, int row_count, const E *weights, int taps,
                             int step, int count, E divisor, E *out) {
    using V = typename Lanes<E, N>::type;
    int e = 0;
    // For example, with N = 8 and count = 70, the blocks at 0 and 32 cover 64 samples. The tail at
    // 64 then stores 6 samples but loads 8 per tap, reading past count into the rows' slack.
    for (; e + 4 * N <= count; e += 4 * N) {
        V a0{}, a1{}, a2{}, a3{};
        for (int k = 0; k < row_count; ++k) {
            const E *r = rows[k] + e;
            const E *w = weights + k * taps;
            // r moves by step per tap, so with step 2 each tap skips a whole interleaved pixel and
            // lane i stays on its own channel.
            for (int l = 0; l < taps; ++l, r += step) {
                E wl = w[l];
                // Four independent accumulators let the multiplies of one tap overlap instead of
                // waiting on a single chain of sums.
                a0 += load<V>(r) * wl;
                a1 += load<V>(r + N) * wl;
                a2 += load<V>(r + 2 * N) * wl;
                a3 += load<V>(r + 3 * N) * wl;
            }
        }
        store(out + e, finish(a0, divisor), N);
        store(out + e + N, finish(a1, divisor), N);
        store(out + e + 2 * N, finish(a2, divisor), N);
        store(out + e + 3 * N, finish(a3, divisor), N);
    }
    for (; e < count; e += N) {
        V a{};
        for (int k = 0; k < row_count; ++k) {
            const E *r = rows[k] + e;
            const E *w = weights + k * taps;
            for (int l = 0; l < taps; ++l, r += step) a += load<V>(r) * w[l];
        }
        store(out + e, finish(a, divisor), count - e < N ? count - e : N);
    }
}

template <int N>
VY_INLINE void line_float(const float *const *rows, int row_count, const float *weights, int taps,
                          int step, int count, float divisor, float *out) {
    convolve_line<N>(rows, row_count, weights, taps, step, count, divisor, out);
}

// Unsigned lanes: the sums wrap as 32-bit integers without undefined overflow.
template <int N>
VY_INLINE void line_int(const int32_t *const *rows, int row_count, const int32_t *weights, int taps,
                        int step, int count, int32_t *out) {
    // Signed and unsigned 32-bit products and sums share their low bits, so the result read back
    // as int32 is the wrapped signed sum. Here 1u only fills the divisor slot, which finish
    // ignores for integers.
    convolve_line<N>(reinterpret_cast<const uint32_t *const *>(rows), row_count,
                     reinterpret_cast<const uint32_t *>(weights), taps, step, count, 1u,
                     reinterpret_cast<uint32_t *>(out));
}

template <int N>
VY_INLINE void store_byte(const float *q, uint8_t *out, int count) {
    for (int i = 0; i < count; ++i) out[i] = vy_clamp_byte(q[i]);
}

template <int N>
VY_INLINE void store_ushort(const float *q, uint16_t *out, int count) {
    for (int i = 0; i < count; ++i) out[i] = vy_clamp_ushort(q[i]);
}

template <int N>
VY_INLINE void store_int(const float *q, int32_t *out, int count) {
    for (int i = 0; i < count; ++i) out[i] = vy_trunc_int(q[i]);
}

VY_SIMD_DISPATCH(dispatch_float, line_float,
                 (const float *const *rows, int row_count, const float *weights, int taps, int step,
                  int count, float divisor, float *out),
                 (rows, row_count, weights, taps, step, count, divisor, out))
VY_SIMD_DISPATCH(dispatch_int, line_int,
                 (const int32_t *const *rows, int row_count, const int32_t *weights, int taps,
                  int step, int count, int32_t *out),
                 (rows, row_count, weights, taps, step, count, out))
VY_SIMD_DISPATCH(dispatch_byte, store_byte, (const float *q, uint8_t *out, int count),
                 (q, out, count))
VY_SIMD_DISPATCH(dispatch_ushort, store_ushort, (const float *q, uint16_t *out, int count),
                 (q, out, count))
VY_SIMD_DISPATCH(dispatch_int32, store_int, (const float *q, int32_t *out, int count),
                 (q, out, count))

} // namespace

// The exported functions only forward to the dispatched instances, so the header shows no vector
// types.
void vy_convolve_line_float(const float *const *rows, int row_count, const float *weights, int taps,
                            int step, int count, float divisor, float *out) {
    dispatch_float(rows, row_count, weights, taps, step, count, divisor, out);
}

void vy_convolve_line_int(const int32_t *const *rows, int row_count, const int32_t *weights,
                          int taps, int step, int count, int32_t *out) {
    dispatch_int(rows, row_count, weights, taps, step, count, out);
}

void vy_convolve_store(const float *q, uint8_t *out, int count) {
    dispatch_byte(q, out, count);
}
void vy_convolve_store(const float *q, uint16_t *out, int count) {
    dispatch_ushort(q, out, count);
}
void vy_convolve_store(const float *q, int32_t *out, int count) {
    dispatch_int32(q, out, count);
}
