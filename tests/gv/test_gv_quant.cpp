// Colour quantisation: the exact path for images with few colours, and the median-cut quantiser
// with error diffusion against libjpeg's two-pass quantiser (djpeg -colors N) on the same
// decoded picture: the same palette and the same index map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gv/gv_quant.h"

namespace {

// Three separate 8-bit planes of w * h pixels in row-major order, the form gv_rgb_to_map and
// gv_rgb_quantize take.
struct Planes {
    int w = 0, h = 0;
    std::vector<unsigned char> r, g, b;
    Planes() = default;
    // g and b are sized from r.size(), which works because r is declared before them and so is
    // built first.
    Planes(int w_, int h_) : w(w_), h(h_), r(size_t(w_) * h_), g(r.size()), b(r.size()) {}
    void set(int i, GvColor c) {
        // Splits a 0xRRGGBB colour into its three bytes: set(i, 0x102030) stores 0x10, 0x20 and
        // 0x30.
        r[i] = (unsigned char)(c >> 16), g[i] = (unsigned char)(c >> 8), b[i] = (unsigned char)c;
    }
};

// Three distinct colours fit the table, so the exact path is used: the palette holds them in
// ascending value and each pixel's index points into that sorted order.
TEST(GvQuant, ExactPathSortsThePalette) {
    Planes p(4, 2);
    const GvColor colors[8] = {0x00FF00, 0x0000FF, 0xFF0000, 0x00FF00,
                               0x0000FF, 0x0000FF, 0xFF0000, 0x00FF00};
    for (int i = 0; i < 8; ++i) p.set(i, colors[i]);
    std::vector<unsigned char> map(8, 99);
    GvColor table[16];
    // Filling the table with a non-zero value and the map with 99 shows that the call writes every
    // unused entry and every index.
    std::fill(table, table + 16, 0xABCDEF);
    gv_rgb_to_map(4, 2, p.r.data(), p.g.data(), p.b.data(), map.data(), 16, table);
    EXPECT_EQ(table[0], 0x0000FFu);
    EXPECT_EQ(table[1], 0x00FF00u);
    EXPECT_EQ(table[2], 0xFF0000u);
    for (int i = 3; i < 16; ++i) EXPECT_EQ(table[i], 0u);
    // Pixel 0 is 0x00FF00, the second entry of the sorted palette, hence index 1.
    EXPECT_EQ(map, (std::vector<unsigned char>{1, 0, 2, 1, 0, 0, 2, 1}));
}

TEST(GvQuant, EdgeSizesAndCounts) {
    // One colour: index 0 everywhere.
    Planes one(3, 3);
    for (int i = 0; i < 9; ++i) one.set(i, 0x102030);
    std::vector<unsigned char> map(9, 7);
    GvColor table[256];
    gv_rgb_to_map(3, 3, one.r.data(), one.g.data(), one.b.data(), map.data(), 0, table);  // 0 -> 256
    EXPECT_EQ(table[0], 0x102030u);
    EXPECT_EQ(table[255], 0u);
    EXPECT_EQ(map, std::vector<unsigned char>(9, 0));
    // No pixels: an empty palette, all entries 0.
    std::fill(table, table + 4, 5);
    // With zero width and height, null planes and a null map are passed; the call must still clear
    // the four table entries asked for.
    gv_rgb_to_map(0, 0, nullptr, nullptr, nullptr, nullptr, 4, table);
    EXPECT_EQ(table[0], 0u);
    EXPECT_EQ(table[3], 0u);
    // 257 colours into 256: the exact path gives up, the quantiser chooses 256 or fewer.
    Planes many(257, 1);
    // i * 65 gives 257 distinct values from 0 to 16640, one more than the table holds.
    for (int i = 0; i < 257; ++i) many.set(i, GvColor(i * 65));
    std::vector<unsigned char> out(257);
    int limit = 256;
    // limit is passed by pointer; a return of 0 here is the give-up result after which the
    // quantiser takes over.
    EXPECT_EQ(gv_rgb_to_map_exact(257, 1, many.r.data(), many.g.data(), many.b.data(), out.data(),
                                  table, &limit),
              0);
    int actual = 0;
    ASSERT_EQ(gv_rgb_quantize(257, 1, many.r.data(), many.g.data(), many.b.data(), out.data(), 256,
                              table, &actual),
              0);
    // actual reports how many entries the quantiser filled; more than one shows the colours were
    // not merged into a single entry.
    EXPECT_GT(actual, 1);
    EXPECT_LE(actual, 256);
}

// ---- djpeg's two-pass quantiser on the same picture ---------------------------------------

std::vector<unsigned char> file_bytes(const std::string &path) {
    // A missing file yields an empty vector, which ppm_read and bmp_read then reject by their size
    // checks.
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Reads binary PPM: width, height and maxval as decimal fields after "P6", one whitespace byte,
// then RGB triples split into the planes. Only maxval 255 is accepted, and the file must hold at
// least w * h * 3 raster bytes.
bool ppm_read(const std::string &path, Planes *p) {
    std::vector<unsigned char> d = file_bytes(path);
    size_t i = 0;
    int fields[3], n = 0;
    if (d.size() < 2 || d[0] != 'P' || d[1] != '6') return false;
    i = 2;
    while (n < 3 && i < d.size()) {
        while (i < d.size() && std::isspace(d[i])) ++i;
        int v = 0;
        while (i < d.size() && std::isdigit(d[i])) v = v * 10 + (d[i++] - '0');
        fields[n++] = v;
    }
    // Skips the single whitespace byte that ends the header before the raster.
    ++i;
    if (n < 3 || fields[2] != 255) return false;
    *p = Planes(fields[0], fields[1]);
    if (d.size() < i + p->r.size() * 3) return false;
    for (size_t k = 0; k < p->r.size(); ++k) {
        p->r[k] = d[i + 3 * k];
        p->g[k] = d[i + 3 * k + 1];
        p->b[k] = d[i + 3 * k + 2];
    }
    return true;
}

// Little-endian 32-bit read; the top byte is widened to uint32_t first so shifting it by 24 cannot
// reach an int's sign bit.
uint32_t le32(const std::vector<unsigned char> &d, size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24;
}

// An 8-bit BMP: the palette and the index map with row 0 at the top.
bool bmp_read(const std::string &path, int w, int h, std::vector<GvColor> *palette,
              std::vector<unsigned char> *map) {
    // Offsets follow the BMP layout: 18 and 22 width and height, 28 bits per pixel, 10 the pixel
    // data offset, 14 the info header size, 46 the colours used, where 0 means the full 256.
    std::vector<unsigned char> d = file_bytes(path);
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M' || int(le32(d, 18)) != w ||
        int(le32(d, 22)) != h || d[28] != 8)
        return false;
    uint32_t bits = le32(d, 10), header = le32(d, 14), used = le32(d, 46);
    if (!used) used = 256;
    palette->clear();
    for (uint32_t i = 0; i < used; ++i) {
        // Palette entries follow the info header, four bytes each stored blue, green, red, so they
        // are reassembled as 0xRRGGBB.
        size_t at = 14 + header + 4 * i;
        palette->push_back(GvColor(d[at + 2]) << 16 | GvColor(d[at + 1]) << 8 | d[at]);
    }
    // Rows are padded to a multiple of four bytes: width 160 stays 160, width 5 would become 8.
    size_t stride = (size_t(w) + 3) & ~size_t(3);
    if (d.size() < bits + stride * h) return false;
    map->resize(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) (*map)[size_t(y) * w + x] = d[bits + stride * (h - 1 - y) + x];
    return true;
}

// A picture with smooth ramps, hard edges and a fixed pseudo-random texture.
void picture_write(const std::string &path, int w, int h) {
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    // A fixed linear congruential seed makes the picture the same on every run, so djpeg and the
    // quantiser always see the same input.
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            // Bits 16 to 20 of the state give 0..31, shifted to noise in -16..15.
            int noise = int((seed >> 16) & 31) - 16;
            int r = x * 255 / w, g = y * 255 / h, b = ((x / 16 + y / 16) & 1) ? 200 : 40;
            // Inside a disc of radius h / 3 about the centre the red ramp is reversed and blue set
            // to 128; for 160 by 120 the centre is (80, 60) and the squared radius 1600, a radius
            // of 40.
            if ((x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < h * h / 9) r = 255 - r, b = 128;
            unsigned char px[3] = {(unsigned char)std::clamp(r + noise, 0, 255),
                                   (unsigned char)std::clamp(g + noise / 2, 0, 255),
                                   (unsigned char)std::clamp(b - noise, 0, 255)};
            std::fwrite(px, 1, 3, f);
        }
    std::fclose(f);
}

TEST(GvQuant, SamePaletteAndMapAsDjpeg) {
    if (std::system("command -v djpeg >/dev/null && command -v cjpeg >/dev/null") != 0)
        GTEST_SKIP() << "libjpeg-turbo-progs not installed";
    const int w = 160, h = 120;
    // djpeg quantises its own decode of the JPEG, so the quantiser is fed that same decode,
    // quant_decoded.ppm, rather than the original picture.
    picture_write("quant_picture.ppm", w, h);
    ASSERT_EQ(std::system("cjpeg -quality 92 quant_picture.ppm > quant_picture.jpg"), 0);
    ASSERT_EQ(std::system("djpeg -pnm quant_picture.jpg > quant_decoded.ppm"), 0);
    Planes p;
    ASSERT_TRUE(ppm_read("quant_decoded.ppm", &p));
    ASSERT_EQ(p.w, w);
    for (int n : {8, 16, 64, 200, 256}) {
        SCOPED_TRACE(n);
        std::string bmp = "quant_" + std::to_string(n) + ".bmp";
        ASSERT_EQ(std::system(("djpeg -colors " + std::to_string(n) + " -bmp quant_picture.jpg > " +
                               bmp).c_str()),
                  0);
        std::vector<GvColor> palette;
        std::vector<unsigned char> expect;
        ASSERT_TRUE(bmp_read(bmp, w, h, &palette, &expect));
        std::vector<unsigned char> map(size_t(w) * h);
        std::vector<GvColor> table(256);
        int actual = 0;
        ASSERT_EQ(gv_rgb_quantize(w, h, p.r.data(), p.g.data(), p.b.data(), map.data(), n,
                                  table.data(), &actual),
                  0);
        // The BMP writer pads the colour map to 256 entries with black.
        ASSERT_EQ(palette.size(), 256u);
        EXPECT_EQ(actual, n);
        // Entries past actual are compared with 0 because the BMP pads its colour map with black.
        for (int i = 0; i < 256; ++i) EXPECT_EQ(i < actual ? table[i] : 0, palette[i]) << "entry " << i;
        size_t differ = 0;
        // Counts mismatches so a failure reports one total rather than one message per pixel.
        for (size_t i = 0; i < map.size(); ++i) differ += map[i] != expect[i];
        EXPECT_EQ(differ, 0u);
    }
}

}  // namespace
