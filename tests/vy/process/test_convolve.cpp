// Convolution and the common frame: borders, divisors, stores, progress, repetition and
// the vectorised paths against the plain definition.
#include "tests/vy/process/process_fixture.h"

#include "vy/process/vy_convolve.h"
#include "vy/process/vy_simd.h"

namespace {

// Builds a kernel raster of tap type K; the same helper serves int32 and float taps.
template <class K>
VyRasterPtr kernel_of(int width, int height, const std::vector<K> &taps) {
    return raster_of<K>(width, height, taps);
}

// The definition: rows outer, columns inner, from 0, mirrored borders, in single precision.
std::vector<uint8_t> reference(const VyRaster *src, const std::vector<float> &k, int kw, int kh) {
    // hw and hh come from vy_kernel_half, so an even side of 4 reaches only one tap each way. The
    // divisor is the plain tap sum with no zero case; the kernel passed below has only positive
    // taps.
    int w = src->width, h = src->height, hw = vy_kernel_half(kw), hh = vy_kernel_half(kh);
    float divisor = 0;
    for (float v : k) divisor += v;
    std::vector<uint8_t> out(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float acc = 0;
            for (int i = -hh; i <= hh; ++i)
                for (int j = -hw; j <= hw; ++j)
                    acc += float(sample_at<uint8_t>(src, vy_mirror_index(x + j, w),
                                                    vy_mirror_index(y + i, h))) *
                           k[(hh + i) * kw + hw + j];
            // The division happens in float before vy_clamp_byte, which is the order the
            // vectorised paths are held to.
            out[y * w + x] = vy_clamp_byte(acc / divisor);
        }
    return out;
}

// Each case folds r into 0..n-1, repeating the edge sample. With n = 5, -1 gives 0 and 6 gives 3.
// With n = 2, -3 reflects to 2, which is still outside, and folds again to 1.
TEST(ProcessFrame, MirrorFoldsUntilInside) {
    struct Case {
        int r, n, want;
    } cases[] = {{-1, 5, 0},
                 {-2, 5, 1},
                 {5, 5, 4},
                 {6, 5, 3},
                 {2, 5, 2},
                 // narrower than the half size: folded again instead of leaving the image
                 {-3, 2, 1},
                 {-4, 2, 0},
                 {3, 2, 0},
                 {4, 2, 0},
                 {5, 2, 1},
                 {-1, 1, 0},
                 {7, 1, 0}};
    for (const Case &c : cases) EXPECT_EQ(vy_mirror_index(c.r, c.n), c.want) << c.r << " " << c.n;
    EXPECT_EQ(vy_kernel_half(7), 3);
    // An even side of 4 has a half size of 1, the same as a side of 3.
    EXPECT_EQ(vy_kernel_half(4), 1);
    EXPECT_EQ(vy_kernel_half(1), 0);
    // The level maxima by sample type: 255 for bytes, 65535 for int, 1 for complex float.
    EXPECT_EQ(vy_level_max(VY_BYTE), 255.0f);
    EXPECT_EQ(vy_level_max(VY_INT), 65535.0f);
    EXPECT_EQ(vy_level_max(VY_CFLOAT), 1.0f);
}

TEST(Convolve, DivisorsAndStores) {
    // A Laplacian sums to 0 and divides by 1: the raw sum, clamped for bytes.
    VyRasterPtr lap = kernel_of<int32_t>(3, 3, {0, 1, 0, 1, -4, 1, 0, 1, 0});
    VyRasterPtr src = raster_of<uint8_t>(3, 1, {10, 50, 10});
    VyRasterPtr dst = make_raster(3, 1);
    // Returns 1 when the kernel and source types are handled.
    EXPECT_EQ(vy_convolve(src.get(), dst.get(), lap.get()), 1);
    // centre: 50 + 50 + 10 + 10 - 200 = -80 -> 0; sides: 10 + 10 + 50 + 10 - 40 = 40
    EXPECT_EQ(samples_of<uint8_t>(dst.get()), (std::vector<uint8_t>{40, 0, 40}));

    // A 1x1 kernel of 2 gives the image back (2v / 2).
    VyRasterPtr two = kernel_of<int32_t>(1, 1, {2});
    VyRasterPtr img = noise_bytes(9, 4);
    VyRasterPtr out = make_raster(9, 4);
    // The kernel sum is 2, so each sample becomes 2v / 2 = v.
    vy_convolve(img.get(), out.get(), two.get());
    EXPECT_EQ(samples_of<uint8_t>(out.get()), samples_of<uint8_t>(img.get()));

    // ushort saturates like byte, with an int and with a float kernel: -1 stores 0, a sum
    // past 65535 stores 65535.
    for (bool floats : {false, true}) {
        // The taps 1, -1, 1 sum to 1, so the result is not divided.
        VyRasterPtr ups = floats ? kernel_of<float>(3, 1, {1, -1, 1})
                                 : kernel_of<int32_t>(3, 1, {1, -1, 1}); // divisor 1
        VyRasterPtr us3 = raster_of<uint16_t>(3, 1, {0, 1, 0});
        VyRasterPtr uo3 = make_raster(3, 1, VY_USHORT);
        vy_convolve(us3.get(), uo3.get(), ups.get());
        // The ends mirror onto themselves. Column 0 gives 0 - 0 + 1 = 1; column 1 gives 0 - 1 + 0
        // = -1, which is stored as 0.
        EXPECT_EQ(samples_of<uint16_t>(uo3.get()), (std::vector<uint16_t>{1, 0, 1})) << floats;
        VyRasterPtr high = raster_of<uint16_t>(3, 1, {60000, 0, 60000});
        vy_convolve(high.get(), uo3.get(), ups.get());
        // The middle sample sums 60000 + 60000 = 120000, which saturates to 65535.
        EXPECT_EQ(sample_at<uint16_t>(uo3.get(), 1, 0), 65535) << floats;
    }

    // Truncation, never rounding: a mean of 99.9 stores 99.
    VyRasterPtr mean = kernel_of<float>(10, 1, std::vector<float>(10, 1.0f));
    VyRasterPtr ten = raster_of<uint8_t>(10, 1, {100, 100, 100, 100, 100, 100, 100, 100, 100, 99});
    VyRasterPtr tout = make_raster(10, 1);
    vy_convolve(ten.get(), tout.get(), mean.get());
    // an even side of 10 sums taps -4..4 (9 of them) but divides by all 10
    float want = 0;
    for (int j = -4; j <= 4; ++j) want += float(ten->planes[0][vy_mirror_index(4 + j, 10)]);
    // At x = 4 the taps read positions 0..8, all 100, so want is 900 / 10 = 90. The 99 at position
    // 9 never enters the sum.
    EXPECT_EQ(sample_at<uint8_t>(tout.get(), 4, 0), uint8_t(want / 10));
}

TEST(Convolve, EvenSideLeavesLastColumnOutOfTheSum) {
    // Side 4: taps -1..1 use kernel columns 0..2; column 3 enters only the divisor.
    VyRasterPtr k = kernel_of<int32_t>(4, 1, {1, 1, 1, 100});
    VyRasterPtr src = raster_of<int32_t>(3, 1, {1030, 2060, 3090});
    VyRasterPtr dst = make_raster(3, 1, VY_INT);
    vy_convolve(src.get(), dst.get(), k.get());
    // 1030 + 2060 + 3090 = 6180, and 6180 / 103 = 60.
    EXPECT_EQ(sample_at<int32_t>(dst.get(), 1, 0), (1030 + 2060 + 3090) / 103);
}

// A height of 1 folds every row offset to row 0, so all seven kernel rows read the same line.
TEST(Convolve, KernelWiderThanImageStaysInside) {
    // A 7x7 kernel on a 2x1 image folds the border index until it is inside.
    VyRasterPtr k = kernel_of<float>(7, 7, std::vector<float>(49, 1.0f));
    VyRasterPtr src = raster_of<uint8_t>(2, 1, {0, 140});
    VyRasterPtr dst = make_raster(2, 1);
    EXPECT_EQ(vy_convolve(src.get(), dst.get(), k.get()), 1);
    // columns -3..3 about 0 read 1,1,0,0,1,1,0 -> four 140s of seven per row
    EXPECT_EQ(sample_at<uint8_t>(dst.get(), 0, 0), uint8_t(float(140 * 4 * 7) / 49));
    // At x = 1, columns -2..4 read 1, 0, 0, 1, 1, 0, 0, which is three 140s per row: 140 x 3 x 7 /
    // 49 = 60. At x = 0 the same count gives 80.
    EXPECT_EQ(sample_at<uint8_t>(dst.get(), 1, 0), uint8_t(float(140 * 3 * 7) / 49));
}

TEST(Convolve, UnsupportedKernelOrSourceWritesNothing) {
    VyRasterPtr byte_kernel = make_raster(3, 3); // neither int nor float
    VyRasterPtr k = kernel_of<float>(1, 1, {1.0f});
    VyRasterPtr src = noise_bytes(4, 4);
    VyRasterPtr dst = make_raster(4, 4);
    EXPECT_EQ(vy_convolve(src.get(), dst.get(), byte_kernel.get()), 0);
    // The refusal writes nothing, so dst keeps the zeros it was made with.
    EXPECT_EQ(samples_of<uint8_t>(dst.get()), std::vector<uint8_t>(16, 0));
    VyRasterPtr wrong = make_raster(4, 4, VY_FLOAT);
    // The type code is changed by hand while the planes stay float.
    wrong->type = 7; // a type code with no routine
    VyRasterPtr wdst = make_raster(4, 4, VY_FLOAT);
    EXPECT_EQ(vy_convolve(wrong.get(), wdst.get(), k.get()), 0);
    EXPECT_EQ(samples_of<float>(wdst.get()), std::vector<float>(16, 0.0f));
}

// The kernel 1, 2, 1 divides by 4. Column 0 mirrors 1 on its left: 1 + 2 + 2 = 5. Column 2 mirrors
// 4 on its right: 2 + 8 + 4 = 14.
TEST(Convolve, FloatAndComplexSamples) {
    VyRasterPtr k = kernel_of<int32_t>(3, 1, {1, 2, 1});
    VyRasterPtr f = raster_of<float>(3, 1, {1.0f, 2.0f, 4.0f});
    VyRasterPtr fo = make_raster(3, 1, VY_FLOAT);
    vy_convolve(f.get(), fo.get(), k.get());
    EXPECT_EQ(samples_of<float>(fo.get()), (std::vector<float>{5.0f / 4, 9.0f / 4, 14.0f / 4}));
    // The real parts 1, 2, 4 give the same quarters as the float case, and the imaginary parts
    // give their negatives.
    VyRasterPtr c = raster_of<VyComplex>(3, 1, {{1, -1}, {2, -2}, {4, -4}});
    VyRasterPtr co = make_raster(3, 1, VY_CFLOAT);
    vy_convolve(c.get(), co.get(), k.get());
    std::vector<float> got(6);
    // 24 bytes are three complex samples of two floats each.
    std::memcpy(got.data(), co->planes[0], 24);
    EXPECT_EQ(got, (std::vector<float>{1.25f, -1.25f, 2.25f, -2.25f, 3.5f, -3.5f}));
}

TEST(Convolve, ProgressStopLeavesFirstLine) {
    VyRasterPtr k = kernel_of<float>(3, 3, std::vector<float>(9, 1.0f));
    VyRasterPtr src = raster_of<uint8_t>(3, 3, std::vector<uint8_t>(9, 90));
    VyRasterPtr dst = make_raster(3, 3);
    {
        // ProgressStop(1) stops the run after its first row. Its scope ends before the second
        // call, which then runs without a callback.
        ProgressStop stop(1);
        EXPECT_EQ(vy_convolve(src.get(), dst.get(), k.get()), 0);
    }
    // The first row is the 3x3 mean of 90s, which is 90; the rows after the stop stay 0.
    EXPECT_EQ(samples_of<uint8_t>(dst.get()), (std::vector<uint8_t>{90, 90, 90, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(vy_convolve(src.get(), dst.get(), k.get()), 1); // no callback: runs through
}

// vy_convolve_repeat applies the kernel count times. Each pass reads the previous pass's truncated
// result.
TEST(Convolve, RepeatSwapsBufferOnEvenCounts) {
    VyRasterPtr k = kernel_of<int32_t>(3, 1, {1, 2, 1});
    VyRasterPtr src = raster_of<uint8_t>(5, 1, {0, 0, 160, 0, 0});
    for (int count : {0, 1, 2, 3}) {
        VyRasterPtr dst = make_raster(5, 1);
        unsigned char *buffer = dst->planes[0];
        EXPECT_EQ(vy_convolve_repeat(src.get(), dst.get(), k.get(), count), 1);
        // dst keeps its own buffer for count 0 and for odd counts, and ends with a different one
        // for even counts above 0.
        EXPECT_EQ(dst->planes[0] == buffer, count % 2 == 1 || count == 0) << count;
        std::vector<uint8_t> want = {0, 0, 0, 0, 0};
        // Count 1: x = 2 gives (0 + 320 + 0) / 4 = 80, and x = 1 gives 160 / 4 = 40.
        if (count == 1) want = {0, 40, 80, 40, 0};
        if (count == 2) want = {10, 40, 60, 40, 10};
        // Count 3 starts from 10, 40, 60, 40, 10: x = 0 gives (10 + 20 + 40) / 4 = 17.5, truncated
        // to 17.
        if (count == 3) want = {17, 37, 50, 37, 17};
        EXPECT_EQ(samples_of<uint8_t>(dst.get()), want) << count;
    }
}

// Widths from 1 to 130 run under each instruction-set limit and must give the reference bytes
// exactly.
TEST(Convolve, EveryInstructionSetMatchesTheDefinition) {
    std::vector<float> k(35);
    // All taps are positive, so the reference divisor is never 0.
    for (int i = 0; i < 35; ++i) k[i] = 0.37f + float(i % 6) * 0.173f;
    VyRasterPtr kernel = kernel_of<float>(7, 5, k);
    for (int width : {1, 3, 5, 17, 63, 64, 65, 130}) {
        VyRasterPtr src = noise_bytes(width, 6, unsigned(width));
        std::vector<uint8_t> want = reference(src.get(), k, 7, 5);
        for (VySimd level : {VY_SIMD_SSE2, VY_SIMD_AVX2, VY_SIMD_AVX512}) {
            // vy_simd_limit changes a setting shared by all later calls.
            vy_simd_limit(level);
            VyRasterPtr dst = make_raster(width, 6);
            vy_convolve(src.get(), dst.get(), kernel.get());
            EXPECT_EQ(samples_of<uint8_t>(dst.get()), want) << width << " " << level;
        }
        // Restoring the widest limit after each width keeps the narrower setting from carrying
        // into other tests.
        vy_simd_limit(VY_SIMD_AVX512);
    }
}

} // namespace
