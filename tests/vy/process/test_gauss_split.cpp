// The Gaussian blur of byte images takes its split form: every sample must be the direct
// convolution's with the same kernel, where the bound settles nearly every sample (textured
// images) and where it settles none (flat planes whose blur sits on a whole number), for kernel
// sides from 3 to the largest split one and past it, on every instruction set.
#include <gtest/gtest.h>

#include <vector>

#include "tests/vy/process/process_fixture.h"
#include "tests/vy/process/progress_log.h"
#include "vy/process/vy_convolve.h"
#include "vy/process/vy_gauss.h"
#include "vy/process/vy_render.h"
#include "vy/process/vy_simd.h"

namespace {

// The direct form: the same kernel through the plain convolution.
std::vector<uint8_t> direct(const VyRaster *source, float s) {
    int n = vy_gauss_size(s);
    VyRasterPtr kernel = make_raster(n, n, VY_FLOAT);
    EXPECT_EQ(vy_pattern_gauss(kernel.get(), s), 1);
    VyRasterPtr out(vy_raster_twin(source));
    EXPECT_EQ(vy_convolve(source, out.get(), kernel.get()), 1);
    return samples_of<uint8_t>(out.get());
}

// Squares, a ramp and a little noise, as a camera frame has them; planes differ.
VyRasterPtr scene(int width, int height, VyColorMode mode = VY_GRAY, unsigned seed = 5) {
    VyRasterPtr r = make_raster(width, height, VY_BYTE, mode);
    for (int p = 0; p < r->depth; ++p)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                seed = seed * 1664525u + 1013904223u;
                int v = ((x / 23 + y / 17 + p) % 2) * 140 + 40 + x % 37 + int(seed >> 29);
                r->planes[p][y * width + x] = uint8_t(v);
            }
    return r;
}

VyRasterPtr flat(int width, int height, uint8_t value) {
    return raster_of<uint8_t>(width, height, std::vector<uint8_t>(size_t(width) * height, value));
}

} // namespace

TEST(GaussSplit, EqualsTheDirectFormSampleForSample) {
    struct Case {
        const char *name;
        VyRasterPtr image;
        float s;
    };
    std::vector<Case> cases;
    cases.push_back({"frame", scene(640, 480), 1.0f});
    cases.push_back({"noise", noise_bytes(97, 61, 9), 1.0f});
    cases.push_back({"small s", scene(97, 61), 0.4f});     // side 3
    cases.push_back({"wide s", scene(97, 61), 1.7f});      // side 11
    cases.push_back({"largest split", scene(70, 40), 9.0f}); // side 61
    cases.push_back({"direct past it", scene(70, 40), 9.6f}); // side 65
    cases.push_back({"planar RGB", scene(45, 33, VY_RGB), 1.3f});
    cases.push_back({"smaller than the kernel", scene(5, 3), 1.0f});
    cases.push_back({"one pixel", scene(1, 1), 2.0f});
    for (uint8_t value : {0, 1, 100, 128, 254, 255})
        cases.push_back({"flat", flat(19, 11, value), value == 100 ? 2.5f : 1.0f});
    for (const Case &c : cases) {
        std::vector<uint8_t> want = direct(c.image.get(), c.s);
        for (VySimd level : {VY_SIMD_SSE2, VY_SIMD_AVX2, VY_SIMD_AVX512}) {
            vy_simd_limit(level);
            VyRasterPtr out(vy_raster_twin(c.image.get()));
            ASSERT_EQ(vy_gauss_blur(c.image.get(), out.get(), c.s), 1) << c.name;
            EXPECT_EQ(samples_of<uint8_t>(out.get()), want) << c.name << " s " << c.s << " " << level;
        }
        vy_simd_limit(VY_SIMD_AVX512);
    }
}

TEST(GaussSplit, CountsLinesAndStopsAsTheDirectFormDoes) {
    VyRasterPtr image = scene(31, 12, VY_RGB);
    VyRasterPtr out(vy_raster_twin(image.get()));
    // The kernel's 7 lines are rendered first, then each plane's 12 lines are counted.
    {
        ProgressLog log;
        EXPECT_EQ(vy_gauss_blur(image.get(), out.get(), 1.0f), 1);
        EXPECT_EQ(log.titles, (std::vector<std::string>{"Gaussian", "Convolution"}));
        ASSERT_FALSE(log.messages.empty());
        EXPECT_EQ(log.messages.back(), "Gaussian");
        EXPECT_EQ(log.steps, 7 + 3 * 12);
    }
    ProgressLog stop(7 + 14); // in the second plane
    EXPECT_EQ(vy_gauss_blur(image.get(), out.get(), 1.0f), 0);
    EXPECT_EQ(stop.steps, 7 + 14);
}
