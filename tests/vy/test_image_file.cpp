// Image files through the in-memory test format: every mode and type written and read back
// in every layout, the header rules for palettes and sizes, conversions on reading,
// attributes and progress.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/vy/mem_format.h"
#include "vy/vy_line.h"
#include "vy/vy_progress.h"

namespace {

class VyImageFileTest : public testing::Test {
  protected:
    void SetUp() override {
        mem_register();
        // The layout the memory format writes with is global, so each test resets it.
        mem_layout() = MemLayout{};
    }
    // Stored images are global too and are cleared between tests.
    void TearDown() override { mem_files().clear(); }

    // A stored image of one line per entry, in the file's layout.
    static void store(const char *path, MemImage image) { mem_files()[path].push_back(image); }
    static VyImageFile *open(const char *path) {
        VyError error = -1;
        VyImageFile *file = vy_file_open(path, &error);
        // Checked here so every open in these tests also asserts a clean error.
        EXPECT_EQ(error, VY_ERR_NONE) << path;
        return file;
    }
};

// One vector per image line; the default mode is VY_MAP, which the palette cases rely on.
MemImage gray_image(int width, int height, std::vector<std::vector<unsigned char>> lines,
                    std::vector<uint32_t> palette = {}, VyColorMode mode = VY_MAP) {
    MemImage image;
    image.width = width;
    image.height = height;
    image.file_mode = mode;
    image.lines = lines;
    image.palette = palette;
    return image;
}

// Sample value of pixel (x, y), component c, as the bytes of its type.
void pattern(VyDataType type, int space, int x, int y, int c, unsigned char *out) {
    // A distinct value for each x, y and component: pixel (1,2), component 1 gives n = 7+26+29+1 =
    // 63.
    int n = x * 7 + y * 13 + c * 29 + 1;
    switch (type) {
    // Binary samples keep only the low bit.
    case VY_BYTE: *out = space == VY_BINARY ? (unsigned char)(n & 1) : (unsigned char)n; break;
    case VY_USHORT: {
        // Spread so the upper byte varies; the product wraps at 16 bits, e.g. n 113 gives 110401
        // mod 65536.
        uint16_t v = uint16_t(n * 977);
        std::memcpy(out, &v, 2);
        break;
    }
    case VY_INT: {
        // Shifted so samples are negative: n 1 gives -4899997.
        int32_t v = n * 100003 - 5000000;
        std::memcpy(out, &v, 4);
        break;
    }
    case VY_FLOAT: {
        // Negative for n up to 54 (0.37*54 = 19.98).
        float v = float(n) * 0.37f - 20.0f;
        std::memcpy(out, &v, 4);
        break;
    }
    case VY_CFLOAT: {
        // The imaginary part is -n, so the two halves differ.
        float v[2] = {float(n) * 0.5f, -float(n)};
        std::memcpy(out, v, 8);
        break;
    }
    }
}

TEST_F(VyImageFileTest, EveryModeAndTypeRoundTripsInEveryLayout) {
    const int w = 5, h = 3;
    // The layouts the file is stored in; each is combined with repr 0 and 1.
    const int stored_flags[] = {-1, VY_PACKED, VY_TOPDOWN, VY_PACKED | VY_TOPDOWN,
                                VY_ALPHA | VY_PACKED};
    const int read_flags[] = {0, VY_PACKED, VY_TOPDOWN, VY_PACKED | VY_TOPDOWN};
    for (int space = VY_RGB; space <= VY_XYZ; ++space)
        for (VyDataType type = VY_BYTE; type <= VY_CFLOAT; ++type) {
            // Combinations the library refuses are skipped.
            if (!vy_mode_type_valid(space, type)) continue;
            int depth = vy_mode_depth(space), size = vy_type_size(type);
            std::vector<unsigned char> pixels(size_t(w * h * depth * size));
            // The source is planar and bottom-up, the layout of flags 0 in vy_sample_index.
            for (int c = 0; c < depth; ++c)
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        pattern(type, space, x, y, c,
                                &pixels[size_t(vy_sample_index(0, w, h, depth, x, y, c) * size)]);
            for (int stored : stored_flags)
                for (int repr = 0; repr <= 1; ++repr) {
                    // Sets how the next created file is stored.
                    mem_layout() = MemLayout{stored, 0, repr};
                    VyError error = -1;
                    VyImageFile *out = vy_file_create("sweep.mem", "MEM", &error);
                    ASSERT_NE(out, nullptr);
                    ASSERT_EQ(vy_file_info_write(out, w, h, space, type), VY_ERR_NONE);
                    ASSERT_EQ(vy_file_data_write(out, pixels.data()), VY_ERR_NONE);
                    vy_file_close(out);
                    // Each stored layout is read back into four caller layouts.
                    for (int flags : read_flags) {
                        SCOPED_TRACE(testing::Message()
                                     << "space " << space << " type " << type << " stored "
                                     << stored << " repr " << repr << " read " << flags);
                        VyImageFile *in = open("sweep.mem");
                        ASSERT_NE(in, nullptr);
                        ASSERT_EQ(vy_file_info_read(in, 0, nullptr, nullptr, nullptr, nullptr),
                                  VY_ERR_NONE);
                        std::vector<unsigned char> back(pixels.size());
                        // Third argument 0: no conversion, so every sample must come back bit for
                        // bit.
                        ASSERT_EQ(vy_file_data_read(in, back.data(), 0, flags), VY_ERR_NONE);
                        vy_file_close(in);
                        int wrong = 0;
                        for (int c = 0; c < depth; ++c)
                            for (int y = 0; y < h; ++y)
                                for (int x = 0; x < w; ++x) {
                                    // A top-down caller holds source row y at row h-1-y; with h 3,
                                    // row 0 lands at row 2.
                                    int yc = flags & VY_TOPDOWN ? h - 1 - y : y;
                                    int at =
                                        vy_sample_index(flags & VY_PACKED, w, h, depth, x, yc, c);
                                    int from = vy_sample_index(0, w, h, depth, x, y, c);
                                    // Counts each sample whose bytes differ at all.
                                    wrong += std::memcmp(&back[size_t(at * size)],
                                                         &pixels[size_t(from * size)],
                                                         size_t(size)) != 0;
                                }
                        EXPECT_EQ(wrong, 0);
                    }
                }
        }
}

TEST_F(VyImageFileTest, PalettesDecideTheReportedSpace) {
    struct Case {
        std::vector<uint32_t> palette;
        VyColorMode reported;
        std::vector<unsigned char> pixels; // read back from {0, 1}
    };
    std::vector<uint32_t> ramp;
    for (int i = 0; i < 256; ++i) ramp.push_back(vy_rgb_pack(i, i, i));
    // Only an all-grey palette of exactly black then white reads as Binary; any other all-grey
    // palette reads as Gray with each pixel taking its entry's level, e.g. 0xC8C8C8 gives 200; a
    // coloured entry keeps Map and the raw indices.
    const Case cases[] = {
        {{0x000000, 0xFFFFFF}, VY_BINARY, {0, 1}},
        // Not black then white: reading them as Binary would give the negative.
        {{0xFFFFFF, 0x000000}, VY_GRAY, {255, 0}},
        {{0x000000, 0x010101}, VY_GRAY, {0, 1}},
        {ramp, VY_GRAY, {0, 1}},
        {{0xC8C8C8, 0x101010, 0x202020}, VY_GRAY, {200, 16}},
        {{0x000000, 0xFF0000}, VY_MAP, {0, 1}},
    };
    for (const Case &c : cases) {
        store("pal.mem", gray_image(2, 1, {{0, 1}}, c.palette));
        VyImageFile *file = open("pal.mem");
        VyColorMode mode = -1;
        EXPECT_EQ(vy_file_info_read(file, 0, nullptr, nullptr, &mode, nullptr), VY_ERR_NONE);
        EXPECT_EQ(mode, c.reported) << "palette[0] " << c.palette[0];
        uint32_t palette[256];
        int count = 0;
        // The palette comes back as stored, whatever space is reported.
        vy_file_palette_get(file, palette, &count);
        EXPECT_EQ(count, int(c.palette.size()));
        EXPECT_EQ(palette[1], c.palette[1]);
        unsigned char pixels[2];
        // A Gray report returns the entries' grey levels, not the stored indices.
        EXPECT_EQ(vy_file_data_read(file, pixels, 0, -1), VY_ERR_NONE);
        EXPECT_EQ(std::vector<unsigned char>(pixels, pixels + 2), c.pixels);
        vy_file_close(file);
        mem_files().clear();
    }
}

TEST_F(VyImageFileTest, HeaderSizesFromTheFileAreChecked) {
    struct Case {
        int width, height;
        VyColorMode mode;
        VyDataType type;
    };
    // Refused: zero or negative sizes; 70000*70000 = 4.9e9 bytes; 20000*20000*3*8 = 9.6e9 bytes of
    // packed RGB complex floats; Map with float samples; and -65536 by -65536, whose product 2^32
    // wraps to 0 in 32 bits, so each dimension's sign must be checked on its own.
    const Case refused[] = {
        {0, 4, VY_GRAY, VY_BYTE},         {4, -2, VY_GRAY, VY_BYTE},
        {70000, 70000, VY_GRAY, VY_BYTE}, {20000, 20000, VY_RGB | VY_PACKED, VY_CFLOAT},
        {4, 4, VY_MAP, VY_FLOAT},         {-65536, -65536, VY_GRAY, VY_BYTE},
    };
    for (const Case &c : refused) {
        MemImage image = gray_image(c.width, c.height, {}, {}, c.mode);
        image.file_type = c.type;
        store("size.mem", image);
        VyImageFile *file = open("size.mem");
        int width = 123;
        // The header is refused before width is written, so it keeps 123.
        EXPECT_EQ(vy_file_info_read(file, 0, &width, nullptr, nullptr, nullptr), VY_ERR_DATA)
            << c.width << "x" << c.height;
        EXPECT_EQ(width, 123);
        unsigned char pixels[16];
        // Once the header is refused, data reads fail as well.
        EXPECT_EQ(vy_file_data_read(file, pixels, 0, -1), VY_ERR_DATA);
        vy_file_close(file);
        mem_files().clear();
    }

    store("count.mem", gray_image(1, 1, {{9}}));
    VyImageFile *file = open("count.mem");
    int count = 0;
    vy_file_info(file, nullptr, nullptr, &count);
    EXPECT_EQ(count, 1);
    // Image indices run from 0 to count-1; 1 and -1 both lie outside.
    EXPECT_EQ(vy_file_info_read(file, 1, nullptr, nullptr, nullptr, nullptr), VY_ERR_DATA);
    EXPECT_EQ(vy_file_info_read(file, -1, nullptr, nullptr, nullptr, nullptr), VY_ERR_DATA);
    vy_file_close(file);

    VyError error = -1;
    VyImageFile *out = vy_file_create("big.mem", "MEM", &error);
    // 65536*65536 grey bytes is 2^32 bytes, refused when writing too.
    EXPECT_EQ(vy_file_info_write(out, 1 << 16, 1 << 16, VY_GRAY, VY_BYTE), VY_ERR_DATA);
    EXPECT_EQ(vy_file_info_write(out, 0, 1, VY_GRAY, VY_BYTE), VY_ERR_DATA);
    vy_file_close(out);
}

TEST_F(VyImageFileTest, ConversionsOnReading) {
    // Two packed CMYK pixels: blank, then full cyan.
    MemImage cmyk = gray_image(2, 1, {{0, 0, 0, 0, 255, 0, 0, 0}}, {}, VY_CMYK | VY_PACKED);
    store("cmyk.mem", cmyk);
    VyImageFile *file = open("cmyk.mem");
    vy_file_info_read(file, 0, nullptr, nullptr, nullptr, nullptr);
    unsigned char rgb[6];
    // Third argument 1 converts: CMYK arrives as packed RGB bytes, white then {0,255,255}, and
    // caller_mode records it.
    EXPECT_EQ(vy_file_data_read(file, rgb, 1, VY_PACKED), VY_ERR_NONE);
    EXPECT_EQ(file->caller_mode, VY_RGB | VY_PACKED);
    EXPECT_EQ(std::vector<unsigned char>(rgb, rgb + 6),
              (std::vector<unsigned char>{255, 255, 255, 0, 255, 255}));
    vy_file_close(file);

    // A planar CMYK file has the samples of a pixel on four lines: no conversion.
    MemImage planar = gray_image(1, 1, {{0}, {0}, {0}, {0}}, {}, VY_CMYK);
    store("planar.mem", planar);
    file = open("planar.mem");
    vy_file_info_read(file, 0, nullptr, nullptr, nullptr, nullptr);
    // Conversion needs the four samples of a pixel together, so it is refused, while the
    // unconverted read below succeeds.
    EXPECT_EQ(vy_file_data_read(file, rgb, 1, -1), VY_ERR_DATA);
    unsigned char same[4];
    EXPECT_EQ(vy_file_data_read(file, same, 0, -1), VY_ERR_NONE);
    vy_file_close(file);

    // On a little-endian host the bytes hold 0x1234 and 0xFFFF; reduced to bytes, 0x1234 keeps its
    // high byte 0x12 and 0xFFFF gives 255.
    MemImage wide = gray_image(2, 1, {{0x34, 0x12, 0xFF, 0xFF}}, {}, VY_GRAY);
    wide.file_type = VY_USHORT;
    store("wide.mem", wide);
    file = open("wide.mem");
    vy_file_info_read(file, 0, nullptr, nullptr, nullptr, nullptr);
    unsigned char bytes[2];
    EXPECT_EQ(vy_file_data_read(file, bytes, 1, -1), VY_ERR_NONE);
    EXPECT_EQ(file->caller_mode, VY_GRAY);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 255);
    uint16_t wrong_type[2];
    // Ushort cannot be converted to int, yet a read with conversion off still fills the raw ushort
    // samples.
    file->caller_type = VY_INT;
    EXPECT_FALSE(vy_file_can_convert(file));
    EXPECT_EQ(vy_file_data_read(file, wrong_type, 0, -1), VY_ERR_NONE);
    EXPECT_EQ(wrong_type[0], 0x1234);
    vy_file_close(file);

    MemImage bits = gray_image(10, 1, {{0xA5, 0xC0}}, {}, VY_BINARY);
    // Ten 1-bit pixels in two bytes; pixel 9 is the second bit of 0xC0, which is 1.
    bits.bit_pack = VY_BITS_1;
    store("bits.mem", bits);
    MemImage full = gray_image(3, 1, {{0, 255, 255}}, {}, VY_BINARY);
    full.bit_pack = VY_BITS_BINARY_BYTES;
    // A second image under the same path; vy_file_info_read's index picks which one later reads
    // use.
    store("bits.mem", full);
    file = open("bits.mem");
    unsigned char ten[10];
    vy_file_info_read(file, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(vy_file_data_read(file, ten, 0, -1), VY_ERR_NONE);
    EXPECT_EQ(ten[9], 1);
    vy_file_info_read(file, 1, nullptr, nullptr, nullptr, nullptr);
    // This Binary image reports a two-entry palette ending in white.
    EXPECT_EQ(file->palette_count, 2);
    EXPECT_EQ(file->palette[1], 0xFFFFFFu);
    EXPECT_EQ(vy_file_data_read(file, ten, 0, -1), VY_ERR_NONE);
    // Full-scale 255 bytes come back as Binary 1.
    EXPECT_EQ(std::vector<unsigned char>(ten, ten + 3), (std::vector<unsigned char>{0, 1, 1}));
    vy_file_close(file);
}

TEST_F(VyImageFileTest, ConvertibilityRules) {
    struct Case {
        int is_new;
        VyColorMode file_mode, caller_mode;
        VyDataType file_type, caller_type;
        int can;
    };
    // From the cases: layout changes alone convert; INT reduces to BYTE but not to USHORT; CMYK
    // needs packed samples; packed Lab complex floats do not convert, while Gray into an RGB
    // caller does; for a new file a type change and XYZ are refused.
    const Case cases[] = {
        {0, VY_RGB, VY_RGB | VY_TOPDOWN, VY_INT, VY_INT, 1},
        {0, VY_RGB | VY_PACKED, VY_RGB, VY_INT, VY_INT, 1},
        {0, VY_RGB, VY_RGB, VY_INT, VY_BYTE, 1},
        {0, VY_RGB, VY_RGB, VY_INT, VY_USHORT, 0},
        {0, VY_CMYK, VY_RGB, VY_BYTE, VY_BYTE, 0},
        {0, VY_CMYK | VY_PACKED, VY_RGB, VY_USHORT, VY_BYTE, 1},
        {0, VY_LAB | VY_PACKED, VY_RGB, VY_CFLOAT, VY_BYTE, 0},
        {0, VY_GRAY, VY_RGB, VY_BYTE, VY_BYTE, 1},
        {1, VY_RGB | VY_PACKED, VY_RGB, VY_BYTE, VY_BYTE, 1},
        {1, VY_GRAY, VY_GRAY, VY_USHORT, VY_BYTE, 0},
        {1, VY_XYZ | VY_PACKED, VY_RGB, VY_BYTE, VY_BYTE, 0},
    };
    for (const Case &c : cases) {
        // A bare record with only is_new and the modes and types set.
        VyImageFile file;
        file.is_new = c.is_new;
        file.file_mode = c.file_mode;
        file.caller_mode = c.caller_mode;
        file.file_type = c.file_type;
        file.caller_type = c.caller_type;
        EXPECT_EQ(vy_file_can_convert(&file), c.can)
            << c.file_mode << " " << c.caller_mode << " " << c.file_type << " " << c.caller_type;
    }
}

TEST_F(VyImageFileTest, AttributesTravelWithTheImage) {
    VyError error = -1;
    VyImageFile *out = vy_file_create("attr.mem", "MEM", &error);
    const float dpi[1] = {300};
    vy_file_attr_set(out, "XResolution", VY_FLOAT, 1, dpi);
    // Count 5 covers "test" and its terminator.
    vy_file_attr_set(out, "Description", VY_BYTE, 5, "test");
    // A count of 0 with no data removes the attribute, so it is not read back.
    vy_file_attr_set(out, "Description", VY_BYTE, 0, nullptr);
    vy_file_attr_set(out, "ResolutionUnit", VY_BYTE, 4, "DPI");
    const unsigned char pixel[1] = {3};
    // Writing a Binary header gives the file a two-entry palette.
    ASSERT_EQ(vy_file_info_write(out, 1, 1, VY_BINARY, VY_BYTE), VY_ERR_NONE);
    EXPECT_EQ(out->palette_count, 2);
    ASSERT_EQ(vy_file_data_write(out, pixel), VY_ERR_NONE);
    vy_file_close(out);

    VyImageFile *in = open("attr.mem");
    // An opened file gets a larger attribute table than a created one's 101 buckets.
    EXPECT_EQ(in->attrs->table->bucket_count, 599);
    vy_file_info_read(in, 0, nullptr, nullptr, nullptr, nullptr);
    const char *names[4];
    int count = 0;
    vy_file_attr_list(in, names, &count);
    // XResolution and ResolutionUnit; the removed Description is not stored.
    EXPECT_EQ(count, 2);
    VyDataType type = -1;
    auto *got = static_cast<float *>(vy_file_attr_get(in, "XResolution", &type, &count));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(*got, 300.0f);
    EXPECT_EQ(vy_file_attr_get(in, "Description", nullptr, nullptr), nullptr);
    vy_file_close(in);
}

struct Notice {
    int id;
    std::string text;
    int progress;
};
std::vector<Notice> notices;
int stop_at_step = -1;

int notice(int id, int, const char *text, int progress) {
    notices.push_back({id, text ? text : "", progress});
    // Returning 0 asks for an abort, done only at the stop_at_step-th notice with progress in
    // 0..1000, so the begin (-1) and end (1001) notices never abort.
    return progress >= 0 && progress <= 1000 && int(notices.size()) - 1 == stop_at_step ? 0 : 1;
}

TEST_F(VyImageFileTest, ProgressAndAbort) {
    notices.clear();
    stop_at_step = 3; // notices: begin, step 1, step 2, step 3 -> abort
    vy_progress_callback_set(0, notice);
    store("four.mem", gray_image(1, 4, {{1}, {2}, {3}, {4}}, {}, VY_GRAY));
    VyImageFile *file = open("four.mem");
    vy_file_info_read(file, 0, nullptr, nullptr, nullptr, nullptr);
    unsigned char pixels[4] = {};
    // Progress per line is lines done*1000/4: 250, 500, 750, and the third step aborts.
    EXPECT_EQ(vy_file_data_read(file, pixels, 0, -1), VY_ERR_ABORTED);
    // Lines read before the abort are in place; the last one stays untouched.
    EXPECT_EQ(pixels[2], 3);
    EXPECT_EQ(pixels[3], 0);
    vy_file_close(file);
    vy_progress_callback_set(0, nullptr);
    // An end notice with progress 1001 still follows the abort.
    ASSERT_EQ(notices.size(), 5u);
    EXPECT_EQ(notices[0].text, "four.mem");
    EXPECT_EQ(notices[0].progress, -1);
    EXPECT_EQ(notices[1].text, "Reading MEM...");
    EXPECT_EQ(notices[1].progress, 250);
    EXPECT_EQ(notices[3].progress, 750);
    EXPECT_EQ(notices[4].progress, 1001);
}

} // namespace
