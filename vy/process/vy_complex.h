// Complex samples: a cfloat sample as a value, real part then imaginary part, with the
// arithmetic the processing operations use on cfloat rasters.
#pragma once

struct VyComplex {
    float re;
    float im;
};

inline VyComplex vy_complex_add(VyComplex a, VyComplex b) {
    return {a.re + b.re, a.im + b.im};
}
inline VyComplex vy_complex_sub(VyComplex a, VyComplex b) {
    return {a.re - b.re, a.im - b.im};
}
inline VyComplex vy_complex_mul(VyComplex a, VyComplex b) {
    return {a.re * b.re - a.im * b.im, a.im * b.re + a.re * b.im};
}
inline VyComplex vy_complex_div(VyComplex a, VyComplex b) {
    float d = b.re * b.re + b.im * b.im;
    return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}
inline VyComplex vy_complex_scale(VyComplex a, float f) {
    return {a.re * f, a.im * f};
}
inline VyComplex vy_complex_div_real(VyComplex a, float f) {
    return {a.re / f, a.im / f};
}
inline bool vy_complex_le(VyComplex a, VyComplex b) {
    return a.re <= b.re && a.im <= b.im;
}
// The comparison with (f, 0).
inline bool vy_complex_le_real(VyComplex a, float f) {
    return a.re <= f && a.im <= 0.0f;
}
inline VyComplex vy_complex_conj(VyComplex a) {
    return {a.re, -a.im};
}

float vy_complex_phase(VyComplex a); // atan2(im, re), -pi..pi
VyComplex vy_complex_sqrt(VyComplex a);
VyComplex vy_complex_log(VyComplex a);
VyComplex vy_complex_exp(VyComplex a);
VyComplex vy_complex_pow(VyComplex a, VyComplex b); // b raised to the power a
VyComplex vy_complex_unit(VyComplex a);             // (0, 0) stays (0, 0)
