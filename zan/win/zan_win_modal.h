// The table of dialogs shown through the toolkit and the stack of modal levels.
//
// Entering a modal level disables every shown dialog (or, nested, the modal dialog below) and
// enables the new modal dialog; leaving it enables them again.
#pragma once

struct ZanElement;

extern int zan_win_modal_level;  // -1 without a modal pop-up, else 0 to 14
extern int zan_win_modal_active; // 1 while a level exists

void zan_win_shown_clear();
void zan_win_shown_add(ZanElement *dialog);
// Takes the dialog out of the table and disables its window.
void zan_win_shown_remove(ZanElement *dialog);
void zan_win_shown_disable();
void zan_win_shown_enable();

void zan_win_modal_push(ZanElement *dialog);
void zan_win_modal_pop();
// Activates the dialog of the current level, or the window active before the first level.
void zan_win_modal_restore();
// The dialog of the current level, NULL without one.
ZanElement *zan_win_modal_top();
