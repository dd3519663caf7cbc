// The get-colour dialog: a modal dialog with a colour browser, fields for red, green, blue and
// hue, lightness, saturation, a swatch of the colour and the buttons OK and Cancel. A pick in the
// browser rewrites the fields and the swatch; Enter in a field, or leaving it, brings the other
// group of fields, the browser and the swatch to its value. The dialog is built at the first call
// in the interface language of that moment and kept, hidden, for the next calls. Win32.
#pragma once

#include "gv/gv.h"

struct ZanElement;

enum {
    ZAN_GC_SWATCH_W = 80,
    ZAN_GC_SWATCH_H = 50,
    ZAN_GC_TAG = 12321,
};

struct ZanGetColorContext {
    int tag;
    float hue, lightness, saturation;
    unsigned char red, green, blue;
    unsigned char swatch_image[4][ZAN_GC_SWATCH_W * ZAN_GC_SWATCH_H]; // red, green, blue, index
    ZanElement *red_text, *green_text, *blue_text, *hue_text, *lum_text, *sat_text;
    ZanElement *swatch;
    ZanElement *browser;
    GvCanvasHandle swatch_canvas;
    char text[100];
    int result; // 1 after OK
};

// Opens the colour browser class and the input masks and registers the dialog's callbacks
// (done by zan_controls_open; again after the toolkit was closed and opened).
void zan_getcolor_open();
// Destroys the kept dialog while the toolkit is still open (done by zan_controls_close): a
// toolkit opened again builds it afresh.
void zan_getcolor_close();

// Lets the user choose a colour, the dialog popped up at x, y (position codes such as
// ZAN_POS_CENTER apply): 1 after OK, with the colour written through the pointers; 0 after
// Cancel, Esc or the close box, the values left as they were.
int zan_color_get(int x, int y, unsigned char *red, unsigned char *green, unsigned char *blue);

// The text of a key ("red", "green", "blue", "hue", "lum", "sat", "ok", "cancel", "colorsel")
// in the interface language: English for "ENGLISH", Portuguese otherwise; NULL for another key.
const char *zan_getcolor_label(const char *key);

// The dialog's context, found from any element of the dialog; NULL elsewhere.
ZanGetColorContext *zan_getcolor_context_get(ZanElement *element);
