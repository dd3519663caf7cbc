// TrueType text for the software renderer: a per-canvas cache of the 256 glyphs of one face at
// one size, each made through FreeType on its first use from a .ttf file found by name, in the
// font directory ("GVDIR", else ".") or in the user's fonts folder; and the font slots built on
// it.
#pragma once

#include <cstddef>

struct GvGlyph {
    int y_offset; // row of the bitmap's bottom line above the bottom of the text box
    int x_offset; // left bearing in pixels, added to the pen
    int advance;  // pen advance in pixels
    int width;    // bitmap width, a multiple of 4
    int height;   // bitmap rows
    unsigned char *bitmap; // height rows of gv_glyph_pitch bytes, row 0 the lowest; bits of ink
                           // from 0x80 leftwards
    size_t capacity;       // bytes allocated for bitmap, kept across font loads
    int present;           // 1 when the entry has its bitmap
    int made;              // 1 once its metrics are made from the face at its size
};

struct GvTtfFace;  // the open face the glyphs are made from
struct GvTtfFonts; // the faces a cache keeps open, each with the sizes it was set to lately

struct GvGlyphCache {
    GvGlyph glyph[256];
    int no_font; // 1 until a font has been loaded
    int line_height;
    int max_width;
    int descent; // zero or negative
    int ascent;
    GvTtfFace *face; // the loaded font, null before the first
    GvTtfFonts *fonts; // null before the first load
    unsigned char made_codes[256]; // the entries made since the font was loaded, in turn
    int made_count;
    size_t bytes;     // bitmap bytes allocated over all entries
    size_t bytes_max; // where the other bitmaps are released: GV_TTF_CACHE_BYTES
};

GvGlyphCache *gv_glyphcache_create();
void gv_glyphcache_free(GvGlyphCache *cache);

// Finds the file and loads it into the cache at size points and resolutions in pixels per
// millimetre (at most GV_TTF_EM_MAX pixels per em): 0 when no file is found (or the name does
// not fit a path), non-zero otherwise; a file FreeType cannot read leaves the cache as it was.
// The last GV_TTF_FACES_KEPT faces stay open, each with its last GV_TTF_SIZES_KEPT sizes, so
// that switching between fonts finds, opens and scales nothing again; only the glyphs are made
// anew, as they are used. A name no kept face was asked for is looked up, and a file changed
// since its face was opened is opened again.
int gv_ttf_open(GvGlyphCache *cache, const char *name, int size, double xres, double yres);
// The entry of a code, its metrics made on its first use since the font was loaded.
const GvGlyph *gv_ttf_glyph(GvGlyphCache *cache, unsigned char code);
// The same with its bitmap when the glyph has ink, rendered on its first drawing. Past the
// cache's bytes_max this releases the other glyphs' bitmaps, rendered again when next drawn.
const GvGlyph *gv_ttf_glyph_inked(GvGlyphCache *cache, unsigned char code);
// The largest em a face is rendered at, in pixels: larger text is drawn at this size, so that
// it still shows, smaller. Such an em already fills half of a large screen's height, and keeps
// a glyph (at most two ems each way) within half a megabyte and a few milliseconds. And the
// bitmap bytes one cache keeps: the whole of a font at the largest em.
constexpr int GV_TTF_EM_MAX = 1024;
constexpr size_t GV_TTF_CACHE_BYTES = size_t(32) << 20;
// Faces kept: every file of the face and style table (three stems, four styles).
constexpr int GV_TTF_FACES_KEPT = 12, GV_TTF_SIZES_KEPT = 4;
// Bytes of a bitmap row.
inline int gv_glyph_pitch(const GvGlyph *glyph) { return (glyph->width + 7) / 8; }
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
