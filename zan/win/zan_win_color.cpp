/*
 * Turns attribute text into COLORREF values and keeps one table of 256 solid brushes that every
 * colour user shares. zan_win_color_get first matches the value against the system colour names,
 * whose position in the table is the index passed to GetSysColor; any other value is parsed into
 * red, green and blue. zan_win_brush_get hands out a cache index for a colour, creating the brush
 * on first use, and zan_win_brush_handle turns that index into the handle. zan_win_brushes_free
 * deletes every created brush and frees all entries, while zan_win_brushes_reset only marks them
 * free. zan_win_class_brush_set follows the same path to set a window class background.
 */
#include "zan/win/zan_win_color.h"

#include "zan/win/zan_win_util.h"
#include "zan/zan_attr.h"
#include "zan/zan_element.h"

#include <stdio.h>
#include <string.h>

// Order matters: each name's position is the index handed to GetSysColor, so the sixth name, at
// position 5, yields GetSysColor(5).
static const char *const zan_win_syscolor_names[] = {
    "COLOR_SCROLLBAR",    "COLOR_BACKGROUND",  "COLOR_ACTIVECAPTION", "COLOR_INACTIVECAPTION",
    "COLOR_MENU",         "COLOR_WINDOW",      "COLOR_WINDOWFRAME",   "COLOR_MENUTEXT",
    "COLOR_WINDOWTEXT",   "COLOR_CAPTIONTEXT", "COLOR_ACTIVEBORDER",  "COLOR_INACTIVEBORDER",
    "COLOR_APPWORKSPACE", "COLOR_HIGHLIGHT",   "COLOR_HIGHLIGHTTEXT", "COLOR_BTNFACE",
    "COLOR_BTNSHADOW",    "COLOR_GRAYTEXT",    "COLOR_BTNTEXT",       "COLOR_INACTIVECAPTIONTEXT",
    "COLOR_BTNHIGHLIGHT"};

int zan_win_color_get(ZanElement *element, const char *name, COLORREF *color) {
    if (!element) return 0;
    const char *value = zan_attr_get(element, name);
    if (!value) return 0;
    for (int index = 0;
         index < (int)(sizeof zan_win_syscolor_names / sizeof *zan_win_syscolor_names); index++)
        if (strcmp(value, zan_win_syscolor_names[index]) == 0) {
            *color = GetSysColor(index);
            return 1;
        }
    // The channels start at 0, so any channel zan_color_parse leaves unset stays black, and the
    // function still answers 1.
    unsigned char red = 0, green = 0, blue = 0;
    zan_color_parse(value, &red, &green, &blue);
    *color = RGB(red, green, blue);
    return 1;
}

const char *zan_win_syscolor_text(int index) {
    // There is one static buffer, so each call overwrites the text of the previous call; the
    // longest text, "255 255 255", fits with its terminator.
    static char text[16];
    COLORREF color = GetSysColor(index);
    snprintf(text, sizeof text, "%d %d %d", GetRValue(color), GetGValue(color), GetBValue(color));
    return text;
}

struct ZanBrushCacheEntry {
    // 1 while the entry holds no brush; a taken entry keeps its brush until zan_win_brushes_free.
    int free;
    HBRUSH brush;
    COLORREF color;
};

enum { ZAN_WIN_BRUSHES = 256 };
static ZanBrushCacheEntry zan_win_brushes[ZAN_WIN_BRUSHES];

void zan_win_brushes_reset() {
    // Unlike zan_win_brushes_free, this marks each entry free without calling DeleteObject on its
    // brush.
    for (ZanBrushCacheEntry &entry : zan_win_brushes) entry = {1, nullptr, 0};
}

void zan_win_brushes_free() {
    for (ZanBrushCacheEntry &entry : zan_win_brushes) {
        if (!entry.free && entry.brush) DeleteObject(entry.brush);
        entry = {1, nullptr, 0};
    }
}

// The first pass reuses a taken entry of the same colour, and the second creates the brush in the
// first free slot. When all 256 hold other colours, 0 comes back and the caller gets entry 0's
// brush.
int zan_win_brush_get(COLORREF color) {
    for (int index = 0; index < ZAN_WIN_BRUSHES; index++)
        if (!zan_win_brushes[index].free && zan_win_brushes[index].color == color) return index;
    for (int index = 0; index < ZAN_WIN_BRUSHES; index++) {
        ZanBrushCacheEntry &entry = zan_win_brushes[index];
        if (!entry.free) continue;
        entry = {0, CreateSolidBrush(color), color};
        return index;
    }
    return 0;
}

// There is no range check, so the index must come from zan_win_brush_get.
HBRUSH zan_win_brush_handle(int index) {
    return zan_win_brushes[index].brush;
}

void zan_win_class_brush_set(ZanElement *element) {
    HWND window = zan_win_window(element);
    if (!window) return;
    const char *value = zan_attr_get(element, "BGCOLOR");
    // No BGCOLOR, or TRANSPARENT, sets the class brush to 0, so the class paints no background;
    // the change applies to every window of that class.
    if (!value || strcmp(value, "TRANSPARENT") == 0) {
        SetClassLongPtrA(window, GCLP_HBRBACKGROUND, 0);
        return;
    }
    COLORREF color;
    if (zan_win_color_get(element, "BGCOLOR", &color))
        SetClassLongPtrA(window, GCLP_HBRBACKGROUND,
                         (LONG_PTR)zan_win_brush_handle(zan_win_brush_get(color)));
}
