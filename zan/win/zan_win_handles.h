// The native-handle map: the element behind each of the toolkit's windows.
//
// The dialog list of zan_driver.h lives beside it. Lookups answer only for windows of the
// calling thread, and answer NULL while the toolkit is closed.
#pragma once

#include <windows.h>

struct ZanElement;

void zan_win_handle_map_open();
void zan_win_handle_map_close();
void zan_win_handle_register(HWND window, ZanElement *element);
// Forgets the element's window (and a list's edit window) while they are still windows.
void zan_win_handle_unregister(ZanElement *element);
ZanElement *zan_win_handle_element(HWND window);
