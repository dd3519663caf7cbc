// The TrueType glyph cache: finding a font file, rasterising its glyphs through FreeType into
// 1-bit bitmaps as they are first drawn, and the font slots that load, measure and describe
// fonts from it.
#include "gv/gv_ttf.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "gv/gv_sim.h"

const char *(*gv_fontdir_system_hook)() = nullptr;

// A size of a face: its FreeType object and what it was set to.
struct GvTtfSize {
    FT_Size size;
    FT_F26Dot6 height;
    FT_UInt xdpi, ydpi;
};

struct GvTtfFace {
    FT_Library lib;
    FT_Face face;
    FT_StreamRec stream; // reads file as FreeType asks
    FILE *file;
    unsigned long file_pos; // where the next read of file starts
    char name[PATH_MAX];     // the name it was last asked for by
    char path[PATH_MAX];
    struct stat id;          // the file as it was opened: device, inode, size and time
    FT_UInt index[256];      // each code's glyph
    unsigned char entry[256]; // the first code of the same glyph: codes share its entry
    int gap;     // rows of the line height beyond ascent - descent
    int span;    // pixels a glyph may reach from its origin each way
    GvTtfSize sizes[GV_TTF_SIZES_KEPT]; // the last used first
    int size_count;
};

struct GvTtfFonts {
    FT_Library lib;
    GvTtfFace *faces[GV_TTF_FACES_KEPT]; // the last used first
    int count;
};

namespace {

// Longest file name a description may carry (the name field of a font description).
constexpr int TTF_NAME_MAX = 256;
// Text extents stop here, far beyond any canvas, so that sums and placements cannot wrap.
constexpr long long TEXT_WIDTH_MAX = 1 << 28;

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

void face_close(GvTtfFace *t) {
    FT_Done_Face(t->face); // releases its sizes and its stream with it
    std::free(t);
}

void fonts_close(GvTtfFonts *fonts) {
    if (!fonts) return;
    for (int i = 0; i < fonts->count; ++i) face_close(fonts->faces[i]);
    FT_Done_FreeType(fonts->lib);
    std::free(fonts);
}

bool same_file(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Moves entry k of a list kept last used first to its front.
template <typename T> void to_front(T *list, int k) {
    T item = list[k];
    std::memmove(list + 1, list, sizeof(T) * size_t(k));
    list[0] = item;
}

// The face's file is read through stdio while the face lives rather than mapped: a file
// rewritten meanwhile then gives read errors, never a fault.
unsigned long stream_read(FT_Stream stream, unsigned long offset, unsigned char *buffer,
                          unsigned long count) {
    auto *t = static_cast<GvTtfFace *>(stream->descriptor.pointer);
    if (offset != t->file_pos) { // reads in sequence keep stdio's buffer
        if (offset > (unsigned long)LONG_MAX || std::fseek(t->file, long(offset), SEEK_SET)) {
            t->file_pos = ULONG_MAX;
            return count ? 0 : 1;
        }
        t->file_pos = offset;
    }
    size_t n = count ? std::fread(buffer, 1, count, t->file) : 0;
    t->file_pos += n;
    return n;
}

void stream_close(FT_Stream stream) {
    auto *t = static_cast<GvTtfFace *>(stream->descriptor.pointer);
    std::fclose(t->file);
    t->file = nullptr;
}

// The face of the file at path: 0 when it does not open.
int face_open(GvTtfFace *t, const char *path) {
    FILE *f = std::fopen(path, "rb");
    if (!f) return 0;
    long size = std::fseek(f, 0, SEEK_END) ? -1 : std::ftell(f);
    if (size < 0) {
        std::fclose(f);
        return 0;
    }
    t->file = f;
    t->file_pos = ULONG_MAX;
    t->stream.size = (unsigned long)size;
    t->stream.descriptor.pointer = t;
    t->stream.read = stream_read;
    t->stream.close = stream_close;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &t->stream;
    return FT_Open_Face(t->lib, &args, 0, &t->face) == 0; // closes the file itself on failure
}

// Resolution in dots per inch as FreeType takes it (0: its default of 72), bounded to convert.
FT_UInt dpi_of(double res) {
    double dpi = res * 25.4;
    return dpi >= 1e6 ? FT_UInt(1e6) : dpi >= 1 ? FT_UInt(dpi) : 0;
}

// The character height in 26.6 points that renders size points at most GV_TTF_EM_MAX pixels
// per em on the larger axis.
FT_F26Dot6 char_height_of(int size, FT_UInt xdpi, FT_UInt ydpi) {
    double dpi = std::max(xdpi ? xdpi : 72, ydpi ? ydpi : 72);
    double em = double(size) * dpi / 72;
    if (em <= GV_TTF_EM_MAX) return FT_F26Dot6(size) * 64;
    return FT_F26Dot6(std::floor(64.0 * GV_TTF_EM_MAX * 72 / dpi));
}

int clamp_span(const GvTtfFace *t, double v) {
    return int(std::clamp(v, double(-t->span), double(t->span)));
}

// The header from the face's tables at its size, each value within the glyph span.
void metrics_set(GvGlyphCache *cache, GvTtfFace *t) {
    FT_Face face = t->face;
    const TT_HoriHeader *hhea = static_cast<TT_HoriHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    long upem = face->units_per_EM > 0 ? face->units_per_EM : 1;
    long asc = hhea ? hhea->Ascender : face->ascender;
    long desc = hhea ? hhea->Descender : face->descender;
    long gap_units = hhea ? hhea->Line_Gap : 0;
    long max_adv = hhea ? hhea->advance_Width_Max : face->max_advance_width;
    int x_ppem = face->size->metrics.x_ppem, y_ppem = face->size->metrics.y_ppem;
    // Two ems each way hold every glyph of a sound font; a few pixels spare serve tiny sizes.
    t->span = 2 * std::max(x_ppem, y_ppem) + 8;
    cache->ascent = clamp_span(t, double(asc) * y_ppem / upem + 0.5);
    cache->descent = clamp_span(t, double(desc) * y_ppem / upem + 0.5);
    cache->line_height = clamp_span(t, double((asc - desc + gap_units) * y_ppem / upem));
    // The widest advance or ink, from the font's box, rounded up as bitmap widths are.
    long ink = (long(face->bbox.xMax) - face->bbox.xMin) * x_ppem / upem;
    cache->max_width = clamp_span(t, double(std::max(max_adv * x_ppem / upem, (ink + 3) / 4 * 4)));
    t->gap = cache->line_height - (cache->ascent - cache->descent);
}

void glyph_clear(GvGlyph *g) {
    unsigned char *bitmap = g->bitmap;
    size_t capacity = g->capacity;
    *g = GvGlyph{};
    g->bitmap = bitmap, g->capacity = capacity;
}

// Frees every bitmap but the one of keep; the glyphs keep their metrics and are rendered again
// on their next use.
void bitmaps_release(GvGlyphCache *cache, const GvGlyph *keep) {
    for (GvGlyph &g : cache->glyph) {
        if (&g == keep || !g.bitmap) continue;
        cache->bytes -= g.capacity;
        std::free(g.bitmap);
        g.bitmap = nullptr, g.capacity = 0, g.present = 0;
    }
}

// A buffer of at least bytes in *buffer (of *size bytes): 0 when it cannot grow.
int buffer_fit(unsigned char **buffer, size_t *size, size_t bytes) {
    if (bytes <= *size) return 1;
    auto *grown = static_cast<unsigned char *>(std::realloc(*buffer, bytes));
    if (!grown) return 0;
    *buffer = grown, *size = bytes;
    return 1;
}

// The outline's control box widened to whole pixels: 0 for a glyph without ink, and for one
// wider or taller than the span or reaching further than it from its origin. Such a glyph
// belongs to no sound font and its rendering would cost without bound: it is left without ink.
int outline_box(const GvTtfFace *t, FT_GlyphSlot slot, FT_BBox *box) {
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return 0;
    FT_Outline_Get_CBox(&slot->outline, box);
    box->xMin = floor64(box->xMin), box->yMin = floor64(box->yMin);
    box->xMax = ceil64(box->xMax), box->yMax = ceil64(box->yMax);
    FT_Pos reach = FT_Pos(t->span) * 64;
    for (FT_Pos v : {box->xMin, box->yMin, box->xMax, box->yMax})
        if (v < -reach || v > reach) return 0;
    return box->xMax - box->xMin <= reach && box->yMax - box->yMin <= reach;
}

// The bitmap of g (its size already set) from the outline loaded in the slot, boxed by box.
void bitmap_render(GvGlyphCache *cache, GvGlyph *g, FT_GlyphSlot slot, const FT_BBox &box) {
    int pitch = gv_glyph_pitch(g);
    size_t bytes = size_t(pitch) * size_t(g->height);
    // Past the budget the other glyphs' bitmaps go first.
    if (bytes > g->capacity && cache->bytes - g->capacity + bytes > cache->bytes_max)
        bitmaps_release(cache, g);
    size_t before = g->capacity;
    if (!buffer_fit(&g->bitmap, &g->capacity, bytes)) return;
    cache->bytes += g->capacity - before;
    std::memset(g->bitmap, 0, bytes);
    FT_Bitmap map{};
    map.rows = unsigned(g->height);
    map.width = unsigned(g->width);
    map.pitch = -pitch; // bottom-up: row 0 is the lowest
    map.buffer = g->bitmap;
    map.pixel_mode = FT_PIXEL_MODE_MONO;
    map.num_grays = 2;
    FT_Outline_Translate(&slot->outline, -box.xMin, -box.yMin);
    g->present = FT_Outline_Get_Bitmap(cache->fonts->lib, &slot->outline, &map) == 0;
}

int glyph_load(const GvTtfFace *t, int c) {
    return FT_Load_Glyph(t->face, t->index[c], FT_LOAD_DEFAULT) == 0;
}

// Each code's glyph, and the entry it shares with the codes before it of the same glyph (codes
// a font lacks all show its missing-glyph box, made once).
void codes_map(GvTtfFace *t) {
    int mapped = charmap_select(t->face);
    for (int c = 0; c < 256; ++c) {
        t->index[c] = glyph_index(t->face, mapped, c);
        t->entry[c] = (unsigned char)c;
        for (int k = 0; k < c; ++k)
            if (t->index[k] == t->index[c]) {
                t->entry[c] = (unsigned char)k;
                break;
            }
    }
}

// The metrics of code c; its bitmap waits for the glyph's first drawing.
void glyph_make(GvGlyphCache *cache, int c) {
    GvTtfFace *t = cache->face;
    GvGlyph *g = &cache->glyph[c];
    glyph_clear(g);
    g->made = 1;
    cache->made_codes[cache->made_count++] = (unsigned char)c;
    if (!glyph_load(t, c)) return;
    FT_GlyphSlot slot = t->face->glyph;
    g->advance = std::max(0, clamp_span(t, double(slot->advance.x / 64)));
    FT_BBox box;
    if (!outline_box(t, slot, &box)) return;
    int width = int((box.xMax - box.xMin) / 64 + 3) / 4 * 4, height = int((box.yMax - box.yMin) / 64);
    if (gv_cell_count(width, height) < 0) return;
    g->width = width, g->height = height;
    g->y_offset = int(box.yMin / 64) + t->gap - cache->descent;
    g->x_offset = clamp_span(t, double(slot->metrics.horiBearingX / 64));
}

// The entry of a code, its metrics made.
GvGlyph *entry_made(GvGlyphCache *cache, unsigned char code) {
    if (!cache->face) return &cache->glyph[code];
    code = cache->face->entry[code];
    GvGlyph *g = &cache->glyph[code];
    if (!g->made) glyph_make(cache, code);
    return g;
}

}  // namespace

GvGlyphCache *gv_glyphcache_create() {
    auto *cache = static_cast<GvGlyphCache *>(std::calloc(1, sizeof(GvGlyphCache)));
    if (cache) cache->no_font = 1, cache->bytes_max = GV_TTF_CACHE_BYTES;
    return cache;
}

void gv_glyphcache_free(GvGlyphCache *cache) {
    if (!cache) return;
    for (GvGlyph &g : cache->glyph) std::free(g.bitmap);
    fonts_close(cache->fonts);
    std::free(cache);
}

const char *gv_ttf_dir_get() {
    static const char *dir = [] {
        const char *v = std::getenv("GVDIR");
        return v ? v : ".";
    }();
    return dir;
}

namespace {

// The kept face last asked for by this name: a switch back to a font looks nothing up.
GvTtfFace *face_named(GvTtfFonts *fonts, const char *name) {
    for (int i = 0; fonts && i < fonts->count; ++i)
        if (!std::strcmp(fonts->faces[i]->name, name)) {
            to_front(fonts->faces, i);
            return fonts->faces[0];
        }
    return nullptr;
}

// The open face of the file at path, opened when no face of it is kept (the one kept the
// longest is closed, never the cache's own): null when FreeType cannot read it.
GvTtfFace *face_get(GvGlyphCache *cache, const char *name, const char *path) {
    struct stat id;
    if (stat(path, &id)) return nullptr;
    if (!cache->fonts) {
        auto *fonts = static_cast<GvTtfFonts *>(std::calloc(1, sizeof(GvTtfFonts)));
        if (!fonts || FT_Init_FreeType(&fonts->lib)) {
            std::free(fonts);
            return nullptr;
        }
        cache->fonts = fonts;
    }
    GvTtfFonts *fonts = cache->fonts;
    for (int i = 0; i < fonts->count; ++i) {
        GvTtfFace *t = fonts->faces[i];
        if (std::strcmp(t->path, path) || !same_file(t->id, id)) continue;
        to_front(fonts->faces, i);
        std::strcpy(t->name, name);
        return t;
    }
    auto *t = static_cast<GvTtfFace *>(std::calloc(1, sizeof(GvTtfFace)));
    if (!t) return nullptr;
    t->lib = fonts->lib;
    if (!face_open(t, path)) {
        if (t->face) FT_Done_Face(t->face);
        std::free(t);
        return nullptr;
    }
    std::strcpy(t->name, name);
    std::strcpy(t->path, path);
    t->id = id;
    codes_map(t);
    if (fonts->count == GV_TTF_FACES_KEPT) {
        int last = fonts->count - 1;
        if (fonts->faces[last] == cache->face) to_front(fonts->faces, last);
        face_close(fonts->faces[last]);
        fonts->count--;
    }
    fonts->faces[fonts->count++] = t;
    to_front(fonts->faces, fonts->count - 1);
    return t;
}

// Makes the face's size of that height and resolution the active one, kept or new (the one
// used the longest ago is released): 0 when FreeType refuses it, the active size as it was.
int size_activate(GvTtfFace *t, FT_F26Dot6 height, FT_UInt xdpi, FT_UInt ydpi) {
    for (int i = 0; i < t->size_count; ++i) {
        const GvTtfSize &z = t->sizes[i];
        if (z.height != height || z.xdpi != xdpi || z.ydpi != ydpi) continue;
        if (FT_Activate_Size(z.size)) return 0;
        to_front(t->sizes, i);
        return 1;
    }
    FT_Size before = t->face->size, inst = nullptr;
    if (FT_New_Size(t->face, &inst) || FT_Activate_Size(inst) ||
        FT_Set_Char_Size(t->face, 0, height, xdpi, ydpi)) {
        if (inst) FT_Done_Size(inst);
        FT_Activate_Size(before);
        return 0;
    }
    if (t->size_count == GV_TTF_SIZES_KEPT) FT_Done_Size(t->sizes[--t->size_count].size);
    t->sizes[t->size_count++] = {inst, height, xdpi, ydpi};
    to_front(t->sizes, t->size_count - 1);
    return 1;
}

}  // namespace

int gv_ttf_open(GvGlyphCache *cache, const char *name, int size, double xres, double yres) {
    char path[PATH_MAX];
    if (!cache || !name || std::strlen(name) >= PATH_MAX) return 0;
    GvTtfFace *t = face_named(cache->fonts, name);
    if (!t) {
        if (!font_find(name, path)) return 0;
        t = face_get(cache, name, path);
    }
    FT_UInt xdpi = dpi_of(xres), ydpi = dpi_of(yres);
    if (!t || !size_activate(t, char_height_of(size, xdpi, ydpi), xdpi, ydpi)) return 1;
    cache->face = t;
    metrics_set(cache, t);
    // Only the entries made are cleared: a change costs the glyphs used since the last.
    for (int k = 0; k < cache->made_count; ++k) glyph_clear(&cache->glyph[cache->made_codes[k]]);
    cache->made_count = 0;
    cache->no_font = 0;
    return 1;
}

const GvGlyph *gv_ttf_glyph(GvGlyphCache *cache, unsigned char code) {
    return entry_made(cache, code);
}

const GvGlyph *gv_ttf_glyph_inked(GvGlyphCache *cache, unsigned char code) {
    GvGlyph *g = entry_made(cache, code);
    GvTtfFace *t = cache->face;
    FT_BBox box;
    if (!g->present && g->width > 0 && glyph_load(t, int(g - cache->glyph)) &&
        outline_box(t, t->face->glyph, &box))
        bitmap_render(cache, g, t->face->glyph, box);
    return g;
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
        gv_px_to_mm(*size == INT_MIN ? INT_MAX : -*size, 0, &mm, &unused);
        *size = int(std::min(mm * 2.84, double(INT_MAX)));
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
    long long w = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
         *p && w < TEXT_WIDTH_MAX; ++p)
        w += gv_ttf_glyph(cache, *p)->advance;
    if (width) *width = int(std::min<long long>(w, TEXT_WIDTH_MAX));
    if (height) *height = cache->line_height;
}

void gv_sim_text_origin(int *x0, int *y0, int x, int y, int w) {
    GvCanvasRec *rec = gv_sim_active();
    GvGlyphCache *cache = active_cache();
    long long h = cache ? cache->line_height : 0, a = cache ? cache->ascent : 0, ox = x, oy = y;
    int sign = rec && rec->invert_y ? 1 : -1;
    switch (rec ? rec->text_align : GV_ALIGN_BASE_LEFT) {
    case GV_ALIGN_NORTH: case GV_ALIGN_SOUTH: case GV_ALIGN_CENTER: case GV_ALIGN_BASE_CENTER:
        ox -= w / 2; break;
    case GV_ALIGN_WEST: case GV_ALIGN_NORTH_WEST: case GV_ALIGN_SOUTH_WEST: case GV_ALIGN_BASE_LEFT:
        break;
    default: ox -= w; break;
    }
    switch (rec ? rec->text_align : GV_ALIGN_BASE_LEFT) {
    case GV_ALIGN_NORTH: case GV_ALIGN_NORTH_EAST: case GV_ALIGN_NORTH_WEST: oy = y + sign * h; break;
    case GV_ALIGN_SOUTH: case GV_ALIGN_SOUTH_EAST: case GV_ALIGN_SOUTH_WEST: break;
    case GV_ALIGN_EAST: case GV_ALIGN_WEST: case GV_ALIGN_CENTER: oy = y + sign * (h / 2); break;
    default: oy = sign > 0 ? y + h - a : y + a - h; break;
    }
    // Kept where the box and its glyphs still fit in an int: such a box lies off every canvas.
    const long long lim = INT_MAX - 2 * TEXT_WIDTH_MAX;
    *x0 = int(std::clamp(ox, -lim, lim));
    *y0 = int(std::clamp(oy, -lim, lim));
}
