// Applying a computed layout to the native windows.
//
// zan_win_layout_apply (zan_driver.h) moves and sizes every window of a laid-out tree.
#pragma once

struct ZanElement;

// Recomputes a mapped dialog's layout and applies it; nothing for NULL or an unmapped dialog.
void zan_win_dialog_relayout(ZanElement *dialog);
