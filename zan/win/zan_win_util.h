// Small helpers shared by the Windows driver's modules.
#pragma once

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

// Attribute values that are pointers rather than texts.
template <class T>
T zan_win_pointer_attr(const char *value) {
    return reinterpret_cast<T>(const_cast<char *>(value));
}
template <class T>
const char *zan_win_pointer_value(T pointer) {
    return reinterpret_cast<const char *>(pointer);
}

// Callbacks are kept with one function type and called with their own: the casts pass through
// the generic function type.
template <class To, class From>
To zan_win_function_cast(From function) {
    return reinterpret_cast<To>(reinterpret_cast<void (*)()>(function));
}
template <class Fn>
ZanCallback zan_win_callback(Fn function) {
    return zan_win_function_cast<ZanCallback>(function);
}
