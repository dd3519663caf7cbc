// The TrueType glyph cache: finding a font file, rasterising its 256 glyphs through FreeType
// into byte bitmaps, and the font slots that load, measure and describe fonts from it.
#include "gv/gv_ttf.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gv/gv_sim.h"

const char *(*gv_fontdir_system_hook)() = nullptr;

namespace {

// Longest file name a description may carry (the name field of a font description).
constexpr int TTF_NAME_MAX = 256;

FT_Pos floor64(FT_Pos v) { return v & ~FT_Pos(63); }
FT_Pos ceil64(FT_Pos v) { return (v + 63) & ~FT_Pos(63); }

}  // namespace

int gv_font_path_join(char *path, const char *dir, const char *name) {
    if (!dir || !*dir) return 0;
    int n = std::snprintf(path, PATH_MAX, "%s/%s", dir, name);
    return n > 0 && n < PATH_MAX;
}

namespace {

int readable(const char *path) {
    FILE *f = std::fopen(path, "rb");
    if (!f) return 0;
    std::fclose(f);
    return 1;
}

// The file name unchanged, then in the font directory, then in the fonts folder.
int font_find(const char *name, char *path) {
    if (!name || !*name || std::strlen(name) >= PATH_MAX) return 0;
    std::strcpy(path, name);
    if (readable(path)) return 1;
    if (gv_font_path_join(path, gv_ttf_dir_get(), name) && readable(path)) return 1;
    const char *folder = gv_fontdir_system_hook ? gv_fontdir_system_hook() : nullptr;
    return gv_font_path_join(path, folder, name) && readable(path);
}

// The glyph index of a code: the selected map, or code - 31 for fonts without a usable map.
FT_UInt glyph_index(FT_Face face, int mapped, int c) {
    if (mapped) return FT_Get_Char_Index(face, FT_ULong(c));
    return c >= 31 && c < 31 + face->num_glyphs ? FT_UInt(c - 31) : 0;
}

int charmap_select(FT_Face face) {
    for (int i = 0; i < face->num_charmaps; ++i) {
        FT_CharMap m = face->charmaps[i];
        if ((m->platform_id == 3 && m->encoding_id == 1) ||
            (m->platform_id == 0 && m->encoding_id == 0))
            return FT_Set_Charmap(face, m) == 0;
    }
    return 0;
}

void glyph_clear(GvGlyph *g) {
    unsigned char *bitmap = g->bitmap;
    int capacity = g->capacity;
    *g = GvGlyph{};
    g->bitmap = bitmap, g->capacity = capacity;
}

// Fills the 256 entries and the header from a face set to its size.
void glyphs_build(GvGlyphCache *cache, FT_Library lib, FT_Face face) {
    int mapped = charmap_select(face);
    const TT_HoriHeader *hhea = static_cast<TT_HoriHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    long upem = face->units_per_EM > 0 ? face->units_per_EM : 1;
    long asc = hhea ? hhea->Ascender : face->ascender;
    long desc = hhea ? hhea->Descender : face->descender;
    long gap_units = hhea ? hhea->Line_Gap : 0;
    long max_adv = hhea ? hhea->advance_Width_Max : face->max_advance_width;
    int x_ppem = face->size->metrics.x_ppem, y_ppem = face->size->metrics.y_ppem;
    cache->ascent = int(double(asc) * y_ppem / upem + 0.5);
    cache->descent = int(double(desc) * y_ppem / upem + 0.5);
    cache->line_height = int((asc - desc + gap_units) * y_ppem / upem);
    cache->max_width = int(max_adv * x_ppem / upem);
    int gap = cache->line_height - (cache->ascent - cache->descent);
    std::vector<unsigned char> scratch(2000);
    for (int c = 0; c < 256; ++c) {
        GvGlyph *g = &cache->glyph[c];
        glyph_clear(g);
        if (FT_Load_Glyph(face, glyph_index(face, mapped, c), FT_LOAD_DEFAULT)) continue;
        FT_GlyphSlot slot = face->glyph;
        g->advance = int(slot->advance.x / 64);
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE) continue;
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        // The control box is in 26.6 units off the grid: widen it to whole pixels.
        box.xMin = floor64(box.xMin), box.yMin = floor64(box.yMin);
        box.xMax = ceil64(box.xMax), box.yMax = ceil64(box.yMax);
        int width = (int((box.xMax - box.xMin) / 64) + 3) / 4 * 4;
        int height = int((box.yMax - box.yMin) / 64);
        if (width <= 0 || height <= 0) continue;
        int pitch = (width + 7) / 8;
        size_t need = size_t(pitch) * size_t(height);
        if (need > scratch.size()) scratch.resize(need);
        std::memset(scratch.data(), 0, need);
        FT_Bitmap map{};
        map.rows = unsigned(height);
        map.width = unsigned(width);
        map.pitch = -pitch; // bottom-up: row 0 is the lowest
        map.buffer = scratch.data();
        map.pixel_mode = FT_PIXEL_MODE_MONO;
        map.num_grays = 2;
        FT_Outline_Translate(&slot->outline, -box.xMin, -box.yMin);
        if (FT_Outline_Get_Bitmap(lib, &slot->outline, &map)) continue;
        size_t bytes = size_t(width) * size_t(height);
        if (bytes > size_t(g->capacity)) {
            auto *grown = static_cast<unsigned char *>(std::realloc(g->bitmap, bytes));
            if (!grown) continue;
            g->bitmap = grown, g->capacity = int(bytes);
        }
        g->width = width, g->height = height;
        g->y_offset = int(box.yMin / 64) + gap - cache->descent;
        g->x_offset = int(slot->metrics.horiBearingX / 64);
        gv_ttf_bitmap_unpack(g, scratch.data(), pitch);
        if (cache->max_width < width) cache->max_width = width;
        g->present = 1;
    }
}

}  // namespace

GvGlyphCache *gv_glyphcache_create() {
    auto *cache = static_cast<GvGlyphCache *>(std::calloc(1, sizeof(GvGlyphCache)));
    if (cache) cache->no_font = 1;
    return cache;
}

void gv_glyphcache_free(GvGlyphCache *cache) {
    if (!cache) return;
    for (GvGlyph &g : cache->glyph) std::free(g.bitmap);
    std::free(cache);
}

void gv_ttf_bitmap_unpack(GvGlyph *glyph, const unsigned char *map, int pitch) {
    for (int r = 0; r < glyph->height; ++r) {
        const unsigned char *src = map + size_t(r) * pitch;
        unsigned char *dst = glyph->bitmap + size_t(r) * glyph->width;
        for (int i = 0; i < glyph->width; ++i) dst[i] = (src[i >> 3] >> (7 - (i & 7))) & 1;
    }
}

const char *gv_ttf_dir_get() {
    static const char *dir = [] {
        const char *v = std::getenv("GVDIR");
        return v ? v : ".";
    }();
    return dir;
}

int gv_ttf_open(GvGlyphCache *cache, const char *name, int size, double xres, double yres) {
    char path[PATH_MAX];
    if (!cache || !font_find(name, path)) return 0;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    FT_Size inst = nullptr;
    if (FT_Init_FreeType(&lib)) return 1;
    if (!FT_New_Face(lib, path, 0, &face) && !FT_New_Size(face, &inst) && !FT_Activate_Size(inst) &&
        !FT_Set_Char_Size(face, 0, FT_F26Dot6(size) * 64, FT_UInt(xres * 25.4),
                          FT_UInt(yres * 25.4))) {
        glyphs_build(cache, lib, face);
        cache->no_font = 0;
    }
    FT_Done_FreeType(lib); // releases the face and its sizes with it
    return 1;
}

// The cache of the active canvas, or null.
static GvGlyphCache *active_cache() {
    GvCanvasRec *rec = gv_sim_active();
    return rec && rec->sim ? rec->sim->glyphs : nullptr;
}

void gv_sim_font(int *face, int *style, int *size) {
    static const char *const stems[] = {"cour", "cour", "times", "arial"};
    static const char *const suffixes[] = {"", "bd", "i", "bi"};
    GvCanvasRec *rec = gv_sim_active();
    GvGlyphCache *cache = active_cache();
    if (!cache) return;
    int f = *face >= 0 && *face < 4 ? *face : 0, s = *style >= 0 && *style < 4 ? *style : 0;
    char name[32];
    std::snprintf(name, sizeof name, "%s%s.ttf", stems[f], suffixes[s]);
    if (*size < 0) {
        double mm = 0, unused = 0;
        gv_px_to_mm(-*size, 0, &mm, &unused);
        *size = int(mm * 2.84);
    }
    gv_ttf_open(cache, name, *size, rec->xres, rec->yres);
    if (cache->no_font) {
        *face = rec->font_face, *style = rec->font_style, *size = rec->font_size;
    }
}

void gv_sim_font_desc(char *text) {
    GvGlyphCache *cache = active_cache();
    const char *comma = text ? std::strchr(text, ',') : nullptr;
    if (!cache || !comma || comma == text || comma - text >= TTF_NAME_MAX) return;
    char name[TTF_NAME_MAX];
    std::memcpy(name, text, size_t(comma - text));
    name[comma - text] = 0;
    int size = 0;
    if (std::sscanf(comma + 1, " %d", &size) != 1 || size == 0) return;
    GvCanvasRec *rec = gv_sim_active();
    gv_ttf_open(cache, name, size, rec->xres, rec->yres);
}

void gv_sim_ttf_font_metrics(int *max_width, int *height, int *ascent, int *descent) {
    GvGlyphCache *cache = active_cache();
    if (!cache || cache->no_font) return;
    if (max_width) *max_width = cache->max_width;
    if (height) *height = cache->line_height;
    if (ascent) *ascent = cache->ascent;
    if (descent) *descent = -cache->descent;
}

void gv_sim_ttf_text_extent(const char *text, int *width, int *height) {
    GvGlyphCache *cache = active_cache();
    if (!cache || cache->no_font || !text) return;
    int w = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p)
        w += cache->glyph[*p].advance;
    if (width) *width = w;
    if (height) *height = cache->line_height;
}

void gv_sim_text_origin(int *x0, int *y0, int x, int y, int w) {
    GvCanvasRec *rec = gv_sim_active();
    GvGlyphCache *cache = active_cache();
    int h = cache ? cache->line_height : 0, a = cache ? cache->ascent : 0;
    int sign = rec && rec->invert_y ? 1 : -1;
    switch (rec ? rec->text_align : GV_ALIGN_BASE_LEFT) {
    case GV_ALIGN_NORTH: case GV_ALIGN_SOUTH: case GV_ALIGN_CENTER: case GV_ALIGN_BASE_CENTER:
        *x0 = x - w / 2; break;
    case GV_ALIGN_WEST: case GV_ALIGN_NORTH_WEST: case GV_ALIGN_SOUTH_WEST: case GV_ALIGN_BASE_LEFT:
        *x0 = x; break;
    default: *x0 = x - w; break;
    }
    switch (rec ? rec->text_align : GV_ALIGN_BASE_LEFT) {
    case GV_ALIGN_NORTH: case GV_ALIGN_NORTH_EAST: case GV_ALIGN_NORTH_WEST: *y0 = y + sign * h; break;
    case GV_ALIGN_SOUTH: case GV_ALIGN_SOUTH_EAST: case GV_ALIGN_SOUTH_WEST: *y0 = y; break;
    case GV_ALIGN_EAST: case GV_ALIGN_WEST: case GV_ALIGN_CENTER: *y0 = y + sign * (h / 2); break;
    default: *y0 = sign > 0 ? y + h - a : y + a - h; break;
    }
}
