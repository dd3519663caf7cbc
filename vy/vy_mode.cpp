/*
 * Lookup and arithmetic helpers over colour mode words and data type codes. A table gives each
 * type its name, size and sample range. Mode helpers read the space byte and the flags above it.
 * The size helpers chain checked products, so one refused factor makes the whole result -1.
 */
#include "vy/vy_mode.h"

namespace {

// One row per data type. max and min hold the integer range of a sample; they are left 0 for the
// floating types.
struct TypeInfo {
    const char *name;
    int size;
    int max;
    int min;
};

// Indexed by the VyDataType value, so the row order must follow the enum from VY_BYTE to
// VY_CFLOAT.
const TypeInfo type_table[] = {
    {"byte", 1, 255, 0}, {"ushort", 2, 65535, 0}, {"int", 4, INT32_MAX, INT32_MIN},
    {"float", 4, 0, 0},  {"cfloat", 8, 0, 0},
};

// A code outside 0..4 gives null, which the accessors turn into null or 0.
const TypeInfo *type_info(VyDataType type) {
    return type >= 0 && type <= VY_CFLOAT ? &type_table[type] : nullptr;
}

} // namespace

const char *vy_space_name(VyColorMode mode) {
    static const char *const names[] = {"RGB",    "Map",        "Gray",       "Binary", "CMYK",
                                        "Y'CbCr", "CIE L*a*b*", "CIE L*u*v*", "CIE XYZ"};
    int space = vy_color_space(mode);
    // The space is the low byte, so it is never negative and only the upper bound needs a check.
    return space <= VY_XYZ ? names[space] : nullptr;
}

const char *vy_type_name(VyDataType type) {
    const TypeInfo *info = type_info(type);
    return info ? info->name : nullptr;
}

int vy_type_size(VyDataType type) {
    const TypeInfo *info = type_info(type);
    return info ? info->size : 0;
}

int vy_type_max(VyDataType type) {
    const TypeInfo *info = type_info(type);
    return info ? info->max : 0;
}

int vy_type_min(VyDataType type) {
    const TypeInfo *info = type_info(type);
    return info ? info->min : 0;
}

int vy_mode_depth(VyColorMode mode) {
    int depth;
    switch (vy_color_space(mode)) {
    case VY_MAP:
    case VY_GRAY:
    case VY_BINARY: depth = 1; break;
    case VY_CMYK: depth = 4; break;
    default: depth = 3; break;
    }
    // For example, CMYK with VY_ALPHA gives 5, and Gray gives 1.
    return vy_mode_has_alpha(mode) ? depth + 1 : depth;
}

int vy_mode_type_valid(VyColorMode mode, VyDataType type) {
    int space = vy_color_space(mode);
    // Palette and binary samples are indices, so they may only be stored as bytes.
    return !((space == VY_MAP || space == VY_BINARY) && type != VY_BYTE);
}

int vy_mode_bitmap_space(VyColorMode mode) {
    int space = vy_color_space(mode);
    // Spaces without a bitmap form fall back to RGB; CMYK and CIE XYZ both read as RGB.
    return space == VY_MAP || space == VY_GRAY || space == VY_BINARY ? space : VY_RGB;
}

int vy_mode_is_bitmap(VyColorMode mode, VyDataType type) {
    switch (vy_color_space(mode)) {
    case VY_MAP:
    case VY_BINARY: return 1;
    case VY_RGB:
    case VY_GRAY: return type == VY_BYTE;
    default: return 0;
    }
}

int64_t vy_size_mul(int64_t a, int64_t b) {
    if (a < 0 || b < 0) return -1;
    // Dividing keeps the check itself free of overflow: for 65536 x 65536, INT32_MAX / 65536 =
    // 32767 < 65536, so the result is -1.
    if (a != 0 && b > VY_SIZE_LIMIT / a) return -1;
    return a * b;
}

int64_t vy_raster_data_size(int width, int height, VyColorMode mode, VyDataType type) {
    if (width < 1 || height < 1 || !type_info(type) || !vy_mode_type_valid(mode, type)) return -1;
    return vy_size_mul(vy_size_mul(vy_size_mul(width, height), vy_mode_depth(mode)),
                       vy_type_size(type));
}

int vy_sample_index(int packed, int width, int height, int depth, int x, int y, int plane) {
    // Packed layout keeps a pixel's samples together: width 4, depth 3, x 1, y 2, plane 2 gives 2
    // + 3 x 9 = 29. Otherwise whole planes follow one another.
    if (packed) return plane + depth * (width * y + x);
    return x + width * y + width * height * plane;
}

uint32_t vy_rgb_pack(int r, int g, int b) {
    // Each channel keeps only its low 8 bits, so 256 packs as 0.
    return uint32_t(r & 0xFF) << 16 | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF);
}

void vy_rgb_unpack(unsigned char *r, unsigned char *g, unsigned char *b, uint32_t colour) {
    if (r) *r = (colour >> 16) & 0xFF;
    if (g) *g = (colour >> 8) & 0xFF;
    if (b) *b = colour & 0xFF;
}
