// The message loop with the idle function.
#include "zan/win/zan_win_show.h"

#include "zan/win/zan_win_modal.h"
#include "zan/win/zan_win_proc.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_globals.h"
#include "zan/zan_registry.h"

#include <ctype.h>

int zan_loop_running;

// Whether a window class name begins with "ZAN", without regard to case.
static bool zan_win_toolkit_class(HWND window) {
    char name[31] = {};
    // The 31-byte buffer holds up to 30 characters; for a name shorter than three, the test stops
    // at its terminating zero.
    if (!window || !GetClassNameA(window, name, sizeof name)) return false;
    return toupper((unsigned char)name[0]) == 'Z' && toupper((unsigned char)name[1]) == 'A' &&
           toupper((unsigned char)name[2]) == 'N';
}

bool zan_win_dialog_message(MSG *msg) {
    // The parent of a child window; a top-level window's owner is not its parent.
    HWND parent =
        GetWindowLongPtrA(msg->hwnd, GWL_STYLE) & WS_CHILD ? GetParent(msg->hwnd) : nullptr;
    // Only messages of a toolkit-class window, or of a child of one, go through dialog keyboard
    // handling; for a child, its parent is the window passed to IsDialogMessageA.
    if (!zan_win_toolkit_class(msg->hwnd) && !zan_win_toolkit_class(parent)) return false;
    HWND target = parent ? parent : msg->hwnd;
    return IsWindow(target) && IsDialogMessageA(target, msg);
}

static void zan_win_message_handle(MSG *msg) {
    if (zan_win_dialog_message(msg)) return;
    TranslateMessage(msg);
    DispatchMessageA(msg);
}

// Results: 0 means nothing was queued in mode 1; 1 means a message was handled or there was
// nothing to do; 2 means quit or no visible window; 3 means the idle function was called. Mode 0
// waits in GetMessageA; other modes do not wait for a message.
int zan_win_loop_step(int mode) {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!zan_win_modal_active && zan_visible_count_get() == 0)
            return zan_text_is(zan_global_get("LOCKLOOP"), "YES") ? 1 : 2;
        if (zan_function_get("zan-idle")) {
            zan_win_idle_call();
            return 3;
        }
        if (mode == 1) return 0;
        if (mode != 0) return 1;
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0) return 2;
        zan_win_message_handle(&msg);
        return 1;
    }
    if (msg.message == WM_QUIT) return 2;
    zan_win_message_handle(&msg);
    return 1;
}

int zan_loop_pump() {
    // Runs until a step reports 2; idle steps, which return 3, keep it going.
    while (zan_win_loop_step(0) != 2) {
    }
    return 0;
}

int zan_loop_run() {
    zan_loop_running = 1;
    zan_loop_pump();
    zan_loop_running = 0;
    return 0;
}

int zan_loop_poll() {
    return zan_win_loop_step(1) == 2 ? ZAN_CB_CLOSE : ZAN_CB_DEFAULT;
}

int zan_messages_drain() {
    int result;
    // Stops at the first result other than 1: 0 once the queue is empty, 2 on quit, 3 after an
    // idle call.
    while ((result = zan_win_loop_step(1)) == 1) {
    }
    return result;
}
