// Tooltips: one shared tooltip window shows an element's TIP while the mouse rests on its window.
//
// Each element's window is a tool of the tooltip window, identified by its handle; the tooltip
// subclasses the window to see its mouse messages.
#pragma once

#include <windows.h>

struct ZanElement;

// The tooltip window, created on first use.
HWND zan_win_tip_window();
// Hides the tooltip window when there is one.
void zan_win_tip_hide();
// Destroys the tooltip window; the toolkit's closing calls it.
void zan_win_tip_close();
// Sets the element's tooltip text; NULL takes the element's tool away and hides the tooltip.
void zan_win_tip_update(ZanElement *element, const char *text);
// Applies the element's own or inherited TIP when the element has just been mapped.
void zan_win_tip_map(ZanElement *element);
// The TIP setter.
void zan_win_tip_set(ZanElement *element, const char *name, const char *value);
// Takes the element's tool away before its window is destroyed.
void zan_win_tip_forget(ZanElement *element);
