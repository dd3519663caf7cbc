/*
 * Replaces the window procedures of buttons, toggles with an IMAGE, frames with CLIPCHILDREN, and
 * the edit windows of texts, multilines and lists. Each previous procedure is kept in the
 * element's attributes under a name for its kind, and messages not fully handled here are passed
 * to it. For text kinds, the typed key, navigation key, cut or paste is run through ACTION or
 * EDIT_CB. The control applies the edit, the callback sees the text before and after, and the edit
 * is then kept, taken back or replaced. The mask check may then undo or complete the text. A key
 * the mask refused is finished on its key-up through static state that the char and key-up steps
 * share.
 */
#include "zan/win/zan_win_subclass.h"

#include "zan/win/zan_win_color.h"
#include "zan/win/zan_win_focus.h"
#include "zan/win/zan_win_handles.h"
#include "zan/win/zan_win_keys.h"
#include "zan/win/zan_win_mask.h"
#include "zan/win/zan_win_proc.h"
#include "zan/win/zan_win_setters.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_attr.h"
#include "zan/zan_dict.h"
#include "zan/zan_element.h"
#include "zan/zan_mask.h"

#include <optional>
#include <string>

// There is one attribute name per kind of control, and texts, multilines and lists share the text
// one.
static const char zan_win_toggle_kept[] = "__ZANWIN_TOGGLEOLDPROC__";
static const char zan_win_button_kept[] = "__ZANWIN_BUTTONOLDPROC__";
static const char zan_win_frame_kept[] = "__ZANWIN_FRAMEOLDPROC__";
static const char zan_win_text_kept[] = "__ZANWIN_TEXTOLDPROC__";

// The window whose procedure is replaced: a list's edit window, else the element's own.
static HWND zan_win_subclass_window(ZanElement *element) {
    // For a list, the procedure is replaced on the edit window stored under _EDITBOX_ZANWIN, not
    // on the list window. Restoring uses the same lookup, so both act on one window.
    if (element->type_name == zan_type_list)
        return static_cast<HWND>(zan_dict_get(element->attributes, "_EDITBOX_ZANWIN"));
    return zan_win_window(element);
}

// Own attributes only: a frame inside a frame must not find its parent's procedure.
static WNDPROC zan_win_kept_get(ZanElement *element, const char *name) {
    return zan_function_cast<WNDPROC>(zan_dict_get(element->attributes, name));
}

// Without a kept procedure the message is swallowed and answers 0.
static LRESULT zan_win_kept_call(WNDPROC kept, HWND window, UINT message, WPARAM w, LPARAM l) {
    return kept ? CallWindowProcA(kept, window, message, w, l) : 0;
}

void zan_win_subclass(ZanElement *element, WNDPROC procedure, const char *name) {
    HWND window = zan_win_subclass_window(element);
    if (!window) return;
    // The previous procedure pointer is stored in the element's attributes under the given name.
    // zan_win_kept_get casts it back, and without a window nothing is stored.
    auto old = (WNDPROC)SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)procedure);
    zan_env_set(element, name, reinterpret_cast<const char *>(old));
}

// This gives the name that zan_win_subclass_restore needs for the element's kind, or NULL for
// kinds never subclassed.
const char *zan_win_subclass_name(ZanElement *element) {
    const char *type = element->type_name;
    if (type == zan_type_text || type == zan_type_multiline || type == zan_type_list)
        return zan_win_text_kept;
    if (type == zan_type_toggle) return zan_win_toggle_kept;
    if (type == zan_type_button) return zan_win_button_kept;
    if (type == zan_type_frame) return zan_win_frame_kept;
    return nullptr;
}

// A toggle is subclassed only when it has an IMAGE, and a frame only when CLIPCHILDREN is YES.
// Other types keep their procedure.
void zan_win_subclass_install(ZanElement *element) {
    const char *type = element->type_name;
    if (type == zan_type_button)
        zan_win_subclass(element, zan_win_button_proc, zan_win_button_kept);
    else if (type == zan_type_text || type == zan_type_multiline || type == zan_type_list)
        zan_win_subclass(element, zan_win_text_proc, zan_win_text_kept);
    else if (type == zan_type_toggle && zan_attr_get(element, "IMAGE"))
        zan_win_subclass(element, zan_win_toggle_proc, zan_win_toggle_kept);
    else if (type == zan_type_frame && zan_text_is(zan_attr_get(element, "CLIPCHILDREN"), "YES"))
        zan_win_subclass(element, zan_win_frame_proc, zan_win_frame_kept);
}

void zan_win_subclass_restore(ZanElement *element, const char *name) {
    WNDPROC kept = zan_win_kept_get(element, name);
    if (!kept) return;
    HWND window = zan_win_subclass_window(element);
    // IsWindow guards a window already destroyed. The attribute is cleared either way, so a second
    // restore finds nothing and returns.
    if (IsWindow(window)) SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)kept);
    zan_env_set(element, name, nullptr);
}

// The element of a subclassed window, or NULL when the message belongs to the default procedure.
static ZanElement *zan_win_subclassed_element(HWND window, UINT message) {
    return zan_win_message_ignored(message) ? nullptr : zan_win_handle_element(window);
}

// ---- toggles, buttons, frames ----

static bool zan_win_toggle_inactive(ZanElement *element) {
    // The state is read from the element's own ACTIVE value; only the exact text NO counts as
    // inactive.
    return element->type_name == zan_type_toggle &&
           zan_text_is(zan_env_get(element, "ACTIVE"), "NO");
}

LRESULT CALLBACK zan_win_toggle_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    ZanElement *toggle = zan_win_subclassed_element(window, message);
    if (!toggle) return DefWindowProcA(window, message, w, l);
    // An inactive toggle swallows focus, activation, click and state messages, so it cannot be
    // pressed. Everything else, painting included, still reaches the kept procedure.
    if (zan_win_toggle_inactive(toggle)) {
        switch (message) {
        case WM_NULL:
        case WM_SIZE:
        case WM_ACTIVATE:
        case WM_SETFOCUS:
        case BM_SETSTATE:
        case BM_CLICK:
        case WM_KEYUP: return 0;
        // This activates nothing and discards the mouse message that caused the activation.
        case WM_MOUSEACTIVATE: return MA_NOACTIVATEANDEAT;
        }
    }
    return zan_win_kept_call(zan_win_kept_get(toggle, zan_win_toggle_kept), window, message, w, l);
}

struct ZanWinButtonMessages {
    UINT down, up, doubled;
    char button;      // what BUTTON_CB receives
    int status_place; // where the status text shows the button
};

// For each mouse button there is one row. For example, a left release writes '1' into
// zan_win_mouse_status[2].
static const ZanWinButtonMessages zan_win_button_messages[] = {
    {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, '1', 2},
    {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, '2', 3},
    {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, '3', 4}};

// Nothing happens without a BUTTON_CB. The callback gets the button, 1 for press or 0 for release,
// the position and the filled status.
static void zan_win_button_mouse(HWND window, UINT message, WPARAM keys, LPARAM position,
                                 ZanElement *button) {
    if (!zan_function_get(zan_attr_get(button, "BUTTON_CB"))) return;
    // The casts to short keep the coordinates signed, so a release left of or above the window
    // gives negative numbers.
    int x = (short)LOWORD(position), y = (short)HIWORD(position);
    for (const ZanWinButtonMessages &b : zan_win_button_messages) {
        if (message == b.up) {
            zan_win_mouse_status_fill(keys, false);
            zan_win_mouse_status[b.status_place] = b.button;
            if (zan_win_cb_call(button, "BUTTON_CB", (int)b.button, 0, x, y,
                                zan_win_mouse_status) == ZAN_CB_CLOSE)
                zan_win_loop_leave(window);
            return;
        }
        // On a press or double click the button takes the focus before the callback runs, and a
        // double click is flagged in the status.
        if (message == b.down || message == b.doubled) {
            zan_win_focus_take(button);
            zan_win_mouse_status_fill(keys, message == b.doubled);
            if (zan_win_cb_call(button, "BUTTON_CB", (int)b.button, 1, x, y,
                                zan_win_mouse_status) == ZAN_CB_CLOSE) {
                zan_win_loop_leave(window);
                // When the callback closes, the loop is left and any mouse capture is released.
                ReleaseCapture();
            }
            return;
        }
    }
}

LRESULT CALLBACK zan_win_button_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    ZanElement *button = zan_win_subclassed_element(window, message);
    if (!button) return DefWindowProcA(window, message, w, l);
    // The owner used by zan_win_menu_popup is recorded here on every message.
    zan_win_last_window = window;
    WNDPROC kept = zan_win_kept_get(button, zan_win_button_kept);
    // WM_LBUTTONDOWN to WM_MBUTTONDBLCLK spans the down, up and double-click messages of all three
    // buttons. The callback runs before the kept procedure, which still gets every message
    // afterwards.
    if (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK && kept)
        zan_win_button_mouse(window, message, w, l, button);
    return zan_win_kept_call(kept, window, message, w, l);
}

LRESULT CALLBACK zan_win_frame_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    ZanElement *frame = zan_win_subclassed_element(window, message);
    if (!frame) return DefWindowProcA(window, message, w, l);
    COLORREF color;
    // When the frame has a BGCOLOR, its client area is filled with that colour's brush. Answering
    // 1 tells the system the background is erased.
    if (message == WM_ERASEBKGND && zan_win_color_get(frame, "BGCOLOR", &color)) {
        RECT client;
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(w), &client, zan_win_brush_handle(zan_win_brush_get(color)));
        return 1;
    }
    return zan_win_kept_call(zan_win_kept_get(frame, zan_win_frame_kept), window, message, w, l);
}

// ---- text, multiline and the edit part of lists ----

// A key the mask refused: the window where it happened (NULL when none is being corrected),
// whether its caret is hidden, and the caret position remembered at the latest key-down.
static HWND zan_win_edit_rejected;
// zan_win_edit_rejected is the window whose key the mask refused, or null when none is being
// corrected. The caret flag keeps HideCaret from being called twice, since each HideCaret needs
// its own ShowCaret.
static bool zan_win_edit_caret_hidden;
// This is the caret position recorded at the latest key-down of a text or list while no refusal
// was pending.
static int zan_win_edit_caret;

// What an edit callback may take back.
struct ZanWinEditSnapshot {
    // The value field holds the element's VALUE attribute, not the raw window text.
    ZanElement *element;
    HWND window;
    std::string value;
    DWORD selection_start = 0, selection_end = 0;
    int vertical = 0, horizontal = 0; // scroll positions of a multiline
};

// An absent attribute gives nullopt, not an empty string, so it can be stored back as NULL.
static std::optional<std::string> zan_win_attr_copy(ZanElement *element, const char *name) {
    const char *value = zan_attr_get(element, name);
    if (!value) return std::nullopt;
    return std::string(value);
}

static std::string zan_win_value_copy(ZanElement *element) {
    return zan_win_attr_copy(element, "VALUE").value_or("");
}

// EM_GETSEL fills both selection ends. The scroll positions are read only for a multiline.
static ZanWinEditSnapshot zan_win_edit_snapshot(ZanElement *element, HWND window) {
    ZanWinEditSnapshot snapshot{element, window, zan_win_value_copy(element)};
    SendMessageA(window, EM_GETSEL, (WPARAM)&snapshot.selection_start,
                 (LPARAM)&snapshot.selection_end);
    if (element->type_name == zan_type_multiline) {
        snapshot.vertical = GetScrollPos(window, SB_VERT);
        snapshot.horizontal = GetScrollPos(window, SB_HORZ);
    }
    return snapshot;
}

// The text comes back when the control shows `replaced` (or always, for NULL); the selection,
// caret and scroll positions always.
static void zan_win_edit_restore(const ZanWinEditSnapshot &snapshot, const char *replaced) {
    HWND window = snapshot.window;
    // When the callback changed the text itself, it no longer matches replaced and is left alone.
    // Restored text goes through zan_win_newline_expand so each line feed gets its carriage
    // return.
    if (!replaced || zan_win_value_copy(snapshot.element) == replaced)
        SetWindowTextA(window, zan_win_newline_expand(snapshot.value.c_str()).c_str());
    SendMessageA(window, EM_SETSEL, snapshot.selection_start, snapshot.selection_end);
    if (snapshot.element->type_name == zan_type_multiline) {
        // SB_THUMBPOSITION moves each scroll bar straight back to the saved position.
        SendMessageA(window, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, snapshot.vertical), 0);
        SendMessageA(window, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, snapshot.horizontal), 0);
    }
}

using ZanWinEditFunction = int (*)(ZanElement *element, int key, const char *new_text);

// Runs one edit through the callback: the control applies it, the callback sees the text before
// (as VALUE, CARET and SELECTION) and after (its third argument), and its answer keeps the
// edit, takes it back, or types another character instead. 1 when the edit (or its
// replacement) is in the control, 0 when it was taken back.
static int zan_win_edit_callback(ZanElement *element, ZanCallback callback, WNDPROC kept,
                                 HWND window, UINT message, WPARAM w, LPARAM l,
                                 const std::string &old, int key) {
    // The snapshot, CARET and SELECTION are all taken before the control applies the edit.
    ZanWinEditSnapshot snapshot = zan_win_edit_snapshot(element, window);
    std::optional<std::string> caret = zan_win_attr_copy(element, "CARET");
    std::optional<std::string> selection = zan_win_attr_copy(element, "SELECTION");
    // Enter typed into a one-line text would only beep.
    if (!(message == WM_CHAR && w == '\r' && element->type_name == zan_type_text))
        zan_win_kept_call(kept, window, message, w, l);
    // The text after the edit becomes the callback's third argument.
    std::string now = zan_win_value_copy(element);

    // While the callback runs, VALUE, CARET and SELECTION answer the text from before the edit,
    // and IGNORE_DRIVER_ZANWIN is YES. All four are cleared again afterwards.
    zan_env_store(element, "VALUE", old.c_str());
    zan_env_store(element, "CARET", caret ? caret->c_str() : nullptr);
    zan_env_store(element, "SELECTION", selection ? selection->c_str() : nullptr);
    zan_env_set(element, "IGNORE_DRIVER_ZANWIN", "YES");
    // The key is the given code or else the character typed. Cut passes 24 and paste 22, the codes
    // of Ctrl+X and Ctrl+V.
    int result =
        zan_function_cast<ZanWinEditFunction>(callback)(element, key ? key : (int)w, now.c_str());
    for (const char *name : {"IGNORE_DRIVER_ZANWIN", "VALUE", "CARET", "SELECTION"})
        zan_env_set(element, name, nullptr);

    // REFUSE and CLOSE restore the text only if the control still shows the edited text; CLOSE
    // also leaves the loop of the parent window. Any answer other than these three is a character.
    switch (result) {
    case ZAN_CB_REFUSE: zan_win_edit_restore(snapshot, now.c_str()); return 0;
    case ZAN_CB_CLOSE:
        zan_win_edit_restore(snapshot, now.c_str());
        zan_win_loop_leave(GetParent(window));
        return 0;
    case ZAN_CB_DEFAULT: return 1;
    default:
        // The text goes back unconditionally and that character is typed instead, so an answer of
        // 'A' to a typed 'a' yields 'A'. Only a WM_CHAR passes its repeat and scan data along.
        zan_win_edit_restore(snapshot, nullptr);
        zan_win_kept_call(kept, window, WM_CHAR, (WPARAM)result, message == WM_CHAR ? l : 0);
        return 1;
    }
}

// The selection is collapsed to one position and scrolled into view.
static void zan_win_caret_put(HWND window, int position) {
    SendMessageA(window, EM_SETSEL, position, position);
    SendMessageA(window, EM_SCROLLCARET, 0, 0);
}

// The start of the selection is taken as the caret.
static int zan_win_caret_position(HWND window) {
    DWORD start = 0, end = 0;
    SendMessageA(window, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    return (int)start;
}

// The dialog's Enter (IDOK) or Esc (IDCANCEL) presses its DEFAULTENTER or DEFAULTESC button.
static void zan_win_default_press(ZanElement *element, int command) {
    // Nothing happens when the element has no dialog window. The command is sent with no control
    // handle.
    if (HWND dialog = zan_win_window(zan_element_dialog_get(element)))
        zan_win_command(dialog, MAKEWPARAM(command, 0), nullptr);
}

// The message pointer may be null, in which case no key checks run.
static LRESULT zan_win_text_dialog_code(ZanElement *element, const MSG *msg) {
    bool key_down = msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN);
    const char *type = element->type_name;
    // A multiline keeps every key, but Esc also presses the dialog's cancel button, and Ctrl+Tab
    // moves the focus and answers 0.
    if (type == zan_type_multiline) {
        if (!key_down) return DLGC_WANTALLKEYS;
        if (msg->wParam == VK_ESCAPE) zan_win_default_press(element, IDCANCEL);
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && GetKeyState(VK_CONTROL) < 0) {
            zan_focus_next(element);
            return 0;
        }
        return DLGC_WANTALLKEYS;
    }
    // A list keeps characters, Tab and arrows, while Esc and Enter press the dialog's defaults.
    if (type == zan_type_list) {
        if (key_down && msg->wParam == VK_ESCAPE) zan_win_default_press(element, IDCANCEL);
        if (key_down && msg->wParam == VK_RETURN) zan_win_default_press(element, IDOK);
        return DLGC_WANTCHARS | DLGC_WANTTAB | DLGC_WANTARROWS;
    }
    // A one-line text leaves Tab and Enter to the dialog.
    return DLGC_WANTCHARS | DLGC_WANTARROWS;
}

static bool zan_win_text_or_list(ZanElement *element) {
    return element->type_name == zan_type_text || element->type_name == zan_type_list;
}

static LRESULT zan_win_text_key_down(ZanElement *element, ZanCallback callback, WNDPROC kept,
                                     HWND window, WPARAM w, LPARAM l) {
    // This runs only while no refused key is waiting for its key-up.
    if (zan_win_text_or_list(element) && !zan_win_edit_rejected) {
        zan_win_edit_caret = zan_win_caret_position(window);
        // Enter and Esc come back as characters, so that the callback sees them.
        if (w == VK_RETURN || w == VK_ESCAPE) PostMessageA(window, WM_CHAR, w, l);
    }
    // A list's Tab moves the focus instead of reaching the edit window.
    if (element->type_name == zan_type_list && w == VK_TAB) {
        zan_focus_next(element);
        return 0;
    }
    // VK_PRIOR to VK_DOWN covers Page Up, Page Down, End, Home and the arrows. These and Delete go
    // through the callback under zan_win_key_code, which also passes the key-down to the control.
    if (callback && ((w >= VK_PRIOR && w <= VK_DOWN) || w == VK_DELETE)) {
        zan_win_edit_callback(element, callback, kept, window, WM_KEYDOWN, w, l,
                              zan_win_value_copy(element), zan_win_key_code((int)w));
        return 0;
    }
    return zan_win_kept_call(kept, window, WM_KEYDOWN, w, l);
}

// After a refused key: the caret goes back where it was at the key-down and MASK_CB hears of it.
static LRESULT zan_win_text_key_up(WNDPROC kept, HWND window, WPARAM w, LPARAM l) {
    zan_win_kept_call(kept, window, WM_KEYUP, w, l);
    // The shared state is cleared before use, so a later key-up finds nothing to correct.
    HWND rejected = zan_win_edit_rejected;
    zan_win_edit_rejected = nullptr;
    ZanElement *element = zan_win_handle_element(rejected);
    // Without an element for that window, the caret and MASK_CB steps are skipped.
    if (!element) return 0;
    zan_win_caret_put(rejected, zan_win_edit_caret);
    if (zan_win_edit_caret_hidden) ShowCaret(rejected);
    zan_win_edit_caret_hidden = false;
    zan_win_mask_cb_call(element, 0);
    return 0;
}

// The new text against the mask: a text it cannot begin is taken back; the characters it
// forces next are typed at once.
static void zan_win_text_mask_check(ZanElement *element, HWND window, WPARAM w,
                                    const std::string &old) {
    ZanWinTextInfo *info = zan_win_text_info(element);
    // The check applies only to a text or list with text info. A multiline is never checked here.
    if (!info || !zan_win_text_or_list(element)) return;
    std::string text = zan_win_value_copy(element);
    std::string forced;
    info->match = zan_mask_match(info->mask, text.c_str(), &forced);
    // A rejected text puts back the text from before the key, and the key-up then restores the
    // caret and calls MASK_CB.
    if (info->match == ZAN_MASK_NONE) {
        SetWindowTextA(window, old.c_str());
        zan_win_edit_rejected = window;
        if (!zan_win_edit_caret_hidden) HideCaret(window);
        zan_win_edit_caret_hidden = true;
        return;
    }
    // Backspace must be able to remove a separator that was forced.
    if (w == VK_BACK && !forced.empty()) {
        forced.clear();
        info->match = ZAN_MASK_INCOMPLETE;
    }
    // For example, a mask that forces a separator after some digits gets it appended at once, with
    // the caret placed after it.
    if (forced.empty()) return;
    SetWindowTextA(window, (text + forced).c_str());
    zan_win_caret_put(window, GetWindowTextLengthA(window));
}

static LRESULT zan_win_text_char(ZanElement *element, ZanCallback callback, WNDPROC kept,
                                 HWND window, WPARAM w, LPARAM l) {
    // The text from before the key is captured so the mask check can put it back.
    std::string old = zan_win_value_copy(element);
    if (callback) {
        // When the callback takes the edit back, the mask check is skipped.
        if (!zan_win_edit_callback(element, callback, kept, window, WM_CHAR, w, l, old, 0))
            return 0;
    } else {
        zan_win_kept_call(kept, window, WM_CHAR, w, l);
    }
    zan_win_text_mask_check(element, window, w, old);
    return 0;
}

LRESULT CALLBACK zan_win_text_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    ZanElement *element = zan_win_subclassed_element(window, message);
    if (!element) return DefWindowProcA(window, message, w, l);
    WNDPROC kept = zan_win_kept_get(element, zan_win_text_kept);
    // A list's edit window uses EDIT_CB and every other kind uses ACTION. The callback is looked
    // up again for each message, so changing it takes effect at once.
    const char *callback_name = element->type_name == zan_type_list ? "EDIT_CB" : "ACTION";
    ZanCallback callback = zan_function_get(zan_attr_get(element, callback_name));
    switch (message) {
    case WM_GETDLGCODE: return zan_win_text_dialog_code(element, reinterpret_cast<MSG *>(l));
    case WM_KEYDOWN: return zan_win_text_key_down(element, callback, kept, window, w, l);
    case WM_KEYUP:
        // A key-up is handled here only while a refusal is pending; otherwise it goes straight to
        // the kept procedure.
        if (zan_win_edit_rejected && zan_win_text_or_list(element))
            return zan_win_text_key_up(kept, window, w, l);
        break;
    case WM_CHAR: return zan_win_text_char(element, callback, kept, window, w, l);
    case WM_CUT:
    case WM_PASTE:
        // Without a callback, cut and paste reach the control unchanged.
        if (!callback) break;
        zan_win_edit_callback(element, callback, kept, window, message, w, l,
                              zan_win_value_copy(element), message == WM_CUT ? 24 : 22);
        return 0;
    }
    return zan_win_kept_call(kept, window, message, w, l);
}
