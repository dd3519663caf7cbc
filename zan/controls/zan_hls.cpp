// HLS colours in single precision, as the colour browser and the get-colour dialog keep them.
#include "zan/controls/zan_hls.h"

#include <cmath>

// The hue is wrapped into 0..360 first, so -30 becomes 330. Then floor(h/60) picks the sextant,
// where one channel is 1 and another ramps. For 90, sextant 1 gives red (120-90)/60 = 0.5 and
// green 1. For 330, sextant 5 gives red 1 and blue 0.5. A hue that is not finite makes the switch
// get -1, and the colour stays black.
void zan_hue_to_rgb(float hue, float *red, float *green, float *blue) {
    float h = std::fmod(hue, 360.0f);
    if (h < 0) h += 360.0f;
    float r = 0, g = 0, b = 0;
    switch (std::isfinite(h) ? static_cast<int>(std::floor(h / 60.0f)) : -1) {
    case 0: r = 1, g = h / 60.0f; break;
    case 1: r = (120.0f - h) / 60.0f, g = 1; break;
    case 2: g = 1, b = (h - 120.0f) / 60.0f; break;
    case 3: g = (240.0f - h) / 60.0f, b = 1; break;
    case 4: r = (h - 240.0f) / 60.0f, b = 1; break;
    case 5: r = 1, b = (360.0f - h) / 60.0f; break;
    default: break;
    }
    *red = r, *green = g, *blue = b;
}

// Saturation first pulls the component toward 0.5 grey. Lightness above 0.5 then blends it toward
// 1, below 0.5 it scales it toward 0, and exactly 0.5 leaves it as it is. A component 0 with
// lightness 0.75 gives u = 0.5 and 0.5; a component 1 with lightness 0.25 gives 0.5.
static float zan_hls_shade_one(float c, float lightness, float saturation) {
    c = c * saturation + (1.0f - saturation) * 0.5f;
    if (lightness > 0.5f) {
        float u = (lightness - 0.5f) * 2.0f;
        return (1.0f - u) * c + u;
    }
    return c * 2.0f * lightness;
}

void zan_hue_shade(float lightness, float saturation, float *red, float *green, float *blue) {
    *red = zan_hls_shade_one(*red, lightness, saturation);
    *green = zan_hls_shade_one(*green, lightness, saturation);
    *blue = zan_hls_shade_one(*blue, lightness, saturation);
}

void zan_hls_to_rgb(float hue, float lightness, float saturation, float *red, float *green,
                    float *blue) {
    zan_hue_to_rgb(hue, red, green, blue);
    zan_hue_shade(lightness, saturation, red, green, blue);
}

// A grey, where max equals min, has no hue, so hue and saturation are 0. When channels tie, red
// wins, then green. For (1, 0.5, 0): lightness 0.5, d = 1, saturation 1/(2 - 1 - 0) = 1, and red
// is max so h = 0.5 x 60 = 30.
void zan_rgb_to_hls(float red, float green, float blue, float *hue, float *lightness,
                    float *saturation) {
    float max = std::fmax(red, std::fmax(green, blue));
    float min = std::fmin(red, std::fmin(green, blue));
    float l = (max + min) / 2.0f;
    *lightness = l;
    if (max == min) {
        *hue = 0, *saturation = 0;
        return;
    }
    float d = max - min;
    *saturation = l < 0.5f ? d / (max + min) : d / (2.0f - max - min);
    float h;
    if (red == max) h = (green - blue) / d;
    else if (green == max) h = 2.0f + (blue - red) / d;
    else h = 4.0f + (red - green) / d;
    h *= 60.0f;
    if (h < 0) h += 360.0f;
    *hue = h;
}

// The value is truncated, not rounded: 0.999 becomes 254.7 and then 254.
unsigned char zan_hls_byte(float component) {
    float v = component * 255.0f;
    if (!(v > 0)) return 0;  // also a component that is not a number
    if (v > 255) return 255;
    return static_cast<unsigned char>(v);
}

void zan_hls_to_bytes(float hue, float lightness, float saturation, unsigned char rgb[3]) {
    float r, g, b;
    zan_hls_to_rgb(hue, lightness, saturation, &r, &g, &b);
    rgb[0] = zan_hls_byte(r), rgb[1] = zan_hls_byte(g), rgb[2] = zan_hls_byte(b);
}

void zan_bytes_to_hls(unsigned char red, unsigned char green, unsigned char blue, float *hue,
                      float *lightness, float *saturation) {
    zan_rgb_to_hls(red / 255.0f, green / 255.0f, blue / 255.0f, hue, lightness, saturation);
}
