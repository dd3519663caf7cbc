// Drawing the dial: the cylinder's shaded bands, its raised outline and the marks turning with
// the angle, or the round knob with its bumps.
#include "zan/controls/zan_dial_draw.h"

#include "zan/controls/zan_ctl_draw.h"

#include <algorithm>
#include <cmath>

void zan_dial_shades_compute(ZanDialData *data) {
    int top = data->active ? 255 : 192;
    int r = data->foreground[0], g = data->foreground[1], b = data->foreground[2];
    int sr = (top - r) / 10, sg = (top - g) / 10, sb = (top - b) / 10;
    for (int i = 0; i <= 10; i++)
        data->shades[i] = gv_color_encode((unsigned char)(r + i * sr), (unsigned char)(g + i * sg),
                                          (unsigned char)(b + i * sb));
}

double zan_dial_first_mark(double angle, double s) {
    // The remainder, not repeated steps: a large angle must not take long.
    double t = std::fmod(angle, s);
    if (angle < 0) return t < 0 ? t + s : t;
    return t == 0 ? s : t;
}

// The middle of the cylinder is the lightest.
static GvColor zan_dial_shade(const ZanDialData *data, double t, double start) {
    int index = 10 - (int)(10 * std::fabs(t - 1.5708) / std::fabs(1.5708 - start));
    return data->shades[std::clamp(index, 0, 10)];
}

// The cylinder along a length, across from 4 (or 5) to the other side; vertical when the
// length is the height.
static void zan_dial_cylinder(ZanDialData *data, bool vertical) {
    int w = data->width, h = data->height, length = vertical ? h : w;
    double radius = (length - 8) / 2.0, c = length / 2.0, step = 1.5708 / 10;
    data->radius = radius;
    auto band = [&](int a, int b, GvColor color) {
        gv_fg_color_set(color);
        if (vertical)
            gv_box_fill(4, w - 6, a, b);
        else
            gv_box_fill(a, b, 5, h - 5);
    };
    auto along = [&](double t) {
        return t < 1.5708 ? (int)(c - std::cos(t) * radius) : (int)(c + std::fabs(std::cos(t)) * radius);
    };
    int low = (int)(length / 2), high = low;
    for (double t = 0; t < 1.5708; t += step) {
        int a = (int)(c - std::cos(t) * radius), b = (int)(c - std::cos(t + step) * radius);
        band(a, b, zan_dial_shade(data, t, 0));
        low = std::min(low, a);
    }
    for (double t = 1.5708; t < 3.1416; t += step) {
        int a = (int)(c + std::fabs(std::cos(t)) * radius);
        int b = (int)(c + std::fabs(std::cos(t + step)) * radius);
        band(a, b, zan_dial_shade(data, t, 3.1416));
        high = std::max(high, b);
    }
    if (vertical)
        zan_ctl_box_raised_draw(3, low, w - 4, high, data->light, data->mid, data->dark);
    else
        zan_ctl_box_raised_draw(low, 3, high, h - 4, data->light, data->mid, data->dark);
    // A canvas of 3 pixels or less, or a negative density, leaves no mark to draw.
    if (data->marks < 1) return;
    double s = 6.2832 / data->marks;
    for (double t = zan_dial_first_mark(data->angle, s); t < 3.1416; t += s) {
        int p = along(t);
        if (p - low < 3 || high - p < 3) continue;
        if (vertical)
            zan_ctl_mark_horizontal_draw(4, w - 6, p, data->light, data->dark);
        else
            zan_ctl_mark_vertical_draw(p, 5, h - 5, data->light, data->dark);
    }
}

void zan_dial_draw_vertical(ZanDialData *data) { zan_dial_cylinder(data, true); }
void zan_dial_draw_horizontal(ZanDialData *data) { zan_dial_cylinder(data, false); }

// A 5 x 5 bump with its lower-left corner at (x, y).
static void zan_dial_bump(const ZanDialData *data, int x, int y) {
    gv_fg_color_set(data->light);
    gv_line_draw(x, y + 1, x, y + 3);
    gv_line_draw(x + 1, y + 4, x + 3, y + 4);
    gv_fg_color_set(data->mid);
    gv_line_draw(x + 1, y, x + 4, y);
    gv_line_draw(x + 4, y, x + 4, y + 3);
    gv_fg_color_set(data->dark);
    gv_line_draw(x + 2, y, x + 3, y);
    gv_line_draw(x + 4, y + 1, x + 4, y + 2);
}

void zan_dial_draw_circular(ZanDialData *data) {
    int cx = data->width / 2, cy = data->height / 2;
    int r = std::min(data->width, data->height) / 2 - 6;
    data->radius = r;
    int d = 2 * r;
    gv_fg_color_set(data->mid);
    gv_line_width_set(2);
    gv_arc_draw(cx, cy, d - 1, d - 1, -135, 45);
    gv_line_width_set(1);
    gv_fg_color_set(data->background);
    gv_sector_fill(cx, cy, d - 2, d - 2, 0, 360);
    gv_fg_color_set(data->light);
    gv_arc_draw(cx, cy, d, d, 45, 225);
    gv_fg_color_set(data->dark);
    gv_arc_draw(cx, cy, d, d, -135, 45);
    if (data->marks < 1) return;
    double s = 6.2832 / data->marks;
    for (int i = 0; i < data->marks; i++) {
        double t = data->angle + i * s;
        int x = (int)(cx + std::cos(t) * (r - 6)), y = (int)(cy + std::sin(t) * (r - 6));
        zan_dial_bump(data, x - 2, y - 2);
    }
}
