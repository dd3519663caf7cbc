// The driver's window procedures over the system's controls: buttons report mouse buttons,
// inactive image toggles ignore clicks, frames paint their BGCOLOR, and text boxes, multiline
// texts and the edit part of lists run edits through their callback and input mask.
//
// The mapping installs them; the replaced procedure is kept in a private attribute of the
// element and put back by the unmapping.
#pragma once

#include <windows.h>

struct ZanElement;

LRESULT CALLBACK zan_win_toggle_proc(HWND window, UINT message, WPARAM w, LPARAM l);
LRESULT CALLBACK zan_win_button_proc(HWND window, UINT message, WPARAM w, LPARAM l);
LRESULT CALLBACK zan_win_frame_proc(HWND window, UINT message, WPARAM w, LPARAM l);
LRESULT CALLBACK zan_win_text_proc(HWND window, UINT message, WPARAM w, LPARAM l);

// Keeps the window's procedure in the named attribute (by pointer) and installs the new one.
void zan_win_subclass(ZanElement *element, WNDPROC procedure, const char *name);
// Replaces the procedure of a newly mapped control where its type asks for it: buttons, texts,
// multilines, lists with an edit box, toggles with IMAGE, frames with CLIPCHILDREN "YES".
void zan_win_subclass_install(ZanElement *element);
// The attribute that keeps the element's replaced procedure; NULL for types without one.
const char *zan_win_subclass_name(ZanElement *element);
// Puts the kept procedure back and removes the attribute; nothing when none is kept.
void zan_win_subclass_restore(ZanElement *element, const char *name);
