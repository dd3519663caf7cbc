// The dial's drawing: the shades, the first mark's angle and the three forms.
#pragma once

#include "zan/controls/zan_dial.h"

// The shading ramp from the foreground towards 255 (192 when inactive) in 10 steps.
void zan_dial_shades_compute(ZanDialData *data);
// The angle of the first mark drawn, from the dial's angle and the marks' spacing s: in
// (0, s] for an angle of 0 or more, in [0, s) below.
double zan_dial_first_mark(double angle, double s);

void zan_dial_draw_vertical(ZanDialData *data);
void zan_dial_draw_horizontal(ZanDialData *data);
void zan_dial_draw_circular(ZanDialData *data);
