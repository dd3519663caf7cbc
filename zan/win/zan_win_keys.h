// Keys: the toolkit's key codes and names ("K_cS", "K_F1", ...), the message hook that routes
// the GUI thread's keys to the key callbacks, and the callback walk up the element tree.
#pragma once

struct ZanElement;

void zan_win_keyhook_install();
void zan_win_keyhook_remove();
// Around the system's own dialogs; one resume ends any number of suspends.
void zan_win_keyhook_suspend();
void zan_win_keyhook_resume();

// The key code of a virtual key in the current state of Alt, Ctrl, Shift and Caps Lock; 0 none.
int zan_win_key_code(int virtual_key);
// zan_key_callback_call for the key code of a virtual key; 0 for a key without a code.
int zan_win_key_dispatch(ZanElement *element, int virtual_key);
// Calls the K_<name> or K_ANY callback of the element or of the first parent that has one;
// a result of -4 asks the next parent. 0 when no callback took the key.
int zan_key_callback_call(ZanElement *element, int code);

// The name of a key code; a code without a name gives the one-character text of the code.
const char *zan_key_name(int code);
// The code of a key name; any other text gives its first character.
int zan_key_code(const char *name);
