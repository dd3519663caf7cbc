// How a GL canvas shows its frames under Wine: the hidden window that carries its pixel format
// and context, the present into the canvas window, and the paints that put the frame back.
#pragma once

#include "zan/controls/zan_ctl_class.h"
#include "zan/controls/zan_glcanvas.h"

// True under Wine, where a child window with a pixel format never reaches the X screen. On
// Windows the canvas window takes the format itself: the driver shows its swaps there, and a
// window that is never shown owns no pixels, so its buffers would hold nothing defined.
bool zan_gl_shadowed();
// Makes the hidden window at the canvas window's client size and takes the canvas window's
// device context; false (nothing made) when the canvas window is no window.
bool zan_gl_shadow_create(HWND window, ZanGlData *data);
// Brings the hidden window to the canvas window's client size when that changed.
void zan_gl_shadow_follow(HWND window, ZanGlData *data);
// Reads the finished frame and copies it into the canvas window; the frame is kept. The
// program's pack parameters and read bindings do not reach the read and are as they were
// afterwards. False, with the kept frame and the window as they were, when the frame cannot be
// held.
bool zan_gl_present(ZanGlData *data);
// From now on each paint of the canvas window ends with the frame on it: a single-buffered
// canvas presents what it drew, a double-buffered one (or one whose present failed) puts back
// the kept frame unless the repaint callback presented a new one. The procedure that does it
// goes over the canvas window's own.
void zan_gl_paint_watch(HWND window, ZanGlData *data);
// Runs handle, a window procedure's handling of message, and answers what it answers; a
// std::exception it throws stops here, where the window system called in, and answers 0. A
// paint that threw is validated: a window left invalid would be sent it again whenever its queue
// is empty, for ever.
template <class Handle>
LRESULT zan_gl_message_guard(HWND window, UINT message, Handle handle) noexcept {
    LRESULT result = 0;
    if (zan_ctl_nothrow(false, [&] {
            result = handle();
            return true;
        }))
        return result;
    if (message == WM_PAINT) ValidateRect(window, nullptr);
    return 0;
}
// Gives back what zan_gl_shadow_create and zan_gl_paint_watch took, after the context and the
// hidden window's device context are gone. The canvas window gets its own procedure back when
// nothing was put over the paint watch's; otherwise that one stays in the chain and hands every
// message on.
void zan_gl_shadow_release(HWND window, ZanGlData *data);
