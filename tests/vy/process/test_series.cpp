// Blend, mean and deviation of series of rasters, autocovariance and the conjugate product
// (the type tables of the blend and the conjugate product are in test_arith_types.cpp).
#include "tests/vy/process/process_fixture.h"
#include "tests/vy/process/progress_log.h"

#include <cmath>

#include "vy/process/vy_series.h"

namespace {

TEST(Series, BlendEnds) {
    VyRasterPtr a = raster_of<uint8_t>(2, 1, {100, 7}), b = raster_of<uint8_t>(2, 1, {201, 9});
    VyRasterPtr d = make_raster(2, 1);
    vy_raster_blend(a.get(), b.get(), d.get(), 1.0f);
    EXPECT_EQ(samples_of<uint8_t>(d.get()), (std::vector<uint8_t>{100, 7}));
    vy_raster_blend(a.get(), b.get(), d.get(), 0.0f);
    EXPECT_EQ(samples_of<uint8_t>(d.get()), (std::vector<uint8_t>{201, 9}));
    vy_raster_blend(a.get(), b.get(), d.get(), 0.5f);
    EXPECT_EQ(sample_at<uint8_t>(d.get(), 0, 0), 150); // 150.5 truncated
    // no clamp: low bits
    VyRasterPtr u = raster_of<uint16_t>(1, 1, {40000}), z = raster_of<uint16_t>(1, 1, {0});
    VyRasterPtr ud = make_raster(1, 1, VY_USHORT);
    // A factor of 2 gives 2 × 40000 + (1 − 2) × 0 = 80000, which does not fit in 16 bits, so the
    // expected sample is 80000 − 65536 = 14464.
    vy_raster_blend(u.get(), z.get(), ud.get(), 2.0f);
    EXPECT_EQ(sample_at<uint16_t>(ud.get(), 0, 0), 80000 % 65536);
}

TEST(Series, MeanOfBytes) {
    std::vector<VyRasterPtr> owned;
    // The second plane holds v × 8, which stays within a byte up to 31 × 8 = 248. The sum of those
    // planes is what tests the wider accumulator.
    for (uint8_t v : {10, 20, 31}) owned.push_back(raster_of<uint8_t>(2, 1, {v, uint8_t(v * 8)}));
    // The series is an array of plain pointers. The rasters stay owned by the vector, so they must
    // outlive the call.
    const VyRaster *series[] = {owned[0].get(), owned[1].get(), owned[2].get()};
    VyRasterPtr d = make_raster(2, 1);
    vy_planes_mean(series, 3, d.get());
    // 61 / 3 with integer division; 80 + 160 + 248 = 488 in the ushort sum, no byte wrap
    EXPECT_EQ(samples_of<uint8_t>(d.get()), (std::vector<uint8_t>{20, 162}));
    // no rasters: nothing written, nothing read
    VyRasterPtr keep = raster_of<uint8_t>(2, 1, {5, 5});
    // The same array is passed with a count of zero, so the call must not read any of its entries.
    vy_planes_mean(series, 0, keep.get());
    EXPECT_EQ(samples_of<uint8_t>(keep.get()), (std::vector<uint8_t>{5, 5}));
}

TEST(Series, MeanOfChromaPlanesStartsFromZero) {
    // New YCbCr rasters hold neutral chroma; the sum must not start from it.
    std::vector<VyRasterPtr> owned;
    for (int i = 0; i < 3; ++i) {
        owned.push_back(make_raster(1, 1, VY_BYTE, VY_YCBCR));
        // The memset fills all three samples of the 1×1 raster with 60. This relies on Y, Cb and
        // Cr lying back to back from planes[0], which the three values read back below also show.
        std::memset(owned.back()->planes[0], 60, 3);
    }
    const VyRaster *series[] = {owned[0].get(), owned[1].get(), owned[2].get()};
    VyRasterPtr d = make_raster(1, 1, VY_BYTE, VY_YCBCR);
    vy_planes_mean(series, 3, d.get());
    // If the sum started from the neutral chroma of the new destination, Cb and Cr would not come
    // out as 60.
    EXPECT_EQ(samples_of<uint8_t>(d.get()), (std::vector<uint8_t>{60, 60, 60}));
}

TEST(Series, StandardDeviation) {
    VyRasterPtr one = raster_of<float>(2, 1, {1, 5}), three = raster_of<float>(2, 1, {3, 5});
    VyRasterPtr mean = raster_of<float>(2, 1, {2, 5}), d = make_raster(2, 1, VY_FLOAT);
    const VyRaster *series[] = {one.get(), three.get()};
    // The first sample has values 1 and 3 about a mean of 2. The squares 1 + 1 = 2 are divided by
    // the count 2, giving 1, and the root of 1 is 1. The second sample has no spread, so it gives
    // 0.
    vy_planes_stddev(series, 2, mean.get(), d.get());
    EXPECT_EQ(samples_of<float>(d.get()), (std::vector<float>{1, 0}));
    // bytes into a float deviation: the mean raster has the series' type
    VyRasterPtr b0 = raster_of<uint8_t>(1, 1, {10}), b1 = raster_of<uint8_t>(1, 1, {30});
    VyRasterPtr bm = raster_of<uint8_t>(1, 1, {20}), bd = make_raster(1, 1, VY_FLOAT);
    const VyRaster *bytes[] = {b0.get(), b1.get()};
    // The bytes 10 and 30 about 20 give (100 + 100) / 2 = 100, whose root is 10.
    vy_planes_stddev(bytes, 2, bm.get(), bd.get());
    EXPECT_EQ(sample_at<float>(bd.get(), 0, 0), 10.0f);
    VyRasterPtr keep = raster_of<float>(1, 1, {0});
    // A count of zero must not yield a nonzero value or NaN, since NaN would fail EXPECT_EQ. The
    // output starts at 0, so both leaving it untouched and writing 0 pass.
    vy_planes_stddev(bytes, 0, bm.get(), keep.get());
    EXPECT_EQ(sample_at<float>(keep.get(), 0, 0), 0.0f);
}

// The definition in double precision.
std::vector<double> autocovariance(const std::vector<double> &d, int w, int h) {
    // For each shift (dx, dy), the function sums the products of each sample with the one dx to
    // the right and dy below, over the overlap only. For example, w = 3, h = 2 and shift (1, 1)
    // give 2 terms.
    std::vector<double> out(w * h);
    for (int dy = 0; dy < h; ++dy)
        for (int dx = 0; dx < w; ++dx) {
            double sum = 0;
            for (int y = 0; y + dy < h; ++y)
                for (int x = 0; x + dx < w; ++x) sum += d[y * w + x] * d[(y + dy) * w + x + dx];
            // The sum is divided by the full w × h, not by the overlap count, so large shifts
            // shrink toward zero.
            out[dy * w + dx] = sum / (w * h);
        }
    return out;
}

TEST(Series, AutocovarianceOfEveryType) {
    constexpr int W = 9, H = 7;
    VyRasterPtr noise = noise_bytes(W, H, 11);
    std::vector<double> diff(W * H);
    // Subtracting 128 from noise bytes gives differences in [−128, 127], the s − m that every
    // typed source must reproduce.
    for (int i = 0; i < W * H; ++i) diff[i] = double(noise->planes[0][i]) - 128;
    std::vector<double> want = autocovariance(diff, W, H);
    // The same differences from every source type: s - m.
    auto check = [&]<class T>(T scale, T offset, int spread) {
        std::vector<T> s(W * H), m(W * H);
        for (int i = 0; i < W * H; ++i) {
            // The mean varies with i % spread, so a source whose differences came out right only
            // for a constant mean would fail. With spread 1 the mean is constant.
            m[i] = T(offset + T(i % spread));
            // For uint16_t, scale 200 and offsets 30000..30004 give s between 4400 and 55404.
            // Every source thus yields s − m = diff × scale, and so autocovariance × scale².
            s[i] = T(m[i] + T(diff[i] * scale));
        }
        VyRasterPtr src = raster_of<T>(W, H, s), mean = raster_of<T>(W, H, m);
        VyRasterPtr out = make_raster(W, H, VY_FLOAT);
        ASSERT_EQ(vy_autocovariance(src.get(), mean.get(), out.get()), 1);
        std::vector<float> got = samples_of<float>(out.get());
        double s2 = double(scale) * double(scale);
        // The tolerance is scaled by the zero-shift value times scale², so it grows with the
        // magnitude of each type's results.
        for (int i = 0; i < W * H; ++i) ASSERT_NEAR(got[i], want[i] * s2, 1e-5 * want[0] * s2) << i;
    };
    check.operator()<uint8_t>(1, 128, 1);
    check.operator()<uint16_t>(200, 30000, 5);
    // A negative scale still gives positive expectations, because only scale² enters them.
    check.operator()<int32_t>(-1000, -5, 5);
    check.operator()<float>(0.25f, 3.5f, 5);
    // at (0, 0) the variance about the mean raster
    double variance = 0;
    // At zero shift every term is diff², and the divisor is W × H, so want[0] is the plain
    // variance.
    for (double v : diff) variance += v * v;
    EXPECT_NEAR(want[0], variance / (W * H), 1e-9);
}

TEST(Series, AutocovarianceProgress) {
    VyRasterPtr src = make_raster(3, 2, VY_BYTE, VY_RGB), mean = make_raster(3, 2, VY_BYTE, VY_RGB);
    // Every source sample is 4, and the new mean raster is expected to hold zeros, so each
    // difference is 4.
    std::memset(src->planes[0], 4, src->total_size);
    {
        ProgressLog log;
        VyRasterPtr out = make_raster(3, 2, VY_FLOAT, VY_RGB);
        EXPECT_EQ(vy_autocovariance(src.get(), mean.get(), out.get()), 1);
        EXPECT_EQ(log.titles, std::vector<std::string>{"Auto Convariance"});
        EXPECT_EQ(log.messages, std::vector<std::string>{"Processing..."});
        EXPECT_EQ(log.steps, 6);
        // (0, 0): 6 terms of 16 over 6 samples; (dy 1, dx 1): 2 terms
        EXPECT_EQ(sample_at<float>(out.get(), 0, 0, 2), 16.0f);
        EXPECT_EQ(sample_at<float>(out.get(), 1, 1, 2), 32.0f / 6.0f);
    }
    ProgressLog log(1);
    VyRasterPtr out = make_raster(3, 2, VY_FLOAT, VY_RGB);
    // With this log the call reports 0 and stops early.
    EXPECT_EQ(vy_autocovariance(src.get(), mean.get(), out.get()), 0);
    std::vector<float> v = samples_of<float>(out.get());
    // Of the 18 samples (3 planes × 6), only the first three, the first row of plane 0, were
    // written with nonzero values.
    for (int i = 0; i < 18; ++i) EXPECT_EQ(v[i] != 0, i < 3) << i;
    VyRasterPtr c = make_raster(3, 2, VY_CFLOAT), cm = make_raster(3, 2, VY_CFLOAT);
    // Complex sources are refused, and the call returns 0.
    EXPECT_EQ(vy_autocovariance(c.get(), cm.get(), out.get()), 0);
}

TEST(Series, ConjugateProduct) {
    VyRasterPtr a = raster_of<VyComplex>(2, 1, {{0, 1}, {1, 2}});
    VyRasterPtr b = raster_of<VyComplex>(2, 1, {{0, 1}, {3, -1}});
    VyRasterPtr d = make_raster(2, 1, VY_CFLOAT);
    // The result is conj(a) × b, so the order matters. The reverse, a × conj(b), would give 1 + 7i
    // for the second sample instead of 1 − 7i.
    vy_conj_multiply(a.get(), b.get(), d.get());
    std::vector<VyComplex> v = samples_of<VyComplex>(d.get());
    EXPECT_EQ(v[0].re, 1.0f);
    EXPECT_EQ(v[0].im, 0.0f);
    // (1 - 2i)(3 - i) = 1 - 7i
    EXPECT_EQ(v[1].re, 1.0f);
    EXPECT_EQ(v[1].im, -7.0f);
}

} // namespace
