// Scroll bars of canvases.
//
// The application describes a virtual area XMIN..XMAX by YMIN..YMAX in real numbers, its visible
// part DX by DY, and the visible part's left and top edge POSX, POSY. The native bars always run
// from 1 to 30000 units over the whole area; every movement reaches the canvas's SCROLL_CB with
// the new position.
#pragma once

#include <windows.h>

struct ZanElement;

// The native bar style bits (WS_HSCROLL, WS_VSCROLL) that SCROLLBAR, SBH and SBV ask for.
DWORD zan_win_canvas_bars(ZanElement *canvas);

// Sets the native bar from XMIN, XMAX, DX and POSX (YMIN, YMAX, DY and POSY).
void zan_win_scrollbar_h_update(ZanElement *canvas);
void zan_win_scrollbar_v_update(ZanElement *canvas);

// The canvas's message that paints its bars after the updates above, which post it once for
// any number of them (painting a bar at each update costs far more than drawing the canvas).
const UINT zan_win_bars_paint_message = WM_APP + 0x5A1;
void zan_win_canvas_bars_paint(HWND window);

// POSX and POSY setters: the bar follows the stored position (the value passed is not used).
void zan_win_posx_set(ZanElement *element, const char *name, const char *value);
void zan_win_posy_set(ZanElement *element, const char *name, const char *value);

// WM_HSCROLL and WM_VSCROLL of a canvas, with the message's w.
void zan_win_canvas_scroll_h(ZanElement *canvas, WPARAM w);
void zan_win_canvas_scroll_v(ZanElement *canvas, WPARAM w);
// WM_MOUSEWHEEL of a canvas without WHEEL_CB: the vertical thumb is dragged by a tenth of a
// page per notch.
void zan_win_canvas_wheel_scroll(ZanElement *canvas, WPARAM w);
