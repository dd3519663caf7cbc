// Canvas scroll bars: the real-numbered area of the attributes on native bars of fixed units.
#include "zan/win/zan_win_scroll.h"

#include "zan/win/zan_win_proc.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_attr.h"
#include "zan/zan_element.h"

#include <algorithm>
#include <cmath>

// Units of a bar over the whole area.
static const int zan_win_scroll_units = 30000;

// The attribute names and callback operations of one direction.
struct ZanWinScrollAxis {
    int bar;     // SB_HORZ or SB_VERT
    DWORD style; // WS_HSCROLL or WS_VSCROLL
    bool horizontal;
    const char *min_name, *max_name, *step_name, *position_name, *other_name;
    int line_back, line_forward, page_back, page_forward, ended, dragged;
};

static const ZanWinScrollAxis zan_win_scroll_h = {
    SB_HORZ, WS_HSCROLL, true, "XMIN", "XMAX", "DX", "POSX", "POSY", 8, 9, 6, 7, 10, 11};
static const ZanWinScrollAxis zan_win_scroll_v = {
    SB_VERT, WS_VSCROLL, false, "YMIN", "YMAX", "DY", "POSY", "POSX", 1, 2, 3, 4, 5, 12};

// The area of one direction, read afresh at each use.
struct ZanWinScrollRange {
    double min, max;
    int page; // units, 1 to 30000
};

DWORD zan_win_canvas_bars(ZanElement *canvas) {
    const char *bars = zan_attr_get(canvas, "SCROLLBAR");
    if (zan_text_is(bars, "YES")) return WS_HSCROLL | WS_VSCROLL;
    DWORD style = 0;
    if (zan_text_is(zan_attr_get(canvas, "SBH"), "YES") || zan_text_is(bars, "HORIZONTAL"))
        style |= WS_HSCROLL;
    if (zan_text_is(zan_attr_get(canvas, "SBV"), "YES") || zan_text_is(bars, "VERTICAL"))
        style |= WS_VSCROLL;
    return style;
}

// Truncates towards zero; a position that is not a number (a "nan" attribute) counts as 0.
static int zan_win_scroll_truncate(double units) {
    if (std::isnan(units)) return 0;
    return (int)std::clamp(units, -1e9, 1e9);
}

static double zan_win_scroll_real(ZanElement *canvas, const char *name, double fallback) {
    return zan_attr_get(canvas, name) ? zan_attr_float_get(canvas, name) : fallback;
}

static ZanWinScrollRange zan_win_scroll_range(ZanElement *canvas, const ZanWinScrollAxis &axis) {
    ZanWinScrollRange range;
    range.min = zan_win_scroll_real(canvas, axis.min_name, 0);
    range.max = zan_win_scroll_real(canvas, axis.max_name, 1);
    double extent = range.max - range.min;
    double step = zan_attr_float_get(canvas, axis.step_name);
    if (step == 0) step = 1;
    // An empty (or reversed) area has nothing to scroll to: one page shows it all.
    if (!(extent > 0)) {
        range.page = zan_win_scroll_units;
        return range;
    }
    int page = zan_win_scroll_truncate(step / extent * zan_win_scroll_units);
    if (page == 0) page = 1;
    if (page < 0 || page > zan_win_scroll_units) page = zan_win_scroll_units;
    range.page = page;
    return range;
}

static double zan_win_scroll_value(const ZanWinScrollRange &range, int position) {
    return range.min + position * (range.max - range.min) / zan_win_scroll_units;
}

// The bars of a canvas wait for one posted message, whatever the number of sets before it.
static const char zan_win_bars_pending[] = "ZANWIN_BARS_PENDING";

static void zan_win_bars_paint_post(HWND window) {
    if (GetPropA(window, zan_win_bars_pending)) return;
    if (PostMessageA(window, zan_win_bars_paint_message, 0, 0))
        SetPropA(window, zan_win_bars_pending, (HANDLE)1);
}

void zan_win_canvas_bars_paint(HWND window) {
    RemovePropA(window, zan_win_bars_pending);
    LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
    // Setting the position a bar holds paints it and changes nothing else.
    if (style & WS_HSCROLL) SetScrollPos(window, SB_HORZ, GetScrollPos(window, SB_HORZ), TRUE);
    if (style & WS_VSCROLL) SetScrollPos(window, SB_VERT, GetScrollPos(window, SB_VERT), TRUE);
}

static void zan_win_scrollbar_update(ZanElement *canvas, const ZanWinScrollAxis &axis) {
    HWND window = zan_win_window(canvas);
    if (!window) return;
    ZanWinScrollRange range = zan_win_scroll_range(canvas, axis);
    int position = 1;
    if (range.page < zan_win_scroll_units) {
        // Single precision, so that the "%f" text of a unit's value comes back to that unit.
        float share = (float)(zan_win_scroll_real(canvas, axis.position_name, 0) - range.min) /
                      (float)(range.max - range.min);
        position = zan_win_scroll_truncate(share * (float)zan_win_scroll_units);
        if (position == 0) position = 1;
    }
    SCROLLINFO shown = {};
    shown.cbSize = sizeof shown;
    shown.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The controls set the position again on every repaint: a bar that shows it already is left.
    if (GetScrollInfo(window, axis.bar, &shown) && shown.nMin == 1 &&
        shown.nMax == zan_win_scroll_units && shown.nPage == (UINT)range.page &&
        shown.nPos == position)
        return;
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMin = 1;
    info.nMax = zan_win_scroll_units;
    info.nPage = (UINT)range.page;
    info.nPos = position;
    // Wine paints a bar told to redraw at once, which costs far more than the canvas's own
    // drawing; the bars are painted once when the message loop comes round, however often they
    // were set in between.
    SetScrollInfo(window, axis.bar, &info, FALSE);
    zan_win_bars_paint_post(window);
}

void zan_win_scrollbar_h_update(ZanElement *canvas) {
    zan_win_scrollbar_update(canvas, zan_win_scroll_h);
}

void zan_win_scrollbar_v_update(ZanElement *canvas) {
    zan_win_scrollbar_update(canvas, zan_win_scroll_v);
}

static void zan_win_position_set(ZanElement *element, const ZanWinScrollAxis &axis) {
    if (element->type_name != zan_type_canvas || !zan_win_window(element)) return;
    int size = axis.horizontal ? zan_element_width_get(element) : zan_element_height_get(element);
    if (size != 0 && (zan_win_canvas_bars(element) & axis.style))
        zan_win_scrollbar_update(element, axis);
}

void zan_win_posx_set(ZanElement *element, const char *, const char *) {
    zan_win_position_set(element, zan_win_scroll_h);
}

void zan_win_posy_set(ZanElement *element, const char *, const char *) {
    zan_win_position_set(element, zan_win_scroll_v);
}

static bool zan_win_scroll_cb_exists(ZanElement *canvas) {
    return zan_function_get(zan_attr_get(canvas, "SCROLL_CB")) != nullptr;
}

// SCROLL_CB with the direction's new value and the other direction's current position.
static void zan_win_scroll_cb_call(ZanElement *canvas, const ZanWinScrollAxis &axis, int operation,
                                   double value) {
    float moved = (float)value, other = (float)zan_attr_float_get(canvas, axis.other_name);
    if (axis.horizontal)
        zan_win_cb_call(canvas, "SCROLL_CB", operation, moved, other);
    else
        zan_win_cb_call(canvas, "SCROLL_CB", operation, other, moved);
}

// Line and page steps move the bar only; the end of scrolling that follows stores the position.
static void zan_win_scroll_step(HWND window, ZanElement *canvas, const ZanWinScrollAxis &axis,
                                const ZanWinScrollRange &range, int position, int operation) {
    SetScrollPos(window, axis.bar, position, TRUE);
    zan_win_scroll_cb_call(canvas, axis, operation, zan_win_scroll_value(range, position));
}

static void zan_win_canvas_scroll(ZanElement *canvas, const ZanWinScrollAxis &axis, WPARAM w) {
    HWND window = zan_win_window(canvas);
    if (!window) return;
    ZanWinScrollRange range = zan_win_scroll_range(canvas, axis);
    int last = zan_win_scroll_units - range.page;
    int line = (int)(range.page * 0.1);
    int position = GetScrollPos(window, axis.bar);
    switch (LOWORD(w)) {
    case SB_LINEUP:
        zan_win_scroll_step(window, canvas, axis, range, std::max(position - line, 1),
                            axis.line_back);
        return;
    case SB_LINEDOWN:
        zan_win_scroll_step(window, canvas, axis, range, std::min(position + line, last),
                            axis.line_forward);
        return;
    case SB_PAGEUP:
        zan_win_scroll_step(window, canvas, axis, range, std::max(position - range.page, 1),
                            axis.page_back);
        return;
    case SB_PAGEDOWN:
        zan_win_scroll_step(window, canvas, axis, range, std::min(position + range.page, last),
                            axis.page_forward);
        return;
    case SB_THUMBTRACK: {
        SetScrollPos(window, axis.bar, HIWORD(w), TRUE);
        if (!zan_win_scroll_cb_exists(canvas)) {
            InvalidateRect(window, nullptr, FALSE);
            return;
        }
        double value = zan_win_scroll_value(range, std::min((int)HIWORD(w), last));
        zan_attr_format_store(canvas, axis.position_name, "%f", value);
        zan_win_scroll_cb_call(canvas, axis, axis.dragged, value);
        return;
    }
    case SB_ENDSCROLL: {
        double value = zan_win_scroll_value(range, std::min(position, last));
        zan_attr_format_store(canvas, axis.position_name, "%f", value);
        if (zan_win_scroll_cb_exists(canvas))
            zan_win_scroll_cb_call(canvas, axis, axis.ended, value);
        else
            InvalidateRect(window, nullptr, FALSE);
        return;
    }
    default: return; // a released thumb and the jumps to either end
    }
}

void zan_win_canvas_scroll_h(ZanElement *canvas, WPARAM w) {
    zan_win_canvas_scroll(canvas, zan_win_scroll_h, w);
}

void zan_win_canvas_scroll_v(ZanElement *canvas, WPARAM w) {
    zan_win_canvas_scroll(canvas, zan_win_scroll_v, w);
}

void zan_win_canvas_wheel_scroll(ZanElement *canvas, WPARAM w) {
    HWND window = zan_win_window(canvas);
    if (!window) return;
    int delta = (short)HIWORD(w);
    int page = zan_win_scroll_range(canvas, zan_win_scroll_v).page;
    int position = GetScrollPos(window, SB_VERT) - (int)(page * 0.1 * delta / 120);
    position = std::min(std::max(position, 1), zan_win_scroll_units - page);
    zan_win_canvas_scroll_v(canvas, MAKEWPARAM(SB_THUMBTRACK, position));
}
