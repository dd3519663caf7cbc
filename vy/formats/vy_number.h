// Numbers from attributes into the integer fields of a file header: a float or double
// converted to an integer type directly is undefined outside the type's range, so every
// such value is clamped first.
#pragma once

#include <cmath>
#include <limits>

// v truncated toward zero into T's range; NaN gives 0.
template <class T>
T vy_clamp_to(double v) {
    if (std::isnan(v)) return T(0);
    if (v <= double(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (v >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return T(v);
}
