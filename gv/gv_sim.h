// The software renderer: every primitive drawn from set_pixel and horizontal runs, for what a
// driver lacks; the clippers and the scan-line fill it ends in. All coordinates are device
// pixels on the active canvas.
#pragma once

#include "gv/gv_canvas.h"

struct GvGlyphCache;

struct GvSimRec {
    int clip_count; // points of the stored clip polygon, closing point included; 0 when none
    int *clip_x;
    int *clip_y;
    int *cross_x; // scratch for a line clipped by the clip polygon
    int *cross_y;
    GvGlyphCache *glyphs;
    int filling; // 1 while a filled primitive is drawn run by run
    GvCanvasRec *canvas;
    void (*span_solid)(int x1, int y1, int x2, int y2);
    void (*span_pattern)(int x1, int x2, int y, int w, const GvColor *row);
    void (*span_stipple)(int x1, int x2, int y, int w, const unsigned char *row);
    void (*span_hatch)(int x1, int x2, int y, unsigned char bits);
    // Optional: a solid box in the foreground colour (rows ymin .. ymax), for a driver that
    // fills whole rectangles faster than row by row; null draws boxes run by run.
    void (*box_solid)(int xmin, int xmax, int ymin, int ymax);
};

// One 16-bit on/off mask per line type (pixel n of a line follows bit (16 - n) mod 16), and
// eight row bytes per hatch style (bit 7 the leftmost column).
extern const uint16_t gv_line_type_mask[5];
extern const unsigned char gv_hatch_rows[6][8];

// Record management.
GvSimRec *gv_sim_create(GvCanvasRec *canvas);
void gv_sim_kill(GvSimRec *sim);
void gv_glyphcache_ensure(GvSimRec *sim);
void gv_sim_active_set(GvCanvasRec *canvas);
void gv_sim_line_sync();
// The record the renderer draws on (the active canvas's), or null.
GvCanvasRec *gv_sim_active();

// One run of the row y from x1 to x2 (inclusive) by the fill style, unclipped; and the default
// run writers, which draw pieces of equal value through set_pixel and span_solid.
void gv_sim_span_fill(int x1, int y, int x2, int y2);
void gv_sim_span_pattern(int x1, int x2, int y, int w, const GvColor *row);
void gv_sim_span_stipple(int x1, int x2, int y, int w, const unsigned char *row);
void gv_sim_span_hatch(int x1, int x2, int y, unsigned char bits);
double gv_hypot(double x, double y);
// Non-negative remainder: tiles continue left of and below the origin.
inline int gv_mod(int v, int m) {
    int r = v % m;
    return r < 0 ? r + m : r;
}

// Slot functions.
// The marker of the type and size in force centred on (x, y), drawn through the slots; nothing
// when its box misses the canvas.
void gv_sim_marker(int x, int y);
void gv_sim_line(int x1, int y1, int x2, int y2);
void gv_sim_rect(int xmin, int xmax, int ymin, int ymax);
// A box filled by the fill style (the bounds in either order); nothing when none of its rows is
// on the device.
void gv_sim_box(int xmin, int xmax, int ymin, int ymax);
void gv_sim_arc(int xc, int yc, int w, int h, double a1, double a2);
void gv_sim_sector(int xc, int yc, int w, int h, double a1, double a2);
void gv_sim_polygon(int mode, GvPoint *points, int n);
void gv_sim_text(int x, int y, const char *text);
void gv_sim_font_metrics(int *max_width, int *height, int *ascent, int *descent);
void gv_sim_text_extent(const char *text, int *width, int *height);

// Clipping.
int gv_clip_rect_contains(int x, int y);
int gv_clip_polygon_contains(int x, int y);
int gv_line_clip(int *x1, int *y1, int *x2, int *y2);
int gv_box_clip(int *xmin, int *xmax, int *ymin, int *ymax);
void gv_line_polyclip(int x1, int y1, int x2, int y2);
void gv_sim_span_clip_fill(int x1, int y, int x2);
void gv_sim_poly_fill(int n, int *xs, int *ys);
int gv_text_clip_check(int x, int y, const char *text);
