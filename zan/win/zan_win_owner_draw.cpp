// Owner-drawn buttons: every button is painted here when its dialog or canvas asks.
#include "zan/win/zan_win_proc.h"

#include "zan/win/zan_win_color.h"
#include "zan/win/zan_win_handles.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_element.h"

#include <string.h>

static void zan_win_item_fill(const DRAWITEMSTRUCT *item, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old_brush = SelectObject(item->hDC, brush), old_pen = SelectObject(item->hDC, pen);
    const RECT &r = item->rcItem;
    Rectangle(item->hDC, r.left, r.top, r.right, r.bottom);
    SelectObject(item->hDC, old_brush);
    SelectObject(item->hDC, old_pen);
    DeleteObject(brush);
    DeleteObject(pen);
}

static void zan_win_item_edge(const DRAWITEMSTRUCT *item, COLORREF color) {
    RECT r = item->rcItem;
    if (item->itemState & ODS_SELECTED) {
        HBRUSH brush = CreateSolidBrush(color);
        HGDIOBJ old = SelectObject(item->hDC, brush);
        Rectangle(item->hDC, r.left, r.top, r.right, r.bottom);
        SelectObject(item->hDC, old);
        DeleteObject(brush);
    } else {
        DrawEdge(item->hDC, &r, EDGE_RAISED, BF_RECT);
    }
}

static void zan_win_item_focus(const DRAWITEMSTRUCT *item, bool inset) {
    if (!(item->itemState & ODS_FOCUS)) return;
    RECT r = item->rcItem;
    if (inset) InflateRect(&r, -4, -4);
    DrawFocusRect(item->hDC, &r);
}

static void zan_win_item_text(ZanElement *element, const DRAWITEMSTRUCT *item, const char *text) {
    if (!text) return;
    HDC dc = item->hDC;
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(item->hwndItem, WM_GETFONT, 0, 0));
    HGDIOBJ old_font = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    UINT old_align = SetTextAlign(dc, TA_CENTER | TA_TOP);
    int old_mode = SetBkMode(dc, TRANSPARENT);
    COLORREF color;
    if (item->itemState & ODS_DISABLED)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    else if (zan_win_color_get(element, "FGCOLOR", &color))
        SetTextColor(dc, color);
    SIZE size = {};
    GetTextExtentPoint32A(dc, text, (int)strlen(text), &size);
    const RECT &r = item->rcItem;
    int shift = item->itemState & ODS_SELECTED ? 1 : 0;
    TextOutA(dc, (r.left + r.right) / 2 + shift,
             r.top + shift + (r.bottom - r.top - size.cy + 1) / 2, text, (int)strlen(text));
    SetBkMode(dc, old_mode);
    SetTextAlign(dc, old_align);
    SelectObject(dc, old_font);
}

// A button without an image: its background, a raised edge, its TITLE and the focus mark.
static void zan_win_text_button_draw(ZanElement *button, const DRAWITEMSTRUCT *item) {
    unsigned char red, green, blue;
    COLORREF background = GetSysColor(COLOR_BTNFACE);
    if (zan_attr_color_get(button, "BGCOLOR", &red, &green, &blue))
        background = RGB(red, green, blue);
    zan_win_item_fill(item, background);
    zan_win_item_edge(item, background);
    zan_win_item_text(button, item, zan_attr_get(button, "TITLE"));
    zan_win_item_focus(item, true);
}

void zan_win_draw_item(const DRAWITEMSTRUCT *item) {
    if (item->CtlType != ODT_BUTTON) return;
    ZanElement *element = zan_win_handle_element(item->hwndItem);
    if (!element) return;
    if (element->type_name == zan_type_button && !zan_attr_get(element, "IMAGE"))
        zan_win_text_button_draw(element, item);
}
