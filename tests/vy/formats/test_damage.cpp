// Damaged files of every format: cut at every length and with bytes overwritten, each is
// opened and every image read; files cut in their pixels give the read error. Run under
// the sanitizers, this shows that no damage reads or writes out of bounds.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/vy/formats/format_test.h"

namespace {

struct Sample {
    const char *format;
    const char *extension;
    VyColorMode mode;
    VyDataType type;
    const char *compression;
};

const Sample samples[] = {
    {"KRN", "krn", VY_GRAY, VY_INT, nullptr},
    {"ICO", "ico", VY_RGB | VY_ALPHA | VY_PACKED, VY_BYTE, nullptr},
    {"ICO", "ico", VY_MAP, VY_BYTE, nullptr},
    {"PNM", "ppm", VY_RGB, VY_USHORT, nullptr},
    {"PNM", "pgm", VY_GRAY, VY_BYTE, "ASCII"},
    {"TGA", "tga", VY_RGB, VY_BYTE, "RLE"},
    {"TGA", "tga", VY_MAP, VY_BYTE, "NONE"},
    {"PCX", "pcx", VY_RGB, VY_BYTE, "RLE"},
    {"PCX", "pcx", VY_BINARY, VY_BYTE, "NONE"},
    {"SGI", "sgi", VY_RGB | VY_ALPHA, VY_USHORT, "RLE"},
    {"SGI", "sgi", VY_GRAY, VY_BYTE, "NONE"},
    {"NUX", "nux", VY_MAP, VY_BYTE, nullptr},
    {"RAS", "ras", VY_RGB | VY_ALPHA, VY_BYTE, "RLE"},
    {"RAS", "ras", VY_BINARY, VY_BYTE, "NONE"},
    {"BMP", "bmp", VY_MAP, VY_BYTE, "RLE"},
    {"BMP", "bmp", VY_RGB, VY_BYTE, "NONE"},
    {"GIF", "gif", VY_MAP, VY_BYTE, nullptr},
};

// Opens a file and reads every image in its own layout and in the bitmap form; the first
// error, or 0. A damaged header may claim a huge image: such images are not allocated.
VyError read_all(const std::string &path) {
    Reader reader(path);
    if (reader.error) return reader.error;
    VyError first = VY_ERR_NONE;
    for (int i = 0; i < reader.count() && i < 4; ++i) {
        int width, height;
        VyColorMode mode;
        VyDataType type;
        VyError info = vy_file_info_read(reader.file, i, &width, &height, &mode, &type);
        if (!info && vy_raster_data_size(width, height, mode | VY_ALPHA, type) > (1 << 24))
            continue;
        Image image;
        VyError own = info ? info : reader.read(i, &image);
        VyError bitmap = info ? info : reader.read(i, &image, VY_ALPHA | VY_PACKED, 1);
        if (!first) first = own ? own : bitmap;
    }
    return first;
}

TEST(VyDamage, CutAndOverwrittenFiles) {
    for (const Sample &s : samples) {
        std::string path = temp_path(std::string("sample.") + s.extension);
        Image image = image_pattern(24, 16, s.mode, s.type, 12);
        bool two = std::string("PNM GIF ICO").find(s.format) != std::string::npos;
        {
            Writer writer(path, s.format, s.compression);
            ASSERT_EQ(writer.write(image), VY_ERR_NONE) << s.format;
            // Two images where the format holds several.
            if (two) {
                ASSERT_EQ(writer.write(image), VY_ERR_NONE) << s.format;
            }
        }
        Bytes whole = file_get(path);
        ASSERT_EQ(read_all(path), VY_ERR_NONE) << s.format;
        // Half of the first image's bytes (before the extension area and footer of TGA)
        // lies inside its pixels.
        size_t tail = std::string(s.format) == "TGA" ? 495 + 26 : 0;
        size_t inside = (whole.size() - tail) / (two ? 4 : 2);
        std::string damaged = temp_path(std::string("damaged.") + s.extension);
        // Every byte of the headers, then a sample of the rest.
        auto next = [](size_t at) { return at < 128 ? at + 1 : at + 37; };
        for (size_t cut = 0; cut < whole.size(); cut = next(cut)) {
            file_put(damaged, Bytes(whole.begin(), whole.begin() + long(cut)));
            read_all(damaged);
        }
        file_put(damaged, Bytes(whole.begin(), whole.begin() + long(inside)));
        EXPECT_EQ(read_all(damaged), VY_ERR_ACCESS) << s.format << " cut at " << inside;
        for (size_t at = 0; at < whole.size(); at = next(at))
            for (unsigned char value : {0x00, 0x80, 0xFF}) {
                Bytes changed = whole;
                changed[at] = value;
                file_put(damaged, changed);
                read_all(damaged);
            }
    }
}

// The fixtures (also the fuzz run's seeds) are sound files of every format.
TEST(VyDamage, FixturesRead) {
    std::error_code error;
    int files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(fixture_path(""), error)) {
        EXPECT_EQ(read_all(entry.path().string()), VY_ERR_NONE) << entry.path();
        ++files;
    }
    EXPECT_GT(files, 20);
}

} // namespace
