// World coordinates: a window in the caller's units (doubles) mapped linearly onto a viewport
// in canvas pixels, on the active canvas. A world call goes to the driver's world slot when it
// has one, otherwise it converts to pixels and makes the integer call.
#pragma once

#include "gv/gv.h"

// 1 while world drawing is in progress; the driver hears each change (on_world_mode).
void gv_world_mode_set(int mode);
void gv_wd_active_set(GvCanvasRec *rec);
void gv_wd_defaults(GvCanvasRec *rec);
void gv_wd_transform_update(GvCanvasRec *rec);

void gv_wd_window_set(double xmin, double xmax, double ymin, double ymax);
void gv_wd_window_get(double *xmin, double *xmax, double *ymin, double *ymax);
void gv_wd_viewport_set(int xmin, int xmax, int ymin, int ymax);
void gv_wd_viewport_get(int *xmin, int *xmax, int *ymin, int *ymax);
void gv_wd_to_canvas(double x, double y, int *px, int *py);
void gv_wd_from_canvas(int px, int py, double *x, double *y);
int gv_wd_canvas_activate(GvCanvasHandle canvas);

void gv_wd_clip_rect_set(double xmin, double xmax, double ymin, double ymax);
int gv_wd_clip_rect_get(double *xmin, double *xmax, double *ymin, double *ymax);
// World pairs (x, y, x, y ...) in a static buffer overwritten by the next call, or null.
const double *gv_wd_clip_polygon_get(int *count);

void gv_wd_line_draw(double x1, double y1, double x2, double y2);
void gv_wd_rect_draw(double xmin, double xmax, double ymin, double ymax);
void gv_wd_box_fill(double xmin, double xmax, double ymin, double ymax);
void gv_wd_arc_draw(double xc, double yc, double w, double h, double angle1, double angle2);
void gv_wd_sector_fill(double xc, double yc, double w, double h, double angle1, double angle2);
void gv_wd_text_draw(double x, double y, const char *text);
void gv_wd_marker_draw(double x, double y);
void gv_wd_poly_vertex(double x, double y);
void gv_wd_pixel_draw(double x, double y, GvColor color);

void gv_wd_offimage_put(GvOffImage *image, double x, double y, int xmin, int xmax, int ymin,
                        int ymax);
void gv_wd_image_rgb_put(int iw, int ih, const unsigned char *red, const unsigned char *green,
                         const unsigned char *blue, double x, double y, double w, double h,
                         int xmin, int xmax, int ymin, int ymax);
void gv_wd_image_rgba_put(int iw, int ih, const unsigned char *red, const unsigned char *green,
                          const unsigned char *blue, const unsigned char *alpha, double x,
                          double y, double w, double h, int xmin, int xmax, int ymin, int ymax);
void gv_wd_image_map_put(int iw, int ih, const unsigned char *index, const GvColor *colors,
                         double x, double y, double w, double h, int xmin, int xmax, int ymin,
                         int ymax);
void gv_wd_imagebuf_put(GvImageBuf *buffer, double x, double y, double w, double h);

// Widths and sizes in millimetres.
double gv_wd_line_width_set(double width);
void gv_wd_font_set(int face, int style, double size);
void gv_wd_font_get(int *face, int *style, double *size);
void gv_wd_font_metrics_get(double *max_width, double *height, double *ascent, double *descent);
void gv_wd_text_extent_get(const char *text, double *width, double *height);
void gv_wd_text_box_get(double x, double y, const char *text, double *xmin, double *xmax,
                        double *ymin, double *ymax);
void gv_wd_pattern_set(int w, int h, const GvColor *colors, double width_mm,
                       double height_mm);
void gv_wd_stipple_set(int w, int h, const unsigned char *cells, double width_mm,
                       double height_mm);
