// Attribute getters: live values read from the native windows, and the driver's defaults.
//
// zan_win_attr_get and zan_win_attr_default_get (zan_driver.h) look a name up in one table.
// Most live texts come back in the shared result buffer, valid until the next getter call.
#pragma once

#include <windows.h>

struct ZanElement;

// A buffer of at least n bytes (plus the terminator); n = -1 frees it and answers NULL.
char *zan_win_result_buffer(int n);
