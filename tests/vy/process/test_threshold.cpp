// Thresholds and level estimates.
#include "tests/vy/process/process_fixture.h"

#include "vy/process/vy_threshold.h"

namespace {

TEST(Threshold, ByLevelIsStrict) {
    VyRasterPtr src = raster_of<uint8_t>(4, 1, {0, 127, 128, 255});
    VyRasterPtr dst = make_raster(4, 1);
    struct Case {
        int level, value;
        std::vector<uint8_t> want;
    } cases[] = {{127, 127, {0, 0, 127, 127}},
                 {255, 1, {0, 0, 0, 0}},
                 {-1, 1, {1, 1, 1, 1}},
                 {0, 0x1FF, {0, 255, 255, 255}}}; // value keeps its low 8 bits
    for (const Case &c : cases) {
        vy_threshold(src.get(), dst.get(), c.level, c.value);
        EXPECT_EQ(samples_of<uint8_t>(dst.get()), c.want) << c.level;
    }
    VyRasterPtr in = raster_of<int32_t>(3, 1, {-5, 70000, 3});
    vy_threshold(in.get(), dst.get(), -6, 9); // signed comparison
    EXPECT_EQ(sample_at<uint8_t>(dst.get(), 0, 0), 9);
    // an RGB source: only the first plane is written
    VyRasterPtr rgb = raster_of<uint8_t>(2, 1, {200, 0, 200, 200, 200, 200}, VY_RGB);
    VyRasterPtr rd = make_raster(2, 1, VY_BYTE, VY_RGB);
    vy_threshold(rgb.get(), rd.get(), 100, 1);
    EXPECT_EQ(samples_of<uint8_t>(rd.get()), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0}));
    // the destination may be the source
    vy_threshold(src.get(), src.get(), 127, 1);
    EXPECT_EQ(samples_of<uint8_t>(src.get()), (std::vector<uint8_t>{0, 0, 1, 1}));
    // float sources write nothing
    VyRasterPtr f = make_raster(4, 1, VY_FLOAT);
    VyRasterPtr fd = raster_of<uint8_t>(4, 1, {7, 7, 7, 7});
    vy_threshold(f.get(), fd.get(), -1, 1);
    EXPECT_EQ(samples_of<uint8_t>(fd.get()), std::vector<uint8_t>(4, 7));
}

TEST(Threshold, AutomaticLevels) {
    VyRasterPtr dst = make_raster(4, 1);
    VyRasterPtr dark = raster_of<uint8_t>(4, 1, {10, 20, 30, 40});
    EXPECT_EQ(vy_threshold_percent(dark.get(), dst.get(), 100.0f), 254);
    EXPECT_EQ(vy_threshold_percent(dark.get(), dst.get(), 0.0f), 9); // below the darkest
    EXPECT_EQ(samples_of<uint8_t>(dst.get()), std::vector<uint8_t>(4, 1));
    // n = 2: the first level with more than 2 at or below it is 30
    EXPECT_EQ(vy_threshold_percent(dark.get(), dst.get(), 50.0f), 29);

    VyRasterPtr flat = raster_of<uint8_t>(4, 1, std::vector<uint8_t>(4, 9));
    EXPECT_EQ(vy_threshold_otsu(flat.get(), dst.get()), 0);
    EXPECT_EQ(samples_of<uint8_t>(dst.get()), std::vector<uint8_t>(4, 1));
    VyRasterPtr two = raster_of<uint8_t>(4, 1, {10, 12, 200, 202});
    int level = vy_threshold_otsu(two.get(), dst.get());
    EXPECT_EQ(level, 199); // ties go to the higher level: the last of the empty run
    EXPECT_EQ(samples_of<uint8_t>(dst.get()), (std::vector<uint8_t>{0, 0, 1, 1}));

    EXPECT_EQ(vy_threshold_midrange(two.get(), dst.get()), 96); // the half range
    // several planes: each gets its statistics, the first decides
    VyRasterPtr rgb = raster_of<uint8_t>(2, 1, {0, 100, 5, 5, 9, 9}, VY_RGB);
    VyRasterPtr rd = make_raster(2, 1, VY_BYTE, VY_RGB);
    EXPECT_EQ(vy_threshold_midrange(rgb.get(), rd.get()), 50);

    VyRasterPtr blocks = raster_of<uint8_t>(4, 2, {10, 10, 200, 200, 10, 10, 200, 200});
    VyRasterPtr bd = make_raster(4, 2);
    int u = vy_threshold_uniform(blocks.get(), bd.get());
    EXPECT_GE(u, 10);
    EXPECT_LT(u, 200);
    VyRasterPtr line = raster_of<uint8_t>(3, 1, {1, 2, 3}); // no 2x2 block
    EXPECT_GE(vy_level_uniform(line.get()), 0);
}

TEST(Threshold, CompareAndBand) {
    VyRasterPtr a = raster_of<uint8_t>(3, 1, {5, 5, 5}), b = raster_of<uint8_t>(3, 1, {4, 5, 6});
    VyRasterPtr d = make_raster(3, 1);
    EXPECT_EQ(vy_threshold_compare(a.get(), b.get(), d.get()), 3);
    EXPECT_EQ(samples_of<uint8_t>(d.get()), (std::vector<uint8_t>{1, 0, 0}));
    VyRasterPtr s = raster_of<uint8_t>(5, 1, {0, 99, 100, 200, 201});
    VyRasterPtr bd = make_raster(5, 1);
    vy_threshold_band(s.get(), bd.get(), 200, 100);
    EXPECT_EQ(samples_of<uint8_t>(bd.get()), (std::vector<uint8_t>{0, 0, 1, 1, 0}));
    VyRasterPtr other = raster_of<uint16_t>(5, 1, {1, 1, 1, 1, 1});
    vy_threshold_band(s.get(), other.get(), 0, 255); // would be overrun: left alone
    EXPECT_EQ(samples_of<uint16_t>(other.get()), std::vector<uint16_t>(5, 1));
}

TEST(Threshold, Dither) {
    VyRasterPtr half = raster_of<uint8_t>(130, 1, std::vector<uint8_t>(130, 128));
    VyRasterPtr d = make_raster(130, 1);
    vy_dither_diffuse(half.get(), d.get(), 127);
    std::vector<uint8_t> got = samples_of<uint8_t>(d.get()), want;
    for (int i = 0; i < 63; ++i) want.insert(want.end(), {1, 0});
    want.insert(want.end(), {1, 1});
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 128), want);
    VyRasterPtr low = raster_of<uint8_t>(10, 1, std::vector<uint8_t>(10, 64));
    VyRasterPtr ld = make_raster(10, 1);
    vy_dither_diffuse(low.get(), ld.get(), 127);
    EXPECT_EQ(samples_of<uint8_t>(ld.get()), (std::vector<uint8_t>{0, 1, 0, 0, 0, 1, 0, 0, 0, 1}));
    // level 255: nothing exceeds it, all 0 (and no division by zero)
    VyRasterPtr top = raster_of<uint8_t>(3, 1, {255, 255, 255});
    VyRasterPtr td = raster_of<uint8_t>(3, 1, {9, 9, 9});
    vy_dither_diffuse(top.get(), td.get(), 255);
    EXPECT_EQ(samples_of<uint8_t>(td.get()), std::vector<uint8_t>(3, 0));
    // several planes write 255
    VyRasterPtr rgb = raster_of<uint8_t>(1, 1, {200, 0, 200}, VY_RGB);
    VyRasterPtr rd = make_raster(1, 1, VY_BYTE, VY_RGB);
    vy_dither_diffuse(rgb.get(), rd.get(), 127);
    EXPECT_EQ(samples_of<uint8_t>(rd.get()), (std::vector<uint8_t>{255, 0, 255}));
}

TEST(Threshold, Hysteresis) {
    // strong 200 at (1,1); weak 100 touching it diagonally at (2,2) and a chain leading back
    // up-left from the far corner; a weak island at (5,1) touches nothing strong.
    std::vector<uint8_t> img(7 * 6, 0);
    auto at = [&](int x, int y) -> uint8_t & { return img[y * 7 + x]; };
    at(1, 1) = 200;
    at(2, 2) = at(3, 3) = at(4, 4) = at(5, 4) = 100;
    at(5, 1) = 100;
    at(6, 4) = 100; // weak on the border column: always 0
    VyRasterPtr src = raster_of<uint8_t>(7, 6, img);
    VyRasterPtr d = make_raster(7, 6);
    vy_threshold_hysteresis(src.get(), d.get(), 50, 150);
    std::vector<uint8_t> want(42, 0);
    for (int i : {1 * 7 + 1, 2 * 7 + 2, 3 * 7 + 3, 4 * 7 + 4, 4 * 7 + 5}) want[i] = 1;
    EXPECT_EQ(samples_of<uint8_t>(d.get()), want);
}

TEST(Threshold, Estimates) {
    std::vector<uint8_t> img(100, 40);
    for (int i = 0; i < 15; ++i) img[i] = uint8_t(200 + i);
    VyRasterPtr src = raster_of<uint8_t>(10, 10, img);
    int mid = 0, top = 0, level = 0;
    // ten samples from the top reach level 205; the lowest occupied level is 40
    EXPECT_EQ(vy_level_estimate_tail(src.get(), &mid, &top), 40 + int((205 + 40) / 2.0));
    EXPECT_EQ(top, 205);
    EXPECT_EQ(mid, 162);
    EXPECT_EQ(vy_level_estimate_bins(src.get(), &level), 205); // the tenth highest level
    VyRasterPtr few = raster_of<uint8_t>(2, 1, {3, 7});
    EXPECT_EQ(vy_level_estimate_bins(few.get(), &level), 1);
}

} // namespace
