// Kernel helpers of the neighbourhood operations: the 45-degree turn of a square kernel and
// the progress message a kernel gives.
#pragma once

#include <cstdint>

#include "vy/vy_raster.h"

// Turn the samples of a square kernel of side 3, 5 or 7 by 45 degrees clockwise (line 0 at
// the top): ring k about the centre moves k places along itself. Other sides are left as
// they are, so eight turns always give the kernel back.
void vy_kernel_rotate_int(int32_t *samples, int side);
void vy_kernel_rotate_float(float *samples, int side);
// The same on a kernel raster; a kernel that is not square, or neither int nor float, is
// left as it is.
void vy_kernel_rotate(VyRaster *kernel);

// The kernel's "Description" when it holds a terminated text, else "Filtering...".
const char *vy_kernel_message(const VyRaster *kernel);
