/*
 * Turns the first plane of a grey raster, read as bytes, into a two-valued byte plane, either
 * against a given level or against one chosen from the image. The uniform, percentile, Otsu and
 * half-range wrappers find a level and then apply it through vy_threshold with 1 as the set value;
 * the two estimates only report levels. Most level finders read the 256-bin byte histogram built
 * by Histogram, and the uniform one reads 2x2 block tallies. Hysteresis and error diffusion decide
 * each sample from its neighbours or from the error carried along the scan. The band threshold
 * goes through the tone slice before binarizing.
 */
#include "vy/process/vy_threshold.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "vy/process/vy_process.h"
#include "vy/process/vy_simd.h"
#include "vy/process/vy_stats.h"
#include "vy/process/vy_tone.h"

namespace {

template <int N, class T>
VY_INLINE void above(const T *s, uint8_t *d, int count, int level, uint8_t value) {
    // The sample is widened to int32 before the compare, so ushort 40000 against level 30000 sets
    // value, and a negative level sets every unsigned sample.
    for (int i = 0; i < count; ++i) d[i] = int32_t(s[i]) > level ? value : 0;
}
template <int N>
VY_INLINE void above_byte(const uint8_t *s, uint8_t *d, int count, int level, uint8_t value) {
    above<N>(s, d, count, level, value);
}
template <int N>
VY_INLINE void above_ushort(const uint16_t *s, uint8_t *d, int count, int level, uint8_t value) {
    above<N>(s, d, count, level, value);
}
template <int N>
VY_INLINE void above_int(const int32_t *s, uint8_t *d, int count, int level, uint8_t value) {
    above<N>(s, d, count, level, value);
}

VY_SIMD_DISPATCH(threshold_byte, above_byte,
                 (const uint8_t *s, uint8_t *d, int count, int level, uint8_t value),
                 (s, d, count, level, value))
VY_SIMD_DISPATCH(threshold_ushort, above_ushort,
                 (const uint16_t *s, uint8_t *d, int count, int level, uint8_t value),
                 (s, d, count, level, value))
VY_SIMD_DISPATCH(threshold_int, above_int,
                 (const int32_t *s, uint8_t *d, int count, int level, uint8_t value),
                 (s, d, count, level, value))

void threshold_line(const uint8_t *s, uint8_t *d, int n, int level, uint8_t value) {
    threshold_byte(s, d, n, level, value);
}
void threshold_line(const uint16_t *s, uint8_t *d, int n, int level, uint8_t value) {
    threshold_ushort(s, d, n, level, value);
}
void threshold_line(const int32_t *s, uint8_t *d, int n, int level, uint8_t value) {
    threshold_int(s, d, n, level, value);
}

const uint8_t *bytes(const VyRaster *raster) {
    return vy_plane<uint8_t>(raster, 0);
}
uint8_t *bytes(VyRaster *raster) {
    return vy_plane<uint8_t>(raster, 0);
}

// The plain or cumulative 256-bin histogram of plane 0 read as bytes over every pixel; the level
// finders index it by level.
struct Histogram {
    uint32_t bin[256];
    Histogram(const VyRaster *raster, int cumulative) {
        vy_histo_byte(bytes(raster), raster->pixel_count, bin, cumulative);
    }
};

} // namespace

void vy_threshold(const VyRaster *source, VyRaster *destination, int level, int value) {
    vy_with_type<uint8_t, uint16_t, int32_t>(source->type, [&]<class T>() {
        // Only plane 0 is read and written; the source type picks the kernel, but the destination
        // always gets one byte per pixel.
        threshold_line(vy_plane<T>(source, 0), bytes(destination), source->pixel_count, level,
                       uint8_t(value));
    });
}

int vy_threshold_compare(const VyRaster *first, const VyRaster *second, VyRaster *destination) {
    const uint8_t *a = bytes(first), *b = bytes(second);
    uint8_t *d = bytes(destination);
    // The loop count comes from first alone, so second and destination must hold at least as many
    // pixels; equal samples give 0.
    for (int i = 0; i < first->pixel_count; ++i) d[i] = b[i] < a[i];
    return first->pixel_count;
}

// The slice writes samples of the source's type, so a destination of another type would
// be overrun: it is left alone.
void vy_threshold_band(const VyRaster *source, VyRaster *destination, int low, int high) {
    if (destination->type != source->type) return;
    // The window is a local copy because vy_tone_map orders and clamps it in place; flag 1 raises
    // every inside sample to the range maximum and sends the rest to the minimum before
    // vy_raster_binarize.
    float window[3] = {float(low), float(high), 1.0f};
    vy_tone_map(source, destination, VY_TONE_SLICE, window);
    vy_raster_binarize(destination);
}

int vy_level_uniform(const VyRaster *source) {
    // Only whole 2x2 blocks count: an odd last column or row is dropped, and width stays the row
    // stride so p[width] is the sample below.
    int w = source->width & ~1, h = source->height & ~1, width = source->width;
    const uint8_t *s = bytes(source);
    std::vector<int64_t> a(256), b(256), c(256);
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2) {
            const uint8_t *p = s + size_t(y) * width + x;
            uint8_t q[4] = {p[0], p[1], p[width], p[width + 1]};
            // Once sorted, q[0] is the block minimum; a counts all four samples, b weights the
            // lowest three by 3, 2 and 1, and c counts only the minimum.
            std::sort(q, q + 4);
            for (uint8_t v : q) ++a[v];
            b[q[0]] += 3;
            b[q[1]] += 2;
            b[q[2]] += 1;
            ++c[q[0]];
        }
    // Suffix sums: afterwards a[t], b[t] and c[t] total the entries at levels t..255, so index 0
    // holds each grand total.
    for (int t = 254; t >= 0; --t) {
        a[t] += a[t + 1];
        b[t] += b[t + 1];
        c[t] += c[t + 1];
    }
    // Without any 2x2 block the ratios are not numbers, which count as above 1.
    int lo = 0, hi = 255, t = 0;
    // Bisection starting at t = 127: a ratio r at or below 1 moves the upper end down to t,
    // otherwise the lower end up, until the ends are adjacent after about eight steps.
    while (lo != hi - 1) {
        t = (lo + hi) / 2;
        // Each ratio is the share of its tally strictly above t, so it lies in 0..1.
        double ra = double(a[t + 1]) / a[0], rb = double(b[t + 1]) / b[0];
        double rc = double(c[t + 1]) / c[0];
        double r = std::sqrt((rb * rb - rc) / (ra * ra - rb));
        if (r <= 1)
            hi = t;
        else
            lo = t;
    }
    // The last midpoint tested is returned, which is whichever end moved last.
    return t;
}

int vy_threshold_uniform(const VyRaster *source, VyRaster *destination) {
    int level = vy_level_uniform(source);
    vy_threshold(source, destination, level, 1);
    return level;
}

// At level 255 the ratio would divide by zero, and no sample can pass the level: all 0.
// The carried error is kept in 64 bits, where far-off levels could grow it past 32.
void vy_dither_diffuse(const VyRaster *source, VyRaster *destination, int level) {
    uint8_t value = source->depth == 1 ? 1 : 255;
    float ratio = level == 255 ? 0.0f : float(level) / float(255 - level);
    for (int p = 0; p < source->depth; ++p) {
        const uint8_t *s = vy_plane<uint8_t>(source, p);
        uint8_t *d = vy_plane<uint8_t>(destination, p);
        // The error restarts at 0 for each plane but runs across line ends, following the plane in
        // storage order.
        int64_t e = 0;
        for (int i = 0; i < source->pixel_count; ++i) {
            // Example at level 127, ratio about 0.992: two samples of 100 give 0 with e = 100,
            // then 1, with e dropping by vy_trunc_int(155 × 0.992) to -53.
            if (level != 255 && s[i] + e > level) {
                d[i] = value;
                e -= vy_trunc_int((255 - s[i]) * ratio);
            } else {
                d[i] = 0;
                e += s[i];
            }
        }
    }
}

int vy_threshold_percent(const VyRaster *source, VyRaster *destination, float percent) {
    // n is percent of the pixel count; over the cumulative histogram the scan stops at the first
    // level whose count at or below it exceeds n.
    int64_t n = vy_trunc_int(float(source->pixel_count) * percent / 100);
    Histogram h(source, 1);
    int t = 0;
    while (t < 256 && int64_t(h.bin[t]) <= n) ++t;
    // The level is one below that stop, so at most n samples lie at or below it and get 0: 1000
    // pixels at 30 percent give n 300, and if levels up to 99 hold 300 and up to 100 hold 350, the
    // level is 99. Bin 0 above n gives 0; no level above n, as with percent 100, gives 254.
    int level = t == 0 ? 0 : t == 256 ? 254 : t - 1;
    vy_threshold(source, destination, level, 1);
    return level;
}

int vy_level_otsu(const VyRaster *source) {
    Histogram h(source, 0);
    double p[256], total = 0;
    for (int i = 0; i < 256; ++i) {
        // p is the share of pixels at each level and total the mean level; an empty plane makes
        // them NaN, whose scores never pass the >= test, so the level stays 0.
        p[i] = double(h.bin[i]) / source->pixel_count;
        total += i * p[i];
    }
    double w = 0, m = 0, best = 0;
    int level = 0;
    for (int i = 0; i < 256; ++i) {
        w += p[i];
        m += i * p[i];
        // v is the between-class variance of a split after level i; a split with an empty side
        // scores -1 and is never taken.
        double v = w != 0 && w != 1 ? (total * w - m) * (total * w - m) / (w * (1 - w)) : -1;
        // With >= a later level wins a tie, so the highest of equally good splits is returned.
        if (v >= best) {
            best = v;
            level = i;
        }
    }
    return level;
}

int vy_threshold_otsu(const VyRaster *source, VyRaster *destination) {
    int level = vy_level_otsu(source);
    vy_threshold(source, destination, level, 1);
    return level;
}

// Every plane gets its record, so a source of several planes overruns nothing.
int vy_threshold_midrange(const VyRaster *source, VyRaster *destination) {
    std::vector<VyStats> stats(source->depth);
    vy_stats_planes(source, stats.data());
    // Half the spread of plane 0, not offset by its minimum: samples from 100 to 200 give level
    // 50.
    int level = vy_trunc_int((stats[0].maximum - stats[0].minimum) / 2);
    vy_threshold(source, destination, level, 1);
    return level;
}

// Growing the strong set by scan passes until nothing changes ends in the weak interior
// samples joined to a strong one through weak interior samples; a flood from every strong
// sample reaches the same set in one sweep.
void vy_threshold_hysteresis(const VyRaster *source, VyRaster *destination, int low, int high) {
    int w = source->width, h = source->height, n = source->pixel_count;
    const uint8_t *s = bytes(source);
    uint8_t *d = bytes(destination);
    std::vector<int> todo;
    for (int i = 0; i < n; ++i) {
        // 1 marks strong samples, 2 weak ones waiting for a strong neighbour, 0 the rest; only
        // strong ones seed the stack.
        d[i] = s[i] > high ? 1 : s[i] > low ? 2 : 0;
        if (d[i] == 1) todo.push_back(i);
    }
    while (!todo.empty()) {
        int i = todo.back(), x = i % w, y = i / w;
        todo.pop_back();
        // Neighbours are the eight around the sample, cut to rows 1..h-2 and columns 1..w-2, so
        // border samples can seed but are never joined; a sample is relabelled 1 before it is
        // pushed, so each enters the stack once.
        for (int ny = std::max(y - 1, 1); ny <= std::min(y + 1, h - 2); ++ny)
            for (int nx = std::max(x - 1, 1); nx <= std::min(x + 1, w - 2); ++nx) {
                int j = ny * w + nx;
                if (d[j] == 2) {
                    d[j] = 1;
                    todo.push_back(j);
                }
            }
    }
    // Weak samples the flood never reached fall back to 0.
    for (int i = 0; i < n; ++i)
        if (d[i] == 2) d[i] = 0;
}

// An image without pixels has no occupied level: the lowest is taken as 0.
int vy_level_estimate_tail(const VyRaster *source, int *mid, int *top) {
    Histogram h(source, 0);
    // n is 10 percent of the pixels; t steps down from 255 until levels t..255 hold at least n, or
    // until it reaches 0.
    int64_t n = int64_t(source->pixel_count * 0.1), sum = h.bin[255];
    int t = 255;
    while (sum < n && t > 0) sum += h.bin[--t];
    *top = t;
    int lo = 0;
    while (lo < 255 && h.bin[lo] == 0) ++lo;
    if (h.bin[lo] == 0) lo = 0;
    *mid = lo + int((t + lo) / 2.0);
    return *mid;
}

int vy_level_estimate_bins(const VyRaster *source, int *level) {
    Histogram h(source, 0);
    int count = 0, t = 255;
    // Counts occupied bins walking down; t drops after each test, so t + 1 is the tenth occupied
    // level from the top, or 1 when bins 1..255 hold fewer than ten, since bin 0 is never tested.
    while (count < 10 && t > 0) {
        if (h.bin[t]) ++count;
        --t;
    }
    *level = t + 1;
    return *level;
}
