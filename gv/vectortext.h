// Stroke-font text: glyphs as polylines in font units, scaled, turned to a direction, aligned
// and optionally transformed, drawn as open vertex lists on any canvas, in pixels or in world
// coordinates. The built-in font "Simplex II" is always there; others are read from text files
// ("name line", cell height, top, mid, bottom, then records "code advance centre count" each
// followed by count points "op x y"). Each canvas has one state, active with the canvas.
#pragma once

#include <cstdio>

struct GvStrokeGlyph {
    int advance; // font units
    int centre;  // kept from the file, not used
    int count;   // points
    const signed char *points; // count x (operation, x, y); 'm' starts a stroke
};

struct GvVectorText {
    char font_name[256];
    char file_name[1024];
    const GvStrokeGlyph *glyphs; // the built-in table or the loaded one
    GvStrokeGlyph *loaded;       // owned table of a font file, or null
    int cell_height, top, mid, bottom;
    double xs, ys;   // pixels (or world units) per font unit
    double cos, sin; // text direction
    int char_spacing, line_spacing;
    int transform_set;
    double transform[6]; // x' = m0 x + m1 y + m2, y' = m3 x + m4 y + m5
};

extern const GvStrokeGlyph gv_vfont_builtin[256];
// Text byte to glyph position (advances are looked up by the byte itself).
extern const unsigned char gv_vfont_charmap[256];

// Pixel coordinates, before the canvas's origin and y inversion.
void gv_vtext_draw(int x, int y, const char *text);
void gv_vtext_line_draw(int x, int y, const char *text);
// Loads a stroke font (null: the built-in one): the state, or null when the file cannot be
// found or parsed (the built-in font is then in force).
GvVectorText *gv_vfont_select(const char *file);
// The direction from the first point to the second; equal points leave it unchanged.
void gv_vtext_direction_set(int x1, int y1, int x2, int y2);
// Both scales to height / cell height (-1 only asks); the previous height.
int gv_vchar_size_set(int height);
void gv_vtext_size_set(int width, int height, const char *text);
void gv_vtext_extent_get(const char *text, int *width, int *height);
// The four corners of the text's box as x, y pairs: baseline start, its end, top end, top start.
void gv_vtext_bounds_get(int x, int y, const char *text, int corners[8]);
// Sets (or with null clears) the transform; returns the previous one.
const double *gv_vtext_transform_set(const double *matrix);

// World coordinates: the same with doubles throughout, scales in world units per font unit.
void gv_wd_vtext_draw(double x, double y, const char *text);
void gv_wd_vtext_line_draw(double x, double y, const char *text);
void gv_wd_vtext_direction_set(double x1, double y1, double x2, double y2);
double gv_wd_vchar_size_set(double height);
void gv_wd_vtext_size_set(double width, double height, const char *text);
void gv_wd_vtext_extent_get(const char *text, double *width, double *height);
void gv_wd_vtext_bounds_get(double x, double y, const char *text, double corners[8]);
const double *gv_wd_vtext_transform_set(const double *matrix);

// For the core: the state's life with its canvas.
GvVectorText *gv_vtext_create();
void gv_vtext_reset(GvVectorText *vt);
void gv_vtext_kill(GvVectorText *vt);
void gv_vtext_active_set(GvVectorText *vt);
// Reads a font file into the state: 1, or 0 (nothing kept) for a malformed file, one with a
// size or advance beyond 32767 units or a point beyond a signed byte.
int gv_vfont_parse(GvVectorText *vt, FILE *file);
// Sum over the text's bytes of advance + char spacing, in font units.
double gv_vtext_width(const GvVectorText *vt, const char *text);
