// The image record: a rectangle of samples of one data type in one colour mode, held in one
// contiguous buffer, with an optional palette and named attributes. Line 0 is the bottom
// line unless the colour mode carries VY_TOPDOWN.
#pragma once

#include <cstdint>

#include "vy/vy_attr.h"
#include "vy/vy_mode.h"

constexpr int VY_PALETTE_SIZE = 256;

struct VyRaster {
    int width;
    int height;
    VyColorMode mode;
    VyDataType type;
    int depth;       // planes
    int line_size;   // bytes of one line of one plane (packed: line pitch = line_size x depth)
    int plane_size;  // line_size x height
    int total_size;  // plane_size x depth
    int pixel_count; // width x height
    unsigned char **planes; // depth pointers into the one buffer at planes[0]
    uint32_t *palette;      // 256 packed colours for one-plane modes, else null
    int palette_count;
    VyAttrHolder *attrs;
};

// Takes ownership of data and palette (both from malloc); null for an invalid mode and type
// pair or size.
VyRaster *vy_raster_wrap(int width, int height, VyColorMode mode, VyDataType type, void *data,
                         uint32_t *palette, int palette_count);
VyRaster *vy_raster_create(int width, int height, VyColorMode mode, VyDataType type);
void vy_raster_layout(VyRaster *raster, int width, int height, VyColorMode mode, VyDataType type);
// 1 on success; on failure (size refused, no memory) the raster keeps its old size and 0.
int vy_raster_resize(VyRaster *raster, int width, int height);
void vy_raster_destroy(VyRaster *raster);

void vy_raster_zero(VyRaster *raster);
void vy_raster_copy_pixels(const VyRaster *source, VyRaster *destination);
void vy_raster_copy(const VyRaster *source, VyRaster *destination);
void vy_raster_extras_copy(const VyRaster *source, VyRaster *destination);
VyRaster *vy_raster_duplicate(const VyRaster *source);
VyRaster *vy_raster_twin(const VyRaster *source);

// Type byte with count -1 takes data as a NUL-terminated text; data null removes.
void vy_raster_attr_set(VyRaster *raster, const char *name, VyDataType type, int count,
                        const void *data);
void *vy_raster_attr_get(const VyRaster *raster, const char *name, VyDataType *type, int *count);
void vy_raster_attr_list(const VyRaster *raster, const char **names, int *count);

void vy_raster_palette_replace(VyRaster *raster, uint32_t *palette, int count);
void vy_raster_binary_palette(VyRaster *raster);
void vy_raster_binarize(VyRaster *raster);

int vy_raster_is_bitmap(const VyRaster *raster);
int vy_raster_same_size(const VyRaster *a, const VyRaster *b);
int vy_raster_same_kind(const VyRaster *a, const VyRaster *b);
int vy_raster_same_size_type(const VyRaster *a, const VyRaster *b);
int vy_raster_same_size_mode(const VyRaster *a, const VyRaster *b);
int vy_raster_same_all(const VyRaster *a, const VyRaster *b);
