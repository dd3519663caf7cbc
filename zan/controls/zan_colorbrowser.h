// The colour browser "colorbrowser": a 181 x 181 canvas with a hue ring and, inside it, a
// triangle of saturation (across) and lightness (up) for the current hue, picked with mouse
// button 1 or the arrow keys. "RGB" ("%d %d %d") reads and sets the colour; the functions named
// by "DRAG_CB" (every drag step) and "CHANGE_CB" (a pick's end) are called (element, red, green,
// blue). The images, geometry and picks below are portable; the class itself is Win32.
// Canvas pixels count from the bottom left, y upward.
#pragma once

#include "gv/gv.h"

struct ZanElement;

// "DRAG_CB" and "CHANGE_CB".
using ZanColorBrowserFn = int (*)(ZanElement *element, unsigned char red, unsigned char green,
                                  unsigned char blue);

enum {
    ZAN_CB_SIZE = 181,       // canvas and ring image
    ZAN_CB_RING_WIDTH = 18,
    ZAN_CB_TRI_SIZE = 108,   // triangle image, drawn at (ZAN_CB_TRI_X, ZAN_CB_TRI_Y)
    ZAN_CB_TRI_X = 50,
    ZAN_CB_TRI_Y = 36,
    ZAN_CB_TAG = 1771,
};

// The frame colours: the background, and light = (c + 255) / 2, dark = 2 x (c / 3) of it.
struct ZanColorFrame {
    GvColor background, light, dark;
};
ZanColorFrame zan_colorbrowser_frame(unsigned char red, unsigned char green, unsigned char blue);

struct ZanColorBrowserContext {
    int tag;
    int ring_drag, triangle_drag;
    float hue, lightness, saturation;
    unsigned char red, green, blue;
    int ring_x, ring_y;
    int tri_x, tri_y;
    unsigned char triangle[4][ZAN_CB_TRI_SIZE * ZAN_CB_TRI_SIZE]; // red, green, blue, index
    ZanElement *element;
    GvCanvasHandle canvas;
    GvCanvasHandle saved_canvas;
};

// The ring image: the hue ring of the given width at lightness 0.5 and saturation 1 on the
// background, six ticks and a 3-D frame; planes of w x h bytes.
void zan_colorbrowser_ring_render(int w, int h, int width, const ZanColorFrame &frame,
                                  unsigned char *red, unsigned char *green, unsigned char *blue);
// Renders the triangle of the hue over the planes (pixels outside it are left) and its edges.
void zan_colorbrowser_triangle_fill(int w, int h, float hue, const ZanColorFrame &frame,
                                    unsigned char *red, unsigned char *green, unsigned char *blue);
// Both marks from the context's HLS colour.
void zan_colorbrowser_marks_place(ZanColorBrowserContext *context);
// Hue from a ring point (the mark moves onto the mark circle); the centre keeps the hue.
void zan_colorbrowser_ring_pick(ZanColorBrowserContext *context, int x, int y);
// Saturation and lightness from a point, clamped into the triangle (the mark moves there).
void zan_colorbrowser_triangle_pick(ZanColorBrowserContext *context, int x, int y);
// Red, green and blue from the context's HLS colour.
void zan_colorbrowser_rgb_update(ZanColorBrowserContext *context);
// Stores the colour, its HLS and marks, and renders the triangle over the ring's part under it
// (the index plane too when palette is set); the drags end. Draws nothing.
void zan_colorbrowser_color_set(ZanColorBrowserContext *context, unsigned char red,
                                unsigned char green, unsigned char blue,
                                const unsigned char *const ring[3], const ZanColorFrame &frame,
                                bool palette);

// Bars nothing here uses: saturation across a row at the hue and lightness, and lightness up
// the rows at the hue and saturation, each with a one-pixel 3-D border.
void zan_hls_saturation_bar_render(int w, int h, float hue, float lightness,
                                   const ZanColorFrame &frame, unsigned char *red,
                                   unsigned char *green, unsigned char *blue);
void zan_hls_lightness_bar_render(int w, int h, float hue, float saturation,
                                  const ZanColorFrame &frame, unsigned char *red,
                                  unsigned char *green, unsigned char *blue);

// The class (Win32, library zan_controls). Registers the class once per process (done by zan_controls_open): palette, colours, ring.
void zan_colorbrowser_class_open();
// A colour browser (red); NULL when the class is not registered.
ZanElement *zan_colorbrowser_new();
