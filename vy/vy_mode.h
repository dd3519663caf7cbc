// Vocabulary of the imaging toolkit: colour modes, data types, packed colours and the
// checked size arithmetic every allocation from outside numbers goes through.
#pragma once

#include <cstdint>

// A colour mode is a 32-bit word: the colour space in the low byte and layout flags above.
using VyColorMode = int;
enum : int {
    VY_RGB = 0,
    VY_MAP = 1, // palette indices
    VY_GRAY = 2,
    VY_BINARY = 3,
    VY_CMYK = 4,
    VY_YCBCR = 5,
    VY_LAB = 6,
    VY_LUV = 7,
    VY_XYZ = 8,
    VY_ALPHA = 0x100,   // an alpha plane follows the colour planes
    VY_PACKED = 0x200,  // the samples of a pixel lie together in plane 0
    VY_TOPDOWN = 0x400, // line 0 is the top line (else the bottom line)
};

using VyDataType = int;
enum : int { VY_BYTE = 0, VY_USHORT = 1, VY_INT = 2, VY_FLOAT = 3, VY_CFLOAT = 4 };

// Largest size in bytes of any buffer made from image numbers (sizes are 32-bit fields).
constexpr int64_t VY_SIZE_LIMIT = INT32_MAX;
// The most any reader allocates at once for what a file claims (a line, a table, a colour
// map, a chunk, a strip or tile, the rows of an interlaced image, a decoder's own buffers),
// in libpng, libjpeg and libtiff too; a claim beyond it is refused as a size (4) before any
// allocation. A reader also allocates no more than the rest of the file can hold (times
// its coding's greatest expansion): a claim beyond that is damage (2).
constexpr int64_t VY_READ_ALLOC_MAX = int64_t(1) << 28;

inline int vy_color_space(VyColorMode mode) {
    return mode & 0xFF;
}
inline int vy_mode_is_packed(VyColorMode mode) {
    return (mode & VY_PACKED) != 0;
}
inline int vy_mode_is_topdown(VyColorMode mode) {
    return (mode & VY_TOPDOWN) != 0;
}
inline int vy_mode_has_alpha(VyColorMode mode) {
    return (mode & VY_ALPHA) != 0;
}

const char *vy_space_name(VyColorMode mode); // null above 8
// Table values of a data type; an unknown type gives null or 0.
const char *vy_type_name(VyDataType type);
int vy_type_size(VyDataType type);
int vy_type_max(VyDataType type);
int vy_type_min(VyDataType type);

int vy_mode_depth(VyColorMode mode); // number of planes, alpha included
int vy_mode_type_valid(VyColorMode mode, VyDataType type);
int vy_mode_bitmap_space(VyColorMode mode);
int vy_mode_is_bitmap(VyColorMode mode, VyDataType type);

// a x b when both are non-negative and the product stays within VY_SIZE_LIMIT, else -1
// (so a refused factor carries through a chain of products).
int64_t vy_size_mul(int64_t a, int64_t b);
// width x height x depth x type size, or -1 when a side is below 1, the mode and type do
// not go together, or the size exceeds VY_SIZE_LIMIT.
int64_t vy_raster_data_size(int width, int height, VyColorMode mode, VyDataType type);
int vy_sample_index(int packed, int width, int height, int depth, int x, int y, int plane);

// Packed colour 0x00RRGGBB.
uint32_t vy_rgb_pack(int r, int g, int b);
void vy_rgb_unpack(unsigned char *r, unsigned char *g, unsigned char *b, uint32_t colour);
