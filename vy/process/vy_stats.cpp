/*
 * Computes statistics of rasters and raw sample arrays. stats_of is the core: one pass collects
 * extremes, sign counts, the sum and the sum of squares, and the mean and deviation follow from
 * these. The typed vy_stats_compute overloads, vy_stats_planes and vy_histo_stats all feed it, the
 * last with histogram bin counts instead of samples. vy_histo_byte builds the histograms that the
 * median, mode and colour count share, and sq_diff underlies the RMS difference.
 */
#include "vy/process/vy_stats.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "vy/process/vy_process.h"
#include "vy/vy_color.h"

namespace {

template <class T>
void stats_of(const T *v, int n, VyStats *stats) {
    *stats = VyStats{};
    if (n <= 0) return;
    T max = v[0], min = v[0];
    float sum = 0, squares = 0;
    for (int i = 0; i < n; ++i) {
        T x = v[i];
        if (x > max) max = x;
        if (x < min) min = x;
        // For unsigned types the negative branch never runs, so every sample counts as positive or
        // zero.
        if (x > 0)
            ++stats->positive;
        else if (x < 0)
            ++stats->negative;
        else
            ++stats->zero;
        sum += float(x);
        // The square of an integer is formed exactly before it becomes a float.
        if constexpr (std::is_same_v<T, float>)
            squares += x * x;
        else
            squares += float(int64_t(x) * int64_t(x));
    }
    stats->maximum = float(max);
    stats->minimum = float(min);
    stats->mean = sum / n;
    // One sample has no spread; rounding can leave a constant run a tiny negative variance.
    float variance = n > 1 ? (squares - stats->mean * (n * stats->mean)) / (n - 1) : 0.0f;
    stats->deviation = variance > 0 ? vy_float_sqrt(variance) : 0.0f;
}

template <class T>
float sq_diff(const T *a, const T *b, int count) {
    float sum = 0;
    for (int i = 0; i < count; ++i) {
        float d;
        if constexpr (std::is_same_v<T, float>)
            d = a[i] - b[i];
        else
            d = float(int64_t(a[i]) - int64_t(b[i]));
        sum += d * d;
    }
    return sum;
}

void accumulate(uint32_t *histogram, int bins, int cumulative) {
    // Running sum in place: bins 2, 0, 3 become 2, 2, 5, so bin i counts the samples at most i.
    if (cumulative)
        for (int i = 1; i < bins; ++i) histogram[i] += histogram[i - 1];
}

// Per-plane statistics with room for every plane and at least three.
std::vector<VyStats> planes_stats(const VyRaster *raster) {
    // Holds at least three entries, so deviation() may read stats[1] and stats[2] for a raster
    // with fewer planes; the extra entries stay zero.
    std::vector<VyStats> stats(std::max(raster->depth, 3), VyStats{});
    vy_stats_planes(raster, stats.data());
    return stats;
}

float deviation(const std::vector<VyStats> &stats, bool rgb) {
    return rgb ? (stats[0].deviation + stats[1].deviation + stats[2].deviation) / 3
               : stats[0].deviation;
}

} // namespace

void vy_stats_compute(const uint8_t *s, int n, VyStats *stats) {
    stats_of(s, n, stats);
}
void vy_stats_compute(const uint16_t *s, int n, VyStats *stats) {
    stats_of(s, n, stats);
}
void vy_stats_compute(const int32_t *s, int n, VyStats *stats) {
    stats_of(s, n, stats);
}
void vy_stats_compute(const float *s, int n, VyStats *stats) {
    stats_of(s, n, stats);
}
void vy_stats_compute(const uint32_t *s, int n, VyStats *stats) {
    stats_of(s, n, stats);
}

void vy_histo_byte(const uint8_t *samples, int count, uint32_t *histogram, int cumulative) {
    std::memset(histogram, 0, 256 * sizeof *histogram);
    for (int i = 0; i < count; ++i) ++histogram[samples[i]];
    accumulate(histogram, 256, cumulative);
}

void vy_histo_ushort(const uint16_t *samples, int count, uint32_t *histogram, int cumulative) {
    std::memset(histogram, 0, 65536 * sizeof *histogram);
    for (int i = 0; i < count; ++i) ++histogram[samples[i]];
    accumulate(histogram, 65536, cumulative);
}

int vy_luminance(int red, int green, int blue) {
    // The weights sum to 1000 and the division truncates: (100, 0, 0) gives 29900 / 1000 = 29, and
    // white stays 255.
    return (299 * red + 587 * green + 114 * blue) / 1000;
}

void vy_histo_gray(const VyRaster *raster, uint32_t *histogram, int cumulative) {
    int n = raster->pixel_count;
    const uint8_t *p0 = vy_plane<uint8_t>(raster, 0);
    bool indexed = raster->mode == VY_MAP || raster->mode == VY_BINARY;
    // Gray mode, an indexed raster without a palette, or any other raster with fewer than three
    // planes is counted straight from plane 0.
    if (raster->mode == VY_GRAY || (indexed ? !raster->palette : raster->depth < 3)) {
        vy_histo_byte(p0, n, histogram, cumulative);
        return;
    }
    std::memset(histogram, 0, 256 * sizeof *histogram);
    if (indexed) {
        uint8_t lum[256] = {};
        // Palette entries past palette_count or 256 keep luminance 0, so pixels that index them
        // land in bin 0.
        for (int i = 0; i < raster->palette_count && i < 256; ++i) {
            unsigned char r, g, b;
            vy_rgb_unpack(&r, &g, &b, raster->palette[i]);
            lum[i] = uint8_t(vy_luminance(r, g, b));
        }
        for (int i = 0; i < n; ++i) ++histogram[lum[p0[i]]];
    } else {
        const uint8_t *p1 = vy_plane<uint8_t>(raster, 1), *p2 = vy_plane<uint8_t>(raster, 2);
        for (int i = 0; i < n; ++i) ++histogram[vy_luminance(p0[i], p1[i], p2[i])];
    }
    accumulate(histogram, 256, cumulative);
}

void vy_stats_planes(const VyRaster *raster, VyStats *stats) {
    for (int p = 0; p < raster->depth; ++p)
        vy_with_type<uint8_t, uint16_t, int32_t, float>(raster->type, [&]<class T>() {
            stats_of(vy_plane<T>(raster, p), raster->pixel_count, &stats[p]);
        });
}

void vy_histo_stats(const VyRaster *raster, VyStats *stats) {
    uint32_t histogram[256];
    for (int p = 0; p < raster->depth; ++p) {
        vy_histo_byte(vy_plane<uint8_t>(raster, p), raster->pixel_count, histogram, 0);
        // Here the statistics describe the 256 bin counts, not the samples: the mean is
        // pixel_count / 256.
        stats_of(histogram, 256, &stats[p]);
    }
}

void vy_histo_median_mode(const VyRaster *raster, int *medians, int *modes) {
    uint32_t histogram[256];
    uint32_t half = uint32_t(raster->pixel_count / 2);
    for (int p = 0; p < raster->depth; ++p) {
        vy_histo_byte(vy_plane<uint8_t>(raster, p), raster->pixel_count, histogram, 0);
        medians[p] = -1;
        uint32_t below = 0;
        for (int v = 0; v < 256 && medians[p] < 0; ++v)
            if ((below += histogram[v]) > half) medians[p] = v;
        int mode = 0, ties = 0;
        for (int v = 0; v < 256; ++v) {
            if (histogram[v] > histogram[mode])
                mode = v, ties = 0;
            else if (histogram[v] == histogram[mode] && v != mode)
                ++ties;
        }
        // A later bin equal to the current top counts as a tie, and a new top resets the ties, so
        // -1 marks a plane where two or more levels share the top count.
        modes[p] = ties ? -1 : mode;
    }
}

void vy_bit_set(uint8_t *bits, int index, int on) {
    // Most significant bit first: index 10 sets bit 0x20 of byte 1.
    uint8_t mask = uint8_t(0x80 >> (index % 8));
    if (on)
        bits[index / 8] |= mask;
    else
        bits[index / 8] &= uint8_t(~mask);
}

int vy_bit_test(const uint8_t *bits, int index) {
    return (bits[index / 8] >> (7 - index % 8)) & 1;
}

int vy_colour_count(const VyRaster *raster) {
    int n = raster->pixel_count;
    if (raster->depth < 3) {
        uint32_t histogram[256];
        vy_histo_byte(vy_plane<uint8_t>(raster, 0), n, histogram, 0);
        int colours = 0;
        for (uint32_t bin : histogram) colours += bin != 0;
        return colours;
    }
    // One bit per packed colour: 2^24 bits, or 2 MiB, zeroed by the value-initialising new; -1
    // reports that the set could not be allocated.
    std::unique_ptr<uint8_t[]> bits(new (std::nothrow) uint8_t[(1 << 24) / 8]());
    if (!bits) return -1;
    const uint8_t *r = vy_plane<uint8_t>(raster, 0), *g = vy_plane<uint8_t>(raster, 1),
                  *b = vy_plane<uint8_t>(raster, 2);
    int colours = 0;
    for (int i = 0; i < n; ++i) {
        int c = int(vy_rgb_pack(r[i], g[i], b[i]));
        if (!vy_bit_test(bits.get(), c)) {
            vy_bit_set(bits.get(), c, 1);
            ++colours;
        }
    }
    return colours;
}

float vy_snr_db(const VyRaster *signal, const VyRaster *noise) {
    bool rgb = signal->mode == VY_RGB;
    float s = deviation(planes_stats(signal), rgb), n = deviation(planes_stats(noise), rgb);
    // 20 log10 of the deviation ratio: signal 10 over noise 1 gives 20 dB; a noise without spread
    // gives 0 instead of dividing.
    return n == 0 ? 0.0f : float(20 * std::log10(double(s / n)));
}

float vy_sq_diff_sum(const uint8_t *a, const uint8_t *b, int count) {
    return sq_diff(a, b, count);
}
float vy_sq_diff_sum(const uint16_t *a, const uint16_t *b, int count) {
    return sq_diff(a, b, count);
}
float vy_sq_diff_sum(const int32_t *a, const int32_t *b, int count) {
    return sq_diff(a, b, count);
}
float vy_sq_diff_sum(const float *a, const float *b, int count) {
    return sq_diff(a, b, count);
}

float vy_rms_diff(const VyRaster *a, const VyRaster *b) {
    int n = a->pixel_count * a->depth;
    if (n <= 0) return 0.0f;
    float s = 0;
    if (a->type == VY_CFLOAT)
        s = vy_sq_diff_sum(vy_plane<float>(a, 0), vy_plane<float>(b, 0), 2 * n);
    else
        vy_with_type<uint8_t, uint16_t, int32_t, float>(a->type, [&]<class T>() {
            s = vy_sq_diff_sum(vy_plane<T>(a, 0), vy_plane<T>(b, 0), n);
        });
    return vy_float_sqrt(s / n);
}
