// The keyboard focus order: a depth-first walk of a dialog's element tree that wraps around.
#pragma once

struct ZanElement;

// 1 for a mapped button, canvas, list, text, multiline or toggle whose ACTIVE and VISIBLE are not
// off (unset counts as on), else 0.
int zan_win_focusable(ZanElement *element);
// The first element of a subtree that can take the focus, depth first, or NULL.
ZanElement *zan_focus_first_in(ZanElement *element);
// The focusable element after the given one in its dialog's order, wrapping to the dialog's
// first; NULL when the dialog has none.
ZanElement *zan_focus_next_find(ZanElement *element);
// Gives the focus to the next element in the order and answers it, or NULL (nothing happens).
ZanElement *zan_focus_next(ZanElement *element);
// Gives the focus to the element just before the given one and answers it; NULL (nothing happens)
// when the walk from the dialog's first element never reaches the given one.
ZanElement *zan_focus_prev(ZanElement *element);
