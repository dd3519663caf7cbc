// The GDI base driver: draws a canvas on a Windows device context with pens, brushes,
// fonts, clip regions, palettes and DIBs. The off-screen image driver and the toolkit
// canvas driver make their canvases through it. Every slot acts on the active GDI data.
#pragma once

#include <windows.h>

#include "gv/gv_canvas.h"

enum GvGdiKind { GV_GDI_WINDOW = 0, GV_GDI_BITMAP = 1, GV_GDI_KIND2 = 2, GV_GDI_KIND3 = 3 };

// A memory DC holding a bitmap that a brush is tiled from.
struct GvGdiTile {
    HDC dc;
    HGDIOBJ old_bitmap;
    HBITMAP bitmap;
};

struct GvGdiData {
    GvCanvasRec *canvas;
    HWND window;
    HDC dc;
    COLORREF text_color, bk_color;
    LOGPEN pen_desc;
    HPEN pen, null_pen;
    HPEN outline_pen;  // width 1 in outline_color, for the outline of solid polygon fills
    COLORREF outline_color;
    HGDIOBJ old_pen;  // the DC's own pen
    HPEN dc_pen;      // the pen of the driver's now in the DC, or none
    LOGBRUSH brush_desc;
    HBRUSH brush;
    HGDIOBJ old_brush;
    HBRUSH bk_brush;
    GvGdiTile pattern_tile, stipple_tile;
    HFONT font;
    HGDIOBJ old_font;
    int escapement;  // tenths of a degree
    int max_char_width, line_height, ascent, descent;
    POINT *clip_poly;
    int clip_poly_count;
    HRGN clip_region;
    HPALETTE palette, old_palette;
    int kind;
    DWORD blit_rop;
    unsigned char *dib_buffer;
    int dib_size;
    HBITMAP image_mask;
    POINT image_points[3];
    int use_image_points;
    char sim_pen_fill_poly[2], sim_pattern_8x8[2], sim_xor_text[2];
};

// The driver image of an off-screen image.
struct GvGdiImage {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old_bitmap;
    int width, height;
    double width_mm, height_mm, xres, yres;
    int bpp;
};

GvGdiData *gv_gdi_create(GvCanvasRec *canvas, HWND window, HDC dc, int kind);
void gv_gdi_init(GvCanvasRec *canvas);
void gv_gdi_kill(void *data);
int gv_gdi_activate(void *data);
void gv_gdi_deactivate();
GvGdiData *gv_gdi_active_get();
void gv_gdi_active_set(GvGdiData *data);
// 0 Win32s, 1 the Windows 95 family, 2 the NT family; asked once and cached. Setting -1
// asks again; tests set the other families to reach their branches.
int gv_gdi_platform_get();
void gv_gdi_platform_set(int platform);
void gv_gdi_dc_restore(GvGdiData *data);
HBITMAP gv_gdi_mask_bitmap(int w, int h, const unsigned char *cells, int invert);
int gv_gdi_tile_needed(int fill_style);
COLORREF gv_gdi_colorref(GvColor color);

// A bitmap of w x h compatible with the canvas DC, selected into a memory DC of its own;
// false, with nothing made, when either cannot be had. Freed with gv_gdi_tile_free.
bool gv_gdi_tile_make(int w, int h, GvGdiTile *tile);
void gv_gdi_tile_free(GvGdiTile *tile);

// Objects selected into the DC: the replaced one is kept as the old object.
void gv_gdi_pen_update();
void gv_gdi_pen_select(HPEN pen);
void gv_gdi_brush_update(HBRUSH brush);
// Replaces the DC's clip region by a fresh copy of the canvas's, or none when clipping is off.
void gv_gdi_clip_select();
HRGN gv_gdi_clip_polygon_region();

// Primitives and attributes (the slots).
void gv_gdi_clear();
void gv_gdi_pixel(int x, int y, GvColor color);
void gv_gdi_line(int x1, int y1, int x2, int y2);
void gv_gdi_polygon(int mode, GvPoint *points, int count);
void gv_gdi_rect(int xmin, int xmax, int ymin, int ymax);
void gv_gdi_box(int xmin, int xmax, int ymin, int ymax);
void gv_gdi_arc(int xc, int yc, int w, int h, double a1, double a2);
void gv_gdi_sector(int xc, int yc, int w, int h, double a1, double a2);
void gv_gdi_area_scroll(int xmin, int xmax, int ymin, int ymax, int dx, int dy);
int gv_gdi_clip_mode(int mode);
void gv_gdi_clip_rect(int *xmin, int *xmax, int *ymin, int *ymax);
int gv_gdi_bg_opacity(int opacity);
int gv_gdi_combine_mode(int mode);
int gv_gdi_line_type(int type);
int gv_gdi_line_width(int width);
int gv_gdi_fill_style(int style);
int gv_gdi_hatch(int hatch);
void gv_gdi_stipple(int w, int h, const unsigned char *cells);
void gv_gdi_pattern(int w, int h, const GvColor *colors);
void gv_gdi_palette(int n, const GvColor *colors, int mode);
GvColor gv_gdi_bg_color(GvColor color);
GvColor gv_gdi_fg_color(GvColor color);

// Fills whose brush GDI cannot give are tiled through a region.
void gv_gdi_box_tiled(int left, int top, int right, int bottom);
void gv_gdi_sector_tiled(int left, int top, int right, int bottom, double a1, double a2);
void gv_gdi_polygon_tiled(const POINT *points, int count);
void gv_gdi_tile_blit(int xmin, int ymin, int xmax, int ymax);
// The point where the angle's ray from the box centre meets the box; returns its side
// (0 top, 1 left, 2 bottom, 3 right).
int gv_gdi_sector_point(int left, int top, int right, int bottom, double angle, POINT *p);
// Drops the points in the middle of horizontal or vertical runs; returns the kept count.
int gv_gdi_poly_corners(const POINT *in, int count, POINT *out);

// Images and off-screen images.
void gv_gdi_image_rgb_put(int iw, int ih, const unsigned char *r, const unsigned char *g,
                          const unsigned char *b, int x, int y, int w, int h, int xmin, int xmax,
                          int ymin, int ymax);
void gv_gdi_image_map_put(int iw, int ih, const unsigned char *index, const GvColor *colors,
                          int x, int y, int w, int h, int xmin, int xmax, int ymin, int ymax);
void gv_gdi_image_rgba_put(int iw, int ih, const unsigned char *r, const unsigned char *g,
                           const unsigned char *b, const unsigned char *a, int x, int y, int w,
                           int h, int xmin, int xmax, int ymin, int ymax);
void gv_gdi_image_rgb_get(unsigned char *r, unsigned char *g, unsigned char *b, int x, int y,
                          int w, int h);
void *gv_gdi_offimage_create(int w, int h);
void gv_gdi_offimage_get(void *image, int x, int y);
void gv_gdi_offimage_put(void *image, int x, int y, int xmin, int xmax, int ymin, int ymax);
void gv_gdi_offimage_kill(void *image);

// Fonts and text.
struct GvGdiFontSpec {
    char face[LF_FACESIZE];
    int size;  // points, or a negative pixel height
    int weight, italic, underline, strikeout;
};
void gv_gdi_font_spec_default(GvGdiFontSpec *font_spec);
// "face:WORD,WORD:size"; the face is cut to what the system keeps.
void gv_gdi_font_desc_parse(const char *text, GvGdiFontSpec *font_spec);
// "face, size style -u -k".
void gv_gdi_font_desc_scan(const char *text, GvGdiFontSpec *font_spec);
int gv_gdi_font_spec_style(const GvGdiFontSpec *font_spec);
// The face number named in a face name, the later of Times, Courier, Arial, Helv, System
// winning; current when none is named.
int gv_gdi_face_search(const char *face, int current);
// The system's font dialog, replaceable so that its chosen and cancelled paths can be driven.
typedef BOOL(WINAPI *GvGdiChooseFont)(CHOOSEFONTA *);
GvGdiChooseFont gv_gdi_choose_font_set(GvGdiChooseFont choose);

void gv_gdi_text(int x, int y, const char *text);
void gv_gdi_text_bitmap(int x, int y, const char *text);
void gv_gdi_font_metrics(int *max_width, int *height, int *ascent, int *descent);
void gv_gdi_text_extent(const char *text, int *width, int *height);
void gv_gdi_font(int *face, int *style, int *size);
void gv_gdi_font_desc(char *text);
int gv_gdi_text_align(int align);
double gv_gdi_text_angle(double angle);

// The user's fonts folder from the registry, slashes for backslashes; empty when unreadable.
const char *gv_fontdir_system_get();
int gv_registry_string_read(HKEY root, const char *key, const char *value, char *out, int size);
