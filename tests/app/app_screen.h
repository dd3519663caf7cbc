// The main dialog's views on the X screen: where each canvas's client area lies and the frame it
// last presented, compared with the screen grabbed from outside Wine.
#pragma once

#include <windows.h>

#include <array>

#include "tests/support/x_screen.h"
#include "zan/controls/zan_ctl_class.h"
#include "zan/controls/zan_glcanvas.h"
#include "zan/win/zan_win_util.h"

// A canvas on the screen: its window, where its client area starts and the frame it presented.
struct View {
    HWND window;
    POINT origin;
    const ZanGlData *data;
};

inline View view_of(ZanElement *canvas) {
    View view{zan_win_window(canvas), {0, 0},
              zan_ctl_record_get<ZanGlData>(canvas, "_ZAN_GL_INT_DATA")};
    ClientToScreen(view.window, &view.origin);
    return view;
}

// The presented frame's pixel at (x, y) from the client area's top-left, as RGB.
inline std::array<int, 3> presented(const View &view, int x, int y) {
    const ZanGlData *d = view.data;
    const unsigned char *p =
        &d->frame[(size_t(d->frame_height - 1 - y) * d->frame_width + x) * 4];
    return {p[2], p[1], p[0]};
}

// The screen's pixel at (x, y) of the view's GL window coordinates (origin bottom-left).
inline std::array<int, 3> at_gl(const XScreen &screen, const View &view, int x, int y) {
    return screen.at(view.origin.x + x, view.origin.y + view.data->frame_height - 1 - y);
}

// The view's client area on the screen, as far as its presented frame reaches.
inline RECT view_rect(const View &view) {
    return {view.origin.x, view.origin.y, view.origin.x + view.data->frame_width,
            view.origin.y + view.data->frame_height};
}

// Pixels of the screen over the view (within `area`, screen coordinates) that differ from the
// frame the canvas presented.
inline int differing(const XScreen &screen, const View &view, RECT area) {
    RECT client = view_rect(view);
    IntersectRect(&area, &area, &client);
    int count = 0;
    for (int y = area.top; y < area.bottom; y++)
        for (int x = area.left; x < area.right; x++)
            count += screen.at(x, y) != presented(view, x - view.origin.x, y - view.origin.y);
    return count;
}

// Pixels of the whole view that differ from the frame the canvas presented.
inline int differing(const XScreen &screen, const View &view) {
    return differing(screen, view, view_rect(view));
}
