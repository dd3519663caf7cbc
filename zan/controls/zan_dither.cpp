// The fixed palette of the colour controls and error diffusion (Floyd-Steinberg in integers) of
// byte planes to it, one channel at a time.
#include "zan/controls/zan_hls.h"

#include <algorithm>
#include <vector>

namespace {

struct ZanDitherState {
    int cube = 0;           // 125 or 216 colours
    int steps = 0;          // levels per channel
    unsigned char level_of[256];  // channel value -> level number
    unsigned char level_value[6];
    GvColor palette[216 + 4];
    int reserved = 0;
    unsigned char reserved_rgb[3][3];
};

ZanDitherState &zan_dither_state() {
    static ZanDitherState state;
    if (state.cube == 0) {
        state.cube = -1;  // any value but 125 would pick the other cube
        zan_dither_cube_select(125);
    }
    return state;
}

// Diffuses one plane: every pixel's clamped value is mapped to a level and handed to `out`
// (x, y, level number); the first and last columns and the last row keep their error.
template <class Out>
void zan_dither_diffuse(int w, int h, const unsigned char *plane, Out out) {
    const ZanDitherState &s = zan_dither_state();
    std::vector<int> here(w + 2, 0), next(w + 2, 0);  // errors, offset by one column
    for (int y = 0; y < h; ++y) {
        bool spread_row = y < h - 1;
        std::fill(next.begin(), next.end(), 0);
        for (int x = 0; x < w; ++x) {
            int v = std::clamp(plane[y * w + x] + here[x + 1], 0, 255);
            int level = s.level_of[v];
            out(x, y, level);
            if (!spread_row || x == 0 || x == w - 1) continue;
            int e = v - s.level_value[level];
            int a = e >> 3, b = e >> 4;
            next[x + 2] += b;
            next[x] += a + b;
            next[x + 1] += 2 * a + b;
            here[x + 2] += e - 3 * a - 3 * b;
        }
        std::swap(here, next);
    }
}

}  // namespace

void zan_dither_cube_select(int n) {
    ZanDitherState &s = zan_dither_state();
    static const int bounds125[] = {32, 96, 160, 224, 256};
    static const unsigned char values125[] = {0, 64, 127, 192, 255};
    static const int bounds216[] = {26, 76, 128, 178, 229, 256};
    static const unsigned char values216[] = {0, 51, 102, 153, 204, 255};
    bool small = n == 125;
    s.cube = small ? 125 : 216;
    s.steps = small ? 5 : 6;
    const int *bounds = small ? bounds125 : bounds216;
    const unsigned char *values = small ? values125 : values216;
    for (int v = 0, level = 0; v < 256; ++v) {
        while (v >= bounds[level]) ++level;
        s.level_of[v] = static_cast<unsigned char>(level);
    }
    std::copy(values, values + s.steps, s.level_value);
    for (int k = 0; k < s.cube; ++k) {
        int r = k % s.steps, g = k / s.steps % s.steps, b = k / (s.steps * s.steps);
        s.palette[k] = static_cast<GvColor>(values[r]) << 16 | static_cast<GvColor>(values[g]) << 8 |
                       values[b];
    }
    std::fill(s.palette + s.cube, s.palette + s.cube + 4, 0);
    s.reserved = 0;
}

void zan_dither_palette_get(const GvColor **palette, int *size) {
    ZanDitherState &s = zan_dither_state();
    *palette = s.palette;
    *size = s.cube + 4;
}

void zan_dither_reserved_set(const GvColor *colors, int n) {
    ZanDitherState &s = zan_dither_state();
    n = std::clamp(n, 0, 3);
    for (int i = 0; i < n; ++i) {
        s.palette[s.cube + i] = colors[i];
        s.reserved_rgb[i][0] = static_cast<unsigned char>(colors[i] >> 16);
        s.reserved_rgb[i][1] = static_cast<unsigned char>(colors[i] >> 8);
        s.reserved_rgb[i][2] = static_cast<unsigned char>(colors[i]);
    }
    s.reserved = n;
}

void zan_dither_reserved_get(const GvColor **first, int *count) {
    ZanDitherState &s = zan_dither_state();
    *first = s.palette + s.cube;
    *count = s.reserved;
}

void zan_dither_to_palette(int w, int h, const unsigned char *red, const unsigned char *green,
                           const unsigned char *blue, unsigned char *index) {
    if (w <= 0 || h <= 0) return;
    const ZanDitherState &s = zan_dither_state();
    std::fill(index, index + w * h, 0);
    const unsigned char *planes[] = {red, green, blue};
    for (int c = 0, weight = 1; c < 3; ++c, weight *= s.steps)
        zan_dither_diffuse(w, h, planes[c], [&](int x, int y, int level) {
            index[y * w + x] = static_cast<unsigned char>(index[y * w + x] + level * weight);
        });
    for (int i = 0; i < w * h; ++i)
        for (int k = 0; k < s.reserved; ++k)
            if (red[i] == s.reserved_rgb[k][0] && green[i] == s.reserved_rgb[k][1] &&
                blue[i] == s.reserved_rgb[k][2]) {
                index[i] = static_cast<unsigned char>(s.cube + k);
                break;
            }
}

void zan_dither_channel_levels(int w, int h, unsigned char *plane) {
    if (w <= 0 || h <= 0) return;
    const ZanDitherState &s = zan_dither_state();
    // A pixel is replaced only after its own value was read; the diffusion reads no pixel twice.
    zan_dither_diffuse(w, h, plane,
                       [&](int x, int y, int level) { plane[y * w + x] = s.level_value[level]; });
}

void zan_dither_rgb_levels(int w, int h, unsigned char *red, unsigned char *green,
                           unsigned char *blue) {
    zan_dither_channel_levels(w, h, red);
    zan_dither_channel_levels(w, h, green);
    zan_dither_channel_levels(w, h, blue);
}
