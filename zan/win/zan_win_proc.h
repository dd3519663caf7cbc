// Window procedures of dialogs and canvases, and the calls of the callbacks they dispatch.
//
// A callback attribute holds a name registered with zan_function_set; it is resolved when the
// event happens. ZAN_CB_CLOSE from a callback leaves the current message loop.
#pragma once

#include "zan/zan_attr.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_registry.h"

#include <windows.h>

struct ZanElement;

extern HWND zan_win_last_window; // the window of the latest message of either procedure
extern int zan_win_mouse_captured;
extern int zan_win_mouse_inside;
// Shift, Control, the three buttons, then 'D' for a double click.
extern char zan_win_mouse_status[7];
// Fills zan_win_mouse_status from a mouse message's key flags.
void zan_win_mouse_status_fill(WPARAM keys, bool doubled);

// Calls the function named by the element's attribute with the element and the arguments;
// ZAN_CB_DEFAULT when the attribute or the function is missing.
template <class... Args>
int zan_win_cb_call(ZanElement *element, const char *attribute, Args... args) {
    ZanCallback function = zan_function_get(zan_attr_get(element, attribute));
    if (!function) return ZAN_CB_DEFAULT;
    return zan_function_cast<int (*)(ZanElement *, Args...)>(function)(element, args...);
}

// Ends the current message loop (leaving the modal level first) and hides the window's dialog.
void zan_win_loop_leave(HWND window);
void zan_win_idle_call();
void zan_win_action_call(HWND window, ZanElement *element);
void zan_win_getfocus_call(ZanElement *element);
void zan_win_killfocus_call(ZanElement *element);
void zan_win_list_action_call(ZanElement *list, HWND window, ZanCallback action, int index,
                              int state);
// Calls the element's MAP_CB; ZAN_CB_DEFAULT without one.
int zan_win_map_cb_call(ZanElement *element);

ZanElement *zan_win_command_element(HWND window, WPARAM command, HWND control);
void zan_win_command(HWND window, WPARAM command, HWND control);

LRESULT CALLBACK zan_win_dialog_proc(HWND window, UINT message, WPARAM w, LPARAM l);
LRESULT CALLBACK zan_win_canvas_proc(HWND window, UINT message, WPARAM w, LPARAM l);
// Keeps the dialog's new client size as RASTERSIZE and lays its contents out again.
void zan_win_dialog_resized(ZanElement *dialog, int width, int height);
// The brush and colours of a control (WM_CTLCOLOR...).
LRESULT zan_win_ctlcolor(HWND window, HWND control, HDC dc);
void zan_win_dropfiles(HDROP drop, ZanElement *element);
// Owner-drawn controls of both procedures (WM_DRAWITEM).
void zan_win_draw_item(const DRAWITEMSTRUCT *item);

ZanElement *zan_win_menu_element(ZanElement *menu, HMENU native);
int zan_win_menu_highlight_call(ZanElement *element);
void zan_win_trayclick_call(ZanElement *dialog, int button, int pressed, int doubled);
void zan_win_menu_open_notify(HWND window, HMENU native, const char *attribute);

void zan_win_focus_take(ZanElement *element);
int zan_win_window_is_ancestor(HWND ancestor, HWND window);
// The creation messages, which arrive before a window is in the native-handle map.
int zan_win_message_ignored(UINT message);
void zan_win_enter_leave_call(ZanElement *canvas, int entering);
void zan_win_mouse_track(HWND window, int hover);
