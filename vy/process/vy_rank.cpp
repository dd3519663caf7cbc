#include "vy/process/vy_rank.h"

#include <algorithm>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

#include "vy/process/vy_process.h"
#include "vy/process/vy_simd.h"
#include "vy/process/vy_window.h"

namespace {

// The windows of one output line: element k (row by row, k < count) of the window of
// output column x is view[k][x]; element count / 2 is the centre sample.
template <class T>
struct Windows {
    const T *const *view;
    int count;
    int width;
    const T *centre() const { return view[count / 2]; }
};

// Runs rank on the source lines of each output line's n x n windows (mirrored at the top
// and bottom), rank writing the line's output; steps the counter after each line.
template <class T, class O, class F>
int vy_rank_lines(const T *source, O *destination, int width, int height, int n, F &&rank,
                  int counter) {
    std::vector<const T *> lines(size_t(n), nullptr);
    for (int y = 0; y < height; ++y) {
        for (int i = 0; i < n; ++i)
            lines[i] = source + size_t(vy_mirror_index(y - n / 2 + i, height)) * width;
        rank.lines(lines.data(), n, width, destination + size_t(y) * width);
        if (!vy_progress_step(counter)) return 0;
    }
    return 1;
}

// Runs rank on the windows of every line of a plane, rank writing the line's output, and
// steps the counter after each line: 0 as soon as it answers 0, else 1. A rank that takes
// whole source lines (by_lines) gets those instead.
template <class T, class O, class F>
int vy_rank_window(const T *source, O *destination, int width, int height, int window_width,
                   int window_height, F &&rank, int counter) {
    if constexpr (std::decay_t<F>::by_lines)
        return vy_rank_lines(source, destination, width, height, window_width, rank, counter);
    VyWindowRows<T, T> rows(source, width, height, window_width / 2, window_height / 2);
    std::vector<const T *> view;
    for (int i = 0; i < window_height; ++i)
        for (int j = 0; j < window_width; ++j) view.push_back(rows.row(i) + j);
    Windows<T> windows{view.data(), int(view.size()), width};
    for (int y = 0; y < height; ++y) {
        rows.load(y);
        rank(windows, destination + size_t(y) * width);
        if (!vy_progress_step(counter)) return 0;
    }
    return 1;
}

// Minimum and maximum of every window of a line, both starting at the first element.
template <int N, class T>
VY_INLINE void min_max_line(const T *const *view, int count, int width, T *__restrict low,
                            T *__restrict high) {
    std::copy(view[0], view[0] + width, low);
    std::copy(view[0], view[0] + width, high);
    for (int k = 1; k < count; ++k) {
        const T *v = view[k];
        for (int x = 0; x < width; ++x) {
            T s = v[x];
            low[x] = s < low[x] ? s : low[x];
            high[x] = s > high[x] ? s : high[x];
        }
    }
}

// The smaller (High false) or larger of two samples.
template <bool High, class T>
VY_INLINE T extreme_of(T a, T b) {
    return High ? (b > a ? b : a) : (b < a ? b : a);
}

// Fills the half columns on each side of a line of width samples at column + half with the
// line's mirrored samples.
template <class T>
VY_INLINE void mirror_sides(T *column, int half, int width) {
    for (int c = 0; c < half; ++c) {
        column[c] = column[half + vy_mirror_index(c - half, width)];
        column[half + width + c] = column[half + vy_mirror_index(width + c, width)];
    }
}

// The minimum or maximum (High) of the n x n windows of a line of integer samples from the
// window's n source lines: down each column first, then across n columns of those (column
// holds width + n - 1, mirrored at the sides). The same values as element by element in
// 2 (n - 1) steps a sample rather than n^2 - 1; 3 x 3 windows take each pass in one loop.
template <bool High, class T>
VY_INLINE void extreme_line_of(const T *const *lines, int n, int width, T *__restrict column,
                               T *__restrict out) {
    int half = n / 2;
    T *__restrict middle = column + half;
    if (n == 3) {
        const T *__restrict a = lines[0], *__restrict b = lines[1], *__restrict c = lines[2];
        for (int x = 0; x < width; ++x)
            middle[x] = extreme_of<High>(extreme_of<High>(a[x], b[x]), c[x]);
    } else {
        for (int x = 0; x < width; ++x) middle[x] = lines[0][x];
        for (int i = 1; i < n; ++i) {
            const T *__restrict r = lines[i];
            for (int x = 0; x < width; ++x) middle[x] = extreme_of<High>(middle[x], r[x]);
        }
    }
    mirror_sides(column, half, width);
    if (n == 3) {
        for (int x = 0; x < width; ++x)
            out[x] = extreme_of<High>(extreme_of<High>(column[x], column[x + 1]), column[x + 2]);
        return;
    }
    for (int x = 0; x < width; ++x) out[x] = column[x];
    for (int j = 1; j < n; ++j) {
        const T *__restrict c = column + j;
        for (int x = 0; x < width; ++x) out[x] = extreme_of<High>(out[x], c[x]);
    }
}

// The extreme of three neighbouring samples from v.
template <bool High, class T>
VY_INLINE T extreme_of_3(const T *v) {
    return extreme_of<High>(extreme_of<High>(v[0], v[1]), v[2]);
}

// Both extremes down the columns of 3 x 3 windows, each source line read once for the two,
// mirrored at the sides.
template <class T>
VY_INLINE void column_extremes_3(const T *const *lines, int width, T *__restrict column_low,
                                 T *__restrict column_high) {
    const T *__restrict a = lines[0], *__restrict b = lines[1], *__restrict c = lines[2];
    for (int x = 0; x < width; ++x) {
        column_low[x + 1] = extreme_of<false>(extreme_of<false>(a[x], b[x]), c[x]);
        column_high[x + 1] = extreme_of<true>(extreme_of<true>(a[x], b[x]), c[x]);
    }
    mirror_sides(column_low, 1, width);
    mirror_sides(column_high, 1, width);
}

// Both extremes of 3 x 3 windows, each column read once for the two.
template <class T>
VY_INLINE void extremes_line_3(const T *const *lines, int width, T *__restrict column_low,
                               T *__restrict column_high, T *__restrict low, T *__restrict high) {
    column_extremes_3(lines, width, column_low, column_high);
    for (int x = 0; x < width; ++x) {
        low[x] = extreme_of_3<false>(column_low + x);
        high[x] = extreme_of_3<true>(column_high + x);
    }
}

// pick (minimum, maximum, centre) of the 3 x 3 windows of a line straight from the columns'
// extremes, which then never go through memory.
template <class T, class O, class G>
VY_INLINE void pick_line_3(const T *const *lines, int width, T *__restrict column_low,
                           T *__restrict column_high, G pick, O *__restrict out) {
    column_extremes_3(lines, width, column_low, column_high);
    const T *__restrict c = lines[1];
    for (int x = 0; x < width; ++x)
        out[x] = O(pick(extreme_of_3<false>(column_low + x), extreme_of_3<true>(column_high + x),
                        c[x]));
}

// The minimum into low and the maximum into high, each unless null.
template <int N, class T>
VY_INLINE void extreme_lines(const T *const *lines, int n, int width, T *column_low, T *column_high,
                             T *low, T *high) {
    if (low && high && n == 3) {
        extremes_line_3(lines, width, column_low, column_high, low, high);
        return;
    }
    if (low) extreme_line_of<false>(lines, n, width, column_low, low);
    if (high) extreme_line_of<true>(lines, n, width, column_high, high);
}

// The exchanges of a sorting network, each pair (i, j) leaving the smaller sample of the
// two windows' elements in work[i] and the larger in work[j], across a line.
template <int N, class T>
VY_INLINE void sort_line(T *const *work, const int *pairs, int pair_count, int width) {
    for (int e = 0; e < pair_count; ++e) {
        T *__restrict a = work[pairs[2 * e]];
        T *__restrict b = work[pairs[2 * e + 1]];
        for (int x = 0; x < width; ++x) {
            T u = a[x], v = b[x];
            a[x] = v < u ? v : u;
            b[x] = v < u ? u : v;
        }
    }
}

#define RANK_LINES(T)                                                                              \
    VY_SIMD_DISPATCH(vy_window_min_max, min_max_line,                                              \
                     (const T *const *view, int count, int width, T *low, T *high),                \
                     (view, count, width, low, high))                                              \
    VY_SIMD_DISPATCH(vy_window_sort, sort_line,                                                    \
                     (T *const *work, const int *pairs, int pair_count, int width),                \
                     (work, pairs, pair_count, width))
RANK_LINES(uint8_t)
RANK_LINES(uint16_t)
RANK_LINES(int32_t)
RANK_LINES(float)
#undef RANK_LINES

#define EXTREME_LINE(T)                                                                            \
    VY_SIMD_DISPATCH(                                                                              \
        vy_window_extremes, extreme_lines,                                                         \
        (const T *const *lines, int n, int width, T *column_low, T *column_high, T *low, T *high), \
        (lines, n, width, column_low, column_high, low, high))
EXTREME_LINE(uint8_t)
EXTREME_LINE(uint16_t)
EXTREME_LINE(int32_t)
#undef EXTREME_LINE

// Windows up to this many elements go through a sorting network; larger ones are sorted
// one at a time, which costs less per element there.
constexpr int NETWORK_LIMIT = 1024;
// Samples of the network's work lines, kept small enough to stay in the cache.
constexpr int NETWORK_SAMPLES = 1 << 16;

// Batcher's odd-even merge network for count elements, cut down to the exchanges that
// decide element target: as pairs (low, high) one after the other.
std::vector<int> median_network(int count, int target) {
    std::vector<int> all;
    for (int p = 1; p < count; p += p)
        for (int k = p; k > 0; k /= 2)
            for (int j = k % p; j + k < count; j += 2 * k)
                for (int i = 0; i < k && i + j + k < count; ++i)
                    if ((i + j) / (2 * p) == (i + j + k) / (2 * p)) {
                        all.push_back(i + j);
                        all.push_back(i + j + k);
                    }
    std::vector<char> needed(count, 0);
    needed[target] = 1;
    std::vector<int> kept;
    for (size_t e = all.size(); e > 0; e -= 2) {
        int a = all[e - 2], b = all[e - 1];
        if (!needed[a] && !needed[b]) continue;
        needed[a] = needed[b] = 1;
        kept.push_back(b);
        kept.push_back(a);
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

// Ascending order with a float NaN above every number, so that sorting stays defined.
template <class T>
bool rank_less(T a, T b) {
    if constexpr (std::is_same_v<T, float>)
        return a < b || (a == a && b != b);
    else
        return a < b;
}

template <class T>
class MedianRank {
  public:
    static constexpr bool by_lines = false;

    MedianRank(int width, int count) : count_(count) {
        if (count > NETWORK_LIMIT) {
            samples_.resize(count);
            return;
        }
        pairs_ = median_network(count, count / 2);
        chunk_ = std::max(1, std::min(width, NETWORK_SAMPLES / count));
        samples_.resize(size_t(count) * chunk_);
        for (int k = 0; k < count; ++k) work_.push_back(samples_.data() + size_t(k) * chunk_);
    }

    void operator()(const Windows<T> &w, T *out) {
        if (count_ > NETWORK_LIMIT) {
            for (int x = 0; x < w.width; ++x) {
                for (int k = 0; k < count_; ++k) samples_[k] = w.view[k][x];
                auto middle = samples_.begin() + count_ / 2;
                std::nth_element(samples_.begin(), middle, samples_.end(), rank_less<T>);
                out[x] = *middle;
            }
            return;
        }
        for (int x0 = 0; x0 < w.width; x0 += chunk_) {
            int n = std::min(chunk_, w.width - x0);
            for (int k = 0; k < count_; ++k)
                std::copy(w.view[k] + x0, w.view[k] + x0 + n, work_[k]);
            vy_window_sort(work_.data(), pairs_.data(), int(pairs_.size() / 2), n);
            std::copy(work_[count_ / 2], work_[count_ / 2] + n, out + x0);
        }
    }

  private:
    int count_, chunk_ = 0;
    std::vector<int> pairs_;
    std::vector<T> samples_;
    std::vector<T *> work_;
};

// Runs body.run<lanes> () built for the chosen instruction set, like VY_SIMD_DISPATCH but
// over the body's type, so that the picks' compares run as wide as the extremes before them.
template <class B>
VY_TARGET_AVX512 void simd_run_avx512(const B &body) {
    body.template run<16>();
}
template <class B>
VY_TARGET_AVX2 void simd_run_avx2(const B &body) {
    body.template run<8>();
}
template <class B>
void simd_run(const B &body) {
    switch (vy_simd_level()) {
    case VY_SIMD_AVX512: simd_run_avx512(body); break;
    case VY_SIMD_AVX2: simd_run_avx2(body); break;
    default: body.template run<4>(); break;
    }
}

// out[x] = pick (low[x], high[x], c[x]) across a line; the restricts matter because a byte
// output could otherwise alias the extremes and the pick's capture.
template <class T, class O, class G>
VY_INLINE void pick_body(const T *__restrict low, const T *__restrict high, const T *__restrict c,
                         int width, G pick, O *__restrict out) {
    for (int x = 0; x < width; ++x) out[x] = O(pick(low[x], high[x], c[x]));
}

// pick_body across a line.
template <class T, class O, class G>
struct PickLine {
    const T *low, *high, *c;
    int width;
    G pick;
    O *out;
    template <int N>
    VY_INLINE void run() const {
        pick_body(low, high, c, width, pick, out);
    }
};

// pick_line_3 across a line.
template <class T, class O, class G>
struct PickLine3 {
    const T *const *lines;
    int width;
    T *column_low, *column_high;
    G pick;
    O *out;
    template <int N>
    VY_INLINE void run() const {
        pick_line_3(lines, width, column_low, column_high, pick, out);
    }
};

// A rank taken from the window's minimum, maximum and centre by pick (low, high, centre).
// Integer samples go by source lines and get only the extremes pick looks at (Low, High);
// in floats the order of the compares decides NaN and signed zeros, so their windows go
// element by element.
template <class T, class O, class G, bool Low, bool High>
class ExtremeRank {
  public:
    static constexpr bool by_lines = std::is_integral_v<T>;

    ExtremeRank(int width, G pick) : low_(width), high_(width), pick_(pick) {}

    void operator()(const Windows<T> &w, O *out) {
        vy_window_min_max(w.view, w.count, w.width, low_.data(), high_.data());
        pick_line(w.centre(), w.width, out);
    }

    void lines(const T *const *lines, int n, int width, O *out) requires by_lines {
        column_low_.resize(size_t(width) + size_t(n) - 1);
        column_high_.resize(column_low_.size());
        if (Low && High && n == 3) {
            simd_run(PickLine3<T, O, G>{lines, width, column_low_.data(), column_high_.data(),
                                        pick_, out});
            return;
        }
        vy_window_extremes(lines, n, width, column_low_.data(), column_high_.data(),
                           Low ? low_.data() : nullptr, High ? high_.data() : nullptr);
        pick_line(lines[n / 2], width, out);
    }

  private:
    void pick_line(const T *c, int width, O *out) {
        simd_run(PickLine<T, O, G>{low_.data(), high_.data(), c, width, pick_, out});
    }

    std::vector<T> low_, high_, column_low_, column_high_;
    G pick_;
};

template <bool Low, bool High, class G>
auto extremes(G pick) {
    return [pick]<class T, class O>(int width, int) {
        return ExtremeRank<T, O, G, Low, High>(width, pick);
    };
}

// b - a where a <= b: exact in 32 unsigned bits for every integer type.
template <class T>
auto distance(T a, T b) {
    if constexpr (std::is_same_v<T, float>)
        return b - a;
    else
        return uint32_t(b) - uint32_t(a);
}

// sample >= threshold. Samples narrower than an int (never negative) compare in their own
// type, so that a line compares whole vectors of them; the bitwise ands of the thresholds
// keep their lines free of branches.
template <class T>
bool at_least(T sample, int threshold) {
    if constexpr (sizeof(T) < sizeof(int)) {
        constexpr int top = std::numeric_limits<T>::max();
        return (threshold <= top) & (sample >= T(std::clamp(threshold, 0, top)));
    } else {
        return sample >= threshold;
    }
}

// The frame of every filter: the counter over depth x height lines, then each plane (or
// plane 0 alone for the thresholds, which write bytes) through the rank that make builds.
template <bool Threshold, class Make>
int rank_filter(const char *title, const VyRaster *source, VyRaster *destination, int n,
                Make &&make) {
    // An even n would need (n + 1)^2 samples in a window of n^2; the window's elements must
    // stay countable within the size limit.
    if (n < 1 || n % 2 == 0 || vy_size_mul(vy_size_mul(n, n), sizeof(void *)) < 0) return 0;
    return vy_counted(title, source->depth * source->height, "Filtering...", [&](int id) {
        int result = 0;
        try {
            for (int p = 0; p < (Threshold ? 1 : source->depth); ++p) {
                result = 0;
                auto run = [&]<class T>() {
                    using O = std::conditional_t<Threshold, uint8_t, T>;
                    result =
                        vy_rank_window(vy_plane<T>(source, p), vy_plane<O>(destination, p),
                                       source->width, source->height, n, n,
                                       make.template operator()<T, O>(source->width, n * n), id);
                };
                if constexpr (Threshold)
                    vy_with_type<uint8_t, uint16_t, int32_t>(source->type, run);
                else
                    vy_with_type<uint8_t, uint16_t, int32_t, float>(source->type, run);
                if (!result) break;
            }
        } catch (const std::bad_alloc &) {
            result = 0;
        }
        return result;
    });
}

} // namespace

int vy_rank_median(const VyRaster *source, VyRaster *destination, int n) {
    return rank_filter<false>(
        "Median Filter", source, destination, n,
        []<class T, class O>(int width, int count) { return MedianRank<T>(width, count); });
}

int vy_rank_range(const VyRaster *source, VyRaster *destination, int n) {
    return rank_filter<false>(
        "Range Filter", source, destination, n,
        extremes<true, true>([](auto low, auto high, auto) { return distance(low, high); }));
}

int vy_rank_max(const VyRaster *source, VyRaster *destination, int n) {
    return rank_filter<false>("Rank Max", source, destination, n,
                              extremes<false, true>([](auto, auto high, auto) { return high; }));
}

int vy_rank_min(const VyRaster *source, VyRaster *destination, int n) {
    return rank_filter<false>("Rank Min", source, destination, n,
                              extremes<true, false>([](auto low, auto, auto) { return low; }));
}

int vy_rank_closest(const VyRaster *source, VyRaster *destination, int n) {
    return rank_filter<false>("Rank Closest", source, destination, n,
                              extremes<true, true>([](auto low, auto high, auto c) {
                                  return distance(low, c) < distance(c, high) ? low : high;
                              }));
}

int vy_rank_range_contrast(const VyRaster *source, VyRaster *destination, int n, int threshold) {
    return rank_filter<true>("Range Contrast Threshold", source, destination, n,
                             extremes<true, true>([threshold](auto low, auto high, auto c) {
                                 if constexpr (sizeof(low) < sizeof(int)) {
                                     // (high + low) / 2 without leaving the type.
                                     auto span = decltype(low)(high - low);
                                     return at_least(span, threshold) &
                                            (c >= decltype(low)(low + (span >> 1)));
                                 } else {
                                     int64_t lo = low, hi = high;
                                     return (hi - lo >= threshold) & (c >= (hi + lo) / 2);
                                 }
                             }));
}

int vy_rank_local_max(const VyRaster *source, VyRaster *destination, int n, int threshold) {
    return rank_filter<true>("Local Max Threshold", source, destination, n,
                             extremes<false, true>([threshold](auto, auto high, auto c) {
                                 return at_least(c, threshold) & (c >= high);
                             }));
}
