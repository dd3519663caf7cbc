/*
 * Remaps samples through one of eleven point functions chosen by a VyToneCode, computed in double
 * over the input's range: 0..255 for bytes, the observed minimum and maximum for other types.
 * tone() checks the code and parameters, finds the range, orders and clamps any window, works out
 * the per-call constants, then maps each sample and converts it back with to_type. The raster
 * entry point runs it once over every plane from plane 0 as one run, so all planes share one
 * range. The negative falls back to the invert for modes other than Map and Binary, and the byte
 * conversions clamp through float_byte or a plain range test.
 */
#include "vy/process/vy_tone.h"

#include <cmath>
#include <limits>
#include <utility>

#include "vy/process/vy_process.h"

namespace {

// A result in the sample type: truncated toward zero for the integer types, where NaN and
// values outside the type's range take its nearest end (NaN its lowest).
template <class T>
T to_type(double y) {
    if constexpr (std::is_same_v<T, float>)
        return float(y);
    else {
        constexpr double lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
        // For uint8_t: 300.7 gives 255, -3 gives 0, 12.9 gives 12.
        return !(y > lo) ? T(lo) : y >= hi ? T(hi) : T(y);
    }
}

// The window thresholds in the sample type: integer types truncate them, float keeps them.
template <class T>
double threshold(float p) {
    return std::is_same_v<T, float> ? double(p) : std::trunc(double(p));
}

double clamp(double y, double min, double max) {
    // NaN fails the first compare and returns min.
    return !(y > min) ? min : y > max ? max : y;
}

template <class T>
void tone(const T *source, T *destination, int count, int code, float *p) {
    // Unknown codes, empty runs and parameter codes without params return before any write.
    if (count <= 0 || code < 0 || code > 10) return;
    bool uses_params =
        code != VY_TONE_NORMALIZE && code != VY_TONE_INVERT && code != VY_TONE_ZERO_START;
    if (uses_params && !p) return;
    double min = 0, max = 255;
    // Bytes keep the fixed range 0..255; other types scan the run for its lowest and highest
    // sample.
    if constexpr (!std::is_same_v<T, uint8_t>) {
        T lo = source[0], hi = source[0];
        for (int i = 1; i < count; ++i) {
            if (source[i] > hi)
                hi = source[i];
            else if (source[i] < lo)
                lo = source[i];
        }
        min = lo;
        max = hi;
        // A flat run is widened so range is never 0: all 5 gives 4..6, all 0 gives 0..1.
        if (min == max) {
            max = min + 1;
            if (min != 0) min = min - 1;
        }
    }
    double range = max - min;
    // Codes 7 to 9 order their window and clamp it into min..max in the caller's array, which is
    // how the window used is reported back.
    if (code >= VY_TONE_SLICE && code <= VY_TONE_CROP) {
        if (p[0] > p[1]) std::swap(p[0], p[1]);
        if (p[1] > max) p[1] = float(max);
        if (p[0] < min) p[0] = float(min);
    }
    double low = uses_params ? threshold<T>(p[0]) : 0, high = uses_params ? threshold<T>(p[1]) : 0;
    // The values computed once per call are held as 32-bit floats.
    float a = 0, b = 0;
    double level = 0;
    switch (code) {
    // Log and exp divide by a, their value at the top of the range, so min maps to min and max to
    // max.
    case VY_TONE_LOG: a = float(std::log(p[0] + 1.0)); break;
    case VY_TONE_EXP: a = float(std::exp(double(p[0])) - 1); break;
    case VY_TONE_SOLARIZE:
        // The level is truncated for integer types and held as a float for float samples.
        level = min + (100 - double(p[0])) * range / 100;
        level = std::is_same_v<T, float> ? double(float(level)) : std::trunc(level);
        a = float((level - min) / (level - max));
        b = float(level * range / (max - level));
        break;
    case VY_TONE_EXPAND: a = float(range / (double(p[1]) - double(p[0]))); break;
    case VY_TONE_BRIGHTNESS_CONTRAST:
        // Contrast p1 sets the slope to tan(45 + 0.449999 × p1 degrees), which is 1 at p1 0; b
        // then shifts by p0 percent of the range, so brightness 10 with contrast 0 adds 25.5 to
        // bytes.
        a = float(std::tan((p[1] * 0.449999 + 45) / 57.2957795));
        b = float((1 - a) * range / 2 + p[0] * range / 100);
        break;
    }
    int flag = uses_params ? vy_trunc_int(p[2]) : 0;
    // Normalize leaves a run already inside 0..1 unchanged; bytes never qualify since their max is
    // 255.
    bool copy = min >= 0 && max <= 1;
    for (int i = 0; i < count; ++i) {
        double x = double(source[i]), y = x;
        switch (code) {
        // In an integer type the normalized result truncates, so only the maximum becomes 1.
        case VY_TONE_NORMALIZE: y = copy ? x : (x - min) / range; break;
        case VY_TONE_GAMMA: y = std::pow((x - min) / range, double(p[0])) * range + min; break;
        case VY_TONE_LOG: y = std::log((x - min) * p[0] / range + 1) / a * range + min; break;
        case VY_TONE_EXP: y = (std::exp((x - min) * p[0] / range) - 1) / a * range + min; break;
        // Invert reflects about the middle of the range, min + max - x, which is 255 - x for
        // bytes.
        case VY_TONE_INVERT: y = (1 - (x - min) / range) * range + min; break;
        case VY_TONE_ZERO_START: y = x - min; break;
        case VY_TONE_SOLARIZE: y = x > level ? x * a + b : x; break;
        // Slice keeps window samples, or raises them to max when flag is non-zero, and sends
        // everything outside to min.
        case VY_TONE_SLICE: y = low <= x && x <= high ? (flag ? max : x) : min; break;
        case VY_TONE_EXPAND: y = clamp(float((x - low) * a + min), min, max); break;
        case VY_TONE_CROP: y = x < low ? low : x > high ? high : x; break;
        case VY_TONE_BRIGHTNESS_CONTRAST: y = clamp(float(x * a + b), min, max); break;
        }
        destination[i] = to_type<T>(y);
    }
}

// Floats to bytes with NaN taken as 0.
uint8_t float_byte(float v, float scale, float top) {
    // NaN fails both compares and gives 0; with scale 255 and top 1, 0.5 becomes 127.
    return v > top ? 255 : v > 0 ? uint8_t(int(v * scale)) : 0;
}

} // namespace

void vy_tone_map_byte(const uint8_t *s, uint8_t *d, int count, int code, float *params) {
    tone(s, d, count, code, params);
}
void vy_tone_map_ushort(const uint16_t *s, uint16_t *d, int count, int code, float *params) {
    tone(s, d, count, code, params);
}
void vy_tone_map_int(const int32_t *s, int32_t *d, int count, int code, float *params) {
    tone(s, d, count, code, params);
}
void vy_tone_map_float(const float *s, float *d, int count, int code, float *params) {
    tone(s, d, count, code, params);
}

void vy_tone_map(const VyRaster *source, VyRaster *destination, int code, float *params) {
    // All planes run together from plane 0 as pixel_count × depth samples, so one range covers
    // every plane.
    int count = source->pixel_count * source->depth;
    vy_with_type<uint8_t, uint16_t, int32_t, float>(source->type, [&]<class T>() {
        tone(vy_plane<T>(source, 0), vy_plane<T>(destination, 0), count, code, params);
    });
}

void vy_float_to_byte(const VyRaster *source, VyRaster *destination) {
    const float *s = vy_plane<float>(source, 0);
    uint8_t *d = vy_plane<uint8_t>(destination, 0);
    for (int i = 0; i < source->pixel_count * source->depth; ++i) d[i] = float_byte(s[i], 255, 1);
}

void vy_range_to_byte(const VyRaster *source, VyRaster *destination) {
    int count = source->pixel_count * source->depth;
    uint8_t *d = vy_plane<uint8_t>(destination, 0);
    vy_with_type<uint16_t, int32_t, float>(source->type, [&]<class T>() {
        const T *s = vy_plane<T>(source, 0);
        for (int i = 0; i < count; ++i) {
            // Floats truncate, with NaN and values at or below 0 giving 0 and above 255 giving
            // 255; integer types clamp to 0..255.
            if constexpr (std::is_same_v<T, float>)
                d[i] = float_byte(s[i], 1, 255);
            else
                d[i] = uint8_t(s[i] >= 256 ? 255 : s[i] < 0 ? 0 : s[i]);
        }
    });
}

void vy_raster_negate(const VyRaster *source, VyRaster *destination) {
    switch (vy_color_space(source->mode)) {
    case VY_MAP:
        // Palette entries are inverted in their low 24 bits with the top byte cleared, up to both
        // palette_count and VY_PALETTE_SIZE; the indices are copied unchanged.
        if (source->palette && destination->palette)
            for (int i = 0; i < source->palette_count && i < VY_PALETTE_SIZE; ++i)
                destination->palette[i] = ~source->palette[i] & 0xFFFFFFu;
        vy_raster_copy_pixels(source, destination);
        break;
    case VY_BINARY: {
        const uint8_t *s = vy_plane<uint8_t>(source, 0);
        uint8_t *d = vy_plane<uint8_t>(destination, 0);
        // Any non-zero sample counts as set and becomes 0.
        for (int i = 0; i < source->pixel_count; ++i) d[i] = s[i] == 0;
        break;
    }
    default: vy_tone_map(source, destination, VY_TONE_INVERT, nullptr);
    }
}
