/*
 * Keeps an in-memory image format whose files are lists of MemImage held in one process-wide map
 * keyed by path. create_write empties the path's list; each write_info builds a pending image from
 * the caller's mode and the layout last set through mem_layout, and write_data fills its lines
 * from the line buffer and only then appends it. open_read finds the list, read_info copies one
 * image's header into the file, and read_data feeds that image's stored lines back through the
 * line buffer. read_info must come before read_data, and write_info before write_data, because
 * each second step uses the state the first leaves (current, pending).
 */
#include "tests/vy/mem_format.h"

#include <cstring>

#include "vy/vy_line.h"
#include "vy/vy_progress.h"

namespace {

const char *const mem_compressions[] = {"NONE"};

class MemFormat : public VyFormat {
  public:
    // NONE is the only compression this format lists, and check_write accepts only that name or
    // none.
    MemFormat() : VyFormat("MEM", "Memory test images", "*.mem;", mem_compressions, 1, 1) {}

    // An unknown path is a format error, and reading never creates an entry. The image count is
    // the stored list's size, and the compression is always reported as NONE.
    VyError open_read(const char *path) override {
        auto it = mem_files().find(path);
        if (it == mem_files().end()) return VY_ERR_FORMAT;
        images = &it->second;
        image_count = int(images->size());
        std::strcpy(compression, "NONE");
        return VY_ERR_NONE;
    }
    // operator[] adds an empty list for a new path, and clear drops the images of an earlier write
    // to the same path. The pointer stays valid when other paths are added, since std::map does
    // not move its nodes.
    VyError create_write(const char *path) override {
        images = &mem_files()[path];
        images->clear();
        return VY_ERR_NONE;
    }
    VyError close() override { return VY_ERR_NONE; }
    void *native_handle() override { return images; }
    // current keeps the index so that read_data reads this same image. The palette is copied only
    // when the image stored one; otherwise palette and palette_count keep what they held.
    // Attributes are cleared first so that only the stored image's attributes remain, and a null
    // attrs leaves them empty.
    VyError read_info(int index) override {
        const MemImage &image = (*images)[size_t(index)];
        current = index;
        width = image.width;
        height = image.height;
        file_mode = image.file_mode;
        file_type = image.file_type;
        bit_pack = image.bit_pack;
        repr = image.repr;
        if (!image.palette.empty()) {
            palette_count = int(image.palette.size());
            std::memcpy(palette, image.palette.data(), image.palette.size() * sizeof(uint32_t));
        }
        vy_format_attrs_clear(attrs);
        if (image.attrs) attrs->copy_from(*image.attrs);
        return VY_ERR_NONE;
    }
    // Each stored line is copied into line_buffer, then vy_line_get moves it into the caller's
    // buffer at the current line and plane, and vy_line_advance steps to the next position. Fewer
    // stored lines than vy_line_total asks for, or a stored line longer than the allocated buffer,
    // returns VY_ERR_ACCESS instead of reading past the data. A progress step that answers false
    // stops the read with VY_ERR_ABORTED.
    VyError read_data(void *buffer) override {
        const MemImage &image = (*images)[size_t(current)];
        int total = vy_line_total(this);
        vy_progress_total(progress, total, "Reading MEM...");
        int line = 0, plane = 0;
        for (int i = 0; i < total; ++i) {
            if (size_t(i) >= image.lines.size()) return VY_ERR_ACCESS;
            const std::vector<unsigned char> &stored = image.lines[size_t(i)];
            if (stored.size() > size_t(allocated)) return VY_ERR_ACCESS;
            std::memcpy(line_buffer, stored.data(), stored.size());
            vy_line_get(this, buffer, line, plane);
            vy_line_advance(this, &line, &plane);
            if (!vy_progress_step(progress)) return VY_ERR_ABORTED;
        }
        return VY_ERR_NONE;
    }
    VyError write_info() override {
        MemImage image;
        image.width = width;
        image.height = height;
        const MemLayout &layout = mem_layout();
        // flags of -1 keep the caller's whole mode; any other value keeps only the caller's colour
        // space and adds the layout's flags to it.
        file_mode = layout.flags == -1 ? caller_mode : vy_color_space(caller_mode) | layout.flags;
        file_type = caller_type;
        bit_pack = layout.bit_pack;
        repr = layout.repr;
        image.file_mode = file_mode;
        image.file_type = file_type;
        image.bit_pack = bit_pack;
        image.repr = repr;
        // A palette is stored only for a mode of depth 1.
        if (vy_mode_depth(file_mode) == 1) image.palette.assign(palette, palette + palette_count);
        image.attrs = std::make_shared<VyAttrHolder>(0);
        image.attrs->copy_from(*attrs);
        // The image joins the file only when write_data completes, so an aborted data write leaves
        // the file's list as it was.
        pending = image;
        return VY_ERR_NONE;
    }
    VyError write_data(const void *buffer) override {
        int total = vy_line_total(this);
        vy_progress_total(progress, total, "Writing MEM...");
        int line = 0, plane = 0;
        for (int i = 0; i < total; ++i) {
            vy_line_put(this, buffer, line, plane);
            // Each line is stored exactly as vy_line_put left it in the line buffer, with the
            // length given by mem_stored_bytes.
            pending.lines.emplace_back(line_buffer, line_buffer + mem_stored_bytes(this));
            vy_line_advance(this, &line, &plane);
            if (!vy_progress_step(progress)) return VY_ERR_ABORTED;
        }
        // pending is replaced whole by the next write_info, so its lines do not carry over into
        // the next image.
        images->push_back(pending);
        ++image_count;
        return VY_ERR_NONE;
    }
    // A null, empty or "NONE" name is accepted for any mode and type; every other name gives
    // VY_ERR_COMPRESSION.
    VyError check_write(const char *name, VyColorMode, VyDataType) const override {
        return !name || !*name || std::strcmp(name, "NONE") == 0 ? VY_ERR_NONE : VY_ERR_COMPRESSION;
    }

  private:
    std::vector<MemImage> *images = nullptr;
    int current = 0;
    MemImage pending;
};

} // namespace

// The function-local static is built on first use and shared by every MemFormat, so written files
// stay readable until the process ends or the same path is written again.
std::map<std::string, std::vector<MemImage>> &mem_files() {
    static std::map<std::string, std::vector<MemImage>> files;
    return files;
}

// The layout is read by every later write_info, so a test's setting holds until it is changed
// again.
MemLayout &mem_layout() {
    static MemLayout layout;
    return layout;
}

VyFormat *mem_make() {
    return new MemFormat();
}

// A bit-packed line takes the bytes that vy_packed_line_bytes gives for its width; any other line
// takes line_size, doubled for float or cfloat data when repr is 1. For example, a line_size of 36
// with float data and repr 1 gives 72.
size_t mem_stored_bytes(const VyImageFile *file) {
    if (file->bit_pack > 0) return size_t(vy_packed_line_bytes(file->width, file->bit_pack, 1));
    bool doubles = file->file_type == VY_FLOAT || file->file_type == VY_CFLOAT;
    return size_t(file->line_size) * (file->repr == 1 && doubles ? 2 : 1);
}

// The static initializer runs once, so repeated calls register the format only once.
void mem_register() {
    static const int index = vy_format_register(mem_make);
    (void)index;
}
