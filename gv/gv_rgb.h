// The RGB image driver: canvases drawing into three byte planes in memory (red, green, blue,
// one byte per pixel, row 0 at the bottom), which the caller may supply and read back.
// Created with gv_canvas_create (gv_rgb_driver_get(), "WxH [R G B] [-r res]"): the planes are
// the caller's when all three "%p" addresses are given and non-null, else allocated white.
// Every primitive but pixels, images and area moves comes from the software renderer.
#pragma once

#include "gv/gv_canvas.h"

struct GvRgbData {
    GvCanvasRec *canvas;
    int width, height;
    // Clip window: the clip rectangle in clip mode GV_CLIP_RECT, else the whole canvas.
    int clip_xmin, clip_ymin, clip_xmax, clip_ymax;
    int borrowed; // 1 when the planes are the caller's
    unsigned char *red, *green, *blue;
};

// An off-screen image of this driver.
struct GvRgbImage {
    int width, height;
    unsigned char *red, *green, *blue;
};

// The planes of the given canvas, which becomes the driver's current data.
unsigned char *gv_rgb_red_plane(GvCanvasHandle canvas);
unsigned char *gv_rgb_green_plane(GvCanvasHandle canvas);
unsigned char *gv_rgb_blue_plane(GvCanvasHandle canvas);

// For the driver's own files: the current data (the active RGB canvas's) and the slots that
// draw images, read back, move areas and handle off-screen images.
GvRgbData *gv_rgb_current();
// d = c, d ^ c or ~d ^ c by the combine mode, over n bytes.
// The combine operations on one plane byte d and a component c, and a dispatcher that runs
// f with the one of the mode, so the loops inside are specialised.
struct GvRgbReplace {
    unsigned char operator()(unsigned char, int c) const { return (unsigned char)c; }
};
struct GvRgbXor {
    unsigned char operator()(unsigned char d, int c) const { return (unsigned char)(d ^ c); }
};
struct GvRgbNotXor {
    unsigned char operator()(unsigned char d, int c) const { return (unsigned char)(~d ^ c); }
};
template <typename F> void gv_rgb_by_mode(int mode, F f) {
    if (mode == GV_COMBINE_XOR)
        f(GvRgbXor{});
    else if (mode == GV_COMBINE_NOT_XOR)
        f(GvRgbNotXor{});
    else
        f(GvRgbReplace{});
}

// Three white planes of w x h bytes: 1, or 0 with nothing allocated when the size is not
// positive, w x h does not fit an int, or memory runs out.
int gv_rgb_planes_alloc(int w, int h, unsigned char **r, unsigned char **g, unsigned char **b);
void gv_rgb_row_combine(unsigned char *d, const unsigned char *c, int n, int mode);

// A 1-bit mask (a glyph: rows of (mw + 7) / 8 bytes, bits from 0x80 leftwards) combined in the
// foreground colour into planes w x h at (x, y), mask row 0 on plane row y; only the pixels on
// the planes are visited, the clip window does not apply.
void gv_rgb_mask_blit(int mw, int mh, const unsigned char *mask, int x, int y, int w, int h,
                      unsigned char *r, unsigned char *g, unsigned char *b);
// The driver's text slot: TrueType glyphs from the canvas's glyph cache.
void gv_rgb_text(int x, int y, const char *text);

void gv_rgb_image_rgb_put(int iw, int ih, const unsigned char *r, const unsigned char *g,
                          const unsigned char *b, int x, int y, int w, int h, int xmin, int xmax,
                          int ymin, int ymax);
void gv_rgb_image_rgba_put(int iw, int ih, const unsigned char *r, const unsigned char *g,
                           const unsigned char *b, const unsigned char *a, int x, int y, int w,
                           int h, int xmin, int xmax, int ymin, int ymax);
void gv_rgb_image_map_put(int iw, int ih, const unsigned char *index, const GvColor *colors,
                          int x, int y, int w, int h, int xmin, int xmax, int ymin, int ymax);
void gv_rgb_image_rgb_get(unsigned char *r, unsigned char *g, unsigned char *b, int x, int y,
                          int w, int h);
void gv_rgb_area_scroll(int xmin, int xmax, int ymin, int ymax, int dx, int dy);
void *gv_rgb_offimage_create(int w, int h);
void gv_rgb_offimage_get(void *image, int x, int y);
void gv_rgb_offimage_put(void *image, int x, int y, int xmin, int xmax, int ymin, int ymax);
void gv_rgb_offimage_kill(void *image);
