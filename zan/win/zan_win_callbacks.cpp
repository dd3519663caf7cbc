// The calls of callbacks shared by the window procedures, the loop and the keyboard.
#include "zan/win/zan_win_proc.h"

#include "zan/win/zan_win_handles.h"
#include "zan/win/zan_win_modal.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_element.h"

#include <stdio.h>
#include <string.h>

// The window of the last message the canvas procedure handled.
HWND zan_win_last_window;
// 1 while a canvas holds the mouse capture after a button press.
int zan_win_mouse_captured;
// Keeps ENTERWINDOW_CB to one call until the next leave.
int zan_win_mouse_inside;
// Five key and button flags, then 'D' or a terminator, then a terminator; filled by
// zan_win_mouse_status_fill.
char zan_win_mouse_status[7];

void zan_win_loop_leave(HWND window) {
    // An active modal level is popped, then a quit message is posted. When a window is given, its
    // dialog is also hidden.
    if (zan_win_modal_active) zan_win_modal_pop();
    PostQuitMessage(0);
    if (!window) return;
    if (HWND dialog = zan_win_window(zan_element_dialog_get(zan_win_handle_element(window))))
        ShowWindow(dialog, SW_HIDE);
}

void zan_win_idle_call() {
    ZanCallback idle = zan_function_get("zan-idle");
    // The global function "zan-idle" runs if it is registered. A close result ends the loop with
    // no window to hide.
    if (idle && idle() == ZAN_CB_CLOSE) zan_win_loop_leave(nullptr);
}

void zan_win_action_call(HWND window, ZanElement *element) {
    if (zan_win_cb_call(element, "ACTION") == ZAN_CB_CLOSE) zan_win_loop_leave(window);
}

void zan_win_getfocus_call(ZanElement *element) {
    zan_win_cb_call(element, "GETFOCUS_CB");
    // A dialog gaining focus is not recorded; any other element becomes its dialog's
    // LASTFOCUS_ZANWIN.
    if (element->type_name != zan_type_dialog)
        zan_attr_set(zan_element_dialog_get(element), "LASTFOCUS_ZANWIN",
                     zan_pointer_value(element));
}

void zan_win_killfocus_call(ZanElement *element) {
    zan_win_cb_call(element, "KILLFOCUS_CB", 0);
}

void zan_win_list_action_call(ZanElement *list, HWND window, ZanCallback action, int index,
                              int state) {
    // An index of 0 or less means no item, and nothing is called. Otherwise the item's text is the
    // attribute named by its number, e.g. index 3 reads attribute "3".
    if (index <= 0) return;
    char name[16];
    snprintf(name, sizeof name, "%d", index);
    auto call = zan_function_cast<int (*)(ZanElement *, const char *, int, int)>(action);
    if (call(list, zan_attr_get(list, name), index, state) == ZAN_CB_CLOSE)
        zan_win_loop_leave(window);
}

int zan_win_map_cb_call(ZanElement *element) {
    return zan_win_cb_call(element, "MAP_CB");
}

// A depth-first search for the element whose native handle is native. A submenu matches itself or
// searches its first child, a menu searches each child, and any other type ends that branch.
ZanElement *zan_win_menu_element(ZanElement *menu, HMENU native) {
    if (!menu || !native) return nullptr;
    if (menu->type_name == zan_type_submenu) {
        if (menu->native_handle == native) return menu;
        return zan_win_menu_element(menu->first_child, native);
    }
    if (menu->type_name != zan_type_menu) return nullptr;
    for (ZanElement *child = menu->first_child; child; child = child->next_sibling)
        if (ZanElement *found = zan_win_menu_element(child, native)) return found;
    return nullptr;
}

int zan_win_menu_highlight_call(ZanElement *element) {
    const char *name = zan_element_class_name_get(element);
    // Only elements of class "item" get HIGHLIGHT_CB, and any result other than close becomes the
    // default.
    if (!name || strcmp(name, "item") != 0) return ZAN_CB_DEFAULT;
    return zan_win_cb_call(element, "HIGHLIGHT_CB") == ZAN_CB_CLOSE ? ZAN_CB_CLOSE : ZAN_CB_DEFAULT;
}

void zan_win_trayclick_call(ZanElement *dialog, int button, int pressed, int doubled) {
    if (zan_win_cb_call(dialog, "TRAYCLICK_CB", button, pressed, doubled) == ZAN_CB_CLOSE)
        zan_win_loop_leave(zan_win_window(dialog));
}

void zan_win_menu_open_notify(HWND window, HMENU native, const char *attribute) {
    ZanElement *element = zan_win_handle_element(window);
    if (!element) return;
    ZanElement *submenu =
        zan_win_menu_element(zan_handle_get(zan_attr_get(element, "MENU")), native);
    if (submenu) zan_win_cb_call(submenu, attribute);
}

int zan_win_window_is_ancestor(HWND ancestor, HWND window) {
    if (!ancestor || !window) return 0;
    // The walk starts at the parent, so a window is not its own ancestor.
    for (HWND parent = GetParent(window); parent; parent = GetParent(parent))
        if (parent == ancestor) return 1;
    return 0;
}

void zan_win_focus_take(ZanElement *element) {
    HWND window = zan_win_window(element);
    HWND focus = GetFocus();
    // Focus is left alone when it is already on the window or inside one of its children.
    if (window && focus != window && !zan_win_window_is_ancestor(window, focus)) SetFocus(window);
}

int zan_win_message_ignored(UINT message) {
    return message == WM_CREATE || message == WM_GETMINMAXINFO || message == WM_NCCREATE;
}

void zan_win_enter_leave_call(ZanElement *canvas, int entering) {
    int result = ZAN_CB_DEFAULT;
    // Entering fires only on the first move after a leave. Leaving always fires and resets the
    // flag.
    if (entering && !zan_win_mouse_inside) {
        zan_win_mouse_inside = 1;
        result = zan_win_cb_call(canvas, "ENTERWINDOW_CB");
    } else if (!entering) {
        zan_win_mouse_inside = 0;
        result = zan_win_cb_call(canvas, "LEAVEWINDOW_CB");
    }
    if (result == ZAN_CB_CLOSE) zan_win_loop_leave(zan_win_window(canvas));
}

void zan_win_mouse_track(HWND window, int hover) {
    TRACKMOUSEEVENT track = {};
    track.cbSize = sizeof track;
    // Moves ask for a leave notice. A hover time of 1 ms would report hovering almost at once.
    track.dwFlags = hover ? TME_HOVER : TME_LEAVE;
    track.hwndTrack = window;
    track.dwHoverTime = 1;
    TrackMouseEvent(&track);
}
