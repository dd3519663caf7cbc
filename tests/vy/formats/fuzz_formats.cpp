// libFuzzer target: an arbitrary byte string as an image file, opened through the format
// registry (its first byte picks the extension, so each format also gets the first try) and
// its images read in turn, as the program plays a file, each in its own layout and in the
// bitmap form with alpha.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "vy/vy.h"

namespace {

const char *const extensions[] = {"bin", "gif", "bmp", "ras", "nux", "sgi", "pcx",
                                  "tga", "pnm", "ico", "krn", "png", "jpg", "tif"};
constexpr int64_t buffer_limit = 1 << 22; // headers may claim far more than they hold
// Every image of a file is read, the first few whatever becomes of each, the rest until one
// fails (where playback stops). Images may share their data, so the pixels of all the images
// of one input have a budget too: as much as the first few images may hold.
constexpr int images_any = 8;
constexpr int images_max = 4096;
constexpr int64_t pixels_budget = 2 * images_any * buffer_limit;

// The pixel bytes its two reads filled, 0 when it was passed over, -1 when a read failed.
int64_t image_read(VyImageFile *file, int index) {
    int width, height;
    VyColorMode mode;
    VyDataType type;
    if (vy_file_info_read(file, index, &width, &height, &mode, &type)) return -1;
    int64_t size = vy_raster_data_size(width, height, mode | VY_ALPHA, type);
    if (size < 0 || size > buffer_limit) return 0;
    std::vector<unsigned char> pixels(size_t(size) + 16);
    uint32_t palette[VY_PALETTE_SIZE];
    int count;
    vy_file_palette_get(file, palette, &count);
    bool read = vy_file_data_read(file, pixels.data(), 0, -1) == VY_ERR_NONE;
    // Again in the bitmap form: the header first, as the data read takes the last one read.
    if (vy_file_info_read(file, index, nullptr, nullptr, nullptr, nullptr)) return -1;
    read = vy_file_data_read(file, pixels.data(), 1, VY_ALPHA | VY_PACKED | VY_TOPDOWN) ==
               VY_ERR_NONE &&
           read;
    return read ? 2 * size : -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    vy_formats_register();
    static const std::string base = "/tmp/vy_fuzz_" + std::to_string(getpid()) + ".";
    const char *extension = extensions[size ? data[0] % std::size(extensions) : 0];
    std::string path = base + extension;
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    VyError error;
    VyImageFile *file = vy_file_open(path.c_str(), &error);
    if (file) {
        int images;
        vy_file_info(file, nullptr, nullptr, &images);
        int64_t spent = 0;
        for (int i = 0; i < images && i < images_max && spent < pixels_budget; ++i) {
            int64_t size = image_read(file, i);
            if (size < 0 && i >= images_any) break;
            spent += size > 0 ? size : 0;
        }
        vy_file_close(file);
    }
    std::remove(path.c_str());
    return 0;
}
