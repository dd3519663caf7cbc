// The valuator's drawing: the redraw through the off-screen image,
// the horizontal and vertical draw and pick functions.
#pragma once

#include "zan/controls/zan_val.h"

// The position of the handle along a track of the given length: 13 at the minimum,
// length - 13 at the maximum; an empty or unreadable range puts it at the minimum.
int zan_val_handle_position(const ZanValuatorData *data, int length);

// Draws into the buffer image and copies it to the window; nothing without both canvases.
void zan_val_redraw(ZanElement *element, ZanValuatorData *data);

void zan_val_draw_horizontal(ZanValuatorData *data);
void zan_val_draw_vertical(ZanValuatorData *data);
void zan_val_pick_horizontal(ZanElement *element, ZanValuatorData *data, int x, int y);
void zan_val_pick_vertical(ZanElement *element, ZanValuatorData *data, int x, int y);
// A value above the maximum becomes the maximum, else one below the minimum the minimum.
void zan_val_clamp(ZanValuatorData *data);
