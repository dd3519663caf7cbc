// The GIF LZW coder on memory streams: the codes of the encoder, round trips across clears
// and lines, the decoder's special codes, and damaged or endless code streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include "tests/vy/formats/format_test.h"
#include "vy/formats/vy_gif_lzw.h"

namespace {

class VyGifLzwTest : public testing::Test {
  protected:
    void SetUp() override { previous = vy_stream_module_select(VY_STREAM_MEMORY); }
    void TearDown() override {
        vy_stream_module_select(previous);
        std::free(block.data);
    }

    // A stream over bytes for the decoder.
    VyStreamHandle *reading(const Bytes &bytes) {
        std::free(block.data);
        block = {std::malloc(bytes.size() + 1), int(bytes.size()), 0};
        std::memcpy(block.data, bytes.data(), bytes.size());
        return vy_stream_open(&block);
    }
    VyStreamHandle *writing() {
        std::free(block.data);
        block = {nullptr, 64, 1.0f};
        return vy_stream_create(&block);
    }
    Bytes written(VyStreamHandle *stream) {
        int n = vy_stream_size(stream);
        const auto *p = static_cast<const unsigned char *>(block.data);
        return Bytes(p, p + n);
    }

    // Encodes lines of width pixels; returns the sub-blocks.
    Bytes encode(const Bytes &pixels, int width) {
        VyStreamHandle *stream = writing();
        EXPECT_EQ(vy_gif_encoder_start(lzw.get(), stream), VY_ERR_NONE);
        for (size_t at = 0; at < pixels.size(); at += size_t(width))
            EXPECT_EQ(vy_gif_lzw_encode(lzw.get(), stream, &pixels[at], width), VY_ERR_NONE);
        EXPECT_EQ(vy_gif_lzw_finish(lzw.get(), stream), VY_ERR_NONE);
        Bytes data = written(stream);
        vy_stream_close(stream);
        return data;
    }
    // Decodes lines of width pixels; the first error stops.
    VyError decode(const Bytes &blocks, int min_code_size, int width, int lines, Bytes *pixels) {
        VyStreamHandle *stream = reading(blocks);
        VyError result = vy_gif_decoder_start(lzw.get(), min_code_size);
        pixels->assign(size_t(width) * size_t(lines), 0xEE);
        for (int y = 0; y < lines && !result; ++y)
            result = vy_gif_lzw_decode(lzw.get(), stream, &(*pixels)[size_t(y) * width], width);
        vy_stream_close(stream);
        return result;
    }

    std::unique_ptr<VyGifLzw> lzw = std::make_unique<VyGifLzw>();
    VyMemoryBlock block = {nullptr, 0, 0};
    int previous = 0;
};

// The codes of 9-bit-and-up packed data (no sub-block framing), in the decoder's widths.
std::vector<int> unpack(const Bytes &blocks, int min_code_size, size_t count) {
    Bytes packed;
    for (size_t at = 0; blocks[at]; at += blocks[at] + 1u)
        packed.insert(packed.end(), blocks.begin() + long(at) + 1,
                      blocks.begin() + long(at) + 1 + blocks[at]);
    std::vector<int> codes;
    int width = min_code_size + 1, limit = 1 << width, running = (1 << min_code_size) + 2;
    size_t bit = 0;
    while (codes.size() < count) {
        int code = 0;
        for (int i = 0; i < width; ++i, ++bit) code |= ((packed[bit / 8] >> (bit % 8)) & 1) << i;
        codes.push_back(code);
        if (code == 1 << min_code_size)
            width = min_code_size + 1, limit = 1 << width, running = (1 << min_code_size) + 2;
        else if (++running > limit && width < 12)
            limit <<= 1, ++width;
    }
    return codes;
}

TEST_F(VyGifLzwTest, TheEncodersCodes) {
    Bytes blocks = encode(Bytes(10, 0), 10);
    EXPECT_EQ(unpack(blocks, 8, 6), (std::vector<int>{256, 0, 258, 259, 260, 257}));
}

TEST_F(VyGifLzwTest, RoundTripsAcrossLinesAndClears) {
    std::mt19937 random(7);
    Bytes noise(300 * 200);
    for (unsigned char &p : noise) p = (unsigned char)(random() % 256);
    Bytes steps(640 * 48);
    for (size_t i = 0; i < steps.size(); ++i) steps[i] = (unsigned char)(i / 37 % 5);
    Bytes pixels;
    for (const Bytes *image : {&noise, &steps}) {
        int width = image == &noise ? 300 : 640;
        Bytes blocks = encode(*image, width);
        // Sub-blocks are full but the last one.
        size_t at = 0;
        while (blocks[at + blocks[at] + 1] != 0) {
            EXPECT_EQ(blocks[at], 255);
            at += blocks[at] + 1u;
        }
        int lines = int(image->size()) / width;
        ASSERT_EQ(decode(blocks, 8, width, lines, &pixels), VY_ERR_NONE);
        EXPECT_EQ(pixels, *image);
    }
    // So many strings the encoder cleared its table (it holds 3837 strings between clears).
    std::vector<int> codes = unpack(encode(noise, 300), 8, 5000);
    EXPECT_EQ(std::count(codes.begin() + 1, codes.end(), 256), 1);
}

TEST_F(VyGifLzwTest, SpecialCodes) {
    Bytes pixels;
    // The code being defined (the previous string and its own first character).
    ASSERT_EQ(decode(lzw_pack(2, {4, 1, 6, 5}), 2, 3, 1, &pixels), VY_ERR_NONE);
    EXPECT_EQ(pixels, (Bytes{1, 1, 1}));

    // A string longer than the rest of the line goes on in the next one.
    ASSERT_EQ(decode(lzw_pack(2, {4, 2, 6, 7, 5}), 2, 2, 3, &pixels), VY_ERR_NONE);
    EXPECT_EQ(pixels, (Bytes{2, 2, 2, 2, 2, 2}));

    // The end code one pixel early leaves that pixel; earlier it is damage.
    ASSERT_EQ(decode(lzw_pack(2, {4, 1, 2, 5}), 2, 3, 1, &pixels), VY_ERR_NONE);
    EXPECT_EQ(pixels, (Bytes{1, 2, 0xEE}));
    EXPECT_EQ(decode(lzw_pack(2, {4, 1, 5}), 2, 3, 1, &pixels), VY_ERR_ACCESS);
    // Also after a string that ends next to it on a wider line (strings of 2 to 7 ones, the
    // last lines starting with the rest of one from the line before).
    ASSERT_EQ(decode(lzw_pack(2, {4, 1, 6, 7, 8, 9, 10, 11, 11, 5}), 2, 9, 4, &pixels),
              VY_ERR_NONE);
    Bytes ones(35, 1);
    ones.push_back(0xEE);
    EXPECT_EQ(pixels, ones);

    // Clears within the data start the table again.
    ASSERT_EQ(decode(lzw_pack(2, {4, 3, 4, 3, 6, 5}), 2, 4, 1, &pixels), VY_ERR_NONE);
    EXPECT_EQ(pixels, (Bytes{3, 3, 3, 3}));
}

TEST_F(VyGifLzwTest, DamagedData) {
    Bytes pixels;
    struct Case {
        const char *what;
        Bytes blocks;
        int min_code_size;
    };
    Bytes early_end = lzw_pack(2, {4, 1, 2, 3, 1, 2});
    early_end.resize(1 + early_end[0]); // no further sub-block
    Bytes empty_block = {0};
    const Case cases[] = {
        {"an undefined code", lzw_pack(2, {4, 1, 7, 5}), 2},
        {"a defined-next code first", lzw_pack(2, {4, 6, 5}), 2},
        {"the data ends", early_end, 2},
        {"a zero-length block while codes are wanted", empty_block, 2},
        {"code size 0", lzw_pack(2, {4, 1, 1, 1}), 0},
        {"code size 12", lzw_pack(2, {4, 1, 1, 1}), 12},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decode(c.blocks, c.min_code_size, 8, 1, &pixels), VY_ERR_ACCESS) << c.what;

    // Sizes 1 and 11 are codes still.
    ASSERT_EQ(decode(lzw_pack(1, {2, 1, 0, 4, 3}), 1, 4, 1, &pixels), VY_ERR_NONE);
    EXPECT_EQ(pixels, (Bytes{1, 0, 1, 0}));
    ASSERT_EQ(decode(lzw_pack(11, {2048, 7, 2050, 2049}), 11, 3, 1, &pixels), VY_ERR_NONE);
    EXPECT_EQ(pixels, (Bytes{7, 7, 7}));
}

TEST_F(VyGifLzwTest, DataWithoutClearsRunsOnWithAFullTable) {
    // 6000 single characters with no clear: the table fills at 4096 codes and codes stay
    // 12 bits wide; the strings defined before it filled keep their meaning.
    Bytes expected;
    std::vector<int> codes = {256};
    for (int i = 0; i < 6000; ++i) {
        codes.push_back(i % 7);
        expected.push_back((unsigned char)(i % 7));
    }
    codes.push_back(258); // the string 0, 1 defined first
    expected.insert(expected.end(), {0, 1});
    codes.push_back(4095); // the last string made: characters 3837 and 3838
    expected.insert(expected.end(), {3837 % 7, 3838 % 7});
    Bytes pixels;
    ASSERT_EQ(decode(lzw_pack(8, codes), 8, int(expected.size()), 1, &pixels), VY_ERR_NONE);
    EXPECT_EQ(pixels, expected);
}

} // namespace
