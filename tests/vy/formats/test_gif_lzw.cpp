// The GIF LZW coder on memory streams: the codes of the encoder, round trips across clears
// and lines, the decoder's special codes, streams of clears and codes against a plain
// decoder, and damaged or endless code streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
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

// A plain decoder to compare with: a table of whole strings, entries made in turn from
// clear + 2 by every code after the first since the last clear. The pixels up to the end
// code, or nothing at a code that is not defined.
std::optional<Bytes> lzw_reference(int min_code_size, const std::vector<int> &codes) {
    const int clear = 1 << min_code_size, end = clear + 1;
    std::vector<Bytes> table(VY_LZW_CODES);
    int next = clear + 2;
    std::optional<Bytes> previous;
    Bytes out;
    for (int code : codes) {
        if (code == end) break;
        if (code == clear) {
            next = clear + 2;
            previous.reset();
            continue;
        }
        Bytes string;
        if (code < clear) {
            string = {(unsigned char)code};
        } else if (code > end && code < next) {
            string = table[size_t(code)];
        } else if (code == next && previous) {
            string = *previous;
            string.push_back(string[0]);
        } else {
            return std::nullopt;
        }
        if (previous && next < VY_LZW_CODES) {
            table[size_t(next)] = *previous;
            table[size_t(next++)].push_back(string[0]);
        }
        out.insert(out.end(), string.begin(), string.end());
        previous = string;
    }
    return out;
}

// Random valid codes (clears, characters, strings made, the string being made) in the
// widths lzw_pack writes them; the state after them for what may follow.
struct CodeMaker {
    explicit CodeMaker(int min_code_size)
        : clear(1 << min_code_size), first_width(min_code_size + 1) {}
    void add(int code) {
        codes.push_back(code);
        if (code == clear) {
            made_before = std::max(made_before, next);
            next = clear + 2, width = first_width, running = clear + 2, started = false;
            return;
        }
        if (started && next < VY_LZW_CODES) ++next;
        started = true;
        if (++running > 1 << width && width < 12) ++width;
    }
    void random_codes(std::mt19937 &random, int count, int clear_percent) {
        for (int k = 0; k < count; ++k) {
            int roll = int(random() % 100);
            if (roll < clear_percent)
                add(clear);
            else if (roll < 50 || next == clear + 2)
                add(int(random() % unsigned(clear)));
            else if (roll < 90 || next == VY_LZW_CODES)
                add(clear + 2 + int(random() % unsigned(next - clear - 2)));
            else
                add(next);
        }
    }
    int clear, first_width;
    std::vector<int> codes;
    int next = clear + 2, width = first_width, running = clear + 2, made_before = 0;
    bool started = false;
};

TEST_F(VyGifLzwTest, ClearsAndCodesDecodeAsAPlainDecoder) {
    std::mt19937 random(1801);
    Bytes pixels;
    for (int min_code_size : {1, 2, 3, 5, 8}) {
        for (int clear_percent : {1, 5, 30}) {
            SCOPED_TRACE(testing::Message()
                         << "size " << min_code_size << ", clears " << clear_percent << "%");
            // Lines of odd widths, strings running on from one to the next.
            CodeMaker valid(min_code_size);
            valid.random_codes(random, 6000, clear_percent);
            Bytes expected = *lzw_reference(min_code_size, valid.codes);
            valid.add(valid.clear + 1);
            for (int width : {1, 13, 300}) {
                int lines = int(expected.size()) / width;
                ASSERT_EQ(decode(lzw_pack(min_code_size, valid.codes), min_code_size, width, lines,
                                 &pixels),
                          VY_ERR_NONE);
                EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), expected.begin()));
            }
            // After a clear, codes made before it are undefined until made again: a line
            // that needs one more pixel than the codes before give is damaged.
            CodeMaker stale(min_code_size);
            stale.random_codes(random, 3000, clear_percent);
            stale.add(stale.clear);
            stale.random_codes(random, 3, 0);
            int last = std::min(stale.made_before, 1 << stale.width);
            if (last <= stale.next + 1) continue;
            Bytes before = *lzw_reference(min_code_size, stale.codes);
            stale.add(stale.next + 1 + int(random() % unsigned(last - stale.next - 1)));
            EXPECT_EQ(lzw_reference(min_code_size, stale.codes), std::nullopt);
            EXPECT_EQ(decode(lzw_pack(min_code_size, stale.codes), min_code_size,
                             int(before.size()) + 1, 1, &pixels),
                      VY_ERR_ACCESS);
        }
    }
}

TEST_F(VyGifLzwTest, AClearDropsTheStringsBeforeIt) {
    Bytes pixels;
    // 1, 11, 111, then a clear: 6 and 7 are undefined again, 6 is the next one made.
    ASSERT_EQ(decode(lzw_pack(2, {4, 1, 6, 7, 4, 2, 6, 5}), 2, 10, 1, &pixels), VY_ERR_NONE);
    EXPECT_EQ(pixels, (Bytes{1, 1, 1, 1, 1, 1, 2, 2, 2, 0xEE}));
    EXPECT_EQ(decode(lzw_pack(2, {4, 1, 6, 7, 4, 1, 7}), 2, 8, 1, &pixels), VY_ERR_ACCESS);
    // Clears on clears (the smallest codes, four to a byte, a megabyte of them), then data.
    std::vector<int> codes(1 << 22, 2);
    codes.insert(codes.end(), {1, 0, 4, 6, 3});
    ASSERT_EQ(decode(lzw_pack(1, codes), 1, 8, 1, &pixels), VY_ERR_NONE);
    EXPECT_EQ(pixels, (Bytes{1, 0, 1, 0, 1, 0, 1, 0xEE}));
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
