// Rank filters: each sample is replaced by a value chosen from the sorted or extreme values
// of its n x n neighbourhood (mirrored at the borders). n must be odd and at least 1; an
// even or smaller n is refused: nothing is written and the result is 0.
//
// The per-plane filters take byte, ushort, int and float sources into a destination of the
// same type; the two thresholds take byte, ushort and int sources, look at plane 0 only and
// write 0 or 1 into a byte destination. Each returns 1 when it finished, 0 when stopped
// through the progress counter or when the source's type has no routine (writing nothing).
#pragma once

#include "vy/vy_raster.h"

// The middle of the sorted window (ushort compared unsigned).
int vy_rank_median(const VyRaster *source, VyRaster *destination, int n);
// Window maximum - window minimum.
int vy_rank_range(const VyRaster *source, VyRaster *destination, int n);
int vy_rank_max(const VyRaster *source, VyRaster *destination, int n);
int vy_rank_min(const VyRaster *source, VyRaster *destination, int n);
// Whichever of minimum and maximum is nearer the centre sample, the maximum on a tie.
int vy_rank_closest(const VyRaster *source, VyRaster *destination, int n);
// 0 where maximum - minimum < threshold; else 1 where the centre is at least
// (maximum + minimum) / 2 (halved as integers), else 0.
int vy_rank_range_contrast(const VyRaster *source, VyRaster *destination, int n, int threshold);
// 1 where the centre is at least the threshold and the window maximum, else 0.
int vy_rank_local_max(const VyRaster *source, VyRaster *destination, int n, int threshold);
