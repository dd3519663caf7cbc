// Image files: the handle through which a program reads and writes image files image by
// image. A handle is the file record embedded in its format object (vy/vy_format.h).
#pragma once

#include <cstdint>

#include "vy/vy_attr.h"
#include "vy/vy_mode.h"
#include "vy/vy_raster.h"

using VyError = int;
enum : int {
    VY_ERR_NONE = 0,
    VY_ERR_OPEN = 1,        // the file cannot be opened or created
    VY_ERR_ACCESS = 2,      // a read or write failed, or the file is damaged
    VY_ERR_FORMAT = 3,      // not a known format, or an unknown format name
    VY_ERR_DATA = 4,        // colour mode, data type, size or image index not supported
    VY_ERR_COMPRESSION = 5, // compression not supported
    VY_ERR_MEMORY = 6,      // an image could not be allocated while loading
    VY_ERR_ABORTED = 7,     // the progress callback answered 0
};

constexpr int VY_COMPRESSION_SIZE = 12; // compression name buffers, NUL included
constexpr int VY_FORMAT_NAME_SIZE = 50; // format name buffers, NUL included

// Bit-pack modes of a file's lines.
enum : int {
    VY_BITS_NONE = 0,
    VY_BITS_1 = 1, // 1, 2 or 4 bits per sample, most significant first
    VY_BITS_2 = 2,
    VY_BITS_4 = 4,
    VY_BITS_BINARY_BYTES = -1, // Binary image stored one byte per pixel as 0 and 255
    VY_BITS_2_BYTES = -2,      // reading only: 2- and 4-bit grey values one per byte
    VY_BITS_4_BYTES = -4,
};

struct VyImageFile {
    int is_new = 0; // 1 for a file created for writing
    VyAttrHolder *attrs = nullptr;
    unsigned char *line_buffer = nullptr; // one file line, grown on demand
    int line_size = 0;                    // bytes of one line in the file's layout
    int extra = 0;                        // room after the line for samples widened in place
    int allocated = 0;                    // bytes allocated for the line buffer
    int progress = -1;                    // counter begun with the file name
    int bit_pack = 0;                     // VY_BITS_*
    int repr = 0; // 1: integers with a sign offset, floats as doubles in the file
    uint32_t palette[VY_PALETTE_SIZE] = {};
    int palette_count = 0;
    VyColorMode caller_mode = 0; // layout of the caller's buffer for the transfer under way
    VyDataType caller_type = 0;
    VyColorMode file_mode = 0; // layout of the lines as the format stores them
    VyDataType file_type = 0;
    char compression[VY_COMPRESSION_SIZE] = {}; // empty: the format's default
    int image_count = 0;
    int width = 0;
    int height = 0;
};

VyImageFile *vy_file_open(const char *path, VyError *error);
VyImageFile *vy_file_create(const char *path, const char *format_name, VyError *error);
void vy_file_reset(VyImageFile *file);
// Closes the file and frees the handle: 0, or 2 when the format could not finish it (what it
// still had to write did not reach the file).
VyError vy_file_close(VyImageFile *file);
void *vy_file_native_handle(VyImageFile *file);
// format_name needs VY_FORMAT_NAME_SIZE bytes, compression VY_COMPRESSION_SIZE; any output
// may be null.
void vy_file_info(VyImageFile *file, char *format_name, char *compression, int *image_count);

void vy_file_attr_set(VyImageFile *file, const char *name, VyDataType type, int count,
                      const void *data);
void *vy_file_attr_get(VyImageFile *file, const char *name, VyDataType *type, int *count);
void vy_file_attr_list(VyImageFile *file, const char **names, int *count);

VyError vy_file_info_read(VyImageFile *file, int index, int *width, int *height, VyColorMode *mode,
                          VyDataType *type);
void vy_file_palette_get(VyImageFile *file, uint32_t *palette, int *count);
// The buffer holds width x height x depth x type size bytes of the caller's mode and type:
// the file's, or with convert the bitmap form (byte samples); mode_flags (not -1) replace
// the layout flags.
VyError vy_file_data_read(VyImageFile *file, void *buffer, int convert, int mode_flags);

void vy_file_compression_set(VyImageFile *file, const char *name);
void vy_file_palette_set(VyImageFile *file, const uint32_t *palette, int count);
VyError vy_file_info_write(VyImageFile *file, int width, int height, VyColorMode mode,
                           VyDataType type);
VyError vy_file_data_write(VyImageFile *file, const void *buffer);

int vy_file_can_convert(const VyImageFile *file);
int vy_palette_is_gray(const VyImageFile *file);
int vy_palette_is_binary(const VyImageFile *file);
void vy_file_gray_normalize(VyImageFile *file, void *buffer);
void vy_file_binary_units(VyImageFile *file, void *buffer);
