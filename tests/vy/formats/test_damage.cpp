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

// A header that claims more rows than the rest of its file can hold (even run-length coded)
// is damage: its header read fails, so that neither the caller nor the reader allocates a
// 1 GB image for a file of a few hundred bytes.
TEST(VyDamage, ClaimsBeyondTheFile) {
    struct Field {
        size_t at;
        int size; // 2 or 4 bytes
        bool big_endian;
    };
    struct Case {
        const char *format, *extension, *compression;
        VyColorMode mode;
        Field width, height;
        uint32_t claimed_width, claimed_height; // 20000 x 20000 in the fields' own terms
    };
    const Case cases[] = {
        {"BMP", "bmp", "NONE", VY_RGB, {18, 4, false}, {22, 4, false}, 20000, 20000},
        {"RAS", "ras", "NONE", VY_RGB, {4, 4, true}, {8, 4, true}, 20000, 20000},
        {"RAS", "ras", "RLE", VY_RGB, {4, 4, true}, {8, 4, true}, 20000, 20000},
        // the last column and line
        {"PCX", "pcx", "NONE", VY_GRAY, {8, 2, false}, {10, 2, false}, 19999, 19999},
        {"PCX", "pcx", "RLE", VY_GRAY, {8, 2, false}, {10, 2, false}, 19999, 19999},
        {"TGA", "tga", "NONE", VY_RGB, {12, 2, false}, {14, 2, false}, 20000, 20000},
        {"TGA", "tga", "RLE", VY_RGB, {12, 2, false}, {14, 2, false}, 20000, 20000},
        {"SGI", "sgi", "NONE", VY_RGB, {6, 2, true}, {8, 2, true}, 20000, 20000},
        // the mask rows counted too
        {"ICO", "ico", "NONE", VY_RGB, {86 + 4, 4, false}, {86 + 8, 4, false}, 20000, 40000},
    };
    auto put = [](Bytes &b, const Field &f, uint32_t v) {
        for (int i = 0; i < f.size; ++i) {
            int shift = 8 * (f.big_endian ? f.size - 1 - i : i);
            b[f.at + size_t(i)] = (unsigned char)(v >> shift);
        }
    };
    for (const Case &c : cases) {
        std::string path = temp_path(std::string("claims.") + c.extension);
        ASSERT_EQ(image_save(path, c.format, image_pattern(4, 4, c.mode), c.compression),
                  VY_ERR_NONE);
        Bytes bytes = file_get(path);
        put(bytes, c.width, c.claimed_width);
        put(bytes, c.height, c.claimed_height);
        file_put(path, bytes);
        Reader reader(path);
        ASSERT_EQ(reader.error, VY_ERR_NONE) << c.format << " " << c.compression;
        int width = 0, height = 0;
        EXPECT_EQ(vy_file_info_read(reader.file, 0, &width, &height, nullptr, nullptr),
                  VY_ERR_ACCESS)
            << c.format << " " << c.compression << " " << width << " x " << height;
    }
    // Text and raw netpbm samples alike.
    for (const char *text : {"P6\n20000 20000\n255\nabc", "P3\n20000 20000\n255\n1 2 3\n"}) {
        std::string path = temp_path("claims.ppm");
        file_put(path, std::string(text));
        Reader reader(path);
        ASSERT_EQ(reader.error, VY_ERR_NONE) << text;
        EXPECT_EQ(vy_file_info_read(reader.file, 0, nullptr, nullptr, nullptr, nullptr),
                  VY_ERR_ACCESS)
            << text;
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
