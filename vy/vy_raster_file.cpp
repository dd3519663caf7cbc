/*
 * Reads one image of a file into a new raster, or writes a raster as a file's next image. Reading
 * gets the size, mode and type from the file, then creates the raster, in byte storage and a
 * bitmap space for the bitmap form. It copies the file's attributes and reads the pixels into
 * planes[0]. Finally it turns grey palettes into Gray and two-level images into Binary.
 */
#include "vy/vy_raster_file.h"

#include <cstring>

namespace {

VyRaster *raster_read(VyImageFile *file, int index, bool bitmap, VyError *error) {
    int width, height;
    VyColorMode mode;
    VyDataType type;
    VyError result = vy_file_info_read(file, index, &width, &height, &mode, &type);
    if (result != VY_ERR_NONE) {
        if (error) *error = result;
        return nullptr;
    }
    // Mode flags are dropped, so only the space byte, or its bitmap form, shapes the raster.
    VyColorMode space = bitmap ? vy_mode_bitmap_space(mode) : vy_color_space(mode);
    VyRaster *raster = vy_raster_create(width, height, space, bitmap ? VY_BYTE : type);
    if (!raster) {
        if (error) *error = VY_ERR_MEMORY;
        return nullptr;
    }
    vy_attrs_copy(file->attrs, raster->attrs);
    result = vy_file_data_read(file, raster->planes[0], bitmap ? 1 : 0, 0);
    // The raster is returned even when the pixel read fails, and holds whatever was read.
    if (error) *error = result;
    if (raster->mode == VY_MAP) {
        vy_file_palette_get(file, raster->palette, &raster->palette_count);
        vy_raster_gray_fold(raster);
    }
    // For example, a Map palette of black and white: the grey fold turns index 1 into 255 and the
    // mode into Gray. This check then sees only 0 and 255, and the raster becomes Binary with
    // pixels 0 and 1.
    if (vy_raster_is_binary_like(raster)) {
        vy_raster_binary_palette(raster);
        vy_raster_binarize(raster);
    }
    return raster;
}

VyRaster *raster_load(const char *path, int index, bool bitmap, VyError *error) {
    VyImageFile *file = vy_file_open(path, error);
    if (!file) return nullptr;
    VyRaster *raster = raster_read(file, index, bitmap, error);
    vy_file_close(file);
    return raster;
}

} // namespace

VyRaster *vy_raster_from_file(VyImageFile *file, int index, VyError *error) {
    return raster_read(file, index, false, error);
}

VyRaster *vy_bitmap_from_file(VyImageFile *file, int index, VyError *error) {
    return raster_read(file, index, true, error);
}

VyRaster *vy_raster_load(const char *path, int index, VyError *error) {
    return raster_load(path, index, false, error);
}

VyRaster *vy_bitmap_load(const char *path, int index, VyError *error) {
    return raster_load(path, index, true, error);
}

VyError vy_raster_save(VyImageFile *file, VyRaster *raster) {
    // The palette and attributes reach the file before the header is written, and the pixels are
    // written only when the header succeeded.
    if (raster->mode == VY_MAP) vy_file_palette_set(file, raster->palette, raster->palette_count);
    vy_attrs_copy(raster->attrs, file->attrs);
    VyError result =
        vy_file_info_write(file, raster->width, raster->height, raster->mode, raster->type);
    return result == VY_ERR_NONE ? vy_file_data_write(file, raster->planes[0]) : result;
}

void vy_raster_gray_fold(VyRaster *raster) {
    unsigned char level[VY_PALETTE_SIZE];
    bool changed = false;
    for (int i = 0; i < VY_PALETTE_SIZE; ++i) level[i] = (unsigned char)i;
    for (int i = 0; i < raster->palette_count && i < VY_PALETTE_SIZE; ++i) {
        unsigned char r, g, b;
        vy_rgb_unpack(&r, &g, &b, raster->palette[i]);
        // Any non-grey entry leaves the raster untouched, still in Map mode.
        if (r != g || g != b) return;
        level[i] = r;
        // Pixels are rewritten only when some level differs from its index; for example, entry 3
        // holding 0x404040 turns pixel value 3 into 64.
        changed = changed || r != i;
    }
    if (changed) {
        unsigned char *p = raster->planes[0];
        for (int i = 0; i < raster->pixel_count; ++i) p[i] = level[p[i]];
    }
    raster->mode = VY_GRAY;
    raster->palette_count = VY_PALETTE_SIZE;
    for (int i = 0; i < VY_PALETTE_SIZE; ++i) raster->palette[i] = vy_rgb_pack(i, i, i);
}

int vy_raster_is_binary_like(const VyRaster *raster) {
    // Two palette entries count as binary, whatever colours they hold.
    if (raster->mode == VY_MAP) return raster->palette_count == 2;
    if (raster->mode != VY_GRAY || raster->type != VY_BYTE) return 0;
    const unsigned char *p = raster->planes[0];
    for (int i = 0; i < raster->pixel_count; ++i)
        if (p[i] != 0 && p[i] != 1 && p[i] != 255) return 0;
    return 1;
}
