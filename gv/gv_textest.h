// Font metrics and text extents estimated from the canvas's face, style and size, for
// drivers without fonts of their own. The state is process-wide and recomputed by each call.
#pragma once

void gv_textest_font_set(int face, int style, int size);
void gv_textest_font_metrics(int *max_width, int *height, int *ascent, int *descent);
void gv_textest_text_extent(const char *text, int *width, int *height);

// The width rules: a character's advance in pixels at the current font.
int gv_textest_width_fixed(int code);
int gv_textest_width_times(int code);
int gv_textest_width_helv(int code);
