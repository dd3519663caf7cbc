#include "vy/process/vy_gauss_split.h"

// The vector helpers are always inlined, so no vector crosses a call between instruction sets.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <cmath>
#include <cstring>
#include <vector>

#include "vy/process/vy_convolve_line.h"
#include "vy/process/vy_convolve_taps.h"
#include "vy/process/vy_kernel.h"
#include "vy/process/vy_process.h"
#include "vy/process/vy_simd.h"

namespace {

// Larger kernels would widen the bound past its use; their blurs go the direct way.
constexpr int SIDE_MAX = 63;
// How far the kernel may be from the product of its centre row and column.
constexpr double SPLIT_TOLERANCE = 1e-4;

// The row and column factors of a kernel and the bound of the split result.
struct Split {
    std::vector<float> row, column;
    float relative, absolute; // |split - direct| <= relative x split + absolute
};

// The direct sum takes n x n rounded products and sums and a division: within (n^2 + 1) u of
// the exact quotient (u = 2^-24, all terms positive). The split one rounds 2n + 1 times and
// its weights are the kernel's within the measured tau. The bound of their difference, a
// little widened, then covers both; the absolute part covers the roundings of the test itself
// near 256.
bool split_of(const VyTaps<float> &t, int n, Split *s) {
    const float *w = t.weights.data();
    int c = n / 2;
    float centre = w[c * n + c];
    if (!(centre > 0)) return false;
    s->row.assign(w + c * n, w + c * n + n);
    s->column.resize(n);
    for (int r = 0; r < n; ++r) s->column[r] = w[r * n + c] / centre;
    double tau = 0;
    for (int r = 0; r < n; ++r)
        for (int j = 0; j < n; ++j) {
            if (!(w[r * n + j] > 0) || !std::isfinite(w[r * n + j])) return false;
            double product = double(s->row[j]) * double(s->column[r]);
            tau = std::fmax(tau, std::fabs(product / double(w[r * n + j]) - 1));
        }
    if (!(tau < SPLIT_TOLERANCE)) return false;
    const double u = std::ldexp(1.0, -24);
    double bound = (double(n) * n + 2.0 * n + 2.0) * u + tau;
    s->relative = float(bound * 1.01);
    s->absolute = std::ldexp(1.0f, -12);
    return true;
}

template <class E, int N>
struct Lanes {
    typedef E type __attribute__((vector_size(N * sizeof(E))));
};

// Each split quotient q as a byte where the bound settles it, and 1 in unsure where it does
// not; any tells whether one is. The bound's ends, clamped to 0..255, truncate (non-negative:
// their floors) to the same byte or to neighbours, the band being far narrower than 1; at 255
// both ends clamp alike when the lower one reaches it. q is readable a vector past count; out
// and unsure take count samples.
template <int N>
VY_INLINE void settle_line(const float *q, float relative, float absolute, uint8_t *out,
                           uint8_t *unsure, int count, int *any) {
    using V = typename Lanes<float, N>::type;
    using I = typename Lanes<int32_t, N>::type;
    using B = typename Lanes<uint8_t, N>::type;
    I open_any{};
    for (int i = 0; i < count; i += N) {
        V v;
        std::memcpy(&v, q + i, sizeof v);
        V b = v * relative + absolute;
        V lo = v - b, hi = v + b;
        lo = lo > 0.0f ? lo : 0.0f;
        lo = lo < 255.0f ? lo : 255.0f;
        hi = hi < 255.0f ? hi : 255.0f;
        I high = __builtin_convertvector(hi, I);
        I open = high - __builtin_convertvector(lo, I);
        open_any |= open;
        B bytes = __builtin_convertvector(high, B), flags = __builtin_convertvector(open, B);
        if (count - i >= N) {
            std::memcpy(out + i, &bytes, sizeof bytes);
            std::memcpy(unsure + i, &flags, sizeof flags);
        } else {
            std::memcpy(out + i, &bytes, size_t(count - i));
            std::memcpy(unsure + i, &flags, size_t(count - i));
        }
    }
    int result = 0;
    for (int k = 0; k < N; ++k) result |= open_any[k];
    *any = result;
}

VY_SIMD_DISPATCH(settle_dispatch, settle_line,
                 (const float *q, float relative, float absolute, uint8_t *out, uint8_t *unsure,
                  int count, int *any),
                 (q, relative, absolute, out, unsure, count, any))

int split_plane(const uint8_t *source, uint8_t *destination, int width, int height,
                const VyTaps<float> &t, const Split &s, int counter) {
    int n = 2 * t.hw + 1;
    VyLineRing<float, uint8_t> ring(source, width, 1, t.hw, n);
    // The row pass's lines, kept by source line number as the source lines are.
    VyRing<float> rows_split(width + VY_CONVOLVE_SLACK, n);
    auto row_pass = [&](int y, float *out) {
        const float *in = ring.line(y);
        vy_convolve_line_float(&in, 1, s.row.data(), int(s.row.size()), 1, width, 1.0f, out);
    };
    std::vector<const float *> rows(n), passed(n), shifted(n);
    std::vector<float> q(width + VY_CONVOLVE_SLACK);
    std::vector<uint8_t> unsure(width);
    for (int y = 0; y < height; ++y) {
        for (int k = 0; k < n; ++k) {
            int line = vy_mirror_index(y - t.hh + k, height);
            rows[k] = ring.line(line);
            passed[k] = rows_split.line(line, row_pass);
        }
        vy_convolve_line_float(passed.data(), n, s.column.data(), 1, 1, width, t.divisor,
                               q.data());
        uint8_t *out = destination + size_t(y) * width;
        int any;
        settle_dispatch(q.data(), s.relative, s.absolute, out, unsure.data(), width, &any);
        if (any) {
            const uint8_t *open = unsure.data(), *end = open + width;
            while ((open = static_cast<const uint8_t *>(std::memchr(open, 1, size_t(end - open))))) {
                int x = int(open - unsure.data());
                for (int k = 0; k < n; ++k) shifted[k] = rows[k] + x;
                float direct;
                vy_convolve_line_float(shifted.data(), n, t.weights.data(), n, 1, 1, t.divisor,
                                       &direct);
                vy_convolve_store(&direct, out + x, 1);
                ++open;
            }
        }
        if (!vy_progress_step(counter)) return 0;
    }
    return 1;
}

} // namespace

int vy_gauss_split(const VyRaster *source, VyRaster *destination, const VyRaster *kernel) {
    if (source->type != VY_BYTE || kernel->type != VY_FLOAT || kernel->width != kernel->height ||
        kernel->width % 2 == 0 || kernel->width > SIDE_MAX)
        return -1;
    VyTaps<float> t = vy_taps_of<float, float>(kernel, true);
    Split s;
    if (!split_of(t, kernel->width, &s)) return -1;
    return vy_counted("Convolution", source->depth * source->height, vy_kernel_message(kernel),
                      [&](int id) {
                          // As the direct form: no plane, no result.
                          int result = 0;
                          for (int p = 0; p < source->depth; ++p) {
                              result = split_plane(source->planes[p], destination->planes[p],
                                                   source->width, source->height, t, s, id);
                              if (!result) break;
                          }
                          return result;
                      });
}
