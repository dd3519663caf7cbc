// The extra controls' shared drawing helpers.
#include "zan/controls/zan_ctl_draw.h"

#include "zan/zan_attr.h"
#include "zan/zan_element.h"

#include <windows.h>

#include <algorithm>
#include <stdlib.h>

GvColor zan_ctl_color_encode(const char *text) {
    unsigned char red = 0, green = 0, blue = 0;
    zan_color_parse(text, &red, &green, &blue);
    return gv_color_encode(red, green, blue);
}

// Returns the attribute's own text, not a copy, or the fixed grey when neither the parent nor the
// dialog sets BGCOLOR.
const char *zan_ctl_parent_bgcolor_get(ZanElement *element) {
    const char *color = zan_attr_get(zan_element_parent_get(element), "BGCOLOR");
    if (!color) color = zan_attr_get(zan_element_dialog_get(element), "BGCOLOR");
    return color ? color : "128 128 128";
}

const char *zan_ctl_bgcolor_get(ZanElement *element) {
    const char *color = zan_env_get(element, "BGCOLOR");
    return color ? color : zan_ctl_parent_bgcolor_get(element);
}

// Light adds the same amount, 255 minus the largest component, to every component. For (100, 50,
// 0), that gives light (255, 205, 155), dark (0, 0, 0) and mid (50, 25, 0). For (200, 100, 50),
// the gap is 55, which is under 64, so light is pure white.
void zan_ctl_colors_3d(GvColor base, GvColor *light, GvColor *mid, GvColor *dark) {
    unsigned char c[3];
    gv_color_decode(base, &c[0], &c[1], &c[2]);
    int top = std::max({c[0], c[1], c[2]});
    int l[3], m[3], d[3];
    for (int i = 0; i < 3; i++) {
        l[i] = 255 - top < 64 ? 255 : c[i] + 255 - top;
        d[i] = std::max(c[i] - 128, 0);
        m[i] = (c[i] + d[i]) / 2;
    }
    *light = gv_color_encode(l[0], l[1], l[2]);
    *mid = gv_color_encode(m[0], m[1], m[2]);
    *dark = gv_color_encode(d[0], d[1], d[2]);
}

static void zan_ctl_line(GvColor color, int x1, int y1, int x2, int y2) {
    gv_fg_color_set(color);
    gv_line_draw(x1, y1, x2, y2);
}

// Two lines in one colour: an upright edge, then the edge across.
static void zan_ctl_edges(GvColor color, int ax1, int ay1, int ax2, int ay2, int bx1, int by1,
                          int bx2, int by2) {
    // The second line relies on the foreground colour set by the first.
    zan_ctl_line(color, ax1, ay1, ax2, ay2);
    gv_line_draw(bx1, by1, bx2, by2);
}

// The x1 and y2 sides get mid on the outside and dark one pixel in, while the y1 and x2 sides get
// light.
void zan_ctl_box_sunken_draw(int x1, int y1, int x2, int y2, GvColor light, GvColor mid,
                             GvColor dark) {
    zan_ctl_edges(mid, x1, y1 + 1, x1, y2, x1, y2, x2 - 1, y2);
    zan_ctl_edges(dark, x1 + 1, y1 + 2, x1 + 1, y2 - 1, x1 + 1, y2 - 1, x2 - 2, y2 - 1);
    zan_ctl_edges(light, x1, y1, x2, y1, x2, y1, x2, y2);
}

// The reverse of the sunken box: light on the x1 and y2 sides, dark on the y1 and x2 sides, and
// mid one pixel inside those.
void zan_ctl_box_raised_draw(int x1, int y1, int x2, int y2, GvColor light, GvColor mid,
                             GvColor dark) {
    zan_ctl_edges(light, x1, y1 + 1, x1, y2, x1, y2, x2 - 1, y2);
    zan_ctl_edges(dark, x1, y1, x2, y1, x2, y1, x2, y2);
    zan_ctl_edges(mid, x1 + 1, y1 + 1, x2 - 1, y1 + 1, x2 - 1, y1 + 2, x2 - 1, y2 - 1);
}

void zan_ctl_mark_vertical_draw(int x, int y1, int y2, GvColor light, GvColor dark) {
    zan_ctl_line(dark, x - 1, y1, x - 1, y2);
    zan_ctl_line(light, x, y1, x, y2);
}

void zan_ctl_mark_horizontal_draw(int x1, int x2, int y, GvColor light, GvColor dark) {
    zan_ctl_line(dark, x1, y + 1, x2, y + 1);
    zan_ctl_line(light, x1, y, x2, y);
}

// The device context comes from the active canvas. The y values are converted to the window's
// coordinates, and min and abs let the corners come in any order. RECT excludes its right and
// bottom, hence the +1. DrawFocusRect inverts pixels, so drawing the same rectangle twice removes
// it.
void zan_ctl_focus_rect_draw(ZanElement *, int x1, int y1, int x2, int y2) {
    HDC dc = static_cast<HDC>(gv_attrext_get("HDC"));
    if (!dc) return;
    gv_y_convert(&y1);
    gv_y_convert(&y2);
    RECT r;
    r.left = std::min(x1, x2);
    r.top = std::min(y1, y2);
    r.right = r.left + abs(x2 - x1) + 1;
    r.bottom = r.top + abs(y2 - y1) + 1;
    DrawFocusRect(dc, &r);
}
