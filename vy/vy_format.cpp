/*
 * Keeps one process-wide, fixed-size table of format factories. Every query makes a fresh format
 * object from each factory, reads its descriptor and deletes the object again. The built-in
 * formats are added on the first query, after whatever the program registered before that. Names
 * are copied into static slots, because the objects they came from are gone when the call returns,
 * and each call overwrites those slots.
 */
#include "vy/vy_format.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int text_slot_size = 50;

// As a global this starts zeroed: count 0, builtins null and first_use_done false. The text slots
// hold the copies that the name and compression queries hand back.
struct Registry {
    VyFormatFactory factories[VY_FORMATS_MAX];
    int count;
    void (*builtins)(); // registers the built-in formats; null until they are given
    bool first_use_done;
    char names[VY_FORMATS_MAX][text_slot_size];
    char compressions[VY_FORMATS_MAX][text_slot_size];
};

Registry registry;

using FormatPtr = std::unique_ptr<VyFormat>;

// The built-in formats come after what the program registered before the first use.
void builtins_ensure() {
    if (registry.first_use_done) return;
    // Set before the call, so a query made from inside the built-ins function returns here instead
    // of running it again.
    registry.first_use_done = true;
    if (registry.builtins) registry.builtins();
}

FormatPtr format_make(int i) {
    // Each call makes a new object, deleted when the pointer leaves scope unless it is released to
    // the caller. A factory may return null, and callers skip it.
    return FormatPtr(registry.factories[i]());
}

const char *slot_store(char *slot, const char *text) {
    vy_str_copy(slot, text_slot_size, text);
    return slot;
}

} // namespace

VyFormat::VyFormat(const char *name, const char *description, const char *extensions,
                   const char *const *compressions, int compression_count, int multi_image)
    : desc{name, description, extensions, compressions, compression_count, multi_image} {}

VyAttrHolder *vy_format_attrs(VyFormat *format) {
    return format->attrs;
}

void vy_format_builtins_set(void (*builtins)()) {
    if (registry.first_use_done)
        builtins();
    else
        registry.builtins = builtins;
}

int vy_format_register(VyFormatFactory factory) {
    // Registering does not trigger the built-ins, which is what lets formats registered before the
    // first query come first.
    if (registry.count == VY_FORMATS_MAX) return -1;
    registry.factories[registry.count] = factory;
    return registry.count++;
}

void vy_format_names(const char **names, int *count) {
    builtins_ensure();
    int n = 0;
    // n counts only factories that gave an object, so a name's position can differ from its
    // registry index.
    for (int i = 0; i < registry.count; ++i) {
        FormatPtr format = format_make(i);
        if (!format) continue;
        const char *name = slot_store(registry.names[n], format->desc.name);
        if (names) names[n] = name;
        ++n;
    }
    if (count) *count = n;
}

VyFormat *vy_format_find(const char *name) {
    builtins_ensure();
    for (int i = 0; i < registry.count; ++i) {
        FormatPtr format = format_make(i);
        // The name must match exactly. The first registered format with that name wins, and the
        // caller owns the returned object.
        if (format && vy_str_equal(format->desc.name, name)) return format.release();
    }
    return nullptr;
}

VyError vy_format_describe(const char *name, const char **description, const char **extensions,
                           int *multi_image) {
    FormatPtr format(vy_format_find(name));
    if (!format) return VY_ERR_FORMAT;
    if (description) *description = format->desc.description;
    if (extensions) *extensions = format->desc.extensions;
    if (multi_image) *multi_image = format->desc.multi_image;
    return VY_ERR_NONE;
}

VyError vy_format_write_compressions(const char *format_name, const char **names, int *count,
                                     VyColorMode mode, VyDataType type) {
    FormatPtr format(vy_format_find(format_name));
    if (!format) return VY_ERR_FORMAT;
    int n = 0;
    // The n bound keeps the copies within the VY_FORMATS_MAX slots, and later compressions are
    // dropped.
    for (int i = 0; i < format->desc.compression_count && n < VY_FORMATS_MAX; ++i) {
        const char *compression = format->desc.compressions[i];
        // Any nonzero answer from check_write drops the compression. Kept names are copied because
        // the format object is deleted at return.
        if (mode != -1 && type != -1 && format->check_write(compression, mode, type) != 0) continue;
        const char *stored = slot_store(registry.compressions[n], compression);
        if (names) names[n] = stored;
        ++n;
    }
    if (count) *count = n;
    return VY_ERR_NONE;
}

VyError vy_format_write_check(const char *format_name, const char *compression, VyColorMode mode,
                              VyDataType type) {
    FormatPtr format(vy_format_find(format_name));
    return format ? format->check_write(compression, mode, type) : VY_ERR_FORMAT;
}

VyError VyFormat::check_size(const char *, int, int, VyColorMode, VyDataType) const {
    return VY_ERR_NONE;
}

VyError vy_format_image_check(const VyFormat *format, const char *compression, int width,
                              int height, VyColorMode mode, VyDataType type) {
    // An image whose raster size comes back negative gets VY_ERR_DATA before the format is asked.
    // check_size runs only once check_write accepts.
    if (vy_raster_data_size(width, height, mode, type) < 0) return VY_ERR_DATA;
    VyError result = format->check_write(compression, mode, type);
    return result != VY_ERR_NONE ? result
                                 : format->check_size(compression, width, height, mode, type);
}

VyError vy_format_image_write_check(const char *format_name, const char *compression, int width,
                                    int height, VyColorMode mode, VyDataType type) {
    FormatPtr format(vy_format_find(format_name));
    return format ? vy_format_image_check(format.get(), compression, width, height, mode, type)
                  : VY_ERR_FORMAT;
}

VyFormat *vy_format_open_any(const char *path, VyError *error) {
    VyError result;
    builtins_ensure();
    // Marks the formats tried in the extension pass, so the second pass does not open the file
    // with them again.
    std::vector<bool> tried(size_t(registry.count), false);
    std::unique_ptr<char, decltype(&std::free)> ext(vy_path_extension(path), &std::free);
    // First the formats that claim the extension: only "not this format" lets it go on.
    if (ext) {
        for (int i = 0; i < registry.count; ++i) {
            FormatPtr format = format_make(i);
            // The extension is matched as a substring: "tif" from "a.TIF" is found in
            // "*.tif;*.tiff;", and an empty extension from a name ending in a dot is found in
            // every text.
            if (!format || !std::strstr(format->desc.extensions, ext.get())) continue;
            tried[size_t(i)] = true;
            result = format->open_read(path);
            if (error) *error = result;
            if (result == VY_ERR_NONE) return format.release();
            // In this pass a compression error also stops the search, since the format recognised
            // the file; in the second pass it does not.
            if (result == VY_ERR_OPEN || result == VY_ERR_ACCESS || result == VY_ERR_COMPRESSION)
                return nullptr;
        }
    }
    // Then every other format; a file that cannot be opened or read ends the search.
    for (int i = 0; i < registry.count; ++i) {
        if (tried[size_t(i)]) continue;
        FormatPtr format = format_make(i);
        if (!format) continue;
        result = format->open_read(path);
        if (error) *error = result;
        if (result == VY_ERR_NONE) return format.release();
        if (result == VY_ERR_OPEN || result == VY_ERR_ACCESS) return nullptr;
    }
    // Replaces the last format's answer when no format accepted the file.
    if (error) *error = VY_ERR_FORMAT;
    return nullptr;
}

VyFormat *vy_format_create_file(const char *path, const char *format_name, VyError *error) {
    FormatPtr format(vy_format_find(format_name));
    VyError result = format ? format->create_write(path) : VY_ERR_FORMAT;
    if (error) *error = result;
    // On failure the object is deleted without close, as the rule for a failed create_write
    // allows.
    return result == VY_ERR_NONE ? format.release() : nullptr;
}

char *vy_path_extension(const char *path) {
    // Scans back from the last character down to index 1 and stops at the first separator.
    // "dir/a.PNG" gives "png", "dir.x/a" and ".profile" give null, and "a." gives an empty string.
    for (size_t i = std::strlen(path); i-- > 1;) {
        if (path[i] == '\\' || path[i] == '/') return nullptr;
        if (path[i] == '.') {
            char *ext = strdup(path + i + 1);
            if (ext)
                for (char *p = ext; *p; ++p)
                    *p = char(std::tolower(static_cast<unsigned char>(*p)));
            return ext;
        }
    }
    return nullptr;
}
