// The gauge "gauge": a progress bar on a toolkit canvas filling a sunken frame from the left,
// solid with a centred percentage (or the application's "TEXT") in two colours where the bar
// ends, or as a row of blocks ("DASHED" "YES"). It takes no input; it is drawn through an
// off-screen image of the canvas's size.
//
// Attributes: "VALUE", "MIN", "MAX", "SHOW_TEXT" and "DASHED" ("YES"/"NO"), "MARGIN" (pixels
// between the 2-pixel frame and the bar), "TEXT", "FONT" (a toolkit font name), "WIN_FONT",
// "FGCOLOR" (the bar), "BGCOLOR".
#pragma once

#include "gv/gv.h"

struct ZanElement;

// The element's record, kept by pointer in its attribute "GAUGE_DATA".
struct ZanGaugeData {
    int width, height;
    GvOffImage *buffer_image;
    GvCanvasHandle buffer_canvas;
    GvCanvasHandle window_canvas;
    GvColor background, bar, light, mid, dark; // refreshed at every redraw
    double value, min, max;
    char *text; // shown instead of the percentage; owned
    char *font; // native font description of the text; owned
    int show_text;
    int dashed;
    int margin; // besides 2 pixels of frame
};

// Registers the class "gauge" (done by zan_controls_open).
void zan_gauge_class_open();
// A gauge; NULL without the class.
ZanElement *zan_gauge_new();

// The end of the solid bar for an inner area starting at d with span s: d when the range is
// empty or the value is at the minimum.
int zan_gauge_bar_end(const ZanGaugeData *data, int d, int s);
// The blocks of the dashed bar over a span s, each [start, end] counted from the inner area's
// start, passed to block in order; none when the value is at the minimum or a block's step is
// not positive.
template <class Block>
void zan_gauge_blocks(const ZanGaugeData *data, int s, Block block);
// Draws the gauge into its buffer and copies it to the window; nothing without both canvases.
void zan_gauge_redraw(ZanElement *element, ZanGaugeData *data);

template <class Block>
void zan_gauge_blocks(const ZanGaugeData *data, int s, Block block) {
    if (data->value == data->min || data->max == data->min) return;
    float step = s / 20.0f, width = step - 3;
    // A canvas narrower than its margins has no room for blocks (and the loop no progress).
    if (!(step > 0)) return;
    float fill = (float)(s * (data->value - data->min) / (data->max - data->min));
    int limit = (int)(100 * fill);
    for (float pos = 0;; pos += step) {
        if ((int)((pos + width) * 100 + 0.5f) > limit) break;
        block((int)(pos + 0.5f), (int)(pos + width + 0.5f) - 1);
    }
}
