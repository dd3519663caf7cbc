// Small helpers shared by the Windows driver's modules.
#pragma once

#include "zan/zan_cast.h"
#include "zan/zan_registry.h"
#include "zan/zan_text.h"

#include <windows.h>

struct ZanElement;

// The program module's handle, recorded when the toolkit opens.
HINSTANCE zan_win_module();
void zan_win_module_set(HINSTANCE module);

// The element's window: its native handle when its type keeps a window there (a dialog's
// window also for the boxes, fills and radios inside it), else NULL.
HWND zan_win_window(ZanElement *element);
// 1 for the types that own a window of their own.
int zan_win_has_own_window(ZanElement *element);

// NULL -1; "NO"/"OFF" 0 and "YES"/"ON" 1 without regard to case; anything else -1.
int zan_win_bool_parse(const char *text);

// The driver's and the program's names for the core's casts (zan/zan_cast.h).
template <class T> T zan_win_pointer_attr(const char *value) { return zan_pointer_attr<T>(value); }
template <class T> const char *zan_win_pointer_value(T p) { return zan_pointer_value(p); }
template <class To, class F> To zan_win_function_cast(F f) { return zan_function_cast<To>(f); }
template <class Fn> ZanCallback zan_win_callback(Fn function) { return zan_callback(function); }
