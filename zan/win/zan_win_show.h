// Showing and hiding dialogs, modal pop-ups, focus and the message loop.
#pragma once

#include <windows.h>

struct ZanElement;

// Position codes for the pop-up and show coordinates.
enum ZanPosition {
    ZAN_POS_CENTER = -1,
    ZAN_POS_START = -2,
    ZAN_POS_END = -3,
    ZAN_POS_MOUSE = -5,
};

extern int zan_loop_running; // 1 while zan_loop_run runs

// Dialogs shown through the toolkit and not hidden since; never below 0.
int zan_visible_count_get();
int zan_visible_count_up();
int zan_visible_count_down();

// Turns position codes into screen coordinates for a window of the given size.
void zan_position_resolve(int *x, int *y, int width, int height);

// 0 shown; 1 for NULL or when its SHOW_CB asked to close.
int zan_dialog_show_at(ZanElement *dialog, int x, int y);
// At the centre when not mapped yet, else at its present X and Y.
int zan_dialog_show(ZanElement *dialog);
// Maps and shows one element's window, after the given window in the z-order.
int zan_win_dialog_show(ZanElement *element, int x, int y, HWND after, bool *was_visible);
// Sends every canvas below the container a size message with its window's size.
void zan_win_canvas_size_notify(ZanElement *container);
// 0, or 1 for NULL or an unmapped element.
int zan_element_hide(ZanElement *element);
// A class element's POPUP, a context menu, or a modal dialog; 1 for NULL or failure.
int zan_element_popup(ZanElement *element, int x, int y);
int zan_win_menu_popup(ZanElement *menu, int x, int y);
int zan_win_dialog_popup(ZanElement *dialog, int x, int y);
// The dialog whose modal loop runs innermost, NULL without one.
ZanElement *zan_popup_current();

// Gives the element's window the keyboard focus (NULL removes it); answers the element that had it.
ZanElement *zan_focus_set(ZanElement *element);
ZanElement *zan_focus_get();

// One step of the loop (mode 0 may wait, 1 never waits): 0 nothing done, 1 a message handled
// or keep looping, 2 the loop ends, 3 the idle function ran.
int zan_win_loop_step(int mode);
// True when the system's dialog keyboard handling consumed the message.
bool zan_win_dialog_message(MSG *msg);
// The main loop: until the quit message, or until no dialog is shown (unless LOCKLOOP is "YES").
int zan_loop_run();
int zan_loop_pump();
// One step that never waits: ZAN_CB_CLOSE when the loop would end, else ZAN_CB_DEFAULT.
int zan_loop_poll();
// Handles the waiting messages; the last step's result.
int zan_messages_drain();
