// Text measures, dialog decorations and the natural sizes of native controls.
//
// The entry points the layout calls are in zan_driver.h; these are the measures behind them,
// also used by the mapping, the showing of dialogs and the extra controls.
#pragma once

struct ZanElement;

// Pixel width of the text as one line in the element's font.
void zan_win_text_width_get(ZanElement *element, const char *text, int *width);
// Pixel width of the widest line (newline-separated); 0 for NULL.
int zan_win_text_lines_width(ZanElement *element, const char *text);
// Whether the dialog's window gets a caption.
bool zan_win_dialog_has_caption(ZanElement *dialog);
// Both sides of a dialog window's frame.
int zan_win_dialog_border(ZanElement *dialog);
// Caption, top and bottom frame and menu bar of a dialog window.
int zan_win_dialog_caption(ZanElement *dialog);
// The numbered items of a list: their count and the widest in whole average characters.
void zan_win_list_items_measure(ZanElement *list, int *count, int *widest);
