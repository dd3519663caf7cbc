/*
 * Shows and hides dialogs, pops up modal dialogs and context menus, moves the keyboard focus, and
 * keeps a count of visible dialogs. A show maps the element, places a dialog from position codes,
 * shows it and runs SHOW_CB; a dialog shown for the first time is then counted in and VISIBLE is
 * applied to it. A modal pop-up pushes a modal level and a ZanPopupLevel, pumps the message loop
 * until it ends, then pops both and counts the dialog out. zan_element_hide and the pop-up share
 * the ZanPopupLevel stack so that each dialog leaves the count once.
 */
#include "zan/win/zan_win_show.h"

#include "zan/win/zan_win_handles.h"
#include "zan/win/zan_win_menu.h"
#include "zan/win/zan_win_metrics.h"
#include "zan/win/zan_win_modal.h"
#include "zan/win/zan_win_proc.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_attr.h"
#include "zan/zan_class.h"
#include "zan/zan_core.h"
#include "zan/zan_driver.h"
#include "zan/zan_element.h"

#include <vector>

// This counts dialogs counted in by showing and not yet counted out. The down step stops at 0, so
// an extra hide never makes it negative.
static int zan_visible_count;

int zan_visible_count_get() {
    return zan_visible_count;
}
int zan_visible_count_up() {
    return ++zan_visible_count;
}
int zan_visible_count_down() {
    if (zan_visible_count > 0) zan_visible_count--;
    return zan_visible_count;
}

void zan_position_resolve(int *x, int *y, int width, int height) {
    RECT screen;
    GetWindowRect(GetDesktopWindow(), &screen);
    int sizes[2][2] = {{screen.right - screen.left, width}, {screen.bottom - screen.top, height}};
    int *values[2] = {x, y};
    for (int axis = 0; axis < 2; axis++) {
        int &value = *values[axis];
        // Each axis works on room, the screen extent minus the window's. On a 1920-wide screen an
        // 800-wide window gets 560 for centre, 1120 for end and 0 for start. MOUSE puts the
        // window's corner at the pointer, and any other value stays as given.
        int room = sizes[axis][0] - sizes[axis][1];
        if (value == ZAN_POS_CENTER)
            value = room / 2;
        else if (value == ZAN_POS_START)
            value = 0;
        else if (value == ZAN_POS_END)
            value = room;
        else if (value == ZAN_POS_MOUSE) {
            POINT cursor = {};
            GetCursorPos(&cursor);
            value = axis == 0 ? cursor.x : cursor.y;
        }
    }
}

// The walk enters boxes and frames only. Each canvas found gets WM_SIZE with its outer window
// size, borders included, packed as two 16-bit halves.
void zan_win_canvas_size_notify(ZanElement *container) {
    for (ZanElement *child = container->first_child; child; child = child->next_sibling) {
        const char *type = child->type_name;
        if (type == zan_type_hbox || type == zan_type_vbox || type == zan_type_zbox ||
            type == zan_type_frame) {
            zan_win_canvas_size_notify(child);
        } else if (type == zan_type_canvas) {
            HWND window = zan_win_window(child);
            RECT r;
            if (window && GetWindowRect(window, &r))
                SendMessageA(window, WM_SIZE, SIZE_RESTORED,
                             MAKELPARAM(r.right - r.left, r.bottom - r.top));
        }
    }
}

// This answers 1 for NULL, for an element still without a window after mapping, or when SHOW_CB
// answers close, in which case the window is hidden again. was_visible is written on every path
// but the NULL one.
int zan_win_dialog_show(ZanElement *element, int x, int y, HWND after, bool *was_visible) {
    if (!element) return 1;
    zan_element_map(element);
    HWND window = zan_win_window(element);
    *was_visible = window && IsWindowVisible(window);
    if (!window) return 1;
    int command = SW_SHOWNORMAL;
    if (element->type_name == zan_type_dialog) {
        // A fullscreen dialog keeps its place and size.
        if (!zan_text_is(zan_attr_get(element, "FULLSCREEN"), "YES")) {
            // current_w and current_h are the client size. Border and caption are added to get the
            // outer size used for positioning and SetWindowPos.
            int width = zan_win_dialog_border(element) + element->current_w;
            int height = zan_win_dialog_caption(element) + element->current_h;
            zan_position_resolve(&x, &y, width, height);
            zan_win_canvas_size_notify(element);
            SetWindowPos(window, after, x, y, width, height, 0);
        }
        const char *placement = zan_attr_get(element, "PLACEMENT");
        // PLACEMENT acts once: it is reset to NORMAL, so a later show opens in the normal state.
        if (zan_text_is(placement, "MAXIMIZED")) {
            zan_attr_set(element, "PLACEMENT", "NORMAL");
            command = SW_SHOWMAXIMIZED;
        } else if (zan_text_is(placement, "MINIMIZED")) {
            zan_attr_set(element, "PLACEMENT", "NORMAL");
            command = SW_SHOWMINIMIZED;
        }
    }
    ShowWindow(window, command);
    UpdateWindow(window);
    if (zan_win_cb_call(element, "SHOW_CB", 0) == ZAN_CB_CLOSE) {
        ShowWindow(window, SW_HIDE);
        return 1;
    }
    return 0;
}

// Counts a dialog in and lets the VISIBLE setter show its contents.
static void zan_win_dialog_count_in(ZanElement *dialog) {
    zan_visible_count_up();
    // ZANWIN_SHOWING is present only while the VISIBLE setter runs for this show.
    zan_env_set(dialog, "ZANWIN_SHOWING", "YES");
    zan_win_attr_set(dialog, "VISIBLE", "YES");
    zan_env_set(dialog, "ZANWIN_SHOWING", nullptr);
}

int zan_dialog_show_at(ZanElement *dialog, int x, int y) {
    if (!dialog) return 1;
    bool was_visible;
    int result = zan_win_dialog_show(dialog, x, y, HWND_TOP, &was_visible);
    // Every dialog shown joins the shown set, but it is counted only when it was hidden before and
    // SHOW_CB did not close it. A dialog shown twice is therefore counted once.
    if (dialog->type_name == zan_type_dialog) {
        zan_win_shown_add(dialog);
        if (result != 1 && !was_visible) zan_win_dialog_count_in(dialog);
    }
    return result;
}

int zan_dialog_show(ZanElement *dialog) {
    if (!dialog) return 1;
    // X and Y are read only once the dialog is mapped; before that it opens centred.
    if (!dialog->native_handle) return zan_dialog_show_at(dialog, ZAN_POS_CENTER, ZAN_POS_CENTER);
    return zan_dialog_show_at(dialog, zan_attr_int_get(dialog, "X"), zan_attr_int_get(dialog, "Y"));
}

// The dialogs of the running modal loops, innermost last; counted_out when a hide already
// took one out of the visible count.
struct ZanPopupLevel {
    ZanElement *dialog;
    bool counted_out;
};
// The last entry is the innermost running pop-up.
static std::vector<ZanPopupLevel> zan_popups;

ZanElement *zan_popup_current() {
    return zan_popups.empty() ? nullptr : zan_popups.back().dialog;
}

int zan_element_hide(ZanElement *element) {
    if (!element || !element->native_handle) return 1;
    // A non-dialog is hidden through its VISIBLE attribute and touches no count.
    if (element->type_name != zan_type_dialog) {
        zan_attr_set(element, "VISIBLE", "NO");
        return 0;
    }
    HWND window = zan_win_window(element);
    bool was_visible = IsWindowVisible(window);
    ShowWindow(window, SW_HIDE);
    // A dialog that was already hidden changes no count.
    if (!was_visible) return 0;
    // Only hiding the dialog of the innermost modal loop ends that loop.
    if (zan_popup_current() == element) {
        zan_win_loop_leave(nullptr);
        return 0;
    }
    // Hiding a dialog whose pop-up loop is not innermost counts it out here. Marking its levels
    // stops the end of that loop from counting it out a second time.
    for (ZanPopupLevel &level : zan_popups)
        if (level.dialog == element) level.counted_out = true;
    zan_visible_count_down();
    return 0;
}

int zan_win_dialog_popup(ZanElement *dialog, int x, int y) {
    int level_before = zan_win_modal_level;
    zan_win_modal_push(dialog);
    // The level stays -1 when the push did not raise zan_win_modal_level; in that case this call
    // never pops a level itself.
    int level = zan_win_modal_level != level_before ? zan_win_modal_level : -1;
    bool was_visible;
    if (zan_win_dialog_show(dialog, x, y, HWND_TOP, &was_visible) == 1) {
        zan_win_modal_pop();
        return 1;
    }
    // The level is pushed before the loop, so zan_popup_current names this dialog while it runs.
    zan_popups.push_back({dialog, false});
    zan_win_dialog_count_in(dialog);
    zan_loop_pump();
    // The dialog is counted out here unless it was hidden while another pop-up ran inside it.
    bool counted_out = zan_popups.back().counted_out;
    zan_popups.pop_back();
    if (!counted_out) zan_visible_count_down();
    // A quit message posted by other code ends the loop without leaving the level.
    if (level >= 0 && zan_win_modal_level == level && zan_win_modal_top() == dialog)
        zan_win_modal_pop();
    // This runs on every path after the loop, whether or not this call popped the level.
    zan_win_modal_restore();
    return 0;
}

// An unmapped menu is built first, and a menu that still has no handle answers 1. The answer is 0
// whether or not an item was chosen.
int zan_win_menu_popup(ZanElement *menu, int x, int y) {
    if (!menu->native_handle) zan_win_menu_build(menu);
    HMENU native = static_cast<HMENU>(menu->native_handle);
    if (!native) return 1;
    POINT cursor = {};
    if (x == ZAN_POS_MOUSE || y == ZAN_POS_MOUSE) GetCursorPos(&cursor);
    if (x == ZAN_POS_MOUSE) x = cursor.x;
    if (y == ZAN_POS_MOUSE) y = cursor.y;
    // The owner is the window last stored in zan_win_last_window, which the button procedure sets.
    // Bringing it to the foreground before TrackPopupMenu lets the menu close when the user clicks
    // elsewhere.
    HWND owner = zan_win_last_window;
    if (owner) SetForegroundWindow(owner);
    TrackPopupMenu(native, TPM_RIGHTBUTTON, x, y, 0, owner, nullptr);
    MSG msg;
    // A chosen item posts WM_COMMAND to the owner. Removing and dispatching it here runs the
    // item's action before this call returns.
    if (owner && PeekMessageA(&msg, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE))
        DispatchMessageA(&msg);
    return 0;
}

int zan_element_popup(ZanElement *element, int x, int y) {
    if (!element) return 1;
    // A class element's own POPUP comes first, then menus; anything else runs as a modal dialog.
    if (element->control_class) return zan_method_popup(element, x, y);
    if (element->type_name == zan_type_menu) return zan_win_menu_popup(element, x, y);
    return zan_win_dialog_popup(element, x, y);
}

ZanElement *zan_focus_set(ZanElement *element) {
    HWND window = element ? zan_win_window(element) : nullptr;
    // SetFocus answers the window that had the focus. The result is NULL when that window belongs
    // to no element.
    return zan_win_handle_element(SetFocus(window));
}

ZanElement *zan_focus_get() {
    return zan_win_handle_element(GetFocus());
}
