// The driver interface: the canvas record with its 69 driver operations (slots, in a fixed
// order), the driver context, named driver attributes and the world transform block.
// Slots receive device coordinates: the origin added and y inverted when the device's y axis
// grows downward. A slot left empty (null) is never called, except release, on_activate and
// on_deactivate, which every driver fills.
#pragma once

#include <cstdint>

#include "gv/gv.h"
#include "gv/gv_math.h"

struct GvSimRec;
struct GvVectorText;

// The slots, in the order drivers and the metafile driver rely on.
struct GvSlots {
    void (*flush)();                                                          // 0
    void (*clear)();                                                          // 1
    void (*set_pixel)(int x, int y, GvColor color);                           // 2
    void (*draw_marker)(int x, int y);                                        // 3
    void (*draw_line)(int x1, int y1, int x2, int y2);                        // 4
    void (*draw_vertices)(int mode, GvPoint *points, int count);              // 5
    void (*draw_rect)(int xmin, int xmax, int ymin, int ymax);                // 6
    void (*fill_box)(int xmin, int xmax, int ymin, int ymax);                 // 7
    void (*draw_arc)(int xc, int yc, int w, int h, double a1, double a2);     // 8
    void (*fill_sector)(int xc, int yc, int w, int h, double a1, double a2);  // 9
    void (*draw_text)(int x, int y, const char *text);                        // 10
    void (*query_font_metrics)(int *max_width, int *height, int *ascent, int *descent); // 11
    void (*query_text_extent)(const char *text, int *width, int *height);     // 12
    void (*draw_rgb_image)(int iw, int ih, const unsigned char *red, const unsigned char *green,
                           const unsigned char *blue, int x, int y, int w, int h, int xmin,
                           int xmax, int ymin, int ymax);                     // 13
    void (*draw_map_image)(int iw, int ih, const unsigned char *index, const GvColor *colors,
                           int x, int y, int w, int h, int xmin, int xmax, int ymin,
                           int ymax);                                         // 14
    void (*move_area)(int xmin, int xmax, int ymin, int ymax, int dx, int dy); // 15
    void (*draw_vtext)(int x, int y, const char *text);                       // 16
    void (*draw_vtext_lines)(int x, int y, const char *text);                 // 17
    void (*draw_wd_marker)(double x, double y);                               // 18
    void (*draw_wd_line)(double x1, double y1, double x2, double y2);         // 19
    void (*draw_wd_vertices)(int mode, GvWdPoint *points, int count);         // 20
    void (*draw_wd_rect)(double xmin, double xmax, double ymin, double ymax); // 21
    void (*fill_wd_box)(double xmin, double xmax, double ymin, double ymax);  // 22
    void (*draw_wd_arc)(double xc, double yc, double w, double h, double a1, double a2); // 23
    void (*fill_wd_sector)(double xc, double yc, double w, double h, double a1, double a2); // 24
    void (*draw_wd_text)(double x, double y, const char *text);               // 25
    void (*draw_wd_vtext)(double x, double y, const char *text);              // 26
    void (*draw_wd_vtext_lines)(double x, double y, const char *text);        // 27
    int (*set_clip_mode)(int mode);                                           // 28
    void (*set_clip_rect)(int *xmin, int *xmax, int *ymin, int *ymax);        // 29
    int (*set_bg_opacity)(int opacity);                                       // 30
    int (*set_combine_mode)(int mode);                                        // 31
    int (*set_marker_type)(int type);                                         // 32
    int (*set_marker_size)(int size);                                         // 33
    int (*set_line_type)(int type);                                           // 34
    int (*set_line_width)(int width);                                         // 35
    int (*set_fill_style)(int style);                                         // 36
    int (*set_hatch)(int style);                                              // 37
    void (*set_stipple)(int w, int h, const unsigned char *cells);            // 38
    void (*set_pattern)(int w, int h, const GvColor *colors);                 // 39
    void (*set_font)(int *face, int *style, int *size);                       // 40
    void (*set_font_desc)(char *text);                                        // 41
    int (*set_text_align)(int align);                                         // 42
    double (*set_text_angle)(double angle);                                   // 43
    void (*set_palette)(int count, const GvColor *colors, int mode);          // 44
    GvColor (*set_bg_color)(GvColor color);                                   // 45
    GvColor (*set_fg_color)(GvColor color);                                   // 46
    void (*draw_rgba_image)(int iw, int ih, const unsigned char *red, const unsigned char *green,
                            const unsigned char *blue, const unsigned char *alpha, int x, int y,
                            int w, int h, int xmin, int xmax, int ymin, int ymax); // 47
    void (*read_rgb_image)(unsigned char *red, unsigned char *green, unsigned char *blue, int x,
                           int y, int w, int h);                              // 48
    void *(*create_offimage)(int w, int h);                                   // 49
    void (*copy_to_offimage)(void *image, int x, int y);                      // 50
    void (*draw_offimage)(void *image, int x, int y, int xmin, int xmax, int ymin, int ymax); // 51
    void (*release_offimage)(void *image);                                    // 52
    void (*wd_window_changed)(double xmin, double xmax, double ymin, double ymax); // 53
    void (*wd_viewport_changed)(int xmin, int xmax, int ymin, int ymax);      // 54
    void (*set_wd_clip_rect)(double *xmin, double *xmax, double *ymin, double *ymax); // 55
    int (*load_vfont)(const char *file);                                      // 56
    void (*set_vtext_direction)(int x1, int y1, int x2, int y2);              // 57
    void (*set_vtext_transform)(const double *matrix);                        // 58
    void (*fit_vtext)(int width, int height);                                 // 59
    void (*set_vchar_size)(int size);                                         // 60
    void (*set_wd_vtext_direction)(double x1, double y1, double x2, double y2); // 61
    void (*fit_wd_vtext)(double width, double height);                        // 62
    void (*set_wd_vchar_size)(double size);                                   // 63
    void (*release)(void *driver_data);                                       // 64
    int (*on_activate)(void *driver_data);                                    // 65
    int (*on_reactivate)();                                                   // 66
    void (*on_deactivate)();                                                  // 67
    void (*on_world_mode)(int mode);                                          // 68
};
constexpr int GV_SLOT_COUNT = 69;
static_assert(sizeof(GvSlots) == GV_SLOT_COUNT * sizeof(void (*)()), "69 slots, no padding");

// One static record per driver, published through a cell (GvContextCell).
struct GvDriverContext {
    uint32_t caps;
    // Builds the driver data and stores it in rec->driver_data; leaves it null on failure.
    void (*create)(GvCanvasRec *rec, void *data);
    // Fills the slots the driver implements.
    void (*init)(GvCanvasRec *rec);
    int (*play)(int xmin, int xmax, int ymin, int ymax, void *data);
    int (*register_callback)(int id, GvCallbackFunc function);
};

// A named driver attribute; set and get may be null.
struct GvAttrExt {
    const char *name;
    void (*set)(void *value);
    void *(*get)();
};
constexpr int GV_ATTREXT_MAX = 100;

// World coordinates: pixel = world x s + t per axis.
struct GvWorldXform {
    int world_mode;
    double diagonal; // sqrt(sx^2 + sy^2)
    double sx, tx, sy, ty;
    double window_xmin, window_xmax, window_ymin, window_ymax;
    int viewport_xmin, viewport_xmax, viewport_ymin, viewport_ymax;
};

constexpr int GV_FONT_DESC_SIZE = 512;

struct GvCanvasRec {
    GvSlots slots;
    int width, height;
    double width_mm, height_mm;
    double xres, yres; // pixels per millimetre
    int bpp;
    int invert_y; // 1 when the device's y axis grows downward
    int clip_mode;
    int clip_xmin, clip_xmax, clip_ymin, clip_ymax; // device pixels
    int clip_poly_count;
    int clip_wpoly_count;
    GvPoint *clip_poly;    // owned, one spare pair
    GvWdPoint *clip_wpoly; // owned, one spare pair
    GvColor fg_color;
    GvColor bg_color;
    int bg_opacity;
    int combine_mode;
    int marker_type;
    int marker_size;
    int line_type;
    int line_width;
    int fill_style;
    int hatch;
    int font_face;
    int font_style;
    int font_size; // points when positive, pixels when negative
    int text_align;
    double text_angle;
    char font_desc[GV_FONT_DESC_SIZE];
    int pattern_w, pattern_h, pattern_cap;
    GvColor *pattern; // owned, row 0 at the bottom
    int stipple_w, stipple_h, stipple_cap;
    unsigned char *stipple; // owned, non-zero = foreground
    int origin_on;
    int origin_x, origin_y;
    int poly_mode;
    int poly_count;
    int poly_cap;
    int wpoly_cap;
    GvPoint *poly;    // capacity + 1 pairs
    GvWdPoint *wpoly; // capacity + 1 pairs
    int poly_is_world;
    int sim_bits;
    int poly_simulate;
    GvSimRec *sim; // owned
    GvWorldXform world;
    GvVectorText *vtext; // owned: the stroke-text state (vectortext.h)
    GvAttrExt *attr_ext[GV_ATTREXT_MAX];
    int attr_ext_count;
    void *driver_data;
    GvContextCell context;
    GvCanvasHandle handle;
};

// The active record, or null.
GvCanvasRec *gv_canvas_active_rec();

// For drivers: install the default slots, set the attribute defaults, push the record's
// attributes into the driver's slots (the active canvas is kept).
void gv_canvas_slots_reset(GvCanvasRec *rec);
void gv_canvas_attrs_default(GvCanvasRec *rec);
void gv_canvas_attrs_push(GvCanvasRec *rec);

// Driver attributes: a name registered twice keeps one entry (the newer). Returns 0, or -1
// when the table is full.
int gv_attrext_register(GvCanvasRec *rec, GvAttrExt *entry);
GvAttrExt *gv_attrext_find(GvCanvasRec *rec, const char *name, int *index);

// Caller to device coordinates on the active canvas, and back.
void gv_point_to_device(const GvCanvasRec *rec, int *x, int *y);
void gv_rect_to_device(const GvCanvasRec *rec, int *xmin, int *xmax, int *ymin, int *ymax);
void gv_rect_from_device(const GvCanvasRec *rec, int *xmin, int *xmax, int *ymin, int *ymax);

// w x h cells as a count, or -1 when either is non-positive or the product exceeds INT_MAX
// (sizes come from data texts and callers).
int gv_cell_count(int w, int h);
