// The drawing library's public interface: canvases made by drivers, one active at a time;
// every drawing and attribute call acts on the active canvas. Caller coordinates are integer
// pixels with the origin at the bottom-left corner and y growing upward. Integer setters
// take -1 (the angle setter -1.0, the colour setters GV_COLOR_QUERY) as a query and return
// the previous value. Failures are null or -1.
#pragma once

#include <cstdint>

struct GvCanvasRec;
struct GvDriverContext;

// What callers hold for a canvas: a heap cell pointing at the record (freed with it).
struct GvCanvasCell {
    GvCanvasRec *rec;
};
using GvCanvasHandle = GvCanvasCell *;

// A driver context cell: each driver's getter returns the address of a static pointer to
// its static context record.
using GvContextCell = GvDriverContext **;

// Packed colour: red bits 16-23, green 8-15, blue 0-7, bits 24-31 the inverted alpha
// (0 opaque, 255 transparent). All bits set is the query value and cannot be set.
using GvColor = uint32_t;
constexpr GvColor GV_COLOR_QUERY = 0xFFFFFFFFu;

// Callbacks registered on a context (the metafile player's); each receives the context cell.
using GvCallbackFunc = int (*)(GvContextCell context, ...);

// Integer pixel pair and world pair, as the vertex slots receive them.
struct GvPoint {
    int x;
    int y;
};
struct GvWdPoint {
    double x;
    double y;
};

// Clip modes.
enum { GV_CLIP_OFF = 0, GV_CLIP_RECT = 1, GV_CLIP_POLYGON = 2 };
// Fill styles.
enum { GV_FILL_SOLID = 0, GV_FILL_HATCH = 1, GV_FILL_STIPPLE = 2, GV_FILL_PATTERN = 3, GV_FILL_HOLLOW = 4 };
// Combine (write) modes.
enum { GV_COMBINE_REPLACE = 0, GV_COMBINE_XOR = 1, GV_COMBINE_NOT_XOR = 2 };
// Background opacity.
enum { GV_BG_OPAQUE = 0, GV_BG_TRANSPARENT = 1 };
// Line types.
enum {
    GV_LINE_CONTINUOUS = 0,
    GV_LINE_DASHED = 1,
    GV_LINE_DOTTED = 2,
    GV_LINE_DASH_DOT = 3,
    GV_LINE_DASH_DOT_DOT = 4
};
// Type faces and styles.
enum { GV_FACE_SYSTEM = 0, GV_FACE_COURIER = 1, GV_FACE_TIMES = 2, GV_FACE_HELVETICA = 3 };
enum { GV_STYLE_PLAIN = 0, GV_STYLE_BOLD = 1, GV_STYLE_ITALIC = 2, GV_STYLE_BOLD_ITALIC = 3 };
// Text alignment: where the reference point lies on the text's box.
enum {
    GV_ALIGN_NORTH = 0,
    GV_ALIGN_SOUTH = 1,
    GV_ALIGN_EAST = 2,
    GV_ALIGN_WEST = 3,
    GV_ALIGN_NORTH_EAST = 4,
    GV_ALIGN_NORTH_WEST = 5,
    GV_ALIGN_SOUTH_EAST = 6,
    GV_ALIGN_SOUTH_WEST = 7,
    GV_ALIGN_CENTER = 8,
    GV_ALIGN_BASE_LEFT = 9,
    GV_ALIGN_BASE_CENTER = 10,
    GV_ALIGN_BASE_RIGHT = 11
};
// Vertex-list modes.
enum { GV_POLY_FILL = 0, GV_POLY_OPEN = 1, GV_POLY_CLOSED = 2, GV_POLY_CLIP = 3 };
// Marker types.
enum {
    GV_MARK_PLUS = 0,
    GV_MARK_STAR = 1,
    GV_MARK_CIRCLE = 2,
    GV_MARK_X = 3,
    GV_MARK_BOX = 4,
    GV_MARK_DIAMOND = 5,
    GV_MARK_HOLLOW_CIRCLE = 6,
    GV_MARK_HOLLOW_BOX = 7,
    GV_MARK_HOLLOW_DIAMOND = 8
};
// Hatch styles.
enum {
    GV_HATCH_HORIZONTAL = 0,
    GV_HATCH_VERTICAL = 1,
    GV_HATCH_FDIAGONAL = 2,
    GV_HATCH_BDIAGONAL = 3,
    GV_HATCH_CROSS = 4,
    GV_HATCH_DIAGCROSS = 5
};
// Simulation bits: what the software renderer draws in place of the driver.
enum {
    GV_SIM_CLIP_RECT = 0x1,
    GV_SIM_CLIP_POLYGON = 0x2,
    GV_SIM_TEXT = 0x4,
    GV_SIM_MARKER = 0x8,
    GV_SIM_LINE = 0x10,
    GV_SIM_RECT = 0x20,
    GV_SIM_ARC = 0x40,
    GV_SIM_POLYLINE = 0x80,
    GV_SIM_BOX = 0x100,
    GV_SIM_SECTOR = 0x200,
    GV_SIM_POLYGON = 0x400,
    GV_SIM_NO_WORLD_SLOTS = 0x800,
    GV_SIM_NO_VECTOR_SLOTS = 0x1000
};
// Client image kinds of an image buffer (any other kind is an index image of 256 colours).
enum { GV_IMAGE_RGB = 0, GV_IMAGE_RGBA = -1, GV_IMAGE_OFFSCREEN = -2 };

// ---- Canvases ----------------------------------------------------------------------------

const char *gv_version_get();

// data is the driver's creation argument (a text, a toolkit element, an off-screen image).
GvCanvasHandle gv_canvas_create(GvContextCell context, void *data);
// The text is formatted into a 1024-character buffer (longer output is cut).
GvCanvasHandle gv_canvas_create_fmt(GvContextCell context, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
void gv_canvas_kill(GvCanvasHandle canvas);
// 0, or -1 when no canvas is active afterwards.
int gv_canvas_activate(GvCanvasHandle canvas);
GvCanvasHandle gv_canvas_active_get();
GvContextCell gv_canvas_context_get(GvCanvasHandle canvas);
uint32_t gv_context_caps_get(GvContextCell context);
int gv_simulation_set(int bits);
int gv_context_play(GvContextCell context, int xmin, int xmax, int ymin, int ymax, void *data);
int gv_context_callback_set(GvContextCell context, int id, GvCallbackFunc function);
// 1 when both spans (as unsigned differences) are below 0x7FFFFFFF.
int gv_range_check(int xmin, int xmax, int ymin, int ymax);
void gv_output_flush();
void gv_canvas_clear();

// Driver attributes by name, on the active canvas.
void gv_attrext_set(const char *name, void *value);
void gv_attrext_set_fmt(const char *name, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
void *gv_attrext_get(const char *name);

// A copy of the active canvas's whole state; restore applies it and consumes it.
struct GvState;
GvState *gv_state_save();
void gv_state_restore(GvState *state);

// The driver getters.
GvContextCell gv_offimage_driver_get();
GvContextCell gv_zan_driver_get();
GvContextCell gv_rgb_driver_get();
GvContextCell gv_cgm_driver_get();

// ---- Geometry and clipping ---------------------------------------------------------------

void gv_canvas_size_get(int *width, int *height, double *width_mm, double *height_mm);
void gv_mm_to_px(double x_mm, double y_mm, int *x_px, int *y_px);
void gv_px_to_mm(int x_px, int y_px, double *x_mm, double *y_mm);
void gv_origin_set(int x, int y);
void gv_y_convert(int *y);
void gv_y_convert_alt(int ignored, int *y);

int gv_clip_mode_set(int mode);
void gv_clip_rect_set(int xmin, int xmax, int ymin, int ymax);
int gv_clip_rect_get(int *xmin, int *xmax, int *ymin, int *ymax);
// A copy in a static buffer (overwritten by the next call), or null.
const GvPoint *gv_clip_polygon_get(int *count);

// ---- Primitives --------------------------------------------------------------------------

void gv_pixel_draw(int x, int y, GvColor color);
void gv_marker_draw(int x, int y);
void gv_line_draw(int x1, int y1, int x2, int y2);
void gv_poly_begin(int mode);
void gv_poly_vertex(int x, int y);
void gv_poly_end();
void gv_rect_draw(int xmin, int xmax, int ymin, int ymax);
void gv_box_fill(int xmin, int xmax, int ymin, int ymax);
void gv_arc_draw(int xc, int yc, int w, int h, double angle1, double angle2);
void gv_sector_fill(int xc, int yc, int w, int h, double angle1, double angle2);
void gv_text_draw(int x, int y, const char *text);

// ---- Attributes --------------------------------------------------------------------------

int gv_bg_opacity_set(int opacity);
int gv_combine_mode_set(int mode);
int gv_line_type_set(int type);
int gv_line_width_set(int width);
int gv_fill_style_set(int style);
int gv_hatch_set(int style);
int gv_text_align_set(int align);
double gv_text_angle_set(double angle);
int gv_marker_type_set(int type);
int gv_marker_size_set(int size);
GvColor gv_bg_color_set(GvColor color);
GvColor gv_fg_color_set(GvColor color);
void gv_stipple_set(int w, int h, const unsigned char *cells);
void gv_pattern_set(int w, int h, const GvColor *colors);
const unsigned char *gv_stipple_get(int *w, int *h);
const GvColor *gv_pattern_get(int *w, int *h);
void gv_font_set(int face, int style, int size);
void gv_font_get(int *face, int *style, int *size);
// The previous description, in a static buffer valid until the next call.
const char *gv_font_desc_set(const char *text);
void gv_font_metrics_get(int *max_width, int *height, int *ascent, int *descent);
void gv_text_extent_get(const char *text, int *width, int *height);
void gv_text_box_get(int x, int y, const char *text, int *xmin, int *xmax, int *ymin, int *ymax);

// ---- Colours -----------------------------------------------------------------------------

GvColor gv_color_encode(unsigned char red, unsigned char green, unsigned char blue);
void gv_color_decode(GvColor color, unsigned char *red, unsigned char *green, unsigned char *blue);
unsigned char gv_alpha_decode(GvColor color);
GvColor gv_alpha_encode(GvColor color, unsigned char alpha);
int gv_color_planes_get();
void gv_palette_set(int count, const GvColor *colors, int mode);
// 256 packed greys, entry i = (i, i, i).
const GvColor *gv_grey_palette_get();

// ---- Client images -----------------------------------------------------------------------
// Planes of iw x ih bytes, line 0 at the bottom; the region (xmin, xmax, ymin, ymax) in image
// pixels is drawn zoomed into the target of size w x h whose bottom-left corner is (x, y).

void gv_image_rgb_get(unsigned char *red, unsigned char *green, unsigned char *blue, int x, int y,
                      int w, int h);
void gv_image_rgb_put(int iw, int ih, const unsigned char *red, const unsigned char *green,
                      const unsigned char *blue, int x, int y, int w, int h);
void gv_image_rgba_put(int iw, int ih, const unsigned char *red, const unsigned char *green,
                       const unsigned char *blue, const unsigned char *alpha, int x, int y, int w,
                       int h);
void gv_image_map_put(int iw, int ih, const unsigned char *index, const GvColor *colors, int x,
                      int y, int w, int h);
void gv_image_rgb_put_rect(int iw, int ih, const unsigned char *red, const unsigned char *green,
                           const unsigned char *blue, int x, int y, int w, int h, int xmin,
                           int xmax, int ymin, int ymax);
void gv_image_rgba_put_rect(int iw, int ih, const unsigned char *red, const unsigned char *green,
                            const unsigned char *blue, const unsigned char *alpha, int x, int y,
                            int w, int h, int xmin, int xmax, int ymin, int ymax);
void gv_image_map_put_rect(int iw, int ih, const unsigned char *index, const GvColor *colors,
                           int x, int y, int w, int h, int xmin, int xmax, int ymin, int ymax);
void gv_image_rect_clamp(int iw, int ih, int *xmin, int *xmax, int *ymin, int *ymax);

// ---- Off-screen images -------------------------------------------------------------------

// Made by the active canvas's driver; usable only on canvases of that driver.
struct GvOffImage {
    int width;
    int height;
    void *driver_image;
    void (*copy)(void *driver_image, int x, int y);
    void (*draw)(void *driver_image, int x, int y, int xmin, int xmax, int ymin, int ymax);
    void (*release)(void *driver_image);
};

GvOffImage *gv_offimage_create(int w, int h);
void gv_offimage_get(GvOffImage *image, int x, int y);
void gv_offimage_put(GvOffImage *image, int x, int y);
void gv_offimage_put_rect(GvOffImage *image, int x, int y, int xmin, int xmax, int ymin, int ymax);
void gv_offimage_kill(GvOffImage *image);

void gv_area_scroll(int xmin, int xmax, int ymin, int ymax, int dx, int dy);
void gv_area_scroll_alt(int xmin, int xmax, int ymin, int ymax, int dx, int dy);

// ---- Image buffers -----------------------------------------------------------------------

struct GvImageBufData {
    unsigned char *index;
    GvColor *colors; // 256
    unsigned char *red;
    unsigned char *green;
    unsigned char *blue;
    unsigned char *alpha;
    GvOffImage *offimage;
    int owns; // 1 when the planes belong to the buffer
    int xmin, xmax, ymin, ymax;
};
struct GvImageBuf {
    int width;
    int height;
    int kind; // GV_IMAGE_RGB, GV_IMAGE_RGBA, GV_IMAGE_OFFSCREEN or 256 (index image)
    GvImageBufData *data;
};

GvImageBuf *gv_imagebuf_create(int w, int h, int kind);
GvImageBuf *gv_imagebuf_wrap(int w, int h, int kind, void *p1, void *p2, void *p3, void *p4);
void gv_imagebuf_kill(GvImageBuf *buffer);
void gv_imagebuf_read(GvImageBuf *buffer, int x, int y);
void gv_imagebuf_rgb_to_map(const GvImageBuf *source, GvImageBuf *target);
// 0 red, 1 green, 2 blue, 3 alpha, 4 index plane, 5 colour table, 6 off-screen image.
void *gv_imagebuf_data_get(GvImageBuf *buffer, int which);
void gv_imagebuf_region_set(GvImageBuf *buffer, int xmin, int xmax, int ymin, int ymax);
void gv_imagebuf_put(GvImageBuf *buffer, int x, int y, int w, int h);

// ---- Zoom helpers shared by the drivers' image slots -------------------------------------

// Spreads m source indexes over n target positions (exactly n entries written).
void gv_zoom_index_map(int n, int m, int *map);
// 1 when part of the target run is visible on a canvas axis of n pixels, with the visible
// target and source runs written out; 0 when nothing is.
int gv_zoom_clip(int n, int target_start, int target_size, int *target_start_out,
                 int *target_size_out, int source_start, int source_size, int *source_start_out,
                 int *source_size_out, int keep_start);
