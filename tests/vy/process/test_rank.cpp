// Rank filters: the window cases, refusals, progress and planes, the definition
// (sort the window, take the middle) for large and folded windows, every instruction set,
// and scipy.ndimage's median, maximum and minimum filters with mode='reflect'
// (peer_window.py).
#include "tests/vy/process/peer_dir.h"
#include "tests/vy/process/process_fixture.h"
#include "tests/vy/process/progress_log.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "vy/process/vy_rank.h"
#include "vy/process/vy_simd.h"

namespace {

using Filter = int (*)(const VyRaster *, VyRaster *, int);

// These wrappers fix the threshold so that the threshold filters fit the Filter signature and can
// sit in FILTERS.
int range_contrast_10(const VyRaster *s, VyRaster *d, int n) {
    return vy_rank_range_contrast(s, d, n, 10);
}
int local_max_50(const VyRaster *s, VyRaster *d, int n) {
    return vy_rank_local_max(s, d, n, 50);
}

// Each filter is paired with the title it must report to the progress log, which ProgressAndPlanes
// checks.
const struct {
    Filter filter;
    const char *title;
} FILTERS[] = {{vy_rank_median, "Median Filter"},
               {vy_rank_range, "Range Filter"},
               {vy_rank_max, "Rank Max"},
               {vy_rank_min, "Rank Min"},
               {vy_rank_closest, "Rank Closest"},
               {range_contrast_10, "Range Contrast Threshold"},
               {local_max_50, "Local Max Threshold"}};

// The output at the centre of a 3 x 3 image whose window is the whole image.
int centre_of(Filter filter, std::vector<uint8_t> window) {
    // With n = 3 on a 3 x 3 image, the centre's window is the whole image.
    VyRasterPtr src = raster_of<uint8_t>(3, 3, window), out = make_raster(3, 3);
    EXPECT_EQ(filter(src.get(), out.get(), 3), 1);
    return sample_at<uint8_t>(out.get(), 1, 1);
}

TEST(Rank, WindowCases) {
    // A single 255 is one sample in nine, so a 3 x 3 median never lets it through and every output
    // is 0.
    VyRasterPtr dot = make_raster(5, 4), out = make_raster(5, 4);
    dot->planes[0][2 * 5 + 2] = 255;
    EXPECT_EQ(vy_rank_median(dot.get(), out.get(), 3), 1);
    EXPECT_EQ(samples_of<uint8_t>(out.get()), std::vector<uint8_t>(20, 0));
    // The corner's window reads rows 0, 0, 1 and columns 0, 0, 1.
    VyRasterPtr near = make_raster(4, 4), far = make_raster(4, 4);
    near->planes[0][1 * 4 + 1] = 9;
    far->planes[0][2 * 4 + 2] = 9;
    // The corner window reaches (1,1) but not (2,2), so only the near dot shows up as the maximum.
    vy_rank_max(near.get(), out.get(), 3);
    EXPECT_EQ(sample_at<uint8_t>(out.get(), 0, 0), 9);
    vy_rank_max(far.get(), out.get(), 3);
    EXPECT_EQ(sample_at<uint8_t>(out.get(), 0, 0), 0);

    // The 5 x 5 window is larger than this 3 x 2 image, so mirroring repeats samples; a constant
    // image gives range 0 and the constant for the other filters.
    VyRasterPtr flat = raster_of<uint16_t>(3, 2, std::vector<uint16_t>(6, 40000));
    VyRasterPtr fout = make_raster(3, 2, VY_USHORT);
    vy_rank_range(flat.get(), fout.get(), 5);
    EXPECT_EQ(samples_of<uint16_t>(fout.get()), std::vector<uint16_t>(6, 0));
    for (Filter f : {vy_rank_max, vy_rank_min, vy_rank_median}) {
        f(flat.get(), fout.get(), 3);
        EXPECT_EQ(samples_of<uint16_t>(fout.get()), std::vector<uint16_t>(6, 40000));
    }

    // The centre 5 lies 3 from both the window minimum 2 and the maximum 8, and the tie goes to 8.
    EXPECT_EQ(centre_of(vy_rank_closest, {2, 5, 5, 5, 5, 5, 5, 5, 8}), 8); // a tie
    // The centre 4 is 2 from the minimum and 4 from the maximum, so it snaps to 2.
    EXPECT_EQ(centre_of(vy_rank_closest, {2, 5, 5, 5, 4, 5, 5, 5, 8}), 2);
    // The range is only 5, below 10, so the result is 0.
    EXPECT_EQ(centre_of(range_contrast_10, {100, 105, 102, 101, 103, 100, 104, 101, 102}), 0);
    // The range 100..130 passes, and the centre 115 equals the midpoint 115, which counts; at 114
    // (next line) it falls below.
    EXPECT_EQ(centre_of(range_contrast_10, {100, 130, 110, 110, 115, 110, 110, 110, 110}), 1);
    EXPECT_EQ(centre_of(range_contrast_10, {100, 130, 110, 110, 114, 110, 110, 110, 110}), 0);
    // The centre 40 is below the threshold 50.
    EXPECT_EQ(centre_of(local_max_50, {10, 10, 10, 10, 40, 10, 10, 10, 10}), 0);
    // The centre 60 passes and equals the window maximum, so ties count as a local maximum; a
    // neighbour of 61 (next line) defeats it.
    EXPECT_EQ(centre_of(local_max_50, {10, 60, 10, 10, 60, 10, 10, 10, 10}), 1);
    EXPECT_EQ(centre_of(local_max_50, {10, 61, 10, 10, 60, 10, 10, 10, 10}), 0);
    // 200 − 3 = 197.
    EXPECT_EQ(centre_of(vy_rank_range, {3, 9, 4, 4, 4, 4, 4, 4, 200}), 197);
}

TEST(Rank, RefusalsWriteNothing) {
    VyRasterPtr bytes = noise_bytes(6, 5);
    for (const auto &f : FILTERS)
        for (int n : {0, -1, 2, 4, -3}) {
            VyRasterPtr out = raster_of<uint8_t>(6, 5, std::vector<uint8_t>(30, 7));
            EXPECT_EQ(f.filter(bytes.get(), out.get(), n), 0) << f.title << " " << n;
            EXPECT_EQ(samples_of<uint8_t>(out.get()), std::vector<uint8_t>(30, 7)) << f.title;
        }
    VyRasterPtr cf = make_raster(6, 5, VY_CFLOAT), fl = make_raster(6, 5, VY_FLOAT);
    for (const auto &f : FILTERS) {
        VyRasterPtr out = make_raster(6, 5, VY_CFLOAT);
        // Filling with 0x5A makes any write into a refused complex output visible byte by byte.
        std::memset(out->planes[0], 0x5A, out->total_size);
        EXPECT_EQ(f.filter(cf.get(), out.get(), 3), 0) << f.title;
        for (int i = 0; i < out->total_size; ++i) ASSERT_EQ(out->planes[0][i], 0x5A) << f.title;
    }
    // Float sources are refused only by the two threshold filters.
    for (Filter f : {range_contrast_10, local_max_50}) {
        VyRasterPtr out = raster_of<uint8_t>(6, 5, std::vector<uint8_t>(30, 7));
        EXPECT_EQ(f(fl.get(), out.get(), 3), 0);
        EXPECT_EQ(samples_of<uint8_t>(out.get()), std::vector<uint8_t>(30, 7));
    }
}

TEST(Rank, ProgressAndPlanes) {
    VyRasterPtr src = make_raster(4, 3, VY_BYTE, VY_RGB);
    std::memset(src->planes[0], 200, src->total_size);
    for (const auto &f : FILTERS) {
        bool threshold = f.filter == range_contrast_10 || f.filter == local_max_50;
        {
            ProgressLog log;
            VyRasterPtr out = make_raster(4, 3, VY_BYTE, VY_RGB);
            std::memset(out->planes[0], 7, out->total_size);
            EXPECT_EQ(f.filter(src.get(), out.get(), 3), 1) << f.title;
            EXPECT_EQ(log.titles, std::vector<std::string>{f.title});
            EXPECT_EQ(log.messages, std::vector<std::string>{"Filtering..."});
            // Three planes of three rows give 9 steps; the threshold filters visit plane 0 only,
            // so they take 3.
            EXPECT_EQ(log.steps, threshold ? 3 : 9) << f.title;
            // thresholds look at plane 0 only
            std::vector<uint8_t> v = samples_of<uint8_t>(out.get());
            // Samples 12 to 35 are planes 1 and 2, 12 samples per plane.
            for (int i = 12; i < 36; ++i) ASSERT_EQ(v[i] == 7, threshold) << f.title << " " << i;
        }
        // This log stops the run at its first step, so the filter returns 0.
        ProgressLog log(1);
        VyRasterPtr out = make_raster(4, 3, VY_BYTE, VY_RGB);
        std::memset(out->planes[0], 7, out->total_size);
        EXPECT_EQ(f.filter(src.get(), out.get(), 3), 0) << f.title;
        std::vector<uint8_t> v = samples_of<uint8_t>(out.get());
        // Only row 0 of plane 0, the first 4 samples, is written before the stop, and the rest
        // keep their 7s.
        for (int i = 0; i < 36; ++i) ASSERT_EQ(v[i] == 7, i >= 4) << f.title << " " << i;
    }
}

// The definitions: pick (window sorted ascending, centre) at every sample; mirrored borders
// folded as often as the window needs.
template <class T, class R = T, class P>
std::vector<R> window_reference(const VyRaster *src, int n, P pick) {
    int w = src->width, h = src->height;
    std::vector<R> out(w * h);
    std::vector<T> window;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            window.clear();
            // The window runs from −n/2 to n/2 in each direction, and vy_mirror_index folds each
            // index back into the image however far out it lies.
            for (int i = -n / 2; i <= n / 2; ++i)
                for (int j = -n / 2; j <= n / 2; ++j)
                    window.push_back(
                        sample_at<T>(src, vy_mirror_index(x + j, w), vy_mirror_index(y + i, h)));
            std::sort(window.begin(), window.end());
            out[y * w + x] = R(pick(window, sample_at<T>(src, x, y)));
        }
    return out;
}

// The middle element of the sorted window.
template <class T>
std::vector<T> median_reference(const VyRaster *src, int n) {
    // n is odd, so size / 2 is exactly the middle.
    return window_reference<T>(src, n, [](const std::vector<T> &v, T) { return v[v.size() / 2]; });
}

// The bytes are spread into T by scale and offset; 257 maps 255 onto 65535, and a negative scale
// reverses the order, so the filters' ordering per type is exercised.
template <class T>
VyRasterPtr spread(const VyRaster *bytes, T scale, T offset) {
    VyRasterPtr r = make_raster(bytes->width, bytes->height, vy_type_of<T>);
    for (int i = 0; i < r->pixel_count; ++i)
        vy_plane<T>(r.get(), 0)[i] = T(T(bytes->planes[0][i]) * scale + offset);
    return r;
}

TEST(Rank, MedianMatchesTheDefinition) {
    // Sizes through the sorting networks (up to 31) and past them, on images both larger
    // and smaller than the window.
    for (int n : {1, 9, 15, 31, 33})
        for (auto [w, h] : {std::pair{40, 9}, std::pair{5, 3}}) {
            // The 5 x 3 image is smaller than every window above 3, so the borders fold
            // repeatedly.
            VyRasterPtr bytes = noise_bytes(w, h, n);
            auto check = [&]<class T>(VyRasterPtr src) {
                VyRasterPtr out = make_raster(w, h, vy_type_of<T>);
                ASSERT_EQ(vy_rank_median(src.get(), out.get(), n), 1);
                EXPECT_EQ(samples_of<T>(out.get()), median_reference<T>(src.get(), n))
                    << n << " " << w << "x" << h << " type " << vy_type_of<T>;
            };
            check.operator()<uint8_t>(spread<uint8_t>(bytes.get(), 1, 0));
            check.operator()<uint16_t>(spread<uint16_t>(bytes.get(), 257, 0)); // unsigned order
            // 0 maps to 12800000 and 255 to −12700765, so the int32 values cross zero.
            check.operator()<int32_t>(spread<int32_t>(bytes.get(), -100003, 12800000));
            check.operator()<float>(spread<float>(bytes.get(), -0.125f, 3.0f));
        }
}

// Thresholds below, at and above the range of byte and ushort samples, whose extremes the
// image reaches, give the definitions.
TEST(Rank, ThresholdsAtTheTypeBounds) {
    VyRasterPtr bytes = noise_bytes(19, 6, 3);
    // Every seventh sample is forced to 0 or 255, so the window extremes reach the type's bounds.
    for (int i = 0; i < bytes->pixel_count; i += 7) bytes->planes[0][i] = i % 2 ? 255 : 0;
    auto check = [&]<class T>(VyRasterPtr src) {
        const int top = std::numeric_limits<T>::max();
        for (int n : {3, 5})
            for (int t : {INT_MIN, -1, 0, 1, top / 2, top, top + 1, INT_MAX}) {
                SCOPED_TRACE(testing::Message()
                             << "type " << vy_type_of<T> << " n " << n << " t " << t);
                VyRasterPtr out = make_raster(src->width, src->height);
                ASSERT_EQ(vy_rank_range_contrast(src.get(), out.get(), n, t), 1);
                EXPECT_EQ(
                    samples_of<uint8_t>(out.get()),
                    (window_reference<T, uint8_t>(src.get(), n, [t](const std::vector<T> &v, T c) {
                        // int64 keeps hi − lo and hi + lo from overflowing; the midpoint uses
                        // integer division.
                        int64_t lo = v.front(), hi = v.back();
                        return hi - lo >= t && c >= (hi + lo) / 2;
                    })));
                ASSERT_EQ(vy_rank_local_max(src.get(), out.get(), n, t), 1);
                EXPECT_EQ(
                    samples_of<uint8_t>(out.get()),
                    (window_reference<T, uint8_t>(src.get(), n, [t](const std::vector<T> &v, T c) {
                        // The centre must reach the threshold and equal the window maximum.
                        return c >= t && c >= v.back();
                    })));
            }
    };
    check.operator()<uint8_t>(spread<uint8_t>(bytes.get(), 1, 0));
    check.operator()<uint16_t>(spread<uint16_t>(bytes.get(), 257, 0));
}

// NaN samples have no place in an ascending order; the sort must stay defined (and in
// bounds) for them all the same, through the networks and past them.
TEST(Rank, MedianOfNaNStaysDefined) {
    std::vector<float> v(35 * 3);
    // Every third sample is NaN; the test asks only that the call succeeds.
    for (size_t i = 0; i < v.size(); ++i) v[i] = i % 3 ? float(i) : std::nanf("");
    VyRasterPtr src = raster_of<float>(35, 3, v), out = make_raster(35, 3, VY_FLOAT);
    for (int n : {3, 33}) EXPECT_EQ(vy_rank_median(src.get(), out.get(), n), 1);
}

TEST(Rank, EveryInstructionSetAgrees) {
    VyRasterPtr src = noise_bytes(301, 7, 4), want = make_raster(301, 7), got = make_raster(301, 7);
    // The best level is saved so that the limit can be restored after each size.
    VySimd best = vy_simd_level();
    for (Filter f : {vy_rank_median, vy_rank_max, vy_rank_closest})
        for (int n : {3, 5, 7}) {
            // The reference output is computed at the best level, because the limit is restored
            // before every size.
            f(src.get(), want.get(), n);
            for (VySimd level : {VY_SIMD_SSE2, VY_SIMD_AVX2, VY_SIMD_AVX512}) {
                vy_simd_limit(level);
                f(src.get(), got.get(), n);
                EXPECT_EQ(samples_of<uint8_t>(got.get()), samples_of<uint8_t>(want.get()))
                    << n << " " << level;
            }
            vy_simd_limit(best);
        }
}

// Every filter, type and size n = 3, 5, 7 on three planes, beside scipy.ndimage.
TEST(Rank, AgainstScipy) {
    constexpr int W = 37, H = 23;
    PeerDir dir;
    VyRasterPtr bytes = make_raster(W, H, VY_BYTE, VY_RGB);
    VyRasterPtr noise = noise_bytes(W * 3, H, 8);
    for (int i = 0; i < bytes->total_size; ++i)
        bytes->planes[0][i] = uint8_t(noise->planes[0][i] % 5 == 0 ? 200 : noise->planes[0][i]);
    const char *names[] = {"u8", "u16", "i32", "f32"};
    // This table goes to the script, one row per type, scaled like the samples (40 × 257 for u16);
    // the float row is never used because float skips the threshold filters.
    const int thresholds[][2] = {{40, 150}, {40 * 257, 150 * 257}, {40 * 100003, 3000000}, {0, 0}};
    dir.write("thresholds.raw", thresholds, sizeof thresholds);
    auto run = [&]<class T>(int t, T scale, T offset) {
        VyRasterPtr src = make_raster(W, H, vy_type_of<T>, VY_RGB);
        for (int i = 0; i < 3 * W * H; ++i)
            vy_plane<T>(src.get(), 0)[i] = T(T(bytes->planes[0][i]) * scale + offset);
        dir.write(std::string("rank_") + names[t] + ".raw", src.get());
        for (int n : {3, 5, 7}) {
            // Each output is written as filter_type_n.raw for the script to compare.
            auto out = [&](const char *filter, auto &&apply, VyDataType type) {
                VyRasterPtr d = make_raster(W, H, type, VY_RGB);
                ASSERT_EQ(apply(d.get()), 1) << filter << " " << names[t] << " " << n;
                dir.write(std::string(filter) + "_" + names[t] + "_" + std::to_string(n) + ".raw",
                          d.get());
            };
            VyDataType type = vy_type_of<T>;
            out(
                "median", [&](VyRaster *d) { return vy_rank_median(src.get(), d, n); }, type);
            out(
                "max", [&](VyRaster *d) { return vy_rank_max(src.get(), d, n); }, type);
            out(
                "min", [&](VyRaster *d) { return vy_rank_min(src.get(), d, n); }, type);
            out(
                "range", [&](VyRaster *d) { return vy_rank_range(src.get(), d, n); }, type);
            out(
                "closest", [&](VyRaster *d) { return vy_rank_closest(src.get(), d, n); }, type);
            if (type == VY_FLOAT) continue;
            out(
                "contrast",
                [&](VyRaster *d) {
                    return vy_rank_range_contrast(src.get(), d, n, thresholds[t][0]);
                },
                VY_BYTE);
            out(
                "localmax",
                [&](VyRaster *d) { return vy_rank_local_max(src.get(), d, n, thresholds[t][1]); },
                VY_BYTE);
        }
    };
    run.operator()<uint8_t>(0, 1, 0);
    run.operator()<uint16_t>(1, 257, 0);
    // 0 maps to −12800000 and 255 to 12700765, both signs again.
    run.operator()<int32_t>(2, 100003, -12800000);
    run.operator()<float>(3, -0.375f, 20.0f);
    // dir.run returns the script's exit status, and 0 means every file matched.
    EXPECT_EQ(dir.run("peer_window.py", "rank " + std::to_string(W) + " " + std::to_string(H)), 0);
}

} // namespace
