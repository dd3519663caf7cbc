// The small numerics the library and the drawn controls share.
#pragma once

#include <algorithm>
#include <climits>

// Degrees per radian (180 / pi): every angle given in degrees, drawn or reported, by the library
// or by the controls drawn with it, is converted with this one constant.
constexpr double gv_degrees_per_radian = 57.29577951308232;
constexpr double gv_radians_per_degree = 1 / gv_degrees_per_radian;

// floor(v + 0.5) without a library call, for values within the range of int: scan fills and
// clipped lines round every crossing.
inline int gv_near_int(double v) {
    v += 0.5;
    int i = int(v);
    return i - (v < i);
}

// v clamped to the int range: a point computed past it (a caller point near an end, moved by the
// origin or the flip, or a shape's corner around it) stays at the end it went past, beyond the
// canvas on the same side.
inline int gv_int_saturated(long long v) {
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}
