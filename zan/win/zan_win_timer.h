// The "timer" class: periodic ACTION_CB calls on the GUI thread.
//
// Setting RUN to "YES" starts a system timer of TIME milliseconds; any other value stops it. All
// timers belong to one hidden window, at most ZAN_TIMER_MAX run at once. A running timer keeps
// its slot in its command identifier (-1 while stopped) and the hidden window as its native
// handle, so that freeing or unmapping it reaches its UNMAP.
#pragma once

#include <windows.h>

struct ZanElement;

enum { ZAN_TIMER_MAX = 32 };

void zan_timer_class_open();
void zan_timer_class_close();
ZanElement *zan_timer_new();
void CALLBACK zan_timer_proc(HWND window, UINT message, UINT_PTR id, DWORD time);
// The window that owns every timer; NULL while the toolkit is closed.
HWND zan_timer_window();
// Unmapping a class element that has no window of its own: its UNMAP, then its DESTROY.
void zan_win_class_element_unmap(ZanElement *element);
