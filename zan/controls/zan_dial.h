// The dial "dial": a rotary control on a toolkit canvas, drawn as a shaded cylinder seen from
// the side ("TYPE" "VERTICAL" or "HORIZONTAL") or as a round knob ("CIRCULAR"), with marks that
// turn with it. Mouse button 1 drags, the arrow keys and the wheel turn it; "BUTTON_PRESS_CB",
// "MOUSEMOVE_CB" and "BUTTON_RELEASE_CB" are called (element, angle) with the angle turned
// since the drag or key press began, in radians or ("UNIT" "DEGREES") degrees.
//
// Attributes: "TYPE", "DENSITY" (marks per pixel), "ACTIVE", "FGCOLOR", "UNIT", "BGCOLOR".
#pragma once

#include "gv/gv.h"

struct ZanElement;

// "BUTTON_PRESS_CB", "MOUSEMOVE_CB" and "BUTTON_RELEASE_CB"; the result is ignored.
using ZanDialFn = int (*)(ZanElement *element, double angle);

// The element's record, kept by pointer in its attribute "DIAL_DATA".
struct ZanDialData {
    int width, height;
    GvOffImage *buffer_image;
    GvCanvasHandle buffer_canvas;
    GvCanvasHandle window_canvas;
    GvColor shades[11]; // from the foreground (0) to near white (10)
    void (*draw)(ZanDialData *data);
    int focus;
    double angle; // radians since the last press
    int last_x, last_y; // y upward
    int pressed;        // a key is held
    int type;           // 1 vertical, 2 horizontal, 3 circular
    int active;
    int marks; // recomputed at every resize; none are drawn below 1
    double unit;
    double radius;
    double density;
    GvColor background, light, mid, dark;
    unsigned char foreground[3];
};

// Registers the class "dial" (done by zan_controls_open).
void zan_dial_class_open();
// A dial of the type "VERTICAL", "HORIZONTAL" or "CIRCULAR"; NULL without the class.
ZanElement *zan_dial_new(const char *type);
