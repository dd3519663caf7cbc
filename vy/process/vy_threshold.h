// Thresholds: a grey image to a two-valued byte image, by a given level or one chosen from
// the image (uniform error, percentile, Otsu, half range), against a band or a second image,
// by error diffusion or by hysteresis; and two level estimates. All but the threshold by
// level and the band read the first plane as bytes and write the destination's first plane.
#pragma once

#include "vy/vy_raster.h"

// value (low 8 bits) where the sample is above level, else 0; byte, ushort and int sources.
void vy_threshold(const VyRaster *source, VyRaster *destination, int level, int value);
// 1 where second < first, else 0; returns the pixel count.
int vy_threshold_compare(const VyRaster *first, const VyRaster *second, VyRaster *destination);
// 1 where low <= sample <= high, else 0, in the first plane; the destination has the
// source's type (the slice runs over every plane of it first).
void vy_threshold_band(const VyRaster *source, VyRaster *destination, int low, int high);
int vy_level_uniform(const VyRaster *source);
int vy_threshold_uniform(const VyRaster *source, VyRaster *destination); // the level used
// Every plane: value (1 for one plane, else 255) or 0 with the error carried along.
void vy_dither_diffuse(const VyRaster *source, VyRaster *destination, int level);
int vy_threshold_percent(const VyRaster *source, VyRaster *destination, float percent);
int vy_level_otsu(const VyRaster *source);
int vy_threshold_otsu(const VyRaster *source, VyRaster *destination);
int vy_threshold_midrange(const VyRaster *source, VyRaster *destination); // (max - min) / 2
// 1 for samples above high and for those above low connected to them, else 0.
void vy_threshold_hysteresis(const VyRaster *source, VyRaster *destination, int low, int high);
int vy_level_estimate_tail(const VyRaster *source, int *mid, int *top);
int vy_level_estimate_bins(const VyRaster *source, int *level);
