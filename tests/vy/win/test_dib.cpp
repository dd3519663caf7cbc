// The DIB helpers under Wine: layouts, header checks, pixel readers and writers, planes and
// palettes, BMP files (checked by PIL), GDI bitmaps, the clipboard and the screen.
#include "tests/support/wine_gtest.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/vy/win/peer.h"
#include "vy/vy_mode.h"
#include "vy/win/vy_dib.h"

namespace {

using DibPtr = std::unique_ptr<VyDib, void (*)(VyDib *)>;

// Wraps a record so vy_dib_destroy runs when the pointer leaves scope; a null from a failed create
// gives an empty pointer, and unique_ptr never calls the deleter on null.
DibPtr dib_own(VyDib *dib) {
    return DibPtr(dib, vy_dib_destroy);
}

using Plane = std::vector<unsigned char>;

// Gives n deterministic bytes that wrap modulo 256 through the cast, e.g. i = 1 with seed 1 gives
// 37 + 101 = 138; the seed makes each plane differ, and the i / 7 term keeps the pattern from
// repeating with a short period.
Plane plane_pattern(int n, int seed) {
    Plane p(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) p[i] = (unsigned char)(i * 37 + seed * 101 + i / 7);
    return p;
}

struct Planes {
    Plane red, green, blue, alpha;
};

// Seeds 1 to 4 give red, green, blue and alpha distinct contents; the tests also call this just to
// get output buffers of the right size.
Planes planes_of(int n) {
    return {plane_pattern(n, 1), plane_pattern(n, 2), plane_pattern(n, 3), plane_pattern(n, 4)};
}

// A 24- or 32-bit DIB filled from patterned planes.
DibPtr dib_rgb(int width, int height, int bits, Planes *planes) {
    // The planes are filled even when create fails, so the caller's Planes is always set, and
    // callers must still test the pointer.
    DibPtr dib = dib_own(vy_dib_create(width, height, bits));
    *planes = planes_of(width * height);
    if (dib) {
        // Zeroing first gives the padding bytes a known value, which the 24-bit padding check in
        // RgbRoundTripsBottomLineFirst relies on.
        std::fill(dib->bits, dib->bits + dib->image_size, 0);
        vy_dib_from_rgb(dib.get(), planes->red.data(), planes->green.data(), planes->blue.data(),
                        planes->alpha.data());
    }
    return dib;
}

// Expected figures for one create call, where total_size is 40 header bytes plus 4 bytes per
// colour entry plus image_size.
struct Layout {
    int width, height, bits;
    int pitch, padding, image_size, color_count, total_size;
};

// googletest calls this to name each parameter, so failures read as e.g. 10x5x24.
void PrintTo(const Layout &c, std::ostream *os) {
    *os << c.width << "x" << c.height << "x" << c.bits;
}

class DibLayout : public testing::TestWithParam<Layout> {};

TEST_P(DibLayout, CreateSizesTheBlock) {
    const Layout &c = GetParam();
    DibPtr dib = dib_own(vy_dib_create(c.width, c.height, c.bits));
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->pitch, c.pitch);
    EXPECT_EQ(dib->padding, c.padding);
    EXPECT_EQ(dib->image_size, c.image_size);
    EXPECT_EQ(dib->color_count, c.color_count);
    EXPECT_EQ(dib->total_size, c.total_size);
    EXPECT_EQ(dib->wraps, 0);
    // GlobalSize may report more than was asked for, so only a lower bound holds.
    EXPECT_GE(GlobalSize(dib->memory), SIZE_T(c.total_size));
    const BITMAPINFOHEADER &h = *dib->header;
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biHeight, c.height);
    EXPECT_EQ(h.biPlanes, 1);
    // A negative bit count asks for the same depth, which is why the header holds its absolute
    // value rounded up.
    EXPECT_EQ(h.biBitCount, vy_dib_depth_round(std::abs(c.bits)));
    EXPECT_EQ(h.biCompression, DWORD(BI_RGB));
    EXPECT_EQ(h.biClrUsed, DWORD(c.color_count));
    HDC screen = GetDC(nullptr);
    // Meters from dots per inch: e.g. 96 / 0.0254 = 3779.5, which the LONG cast truncates to 3779.
    EXPECT_EQ(h.biXPelsPerMeter, LONG(GetDeviceCaps(screen, LOGPIXELSX) / 0.0254));
    ReleaseDC(nullptr, screen);
    // The packed block is header, then the colour table at offset 40, then the lines after 4 bytes
    // per entry.
    EXPECT_EQ(reinterpret_cast<unsigned char *>(dib->colors), dib->packed + 40);
    EXPECT_EQ(dib->bits, dib->packed + 40 + 4 * c.color_count);
}

// Worked case: 10 pixels at 24 bits is 30 bytes, rounded up to a 4-byte pitch of 32 with 2 bytes
// padding, so 5 lines take 160 and the total is 200; 3 bits rounds to 4, so 40 bits need 5 bytes,
// padded to 8 with 16 colours; -16 and -32 get three table entries where 16 gets none.
INSTANTIATE_TEST_SUITE_P(Sizes, DibLayout,
                         testing::Values(Layout{10, 5, 24, 32, 2, 160, 0, 200},
                                         Layout{10, 5, 8, 12, 2, 60, 256, 40 + 1024 + 60},
                                         Layout{10, 5, -16, 20, 0, 100, 3, 40 + 12 + 100},
                                         Layout{10, 5, 16, 20, 0, 100, 0, 140},
                                         Layout{10, 5, 1, 4, 2, 20, 2, 40 + 8 + 20},
                                         Layout{10, 5, 3, 8, 3, 40, 16, 40 + 64 + 40},
                                         Layout{3, 2, -32, 12, 0, 24, 3, 40 + 12 + 24}));

// 100000 x 100000 pixels at 4 bytes is 4e10 bytes, past what 32-bit size fields hold.
TEST(DibCreate, RefusesWhatNoDibHolds) {
    EXPECT_EQ(vy_dib_create(10, 5, 33), nullptr);
    EXPECT_EQ(vy_dib_create(0, 5, 24), nullptr);
    EXPECT_EQ(vy_dib_create(100000, 100000, 32), nullptr); // beyond 32-bit sizes
}

// Each count goes up to the next of 1, 4, 8, 16, 24 or 32, e.g. 2 to 4 and 17 to 24, while 0 and
// anything above 32 give 0.
TEST(DibDepth, RoundsUpToSupportedCounts) {
    const int in[] = {1, 2, 4, 5, 8, 9, 12, 16, 17, 24, 25, 32, 33, 0};
    const int out[] = {1, 4, 4, 8, 8, 16, 16, 16, 24, 24, 32, 32, 0, 0};
    for (size_t i = 0; i < std::size(in); ++i)
        EXPECT_EQ(vy_dib_depth_round(in[i]), out[i]) << in[i];
}

// Cases show the rules: only a 40-byte header, nonzero width and height, negative height allowed
// for BI_RGB, BI_RLE8 only at 8 bits, BI_RLE4 only at 4 bits and bottom-up, and BI_BITFIELDS at 16
// but not 24 bits.
TEST(DibHeader, CheckTakesOnlySoundHeaders) {
    struct Case {
        DWORD size;
        LONG width, height;
        WORD bits;
        DWORD compression;
        int accepted;
    } cases[] = {
        {40, 10, 5, 24, BI_RGB, 1},       {108, 10, 5, 24, BI_RGB, 0},
        {40, 0, 5, 24, BI_RGB, 0},        {40, 10, 0, 24, BI_RGB, 0},
        {40, 10, -5, 24, BI_RGB, 1},      {40, 10, 5, 40, BI_RGB, 0},
        {40, 10, 5, 4, BI_RLE8, 0},       {40, 10, 5, 8, BI_RLE8, 1},
        {40, 10, -5, 4, BI_RLE4, 0},      {40, 10, 5, 4, BI_RLE4, 1},
        {40, 10, 5, 16, BI_BITFIELDS, 1}, {40, 10, 5, 24, BI_BITFIELDS, 0},
    };
    for (const Case &c : cases) {
        BITMAPINFOHEADER h = {};
        h.biSize = c.size;
        h.biWidth = c.width;
        h.biHeight = c.height;
        h.biPlanes = 1;
        h.biBitCount = c.bits;
        h.biCompression = c.compression;
        EXPECT_EQ(vy_dib_header_check(&h), c.accepted)
            << c.size << " " << c.width << "x" << c.height << "x" << c.bits << " comp "
            << c.compression;
    }
}

TEST(DibPixels, ReadersAndWritersOfEachCount) {
    // Only line[0] starts as 0xFF; the brace list zeroes the other seven bytes.
    unsigned char line[8] = {0xFF};
    // One-bit pixels run from the most significant bit, so pixel 3 is mask 0x10 and clearing it
    // turns 0xFF into 0xEF.
    vy_dib_pixel_writer(1)(line, 3, 0);
    EXPECT_EQ(line[0], 0xEF);
    vy_dib_pixel_writer(1)(line, 3, 7);
    EXPECT_EQ(line[0], 0xFF);
    line[0] = 0x12;
    // At 4 bits pixel 0 is the high nibble and pixel 1 the low one, hence 0x12 becomes 0xA2 and
    // then 0x1A.
    vy_dib_pixel_writer(4)(line, 0, 0xA);
    EXPECT_EQ(line[0], 0xA2);
    line[0] = 0x12;
    vy_dib_pixel_writer(4)(line, 1, 0xA);
    EXPECT_EQ(line[0], 0x1A);
    // 0x6C is 01 10 11 00 in 2-bit pairs, so 2-bit pixel 1 reads 2, while 4-bit pixel 1 is the low
    // nibble 0xC.
    line[0] = 0x6C;
    EXPECT_EQ(vy_dib_pixel_reader(2)(line, 1), 2u);
    EXPECT_EQ(vy_dib_pixel_reader(4)(line, 1), 0xCu);
    unsigned char rgb[3] = {0x01, 0x02, 0x03};
    // Three bytes read little-endian, so the first byte lands in the low bits.
    EXPECT_EQ(vy_dib_pixel_reader(24)(rgb, 0), 0x030201u);
    EXPECT_EQ(vy_dib_pixel_reader(33), nullptr);
    EXPECT_EQ(vy_dib_pixel_writer(33), nullptr);
    // Generic counts span byte boundaries and keep the neighbours.
    for (int bits : {3, 5, 12, 31}) {
        unsigned char buf[16];
        std::fill(std::begin(buf), std::end(buf), 0xA5);
        VyDibPixelWriteFn write = vy_dib_pixel_writer(bits);
        VyDibPixelReadFn read = vy_dib_pixel_reader(bits);
        // For 31 bits the shift stays inside an unsigned, giving 0x7FFFFFFF; 5-bit pixel 1 covers
        // bits 5 to 9 and so crosses a byte.
        unsigned mask = (1u << bits) - 1;
        unsigned before = read(buf, 0), after = read(buf, 2);
        write(buf, 1, 0x5A5A5A5Au & mask);
        EXPECT_EQ(read(buf, 1), 0x5A5A5A5Au & mask) << bits;
        EXPECT_EQ(read(buf, 0), before) << bits;
        EXPECT_EQ(read(buf, 2), after) << bits;
    }
}

TEST(DibPlanes, RgbRoundTripsBottomLineFirst) {
    for (int bits : {24, 32}) {
        Planes in;
        DibPtr dib = dib_rgb(7, 3, bits, &in);
        ASSERT_NE(dib, nullptr);
        // Plane line 0 is stored line 0 of a bottom-up DIB: blue, green, red.
        EXPECT_EQ(dib->bits[0], in.blue[0]);
        EXPECT_EQ(dib->bits[2], in.red[0]);
        if (bits == 24) {
            // Seven 24-bit pixels take 21 bytes, padded to a pitch of 24, so the last byte of a
            // line is padding that dib_rgb zeroed.
            EXPECT_EQ(dib->bits[dib->pitch - 1], 0) << "padding kept";
        }
        Planes out = planes_of(21);
        // The return value is the number of lines converted, matching the height here and 0 for an
        // 8-bit DIB further down.
        EXPECT_EQ(vy_dib_to_rgb(dib.get(), out.red.data(), out.green.data(), out.blue.data(),
                                out.alpha.data()),
                  3);
        EXPECT_EQ(out.red, in.red);
        EXPECT_EQ(out.green, in.green);
        EXPECT_EQ(out.blue, in.blue);
        if (bits == 32) {
            EXPECT_EQ(out.alpha, in.alpha);
        }
    }
    // Without an alpha plane, 32-bit pixels are opaque.
    DibPtr dib = dib_own(vy_dib_create(2, 1, 32));
    Planes in = planes_of(2);
    vy_dib_from_rgb(dib.get(), in.red.data(), in.green.data(), in.blue.data(), nullptr);
    // Bytes 3 and 7 are the fourth byte of each 32-bit pixel, which is 255 when no alpha plane is
    // given.
    EXPECT_EQ(dib->bits[3], 255);
    EXPECT_EQ(dib->bits[7], 255);
}

TEST(DibPlanes, TopDownDibStartsAtItsLastLine) {
    Planes in;
    DibPtr dib = dib_rgb(4, 3, 24, &in);
    dib->header->biHeight = -3;
    Planes out = planes_of(12);
    vy_dib_to_rgb(dib.get(), out.red.data(), out.green.data(), out.blue.data(), nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(out.red[y * 4 + x], in.red[(2 - y) * 4 + x]);
}

// BI_RGB 16-bit pixels are read as 5-5-5 with blue in the low bits; blue 16 of 31 scales to 131,
// which is 16 * 255 / 31 rounded down.
TEST(DibPlanes, SixteenBitPixelsScaleToBytes) {
    struct Case {
        uint16_t v;
        DWORD compression;
        unsigned char r, g, b;
    } cases[] = {
        {0x7FFF, BI_RGB, 255, 255, 255},   {0x7C00, BI_RGB, 255, 0, 0},
        {0x0010, BI_RGB, 0, 0, 131},       {0xF800, BI_BITFIELDS, 255, 0, 0},
        {0x07E0, BI_BITFIELDS, 0, 255, 0},
    };
    for (const Case &c : cases) {
        DibPtr dib = dib_own(vy_dib_create(1, 1, -16));
        // The 5-6-5 masks are written for every case, but the BI_RGB cases must ignore them: under
        // those masks 0x7C00 would not be full red.
        dib->header->biCompression = c.compression;
        const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
        std::memcpy(dib->colors, masks, sizeof masks);
        std::memcpy(dib->bits, &c.v, 2);
        unsigned char r, g, b;
        vy_dib_to_rgb(dib.get(), &r, &g, &b, nullptr);
        EXPECT_EQ(r, c.r) << std::hex << c.v;
        EXPECT_EQ(g, c.g) << std::hex << c.v;
        EXPECT_EQ(b, c.b) << std::hex << c.v;
    }
    DibPtr eight = dib_own(vy_dib_create(1, 1, 8));
    unsigned char r;
    // An 8-bit DIB has no RGB form here, so 0 lines come back.
    EXPECT_EQ(vy_dib_to_rgb(eight.get(), &r, &r, &r, nullptr), 0);
}

TEST(DibPlanes, IndicesAndPaletteBothWays) {
    DibPtr dib = dib_own(vy_dib_create(5, 2, 8));
    Plane indices = {0, 1, 2, 3, 4, 4, 3, 2, 1, 0};
    std::vector<uint32_t> palette = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF, 0xABCDEF};
    // Palette values are 0xRRGGBB, so 0x102030 is stored as red 0x10 and blue 0x30, and the table
    // shrinks from 256 to the 5 given entries.
    vy_dib_from_map(dib.get(), indices.data(), palette.data(), 5);
    EXPECT_EQ(dib->color_count, 5);
    EXPECT_EQ(dib->header->biClrUsed, 5u);
    EXPECT_EQ(dib->colors[0].rgbBlue, 0x30);
    EXPECT_EQ(dib->colors[0].rgbRed, 0x10);
    Plane back(10);
    std::vector<uint32_t> palette_back(256);
    vy_dib_to_map(dib.get(), back.data(), palette_back.data());
    EXPECT_EQ(back, indices);
    // to_map fills a 256-entry buffer; only the first 5 entries are compared.
    palette_back.resize(5);
    EXPECT_EQ(palette_back, palette);
    // A count beyond the table stops at the table.
    std::vector<uint32_t> many(300, 0x010203);
    vy_dib_from_map(dib.get(), indices.data(), many.data(), 300);
    EXPECT_EQ(dib->color_count, 5);

    // 1- and 4-bit lines: most significant bits first.
    DibPtr one = dib_own(vy_dib_create(10, 1, 1));
    // 0xA5 then 0xC0 read as 1010 0101 11, the first ten bits in order.
    one->bits[0] = 0xA5;
    one->bits[1] = 0xC0;
    Plane bits(10);
    vy_dib_to_map(one.get(), bits.data(), palette_back.data());
    EXPECT_EQ(bits, (Plane{1, 0, 1, 0, 0, 1, 0, 1, 1, 1}));
    DibPtr four = dib_own(vy_dib_create(3, 1, 4));
    // 0x3F then 0x70 give nibbles 3, 15 and 7; the fourth nibble is past the width.
    four->bits[0] = 0x3F;
    four->bits[1] = 0x70;
    Plane nibbles(3);
    vy_dib_to_map(four.get(), nibbles.data(), palette_back.data());
    EXPECT_EQ(nibbles, (Plane{3, 15, 7}));
}

TEST(DibRecord, WrapCopyAndDestroy) {
    Planes in;
    DibPtr dib = dib_rgb(5, 3, 24, &in);
    DibPtr copy = dib_own(vy_dib_copy(dib.get()));
    ASSERT_NE(copy, nullptr);
    // The copy owns a block of its own with the same bytes, so its wraps stays 0.
    EXPECT_NE(copy->packed, dib->packed);
    EXPECT_EQ(copy->wraps, 0);
    EXPECT_EQ(std::memcmp(copy->packed, dib->packed, size_t(dib->total_size)), 0);

    // Header, 16 four-byte colours and 8 line bytes; the vector keeps owning this memory.
    std::vector<unsigned char> block(40 + 16 * 4 + 8, 0);
    auto *h = reinterpret_cast<BITMAPINFOHEADER *>(block.data());
    *h = *dib->header;
    h->biBitCount = 4;
    h->biClrUsed = 16;
    // A wrapped record borrows the block, so destroying it has to leave the vector's memory alone.
    DibPtr wrapped = dib_own(vy_dib_wrap(block.data(), nullptr));
    EXPECT_EQ(wrapped->wraps, 1);
    EXPECT_EQ(wrapped->color_count, 16);
    EXPECT_EQ(wrapped->bits, block.data() + 40 + 64);
    h->biClrUsed = 0;
    h->biBitCount = 8;
    // biClrUsed 0 at 8 bits means the full 256 entries.
    EXPECT_EQ(dib_own(vy_dib_wrap(block.data(), nullptr))->color_count, 256);
    h->biBitCount = 32;
    h->biCompression = BI_BITFIELDS;
    unsigned char lines[64];
    // BI_BITFIELDS at 32 bits counts three mask entries, and a lines pointer puts bits there
    // instead of after the table.
    DibPtr fields = dib_own(vy_dib_wrap(block.data(), lines));
    EXPECT_EQ(fields->color_count, 3);
    EXPECT_EQ(fields->bits, lines);
}

TEST(DibFile, SavedFileHasItsHeaders) {
    DibPtr dib = dib_own(vy_dib_create(2, 2, 24));
    std::fill(dib->bits, dib->bits + dib->image_size, 0x11);
    ASSERT_EQ(vy_dib_save(dib.get(), "dib_2x2.bmp"), 1);
    std::vector<unsigned char> bytes = peer_file_bytes("dib_2x2.bmp");
    // 2 pixels at 24 bits is 6 bytes padded to 8, so 2 lines take 16 bytes after the 14-byte file
    // header and 40-byte info header.
    ASSERT_EQ(bytes.size(), 14u + 40 + 16);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    // Byte 2 starts the file size (70) and byte 10 the pixel offset (14 + 40 = 54), both
    // little-endian.
    EXPECT_EQ(bytes[2], 70);
    EXPECT_EQ(bytes[10], 54);
    // A path into a missing directory cannot be opened, and save reports 0.
    EXPECT_EQ(vy_dib_save(dib.get(), "no_such_dir\\x.bmp"), 0);
}

// PIL's view of a BMP file: "mode width height" and then every pixel as RGB bytes, top
// line first.
std::string pil_pixels(const std::string &path) {
    std::string out;
    // The Python snippet prints mode and size on one line, then all pixels as hex; the path is
    // single-quoted for the shell.
    std::string script = "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                         "im = Image.open(sys.argv[1]); print(im.mode, im.size[0], im.size[1]); "
                         "sys.stdout.write(im.convert('RGB').tobytes().hex())\" '" +
                         peer_unix_path(path) + "'";
    peer_shell(script, &out);
    return out;
}

std::string hex_of(const Plane &bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned char b : bytes) {
        // Two lowercase digits per byte, matching Python's bytes.hex().
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// RGB bytes top line first from planes whose line 0 is the bottom line.
Plane rgb_top_first(const Planes &p, int width, int height) {
    Plane out;
    // Walks plane lines from the last down, since PIL lists the top line first.
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            int i = y * width + x;
            out.insert(out.end(), {p.red[i], p.green[i], p.blue[i]});
        }
    return out;
}

TEST(DibFile, PilReadsSavedFilesPixelForPixel) {
    for (int bits : {24, 32}) {
        Planes in;
        DibPtr dib = dib_rgb(5, 3, bits, &in);
        std::string path = "dib_pil_" + std::to_string(bits) + ".bmp";
        ASSERT_EQ(vy_dib_save(dib.get(), path.c_str()), 1);
        // PIL takes the fourth byte of a BI_RGB pixel as unused, as the format has it.
        std::string want = "RGB 5 3\n" + hex_of(rgb_top_first(in, 5, 3));
        EXPECT_EQ(pil_pixels(path), want) << bits;
    }
    DibPtr dib = dib_own(vy_dib_create(3, 2, 8));
    Plane indices = {0, 1, 2, 2, 1, 0};
    std::vector<uint32_t> palette = {0x112233, 0x445566, 0xFF8000};
    // The file lists the 3 colours in use, no more.
    vy_dib_from_map(dib.get(), indices.data(), palette.data(), 3);
    ASSERT_EQ(vy_dib_save(dib.get(), "dib_pil_8.bmp"), 1);
    // Three colours take 12 bytes, and 3 one-byte pixels pad to 4, times 2 lines gives 8.
    EXPECT_EQ(peer_file_bytes("dib_pil_8.bmp").size(), 14u + 40 + 12 + 8);
    EXPECT_EQ(pil_pixels("dib_pil_8.bmp"), "P 3 2\nff8000445566112233112233445566ff8000");
}

TEST(DibFile, LoadsItsOwnAndPilFiles) {
    Planes in;
    DibPtr dib = dib_rgb(5, 3, 24, &in);
    ASSERT_EQ(vy_dib_save(dib.get(), "dib_load.bmp"), 1);
    DibPtr loaded = dib_own(vy_dib_load("dib_load.bmp"));
    ASSERT_NE(loaded, nullptr);
    // A file saved and loaded back gives a byte-identical packed block.
    EXPECT_EQ(std::memcmp(loaded->packed, dib->packed, size_t(dib->total_size)), 0);

    // A file that lists fewer colours than its bit count allows.
    DibPtr map = dib_own(vy_dib_create(3, 2, 8));
    Plane indices = {0, 1, 2, 2, 1, 0};
    std::vector<uint32_t> palette = {0x112233, 0x445566, 0xFF8000};
    vy_dib_from_map(map.get(), indices.data(), palette.data(), 3);
    ASSERT_EQ(vy_dib_save(map.get(), "dib_load_8.bmp"), 1);
    DibPtr map_loaded = dib_own(vy_dib_load("dib_load_8.bmp"));
    ASSERT_NE(map_loaded, nullptr);
    Plane indices_back(6);
    // Prefilling with 1 makes the zero checked at entry 3 something the load wrote.
    std::vector<uint32_t> palette_back(256, 1);
    vy_dib_to_map(map_loaded.get(), indices_back.data(), palette_back.data());
    EXPECT_EQ(indices_back, indices);
    EXPECT_EQ(palette_back[2], 0xFF8000u);
    EXPECT_EQ(palette_back[3], 0u) << "entries the file does not list are black";

    // PIL writes two-colour files with a two-entry table.
    std::string script = "/usr/bin/python3 -c \"from PIL import Image; "
                         "im = Image.new('1', (10, 2)); im.putpixel((0, 0), 1); "
                         "im.putpixel((9, 1), 1); im.save('" +
                         peer_unix_path("pil_1bit.bmp") + "')\"";
    // peer_shell returns 0 when the script ran without error.
    ASSERT_EQ(peer_shell(script), 0);
    DibPtr one = dib_own(vy_dib_load("pil_1bit.bmp"));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->header->biBitCount, 1);
    // Ten pixels by two lines gives 20 indices, bottom line first.
    Plane bits(20);
    vy_dib_to_map(one.get(), bits.data(), palette_back.data());
    Plane want(20, 0);
    want[10] = 1; // top-left, in the top line (plane line 1)
    want[9] = 1;  // bottom-right
    EXPECT_EQ(bits, want);
    // Entry 1 of PIL's two-entry table is white.
    EXPECT_EQ(palette_back[1], 0xFFFFFFu);
}

TEST(DibFile, LoadRefusesBrokenFiles) {
    Planes in;
    DibPtr dib = dib_rgb(5, 3, 24, &in);
    ASSERT_EQ(vy_dib_save(dib.get(), "dib_broken.bmp"), 1);
    std::vector<unsigned char> good = peer_file_bytes("dib_broken.bmp");
    // Each case overwrites the same file; the lambda checks no errors.
    auto write = [](const std::vector<unsigned char> &bytes) {
        std::FILE *f = std::fopen("dib_broken.bmp", "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    std::vector<unsigned char> bytes = good;
    bytes[0] = 'X';
    write(bytes);
    EXPECT_EQ(vy_dib_load("dib_broken.bmp"), nullptr) << "signature";
    bytes = good;
    // Byte 14 is the low byte of biSize, so 108 claims a larger header that the check refuses.
    bytes[14] = 108;
    write(bytes);
    EXPECT_EQ(vy_dib_load("dib_broken.bmp"), nullptr) << "header size";
    bytes = good;
    // Dropping one byte leaves the last line short of the size the header implies.
    bytes.resize(bytes.size() - 1);
    write(bytes);
    EXPECT_EQ(vy_dib_load("dib_broken.bmp"), nullptr) << "short lines";
    EXPECT_EQ(vy_dib_load("no_such_file.bmp"), nullptr);
}

TEST(DibGdi, BitmapRoundTripAndPalette) {
    Planes in;
    DibPtr dib = dib_rgb(6, 4, 32, &in);
    HBITMAP bitmap = vy_dib_to_hbitmap(dib.get());
    ASSERT_NE(bitmap, nullptr);
    DibPtr back = dib_own(vy_dib_from_hbitmap(bitmap, nullptr));
    DeleteObject(bitmap);
    ASSERT_NE(back, nullptr);
    // The bitmap comes back bottom-up with a positive height of 4.
    EXPECT_EQ(back->header->biWidth, 6);
    EXPECT_EQ(back->header->biHeight, 4);
    Planes out = planes_of(24);
    ASSERT_EQ(vy_dib_to_rgb(back.get(), out.red.data(), out.green.data(), out.blue.data(), nullptr),
              4);
    EXPECT_EQ(out.red, in.red);
    EXPECT_EQ(out.blue, in.blue);

    DibPtr map = dib_own(vy_dib_create(2, 2, 8));
    // Each entry has blue i, green 255 - i and red 7, so entry 10 becomes red 7, green 245, blue
    // 10 in the PALETTEENTRY order.
    for (int i = 0; i < 256; ++i) map->colors[i] = RGBQUAD{BYTE(i), BYTE(255 - i), 7, 0};
    HPALETTE palette = vy_dib_palette_create(map.get());
    ASSERT_NE(palette, nullptr);
    PALETTEENTRY entries[256];
    ASSERT_EQ(GetPaletteEntries(palette, 0, 256, entries), 256u);
    EXPECT_EQ(entries[10].peRed, 7);
    EXPECT_EQ(entries[10].peGreen, 245);
    EXPECT_EQ(entries[10].peBlue, 10);
    EXPECT_EQ(entries[10].peFlags, PC_NOCOLLAPSE);
    DeleteObject(palette);
}

TEST(DibGdi, SectionAndScreenGrab) {
    HDC screen = GetDC(nullptr);
    HBITMAP section = nullptr;
    VyDib *dib = vy_dib_section_create(screen, &section, 9, 3, -32);
    ReleaseDC(nullptr, screen);
    ASSERT_NE(dib, nullptr);
    ASSERT_NE(section, nullptr);
    const auto *masks = reinterpret_cast<const DWORD *>(dib->colors);
    EXPECT_EQ(masks[0], 0x1Fu);
    EXPECT_EQ(masks[2], 0x7C00u);
    DIBSECTION desc;
    ASSERT_EQ(GetObjectA(section, sizeof desc, &desc), int(sizeof desc));
    // The record's bits are the section's own memory, so writing through them changes the section.
    EXPECT_EQ(desc.dsBm.bmBits, dib->bits);
    EXPECT_EQ(desc.dsBmih.biWidth, 9);
    dib->bits[0] = 0x42; // the lines are the section's own
    // The record is released before DeleteObject frees the memory its bits point into.
    vy_dib_section_destroy(dib);
    DeleteObject(section);

    DibPtr grab = dib_own(vy_dib_screen_grab(0, 0, 16, 8));
    ASSERT_NE(grab, nullptr);
    EXPECT_EQ(grab->header->biWidth, 16);
    EXPECT_EQ(grab->header->biHeight, 8);
    // A zero width and height grab the whole screen.
    DibPtr whole = dib_own(vy_dib_screen_grab(0, 0, 0, 0));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->header->biWidth, GetSystemMetrics(SM_CXSCREEN));
}

TEST(DibClipboard, RoundTripGivesTheImageBack) {
    Planes in;
    DibPtr dib = dib_rgb(7, 5, 24, &in);
    // The copy is handed over and never destroyed here, as the clipboard keeps it after a
    // successful call.
    VyDib *handed = vy_dib_copy(dib.get());
    ASSERT_EQ(vy_dib_to_clipboard(handed), 1);
    EXPECT_EQ(vy_clipboard_has_dib(), 1);
    DibPtr pasted = dib_own(vy_dib_paste());
    ASSERT_NE(pasted, nullptr);
    // Paste gives a record that owns its block, not one wrapping clipboard memory.
    EXPECT_EQ(pasted->wraps, 0);
    EXPECT_EQ(pasted->header->biWidth, 7);
    Planes out = planes_of(35);
    ASSERT_EQ(
        vy_dib_to_rgb(pasted.get(), out.red.data(), out.green.data(), out.blue.data(), nullptr), 5);
    EXPECT_EQ(out.red, in.red);
    EXPECT_EQ(out.green, in.green);
    EXPECT_EQ(out.blue, in.blue);
    // Only a record's own block can be handed over.
    VyDib *wrapper = vy_dib_wrap(dib->packed, nullptr);
    EXPECT_EQ(vy_dib_to_clipboard(wrapper), 0);
    vy_dib_destroy(wrapper);
}

TEST(DibClipboard, PasteRefusesABlockShorterThanItsHeader) {
    // A header for 100 x 100 x 24 with only one line behind it.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 40 + 300);
    auto *h = static_cast<BITMAPINFOHEADER *>(GlobalLock(block));
    std::memset(h, 0, 40 + 300);
    h->biSize = 40;
    h->biWidth = 100;
    h->biHeight = 100;
    h->biPlanes = 1;
    h->biBitCount = 24;
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Once SetClipboardData succeeds the system owns the block, so the test does not free it.
    ASSERT_NE(SetClipboardData(CF_DIB, block), nullptr);
    CloseClipboard();
    EXPECT_EQ(vy_dib_paste(), nullptr);
}

} // namespace
