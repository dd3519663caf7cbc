// The setter table and its dispatch, the driver hooks of the core, and the setters of
// appearance: ACTIVE, BORDER, colours, CURSOR, TITLE, IMAGE, SEPARATOR and ALIGNMENT.
#include "zan/win/zan_win_setters.h"

#include "zan/win/zan_win_color.h"
#include "zan/win/zan_win_font.h"
#include "zan/win/zan_win_getters.h"
#include "zan/win/zan_win_image.h"
#include "zan/win/zan_win_map.h"
#include "zan/win/zan_win_mask.h"
#include "zan/win/zan_win_menu.h"
#include "zan/win/zan_win_tip.h"
#include "zan/win/zan_win_scroll.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_attr.h"
#include "zan/zan_dict.h"
#include "zan/zan_driver.h"
#include "zan/zan_element.h"

#include <stdio.h>
#include <string.h>
#include <string>

// The recursion runs before the setter call, so each child's descendants get the setter before
// that child, and the element passed in never gets it. With a radio holding a vbox of toggles A
// and B, the order is A, B, vbox.
void zan_win_children_apply(ZanElement *element, ZanWinSetter setter, const char *name,
                            const char *value) {
    for (ZanElement *child = element->first_child; child; child = child->next_sibling) {
        zan_win_children_apply(child, setter, name, value);
        setter(child, name, value);
    }
}

// For ACTIVE, a radio hands the value to every descendant, and menu items and submenus are enabled
// or greyed in their menu. A toggle with an IMAGE keeps its window enabled and records the state
// in WIN_TOGGLE_ACTIVE instead. Any other element with its own window is enabled or disabled.
static void zan_win_active_set(ZanElement *element, const char *name, const char *value) {
    // Any value that zan_win_bool_parse reads as non-zero enables; only 0 disables.
    BOOL enable = zan_win_bool_parse(value) != 0;
    const char *type = element->type_name;
    if (type == zan_type_radio) {
        zan_win_children_apply(element, zan_win_active_set, name, value);
        return;
    }
    if (type == zan_type_item || type == zan_type_submenu) {
        // An unmapped menu element has nothing to change yet.
        if (!element->native_handle) return;
        UINT state = enable ? MF_ENABLED : MF_GRAYED;
        if (type == zan_type_item) {
            // Items are found by their command id. A submenu has none, so it is found by its
            // position in the menu that holds it.
            EnableMenuItem(static_cast<HMENU>(element->native_handle), element->command_id,
                           MF_BYCOMMAND | state);
        } else if (HMENU container = zan_win_menu_container(element)) {
            int position =
                zan_win_menu_popup_position(container, static_cast<HMENU>(element->native_handle));
            // A negative position means the popup was not found in its container, and nothing
            // changes.
            if (position >= 0) EnableMenuItem(container, position, MF_BYPOSITION | state);
        }
        // A change to a menu bar shows only after the bar is redrawn.
        zan_win_menubar_redraw(element);
        return;
    }
    if (type == zan_type_toggle) {
        if (zan_attr_get(element, "IMAGE"))
            zan_env_set(element, "WIN_TOGGLE_ACTIVE", enable ? "YES" : "NO");
        else if (HWND window = zan_win_window(element))
            EnableWindow(window, enable);
        // This runs for both kinds of toggle after the state has changed, so the toggle's bitmap
        // is shown again for the new state.
        zan_win_attr_reapply(element, "IMAGE");
        return;
    }
    // Elements without a window of their own are left unchanged here.
    if (zan_win_has_own_window(element))
        if (HWND window = zan_win_window(element)) EnableWindow(window, enable);
}

// Every type with a window but the dialog and the boxes; a zbox or radio reaches the dialog's.
static HWND zan_win_border_window(ZanElement *element) {
    const char *type = element->type_name;
    if (type == zan_type_dialog || type == zan_type_hbox || type == zan_type_vbox ||
        type == zan_type_fill)
        return nullptr;
    return zan_win_window(element);
}

static void zan_win_border_set(ZanElement *element, const char *, const char *value) {
    HWND window = zan_win_border_window(element);
    if (!window) return;
    // BORDER edits the style bits directly. SWP_FRAMECHANGED makes the system recompute the frame
    // from the new style, and the hide and show that follow repaint it.
    LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
    // Only a value that zan_win_bool_parse reads as 0 removes WS_BORDER; any other value adds it.
    style = zan_win_bool_parse(value) == 0 ? style & ~WS_BORDER : style | WS_BORDER;
    SetWindowLongPtrA(window, GWL_STYLE, style);
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    ShowWindow(window, SW_HIDE);
    ShowWindow(window, SW_SHOW);
}

// Unlike the border window, a dialog counts here. Only hbox, vbox and fill are skipped.
static HWND zan_win_color_window(ZanElement *element) {
    const char *type = element->type_name;
    if (type == zan_type_hbox || type == zan_type_vbox || type == zan_type_fill) return nullptr;
    return zan_win_window(element);
}

// This invalidates and erases the window and all its children, then paints them before returning,
// so a colour change shows at once rather than at the next paint.
static void zan_win_redraw_now(HWND window) {
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// FGCOLOR stores nothing itself; the window and its children are only painted again.
static void zan_win_fgcolor_set(ZanElement *element, const char *, const char *) {
    if (HWND window = zan_win_color_window(element)) zan_win_redraw_now(window);
}

static void zan_win_bgcolor_set(ZanElement *element, const char *, const char *) {
    HWND window = zan_win_color_window(element);
    if (!window) return;
    // Canvases and dialogs also get their window class brush replaced before the repaint.
    if (element->type_name == zan_type_canvas || element->type_name == zan_type_dialog)
        zan_win_class_brush_set(element);
    zan_win_redraw_now(window);
}

// The name is looked up in this order. NULL or NONE give no cursor; then come the system cursors,
// then the module's named cursors, then a module cursor resource named by the value itself, then
// an image loaded through zan_win_icon_load, and finally the arrow. For example, RESIZE_N and
// RESIZE_S both give IDC_SIZENS, and HAND loads the module resource CURSOR_HAND.
static HCURSOR zan_win_cursor_named(const char *value, HWND window) {
    static const struct {
        const char *name;
        LPCSTR system;
    } system_cursors[] = {
        {"ARROW", IDC_ARROW},        {"TEXT", IDC_IBEAM},         {"BUSY", IDC_WAIT},
        {"CROSS", IDC_CROSS},        {"RESIZE_S", IDC_SIZENS},    {"RESIZE_N", IDC_SIZENS},
        {"RESIZE_W", IDC_SIZEWE},    {"RESIZE_E", IDC_SIZEWE},    {"RESIZE_NW", IDC_SIZENWSE},
        {"RESIZE_SE", IDC_SIZENWSE}, {"RESIZE_NE", IDC_SIZENESW}, {"RESIZE_SW", IDC_SIZENESW},
        {"MOVE", IDC_SIZEALL}};
    static const char *const module_cursors[][2] = {
        {"PEN", "CURSOR_PEN"}, {"HAND", "CURSOR_HAND"}, {"ZAN", "CURSOR_ZAN"}};
    // A null cursor becomes the class cursor, and SetCursor with null removes the pointer from the
    // screen.
    if (strcmp(value, "NULL") == 0 || strcmp(value, "NONE") == 0) return nullptr;
    for (const auto &cursor : system_cursors)
        if (strcmp(value, cursor.name) == 0) return LoadCursorA(nullptr, cursor.system);
    for (const auto &cursor : module_cursors)
        if (strcmp(value, cursor[0]) == 0) return LoadCursorA(zan_win_module(), cursor[1]);
    // With a string, LoadCursorA looks up a cursor resource by that name in the module.
    if (HCURSOR resource = LoadCursorA(zan_win_module(), value)) return resource;
    if (HCURSOR image = zan_win_icon_load(value, window, "CURSOR")) return image;
    // An unknown name falls back to the arrow instead of null, so a wrong name never hides the
    // pointer.
    return LoadCursorA(nullptr, IDC_ARROW);
}

// CURSOR acts only on mapped dialogs and canvases and ignores a NULL value.
static void zan_win_cursor_set(ZanElement *element, const char *, const char *value) {
    HWND window = zan_win_window(element);
    if (!window || !value ||
        (element->type_name != zan_type_dialog && element->type_name != zan_type_canvas))
        return;
    HCURSOR cursor = zan_win_cursor_named(value, window);
    // GCLP_HCURSOR belongs to the window class, so every window sharing that class takes this
    // cursor.
    SetClassLongPtrA(window, GCLP_HCURSOR, (LONG_PTR)cursor);
    // SetCursor shows the change at once instead of at the next mouse move, except while the
    // window is minimized.
    if (!IsIconic(window)) SetCursor(cursor);
}

static void zan_win_title_set(ZanElement *element, const char *, const char *value) {
    const char *type = element->type_name;
    if (type == zan_type_item) {
        if (!element->native_handle) return;
        // A menu item's label is built from its TITLE attribute, not from the value passed in. A
        // NULL label becomes the empty text.
        const char *label = zan_win_menu_label(element, zan_env_get(element, "TITLE"));
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_TYPE;
        info.fType = MFT_STRING;
        info.dwTypeData = const_cast<char *>(label ? label : "");
        // FALSE means the item is found by its command id, not by its position.
        SetMenuItemInfoA(static_cast<HMENU>(element->native_handle), element->command_id, FALSE,
                         &info);
        zan_win_menubar_redraw(element);
        return;
    }
    // Of the remaining types only these take TITLE, as window text, with NULL written as the empty
    // text; others ignore it.
    if (type == zan_type_dialog || type == zan_type_toggle || type == zan_type_button ||
        type == zan_type_frame || type == zan_type_label)
        if (HWND window = zan_win_window(element)) SetWindowTextA(window, value ? value : "");
}

// InvalidateRect with FALSE only queues a paint and leaves the background unerased.
static void zan_win_image_set(ZanElement *element, const char *, const char *) {
    // Toggles show a bitmap of their state; every other owner-drawn window is painted again.
    if (element->type_name == zan_type_toggle)
        zan_win_toggle_image_show(element);
    else if (HWND window = zan_win_window(element))
        InvalidateRect(window, nullptr, FALSE);
}

// SEPARATOR acts only on labels. HORIZONTAL gives RASTERSIZE "x2", height 2 with the width left
// open, and expands across; VERTICAL gives "2x" and expands down. Any other value clears both
// settings.
static void zan_win_separator_set(ZanElement *element, const char *, const char *value) {
    if (element->type_name != zan_type_label) return;
    if (zan_text_is(value, "HORIZONTAL")) {
        zan_env_set(element, "RASTERSIZE", "x2");
        zan_env_set(element, "EXPAND", "HORIZONTAL");
    } else if (zan_text_is(value, "VERTICAL")) {
        zan_env_set(element, "RASTERSIZE", "2x");
        zan_env_set(element, "EXPAND", "VERTICAL");
    } else {
        zan_env_set(element, "RASTERSIZE", nullptr);
        zan_env_set(element, "EXPAND", nullptr);
    }
}

static void zan_win_alignment_set(ZanElement *element, const char *, const char *) {
    const char *type = element->type_name;
    // ALIGNMENT acts only on hbox, vbox and zbox. The dialog's own RASTERSIZE is stored again
    // unchanged.
    if (type != zan_type_hbox && type != zan_type_vbox && type != zan_type_zbox) return;
    ZanElement *dialog = zan_element_dialog_get(element);
    const char *size = dialog ? zan_attr_get(dialog, "RASTERSIZE") : nullptr;
    if (!size) return; // nothing to lay out again, and the dialog's own size stays
    // The value is copied so the store never receives a pointer into the value it replaces.
    std::string copy = size;
    zan_attr_store(dialog, "RASTERSIZE", copy.c_str());
}

struct ZanWinSetterRow {
    const char *name;
    ZanWinSetter setter; // NULL: a known name that acts on nothing yet
};

// Rows are searched by exact, case-sensitive name, and the first match wins. A name here with a
// NULL setter is still accepted and, when inheritable, passed down. A name not here is ignored
// unless it begins with a number.
static const ZanWinSetterRow zan_win_setter_table[] = {
    {"ACTIVE", zan_win_active_set},
    {"BORDER", zan_win_border_set},
    {"FGCOLOR", zan_win_fgcolor_set},
    {"BGCOLOR", zan_win_bgcolor_set},
    {"CONID", nullptr},
    {"CURSOR", zan_win_cursor_set},
    {"MENU", zan_win_menu_set},
    {"SIZE", zan_win_size_set},
    {"TITLE", zan_win_title_set},
    {"VALUE", zan_win_value_set},
    {"VISIBLE", zan_win_visible_set},
    {"POSX", zan_win_posx_set},
    {"POSY", zan_win_posy_set},
    {"IMAGE", zan_win_image_set},
    {"MASK", zan_win_mask_set},
    {"NC", zan_win_nc_set},
    {"APPEND", zan_win_append_set},
    {"TIP", zan_win_tip_set},
    {"TABSIZE", zan_win_tabsize_set},
    {"CARET", zan_win_caret_set},
    {"INSERT", zan_win_insert_set},
    {"WINFONT", zan_win_winfont_set},
    {"FONT", zan_win_font_set},
    {"ICON", zan_win_icon_set},
    {"SELECTEDTEXT", zan_win_selectedtext_set},
    {"SEPARATOR", zan_win_separator_set},
    {"TOPMOST", zan_win_topmost_set},
    {"SELECTION", zan_win_selection_set},
    {"RASTERSIZE", zan_win_rastersize_set},
    {"ALIGNMENT", zan_win_alignment_set},
    {"READONLY", zan_win_readonly_set},
    {"FULLSCREEN", zan_win_fullscreen_set},
    {"BRINGFRONT", zan_win_bringfront_set},
    {"TRAYIMAGE", zan_win_trayimage_set},
    {"TRAYTIP", zan_win_traytip_set},
    {"TRAY", zan_win_tray_set},
    {"HIDETASKBAR", zan_win_hidetaskbar_set},
};

void zan_win_attr_apply(ZanElement *element, const char *name, const char *value) {
    if (!element || !name) return;
    const ZanWinSetterRow *row = nullptr;
    for (const ZanWinSetterRow &candidate : zan_win_setter_table)
        if (strcmp(candidate.name, name) == 0) {
            row = &candidate;
            break;
        }
    if (!row) {
        int item;
        // A name beginning with a number addresses a list item, so name "3" with value "Red" goes
        // to item 3.
        if (sscanf(name, "%d", &item) == 1) zan_win_list_item_set(element, item, value);
        return;
    }
    // The setter runs on this element before any child hears of the value.
    if (row->setter) row->setter(element, name, value);
    // VISIBLE is never passed down, even when zan_attr_inheritable accepts it.
    if (!zan_attr_inheritable(name) || strcmp(name, "VISIBLE") == 0) return;
    // Only children without their own value receive it, and a skipped child's whole subtree is
    // skipped too. For example, FONT set on a dialog whose vbox has its own FONT reaches neither
    // the vbox nor anything inside it.
    for (ZanElement *child = element->first_child; child; child = child->next_sibling)
        if (!zan_dict_get(child->attributes, name)) zan_win_attr_apply(child, name, value);
}

int zan_win_attr_set(ZanElement *element, const char *name, const char *value) {
    // This always answers 0, whatever the setter did.
    zan_win_attr_apply(element, name, value);
    return 0;
}

// This answers 1 for every element and name.
int zan_win_attr_keep(ZanElement *, const char *) {
    return 1;
}

// Only CURSORPOS acts: "100x200" moves the pointer to screen point (100, 200). A value not
// starting with two numbers joined by x is ignored.
void zan_win_global_hook(const char *name, const char *value) {
    int x, y;
    if (zan_text_is(name, "CURSORPOS") && value && sscanf(value, "%dx%d", &x, &y) == 2)
        SetCursorPos(x, y);
}

// CURSORPOS answers the pointer's screen position as "XxY", for example "640x480". Any other name,
// or a failed read, answers NULL.
const char *zan_win_global_query(const char *name) {
    if (zan_text_is(name, "CURSORPOS")) {
        POINT point;
        char *buffer = zan_win_result_buffer(32);
        if (!buffer || !GetCursorPos(&point)) return nullptr;
        snprintf(buffer, 33, "%dx%d", (int)point.x, (int)point.y);
        return buffer;
    }
    // GetKeyState sets the high bit, which makes the value negative, while the key is down.
    if (zan_text_is(name, "SHIFTKEY")) return GetKeyState(VK_SHIFT) < 0 ? "ON" : "OFF";
    if (zan_text_is(name, "CONTROLKEY")) return GetKeyState(VK_CONTROL) < 0 ? "ON" : "OFF";
    return nullptr;
}

// Both notifications are accepted and ignored.
void zan_win_idle_notify(ZanCallback) {}
void zan_win_language_notify(const char *) {}
