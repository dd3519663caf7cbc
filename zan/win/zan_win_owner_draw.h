// Owner-drawn buttons and image labels, painted when their dialog or canvas asks
// (zan_win_draw_item in zan_win_proc.h dispatches the request by the element's type).
#pragma once

#include <windows.h>

struct ZanElement;

// A button: its IMAGE, IMPRESS while pressed, IMINACTIVE (or IMAGE greyed) while inactive, a
// raised edge unless it has both IMAGE and IMPRESS; without an image its TITLE.
void zan_win_image_button_draw(ZanElement *button, const DRAWITEMSTRUCT *item);
// A label's IMAGE on its BGCOLOR, placed by ALIGNMENT ("ALEFT", "ACENTER", "ARIGHT").
void zan_win_image_label_draw(ZanElement *label, const DRAWITEMSTRUCT *item);

// The drawing steps: the rectangle filled in the colour; a raised edge (a filled rectangle
// while selected); the focus mark, inset by 4 when asked; the text centred in the element's
// FGCOLOR (grey when disabled), one pixel right and down while selected.
void zan_win_item_fill(const DRAWITEMSTRUCT *item, COLORREF color);
void zan_win_item_edge(const DRAWITEMSTRUCT *item, COLORREF color);
void zan_win_item_focus(const DRAWITEMSTRUCT *item, bool inset);
void zan_win_item_text(ZanElement *element, const DRAWITEMSTRUCT *item, const char *text);
