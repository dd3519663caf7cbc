// The window procedure of every canvas window: painting, mouse, wheel and keys.
#include "zan/win/zan_win_proc.h"

#include "zan/win/zan_win_handles.h"
#include "zan/win/zan_win_keys.h"
#include "zan/win/zan_win_scroll.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_element.h"

#include <mmsystem.h>
#include <string.h>

// For example, Shift with button 1 held on a double click gives "S 1  D". Without a double click,
// the string ends after five characters.
void zan_win_mouse_status_fill(WPARAM keys, bool doubled) {
    char *status = zan_win_mouse_status;
    status[0] = keys & MK_SHIFT ? 'S' : ' ';
    status[1] = keys & MK_CONTROL ? 'C' : ' ';
    status[2] = keys & MK_LBUTTON ? '1' : ' ';
    status[3] = keys & MK_MBUTTON ? '2' : ' ';
    status[4] = keys & MK_RBUTTON ? '3' : ' ';
    status[5] = doubled ? 'D' : '\0';
    status[6] = '\0';
}

static void zan_win_capture_release() {
    if (!zan_win_mouse_captured) return;
    zan_win_mouse_captured = 0;
    ReleaseCapture();
}

// While captured, a WM_SETCURSOR is sent so the cursor is set as for a move over the client area.
static void zan_win_cursor_refresh(HWND window) {
    if (zan_win_mouse_captured)
        SendMessageA(window, WM_SETCURSOR, (WPARAM)window, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

// Maps one mouse button's messages to the character BUTTON_CB gets and to its place in
// zan_win_mouse_status.
struct ZanWinMouseButton {
    UINT down, up, doubled;
    int button; // the character BUTTON_CB receives
    int status_position;
};

// Positions 2, 4 and 3 match where zan_win_mouse_status_fill writes '1', '3' and '2'.
static const ZanWinMouseButton zan_win_mouse_buttons[] = {
    {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, '1', 2},
    {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, '3', 4},
    {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, '2', 3}};

// True when the message is a button message of the canvas.
static bool zan_win_canvas_button(HWND window, ZanElement *canvas, UINT message, WPARAM w, int x,
                                  int y) {
    for (const ZanWinMouseButton &b : zan_win_mouse_buttons) {
        if (message == b.down || message == b.doubled) {
            // Focus moves to the canvas on any press, even with no BUTTON_CB, and the message
            // still counts as handled.
            zan_win_focus_take(canvas);
            if (!zan_attr_get(canvas, "BUTTON_CB")) return true;
            zan_win_mouse_status_fill(w, message == b.doubled);
            // Capture is taken before the callback, so moves and the release outside the window
            // still reach this canvas.
            SetCapture(window);
            zan_win_mouse_captured = 1;
            if (zan_win_cb_call(canvas, "BUTTON_CB", b.button, 1, x, y, zan_win_mouse_status) ==
                ZAN_CB_CLOSE) {
                zan_win_loop_leave(window);
                // When the press callback closes, the capture is dropped at once.
                zan_win_capture_release();
            }
            zan_win_cursor_refresh(window);
            return true;
        }
        if (message == b.up) {
            if (!zan_attr_get(canvas, "BUTTON_CB")) return true;
            zan_win_mouse_status_fill(w, false);
            // The released button is no longer in the key state, so its character is written back
            // at its position to show which one came up.
            zan_win_mouse_status[b.status_position] = (char)b.button;
            // Capture is released before the release callback runs, so the callback runs with the
            // mouse free.
            zan_win_capture_release();
            if (zan_win_cb_call(canvas, "BUTTON_CB", b.button, 0, x, y, zan_win_mouse_status) ==
                ZAN_CB_CLOSE)
                zan_win_loop_leave(window);
            zan_win_cursor_refresh(window);
            return true;
        }
    }
    return false;
}

static void zan_win_canvas_paint(HWND window, ZanElement *canvas) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    // The paint DC is exposed through HDC_WMPAINT only while ACTION runs, and it is cleared before
    // EndPaint.
    zan_attr_set(canvas, "HDC_WMPAINT", zan_pointer_value(&dc));
    if (zan_attr_get(canvas, "ACTION"))
        zan_win_cb_call(canvas, "ACTION", zan_attr_float_get(canvas, "POSX"),
                        zan_attr_float_get(canvas, "POSY"));
    zan_attr_set(canvas, "HDC_WMPAINT", nullptr);
    EndPaint(window, &paint);
}

static void zan_win_canvas_motion(HWND window, ZanElement *canvas, WPARAM w, int x, int y) {
    // Each move asks again for WM_MOUSELEAVE, which TrackMouseEvent sends only once per request.
    zan_win_mouse_track(window, 0);
    zan_win_enter_leave_call(canvas, 1);
    // A window class without a cursor hides the cursor over the canvas.
    if (!GetClassLongPtrA(window, GCLP_HCURSOR)) SetCursor(nullptr);
    if (!zan_attr_get(canvas, "MOTION_CB")) return;
    zan_win_mouse_status_fill(w, false);
    zan_win_cb_call(canvas, "MOTION_CB", x, y, zan_win_mouse_status);
    // A capture still held with no button down is dropped here.
    if (zan_win_mouse_captured && !(w & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON)))
        zan_win_capture_release();
}

static void zan_win_canvas_key(HWND window, ZanElement *canvas, UINT message, WPARAM key) {
    if (!zan_attr_get(canvas, "KEYPRESS_CB")) return;
    int code = zan_win_key_code((int)key);
    // A key that zan_win_key_code maps to 0 is not reported.
    if (!code) return;
    // The second argument is 1 for a press and 0 for a release.
    if (zan_win_cb_call(canvas, "KEYPRESS_CB", code, message == WM_KEYDOWN ? 1 : 0) == ZAN_CB_CLOSE)
        zan_win_loop_leave(window);
}

LRESULT CALLBACK zan_win_canvas_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (zan_win_message_ignored(message)) return DefWindowProcA(window, message, w, l);
    zan_win_last_window = window;
    ZanElement *canvas = zan_win_handle_element(window);
    if (!canvas) return DefWindowProcA(window, message, w, l);
    // The signed casts keep coordinates left of or above the window negative while the mouse is
    // captured.
    int x = (short)LOWORD(l), y = (short)HIWORD(l);
    if (zan_win_canvas_button(window, canvas, message, w, x, y)) return 0;
    switch (message) {
    case WM_SIZE:
        // While mapping, a WM_SIZE also runs MAP_CB before RESIZE_CB gets the new client width and
        // height.
        if (zan_env_get(canvas, "ZANWIN_IS_MAPPING")) zan_win_map_cb_call(canvas);
        zan_win_cb_call(canvas, "RESIZE_CB", (int)LOWORD(l), (int)HIWORD(l));
        return 0;
    case WM_SETFOCUS: zan_win_getfocus_call(canvas); return 0;
    case WM_KILLFOCUS: zan_win_killfocus_call(canvas); return 0;
    case WM_PAINT: zan_win_canvas_paint(window, canvas); return 0;
    case WM_DRAWITEM:
        // A wParam of 0 means a menu item, which is not drawn here.
        if (w) zan_win_draw_item(reinterpret_cast<const DRAWITEMSTRUCT *>(l));
        return TRUE;
    // Asks the dialog manager to pass arrow keys and characters to the canvas instead of using
    // them for navigation.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
    case WM_KEYUP: zan_win_canvas_key(window, canvas, message, w); return 0;
    case WM_COMMAND:
        // Commands are dropped while ZANWIN_IS_MAPPING is "YES".
        if (!zan_text_is(zan_env_get(canvas, "ZANWIN_IS_MAPPING"), "YES"))
            zan_win_command(window, w, reinterpret_cast<HWND>(l));
        return 0;
    case WM_HSCROLL: zan_win_canvas_scroll_h(canvas, w); return 0;
    case WM_VSCROLL: zan_win_canvas_scroll_v(canvas, w); return 0;
    case zan_win_bars_paint_message: zan_win_canvas_bars_paint(window); return 0;
    // Opening a menu ends any capture left by a press.
    case WM_INITMENU: zan_win_capture_release(); return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: return zan_win_ctlcolor(window, reinterpret_cast<HWND>(l), (HDC)w);
    case WM_MOUSEMOVE: zan_win_canvas_motion(window, canvas, w, x, y); return 0;
    case WM_MOUSEWHEEL:
        if (zan_attr_get(canvas, "WHEEL_CB")) {
            // The delta comes in steps of 120 per notch: 240 gives 2.0 and -120 gives -1.0. Here x
            // and y are screen coordinates, as WM_MOUSEWHEEL sends them.
            zan_win_mouse_status_fill(LOWORD(w), false);
            zan_win_cb_call(canvas, "WHEEL_CB", (float)(short)HIWORD(w) / 120, x, y,
                            zan_win_mouse_status);
        } else {
            // Without WHEEL_CB, the wheel scrolls the canvas instead.
            zan_win_canvas_wheel_scroll(canvas, w);
        }
        return 0;
    case WM_DROPFILES: zan_win_dropfiles(reinterpret_cast<HDROP>(w), canvas); return 0;
    case WM_MOUSELEAVE: zan_win_enter_leave_call(canvas, 0); return 0;
    // WOM_CB gets 1 on open, -1 on close and 0 when a buffer finishes playing.
    case MM_WOM_OPEN: zan_win_cb_call(canvas, "WOM_CB", 1); return 0;
    case MM_WOM_CLOSE: zan_win_cb_call(canvas, "WOM_CB", -1); return 0;
    case MM_WOM_DONE: zan_win_cb_call(canvas, "WOM_CB", 0); return 0;
    default: return DefWindowProcA(window, message, w, l);
    }
}
