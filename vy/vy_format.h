// The file format interface and the process-wide format registry. Every format is a class
// derived from VyFormat; its object embeds the file record (the handle given out by the
// file functions) and implements the operations below.
#pragma once

#include "vy/vy_file.h"

struct VyFormatDesc {
    const char *name; // registry name, compared exactly ("TIFF", "KRN" ...)
    const char *description;
    const char *extensions;          // "*.tif;*.tiff;", searched by substring
    const char *const *compressions; // names the format can write
    int compression_count;
    int multi_image; // 1 when a file can hold several images
};

// The constructor only stores the descriptor: a registry object is made and deleted without
// any other call, and one whose open_read or create_write failed is deleted without close.
class VyFormat : public VyImageFile {
  public:
    VyFormat(const char *name, const char *description, const char *extensions,
             const char *const *compressions, int compression_count, int multi_image);
    virtual ~VyFormat() = default;
    VyFormat(const VyFormat &) = delete;
    VyFormat &operator=(const VyFormat &) = delete;

    // 0; 1 cannot open; 2 cannot read; 3 not this format (the search goes on); 5 this
    // format with an unreadable compression. On failure releases what it opened, and never
    // touches the attributes, the progress counter or other file fields.
    virtual VyError open_read(const char *path) = 0;
    // Creates the file and writes what precedes the first image: 0, 1 or 2.
    virtual VyError create_write(const char *path) = 0;
    // Finishes (a writer writes what follows the last image) and closes the file: 0, or 2
    // when a format that checks what it writes at close finds that it failed.
    virtual VyError close() = 0;
    virtual void *native_handle() = 0;
    // Reads the header of image index (already checked): width, height, file mode and type,
    // palette, compression, bit-pack mode, representation and attributes.
    virtual VyError read_info(int index) = 0;
    // Sets the progress total to the line transfers, then per stored line (and plane) fills
    // the line buffer, calls vy_line_get and steps (7 when a step answers 0).
    virtual VyError read_data(void *buffer) = 0;
    // Writes the next image's header; decides file mode and type, bit-pack mode, repr.
    virtual VyError write_info() = 0;
    // Per stored line (and plane): vy_line_put, encode and write, step.
    virtual VyError write_data(const void *buffer) = 0;
    // 0, 4 (mode or type refused) or 5 (compression refused); null or "" is the default.
    virtual VyError check_write(const char *compression, VyColorMode mode,
                                VyDataType type) const = 0;
    // 0, or 4 when the format (its fields or its coder) cannot hold an image of width x height
    // written so (check_write accepted it), placed at the origin. The default takes any size.
    virtual VyError check_size(const char *compression, int width, int height, VyColorMode mode,
                               VyDataType type) const;

    VyFormatDesc desc;
};

using VyFormatFactory = VyFormat *(*)();

constexpr int VY_FORMATS_MAX = 50;

inline VyFormat *vy_file_format(VyImageFile *file) {
    return static_cast<VyFormat *>(file);
}
VyAttrHolder *vy_format_attrs(VyFormat *format);

int vy_format_register(VyFormatFactory factory); // index, or -1 when the registry is full
// Gives the registry the function that registers the built-in formats (the format library's
// vy_formats_register does). The registry calls it on its first use, so that formats
// registered before then come first; given after the first use, it is called at once.
void vy_format_builtins_set(void (*builtins)());
// names (room for VY_FORMATS_MAX pointers, may be null) receives the registry's names, in
// order; they stay valid until the next call.
void vy_format_names(const char **names, int *count);
// Pointers to the format's own texts; any output may be null. 0, or 3 for an unknown name.
VyError vy_format_describe(const char *name, const char **description, const char **extensions,
                           int *multi_image);
VyFormat *vy_format_find(const char *name); // a new object, or null
// names (room for VY_FORMATS_MAX pointers) receives the compressions check_write accepts for
// mode and type (all of them when either is -1).
VyError vy_format_write_compressions(const char *format_name, const char **names, int *count,
                                     VyColorMode mode, VyDataType type);
VyError vy_format_write_check(const char *format_name, const char *compression, VyColorMode mode,
                              VyDataType type);
// What vy_file_info_write refuses of an image before the format writes anything: its size,
// mode and type with that compression (0, 4 or 5).
VyError vy_format_image_check(const VyFormat *format, const char *compression, int width,
                              int height, VyColorMode mode, VyDataType type);
// The same by the format's name (3 for an unknown one), before any file exists: a caller that
// asks first creates no file for a first image the format refuses.
VyError vy_format_image_write_check(const char *format_name, const char *compression, int width,
                                    int height, VyColorMode mode, VyDataType type);
VyFormat *vy_format_open_any(const char *path, VyError *error);
VyFormat *vy_format_create_file(const char *path, const char *format_name, VyError *error);
char *vy_path_extension(const char *path); // lower case, caller frees; or null
