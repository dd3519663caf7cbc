// Whole rasters from and to image files in one call.
#pragma once

#include "vy/vy_file.h"
#include "vy/vy_raster.h"

// Image index of an open file as a new raster in the file's colour space and type (the
// bitmap form: RGB, Map, Gray or Binary bytes). Null with the error when nothing was made;
// a raster with a non-zero error holds what was read.
VyRaster *vy_raster_from_file(VyImageFile *file, int index, VyError *error);
VyRaster *vy_bitmap_from_file(VyImageFile *file, int index, VyError *error);
VyRaster *vy_raster_load(const char *path, int index, VyError *error);
VyRaster *vy_bitmap_load(const char *path, int index, VyError *error);
// The raster as the next image of a created file.
VyError vy_raster_save(VyImageFile *file, VyRaster *raster);

void vy_raster_gray_fold(VyRaster *raster);
int vy_raster_is_binary_like(const VyRaster *raster);
