// Marks of the right view, drawn into a grey image (one plane of bytes) with the value 255.
#pragma once

struct VyRaster;
struct AppEdgePoint;

// A 3 x 3 dot centred on (x, y).
void app_dot_draw(VyRaster *image, int x, int y);
// The pixel at the linear offset and its eight neighbours at the offsets +-1, +-width and
// +-width +-1, each where it lies within the buffer: a dot at a side of the image also marks
// pixels at the other end of the neighbouring line.
void app_dot_draw_offset(VyRaster *image, long long offset);
// The whole edge line through the point across the image (nothing for a zero normal).
void app_line_draw(VyRaster *image, const AppEdgePoint *point);
