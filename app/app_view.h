// The canvases' callbacks: the left canvas shows the frame with the overlay, the right one the
// processed image (app/app_draw.h draws them).
#pragma once

struct ZanElement;

int app_left_repaint_cb(ZanElement *canvas);
int app_right_repaint_cb(ZanElement *canvas);
int app_resize_cb(ZanElement *canvas, int width, int height);
