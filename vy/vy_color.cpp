/*
 * Converts one pixel from CMYK, Y'CbCr, L*a*b*, L*u*v* or XYZ to RGB in place, keeping its sample
 * type. CMYK and Y'CbCr are computed directly in the sample type. The other spaces are scaled to
 * 0..1 by normalize, taken through XYZ, the RGB matrix and the sRGB curve, and brought back by
 * denormalize. Scale gives each type's maximum and chroma offset, matching the tables of
 * vy_type_colour_max and vy_type_chroma_offset. The exported overloads only forward to these
 * templates.
 */
#include "vy/vy_color.h"

#include <cmath>

namespace {

// Colour maximum and chroma offset of the integer types as 8-, 16- and 24-bit quantities.
template <class T>
struct Scale;
template <>
struct Scale<unsigned char> {
    static constexpr unsigned char max = 255;
    static constexpr float offset = 128;
};
template <>
struct Scale<uint16_t> {
    static constexpr uint16_t max = 65535;
    static constexpr float offset = 32768;
};
template <>
struct Scale<int32_t> {
    static constexpr int32_t max = 0xFFFFFF;
    static constexpr float offset = 0x800000;
};
template <>
struct Scale<float> {
    static constexpr float max = 1;
    static constexpr float offset = 0.5f;
};

// A maximum of 1 marks float samples, which pass through unscaled. An integer maps to the centre
// of its step: byte 100 gives 100.5 / 256 ≈ 0.3926, while 0 or less gives 0 and the maximum gives
// 1.
template <class T>
float normalize(T value, T maximum) {
    if (maximum == T(1)) return float(value);
    if (!(value > T(0))) return 0.0f;
    if (value < maximum) return (float(value) + 0.5f) / (float(maximum) + 1.0f);
    return 1.0f;
}

// This is the inverse of normalize. 0.3926 * 256 ≈ 100.5 truncates back to 100, and anything from
// 1 up returns the maximum rather than overflowing to 256.
template <class T>
T denormalize(float x, T maximum) {
    if (maximum == T(1)) return T(x);
    if (x >= 1.0f) return maximum;
    if (!(x > 0.0f)) return T(0); // NaN too
    return T(x * (float(maximum) + 1.0f));
}

// Uses 64-bit arithmetic because the int32 maximum squared does not fit in 32 bits. With bytes c =
// 128 and k = 64, k becomes 191 and red is 191 * 127 / 255 = 95. Each output reads only its own
// input and k, so in-place use works.
template <class T>
void cmyk_to_rgb(const T *cmyk, T *rgb, T maximum) {
    int64_t m = maximum, k = m - int64_t(cmyk[3]);
    for (int i = 0; i < 3; ++i) rgb[i] = T(k * (m - int64_t(cmyk[i])) / m);
}

template <>
void cmyk_to_rgb(const float *cmyk, float *rgb, float maximum) {
    float k = maximum - cmyk[3];
    for (int i = 0; i < 3; ++i) rgb[i] = k * (maximum - cmyk[i]) / maximum;
}

// NaN and non-positive values give 0; values past the maximum are held at it.
template <class T>
T clamp_to(float v, T maximum) {
    if (!(v > 0.0f)) return T(0);
    return v > float(maximum) ? maximum : T(v);
}

// All three inputs are read into locals before any output is written, which makes in-place use
// work. Byte Y 100 with Cb and Cr at the 128 offset gives grey 100, 100, 100.
template <class T>
void ycbcr_to_rgb(const T *ycc, T *rgb, float offset, T maximum) {
    float y = float(ycc[0]), cb = float(ycc[1]) - offset, cr = float(ycc[2]) - offset;
    rgb[0] = clamp_to(y + 1.402f * cr, maximum);
    rgb[1] = clamp_to(y - 0.344f * cb - 0.714f * cr, maximum);
    rgb[2] = clamp_to(y + 1.772f * cb, maximum);
}

// Cubes t above the threshold; below it, applies the linear segment.
float lab_inverse(float t) {
    return t > 0.20689f ? t * t * t : (t - 0.13793103f) * 0.1284f;
}

template <class T>
void pixel_to_rgb(T *px, int space) {
    const T max = Scale<T>::max;
    float x, y, z;
    switch (space) {
    case VY_CMYK: cmyk_to_rgb(px, px, max); return;
    case VY_YCBCR: ycbcr_to_rgb(px, px, Scale<T>::offset, max); return;
    case VY_LAB:
        // The a and b channels are centred by subtracting 0.5, so a mid-range sample means no
        // colour.
        vy_lab_to_xyz(normalize(px[0], max), normalize(px[1], max) - 0.5f,
                      normalize(px[2], max) - 0.5f, &x, &y, &z);
        break;
    case VY_LUV:
        vy_luv_to_xyz(normalize(px[0], max), normalize(px[1], max) - 0.5f,
                      normalize(px[2], max) - 0.5f, &x, &y, &z);
        break;
    case VY_XYZ:
        x = normalize(px[0], max);
        y = normalize(px[1], max);
        z = normalize(px[2], max);
        break;
    // Other spaces, such as RGB or grey, leave the samples unchanged.
    default: return;
    }
    float rgb[3];
    vy_xyz_to_rgb(x, y, z, 1.0f, &rgb[0], &rgb[1], &rgb[2]);
    for (int i = 0; i < 3; ++i) px[i] = denormalize(vy_srgb_gamma(rgb[i]), max);
}

} // namespace

// The table is indexed by the type value in the order byte, ushort, int, float. Values outside
// 0..VY_FLOAT give 0.
double vy_type_colour_max(VyDataType type) {
    static const double table[] = {255, 65535, 0xFFFFFF, 1};
    return type >= 0 && type <= VY_FLOAT ? table[type] : 0;
}

double vy_type_chroma_offset(VyDataType type) {
    static const double table[] = {128, 32768, 0x800000, 0.5};
    return type >= 0 && type <= VY_FLOAT ? table[type] : 0;
}

void vy_pixel_to_rgb(void *samples, int space, VyDataType type) {
    switch (type) {
    case VY_BYTE: pixel_to_rgb(static_cast<unsigned char *>(samples), space); break;
    case VY_USHORT: pixel_to_rgb(static_cast<uint16_t *>(samples), space); break;
    case VY_INT: pixel_to_rgb(static_cast<int32_t *>(samples), space); break;
    case VY_FLOAT: pixel_to_rgb(static_cast<float *>(samples), space); break;
    // Complex samples have no colour formulas, so they are left unchanged.
    default: break; // complex samples have no colour formulas
    }
}

float vy_sample_normalize(unsigned char v, unsigned char m) {
    return normalize(v, m);
}
float vy_sample_normalize(uint16_t v, uint16_t m) {
    return normalize(v, m);
}
float vy_sample_normalize(int32_t v, int32_t m) {
    return normalize(v, m);
}
float vy_sample_normalize(float v, float m) {
    return normalize(v, m);
}
unsigned char vy_sample_denormalize(float x, unsigned char m) {
    return denormalize(x, m);
}
uint16_t vy_sample_denormalize(float x, uint16_t m) {
    return denormalize(x, m);
}
int32_t vy_sample_denormalize(float x, int32_t m) {
    return denormalize(x, m);
}
float vy_sample_denormalize(float x, float m) {
    return denormalize(x, m);
}

void vy_cmyk_to_rgb(const unsigned char *cmyk, unsigned char *rgb, unsigned char m) {
    cmyk_to_rgb(cmyk, rgb, m);
}
void vy_cmyk_to_rgb(const uint16_t *cmyk, uint16_t *rgb, uint16_t m) {
    cmyk_to_rgb(cmyk, rgb, m);
}
void vy_cmyk_to_rgb(const int32_t *cmyk, int32_t *rgb, int32_t m) {
    cmyk_to_rgb(cmyk, rgb, m);
}
void vy_cmyk_to_rgb(const float *cmyk, float *rgb, float m) {
    cmyk_to_rgb(cmyk, rgb, m);
}

void vy_ycbcr_to_rgb(const unsigned char *ycc, unsigned char *rgb, float o, unsigned char m) {
    ycbcr_to_rgb(ycc, rgb, o, m);
}
void vy_ycbcr_to_rgb(const uint16_t *ycc, uint16_t *rgb, float o, uint16_t m) {
    ycbcr_to_rgb(ycc, rgb, o, m);
}
void vy_ycbcr_to_rgb(const int32_t *ycc, int32_t *rgb, float o, int32_t m) {
    ycbcr_to_rgb(ycc, rgb, o, m);
}
void vy_ycbcr_to_rgb(const float *ycc, float *rgb, float o, float m) {
    ycbcr_to_rgb(ycc, rgb, o, m);
}

void vy_lab_to_xyz(float l, float a, float b, float *x, float *y, float *z) {
    // Y is recovered from L, and the cube-root form f of Y is rebuilt to offset a and b against
    // it.
    float fy = (l + 0.16f) / 1.16f;
    float yy = lab_inverse(fy);
    float f = yy > 0.008856f ? vy_float_pow(yy, 0.33333334f) : 7.787f * yy + 0.13793103f;
    *x = 0.9505f * lab_inverse(a / 2.5f + f);
    *y = yy;
    *z = 1.089f * lab_inverse(f - b);
}

void vy_luv_to_xyz(float l, float u, float v, float *x, float *y, float *z) {
    float yy = lab_inverse((l + 0.16f) / 1.16f);
    float u1 = 0.1978f, v1 = 0.4683f;
    // A zero L would divide by zero, so the reference chromaticity is kept instead.
    if (l != 0.0f) {
        u1 = u / (6.5f * l) + 0.1978f;
        v1 = v / (6.5f * l) + 0.4683f;
    }
    *y = yy;
    if (v1 == 0.0f) { // no defined chromaticity: no colour
        *x = *z = 0.0f;
        return;
    }
    *x = 9.0f * u1 / (4.0f * v1) * yy;
    *z = (12.0f - 3.0f * u1 - 20.0f * v1) / (4.0f * v1) * yy;
}

void vy_xyz_to_rgb(float x, float y, float z, float white, float *r, float *g, float *b) {
    // Each channel is clamped to 0..white.
    auto clamp = [white](float v) { return v < 0.0f ? 0.0f : v > white ? white : v; };
    *r = clamp(3.2406f * x - 1.5372f * y - 0.4986f * z);
    *g = clamp(-0.9689f * x + 1.8758f * y + 0.0415f * z);
    *b = clamp(0.0557f * x - 0.204f * y + 1.057f * z);
}

float vy_srgb_gamma(float v) {
    // Applies the linear segment for small values and the power curve above it.
    return v < 0.0031308f ? 12.92f * v : 1.055f * vy_float_pow(v, 0.41666666f) - 0.055f;
}

float vy_float_pow(float base, float exponent) {
    // Computes in double and narrows the result to float.
    return float(std::pow(double(base), double(exponent)));
}

float vy_complex_abs(float re, float im) {
    return std::sqrt(re * re + im * im);
}

float vy_float_sqrt(float x) {
    return std::sqrt(x);
}
