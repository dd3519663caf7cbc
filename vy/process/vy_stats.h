// Histograms and image statistics: distinct colours, byte, ushort and luminance histograms
// (plain or cumulative), per-plane statistics, median and mode, signal-to-noise ratio and
// root-mean-square difference. They measure; they change no raster.
#pragma once

#include <cstdint>

#include "vy/vy_raster.h"

// The statistics of one run of samples.
struct VyStats {
    float maximum;
    float minimum;
    int positive; // above 0 (not 0 for unsigned samples and counts)
    int negative; // below 0
    int zero;
    float mean;
    float deviation; // with n - 1 in the denominator; 0 for a single sample
};

// Fills the record; an empty run leaves it all zero.
void vy_stats_compute(const uint8_t *samples, int count, VyStats *stats);
void vy_stats_compute(const uint16_t *samples, int count, VyStats *stats);
void vy_stats_compute(const int32_t *samples, int count, VyStats *stats);
void vy_stats_compute(const float *samples, int count, VyStats *stats);
void vy_stats_compute(const uint32_t *counts, int count, VyStats *stats); // histogram bins

// The histograms: 256 bins for bytes and luminance, 65536 for ushort; cumulative makes each
// bin the count at or below its level.
void vy_histo_byte(const uint8_t *samples, int count, uint32_t *histogram, int cumulative);
void vy_histo_ushort(const uint16_t *samples, int count, uint32_t *histogram, int cumulative);
// Gray: plane 0; Map and Binary: the luminance of the palette entries; otherwise the
// luminance of planes 0, 1 and 2 as red, green and blue (rasters with fewer planes, or a
// palette raster without a palette, count plane 0 as grey).
void vy_histo_gray(const VyRaster *raster, uint32_t *histogram, int cumulative);
int vy_luminance(int red, int green, int blue); // (299 r + 587 g + 114 b) / 1000

// One record per plane (byte, ushort, int, float; cfloat rasters get none).
void vy_stats_planes(const VyRaster *raster, VyStats *stats);
// One record per plane over the 256 bins of the plane's byte histogram.
void vy_histo_stats(const VyRaster *raster, VyStats *stats);
// Per plane: the median level (-1 for an empty plane) and the mode (-1 unless one bin alone
// holds the largest count).
void vy_histo_median_mode(const VyRaster *raster, int *medians, int *modes);

// Distinct colours: byte levels of plane 0 for one-plane rasters (and grey with alpha),
// else (plane 0, 1, 2) triples; -1 when the bit set cannot be allocated.
int vy_colour_count(const VyRaster *raster);
// Bit set of 2^24 colours, most significant bit first.
void vy_bit_set(uint8_t *bits, int index, int on);
int vy_bit_test(const uint8_t *bits, int index);

float vy_snr_db(const VyRaster *signal, const VyRaster *noise);
// sqrt(sum of squared differences / samples) over every plane; 0 for no samples.
float vy_rms_diff(const VyRaster *a, const VyRaster *b);
float vy_sq_diff_sum(const uint8_t *a, const uint8_t *b, int count);
float vy_sq_diff_sum(const uint16_t *a, const uint16_t *b, int count);
float vy_sq_diff_sum(const int32_t *a, const int32_t *b, int count);
float vy_sq_diff_sum(const float *a, const float *b, int count);
