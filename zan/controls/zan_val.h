// The valuator "val": a slider on a toolkit canvas holding a value between "MIN" and "MAX",
// moved with mouse button 1, the arrow and page keys, Home and End and the wheel, drawn through
// an off-screen image of the canvas's size. Changes are reported to the functions named by
// "BUTTON_PRESS_CB", "MOUSEMOVE_CB" and "BUTTON_RELEASE_CB", each called (element, value).
//
// Attributes: "TYPE" ("VERTICAL", else horizontal), "VALUE", "MIN", "MAX", "STEP" and
// "PAGESTEP" (fractions of the range for an arrow key or wheel notch and for a page key),
// "SHOWTICKS" (tick marks, drawn when more than 2), "ACTIVE" ("YES"), "BGCOLOR".
#pragma once

#include "gv/gv.h"

struct ZanElement;

// "BUTTON_PRESS_CB", "MOUSEMOVE_CB" and "BUTTON_RELEASE_CB"; the result is ignored.
using ZanValFn = int (*)(ZanElement *element, double value);

// The element's record, kept by pointer in its attribute "VALUATOR_DATA".
struct ZanValuatorData {
    int width, height;            // canvas size in pixels, read at every resize
    GvOffImage *buffer_image;     // width x height
    GvCanvasHandle buffer_canvas; // on the buffer image
    GvCanvasHandle window_canvas; // on the element's window
    GvColor background, light, mid, dark;
    int pressed; // a button-1 drag or a key press is in progress
    int focus;
    int ticks;
    int active;
    double value, step, page_step, min, max;
    void (*draw)(ZanValuatorData *data);
    void (*pick)(ZanElement *element, ZanValuatorData *data, int x, int y);
};

// Registers the class "val" (done by zan_controls_open).
void zan_val_class_open();
// A valuator of the type "HORIZONTAL" or "VERTICAL"; NULL without the class.
ZanElement *zan_val_new(const char *type);
