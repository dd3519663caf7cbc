// The window procedure of every dialog window.
#include "zan/win/zan_win_proc.h"

#include "zan/win/zan_win_color.h"
#include "zan/win/zan_win_handles.h"
#include "zan/win/zan_win_layout.h"
#include "zan/win/zan_win_menu.h"
#include "zan/win/zan_win_modal.h"
#include "zan/win/zan_win_show.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_driver.h"
#include "zan/zan_element.h"
#include "zan/zan_layout.h"

#include <shellapi.h>
#include <stdio.h>
#include <string>

// The message id on which tray icon notifications reach zan_win_tray_message.
enum { ZAN_WIN_TRAY_MESSAGE = 1126 };

void zan_win_dialog_resized(ZanElement *dialog, int width, int height) {
    char size[32];
    // The new client size is kept as RASTERSIZE and SIZE is cleared; for example, 640 by 480 gives
    // "640x480".
    snprintf(size, sizeof size, "%ix%i", width, height);
    zan_env_store(dialog, "RASTERSIZE", size);
    zan_env_set(dialog, "SIZE", nullptr);
    // Children are placed only when the layout refresh answers 0.
    if (zan_layout_refresh(dialog) == 0) zan_win_layout_apply(dialog->first_child);
    // Invalidates the whole client area with erasing, so the background repaints after the move.
    if (HWND window = zan_win_window(dialog)) InvalidateRect(window, nullptr, TRUE);
}

static void zan_win_show_cb(HWND window, ZanElement *dialog, int state) {
    if (zan_win_cb_call(dialog, "SHOW_CB", state) == ZAN_CB_CLOSE) zan_win_loop_leave(window);
}

// Leaves SHOW_CB(1) when the dialog comes back from being minimised; true when it was.
static bool zan_win_unminimize(HWND window, ZanElement *dialog) {
    // ZANWIN_MINIMIZE_STATE is set on SIZE_MINIMIZED and cleared here, so SHOW_CB(1) fires once
    // per restore.
    if (!zan_env_get(dialog, "ZANWIN_MINIMIZE_STATE")) return false;
    zan_win_show_cb(window, dialog, 1);
    zan_env_set(dialog, "ZANWIN_MINIMIZE_STATE", nullptr);
    return true;
}

static void zan_win_dialog_size(HWND window, ZanElement *dialog, WPARAM kind, LPARAM l) {
    // ZANWIN_NOT_WM_SIZE set to YES suppresses all size handling.
    if (zan_text_is(zan_env_get(dialog, "ZANWIN_NOT_WM_SIZE"), "YES")) return;
    if (kind == SIZE_MINIMIZED) {
        zan_win_show_cb(window, dialog, 2);
        zan_env_set(dialog, "ZANWIN_MINIMIZE_STATE", "YES");
        return;
    }
    // A restore from minimised only reports SHOW_CB and leaves the size alone. A maximise from
    // minimised reports it and also resizes.
    if (kind == SIZE_RESTORED && zan_win_unminimize(window, dialog)) return;
    if (kind == SIZE_MAXIMIZED) zan_win_unminimize(window, dialog);
    zan_win_dialog_resized(dialog, LOWORD(l), HIWORD(l));
}

static void zan_win_dialog_close(HWND window, ZanElement *dialog) {
    int result = zan_win_cb_call(dialog, "CLOSE_CB");
    // ZAN_CB_REFUSE keeps the dialog open and visible.
    if (result == ZAN_CB_REFUSE) return;
    // Only the dialog of the running modal loop ends that loop; any other is hidden.
    if (result == ZAN_CB_CLOSE || (zan_win_modal_active && zan_popup_current() == dialog))
        zan_win_loop_leave(window);
    else
        zan_element_hide(dialog);
}

static void zan_win_tray_message(ZanElement *dialog, LPARAM l) {
    // Maps each mouse message to a button number (1 left, 2 middle, 3 right), a pressed flag and a
    // double-click flag. For example, WM_RBUTTONUP gives 3, 0, 0, and a double click counts as not
    // pressed.
    static const struct {
        UINT message;
        int button, pressed, doubled;
    } clicks[] = {{WM_LBUTTONDOWN, 1, 1, 0}, {WM_LBUTTONUP, 1, 0, 0}, {WM_LBUTTONDBLCLK, 1, 0, 1},
                  {WM_RBUTTONDOWN, 3, 1, 0}, {WM_RBUTTONUP, 3, 0, 0}, {WM_RBUTTONDBLCLK, 3, 0, 1},
                  {WM_MBUTTONDOWN, 2, 1, 0}, {WM_MBUTTONUP, 2, 0, 0}, {WM_MBUTTONDBLCLK, 2, 0, 1}};
    // The mouse message of the tray notification arrives in lParam; messages not in the table are
    // ignored.
    for (const auto &click : clicks)
        if ((UINT)l == click.message)
            zan_win_trayclick_call(dialog, click.button, click.pressed, click.doubled);
}

static void zan_win_dialog_help(HWND window, const HELPINFO *help) {
    // Menu items are found by command id, and controls and windows by their handle.
    ZanElement *element = help->iContextType == HELPINFO_MENUITEM
                              ? zan_win_command_id_element(help->iCtrlId)
                              : zan_win_handle_element(static_cast<HWND>(help->hItemHandle));
    if (element && zan_win_cb_call(element, "HELP_CB") == ZAN_CB_CLOSE) zan_win_loop_leave(window);
}

static void zan_win_menu_select(HWND window, ZanElement *dialog, WPARAM w, LPARAM l) {
    UINT flags = HIWORD(w);
    ZanElement *element;
    // For popup or system menu entries, LOWORD(w) is a position in menu l, so the submenu found
    // there is matched within the dialog's MENU. Plain items are looked up by command id.
    if (flags & (MF_POPUP | MF_SYSMENU))
        element = zan_win_menu_element(zan_handle_get(zan_attr_get(dialog, "MENU")),
                                       GetSubMenu(reinterpret_cast<HMENU>(l), LOWORD(w)));
    else
        element = zan_win_command_id_element(LOWORD(w));
    if (element && zan_win_menu_highlight_call(element) == ZAN_CB_CLOSE) zan_win_loop_leave(window);
}

LRESULT CALLBACK zan_win_dialog_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (zan_win_message_ignored(message)) return DefWindowProcA(window, message, w, l);
    // Records in the shared zan_win_last_window the window whose message is being handled.
    zan_win_last_window = window;
    ZanElement *dialog = zan_win_handle_element(window);
    if (!dialog) return DefWindowProcA(window, message, w, l);
    ZanElement *last_focus =
        zan_pointer_attr<ZanElement *>(zan_env_get(dialog, "LASTFOCUS_ZANWIN"));
    switch (message) {
    case WM_DESTROY:
        // Destruction ends the loop during a modal run, or when no dialog is visible and the main
        // loop runs. NOT_WM_DESTROY suppresses this.
        if (!zan_env_get(dialog, "NOT_WM_DESTROY") &&
            (zan_win_modal_active || (zan_visible_count_get() == 0 && zan_loop_running)))
            zan_win_loop_leave(window);
        return 0;
    case WM_SIZE: zan_win_dialog_size(window, dialog, w, l); return 0;
    case WM_SETFOCUS:
        zan_win_getfocus_call(dialog);
        // Focus coming back to the dialog is passed on to the control that had it last.
        if (last_focus) zan_focus_set(last_focus);
        return 0;
    case WM_KILLFOCUS: zan_win_killfocus_call(dialog); return 0;
    case WM_PAINT:
        // With CLIPCHILDREN=YES, every paint also invalidates all children.
        if (zan_text_is(zan_attr_get(dialog, "CLIPCHILDREN"), "YES"))
            RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        return DefWindowProcA(window, message, w, l);
    case WM_DRAWITEM:
        // wParam is 0 for menu items, so only controls are drawn here.
        if (w) zan_win_draw_item(reinterpret_cast<const DRAWITEMSTRUCT *>(l));
        return TRUE;
    case WM_HELP: zan_win_dialog_help(window, reinterpret_cast<const HELPINFO *>(l)); return 0;
    case WM_COMMAND:
        // Commands that arrive while the dialog is being mapped are dropped.
        if (!zan_text_is(zan_env_get(dialog, "ZANWIN_IS_MAPPING"), "YES"))
            zan_win_command(window, w, reinterpret_cast<HWND>(l));
        return 0;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of wParam, hence the mask; every other system command
        // gets the default handling.
        if ((w & 0xFFF0) != SC_CLOSE) return DefWindowProcA(window, message, w, l);
        zan_win_dialog_close(window, dialog);
        return 0;
    case WM_INITMENUPOPUP:
        zan_win_menu_open_notify(window, reinterpret_cast<HMENU>(w), "OPEN_CB");
        return 0;
    case WM_MENUSELECT: zan_win_menu_select(window, dialog, w, l); return 0;
    case WM_UNINITMENUPOPUP:
        zan_win_menu_open_notify(window, reinterpret_cast<HMENU>(w), "MENUCLOSE_CB");
        return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: return zan_win_ctlcolor(window, reinterpret_cast<HWND>(l), (HDC)w);
    case WM_ENTERMENULOOP:
        // During a menu loop, the last focused control gets KILLFOCUS, and GETFOCUS again once the
        // loop ends.
        if (last_focus) zan_win_killfocus_call(last_focus);
        return 0;
    case WM_EXITMENULOOP:
        if (last_focus) zan_win_getfocus_call(last_focus);
        return 0;
    case WM_DROPFILES: zan_win_dropfiles(reinterpret_cast<HDROP>(w), dialog); return 0;
    case ZAN_WIN_TRAY_MESSAGE: zan_win_tray_message(dialog, l); return 0;
    default: return DefWindowProcA(window, message, w, l);
    }
}

// FGCOLOR sets the text colour even without BGCOLOR. Without BGCOLOR, 0 is returned and the
// default colouring applies. Otherwise the cached brush is returned with its origin at the
// window's screen origin.
LRESULT zan_win_ctlcolor(HWND window, HWND control, HDC dc) {
    ZanElement *element = zan_win_handle_element(control);
    if (!element) return 0;
    COLORREF color;
    if (zan_win_color_get(element, "FGCOLOR", &color)) SetTextColor(dc, color);
    if (!zan_win_color_get(element, "BGCOLOR", &color)) return 0;
    HBRUSH brush = zan_win_brush_handle(zan_win_brush_get(color));
    SetBkColor(dc, color);
    UnrealizeObject(brush);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
    return reinterpret_cast<LRESULT>(brush);
}

void zan_win_dropfiles(HDROP drop, ZanElement *element) {
    // Index 0xFFFFFFFF asks for the number of files.
    UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    POINT point = {};
    DragQueryPoint(drop, &point);
    if (zan_attr_get(element, "DROPFILES_CB")) {
        // Each file gets one call with the number of files still to come, so 3 files give 2, 1, 0.
        // Any answer other than ZAN_CB_DEFAULT stops the rest.
        for (UINT i = 0; i < count; i++) {
            UINT length = DragQueryFileA(drop, i, nullptr, 0);
            // The length excludes the terminator, so one more byte is allocated for it.
            std::string name(length + 1, '\0');
            DragQueryFileA(drop, i, name.data(), length + 1);
            int result = zan_win_cb_call(element, "DROPFILES_CB", name.c_str(),
                                         (int)(count - i - 1), (int)point.x, (int)point.y);
            if (result != ZAN_CB_DEFAULT) break;
        }
    }
    // The drop handle is released in every case, even without DROPFILES_CB.
    DragFinish(drop);
}
