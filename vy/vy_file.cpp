/*
 * Runs the reading and writing of images through a format object whose record is the VyImageFile
 * handle. Open and create pick a format, reset the record, and attach an attribute holder and a
 * progress counter; close releases these and deletes the format. Reading goes image by image
 * through vy_file_info_read, which sets size, file_mode and file_type and reclassifies palette
 * images, then vy_file_data_read, which sets the caller layout, checks it, sizes the line buffer,
 * lets the format fill the buffer and remaps grey and binary samples. Writing sets compression and
 * palette, then calls vy_file_info_write and vy_file_data_write.
 */
#include "vy/vy_file.h"

#include <cstdlib>
#include <cstring>

#include "vy/vy_format.h"
#include "vy/vy_line.h"
#include "vy/vy_progress.h"

namespace {

constexpr int read_attr_buckets = 599;
constexpr int write_attr_buckets = 101;

// Palette entries in use; a format's count beyond the palette is bounded by it.
int palette_used(const VyImageFile *file) {
    // Bounds the count to 0..VY_PALETTE_SIZE.
    int n = file->palette_count;
    return n < 0 ? 0 : n > VY_PALETTE_SIZE ? VY_PALETTE_SIZE : n;
}

// Replaces each colour sample of a byte buffer read in the caller's layout by its entry in
// map; alpha samples are left alone.
void colour_samples_map(const VyImageFile *file, void *buffer, const unsigned char *map) {
    auto *p = static_cast<unsigned char *>(buffer);
    size_t pixels = size_t(file->width) * size_t(file->height);
    size_t colours = size_t(vy_mode_depth(vy_color_space(file->caller_mode)));
    // Packed pixels interleave depth samples, and the first colours of each are mapped; for RGBA
    // bytes, that is p[i*4] to p[i*4+2]. Planar buffers hold the colour planes first, so the first
    // pixels * colours bytes are mapped and the alpha planes after them are left alone.
    if (vy_mode_is_packed(file->caller_mode)) {
        size_t depth = size_t(vy_mode_depth(file->caller_mode));
        for (size_t i = 0; i < pixels; ++i)
            for (size_t c = 0; c < colours; ++c) p[i * depth + c] = map[p[i * depth + c]];
    } else {
        for (size_t i = 0; i < pixels * colours; ++i) p[i] = map[p[i]];
    }
}

void palette_black_white(VyImageFile *file) {
    file->palette_count = 2;
    file->palette[0] = 0x000000;
    file->palette[1] = 0xFFFFFF;
}

int with_space(VyColorMode mode, int space) {
    // Keeps the bits above the low byte and replaces the colour space held in the low byte.
    return (mode & ~0xFF) | space;
}

// Begins the file's life after a successful open or create.
VyImageFile *file_start(VyFormat *format, const char *path, int buckets) {
    // The reset must come before the holder is attached, because it nulls attrs.
    vy_file_reset(format);
    format->attrs = new VyAttrHolder(buckets);
    format->progress = vy_progress_begin(path);
    return format;
}

} // namespace

VyImageFile *vy_file_open(const char *path, VyError *error) {
    VyFormat *format = vy_format_open_any(path, error);
    return format ? file_start(format, path, read_attr_buckets) : nullptr;
}

VyImageFile *vy_file_create(const char *path, const char *format_name, VyError *error) {
    VyFormat *format = vy_format_create_file(path, format_name, error);
    if (!format) return nullptr;
    // A new file starts with no images and an empty compression name, meaning the format's
    // default.
    format->image_count = 0;
    format->compression[0] = '\0';
    VyImageFile *file = file_start(format, path, write_attr_buckets);
    file->is_new = 1;
    return file;
}

void vy_file_reset(VyImageFile *file) {
    file->is_new = 0;
    file->attrs = nullptr;
    file->line_buffer = nullptr;
    file->line_size = 0;
    file->extra = 0;
    file->allocated = 0;
    file->bit_pack = 0;
    file->repr = 0;
    file->width = 0;
    file->height = 0;
    file->caller_mode = 0;
    file->caller_type = 0;
    file->file_mode = 0;
    file->file_type = 0;
    // The default palette is a full grey ramp, with entry i holding (i, i, i).
    file->palette_count = VY_PALETTE_SIZE;
    for (int i = 0; i < VY_PALETTE_SIZE; ++i) file->palette[i] = vy_rgb_pack(i, i, i);
}

VyError vy_file_close(VyImageFile *file) {
    VyFormat *format = vy_file_format(file);
    vy_progress_end(file->progress);
    // The format's result is kept and returned after everything is freed. Deleting the format also
    // frees the embedded record, so the handle is unusable afterwards.
    VyError result = format->close();
    std::free(file->line_buffer);
    delete file->attrs;
    delete format;
    return result;
}

void *vy_file_native_handle(VyImageFile *file) {
    return vy_file_format(file)->native_handle();
}

void vy_file_info(VyImageFile *file, char *format_name, char *compression, int *image_count) {
    if (format_name) vy_str_copy(format_name, VY_FORMAT_NAME_SIZE, vy_file_format(file)->desc.name);
    if (compression) vy_str_copy(compression, VY_COMPRESSION_SIZE, file->compression);
    if (image_count) *image_count = file->image_count;
}

void vy_file_attr_set(VyImageFile *file, const char *name, VyDataType type, int count,
                      const void *data) {
    // Null data removes the attribute instead of storing zeros.
    if (data)
        file->attrs->set(name, type, count, data);
    else
        file->attrs->unset(name);
}

void *vy_file_attr_get(VyImageFile *file, const char *name, VyDataType *type, int *count) {
    return file->attrs->get(name, type, count);
}

// names needs room for count pointers, so a first call with null names gives the count. The
// pointers refer to the table's own copies of the names.
void vy_file_attr_list(VyImageFile *file, const char **names, int *count) {
    *count = file->attrs->count();
    if (!names) return;
    file->attrs->for_each(
        names, [](void *user, int index, const char *name, VyDataType, int, const void *) {
            static_cast<const char **>(user)[index] = name;
            return 1;
        });
}

VyError vy_file_info_read(VyImageFile *file, int index, int *width, int *height, VyColorMode *mode,
                          VyDataType *type) {
    if (index < 0 || index >= file->image_count) return VY_ERR_DATA;
    // These are cleared so the format's read_info sets them for this image alone.
    file->bit_pack = 0;
    file->repr = 0;
    VyError result = vy_file_format(file)->read_info(index);
    if (result != VY_ERR_NONE) return result;
    // The size comes from the file: refuse what no buffer can hold.
    if (vy_raster_data_size(file->width, file->height, file->file_mode, file->file_type) < 0)
        return VY_ERR_DATA;
    int space = vy_color_space(file->file_mode);
    if (space == VY_BINARY) palette_black_white(file);
    // Grey is tested before binary, so a black-then-white palette, which is also grey, ends as
    // binary.
    if (space == VY_MAP) {
        if (vy_palette_is_gray(file)) file->file_mode = with_space(file->file_mode, VY_GRAY);
        if (vy_palette_is_binary(file)) file->file_mode = with_space(file->file_mode, VY_BINARY);
    }
    if (width) *width = file->width;
    if (height) *height = file->height;
    if (mode) *mode = file->file_mode;
    if (type) *type = file->file_type;
    return VY_ERR_NONE;
}

void vy_file_palette_get(VyImageFile *file, uint32_t *palette, int *count) {
    int n = palette_used(file);
    // palette needs room for palette_used entries.
    if (n != 0 && palette) std::memcpy(palette, file->palette, size_t(n) * sizeof(uint32_t));
    if (count) *count = n;
}

VyError vy_file_data_read(VyImageFile *file, void *buffer, int convert, int mode_flags) {
    file->caller_mode = file->file_mode;
    file->caller_type = file->file_type;
    // Conversion asks for byte samples in the bitmap form of the file's space.
    if (convert) {
        file->caller_type = VY_BYTE;
        file->caller_mode = vy_mode_bitmap_space(file->file_mode);
    }
    // Only the layout flags are replaced; the colour space stays.
    if (mode_flags != -1) file->caller_mode = vy_color_space(file->caller_mode) | mode_flags;
    // Also refused when the header read refused the image's size.
    if (vy_raster_data_size(file->width, file->height, file->file_mode, file->file_type) < 0 ||
        !vy_mode_type_valid(file->caller_mode, file->caller_type) || !vy_file_can_convert(file))
        return VY_ERR_DATA;
    VyError result = vy_line_buffer_fit(file);
    if (result != VY_ERR_NONE) return result;
    result = vy_file_format(file)->read_data(buffer);
    int space = vy_color_space(file->file_mode);
    // This also covers a palette image that vy_file_info_read turned into grey.
    if (space == VY_GRAY && file->file_type == VY_BYTE) vy_file_gray_normalize(file, buffer);
    if (space == VY_BINARY) vy_file_binary_units(file, buffer);
    return result;
}

void vy_file_compression_set(VyImageFile *file, const char *name) {
    // Null means the format's default. Longer names are cut to 11 characters.
    vy_str_copy(file->compression, VY_COMPRESSION_SIZE, name ? name : "");
}

void vy_file_palette_set(VyImageFile *file, const uint32_t *palette, int count) {
    if (count < 0) count = 0;
    if (count > VY_PALETTE_SIZE) count = VY_PALETTE_SIZE;
    std::memcpy(file->palette, palette, size_t(count) * sizeof(uint32_t));
    file->palette_count = count;
}

VyError vy_file_info_write(VyImageFile *file, int width, int height, VyColorMode mode,
                           VyDataType type) {
    VyFormat *format = vy_file_format(file);
    // A rejected image leaves the record unchanged, because the checks run before any field is
    // stored.
    VyError result = vy_format_image_check(format, file->compression, width, height, mode, type);
    if (result != VY_ERR_NONE) return result;
    file->width = width;
    file->height = height;
    file->caller_mode = mode;
    file->caller_type = type;
    if (vy_color_space(mode) == VY_BINARY) palette_black_white(file);
    return format->write_info();
}

VyError vy_file_data_write(VyImageFile *file, const void *buffer) {
    if (!vy_file_can_convert(file)) return VY_ERR_DATA;
    VyError result = vy_line_buffer_fit(file);
    return result == VY_ERR_NONE ? vy_file_format(file)->write_data(buffer) : result;
}

int vy_file_can_convert(const VyImageFile *file) {
    int file_space = vy_color_space(file->file_mode);
    int caller_space = vy_color_space(file->caller_mode);
    bool same_type = file->file_type == file->caller_type;
    // Identical mode bits under 0x3FF with the same type always pass.
    if ((file->file_mode & 0x3FF) == (file->caller_mode & 0x3FF) && same_type) return 1;
    if (file_space != caller_space) {
        // A colour-space conversion needs all samples of a pixel in one line, and has no
        // formulas for complex samples.
        if (vy_mode_depth(file_space) > 1 && !vy_mode_is_packed(file->file_mode)) return 0;
        if (file->file_type == VY_CFLOAT) return 0;
    }
    // Newly created files are written only in the caller's type and space. When reading, the type
    // may change only to byte.
    if (file->is_new) return same_type && file_space == caller_space;
    return same_type || file->caller_type == VY_BYTE;
}

int vy_palette_is_gray(const VyImageFile *file) {
    // An empty palette counts as grey.
    for (int i = 0; i < palette_used(file); ++i) {
        unsigned char r, g, b;
        vy_rgb_unpack(&r, &g, &b, file->palette[i]);
        if (r != g || g != b) return 0;
    }
    return 1;
}

// Only black then white: any other two-entry palette would read as a negative once the
// samples become 0 and 1.
int vy_palette_is_binary(const VyImageFile *file) {
    // The top byte of each entry is ignored.
    return file->palette_count == 2 && (file->palette[0] & 0xFFFFFF) == 0x000000 &&
           (file->palette[1] & 0xFFFFFF) == 0xFFFFFF;
}

void vy_file_gray_normalize(VyImageFile *file, void *buffer) {
    unsigned char level[VY_PALETTE_SIZE];
    bool changed = false;
    for (int i = 0; i < VY_PALETTE_SIZE; ++i) level[i] = (unsigned char)i;
    // Only red is read, because the palette is grey at this point. If entry 3 is (200, 200, 200),
    // samples 3 become 200 and the entry becomes (3, 3, 3), so the palette stays true to the
    // remapped samples.
    for (int i = 0; i < palette_used(file); ++i) {
        unsigned char red;
        vy_rgb_unpack(&red, nullptr, nullptr, file->palette[i]);
        if (red == i) continue;
        level[i] = red;
        file->palette[i] = vy_rgb_pack(i, i, i);
        changed = true;
    }
    // When every entry already equals its index, the buffer is not touched.
    if (changed) colour_samples_map(file, buffer, level);
}

void vy_file_binary_units(VyImageFile *file, void *buffer) {
    unsigned char unit[VY_PALETTE_SIZE];
    // Zero stays 0 and any other value, such as 255, becomes 1.
    for (int i = 0; i < VY_PALETTE_SIZE; ++i) unit[i] = i ? 1 : 0;
    colour_samples_map(file, buffer, unit);
}
