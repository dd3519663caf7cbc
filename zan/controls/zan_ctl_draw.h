// Drawing helpers shared by the extra controls: background colours with their fallbacks, the
// 3-D colours derived from a background, sunken and raised boxes, two-tone marks and the
// dotted focus rectangle. Coordinates are the drawing library's (origin bottom-left, y up);
// everything draws on the active drawing canvas and leaves its foreground colour changed.
#pragma once

#include "gv/gv.h"

struct ZanElement;

// A colour text ("%u %u %u", "TRANSPARENT" or a colour element's handle name) packed; a text
// the toolkit cannot read gives black.
GvColor zan_ctl_color_encode(const char *text);
// The parent's "BGCOLOR", else the dialog's, else "128 128 128"; not a copy.
const char *zan_ctl_parent_bgcolor_get(ZanElement *element);
// The element's own "BGCOLOR" (inherited through the dictionaries), else the parent's as above.
const char *zan_ctl_bgcolor_get(ZanElement *element);

// Light, mid and dark of a base colour: light lifts the brightest component to 255 (white when
// it is within 64 of it), dark takes 128 off each, mid is halfway from the base to dark.
void zan_ctl_colors_3d(GvColor base, GvColor *light, GvColor *mid, GvColor *dark);

void zan_ctl_box_sunken_draw(int x1, int y1, int x2, int y2, GvColor light, GvColor mid,
                             GvColor dark);
void zan_ctl_box_raised_draw(int x1, int y1, int x2, int y2, GvColor light, GvColor mid,
                             GvColor dark);
// Two pixels wide: dark at x - 1, light at x.
void zan_ctl_mark_vertical_draw(int x, int y1, int y2, GvColor light, GvColor dark);
// Two pixels high: dark at y + 1, light at y.
void zan_ctl_mark_horizontal_draw(int x1, int x2, int y, GvColor light, GvColor dark);
// The window system's inverting dotted rectangle on the active canvas, which must be one of the
// toolkit canvas driver; the element is not used.
void zan_ctl_focus_rect_draw(ZanElement *element, int x1, int y1, int x2, int y2);
