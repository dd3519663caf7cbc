// Setters of dialogs: MENU, SIZE, RASTERSIZE, ICON, TOPMOST, FULLSCREEN, BRINGFRONT, the
// notification-area icon and HIDETASKBAR.
#include "zan/win/zan_win_setters.h"

#include "zan/win/zan_win_image.h"
#include "zan/win/zan_win_layout.h"
#include "zan/win/zan_win_menu.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_attr.h"
#include "zan/zan_element.h"

#include <shellapi.h>
#include <stdio.h>
#include <stdint.h>

// Every tray call uses the same icon id on the dialog's window, so a dialog has one
// notification-area icon at most; its mouse events reach the window as the callback message set
// when the icon is added.
enum { ZAN_WIN_TRAY_ID = 1000, ZAN_WIN_TRAY_MESSAGE = 1126 };

// The dialog's window, NULL for another type or an unmapped dialog.
static HWND zan_win_dialog_window(ZanElement *element) {
    return element->type_name == zan_type_dialog ? zan_win_window(element) : nullptr;
}

// The dialog comes from the pointer stored in the inherited ZANWIN_DIALOG attribute; nothing is
// redrawn before that dialog has a window.
void zan_win_menubar_redraw(ZanElement *element) {
    ZanElement *dialog = zan_pointer_attr<ZanElement *>(zan_env_get(element, "ZANWIN_DIALOG"));
    if (HWND window = dialog ? zan_win_window(dialog) : nullptr) DrawMenuBar(window);
}

void zan_win_menu_set(ZanElement *element, const char *, const char *) {
    if (HWND window = zan_win_dialog_window(element)) SetMenu(window, zan_win_dialog_menu(element));
}

// SIZE and RASTERSIZE clear each other, so the relayout goes by the one set last; the value passed
// is not read.
void zan_win_size_set(ZanElement *element, const char *, const char *) {
    if (element->type_name != zan_type_dialog) return;
    zan_env_set(element, "RASTERSIZE", nullptr);
    zan_win_dialog_relayout(element);
}

void zan_win_rastersize_set(ZanElement *element, const char *, const char *) {
    if (element->type_name != zan_type_dialog) return;
    zan_env_set(element, "SIZE", nullptr);
    zan_win_dialog_relayout(element);
}

// A null value sends a null big icon; a name that fails to load falls back to the system
// application icon.
void zan_win_icon_set(ZanElement *element, const char *, const char *value) {
    HWND window = zan_win_dialog_window(element);
    if (!window) return;
    HICON icon = nullptr;
    if (value) {
        icon = zan_win_icon_load(value, window, "ICON");
        if (!icon) icon = LoadIconA(nullptr, IDI_APPLICATION);
    }
    SendMessageA(window, WM_SETICON, ICON_BIG, (LPARAM)icon);
    // A minimised window shows its icon in the frame, which is repainted so that the change
    // appears.
    if (IsIconic(window)) RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void zan_win_topmost_set(ZanElement *element, const char *, const char *) {
    HWND window = zan_win_dialog_window(element);
    if (!window) return;
    // Only a boolean value of exactly 1 makes the window topmost; anything else takes it out of
    // the topmost layer.
    HWND layer = zan_attr_bool_get(element, "TOPMOST") == 1 ? HWND_TOPMOST : HWND_NOTOPMOST;
    SetWindowPos(window, layer, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

void zan_win_fullscreen_set(ZanElement *element, const char *, const char *value) {
    HWND window = zan_win_dialog_window(element);
    if (!window) return;
    // BEFOREFULLSCREEN holds the window style from before full screen as a pointer value; while it
    // is set, another YES does nothing.
    const char *saved = zan_env_get(element, "BEFOREFULLSCREEN");
    if (zan_text_is(value, "YES")) {
        if (saved) return;
        LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
        zan_env_set(element, "BEFOREFULLSCREEN", zan_pointer_value((intptr_t)style));
        // Caption, system menu and sizing frame are removed; SWP_FRAMECHANGED below makes the new
        // style take effect.
        SetWindowLongPtrA(window, GWL_STYLE,
                          style & ~(LONG_PTR)(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME));
        RECT screen;
        GetWindowRect(GetDesktopWindow(), &screen);
        // RASTERSIZE becomes the desktop's size as text, e.g. "1920x1080" for a 1920 by 1080
        // desktop.
        char size[32];
        snprintf(size, sizeof size, "%dx%d", (int)(screen.right - screen.left),
                 (int)(screen.bottom - screen.top));
        // The window is hidden while its style and size change, and shown again only if it was
        // visible before.
        bool visible = IsWindowVisible(window);
        ShowWindow(window, SW_HIDE);
        zan_attr_store(element, "RASTERSIZE", size);
        SetWindowPos(window, nullptr, 0, 0, screen.right - screen.left, screen.bottom - screen.top,
                     SWP_NOZORDER | SWP_FRAMECHANGED);
        if (visible) ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
        return;
    }
    // Leaving full screen puts back the saved style, keeps the current position and size, and sets
    // SIZE to nothing.
    if (saved) {
        bool visible = IsWindowVisible(window);
        ShowWindow(window, SW_HIDE);
        SetWindowLongPtrA(window, GWL_STYLE, (LONG_PTR)(intptr_t)saved);
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        zan_attr_set(element, "SIZE", nullptr);
        if (visible) ShowWindow(window, SW_SHOW);
    }
    // Cleared in both cases, so the next YES saves the style afresh.
    zan_env_set(element, "BEFOREFULLSCREEN", nullptr);
}

void zan_win_bringfront_set(ZanElement *element, const char *, const char *value) {
    HWND window = zan_win_dialog_window(element);
    if (window && zan_text_is(value, "YES")) SetForegroundWindow(window);
}

// NIM_ADD registers only the callback message; icon and tip come with later NIM_MODIFY calls, and
// NIM_DELETE needs just the window and id.
void zan_win_tray_icon(HWND window, int operation, HICON icon, const char *tip) {
    NOTIFYICONDATAA data = {};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = ZAN_WIN_TRAY_ID;
    if (operation == NIM_ADD) {
        data.uFlags = NIF_MESSAGE;
        data.uCallbackMessage = ZAN_WIN_TRAY_MESSAGE;
    } else if (operation == NIM_MODIFY) {
        if (icon) {
            data.uFlags |= NIF_ICON;
            data.hIcon = icon;
        }
        if (tip) {
            data.uFlags |= NIF_TIP;
            // The tip is cut to 63 characters plus the terminator.
            snprintf(data.szTip, 64, "%s", tip);
        }
    }
    Shell_NotifyIconA(operation, &data);
}

void zan_win_tray_set(ZanElement *element, const char *, const char *value) {
    if (HWND window = zan_win_dialog_window(element))
        zan_win_tray_icon(window, zan_text_is(value, "YES") ? NIM_ADD : NIM_DELETE, nullptr,
                          nullptr);
}

void zan_win_traytip_set(ZanElement *element, const char *, const char *value) {
    if (HWND window = zan_win_dialog_window(element))
        zan_win_tray_icon(window, NIM_MODIFY, nullptr, value);
}

// When the image fails to load, the icon is null and the modify call carries no flags.
void zan_win_trayimage_set(ZanElement *element, const char *, const char *value) {
    if (HWND window = zan_win_dialog_window(element))
        zan_win_tray_icon(window, NIM_MODIFY, zan_win_icon_load(value, window, "ICON"), nullptr);
}

// YES hides the dialog's window and any other value shows it; position, size and z-order stay as
// they are.
void zan_win_hidetaskbar_set(ZanElement *element, const char *, const char *value) {
    if (HWND window = zan_win_dialog_window(element))
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE |
                         (zan_text_is(value, "YES") ? SWP_HIDEWINDOW : SWP_SHOWWINDOW));
}
