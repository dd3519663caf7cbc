// HLS conversions (against python3's colorsys, hue over 360) and the fixed palette's dithering.
#include "zan/controls/zan_hls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

struct Rgb {
    float r, g, b;
};

// Compares each channel within 1e-5 and tags any failure with the case name.
void expect_rgb(Rgb got, Rgb want, const std::string &what) {
    EXPECT_NEAR(got.r, want.r, 1e-5) << what;
    EXPECT_NEAR(got.g, want.g, 1e-5) << what;
    EXPECT_NEAR(got.b, want.b, 1e-5) << what;
}

// Wraps the out-parameter conversion so the expected colours can be written as one value; the hue
// is in degrees.
Rgb hls_rgb(float h, float l, float s) {
    Rgb c;
    zan_hls_to_rgb(h, l, s, &c.r, &c.g, &c.b);
    return c;
}

// With l = 0.25 and s = 1 the bright end is l·(1+s) = 0.5 and the dark end 0, so blue gets 0.5.
// Lightness 1 gives white whatever the saturation. Saturation 0 gives grey at the lightness for
// every hue.
TEST(ZanHls, Table) {
    expect_rgb(hls_rgb(0, 0.5f, 1), {1, 0, 0}, "red");
    expect_rgb(hls_rgb(120, 0.5f, 1), {0, 1, 0}, "green");
    expect_rgb(hls_rgb(240, 0.25f, 1), {0, 0, 0.5f}, "dark blue");
    expect_rgb(hls_rgb(60, 1, 0.3f), {1, 1, 1}, "white");
    for (float h : {0.0f, 33.0f, 180.0f, 359.0f}) expect_rgb(hls_rgb(h, 0.5f, 0), {0.5f, 0.5f, 0.5f}, "grey");
    // -90 and 270 give the same colour, so the hue wraps modulo 360 rather than being clamped. A
    // NaN hue gives black.
    expect_rgb(hls_rgb(-90, 0.5f, 1), {0.5f, 0, 1}, "-90");
    expect_rgb(hls_rgb(270, 0.5f, 1), {0.5f, 0, 1}, "270");
    expect_rgb(hls_rgb(NAN, 0.5f, 1), {0, 0, 0}, "not a number: black");
    // The reverse direction: grey has no hue, and both its hue and its saturation come back as 0.
    struct {
        Rgb in;
        float h, l, s;
    } back[] = {{{1, 0, 0}, 0, 0.5f, 1}, {{0.5f, 0.5f, 0.5f}, 0, 0.5f, 0}, {{0, 0, 1}, 240, 0.5f, 1}};
    for (auto &c : back) {
        float h, l, s;
        zan_rgb_to_hls(c.in.r, c.in.g, c.in.b, &h, &l, &s);
        EXPECT_NEAR(h, c.h, 1e-5);
        EXPECT_NEAR(l, c.l, 1e-5);
        EXPECT_NEAR(s, c.s, 1e-5);
    }
}

// Random samples each way, compared with colorsys through the system's python3.
TEST(ZanHls, MatchesColorsys) {
    // A fixed seed, so the same samples are checked on every run.
    std::mt19937 gen(29);
    // Scales the 32-bit generator output by 2^32 to get a value in [0, 1).
    auto unit = [&] { return static_cast<float>(gen() / 4294967296.0); };
    const int n = 2000;
    std::vector<float> in;
    // Each sample is three floats: a hue in degrees, then lightness and saturation in [0, 1).
    for (int i = 0; i < n; ++i) in.insert(in.end(), {unit() * 360.0f, unit(), unit()});
    // Grid points where the byte form truncates: whole bytes and the HLS of them.
    for (int v = 0; v < 256; v += 15) in.insert(in.end(), {v * 1.4f, v / 255.0f, 1.0f - v / 255.0f});
    // There are 2000 random triples plus 18 grid triples (v = 0, 15, …, 255), which makes 2018
    // lines.
    const int total = static_cast<int>(in.size() / 3);
    // mkstemp rewrites the trailing X's in place, so the template must be a writable array.
    char path[] = "/tmp/zan_hls_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    FILE *f = fdopen(fd, "w");
    // %.9g prints enough digits for a float to read back exactly, so python converts the same
    // values.
    for (int i = 0; i < total; ++i) std::fprintf(f, "%.9g %.9g %.9g\n", in[3 * i], in[3 * i + 1], in[3 * i + 2]);
    std::fclose(f);
    // For each line the script prints six numbers: hls_to_rgb of the triple with the hue over 360,
    // then rgb_to_hls of the same three numbers taken as red, green and blue.
    std::string cmd = std::string("/usr/bin/python3 -c '") +
                      "import sys, colorsys\n"
                      "for line in sys.stdin:\n"
                      "    h, l, s = map(float, line.split())\n"
                      "    print(*(\"%.9f\" % v for v in colorsys.hls_to_rgb(h / 360, l, s)),\n"
                      "          *(\"%.9f\" % v for v in colorsys.rgb_to_hls(h / 360, l, s)))\n"
                      "' < " + path;
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    int compared = 0;
    for (int i = 0; i < total; ++i) {
        double want[6];
        // A short read stops the loop. The count check at the end then reports the missing lines.
        if (std::fscanf(p, "%lf %lf %lf %lf %lf %lf", &want[0], &want[1], &want[2], &want[3],
                        &want[4], &want[5]) != 6)
            break;
        float h = in[3 * i], l = in[3 * i + 1], s = in[3 * i + 2];
        Rgb got = hls_rgb(h, l, s);
        expect_rgb(got, {float(want[0]), float(want[1]), float(want[2])}, "hls " + std::to_string(i));
        unsigned char bytes[3];
        zan_hls_to_bytes(h, l, s, bytes);
        // Each byte must be within 1 of the reference value times 255, truncated.
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(bytes[c] - static_cast<int>(want[c] * 255)), 1) << "byte " << i;
        // The same three numbers read as red h/360, green l, blue s.
        float hh, ll, ss;
        zan_rgb_to_hls(h / 360.0f, l, s, &hh, &ll, &ss);
        double wh = want[3], wl = want[4], ws = want[5];
        // The hue difference, in turns, is wrapped into [-0.5, 0.5) so that 0 and 360 agree. For
        // example, hh = 359.99999 and wh = 0 give fmod(2.5, 1) - 0.5 = 0.
        EXPECT_NEAR(std::fmod(hh / 360.0 - wh + 1.5, 1.0) - 0.5, 0, 1e-5) << "hue " << i;
        EXPECT_NEAR(ll, wl, 1e-5) << "lightness " << i;
        EXPECT_NEAR(ss, ws, 1e-5) << "saturation " << i;
        ++compared;
    }
    pclose(p);
    std::remove(path);
    EXPECT_EQ(compared, total);
}

// Out-of-range input is clamped and NaN becomes 0. 0.5 gives 127, not 128, so the byte form
// truncates 127.5. The value 128 reads back as lightness 128/255 ≈ 0.50196.
TEST(ZanHls, Bytes) {
    EXPECT_EQ(zan_hls_byte(-0.1f), 0);
    EXPECT_EQ(zan_hls_byte(1.5f), 255);
    EXPECT_EQ(zan_hls_byte(NAN), 0);
    EXPECT_EQ(zan_hls_byte(0.5f), 127);
    float h, l, s;
    zan_bytes_to_hls(128, 128, 128, &h, &l, &s);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s, 0);
    EXPECT_NEAR(l, 0.50196f, 1e-5);
}

// The palette choice is shared state that persists across calls, so every test starts from the
// 125-colour cube.
class ZanDither : public ::testing::Test {
protected:
    void SetUp() override { zan_dither_cube_select(125); }
};

// The 125 cube has five levels in steps of 0x40. Red varies fastest, green has stride 5 and blue
// stride 25, so index 124 is white. Four more entries follow the cube, and the first of them is 0
// here.
TEST_F(ZanDither, Palettes) {
    const GvColor *pal;
    int size;
    zan_dither_palette_get(&pal, &size);
    EXPECT_EQ(size, 129);
    EXPECT_EQ(pal[1], 0x400000u);
    EXPECT_EQ(pal[5], 0x004000u);
    EXPECT_EQ(pal[124], 0xFFFFFFu);
    EXPECT_EQ(pal[125], 0u);
    zan_dither_cube_select(216);
    zan_dither_palette_get(&pal, &size);
    EXPECT_EQ(size, 220);
    // The 216 cube has six levels in steps of 0x33, with strides 1, 6 and 36.
    EXPECT_EQ(pal[1], 0x330000u);
    EXPECT_EQ(pal[6], 0x003300u);
    EXPECT_EQ(pal[36], 0x000033u);
    // 100 is level 102 in the 216 cube: 2 + 12 + 72 on a 2-wide image.
    unsigned char r[4] = {100, 100, 100, 100}, idx[4];
    zan_dither_to_palette(2, 2, r, r, r, idx);
    for (unsigned char i : idx) EXPECT_EQ(i, 86);
    // An unsupported cube size leaves the 216 palette selected.
    zan_dither_cube_select(7);
    zan_dither_palette_get(&pal, &size);
    EXPECT_EQ(size, 220);
}

// In the 125 cube, 100 lies nearest level 128 (28 away, against 36 from 64). That is level 2 on
// each channel, giving 2 + 10 + 50 = 62, and every pixel of the 2-wide image gets that index.
TEST_F(ZanDither, NarrowImageSpreadsNothing) {
    unsigned char r[4] = {100, 100, 100, 100}, idx[4];
    zan_dither_to_palette(2, 2, r, r, r, idx);
    for (unsigned char i : idx) EXPECT_EQ(i, 62);
}

TEST_F(ZanDither, ReservedColours) {
    GvColor five[] = {0xC0C0C0, 0xDFDFDF, 0x808080, 0x112233, 0x445566};
    // Five colours are offered but only three are kept. They occupy palette slots 125 to 127.
    zan_dither_reserved_set(five, 5);
    const GvColor *first;
    int count;
    zan_dither_reserved_get(&first, &count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(first[0], 0xC0C0C0u);
    EXPECT_EQ(first[2], 0x808080u);
    EXPECT_EQ(first[3], 0u);
    // 4 x 3, background in the middle where the diffusion would give it another index.
    const int w = 4, h = 3;
    unsigned char r[w * h], g[w * h], b[w * h], idx[w * h];
    for (int i = 0; i < w * h; ++i) r[i] = g[i] = b[i] = 60;
    r[5] = g[5] = b[5] = 192;     // the first reserved colour
    r[6] = 0x11, g[6] = 0x22, b[6] = 0x33;  // the fourth, not stored
    r[10] = g[10] = b[10] = 128;  // the third
    zan_dither_to_palette(w, h, r, g, b, idx);
    // A pixel that exactly matches a kept reserved colour takes that colour's slot, whatever error
    // its neighbours pass on.
    EXPECT_EQ(idx[5], 125);
    EXPECT_EQ(idx[10], 127);
    // The fourth colour was not kept, so its pixel falls back to a cube entry.
    EXPECT_LT(idx[6], 125);
    // A negative count clears the reserved colours.
    zan_dither_reserved_set(five, -1);
    zan_dither_reserved_get(&first, &count);
    EXPECT_EQ(count, 0);
}

// A 108 x 108 ramp (red across, green up, blue across the diagonal): the palette colours
// stay within one level step of the picture on average, and the levels form agree.
TEST_F(ZanDither, RampError) {
    const int n = 108;
    std::vector<unsigned char> r(n * n), g(n * n), b(n * n), idx(n * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            r[y * n + x] = static_cast<unsigned char>(x * 255 / (n - 1));
            g[y * n + x] = static_cast<unsigned char>(y * 255 / (n - 1));
            b[y * n + x] = static_cast<unsigned char>((x + y) * 255 / (2 * n - 2));
        }
    zan_dither_to_palette(n, n, r.data(), g.data(), b.data(), idx.data());
    const GvColor *pal;
    int size;
    zan_dither_palette_get(&pal, &size);
    double err[3] = {0, 0, 0}, bias = 0;
    // These are copies, because the levels conversion rewrites its buffers in place.
    std::vector<unsigned char> lr = r, lg = g, lb = b;
    zan_dither_rgb_levels(n, n, lr.data(), lg.data(), lb.data());
    for (int i = 0; i < n * n; ++i) {
        ASSERT_LT(idx[i], 125);
        GvColor c = pal[idx[i]];
        int got[3] = {int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)};
        int want[3] = {r[i], g[i], b[i]};
        for (int k = 0; k < 3; ++k) err[k] += std::abs(got[k] - want[k]);
        bias += got[0] - want[0];
        // The levels form must give exactly the palette colour of the dithered index on each
        // channel.
        EXPECT_EQ(lr[i], got[0]);
        EXPECT_EQ(lg[i], got[1]);
        EXPECT_EQ(lb[i], got[2]);
    }
    // The mean absolute error per channel stays below one 125-cube level step (64).
    for (double e : err) EXPECT_LT(e / (n * n), 64.0);
    // Diffusion, not rounding: the mean colour is kept closely.
    EXPECT_LT(std::abs(bias / (n * n)), 4.0);
}

// A zero height, or a width of -1, writes nothing, so the single byte keeps its 7.
TEST_F(ZanDither, EmptyImage) {
    unsigned char v = 7;
    zan_dither_to_palette(0, 5, &v, &v, &v, &v);
    zan_dither_channel_levels(-1, 3, &v);
    EXPECT_EQ(v, 7);
}

}  // namespace

// The colour browser's portable parts: ring image, picks and the left corners.
#include "zan/controls/zan_colorbrowser.h"

namespace {

// A 192 grey background gives a 0xDFDFDF light edge and a 0x808080 dark edge.
TEST(ZanColorBrowserImage, RingAndPicks) {
    const ZanColorFrame frame = zan_colorbrowser_frame(192, 192, 192);
    EXPECT_EQ(frame.light, 0xDFDFDFu);
    EXPECT_EQ(frame.dark, 0x808080u);
    const int n = ZAN_CB_SIZE;
    std::vector<unsigned char> r(n * n), g(n * n), b(n * n);
    zan_colorbrowser_ring_render(n, n, ZAN_CB_RING_WIDTH, frame, r.data(), g.data(), b.data());
    EXPECT_EQ(r[90 * n + 90], 192);                  // centre: background
    // Hue 0 lies right of the centre and hue 90 below it, so with y growing downward the hue turns
    // clockwise. Hue 90 at full saturation has red 0.5, which becomes byte 127 by truncation.
    EXPECT_EQ(r[90 * n + 170] << 16 | g[90 * n + 170] << 8 | b[90 * n + 170], 0xFF0000);  // hue 0
    EXPECT_EQ(g[170 * n + 90], 255);                  // hue 90: (127, 255, 0)
    EXPECT_EQ(r[170 * n + 90], 127);
    EXPECT_EQ(r[90 * n + 2], 128);                    // the tick at 180 degrees, dark
    // Static storage, so the context starts zeroed.
    static ZanColorBrowserContext c;
    // A pick left of the centre gives hue 180, and the ring mark is stored one pixel inward at (9,
    // 90).
    zan_colorbrowser_ring_pick(&c, 10, 90);
    EXPECT_FLOAT_EQ(c.hue, 180);
    EXPECT_EQ(c.ring_x, 9);
    EXPECT_EQ(c.ring_y, 90);
    zan_colorbrowser_ring_pick(&c, 90, 90);  // no direction: kept
    EXPECT_FLOAT_EQ(c.hue, 180);
    zan_colorbrowser_ring_pick(&c, 90, 10);
    EXPECT_FLOAT_EQ(c.hue, 270);
    // Picks outside the triangle are clamped to it. The bottom-left corner is full saturation at
    // lightness 0; the apex is full saturation at lightness 0.5.
    zan_colorbrowser_triangle_pick(&c, 0, 0);  // bottom-left corner: no row width
    EXPECT_EQ(c.tri_x, 50);
    EXPECT_EQ(c.tri_y, 36);
    EXPECT_EQ(c.saturation, 1);
    EXPECT_EQ(c.lightness, 0);
    zan_colorbrowser_triangle_pick(&c, 400, 0);  // clamped to the apex
    EXPECT_EQ(c.tri_x, 158);
    EXPECT_EQ(c.tri_y, 90);
    EXPECT_FLOAT_EQ(c.saturation, 1);
    EXPECT_FLOAT_EQ(c.lightness, 0.5f);
}

}  // namespace
