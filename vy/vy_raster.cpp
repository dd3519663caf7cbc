/*
 * Builds, sizes, copies and frees VyRaster records. wrap checks the size with vy_raster_data_size
 * before layout fills the size fields, so every derived int stays within VY_SIZE_LIMIT. The
 * per-plane pointers all point into the one buffer at planes[0], and planes_point rebuilds them
 * after each layout. create adds a palette for one-plane modes and a buffer filled with black;
 * resize reuses or grows the buffer. The raster owns its buffer, palette, plane array and
 * attribute holder, and destroy releases them all.
 */
#include "vy/vy_raster.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int raster_attr_buckets = 599;

// Plane i starts i x plane_size bytes into the buffer; when there is no buffer, every pointer is
// null.
void planes_point(VyRaster *raster) {
    for (int i = 1; i < raster->depth; ++i)
        raster->planes[i] =
            raster->planes[0] ? raster->planes[0] + size_t(i) * raster->plane_size : nullptr;
}

void palette_gray_ramp(uint32_t *palette) {
    // Entry i is grey level i; for example, 128 gives 0x808080.
    for (int i = 0; i < VY_PALETTE_SIZE; ++i) palette[i] = vy_rgb_pack(i, i, i);
}

void palette_black_white(uint32_t *palette) {
    palette[0] = 0x000000;
    palette[1] = 0xFFFFFF;
}

// New rasters are black: the chroma planes of the opponent spaces hold their neutral value.
void raster_fill_new(VyRaster *raster) {
    // The whole mode is compared, so a mode that carries flags is filled with zeros only.
    bool chroma = raster->mode == VY_YCBCR || raster->mode == VY_LAB || raster->mode == VY_LUV;
    std::memset(raster->planes[0], 0, size_t(raster->total_size));
    if (!chroma) return;
    // Planes 1 and 2 are adjacent, so one run of 2 x pixel_count samples starting at plane 1
    // covers both. For a 4x2 byte raster, bytes 8 to 23 become 128. Types other than byte and
    // ushort stay 0.
    size_t n = 2 * size_t(raster->pixel_count);
    if (raster->type == VY_BYTE) {
        std::memset(raster->planes[0] + raster->plane_size, 128, n);
    } else if (raster->type == VY_USHORT) {
        auto *p = reinterpret_cast<uint16_t *>(raster->planes[0] + raster->plane_size);
        for (size_t i = 0; i < n; ++i) p[i] = 0x8000;
    }
}

} // namespace

void vy_raster_layout(VyRaster *raster, int width, int height, VyColorMode mode, VyDataType type) {
    raster->width = width;
    raster->height = height;
    raster->mode = mode;
    raster->type = type;
    raster->depth = vy_mode_depth(mode);
    raster->line_size = width * vy_type_size(type);
    raster->plane_size = raster->line_size * height;
    raster->total_size = raster->plane_size * raster->depth;
    raster->pixel_count = width * height;
    // The buffer pointer carries over into the new plane array. The other entries stay null until
    // planes_point runs, and if calloc fails, planes is null.
    unsigned char *first = raster->planes ? raster->planes[0] : nullptr;
    std::free(raster->planes);
    raster->planes =
        static_cast<unsigned char **>(std::calloc(size_t(raster->depth), sizeof(void *)));
    if (raster->planes) raster->planes[0] = first;
}

VyRaster *vy_raster_wrap(int width, int height, VyColorMode mode, VyDataType type, void *data,
                         uint32_t *palette, int palette_count) {
    // Checked first, so the int size fields set by the layout cannot overflow.
    if (vy_raster_data_size(width, height, mode, type) < 0) return nullptr;
    auto *raster = new VyRaster();
    vy_raster_layout(raster, width, height, mode, type);
    raster->attrs = new VyAttrHolder(raster_attr_buckets);
    if (!raster->planes || !raster->attrs->table) {
        vy_raster_destroy(raster);
        return nullptr;
    }
    raster->planes[0] = static_cast<unsigned char *>(data);
    planes_point(raster);
    if (raster->depth == 1) {
        raster->palette = palette;
        raster->palette_count = palette_count;
    } else {
        std::free(palette); // handed over, but only one-plane rasters keep a palette
    }
    return raster;
}

VyRaster *vy_raster_create(int width, int height, VyColorMode mode, VyDataType type) {
    VyRaster *raster = vy_raster_wrap(width, height, mode, type, nullptr, nullptr, 0);
    if (!raster) return nullptr;
    // Only one-plane modes get a palette. Binary gets two entries, black and white; Map and Gray
    // get the 256-entry grey ramp.
    if (raster->depth == 1) {
        raster->palette = static_cast<uint32_t *>(std::malloc(VY_PALETTE_SIZE * sizeof(uint32_t)));
        if (!raster->palette) {
            vy_raster_destroy(raster);
            return nullptr;
        }
        if (mode == VY_BINARY) {
            raster->palette_count = 2;
            palette_black_white(raster->palette);
        } else {
            raster->palette_count = VY_PALETTE_SIZE;
            palette_gray_ramp(raster->palette);
        }
    }
    raster->planes[0] = static_cast<unsigned char *>(std::malloc(size_t(raster->total_size)));
    if (!raster->planes[0]) {
        vy_raster_destroy(raster);
        return nullptr;
    }
    planes_point(raster);
    raster_fill_new(raster);
    return raster;
}

int vy_raster_resize(VyRaster *raster, int width, int height) {
    int64_t size = vy_raster_data_size(width, height, raster->mode, raster->type);
    if (size < 0) return 0;
    unsigned char *buffer = raster->planes[0];
    // The buffer only ever grows: going from 10x10 Gray bytes to 20x5 keeps the 100-byte buffer. A
    // failed realloc returns before any field changes.
    if (size > raster->total_size) {
        buffer = static_cast<unsigned char *>(std::realloc(buffer, size_t(size)));
        if (!buffer) return 0;
    }
    unsigned char **old_planes = raster->planes;
    // Cleared so that layout neither frees the old array nor carries the old buffer pointer into
    // the new one.
    raster->planes = nullptr;
    vy_raster_layout(raster, width, height, raster->mode, raster->type);
    if (!raster->planes) { // keep the old plane array, now over the new buffer
        raster->planes = old_planes;
        old_planes = nullptr;
    }
    std::free(old_planes);
    raster->planes[0] = buffer;
    planes_point(raster);
    // The old contents are not kept; the whole resized image becomes zeros, even in chroma spaces.
    std::memset(buffer, 0, size_t(raster->total_size));
    return 1;
}

void vy_raster_destroy(VyRaster *raster) {
    if (!raster) return;
    delete raster->attrs;
    if (raster->planes) std::free(raster->planes[0]);
    std::free(raster->palette);
    std::free(raster->planes);
    delete raster;
}

void vy_raster_zero(VyRaster *raster) {
    std::memset(raster->planes[0], 0, size_t(raster->total_size));
}

void vy_raster_copy_pixels(const VyRaster *source, VyRaster *destination) {
    if (source == destination) return;
    // Copies the source's total_size bytes, so the destination must be at least that large.
    std::memcpy(destination->planes[0], source->planes[0], size_t(source->total_size));
}

void vy_raster_copy(const VyRaster *source, VyRaster *destination) {
    if (source == destination) return;
    vy_raster_copy_pixels(source, destination);
    vy_raster_extras_copy(source, destination);
}

void vy_raster_extras_copy(const VyRaster *source, VyRaster *destination) {
    // A palette always has 256 entries, so the whole array is copied. The copy is skipped when
    // either side has no palette or the modes differ.
    if (source->palette && destination->palette && source->mode == destination->mode) {
        std::memcpy(destination->palette, source->palette, VY_PALETTE_SIZE * sizeof(uint32_t));
        destination->palette_count = source->palette_count;
    }
    vy_attrs_copy(source->attrs, destination->attrs);
}

VyRaster *vy_raster_twin(const VyRaster *source) {
    // Same shape, palette and attributes, with pixels fresh from create; duplicate then copies the
    // pixels over.
    VyRaster *raster = vy_raster_create(source->width, source->height, source->mode, source->type);
    if (raster) vy_raster_extras_copy(source, raster);
    return raster;
}

VyRaster *vy_raster_duplicate(const VyRaster *source) {
    VyRaster *raster = vy_raster_twin(source);
    if (raster) vy_raster_copy_pixels(source, raster);
    return raster;
}

void vy_raster_attr_set(VyRaster *raster, const char *name, VyDataType type, int count,
                        const void *data) {
    if (!data) {
        raster->attrs->unset(name);
        return;
    }
    // The count includes the terminating NUL, so "abc" stores 4 bytes.
    if (type == VY_BYTE && count == -1)
        count = int(std::strlen(static_cast<const char *>(data))) + 1;
    raster->attrs->set(name, type, count, data);
}

void *vy_raster_attr_get(const VyRaster *raster, const char *name, VyDataType *type, int *count) {
    return raster->attrs->get(name, type, count);
}

void vy_raster_attr_list(const VyRaster *raster, const char **names, int *count) {
    *count = raster->attrs->count();
    if (!names) return;
    raster->attrs->for_each(
        names, [](void *user, int index, const char *name, VyDataType, int, const void *) {
            static_cast<const char **>(user)[index] = name;
            return 1;
        });
}

void vy_raster_palette_replace(VyRaster *raster, uint32_t *palette, int count) {
    // Only a raster that already owns a palette takes the new one, and it frees the old one.
    if (!raster->palette) return;
    std::free(raster->palette);
    raster->palette = palette;
    raster->palette_count = count;
}

void vy_raster_binary_palette(VyRaster *raster) {
    if (!raster->palette) return;
    // The mode becomes plain Binary, dropping any flags. The palette keeps its 256 slots, with
    // only two of them in use.
    raster->mode = VY_BINARY;
    raster->palette_count = 2;
    palette_black_white(raster->palette);
}

void vy_raster_binarize(VyRaster *raster) {
    unsigned char *p = raster->planes[0];
    // Any non-zero byte becomes index 1; for example, 255 becomes 1.
    for (int i = 0; i < raster->pixel_count; ++i)
        if (p[i]) p[i] = 1;
}

int vy_raster_is_bitmap(const VyRaster *raster) {
    return vy_mode_is_bitmap(raster->mode, raster->type);
}

int vy_raster_same_size(const VyRaster *a, const VyRaster *b) {
    return a->width == b->width && a->height == b->height;
}

int vy_raster_same_kind(const VyRaster *a, const VyRaster *b) {
    return a->mode == b->mode && a->type == b->type;
}

int vy_raster_same_size_type(const VyRaster *a, const VyRaster *b) {
    return vy_raster_same_size(a, b) && a->type == b->type;
}

int vy_raster_same_size_mode(const VyRaster *a, const VyRaster *b) {
    return vy_raster_same_size(a, b) && a->mode == b->mode;
}

int vy_raster_same_all(const VyRaster *a, const VyRaster *b) {
    return vy_raster_same_size(a, b) && vy_raster_same_kind(a, b);
}
