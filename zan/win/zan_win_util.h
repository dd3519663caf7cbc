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
