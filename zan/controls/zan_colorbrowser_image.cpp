// The colour browser's images, mark places and picks.
#include "zan/controls/zan_colorbrowser.h"

#include "zan/controls/zan_hls.h"
#include "gv/gv_math.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

static const float zan_cb_deg = float(gv_degrees_per_radian);

namespace {
// Splits a packed colour into three separate byte planes at index i: bits 16 to 23 go to red, bits
// 8 to 15 to green and the low byte to blue, so 0x336699 gives 0x33, 0x66 and 0x99.
void zan_cb_put(unsigned char *r, unsigned char *g, unsigned char *b, int i, GvColor c) {
    r[i] = static_cast<unsigned char>(c >> 16);
    g[i] = static_cast<unsigned char>(c >> 8);
    b[i] = static_cast<unsigned char>(c);
}

void zan_cb_put_hls(unsigned char *r, unsigned char *g, unsigned char *b, int i, float hue,
                    float lightness, float saturation) {
    unsigned char rgb[3];
    zan_hls_to_bytes(hue, lightness, saturation, rgb);
    r[i] = rgb[0], g[i] = rgb[1], b[i] = rgb[2];
}
}  // namespace

// The background is the colour itself, light moves each component halfway to 255, and dark is
// twice the component's whole thirds; for 128, light is (128 + 255) / 2 = 191 and dark is 2 * 42 =
// 84.
ZanColorFrame zan_colorbrowser_frame(unsigned char red, unsigned char green, unsigned char blue) {
    auto light = [](int c) { return static_cast<unsigned char>((c + 255) / 2); };
    auto dark = [](int c) { return static_cast<unsigned char>(2 * (c / 3)); };
    return {gv_color_encode(red, green, blue), gv_color_encode(light(red), light(green), light(blue)),
            gv_color_encode(dark(red), dark(green), dark(blue))};
}

// The planes must each hold w * h bytes. Pixels strictly between the two radii get the
// full-saturation, mid-lightness hue of their angle from the centre, and all others get the
// background. The planes are then wrapped in a canvas of the RGB driver to draw the ticks and the
// bevel arcs.
void zan_colorbrowser_ring_render(int w, int h, int width, const ZanColorFrame &frame,
                                  unsigned char *red, unsigned char *green, unsigned char *blue) {
    // Both radii come from w alone; for w = 180 and width = 18, outer is 90 and inner is 72.
    const int cx = w / 2, cy = h / 2, outer = w / 2, inner = w / 2 - width;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int d2 = (cx - i) * (cx - i) + (cy - j) * (cy - j);
            if (inner * inner < d2 && d2 < outer * outer)
                zan_cb_put_hls(red, green, blue, j * w + i,
                               std::atan2(float(j - cy), float(i - cx)) * zan_cb_deg, 0.5f, 1.0f);
            else
                zan_cb_put(red, green, blue, j * w + i, frame.background);
        }
    // The caller's active canvas is restored at the end, but only if it is not the one created
    // here.
    GvCanvasHandle kept = gv_canvas_active_get();
    GvCanvasHandle image = gv_canvas_create_fmt(gv_rgb_driver_get(), "%dx%d %p %p %p", w, h,
                                                static_cast<void *>(red), static_cast<void *>(green),
                                                static_cast<void *>(blue));
    // Without a canvas, the planes keep the ring's pixels but get no ticks or arcs.
    if (!image) return;
    gv_canvas_activate(image);
    // Six ticks, from 180 degrees counter-clockwise.
    const GvColor ticks[] = {frame.dark, frame.light, frame.dark, frame.light, frame.dark, frame.dark};
    const float pivot_x = cx + 0.5f, pivot_y = cy + 0.5f;
    // The first tick runs from column 0 to column 6 on the centre row. After each tick, both ends
    // turn by 60 degrees about the pixel centre (cos 60 = 0.5, sin 60 = 0.8660254), so six ticks
    // go once round the ring. Each turn starts from the previous truncated ints, so rounding
    // carries over from tick to tick.
    int x1 = 0, y1 = cy, x2 = 6, y2 = cy;
    for (GvColor c : ticks) {
        gv_fg_color_set(c);
        gv_line_draw(x1, y1, x2, y2);
        auto turn = [&](int &x, int &y) {
            float dx = x - pivot_x, dy = y - pivot_y;
            float nx = pivot_x + dx * 0.5f - dy * 0.8660254f;
            float ny = pivot_y + dx * 0.8660254f + dy * 0.5f;
            x = static_cast<int>(nx), y = static_cast<int>(ny);
        };
        turn(x1, y1);
        turn(x2, y2);
    }
    // Arc sizes are diameters: the outer edge uses w and the inner edge uses w less twice the ring
    // width. Each edge is shaded dark on one half and light on the other, with the inner edge the
    // reverse of the outer.
    const int d_out = w, d_in = w - 2 * width;
    gv_fg_color_set(frame.dark);
    gv_arc_draw(cx, cy, d_out, d_out, 45, 225);
    gv_fg_color_set(frame.light);
    gv_arc_draw(cx, cy, d_out, d_out, 225, 45);
    gv_arc_draw(cx, cy, d_in, d_in, 45, 225);
    gv_fg_color_set(frame.dark);
    gv_arc_draw(cx, cy, d_in, d_in, 225, 45);
    gv_canvas_kill(image);
    if (kept && kept != image) gv_canvas_activate(kept);
}

// Row p has lightness p / (h - 1). Its span is limited to min(w, 2p, 2w - 2p) columns, which gives
// a vertical left edge and a point at the middle row. Saturation is q over the row's width wp;
// with w = 108, row 27 has wp = 54 and saturation runs from 0 to 53/54. Pixels outside the
// triangle are left as they were.
void zan_colorbrowser_triangle_fill(int w, int h, float hue, const ZanColorFrame &frame,
                                    unsigned char *red, unsigned char *green, unsigned char *blue) {
    float pr, pg, pb;
    zan_hue_to_rgb(hue, &pr, &pg, &pb);
    for (int p = 0; p < h; ++p) {
        float l = static_cast<float>(p) / (h - 1);
        int wp = w - std::abs(2 * p - w);
        for (int q = 0; q < w && q < 2 * p && q < 2 * w - 2 * p; ++q) {
            float r = pr, g = pg, b = pb;
            zan_hue_shade(l, static_cast<float>(q) / wp, &r, &g, &b);
            int i = p * w + q;
            red[i] = zan_hls_byte(r), green[i] = zan_hls_byte(g), blue[i] = zan_hls_byte(b);
        }
    }
    // The slanted edges are drawn two pixels wide, light above the middle row and dark below it,
    // and column 0 is dark on every row. The row where p equals w / 2 gets no slanted edge pixel.
    for (int p = 0; p < h; ++p) {
        int row = p * w;
        if (p < w / 2) {
            for (int q : {2 * p, 2 * p + 1})
                if (q < w) zan_cb_put(red, green, blue, row + q, frame.light);
        } else if (p > w / 2) {
            for (int q : {2 * (w - p), 2 * (w - p) - 1})
                if (q >= 0 && q < w) zan_cb_put(red, green, blue, row + q, frame.dark);
        }
        zan_cb_put(red, green, blue, row, frame.dark);
    }
}

// The ring mark sits on a circle of radius 81 about (90, 90), with the hue changed from degrees to
// radians; hue 0 gives (171, 90). tri_y runs from 36 to 144 by lightness. tri_x is 50 plus
// saturation times that row's width, 108 - |2y - 180|; lightness 0.5 and saturation 1 give (158,
// 90).
void zan_colorbrowser_marks_place(ZanColorBrowserContext *c) {
    c->ring_x = static_cast<int>(std::cos(c->hue / zan_cb_deg) * 81 + 90);
    c->ring_y = static_cast<int>(std::sin(c->hue / zan_cb_deg) * 81 + 90);
    c->tri_y = static_cast<int>(c->lightness * 108 + 36);
    c->tri_x = static_cast<int>((108 - std::abs(2 * c->tri_y - 180)) * c->saturation + 50);
}

// The click is pulled onto the radius-81 circle, since 6561 = 81 * 81. For an offset of (30, 40),
// k = 81/50 = 1.62, which gives (49, 65). The hue is then taken from that rounded point, so it
// matches the mark. fmod followed by adding 360 maps atan2's range into [0, 360); -90 becomes 270.
void zan_colorbrowser_ring_pick(ZanColorBrowserContext *c, int x, int y) {
    int dx = x - 90, dy = y - 90;
    if (dx == 0 && dy == 0) return;  // no direction: the hue and its mark stay
    double k = std::sqrt(6561.0 / (dx * dx + dy * dy));
    dx = static_cast<int>(std::lround(k * dx));
    dy = static_cast<int>(std::lround(k * dy));
    c->ring_x = 90 + dx, c->ring_y = 90 + dy;
    float hue = std::fmod(std::atan2(float(dy), float(dx)) * zan_cb_deg, 360.0f);
    c->hue = hue < 0 ? hue + 360.0f : hue;
}

// x is limited to the triangle's columns and y to the slanted edges at that column; x = 158 allows
// only y = 90. The row width is 0 only at y = 36 or 144, and those rows are reachable only where x
// / 2 is 25, so x - 50 is at most 1 there; that case takes saturation 1. The clamp covers x
// running past the row's width because of the rounding in x / 2.
void zan_colorbrowser_triangle_pick(ZanColorBrowserContext *c, int x, int y) {
    x = std::clamp(x, 50, 158);
    y = std::clamp(y, x / 2 + 11, 169 - x / 2);
    c->tri_x = x, c->tri_y = y;
    int wp = 108 - std::abs(2 * y - 180);
    c->saturation = wp == 0 ? 1.0f : std::clamp(static_cast<float>(x - 50) / wp, 0.0f, 1.0f);
    c->lightness = std::clamp(static_cast<float>(y - 36) / 108, 0.0f, 1.0f);
}

// Picks change only hue, lightness and saturation, so this must follow them to bring the bytes up
// to date.
void zan_colorbrowser_rgb_update(ZanColorBrowserContext *c) {
    unsigned char rgb[3];
    zan_hls_to_bytes(c->hue, c->lightness, c->saturation, rgb);
    c->red = rgb[0], c->green = rgb[1], c->blue = rgb[2];
}

// The marks are placed after the conversion to HLS, because they are derived from it. The triangle
// image starts as a copy of the ring image's n-by-n window at the triangle's offset, so pixels
// outside the triangle match the ring behind them; the fill then paints the current hue. With
// palette set, the result is dithered into the fourth plane.
void zan_colorbrowser_color_set(ZanColorBrowserContext *c, unsigned char red, unsigned char green,
                                unsigned char blue, const unsigned char *const ring[3],
                                const ZanColorFrame &frame, bool palette) {
    c->red = red, c->green = green, c->blue = blue;
    zan_bytes_to_hls(red, green, blue, &c->hue, &c->lightness, &c->saturation);
    zan_colorbrowser_marks_place(c);
    const int n = ZAN_CB_TRI_SIZE;
    for (int k = 0; k < 3; ++k)
        for (int row = 0; row < n; ++row)
            std::copy_n(ring[k] + (row + ZAN_CB_TRI_Y) * ZAN_CB_SIZE + ZAN_CB_TRI_X, n,
                        c->triangle[k] + row * n);
    zan_colorbrowser_triangle_fill(n, n, c->hue, frame, c->triangle[0], c->triangle[1],
                                   c->triangle[2]);
    if (palette)
        zan_dither_to_palette(n, n, c->triangle[0], c->triangle[1], c->triangle[2], c->triangle[3]);
    c->ring_drag = c->triangle_drag = 0;
}

// Column p has saturation p / w, so the last column stays just below 1. The borders are painted in
// order and later ones win at the corners; pixel 0 is set light last, after column 0 had made it
// dark.
void zan_hls_saturation_bar_render(int w, int h, float hue, float lightness,
                                   const ZanColorFrame &frame, unsigned char *red,
                                   unsigned char *green, unsigned char *blue) {
    if (w <= 0 || h <= 0) return;
    for (int j = 0; j < h; ++j)
        for (int p = 0; p < w; ++p)
            zan_cb_put_hls(red, green, blue, j * w + p, hue, lightness, static_cast<float>(p) / w);
    for (int p = 0; p < w; ++p) zan_cb_put(red, green, blue, p, frame.light);
    for (int j = 0; j < h; ++j) zan_cb_put(red, green, blue, j * w + w - 1, frame.light);
    for (int p = 0; p < w; ++p) zan_cb_put(red, green, blue, (h - 1) * w + p, frame.dark);
    for (int j = 0; j < h; ++j) zan_cb_put(red, green, blue, j * w, frame.dark);
    zan_cb_put(red, green, blue, 0, frame.light);
}

// Row i has lightness i / h. Because the top and bottom rows are painted after the columns, row
// 0's corners end up light and the last row's corners dark.
void zan_hls_lightness_bar_render(int w, int h, float hue, float saturation,
                                  const ZanColorFrame &frame, unsigned char *red,
                                  unsigned char *green, unsigned char *blue) {
    if (w <= 0 || h <= 0) return;
    for (int i = 0; i < h; ++i) {
        for (int q = 0; q < w; ++q)
            zan_cb_put_hls(red, green, blue, i * w + q, hue, static_cast<float>(i) / h, saturation);
        zan_cb_put(red, green, blue, i * w, frame.dark);
        zan_cb_put(red, green, blue, i * w + w - 1, frame.light);
    }
    for (int q = 0; q < w; ++q) {
        zan_cb_put(red, green, blue, q, frame.light);
        zan_cb_put(red, green, blue, (h - 1) * w + q, frame.dark);
    }
}
