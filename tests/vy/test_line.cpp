// Line buffer conversions on a bare file record: bit packing, offsets and doubles, layout,
// line order, type reduction and colour conversion of one line at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vy/vy_line.h"

namespace {

class VyLineTest : public testing::Test {
  protected:
    // The buffer vy_line_buffer_fit allocated belongs to this test record.
    void TearDown() override { std::free(file.line_buffer); }
    // A transfer of width x height between the file layout and the caller layout.
    void setup(int width, int height, VyColorMode file_mode, VyDataType file_type,
               VyColorMode caller_mode, VyDataType caller_type, int bit_pack = 0, int repr = 0) {
        file.width = width;
        file.height = height;
        file.file_mode = file_mode;
        file.file_type = file_type;
        file.caller_mode = caller_mode;
        file.caller_type = caller_type;
        file.bit_pack = bit_pack;
        file.repr = repr;
        // Sizes line_buffer for one file line; later calls reuse it, as
        // PlanesAdvanceAndBufferGrowsOnly shows.
        ASSERT_EQ(vy_line_buffer_fit(&file), VY_ERR_NONE);
    }
    template <class T>
    T *line() {
        return reinterpret_cast<T *>(file.line_buffer);
    }
    template <class T>
    void line_set(std::vector<T> samples) {
        std::memcpy(file.line_buffer, samples.data(), samples.size() * sizeof(T));
    }

    VyImageFile file;
};

TEST_F(VyLineTest, OneBitLinesUnpackAndPack) {
    setup(10, 1, VY_BINARY, VY_BYTE, VY_BINARY, VY_BYTE, VY_BITS_1);
    line_set<unsigned char>({0xA5, 0xC0});
    unsigned char samples[10];
    vy_line_get(&file, samples, 0, 0);
    // Bits are taken most significant first: 0xA5 = 10100101, then 0xC0 gives 1,1 for pixels 8 and
    // 9.
    const unsigned char expected[10] = {1, 0, 1, 0, 0, 1, 0, 1, 1, 1};
    EXPECT_EQ(std::memcmp(samples, expected, 10), 0);
    vy_line_put(&file, samples, 0, 0);
    EXPECT_EQ(line<unsigned char>()[0], 0xA5);
    EXPECT_EQ(line<unsigned char>()[1], 0xC0);
}

// The bits past the width are cleared, whatever the line buffer held before packing.
TEST_F(VyLineTest, OneBitPackingClearsBitsPastTheWidth) {
    setup(10, 1, VY_BINARY, VY_BYTE, VY_BINARY, VY_BYTE, VY_BITS_1);
    // Every bit set, so any bit not rewritten would show.
    std::memset(file.line_buffer, 0xFF, size_t(file.allocated));
    const unsigned char samples[10] = {1, 0, 1, 0, 0, 1, 0, 1, 1, 0};
    vy_line_put(&file, samples, 0, 0);
    EXPECT_EQ(line<unsigned char>()[0], 0xA5);
    // Pixel 8 is 1 and pixel 9 is 0, so the second byte is 0x80 with bits 10 to 15 cleared.
    EXPECT_EQ(line<unsigned char>()[1], 0x80);
}

TEST_F(VyLineTest, GreyLevelsOfFewBits) {
    struct Case {
        int space, bits, width;
        std::vector<unsigned char> stored, samples;
    };
    // Grey levels scale to full range: 4 bits times 17 (3 gives 51), 2 bits times 85, 0x1B
    // splitting into 00 01 10 11; Map keeps the raw index. The _BYTES forms hold one level per
    // byte, and Binary bytes keep 0 and 255.
    const Case cases[] = {
        {VY_GRAY, VY_BITS_4, 2, {0x3F}, {51, 255}},
        {VY_GRAY, VY_BITS_2, 4, {0x1B}, {0, 85, 170, 255}},
        {VY_MAP, VY_BITS_2, 4, {0x1B}, {0, 1, 2, 3}},
        {VY_MAP, VY_BITS_4, 3, {0x3F, 0xA0}, {3, 15, 10}},
        {VY_GRAY, VY_BITS_4_BYTES, 2, {2, 15}, {34, 255}},
        {VY_GRAY, VY_BITS_2_BYTES, 2, {1, 3}, {85, 255}},
        {VY_BINARY, VY_BITS_BINARY_BYTES, 2, {0, 255}, {0, 255}},
    };
    for (const Case &c : cases) {
        setup(c.width, 1, c.space, VY_BYTE, c.space, VY_BYTE, c.bits);
        line_set(c.stored);
        std::vector<unsigned char> samples(size_t(c.width));
        vy_line_get(&file, samples.data(), 0, 0);
        EXPECT_EQ(samples, c.samples) << "bits " << c.bits << " space " << c.space;
    }
}

TEST_F(VyLineTest, BinaryAsBytesWritesFullScale) {
    setup(4, 1, VY_BINARY, VY_BYTE, VY_BINARY, VY_BYTE, VY_BITS_BINARY_BYTES);
    const unsigned char samples[4] = {0, 1, 0, 1};
    vy_line_put(&file, samples, 0, 0);
    // Binary 1 is stored as 255.
    EXPECT_EQ(std::vector<unsigned char>(line<unsigned char>(), line<unsigned char>() + 4),
              (std::vector<unsigned char>{0, 255, 0, 255}));
}

TEST_F(VyLineTest, SignOffsets) {
    // repr 1 offsets stored samples by half the range: bytes by 128 modulo 256, so 0 reads as 128,
    // 255 as 127, and 5 is stored as 133.
    setup(2, 1, VY_GRAY, VY_BYTE, VY_GRAY, VY_BYTE, 0, 1);
    line_set<unsigned char>({0, 255});
    unsigned char b[2];
    vy_line_get(&file, b, 0, 0);
    EXPECT_EQ(b[0], 128);
    EXPECT_EQ(b[1], 127);
    b[0] = 5;
    vy_line_put(&file, b, 0, 0);
    EXPECT_EQ(line<unsigned char>()[0], 133);

    setup(2, 1, VY_GRAY, VY_USHORT, VY_GRAY, VY_USHORT, 0, 1);
    const uint16_t us[2] = {0, 0x9000};
    vy_line_put(&file, us, 0, 0);
    // The ushort offset is 0x8000: 0x9000+0x8000 wraps to 0x1000.
    EXPECT_EQ(line<uint16_t>()[0], 0x8000);
    EXPECT_EQ(line<uint16_t>()[1], 0x1000);

    setup(2, 1, VY_GRAY, VY_INT, VY_GRAY, VY_INT, 0, 1);
    const int32_t in[2] = {0, -8388608};
    vy_line_put(&file, in, 0, 0);
    // The int offset is 2^23 = 8388608, so -8388608 is stored as 0.
    EXPECT_EQ(line<int32_t>()[0], 8388608);
    EXPECT_EQ(line<int32_t>()[1], 0);
    int32_t back[2];
    line_set<int32_t>({8388608, 8388609});
    vy_line_get(&file, back, 0, 0);
    EXPECT_EQ(back[0], 0);
    EXPECT_EQ(back[1], 1);
}

TEST_F(VyLineTest, FloatsTravelAsDoubles) {
    setup(3, 1, VY_GRAY, VY_FLOAT, VY_GRAY, VY_FLOAT, 0, 1);
    // line_size counts three floats, but with repr 1 the buffer holds doubles, so it needs at
    // least 24 bytes.
    EXPECT_EQ(file.line_size, 12);
    EXPECT_GE(file.allocated, 24);
    const float samples[3] = {0.25f, -3.5f, 1e20f};
    vy_line_put(&file, samples, 0, 0);
    // Each float widens to a double exactly and narrows back exactly.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(line<double>()[i], double(samples[i]));
    float back[3];
    vy_line_get(&file, back, 0, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(back[i], samples[i]);

    setup(2, 1, VY_GRAY, VY_CFLOAT, VY_GRAY, VY_CFLOAT, 0, 1);
    const float pairs[4] = {1, 2, 3, 4};
    vy_line_put(&file, pairs, 0, 0);
    // Two complex pixels make four doubles; the last is the second imaginary part.
    EXPECT_EQ(line<double>()[3], 4.0);
}

TEST_F(VyLineTest, BottomUpFileIntoTopDownCaller) {
    // vy_line_get takes the file line and then the plane.
    setup(2, 3, VY_GRAY, VY_BYTE, VY_GRAY | VY_TOPDOWN, VY_BYTE);
    unsigned char caller[6] = {};
    line_set<unsigned char>({7, 8});
    vy_line_get(&file, caller, 0, 0);
    EXPECT_EQ(caller[4], 7);
    EXPECT_EQ(caller[5], 8);
    EXPECT_EQ(caller[0], 0);
}

TEST_F(VyLineTest, PackedFileIntoPlanarCaller) {
    const int w = 2, h = 2;
    setup(w, h, VY_RGB | VY_PACKED, VY_BYTE, VY_RGB, VY_BYTE);
    EXPECT_EQ(file.line_size, 6);
    unsigned char caller[12] = {};
    line_set<unsigned char>({10, 11, 12, 20, 21, 22});
    vy_line_get(&file, caller, 1, 0);
    for (int c = 0; c < 3; ++c)
        for (int x = 0; x < w; ++x) EXPECT_EQ(caller[x + w * (1 + h * c)], 10 * (x + 1) + c);
    // And back: the same line from the planar buffer.
    std::memset(file.line_buffer, 0, 6);
    vy_line_put(&file, caller, 1, 0);
    EXPECT_EQ(line<unsigned char>()[5], 22);
}

TEST_F(VyLineTest, AlphaComponentsOnlyWhereBothHaveThem) {
    setup(2, 1, VY_RGB | VY_ALPHA | VY_PACKED, VY_BYTE, VY_RGB | VY_PACKED, VY_BYTE);
    line_set<unsigned char>({1, 2, 3, 4, 5, 6, 7, 8});
    unsigned char rgb[6];
    vy_line_get(&file, rgb, 0, 0);
    EXPECT_EQ(std::vector<unsigned char>(rgb, rgb + 6),
              (std::vector<unsigned char>{1, 2, 3, 5, 6, 7}));
    const unsigned char out[6] = {9, 9, 9, 9, 9, 9};
    vy_line_put(&file, out, 0, 0);
    EXPECT_EQ(std::vector<unsigned char>(line<unsigned char>(), line<unsigned char>() + 8),
              (std::vector<unsigned char>{9, 9, 9, 4, 9, 9, 9, 8}));

    // A planar file with alpha read into a caller without: the alpha plane is not sent.
    setup(2, 1, VY_RGB | VY_ALPHA, VY_BYTE, VY_RGB, VY_BYTE);
    // A planar file has one line per plane, and without caller alpha the alpha plane is not
    // counted: 3 lines, not 4.
    EXPECT_EQ(vy_line_total(&file), 3);
    file.caller_mode = VY_RGB | VY_ALPHA;
    EXPECT_EQ(vy_line_total(&file), 4);
    file.caller_mode = VY_RGB | VY_PACKED;
    unsigned char caller[6] = {};
    line_set<unsigned char>({50, 51});
    // Plane 3 is alpha, which the caller lacks, so nothing is written.
    vy_line_get(&file, caller, 0, 3);
    EXPECT_EQ(std::vector<unsigned char>(caller, caller + 6), std::vector<unsigned char>(6, 0));
}

TEST_F(VyLineTest, TypesReduceToBytes) {
    setup(2, 1, VY_GRAY, VY_USHORT, VY_GRAY | VY_PACKED, VY_USHORT);
    line_set<uint16_t>({0x1234, 65535});
    uint16_t kept[2];
    vy_line_get(&file, kept, 0, 0);
    // Same type: samples kept, only the layout differs.
    EXPECT_EQ(kept[0], 0x1234);

    setup(3, 1, VY_GRAY, VY_USHORT, VY_GRAY, VY_BYTE);
    line_set<uint16_t>({0x1234, 65535, 0});
    unsigned char b[3];
    vy_line_get(&file, b, 0, 0);
    // Reduced to the high byte: 0x1234 gives 0x12.
    EXPECT_EQ(b[0], 0x12);
    EXPECT_EQ(b[1], 255);
    EXPECT_EQ(b[2], 0);

    setup(4, 1, VY_GRAY, VY_FLOAT, VY_GRAY, VY_BYTE);
    line_set<float>({0.5f, 1.2f, -0.1f, NAN});
    unsigned char f[4];
    vy_line_get(&file, f, 0, 0);
    // Floats scale to bytes and clamp: 0.5 gives 128, 1.2 gives 255, -0.1 and NaN give 0.
    EXPECT_EQ(std::vector<unsigned char>(f, f + 4), (std::vector<unsigned char>{128, 255, 0, 0}));

    setup(3, 1, VY_GRAY, VY_INT, VY_GRAY, VY_BYTE);
    line_set<int32_t>({-4, 0x800000, 1 << 30});
    vy_line_get(&file, b, 0, 0);
    // Ints use the 24-bit range: 0x800000 is half, 128; -4 clamps to 0 and 2^30 to 255.
    EXPECT_EQ(std::vector<unsigned char>(b, b + 3), (std::vector<unsigned char>{0, 128, 255}));

    setup(1, 1, VY_GRAY, VY_CFLOAT, VY_GRAY, VY_BYTE);
    line_set<float>({0.6f, -0.8f});
    vy_line_get(&file, b, 0, 0);
    // Complex samples reduce by magnitude: |0.6-0.8i| = 1.0 gives 255.
    EXPECT_EQ(b[0], 255);
}

TEST_F(VyLineTest, PackedColourSpacesConvertToRgb) {
    setup(2, 1, VY_CMYK | VY_ALPHA | VY_PACKED, VY_BYTE, VY_RGB | VY_ALPHA, VY_BYTE);
    // Five samples per pixel: C, M, Y, K, alpha.
    line_set<unsigned char>({255, 0, 0, 0, 77, 128, 64, 0, 64, 99});
    unsigned char caller[8] = {};
    // Pixel 0 gives 0,255,255 and pixel 1 gives 95,143,191 by (255-C)*(255-K)/255; alpha passes
    // through.
    vy_line_get(&file, caller, 0, 0);
    // Planar caller: red plane, green plane, blue plane, alpha plane.
    EXPECT_EQ(std::vector<unsigned char>(caller, caller + 8),
              (std::vector<unsigned char>{0, 95, 255, 143, 255, 191, 77, 99}));

    setup(1, 1, VY_YCBCR | VY_PACKED, VY_USHORT, VY_RGB | VY_PACKED, VY_BYTE);
    line_set<uint16_t>({0x8000, 0x8000, 0x8000});
    vy_line_get(&file, caller, 0, 0);
    // Chroma at the midpoint gives grey, and 0x8000 reduces to 128.
    EXPECT_EQ(caller[0], 128);
    EXPECT_EQ(caller[2], 128);
}

TEST_F(VyLineTest, PlanesAdvanceAndBufferGrowsOnly) {
    setup(4, 2, VY_RGB, VY_BYTE, VY_RGB, VY_BYTE);
    // 2 lines times 3 planes.
    EXPECT_EQ(vy_line_total(&file), 6);
    int line = 1, plane = 0;
    vy_line_advance(&file, &line, &plane);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(plane, 1);
    int allocated = file.allocated;
    setup(2, 2, VY_GRAY, VY_BYTE, VY_GRAY, VY_BYTE);
    // The buffer is not shrunk for a smaller line.
    EXPECT_EQ(file.allocated, allocated);
    EXPECT_EQ(file.line_size, 2);

    file.file_mode = VY_RGB | VY_PACKED;
    file.height = 5;
    // Packed: one line per image row, 5 in all.
    EXPECT_EQ(vy_line_total(&file), 5);
    line = 4;
    plane = 0;
    vy_line_advance(&file, &line, &plane);
    // With no further plane the line runs one past the last, to 5.
    EXPECT_EQ(line, 5);

    file.width = 1 << 30; // a line beyond any buffer
    file.file_type = VY_CFLOAT;
    // 2^30 complex pixels of 8 bytes is a line of 8 GiB, which is refused.
    EXPECT_EQ(vy_line_buffer_fit(&file), VY_ERR_DATA);
}

TEST(VyLineSizes, Helpers) {
    // Packed counts every component of each pixel, 5*4; planar counts one plane, 5.
    EXPECT_EQ(vy_line_samples(5, VY_RGB | VY_ALPHA | VY_PACKED), 20);
    EXPECT_EQ(vy_line_samples(5, VY_RGB | VY_ALPHA), 5);
    // 5 pixels times 4 components times 2 bytes.
    EXPECT_EQ(vy_line_bytes(5, VY_CMYK | VY_PACKED, VY_USHORT), 40);
    // Bits per line round up to bytes, then to a multiple of the last argument: 10 bits make 2
    // bytes, then 4; 10*4 = 40 bits make 5; 17*24 bits make 51 bytes, then 52.
    EXPECT_EQ(vy_packed_line_bytes(10, 1, 4), 4);
    EXPECT_EQ(vy_packed_line_bytes(10, 1, 2), 2);
    EXPECT_EQ(vy_packed_line_bytes(10, 4, 1), 5);
    EXPECT_EQ(vy_packed_line_bytes(17, 24, 4), 52);
}

} // namespace
