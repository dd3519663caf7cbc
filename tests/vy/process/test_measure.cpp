// Histograms, statistics, tone operations and sample arithmetic.
#include "tests/vy/process/process_fixture.h"

#include <cmath>

#include "vy/process/vy_arith.h"
#include "vy/process/vy_stats.h"
#include "vy/process/vy_tone.h"

namespace {

TEST(Stats, HistogramsAndColours) {
    uint32_t h[256];
    const uint8_t s[4] = {0, 0, 1, 255};
    // With the last argument 0, each bin counts its own samples: two zeros, one 1 and one 255.
    vy_histo_byte(s, 4, h, 0);
    EXPECT_EQ(h[0], 2u);
    EXPECT_EQ(h[1], 1u);
    EXPECT_EQ(h[255], 1u);
    // With the last argument 1, the counts become a running sum: bin 1 holds 2 + 1 = 3, bins 2 to
    // 254 stay at 3, and bin 255 reaches all 4 samples.
    vy_histo_byte(s, 4, h, 1);
    EXPECT_EQ(h[0], 2u);
    EXPECT_EQ(h[1], 3u);
    EXPECT_EQ(h[128], 3u);
    EXPECT_EQ(h[255], 4u);
    // A ushort histogram needs 65536 bins, so the top value 65535 lands in the last one.
    std::vector<uint32_t> hu(65536);
    const uint16_t u[2] = {65535, 3};
    vy_histo_ushort(u, 2, hu.data(), 0);
    EXPECT_EQ(hu[65535], 1u);

    // Planar RGB: plane 0 is {255, 255} and planes 1 and 2 are {0, 255}, so the two pixels are
    // pure red and white.
    VyRasterPtr red = raster_of<uint8_t>(2, 1, {255, 255, 0, 255, 0, 255}, VY_RGB);
    // Red weighs 76 of 255 in grey, which fits the 0.299 luma weight (0.299 × 255 ≈ 76.2); white
    // stays 255.
    vy_histo_gray(red.get(), h, 0);
    EXPECT_EQ(h[76], 1u);
    EXPECT_EQ(h[255], 1u);
    // A mapped raster goes through its palette, with entry 0 red and entry 1 white, so its
    // histogram matches the RGB one above.
    VyRasterPtr map = raster_of<uint8_t>(2, 1, {0, 1}, VY_MAP);
    map->palette[0] = 0xFF0000;
    map->palette[1] = 0xFFFFFF;
    vy_histo_gray(map.get(), h, 0);
    EXPECT_EQ(h[76], 1u);
    EXPECT_EQ(h[255], 1u);

    // The distinct grey levels are 0, 7 and 255.
    EXPECT_EQ(vy_colour_count(raster_of<uint8_t>(2, 2, {0, 0, 7, 255}).get()), 3);
    // Pixels are read across the planes: (1,9,5) twice, then (2,9,6) and (3,9,7), which makes
    // three colours.
    EXPECT_EQ(vy_colour_count(
                  raster_of<uint8_t>(4, 1, {1, 1, 2, 3, 9, 9, 9, 9, 5, 5, 6, 7}, VY_RGB).get()),
              3);
    // grey with alpha has no third plane: its grey levels are counted
    EXPECT_EQ(vy_colour_count(raster_of<uint8_t>(2, 1, {4, 5, 0, 0}, VY_GRAY | VY_ALPHA).get()), 2);
}

TEST(Stats, RecordsMediansModes) {
    VyStats st;
    const uint8_t s[4] = {1, 2, 3, 4};
    // The deviation divides by n − 1: the squared distances from 2.5 sum to 5, 5 / 3 ≈ 1.667, and
    // its root is ≈ 1.2910; positive counts the samples above zero.
    vy_stats_compute(s, 4, &st);
    EXPECT_EQ(st.maximum, 4);
    EXPECT_EQ(st.minimum, 1);
    EXPECT_EQ(st.positive, 4);
    EXPECT_EQ(st.zero, 0);
    EXPECT_EQ(st.mean, 2.5f);
    EXPECT_NEAR(st.deviation, 1.2910f, 1e-4);
    const int32_t one[1] = {-7};
    vy_stats_compute(one, 1, &st); // one sample: no spread, not NaN
    EXPECT_EQ(st.deviation, 0.0f);
    EXPECT_EQ(st.negative, 1);
    // Three equal floats must give a deviation of exactly 0, with no rounding residue.
    const float flat[3] = {0.1f, 0.1f, 0.1f};
    vy_stats_compute(flat, 3, &st);
    EXPECT_EQ(st.deviation, 0.0f);
    // A count of zero still fills the record, with a maximum of 0.
    vy_stats_compute(s, 0, &st);
    EXPECT_EQ(st.maximum, 0.0f);

    int med[3], mode[3];
    // With four samples, the median is the upper of the two middle ones, 30; when no level
    // repeats, the mode comes back as −1.
    vy_histo_median_mode(raster_of<uint8_t>(4, 1, {10, 20, 30, 40}).get(), med, mode);
    EXPECT_EQ(med[0], 30);
    EXPECT_EQ(mode[0], -1);
    // The level 1 occurs twice, so it is the mode.
    vy_histo_median_mode(raster_of<uint8_t>(3, 1, {1, 1, 2}).get(), med, mode);
    EXPECT_EQ(mode[0], 1);
    // The median can reach the top bin, 255.
    vy_histo_median_mode(raster_of<uint8_t>(1, 1, {255}).get(), med, mode);
    EXPECT_EQ(med[0], 255);

    VyStats hs[1];
    // These statistics run over the bin counts, not over the samples: levels 5 and 9 make the only
    // two non-empty bins.
    vy_histo_stats(raster_of<uint8_t>(3, 1, {5, 5, 9}).get(), hs);
    EXPECT_EQ(hs[0].maximum, 2); // the largest bin
    EXPECT_EQ(hs[0].positive, 2);
}

TEST(Stats, SnrAndRms) {
    VyRasterPtr a = raster_of<uint8_t>(4, 1, {0, 10, 0, 10}),
                b = raster_of<uint8_t>(4, 1, {0, 1, 0, 1});
    VyRasterPtr c = raster_of<uint8_t>(4, 1, {2, 12, 2, 12}),
                flat = raster_of<uint8_t>(4, 1, {3, 3, 3, 3});
    // The expectations fit 10·log10 of the ratio of the images' variances: a has 25 and b has
    // 0.25, so the result is 20 dB.
    EXPECT_NEAR(vy_snr_db(a.get(), b.get()), 20.0f, 1e-4);
    // c is a shifted up by 2, so it has the same variance and gives 0 dB.
    EXPECT_EQ(vy_snr_db(a.get(), c.get()), 0.0f);
    // A flat second image has no variance, and the result is 0 rather than an infinite ratio.
    EXPECT_EQ(vy_snr_db(a.get(), flat.get()), 0.0f);
    EXPECT_EQ(vy_rms_diff(a.get(), a.get()), 0.0f);
    // Every sample differs by 2, so the root mean square is 2.
    EXPECT_EQ(vy_rms_diff(a.get(), c.get()), 2.0f);
    VyRasterPtr rgb1 = raster_of<uint8_t>(1, 1, {1, 1, 1}, VY_RGB),
                rgb2 = raster_of<uint8_t>(1, 1, {4, 4, 4}, VY_RGB);
    EXPECT_EQ(vy_rms_diff(rgb1.get(), rgb2.get()), 3.0f); // each of the three samples once
}

TEST(Tone, Table) {
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = uint8_t(i);
    VyRasterPtr src = raster_of<uint8_t>(256, 1, all);
    VyRasterPtr dst = make_raster(256, 1);
    // Invert sends the two ends of the byte range to each other.
    vy_tone_map(src.get(), dst.get(), VY_TONE_INVERT, nullptr);
    EXPECT_EQ(sample_at<uint8_t>(dst.get(), 0, 0), 255);
    EXPECT_EQ(sample_at<uint8_t>(dst.get(), 255, 0), 0);
    EXPECT_EQ(sample_at<uint8_t>(dst.get(), 43, 0), 211);
    float one[3] = {1, 0, 0};
    // A gamma of 1 leaves every level as it was; so do zero brightness and contrast, and a
    // solarize level of 0.
    vy_tone_map(src.get(), dst.get(), VY_TONE_GAMMA, one);
    EXPECT_EQ(samples_of<uint8_t>(dst.get()), all);
    float none[3] = {0, 0, 0};
    vy_tone_map(src.get(), dst.get(), VY_TONE_BRIGHTNESS_CONTRAST, none);
    EXPECT_EQ(samples_of<uint8_t>(dst.get()), all);
    vy_tone_map(src.get(), dst.get(), VY_TONE_SOLARIZE, none);
    EXPECT_EQ(samples_of<uint8_t>(dst.get()), all);
    float full[3] = {100, 0, 0};
    // Solarize at 100 sends every level to 0.
    vy_tone_map(src.get(), dst.get(), VY_TONE_SOLARIZE, full);
    EXPECT_EQ(samples_of<uint8_t>(dst.get()), std::vector<uint8_t>(256, 0));
    // The expectations fit a division by 255 that is stored back in a byte: only 255 reaches 1,
    // and 254 truncates to 0.
    vy_tone_map(src.get(), dst.get(), VY_TONE_NORMALIZE, nullptr);
    EXPECT_EQ(sample_at<uint8_t>(dst.get(), 254, 0), 0);
    EXPECT_EQ(sample_at<uint8_t>(dst.get(), 255, 0), 1);
    float slice[3] = {200, 100, 1};
    // The window is given reversed; the call sorts it in place to 100..200 and marks levels inside
    // it, both ends included, with 255.
    vy_tone_map(src.get(), dst.get(), VY_TONE_SLICE, slice);
    EXPECT_EQ(slice[0], 100);
    EXPECT_EQ(slice[1], 200);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(sample_at<uint8_t>(dst.get(), i, 0), i >= 100 && i <= 200 ? 255 : 0);
    float crop[3] = {50.7f, 80.2f, 0};
    // Crop clamps each level into the window, whose float bounds act as 50 and 80.
    vy_tone_map(src.get(), dst.get(), VY_TONE_CROP, crop);
    EXPECT_EQ(sample_at<uint8_t>(dst.get(), 10, 0), 50);
    EXPECT_EQ(sample_at<uint8_t>(dst.get(), 90, 0), 80);
    float expand[3] = {100, 100, 0}; // a window of no width: a step at its edge
    vy_tone_map(src.get(), dst.get(), VY_TONE_EXPAND, expand);
    EXPECT_EQ(sample_at<uint8_t>(dst.get(), 100, 0), 0);
    EXPECT_EQ(sample_at<uint8_t>(dst.get(), 101, 0), 255);

    // cfloat and unknown codes leave the destination alone; codes with parameters need them
    VyRasterPtr mark = raster_of<uint8_t>(256, 1, std::vector<uint8_t>(256, 7));
    // The codes −1 and 11 lie outside those used above.
    for (int code : {-1, 11, int(VY_TONE_GAMMA)}) vy_tone_map(src.get(), mark.get(), code, nullptr);
    EXPECT_EQ(samples_of<uint8_t>(mark.get()), std::vector<uint8_t>(256, 7));
}

TEST(Tone, RangesOfWiderTypes) {
    VyRasterPtr us = raster_of<uint16_t>(3, 1, {100, 600, 1100});
    VyRasterPtr ud = make_raster(3, 1, VY_USHORT);
    // Here invert works over the image's own range, 100..1100, so each sample becomes 100 + 1100 −
    // x.
    vy_tone_map(us.get(), ud.get(), VY_TONE_INVERT, nullptr);
    EXPECT_EQ(samples_of<uint16_t>(ud.get()), (std::vector<uint16_t>{1100, 600, 100}));
    VyRasterPtr five = raster_of<float>(2, 1, {5, 5});
    VyRasterPtr fd = make_raster(2, 1, VY_FLOAT);
    // A flat image has its range widened to one either side of its value, and shifting that range
    // to start at 0 gives 5 − 4 = 1.
    vy_tone_map(five.get(), fd.get(), VY_TONE_ZERO_START, nullptr);
    EXPECT_EQ(sample_at<float>(fd.get(), 0, 0), 1.0f); // range 4..6
    VyRasterPtr zero = raster_of<float>(2, 1, {0, 0});
    float window[3] = {-5, 5, 1};
    // The requested window −5..5 is clamped to the image's range and written back into the array.
    vy_tone_map(zero.get(), fd.get(), VY_TONE_SLICE, window);
    EXPECT_EQ(window[0], 0.0f); // range 0..1
    EXPECT_EQ(window[1], 1.0f);
    EXPECT_EQ(sample_at<float>(fd.get(), 0, 0), 1.0f);
    VyRasterPtr unit = raster_of<float>(2, 1, {0.25f, 0.5f});
    // Floats come back unchanged, which fits the same full-scale division, here with 1 as the
    // float scale.
    vy_tone_map(unit.get(), fd.get(), VY_TONE_NORMALIZE, nullptr);
    EXPECT_EQ(samples_of<float>(fd.get()), (std::vector<float>{0.25f, 0.5f}));

    VyRasterPtr f = raster_of<float>(4, 1, {-1, 0.5f, 2, NAN});
    VyRasterPtr b = make_raster(4, 1);
    // Floats are clamped to 0..1 and scaled by 255 with truncation: 0.5 gives 127.5, stored as
    // 127, and NaN gives 0.
    vy_float_to_byte(f.get(), b.get());
    EXPECT_EQ(samples_of<uint8_t>(b.get()), (std::vector<uint8_t>{0, 127, 255, 0}));
    VyRasterPtr i = raster_of<int32_t>(3, 1, {-4, 77, 300});
    // Integers are clamped to 0..255, not rescaled, so 77 stays 77.
    vy_range_to_byte(i.get(), b.get());
    EXPECT_EQ(sample_at<uint8_t>(b.get(), 0, 0), 0);
    EXPECT_EQ(sample_at<uint8_t>(b.get(), 1, 0), 77);
    EXPECT_EQ(sample_at<uint8_t>(b.get(), 2, 0), 255);
}

TEST(Tone, Negate) {
    VyRasterPtr map = raster_of<uint8_t>(2, 1, {0, 1}, VY_MAP);
    map->palette[0] = 0x102030;
    VyRasterPtr md = make_raster(2, 1, VY_BYTE, VY_MAP);
    // Negating a mapped raster turns each palette channel into 255 minus itself (0x10 becomes
    // 0xEF) and keeps the indices.
    vy_raster_negate(map.get(), md.get());
    EXPECT_EQ(md->palette[0], 0xEFDFCFu);
    EXPECT_EQ(samples_of<uint8_t>(md.get()), (std::vector<uint8_t>{0, 1}));
    VyRasterPtr bin = raster_of<uint8_t>(3, 1, {0, 1, 5}, VY_BINARY);
    VyRasterPtr bd = make_raster(3, 1, VY_BYTE, VY_BINARY);
    // Binary samples flip as set or unset: 0 becomes 1, and 1 and 5 both count as set and become
    // 0.
    vy_raster_negate(bin.get(), bd.get());
    EXPECT_EQ(samples_of<uint8_t>(bd.get()), (std::vector<uint8_t>{1, 0, 0}));
}

TEST(Arith, ConversionsAndDifferences) {
    VyRasterPtr us = raster_of<uint16_t>(1, 1, {300});
    VyRasterPtr b = make_raster(1, 1);
    // Narrowing wraps: 300 mod 256 = 44, and −1 likewise becomes 65535 in a ushort.
    vy_unary_op(us.get(), b.get(), 0);
    EXPECT_EQ(sample_at<uint8_t>(b.get(), 0, 0), 44);
    VyRasterPtr in = raster_of<int32_t>(1, 1, {-1});
    VyRasterPtr u = make_raster(1, 1, VY_USHORT);
    vy_unary_op(in.get(), u.get(), 0);
    EXPECT_EQ(sample_at<uint16_t>(u.get(), 0, 0), 65535);
    VyRasterPtr ten = raster_of<uint16_t>(1, 1, {10});
    VyRasterPtr f = make_raster(1, 1, VY_FLOAT);
    // √10 ≈ 3.16 is cut to 3 before the float destination receives it.
    vy_unary_op(ten.get(), f.get(), 6);
    EXPECT_EQ(sample_at<float>(f.get(), 0, 0), 3.0f); // the root in the source's type
    VyRasterPtr one = raster_of<uint8_t>(1, 1, {1});
    vy_unary_op(one.get(), b.get(), 2);
    EXPECT_EQ(sample_at<uint8_t>(b.get(), 0, 0), 255);

    VyRasterPtr a = raster_of<uint8_t>(2, 1, {10, 30}), c = raster_of<uint8_t>(2, 1, {30, 10});
    VyRasterPtr d = make_raster(2, 1);
    vy_binary_op(a.get(), c.get(), d.get(), 1); // second minus first
    // 30 − 10 = 20, and 10 − 30 = −20, which wraps to 236 in a byte.
    EXPECT_EQ(samples_of<uint8_t>(d.get()), (std::vector<uint8_t>{20, 236}));
    VyRasterPtr w = make_raster(2, 1, VY_USHORT);
    VyRasterPtr big = raster_of<uint8_t>(2, 1, {200, 200}),
                hundred = raster_of<uint8_t>(2, 1, {100, 100});
    // A ushort destination holds 200 + 100 = 300 without wrapping, so the sum is not cut to byte
    // width.
    vy_binary_op(big.get(), hundred.get(), w.get(), 0);
    EXPECT_EQ(sample_at<uint16_t>(w.get(), 0, 0), 300);
    // Op 1 with a constant also subtracts the sample from the constant: 255 − 10 and 255 − 30.
    vy_const_op(a.get(), 255.0f, d.get(), 1);
    EXPECT_EQ(samples_of<uint8_t>(d.get()), (std::vector<uint8_t>{245, 225}));
    VyRasterPtr ci = raster_of<VyComplex>(1, 1, {{1, 5}}),
                cj = raster_of<VyComplex>(1, 1, {{2, 3}});
    VyRasterPtr cd = make_raster(1, 1, VY_CFLOAT);
    vy_binary_op(ci.get(), cj.get(), cd.get(), 6);
    EXPECT_EQ(sample_at<VyComplex>(cd.get(), 0, 0).re, 2.0f);
    VyRasterPtr zero = raster_of<int32_t>(1, 1, {0});
    VyRasterPtr id = make_raster(1, 1, VY_INT);
    vy_binary_op(in.get(), zero.get(), id.get(), 3); // division by 0 gives 0, no trap
    EXPECT_EQ(sample_at<int32_t>(id.get(), 0, 0), 0);
}

TEST(Complex, Arithmetic) {
    // 1 / i = −i.
    VyComplex q = vy_complex_div({1, 0}, {0, 1});
    EXPECT_EQ(q.re, 0.0f);
    EXPECT_EQ(q.im, -1.0f);
    q = vy_complex_div({3, 4}, {3, 4});
    EXPECT_EQ(q.re, 1.0f);
    EXPECT_EQ(q.im, 0.0f);
    // The phase is the angle from the positive real axis: π/2 for i and π for −1.
    EXPECT_FLOAT_EQ(vy_complex_phase({0, 1}), float(M_PI / 2));
    EXPECT_FLOAT_EQ(vy_complex_phase({-1, 0}), float(M_PI));
    // The root of −4 comes back as 2i, within rounding.
    q = vy_complex_sqrt({-4, 0});
    EXPECT_NEAR(q.re, 0.0f, 1e-6);
    EXPECT_NEAR(q.im, 2.0f, 1e-6);
    // A negative real part is not enough: −1 − i passes and −1 + i fails, so the sign of the
    // imaginary part also decides.
    EXPECT_TRUE(vy_complex_le_real({-1, -1}, 0));
    EXPECT_FALSE(vy_complex_le_real({1, 0}, 0));
    EXPECT_FALSE(vy_complex_le_real({-1, 1}, 0));
    // The zero value has no direction and comes back as zero, not NaN.
    q = vy_complex_unit({0, 0});
    EXPECT_EQ(q.re, 0.0f);
    q = vy_complex_unit({3, 4});
    EXPECT_FLOAT_EQ(q.re, 0.6f);
    EXPECT_FLOAT_EQ(q.im, 0.8f);
    // The expected 9 is 3², so the second argument acts as the base and the first as the exponent.
    q = vy_complex_pow({2, 0}, {3, 0});
    EXPECT_NEAR(q.re, 9.0f, 1e-4);
    EXPECT_NEAR(q.im, 0.0f, 1e-4);
}

} // namespace
