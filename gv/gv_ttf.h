// TrueType text for the software renderer: a per-canvas cache of the 256 glyphs of one face at
// one size, filled through FreeType from a .ttf file found by name, in the font directory
// ("GVDIR", else ".") or in the user's fonts folder; and the font slots built on it.
#pragma once

struct GvGlyph {
    int y_offset; // row of the bitmap's bottom line above the bottom of the text box
    int x_offset; // left bearing in pixels, added to the pen
    int advance;  // pen advance in pixels
    int width;    // bitmap width, a multiple of 4
    int height;   // bitmap rows
    unsigned char *bitmap; // width x height bytes, 1 = ink, row 0 the lowest
    int capacity;          // bytes allocated for bitmap, kept across font loads
    int present;           // 1 when the entry has a bitmap
};

struct GvGlyphCache {
    GvGlyph glyph[256];
    int no_font; // 1 until a font has been loaded
    int line_height;
    int max_width;
    int descent; // zero or negative
    int ascent;
};

GvGlyphCache *gv_glyphcache_create();
void gv_glyphcache_free(GvGlyphCache *cache);

// Finds the file and fills the cache at size points and resolutions in pixels per millimetre:
// 0 when no file is found (or the name does not fit a path), non-zero otherwise.
int gv_ttf_open(GvGlyphCache *cache, const char *name, int size, double xres, double yres);
// Expands a 1-bit map (bits from 0x80 leftwards, rows of pitch bytes) into the glyph's bytes.
void gv_ttf_bitmap_unpack(GvGlyph *glyph, const unsigned char *map, int pitch);
// "GVDIR", or "." when unset; read once. Also the stroke fonts' directory.
const char *gv_ttf_dir_get();
// "dir/name" into path (PATH_MAX bytes): 0 when dir is null or empty or the path does not fit.
int gv_font_path_join(char *path, const char *dir, const char *name);

// The user's fonts folder, last place searched. Native builds have none (null hook); the
// Windows driver library sets the hook to its registry read.
extern const char *(*gv_fontdir_system_hook)();

// The font slots of the software renderer and the RGB image driver (on the active canvas).
void gv_sim_font(int *face, int *style, int *size);
void gv_sim_font_desc(char *text);
void gv_sim_ttf_font_metrics(int *max_width, int *height, int *ascent, int *descent);
void gv_sim_ttf_text_extent(const char *text, int *width, int *height);
// The bottom-left device pixel (x0, y0) of a text box w wide, by the canvas's alignment.
void gv_sim_text_origin(int *x0, int *y0, int x, int y, int w);
