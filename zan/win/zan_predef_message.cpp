// The message box.
#include "zan/win/zan_predef.h"

#include "zan/win/zan_win_keys.h"
#include "zan/win/zan_win_show.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan.h"

#include <windows.h>

#include <stdarg.h>
#include <stdio.h>

void zan_message_show(const char *title, const char *text) {
    // The key hook is suspended while the modal system box is open and resumed after it closes.
    zan_win_keyhook_suspend();
    HWND owner = nullptr;
    // Without a running loop the box has no owner. Otherwise the PARENTDIALOG window owns it, or
    // else the active window.
    if (zan_loop_running) {
        owner = zan_win_window(zan_handle_get(zan_global_get("PARENTDIALOG")));
        if (!owner) owner = GetActiveWindow();
    }
    MessageBoxA(owner, text ? text : "", title ? title : "", MB_OK);
    zan_win_keyhook_resume();
}

void zan_message_show_format(const char *title, const char *format, ...) {
    // The buffer is static, so all calls share it. vsnprintf cuts longer output at 32767
    // characters plus the terminator.
    static char message[32768];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    zan_message_show(title, message);
}
