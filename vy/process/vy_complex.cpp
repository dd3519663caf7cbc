/*
 * Polar-form complex functions: the phase comes from atan2 in double, the square root and
 * logarithm are built from modulus and phase, and power is composed from exp and log.
 */
#include "vy/process/vy_complex.h"

#include <cmath>

#include "vy/vy_color.h"

float vy_complex_phase(VyComplex a) {
    return float(std::atan2(double(a.im), double(a.re)));
}

VyComplex vy_complex_sqrt(VyComplex a) {
    // The square root of sqrt(re^2 + im^2) is the root of the modulus, so (3, 4) gives m =
    // sqrt(5).
    float m = vy_float_sqrt(vy_float_sqrt(a.re * a.re + a.im * a.im));
    // Halving a phase that lies in -pi..pi keeps the root's real part non-negative.
    double half = vy_complex_phase(a) / 2.0;
    return {float(m * std::cos(half)), float(m * std::sin(half))};
}

VyComplex vy_complex_log(VyComplex a) {
    return {float(std::log(double(vy_complex_abs(a.re, a.im)))), vy_complex_phase(a)};
}

VyComplex vy_complex_exp(VyComplex a) {
    float e = float(std::exp(double(a.re)));
    return {float(e * std::cos(double(a.im))), float(e * std::sin(double(a.im)))};
}

VyComplex vy_complex_pow(VyComplex a, VyComplex b) {
    return vy_complex_exp(vy_complex_mul(a, vy_complex_log(b)));
}

VyComplex vy_complex_unit(VyComplex a) {
    float m = vy_complex_abs(a.re, a.im);
    if (m == 0.0f) return {0.0f, 0.0f};
    return {a.re / m, a.im / m};
}
