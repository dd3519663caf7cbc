// OpenGL drawing of both views into the current context: the left view shows the frame and,
// while the target is tracked, the lit overlay on it (red quadrilateral on the inner
// rectangle, green lines from the origin to its corners, the blue teapot standing on the
// target) and writes the camera line; the right view shows the processed image. Both draw
// what the processing holds (app_process()) and nothing before the first frame.
#pragma once

// The 2-D set-up of a canvas of width x height: raster position (0, 0) at its bottom left.
void app_viewport_set(int width, int height);
void app_left_draw();
void app_right_draw();
