// Rendering, the kernel-built filters and the Sobel gradient, with the numbers the
// operations are defined by.
#include "tests/vy/process/process_fixture.h"

#include <cmath>

#include "vy/process/vy_convolve.h"
#include "vy/process/vy_gauss.h"
#include "vy/process/vy_render.h"
#include "vy/process/vy_simd.h"
#include "vy/process/vy_sobel.h"

namespace {

// The values match exp(-r^2 / (2 s^2)) with 1 at the centre. With s = 1, distance 1 gives 0.6065,
// distance 2 gives 0.1353 and distance 3 gives 0.0111.
TEST(Render, GaussianKernelValues) {
    VyRasterPtr k = make_raster(7, 7, VY_FLOAT);
    EXPECT_EQ(vy_pattern_gauss(k.get(), 1.0f), 1);
    EXPECT_EQ(sample_at<float>(k.get(), 3, 3), 1.0f);
    EXPECT_NEAR(sample_at<float>(k.get(), 4, 3), 0.6065f, 1e-4);
    EXPECT_NEAR(sample_at<float>(k.get(), 3, 1), 0.1353f, 1e-4);
    EXPECT_NEAR(sample_at<float>(k.get(), 0, 3), 0.0111f, 1e-4);
    float sum = 0;
    for (float v : samples_of<float>(k.get())) sum += v;
    // The taps are not scaled to sum to 1: the 49 of them add up to 6.2798.
    EXPECT_NEAR(sum, 6.2798f, 1e-4);
    // a side of 6 centres the bell on (3, 3): the first line lies farther than the last
    VyRasterPtr six = make_raster(6, 6, VY_FLOAT);
    vy_pattern_gauss(six.get(), 1.0f);
    EXPECT_EQ(sample_at<float>(six.get(), 3, 3), 1.0f);
    // Row 0 of the side-6 kernel lies 3 rows from the centre, like row 0 of the 7x7 one. Row 5
    // lies 2 rows away in both.
    EXPECT_EQ(sample_at<float>(six.get(), 3, 0), sample_at<float>(k.get(), 3, 0));
    EXPECT_EQ(sample_at<float>(six.get(), 3, 5), sample_at<float>(k.get(), 3, 5));
    // no deviation, no bell: refused, nothing written
    EXPECT_EQ(vy_pattern_gauss(six.get(), 0.0f), 0);
    // The refused call leaves the centre's 1 from the earlier call.
    EXPECT_EQ(sample_at<float>(six.get(), 3, 3), 1.0f);
}

TEST(Render, PatternsAndStores) {
    VyRasterPtr b = make_raster(9, 9);
    // With steps of 4 on a 9x9 byte image, the samples with both coordinates in 0, 4, 8 get 255,
    // nine of them.
    vy_pattern_grid(b.get(), 4, 4);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(sample_at<uint8_t>(b.get(), x, y), x % 4 == 0 && y % 4 == 0 ? 255 : 0);
    vy_pattern_grid(b.get(), 0, 4); // a zero step lights only the centre column
    EXPECT_EQ(sample_at<uint8_t>(b.get(), 4, 0), 255);
    EXPECT_EQ(sample_at<uint8_t>(b.get(), 0, 0), 0);

    VyRasterPtr ramp = make_raster(10, 1);
    // From column 2 to column 7 in five steps of 255 / 5 = 51; the columns outside stay 0.
    vy_pattern_ramp(ramp.get(), 2, 7, 0);
    EXPECT_EQ(samples_of<uint8_t>(ramp.get()),
              (std::vector<uint8_t>{0, 0, 0, 51, 102, 153, 204, 255, 0, 0}));

    // byte cosine spans 0..255; int cosine keeps its negative half
    VyRasterPtr c = make_raster(8, 1);
    // Over a period of 8 the byte cosine is 0 at x = 0 and 255 at x = 4.
    vy_pattern_cosine(c.get(), 8, 0);
    EXPECT_EQ(sample_at<uint8_t>(c.get(), 4, 0), 255);
    EXPECT_EQ(sample_at<uint8_t>(c.get(), 0, 0), 0);
    VyRasterPtr ci = make_raster(8, 1, VY_INT);
    vy_pattern_cosine(ci.get(), 8, 0);
    EXPECT_EQ(sample_at<int32_t>(ci.get(), 0, 0), -32767);
    VyRasterPtr cu = make_raster(8, 1, VY_USHORT);
    vy_pattern_cosine(cu.get(), 8, 0);
    // The ushort raster stores uint16(-32767), which is 32769.
    EXPECT_EQ(sample_at<uint16_t>(cu.get(), 0, 0), uint16_t(-32767));

    float values[3] = {7.9f, 300.0f, -1.0f};
    VyRasterPtr rgb = make_raster(2, 1, VY_BYTE, VY_RGB);
    // The three values go one per plane. 7.9 truncates to 7, 300 becomes 44 and -1 becomes 255
    // (both modulo 256), each written to both samples of its plane.
    vy_fill_constant(rgb.get(), values);
    EXPECT_EQ(samples_of<uint8_t>(rgb.get()), (std::vector<uint8_t>{7, 7, 44, 44, 255, 255}));

    VyRasterPtr z = make_raster(2, 2, VY_CFLOAT);
    // vy_pattern_box refuses a complex float raster and returns 0.
    EXPECT_EQ(vy_pattern_box(z.get(), 1, 1), 0);
}

TEST(Render, Noise) {
    VyRasterPtr src = noise_bytes(32, 32);
    VyRasterPtr dst = make_raster(32, 32);
    // Speckle of strength 0 returns the source unchanged.
    EXPECT_EQ(vy_noise_speckle(src.get(), dst.get(), 0.0f), 1);
    EXPECT_EQ(samples_of<uint8_t>(dst.get()), samples_of<uint8_t>(src.get()));
    // noise on a byte image is clamped; on an int image it is not
    VyRasterPtr white = raster_of<uint8_t>(16, 16, std::vector<uint8_t>(256, 250));
    VyRasterPtr wd = make_raster(16, 16);
    // The test expects every 250 plus noise to end at 255 in the byte destination.
    vy_noise_gauss(white.get(), wd.get(), 100.0f, 1.0f);
    for (uint8_t v : samples_of<uint8_t>(wd.get())) EXPECT_EQ(v, 255);
    VyRasterPtr wi = raster_of<int32_t>(4, 4, std::vector<int32_t>(16, 250));
    VyRasterPtr wo = make_raster(4, 4, VY_INT);
    vy_noise_uniform(wi.get(), wo.get(), -1000.0f, 0.0f);
    // Every sample becomes 250 - 1000 = -750, kept negative in the int destination.
    for (int32_t v : samples_of<int32_t>(wo.get())) EXPECT_EQ(v, -750);
    VyRasterPtr r = make_raster(64, 64, VY_USHORT);
    vy_noise_random(r.get());
    int top = 0;
    for (uint16_t v : samples_of<uint16_t>(r.get())) top = std::max<int>(top, v);
    // Over 4096 samples the largest must pass 60000.
    EXPECT_GT(top, 60000); // the generator spans 0..32767, scaled to 65535
}

TEST(Gauss, SizesAndCounts) {
    struct Case {
        float s;
        int side, passes;
    } cases[] = {{0.5f, 5, 0}, {1, 7, 2}, {1.5f, 11, 4}, {2, 15, 7}, {3, 21, 16}};
    for (const Case &c : cases) {
        // The table fixes both the kernel side and the pass count for each deviation; 0.5 gives no
        // fast pass at all.
        EXPECT_EQ(vy_gauss_size(c.s), c.side) << c.s;
        EXPECT_EQ(vy_gauss_fast_count(c.s), c.passes) << c.s;
    }
}

TEST(Gauss, ConstantImagesTruncate) {
    struct Case {
        uint8_t in, out;
    } cases[] = {{255, 254}, {100, 99}, {0, 0}, {1, 1}, {128, 128}};
    for (const Case &c : cases) {
        // A constant 12x10 image blurred with s = 1.
        VyRasterPtr src = raster_of<uint8_t>(12, 10, std::vector<uint8_t>(120, c.in));
        VyRasterPtr dst = make_raster(12, 10);
        EXPECT_EQ(vy_gauss_blur(src.get(), dst.get(), 1.0f), 1);
        // The result is truncated: 255 and 100 come back one level lower, while 0, 1 and 128 stay
        // as they were.
        EXPECT_EQ(samples_of<uint8_t>(dst.get()), std::vector<uint8_t>(120, c.out)) << int(c.in);
    }
    VyRasterPtr src = noise_bytes(8, 8);
    VyRasterPtr dst = make_raster(8, 8);
    EXPECT_EQ(vy_gauss_blur(src.get(), dst.get(), 0.0f), 0); // no deviation: refused
    EXPECT_EQ(vy_gauss_blur(src.get(), dst.get(), -1.0f), 0);
    // Both refusals leave dst as it was made, all zeros.
    EXPECT_EQ(samples_of<uint8_t>(dst.get()), std::vector<uint8_t>(64, 0));
}

TEST(Gauss, FastAndMean) {
    VyRasterPtr src = noise_bytes(10, 10);
    VyRasterPtr dst = make_raster(10, 10);
    // s = 0.5 has 0 passes in the table above. The call still returns 1 and dst stays 0.
    EXPECT_EQ(vy_gauss_fast(src.get(), dst.get(), 0.5f), 1); // no pass: untouched
    EXPECT_EQ(samples_of<uint8_t>(dst.get()), std::vector<uint8_t>(100, 0));
    EXPECT_EQ(vy_gauss_fast(src.get(), dst.get(), 1.0f), 1);
    EXPECT_NE(samples_of<uint8_t>(dst.get()), std::vector<uint8_t>(100, 0));

    // n = 5: a disc of 21 taps; one bright sample spreads 210 / 21 over the disc
    VyRasterPtr dot = make_raster(9, 9);
    // One sample of 210 in the middle of a 9x9 zero image.
    dot->planes[0][4 * 9 + 4] = 210;
    VyRasterPtr out = make_raster(9, 9);
    EXPECT_EQ(vy_mean_filter(dot.get(), out.get(), 5), 1);
    int lit = 0;
    for (uint8_t v : samples_of<uint8_t>(out.get())) {
        // Every output is either 0 or 10, and the count below checks that exactly the 21 disc
        // positions got 10.
        EXPECT_TRUE(v == 0 || v == 10);
        lit += v == 10;
    }
    EXPECT_EQ(lit, 21);
    // A side of 4 is even and returns 0.
    EXPECT_EQ(vy_mean_filter(dot.get(), out.get(), 4), 0); // even sides are refused
}

TEST(Gauss, LaplacianIsNegativeOnTheBrightSide) {
    // A vertical edge: dark left half, bright right half.
    std::vector<uint8_t> edge(20 * 9);
    // Columns 10..19 are 200 and columns 0..9 are 20, a step of 180 between columns 9 and 10.
    for (int i = 0; i < 180; ++i) edge[i] = i % 20 >= 10 ? 200 : 20;
    VyRasterPtr src = raster_of<uint8_t>(20, 9, edge);
    VyRasterPtr dst = make_raster(20, 9, VY_INT);
    EXPECT_EQ(vy_log_filter(src.get(), dst.get(), 1.0f), 1);
    // Column 10 is the first bright column and column 9 the last dark one, both on the middle row
    // 4.
    int bright = sample_at<int32_t>(dst.get(), 10, 4), dark = sample_at<int32_t>(dst.get(), 9, 4);
    EXPECT_LT(bright, 0);
    EXPECT_GT(dark, 0);
    // unscaled: about the step times the kernel's weight across the edge, not 40 times more
    EXPECT_LT(std::abs(bright), 180 * 4);
    // The test expects column 2, on the dark side, to come out as 0.
    EXPECT_EQ(sample_at<int32_t>(dst.get(), 2, 4), 0); // flat regions give 0
}

TEST(Gauss, DifferencesOfGaussians) {
    VyRasterPtr src = noise_bytes(16, 16);
    VyRasterPtr dst = make_raster(16, 16);
    VyRasterPtr blur1 = make_raster(16, 16), blur2 = make_raster(16, 16);
    // Returns 1 for a byte source.
    EXPECT_EQ(vy_dog_filter(src.get(), dst.get(), 1.0f, 2.0f), 1);
    // both blurs use 15x15 kernels; the byte difference wraps modulo 256
    VyRasterPtr g1 = make_raster(15, 15, VY_FLOAT), g2 = make_raster(15, 15, VY_FLOAT);
    vy_pattern_gauss(g1.get(), 1.0f);
    vy_pattern_gauss(g2.get(), 2.0f);
    vy_convolve(src.get(), blur1.get(), g1.get());
    vy_convolve(src.get(), blur2.get(), g2.get());
    std::vector<uint8_t> want(256);
    // The expected byte is blur2 - blur1, with the sigma-2 blur first, wrapped modulo 256.
    for (int i = 0; i < 256; ++i) want[i] = uint8_t(blur2->planes[0][i] - blur1->planes[0][i]);
    EXPECT_EQ(samples_of<uint8_t>(dst.get()), want);
    EXPECT_EQ(vy_dog_fast(src.get(), dst.get(), 1.0f, 1.0f), 1);
    // Equal deviations give equal blurs, so every difference is 0.
    EXPECT_EQ(samples_of<uint8_t>(dst.get()), std::vector<uint8_t>(256, 0));
}

TEST(Sobel, EdgesAndBorders) {
    // vertical step 0 -> 255: gx = 1020 beside it, clamped to 255; the border keeps its 9s
    std::vector<uint8_t> step(6 * 5);
    // Columns 3..5 are 255 and columns 0..2 are 0.
    for (int i = 0; i < 30; ++i) step[i] = i % 6 >= 3 ? 255 : 0;
    VyRasterPtr src = raster_of<uint8_t>(6, 5, step);
    VyRasterPtr dst = raster_of<uint8_t>(6, 5, std::vector<uint8_t>(30, 9));
    // Only rows 1..3 and columns 1..4 are written; the 9s elsewhere mark untouched samples.
    EXPECT_EQ(vy_sobel(src.get(), dst.get()), 1);
    // Column 1 sees 0 on both sides and stores 0. Columns 2 and 3 each have the whole step between
    // their neighbours and store 255.
    std::vector<uint8_t> want = {9,   9, 9, 9, 9, 9,   9,   0, 255, 255, 0, 9, 9, 0, 255,
                                 255, 0, 9, 9, 0, 255, 255, 0, 9,   9,   9, 9, 9, 9, 9};
    EXPECT_EQ(samples_of<uint8_t>(dst.get()), want);

    // a step of 10 gives 40; a diagonal step of 10 gives sqrt(30^2 + 30^2) = 42.43 -> 42
    VyRasterPtr ten = raster_of<uint8_t>(3, 3, {0, 0, 10, 0, 0, 10, 0, 0, 10});
    VyRasterPtr diag = raster_of<uint8_t>(3, 3, {0, 0, 0, 0, 0, 10, 0, 10, 10});
    VyRasterPtr out = make_raster(3, 3);
    vy_sobel(ten.get(), out.get());
    EXPECT_EQ(sample_at<uint8_t>(out.get(), 1, 1), 40);
    // gx is the right column, 0 + 2 x 10 + 10 = 30, minus a left column of 0. gy takes the same 30
    // from the bottom row, and the root of 1800 truncates to 42.
    vy_sobel(diag.get(), out.get());
    EXPECT_EQ(sample_at<uint8_t>(out.get(), 1, 1), 42);

    // a 2x2 image is left alone and still counts as done; cfloat has no routine
    VyRasterPtr small = raster_of<uint8_t>(2, 2, {1, 2, 3, 4});
    VyRasterPtr sd = raster_of<uint8_t>(2, 2, {5, 5, 5, 5});
    // A 2x2 image has no interior sample, so sd keeps its 5s while the call returns 1.
    EXPECT_EQ(vy_sobel(small.get(), sd.get()), 1);
    EXPECT_EQ(samples_of<uint8_t>(sd.get()), std::vector<uint8_t>(4, 5));
    VyRasterPtr cf = make_raster(3, 3, VY_CFLOAT), cd = make_raster(3, 3, VY_CFLOAT);
    // The complex float source returns 0.
    EXPECT_EQ(vy_sobel(cf.get(), cd.get()), 0);
}

TEST(Sobel, WideTypesAndFloat) {
    VyRasterPtr us = raster_of<uint16_t>(3, 3, {0, 0, 60000, 0, 0, 60000, 0, 0, 60000});
    VyRasterPtr uo = make_raster(3, 3, VY_USHORT);
    vy_sobel(us.get(), uo.get());
    // gx = 4 x 60000 = 240000, which saturates to 65535.
    EXPECT_EQ(sample_at<uint16_t>(uo.get(), 1, 1), 65535); // 240000 saturates
    VyRasterPtr in = raster_of<int32_t>(3, 3, {0, 0, 100000, 0, 0, 100000, 0, 0, 100000});
    VyRasterPtr io = make_raster(3, 3, VY_INT);
    vy_sobel(in.get(), io.get()); // gx^2 = 1.6e11 does not fit 32 bits: formed exactly
    // gx = 4 x 100000 = 400000 and gy = 0, so the magnitude is exactly 400000.
    EXPECT_EQ(sample_at<int32_t>(io.get(), 1, 1), 400000);
    VyRasterPtr f = raster_of<float>(3, 3, {0, 0, 0.5f, 0, 0, 0.5f, 0, 0, 0.5f});
    VyRasterPtr fo = make_raster(3, 3, VY_FLOAT);
    vy_sobel(f.get(), fo.get());
    // 0.5 x 4 = 2.
    EXPECT_EQ(sample_at<float>(fo.get(), 1, 1), 2.0f);
}

TEST(Sobel, EveryInstructionSetAgrees) {
    VyRasterPtr src = noise_bytes(67, 9, 3);
    std::vector<std::vector<uint8_t>> results;
    for (VySimd level : {VY_SIMD_SSE2, VY_SIMD_AVX2, VY_SIMD_AVX512}) {
        // Each level limits the dispatch for the call that follows. The three results are compared
        // with each other and then with the definition.
        vy_simd_limit(level);
        VyRasterPtr dst = make_raster(67, 9);
        vy_sobel(src.get(), dst.get());
        results.push_back(samples_of<uint8_t>(dst.get()));
    }
    // Restores the widest level so later tests are not held to a narrower one.
    vy_simd_limit(VY_SIMD_AVX512);
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], results[2]);
    // and the definition, with the double root
    for (int y = 1; y < 8; ++y)
        for (int x = 1; x < 66; ++x) {
            auto s = [&](int dx, int dy) {
                return int(sample_at<uint8_t>(src.get(), x + dx, y + dy));
            };
            int gx = s(1, -1) + 2 * s(1, 0) + s(1, 1) - s(-1, -1) - 2 * s(-1, 0) - s(-1, 1);
            int gy = s(-1, 1) + 2 * s(0, 1) + s(1, 1) - s(-1, -1) - 2 * s(0, -1) - s(1, -1);
            // Only interior rows 1..7 and columns 1..65 are checked. Byte gx and gy fit in int,
            // and the root is taken in double, truncated and capped at 255.
            int want = std::min(255, int(std::sqrt(double(gx * gx + gy * gy))));
            ASSERT_EQ(results[0][y * 67 + x], want) << x << " " << y;
        }
}

} // namespace
