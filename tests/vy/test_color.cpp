// Colour-space conversion to RGB with the formulas' own numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "vy/vy_color.h"

namespace {

// One conversion case: the samples given to vy_pixel_to_rgb and the three bytes expected in
// px[0..2] afterwards.
struct ByteCase {
    int space;
    std::vector<int> in;
    std::vector<int> out;
};

TEST(VyColor, BytePixels) {
    // The CMYK expectations match (255-C)*(255-K)/255 per channel, e.g. {128,64,0,64}: 127*191/255
    // ≈ 95, 191*191/255 ≈ 143, 255*191/255 = 191, and full K gives black whatever C, M and Y hold.
    // For YCbCr {0,128,255} red is 1.402*127 ≈ 178 and the negative green clamps to 0. Full-L Lab
    // with neutral a, b is white, and Luv with L 0 is black.
    const ByteCase cases[] = {
        {VY_CMYK, {0, 0, 0, 0}, {255, 255, 255}},
        {VY_CMYK, {255, 0, 0, 0}, {0, 255, 255}},
        {VY_CMYK, {10, 200, 30, 255}, {0, 0, 0}},
        {VY_CMYK, {128, 64, 0, 64}, {95, 143, 191}},
        {VY_YCBCR, {100, 128, 128}, {100, 100, 100}},
        {VY_YCBCR, {0, 128, 255}, {178, 0, 0}},
        {VY_XYZ, {0, 0, 0}, {0, 0, 0}},
        {VY_LAB, {255, 128, 128}, {255, 255, 255}},
        {VY_LUV, {0, 200, 30}, {0, 0, 0}},
        {VY_RGB, {1, 2, 3}, {1, 2, 3}},
        {VY_GRAY, {9, 8, 7}, {9, 8, 7}},
    };
    for (const ByteCase &c : cases) {
        // Zeroed to four bytes so three-sample cases leave px[3] at 0 and CMYK has room for K.
        unsigned char px[4] = {};
        for (size_t i = 0; i < c.in.size(); ++i) px[i] = (unsigned char)c.in[i];
        vy_pixel_to_rgb(px, c.space, VY_BYTE);
        SCOPED_TRACE(testing::Message() << "space " << c.space << " first " << c.in[0]);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(px[i], c.out[size_t(i)]);
        if (c.space == VY_CMYK) {
            EXPECT_EQ(px[3], c.in[3]); // K is not touched
        }
    }
}

TEST(VyColor, LabMidGrey) {
    unsigned char px[3] = {128, 128, 128};
    vy_pixel_to_rgb(px, VY_LAB, VY_BYTE);
    // L 128 with a and b at their 128 offset has no chroma, so the channels must agree within one
    // rounding step.
    EXPECT_NEAR(px[0], 120, 6);
    EXPECT_LE(std::abs(px[0] - px[1]), 1);
    EXPECT_LE(std::abs(px[1] - px[2]), 1);
    EXPECT_LE(std::abs(px[0] - px[2]), 1);
}

TEST(VyColor, WideIntegerTypes) {
    uint16_t us[4] = {32768, 32768, 32768, 32768};
    vy_pixel_to_rgb(us, VY_CMYK, VY_USHORT);
    // 32767*32767/65535 ≈ 16383.25, rounded down.
    EXPECT_EQ(us[0], 16383);
    EXPECT_EQ(us[2], 16383);

    int32_t in[4] = {8388608, 0, 16777215, 0}; // the products exceed 32 bits
    vy_pixel_to_rgb(in, VY_CMYK, VY_INT);
    // The int colour maximum is 16777215, so C of 8388608 leaves 8388607; M 0 gives full scale and
    // Y at maximum gives 0.
    EXPECT_EQ(in[0], 8388607);
    EXPECT_EQ(in[1], 16777215);
    EXPECT_EQ(in[2], 0);

    int32_t ycc[3] = {0x400000, 0x800000, 0x800000};
    vy_pixel_to_rgb(ycc, VY_YCBCR, VY_INT);
    // Cb and Cr at the 0x800000 midpoint give grey at the luma value.
    EXPECT_EQ(ycc[0], 0x400000);
    EXPECT_EQ(ycc[2], 0x400000);
}

TEST(VyColor, FloatPixelsAreAlreadyNormalised) {
    float xyz[3] = {0.2f, 0.3f, 0.1f};
    // Float samples are not scaled: the result equals vy_xyz_to_rgb with white 1.0 followed by
    // sRGB gamma on each channel.
    vy_pixel_to_rgb(xyz, VY_XYZ, VY_FLOAT);
    float r, g, b;
    vy_xyz_to_rgb(0.2f, 0.3f, 0.1f, 1.0f, &r, &g, &b);
    EXPECT_FLOAT_EQ(xyz[0], vy_srgb_gamma(r));
    EXPECT_FLOAT_EQ(xyz[1], vy_srgb_gamma(g));
    EXPECT_FLOAT_EQ(xyz[2], vy_srgb_gamma(b));

    float cmyk[4] = {0.5f, 0.0f, 1.0f, 0.5f};
    vy_pixel_to_rgb(cmyk, VY_CMYK, VY_FLOAT);
    // (1-0.5)*(1-0.5) = 0.25, (1-0)*(1-0.5) = 0.5, and Y of 1 gives 0.
    EXPECT_FLOAT_EQ(cmyk[0], 0.25f);
    EXPECT_FLOAT_EQ(cmyk[1], 0.5f);
    EXPECT_FLOAT_EQ(cmyk[2], 0.0f);

    float cf[6] = {1, 2, 3, 4, 5, 6};
    vy_pixel_to_rgb(cf, VY_LAB, VY_CFLOAT);
    // Complex samples are left as they were.
    EXPECT_EQ(cf[0], 1.0f);
}

TEST(VyColor, NormaliseAndBack) {
    EXPECT_EQ(vy_sample_normalize((unsigned char)0, (unsigned char)255), 0.0f);
    // The endpoints map exactly to 0 and 1, while 127 maps to the middle of its step, 127.5/256.
    EXPECT_FLOAT_EQ(vy_sample_normalize((unsigned char)127, (unsigned char)255), 127.5f / 256);
    EXPECT_EQ(vy_sample_normalize((unsigned char)255, (unsigned char)255), 1.0f);
    // Negative integers clamp to 0; float samples pass through unclamped, even above 1.
    EXPECT_EQ(vy_sample_normalize(int32_t(-5), int32_t(0xFFFFFF)), 0.0f);
    EXPECT_EQ(vy_sample_normalize(1.7f, 1.0f), 1.7f);
    // 0.5*255 = 127.5 becomes 128; out-of-range values clamp to [0, max] and NaN gives 0, while a
    // float target keeps -0.25.
    EXPECT_EQ(vy_sample_denormalize(0.5f, (unsigned char)255), 128);
    EXPECT_EQ(vy_sample_denormalize(1.5f, uint16_t(65535)), 65535);
    EXPECT_EQ(vy_sample_denormalize(-0.5f, int32_t(0xFFFFFF)), 0);
    EXPECT_EQ(vy_sample_denormalize(NAN, (unsigned char)255), 0);
    EXPECT_EQ(vy_sample_denormalize(-0.25f, 1.0f), -0.25f);
    EXPECT_EQ(vy_type_colour_max(VY_INT), 16777215.0);
    EXPECT_EQ(vy_type_chroma_offset(VY_FLOAT), 0.5);
}

TEST(VyColor, FormulaPieces) {
    float x, y, z;
    vy_lab_to_xyz(1.0f, 0.0f, 0.0f, &x, &y, &z);
    // L 1 with no chroma yields the white point the conversion uses.
    EXPECT_NEAR(x, 0.9505f, 1e-5);
    EXPECT_NEAR(y, 1.0f, 1e-6);
    EXPECT_NEAR(z, 1.089f, 1e-5);
    vy_luv_to_xyz(0.0f, 0.3f, 0.3f, &x, &y, &z);
    EXPECT_NEAR(y, 0.0f, 1e-6);
    EXPECT_NEAR(x, 0.0f, 1e-6);
    // Below the gamma threshold the curve is linear: 12.92*0.001 = 0.01292.
    EXPECT_FLOAT_EQ(vy_srgb_gamma(0.001f), 0.01292f);
    EXPECT_NEAR(vy_srgb_gamma(1.0f), 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(vy_float_pow(2.0f, 10.0f), 1024.0f);
    EXPECT_FLOAT_EQ(vy_complex_abs(3.0f, -4.0f), 5.0f);
    EXPECT_FLOAT_EQ(vy_float_sqrt(2.25f), 1.5f);
}

} // namespace
