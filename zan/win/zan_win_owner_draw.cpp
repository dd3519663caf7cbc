// Owner-drawn buttons and image labels: every button and every label with an IMAGE is painted
// here when its dialog or canvas asks.
#include "zan/win/zan_win_owner_draw.h"

#include "zan/win/zan_win_color.h"
#include "zan/win/zan_win_handles.h"
#include "zan/win/zan_win_image.h"
#include "zan/win/zan_win_proc.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_element.h"

#include <string.h>

// The pen shares the fill colour, so the rectangle's outline matches. Both objects are deselected
// before deletion.
void zan_win_item_fill(const DRAWITEMSTRUCT *item, COLORREF color) {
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

// A selected item gets a flat rectangle drawn with the context's current pen, and an unselected
// one gets a raised 3D edge.
void zan_win_item_edge(const DRAWITEMSTRUCT *item, COLORREF color) {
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

// The focus rectangle is drawn only for a focused item. The 4-pixel inset keeps it inside the
// raised edge.
void zan_win_item_focus(const DRAWITEMSTRUCT *item, bool inset) {
    if (!(item->itemState & ODS_FOCUS)) return;
    RECT r = item->rcItem;
    if (inset) InflateRect(&r, -4, -4);
    DrawFocusRect(item->hDC, &r);
}

// The control's own font is used, else the system font. TA_CENTER centres on the midpoint.
// Vertically, a 25-pixel rectangle and 13-pixel text give top + 6. A pressed item shifts one pixel
// right and down. Without FGCOLOR the context's current colour stays.
void zan_win_item_text(ZanElement *element, const DRAWITEMSTRUCT *item, const char *text) {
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

// The element's BGCOLOR, else the system button face.
static COLORREF zan_win_item_background(ZanElement *element) {
    unsigned char red, green, blue;
    if (zan_attr_color_get(element, "BGCOLOR", &red, &green, &blue)) return RGB(red, green, blue);
    return GetSysColor(COLOR_BTNFACE);
}

// Copies the bitmap's top left part of the given size into the item's device context.
static void zan_win_item_blit(const DRAWITEMSTRUCT *item, HBITMAP bitmap, int x, int y, int width,
                              int height) {
    HDC memory = CreateCompatibleDC(item->hDC);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(item->hDC, x, y, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}

// Pressed: the IMPRESS image of a press in progress; greyed: the image made inactive.
static void zan_win_button_image_draw(ZanElement *button, const DRAWITEMSTRUCT *item,
                                      ZanElement *image, bool pressed, bool greyed, bool edges) {
    // The inactive mark is set only while the bitmap is made, so later draws of the same image use
    // normal colours.
    if (greyed) zan_win_image_inactive_mark(image, true);
    HBITMAP bitmap = zan_win_image_bitmap(image, item->hDC, button);
    if (greyed) zan_win_image_inactive_mark(image, false);
    if (!bitmap) return;
    int iw = zan_attr_int_get(image, "WIDTH"), ih = zan_attr_int_get(image, "HEIGHT");
    const RECT &r = item->rcItem;
    int w = r.right - r.left, h = r.bottom - r.top;
    COLORREF background = zan_win_item_background(button);
    zan_win_item_fill(item, background);
    if (!edges) {
        zan_win_item_blit(item, bitmap, r.left, r.top, w, h);
        if (!pressed) zan_win_item_focus(item, false);
    } else if (pressed) {
        // The image is centred in a space 9 pixels smaller and then offset by 4. For example, a
        // 40-pixel item with a 24-pixel image starts at (40-24-9)/2 + 4 = 7.
        zan_win_item_blit(item, bitmap, r.left + (w - iw - 9) / 2 + 4, r.top + (h - ih - 9) / 2 + 4,
                          w - 8, h - 8);
    } else {
        zan_win_item_edge(item, background);
        // A selected button moves its image one pixel further, matching the text shift.
        int offset = item->itemState & ODS_SELECTED ? 5 : 4;
        zan_win_item_blit(item, bitmap, r.left + offset + (w - iw - 9) / 2,
                          r.top + offset + (h - ih - 9) / 2, w - 8, h - 7);
        zan_win_item_focus(item, true);
    }
    // A fresh bitmap is made for every draw, so it is deleted here each time.
    DeleteObject(bitmap);
}

void zan_win_image_button_draw(ZanElement *button, const DRAWITEMSTRUCT *item) {
    if (item->CtlType != ODT_BUTTON) return;
    // A name that leads to no image element counts as no image at all.
    ZanElement *image = zan_win_image_of(button, "IMAGE");
    ZanElement *impress = zan_win_image_of(button, "IMPRESS");
    ZanElement *inactive = zan_win_image_of(button, "IMINACTIVE");
    // With both images the pressed one carries the look of the edges.
    bool edges = !(image && impress);
    // A button without images keeps its title when inactive, greyed by the disabled state.
    if (zan_attr_bool_get(button, "ACTIVE") == 0 && (inactive || image)) {
        zan_win_button_image_draw(button, item, inactive ? inactive : image, false, !inactive,
                                  edges);
    } else if (impress && (item->itemAction & ODA_SELECT) && (item->itemState & ODS_SELECTED)) {
        zan_win_button_image_draw(button, item, impress, true, false, edges);
    } else if (image && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS))) {
        zan_win_button_image_draw(button, item, image, false, false, edges);
    } else if (zan_attr_get(button, "BGCOLOR")) {
        COLORREF background = zan_win_item_background(button);
        zan_win_item_fill(item, background);
        zan_win_item_edge(item, background);
        zan_win_item_text(button, item, zan_attr_get(button, "TITLE"));
        zan_win_item_focus(item, true);
    }
}

void zan_win_image_label_draw(ZanElement *label, const DRAWITEMSTRUCT *item) {
    // Focus-only actions do not repaint an image label.
    if (item->CtlType != ODT_BUTTON || !(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
    ZanElement *image = zan_win_image_of(label, "IMAGE");
    HBITMAP bitmap = zan_win_image_bitmap(image, item->hDC, label);
    if (!bitmap) return;
    int iw = zan_attr_int_get(image, "WIDTH"), ih = zan_attr_int_get(image, "HEIGHT");
    const RECT &r = item->rcItem;
    int w = r.right - r.left, h = r.bottom - r.top;
    const char *alignment = zan_attr_get(label, "ALIGNMENT");
    int dx = 0, dy = 0;
    // ARIGHT puts the image bottom-right, ACENTER centres it, and anything else leaves it
    // top-left. For example, a 100x40 label with a 32x32 centred image gives dx 34 and dy 4.
    if (zan_text_is(alignment, "ARIGHT")) {
        dx = w - iw;
        dy = h - ih;
    } else if (zan_text_is(alignment, "ACENTER")) {
        dx = (w - iw) / 2;
        dy = (h - ih) / 2;
    }
    zan_win_item_fill(item, zan_win_item_background(label));
    zan_win_item_blit(item, bitmap, r.left + dx, r.top + dy, w, h);
    DeleteObject(bitmap);
}

// Controls without an element, and types other than button and label, are ignored.
void zan_win_draw_item(const DRAWITEMSTRUCT *item) {
    ZanElement *element = zan_win_handle_element(item->hwndItem);
    if (!element) return;
    if (element->type_name == zan_type_button)
        zan_win_image_button_draw(element, item);
    else if (element->type_name == zan_type_label)
        zan_win_image_label_draw(element, item);
}
