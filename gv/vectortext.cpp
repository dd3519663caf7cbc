// Stroke-font text: the per-canvas state, font files, measuring, alignment and drawing of
// glyph strokes as open vertex lists, in pixels and in world coordinates.
#include "gv/vectortext.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gv/gv_core.h"
#include "gv/gv_ttf.h"
#include "gv/wd.h"

namespace {

// The state that the public calls act on, set by gv_vtext_active_set and cleared when that state
// is killed.
GvVectorText *active = nullptr;

// Longer texts are ignored by multi-line drawing; point counts above this fail a font file,
// and so do sizes and advances beyond UNITS_MAX font units (points are bytes: no sound font
// comes near).
constexpr size_t TEXT_MAX = 500;
constexpr int POINTS_MAX = 10000;
constexpr int UNITS_MAX = 32767;

// Only a loaded table is freed, each glyph's points first; the built-in table is never touched.
void table_free(GvVectorText *vt) {
    if (!vt->loaded) return;
    for (int c = 0; c < 256; ++c) std::free(const_cast<signed char *>(vt->loaded[c].points));
    std::free(vt->loaded);
    vt->loaded = nullptr;
}

// Besides the glyphs, the metrics go back to the built-in cell: height 28, top 28, mid 14, bottom
// -7 font units.
void builtin_restore(GvVectorText *vt) {
    table_free(vt);
    std::strcpy(vt->font_name, "Simplex II");
    vt->file_name[0] = 0;
    vt->glyphs = gv_vfont_builtin;
    vt->cell_height = 28, vt->top = 28, vt->mid = 14, vt->bottom = -7;
}

// The driver slots of the active canvas, or null with no canvas active; drawing hooks found here
// replace the generic code, setting hooks are told after the state changes.
GvSlots *slots() { return gv_active ? &gv_active->slots : nullptr; }

// Pixel pens truncate every step, and stay within the int range (beyond it a point lies off
// every canvas); world pens keep the fraction.
int to_coord(double v, int) {
    // NaN gives 0, being unequal to itself; values at or below INT_MIN give INT_MIN, at or above
    // INT_MAX give INT_MAX; others truncate: -2.7 gives -2.
    if (!(v > INT_MIN)) return v == v ? INT_MIN : 0;
    return v < INT_MAX ? int(v) : INT_MAX;
}
double to_coord(double v, double) { return v; }
// The step is truncated before it is added: x 10 moved by 2.9 goes to 12, so fractions are lost on
// every step.
int moved(int x, double v) { return to_coord(x + std::trunc(v), x); }
double moved(double x, double v) { return x + v; }
void vertex(int x, int y) { gv_poly_vertex(x, y); }
void vertex(double x, double y) { gv_wd_poly_vertex(x, y); }

// A pen position; step turns an offset (a along the text, b across it) by the direction, so with
// cos 0 and sin 1 a step of (10, 0) adds 10 to y.
template <typename T> struct Pen {
    T x, y;
    void step(const GvVectorText *vt, double a, double b) {
        x = moved(x, a * vt->cos - b * vt->sin);
        y = moved(y, a * vt->sin + b * vt->cos);
    }
    Pen stepped(const GvVectorText *vt, double a, double b) const {
        Pen p = *this;
        p.step(vt, a, b);
        return p;
    }
    Pen transformed(const GvVectorText *vt) const {
        // The transform applies only to the returned copy, so the pen keeps advancing in
        // untransformed space.
        if (!vt->transform_set) return *this;
        const double *m = vt->transform;
        double px = double(x), py = double(y);
        return {to_coord(m[0] * px + m[1] * py + m[2], x), to_coord(m[3] * px + m[4] * py + m[5], y)};
    }
};

// Moves the point to the start of the baseline of a line W font units wide.
template <typename T> void align_offset(const GvVectorText *vt, Pen<T> &p, double w) {
    // Without an active canvas the alignment is base-left. The first switch moves across the text
    // (north by the cell height, centre by half of top + bottom, -10.5 units for the built-in
    // font), the second along it.
    int align = gv_active ? gv_active->text_align : GV_ALIGN_BASE_LEFT;
    switch (align) {
    case GV_ALIGN_NORTH: case GV_ALIGN_NORTH_EAST: case GV_ALIGN_NORTH_WEST:
        p.step(vt, 0, -vt->cell_height * vt->ys); break;
    case GV_ALIGN_SOUTH: case GV_ALIGN_SOUTH_EAST: case GV_ALIGN_SOUTH_WEST:
        p.step(vt, 0, -vt->bottom * vt->ys); break;
    case GV_ALIGN_BASE_LEFT: case GV_ALIGN_BASE_CENTER: case GV_ALIGN_BASE_RIGHT: break;
    default: p.step(vt, 0, -(vt->top + vt->bottom) / 2.0 * vt->ys); break;
    }
    switch (align) {
    case GV_ALIGN_EAST: case GV_ALIGN_NORTH_EAST: case GV_ALIGN_SOUTH_EAST: case GV_ALIGN_BASE_RIGHT:
        p.step(vt, -w * vt->xs, 0); break;
    case GV_ALIGN_WEST: case GV_ALIGN_NORTH_WEST: case GV_ALIGN_SOUTH_WEST: case GV_ALIGN_BASE_LEFT: break;
    default: p.step(vt, -w * vt->xs / 2, 0); break;
    }
}

template <typename T> void glyph_draw(const GvVectorText *vt, unsigned char c, const Pen<T> &pen) {
    const GvStrokeGlyph &g = vt->glyphs[gv_vfont_charmap[c]];
    bool open = false;
    for (int i = 0; i < g.count; ++i) {
        const signed char *pt = g.points + 3 * i;
        // Each point is an offset from the pen in font units, scaled by xs and ys, turned, then
        // transformed.
        Pen<T> p = pen.stepped(vt, pt[1] * vt->xs, pt[2] * vt->ys).transformed(vt);
        // An 'm' ends any open stroke and begins a new open polyline; other operations just add a
        // vertex to it.
        if (pt[0] == 'm') {
            if (open) gv_poly_end();
            gv_poly_begin(GV_POLY_OPEN);
            open = true;
        }
        vertex(p.x, p.y);
    }
    if (open) gv_poly_end();
}

template <typename T> void line_draw(const GvVectorText *vt, Pen<T> pen, const char *text) {
    align_offset(vt, pen, gv_vtext_width(vt, text));
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p) {
        glyph_draw(vt, *p, pen);
        // The char spacing follows every character, the last one too, which matches
        // gv_vtext_width, so right and centre alignment use the same total.
        pen.step(vt, (double(vt->glyphs[*p].advance) + vt->char_spacing) * vt->xs, 0);
    }
}

// Each line is drawn from a copy on the stack: texts are short, and drawing allocates nothing.
template <typename T> void lines_draw(const GvVectorText *vt, Pen<T> pen, const char *text) {
    size_t length = std::strlen(text);
    // Texts of TEXT_MAX bytes or more draw nothing, so every line fits part with its terminator.
    if (length >= TEXT_MAX) return;
    // Line pitch: for the built-in font with line spacing 1 and ys 1, (28 + 1 + 7) = 36.
    double line = (double(vt->cell_height) + vt->line_spacing - vt->bottom) * vt->ys;
    double n = double(1 + std::count(text, text + length, '\n'));
    // South alignment lifts the first line by n - 1 pitches so the last sits at the anchor; the
    // centre cases lift it by half that; north leaves it at the anchor.
    switch (gv_active->text_align) {
    case GV_ALIGN_NORTH: case GV_ALIGN_NORTH_EAST: case GV_ALIGN_NORTH_WEST: break;
    case GV_ALIGN_SOUTH: case GV_ALIGN_SOUTH_EAST: case GV_ALIGN_SOUTH_WEST:
        pen.step(vt, 0, (n - 1) * line); break;
    default: pen.step(vt, 0, (n - 1) / 2 * line); break;
    }
    char part[TEXT_MAX];
    // Each round skips the piece and its newline; the loop ends at the piece that the terminator
    // closes.
    for (const char *p = text;; p += std::strlen(part) + 1) {
        size_t k = std::strcspn(p, "\n");
        std::memcpy(part, p, k);
        part[k] = 0;
        line_draw(vt, pen, part);
        pen.step(vt, 0, -line);
        if (!p[k]) break;
    }
}

template <typename T> void bounds_get(const GvVectorText *vt, Pen<T> pen, const char *text, T *out) {
    double w = gv_vtext_width(vt, text);
    align_offset(vt, pen, w);
    // bottom is negative for the built-in font, so this steps across to the descender line, and
    // the box rises cell_height * ys from there.
    pen.step(vt, 0, vt->bottom * vt->ys);
    T a = to_coord(w * vt->xs, T()), h = to_coord(vt->cell_height * vt->ys, T());
    const T corners[4][2] = {{0, 0}, {a, 0}, {a, h}, {0, h}};
    for (int k = 0; k < 4; ++k) {
        Pen<T> p = pen.stepped(vt, double(corners[k][0]), double(corners[k][1])).transformed(vt);
        out[2 * k] = p.x, out[2 * k + 1] = p.y;
    }
}

// Sets the direction; 0 when the points are equal (no direction).
int direction_set(double x1, double y1, double x2, double y2) {
    // Unit vector from the first point to the second: (0, 0) to (3, 4) gives cos 0.6 and sin 0.8.
    double d = std::hypot(x2 - x1, y2 - y1);
    if (!active || d == 0) return 0;
    active->cos = (x2 - x1) / d, active->sin = (y2 - y1) / d;
    return 1;
}

// Sets both scales to height / cell height; returns the previous height (unscaled by type).
double char_size_set(double height) {
    // Callers check active. The height returned is the current cell height in output units; with
    // the built-in cell of 28, a height of 14 sets both scales to 0.5.
    double previous = active->cell_height * active->ys;
    if (height != -1) active->xs = active->ys = height / active->cell_height;
    return previous;
}

void size_fit(double width, double height, const char *text) {
    double w = gv_vtext_width(active, text);
    if (w != 0) active->xs = width / w;
    active->ys = height / active->cell_height;
}

int font_load(GvVectorText *vt, const char *name) {
    if (!name) {
        builtin_restore(vt);
        return 1;
    }
    // Asking for the file already loaded does nothing and succeeds.
    if (std::strcmp(name, vt->file_name) == 0) return 1;
    size_t n = std::strlen(name);
    FILE *f = nullptr;
    // A name that does not fit file_name opens nothing and so fails. When the name does not open
    // as given, it is tried again joined to the directory from gv_ttf_dir_get.
    if (n < sizeof vt->file_name) {
        std::memcpy(vt->file_name, name, n + 1);
        f = std::fopen(name, "r");
        char path[PATH_MAX];
        if (!f && gv_font_path_join(path, gv_ttf_dir_get(), name)) f = std::fopen(path, "r");
    }
    int ok = f && gv_vfont_parse(vt, f);
    if (f) std::fclose(f);
    // Any failure puts the built-in font back, which also empties file_name.
    if (!ok) builtin_restore(vt);
    return ok;
}

}  // namespace

GvVectorText *gv_vtext_create() {
    auto *vt = static_cast<GvVectorText *>(std::calloc(1, sizeof(GvVectorText)));
    if (vt) gv_vtext_reset(vt);
    return vt;
}

void gv_vtext_reset(GvVectorText *vt) {
    builtin_restore(vt);
    vt->xs = vt->ys = 1.0;
    vt->cos = 1.0, vt->sin = 0.0;
    vt->char_spacing = vt->line_spacing = 1;
}

void gv_vtext_kill(GvVectorText *vt) {
    if (!vt) return;
    if (active == vt) active = nullptr;
    table_free(vt);
    std::free(vt);
}

void gv_vtext_active_set(GvVectorText *vt) { active = vt; }

int gv_vfont_parse(GvVectorText *vt, FILE *f) {
    table_free(vt);
    auto *table = static_cast<GvStrokeGlyph *>(std::calloc(256, sizeof(GvStrokeGlyph)));
    if (!table) return 0;
    // Frees every point array stored so far; entries not yet filled are null from calloc, which
    // free ignores.
    auto fail = [&] {
        for (int c = 0; c < 256; ++c) std::free(const_cast<signed char *>(table[c].points));
        std::free(table);
        return 0;
    };
    // Header: four numbers, or a name line (kept to 255 characters) and four numbers.
    char line[256] = {0};
    if (!std::fgets(line, sizeof line, f)) return fail();
    size_t len = std::strcspn(line, "\r\n");
    // A full buffer with no line end means the name line went on; the rest of it is read and
    // dropped.
    if (line[len] == 0 && len == sizeof line - 1) // the rest of a long name line
        for (int ch = std::fgetc(f); ch != EOF && ch != '\n';) ch = std::fgetc(f);
    line[len] = 0;
    int h[4];
    char name[256];
    // A first line of four numbers is the header itself, with name "Unknown"; otherwise the line
    // is the name and the numbers follow.
    if (std::sscanf(line, "%d %d %d %d", &h[0], &h[1], &h[2], &h[3]) == 4) {
        std::strcpy(name, "Unknown");
    } else {
        std::strcpy(name, line);
        if (std::fscanf(f, "%d %d %d %d", &h[0], &h[1], &h[2], &h[3]) != 4) return fail();
    }
    auto units = [](int v) { return v >= -UNITS_MAX && v <= UNITS_MAX; };
    if (h[0] == 0) return fail(); // every scale divides by the cell height
    for (int v : h)
        if (!units(v)) return fail();
    int code, advance, centre, count;
    // Records are read until four numbers can no longer be scanned, at the end of the file or at
    // anything else; what was read until then is kept.
    while (std::fscanf(f, "%d %d %d %d", &code, &advance, &centre, &count) == 4) {
        if (code < 0 || code > 255 || count < 0 || count > POINTS_MAX || !units(advance) ||
            !units(centre))
            return fail();
        // count * 3 bytes plus one, so a glyph with no points still has a buffer; 10000 points at
        // most make 30001 bytes.
        auto *pts = static_cast<signed char *>(std::malloc(size_t(count) * 3 + 1));
        if (!pts) return fail();
        for (int i = 0; i < count; ++i) {
            char op;
            int x, y;
            // The leading whitespace in the format skips the line break and blanks, so %c reads
            // the operation character.
            if (std::fscanf(f, "\n%c%d%d", &op, &x, &y) != 3 || x < SCHAR_MIN || x > SCHAR_MAX ||
                y < SCHAR_MIN || y > SCHAR_MAX) {
                std::free(pts);
                return fail();
            }
            pts[3 * i] = (signed char)op, pts[3 * i + 1] = (signed char)x, pts[3 * i + 2] = (signed char)y;
        }
        GvStrokeGlyph &g = table[code];
        std::free(const_cast<signed char *>(g.points)); // the last record of a code wins
        g = {advance, centre, count, pts};
    }
    // Codes without a record stay zero: no advance and no strokes.
    vt->loaded = table;
    vt->glyphs = table;
    std::strcpy(vt->font_name, name);
    vt->cell_height = h[0], vt->top = h[1], vt->mid = h[2], vt->bottom = h[3];
    return 1;
}

double gv_vtext_width(const GvVectorText *vt, const char *text) {
    double w = 0;
    // Example: advances 20 and 22 with char spacing 1 give 44; an empty text gives 0.
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p)
        w += double(vt->glyphs[*p].advance) + vt->char_spacing;
    return w;
}

void gv_vtext_draw(int x, int y, const char *text) {
    if (!active || !text) return;
    // A driver hook takes over the whole text; otherwise the generic code draws it as vertex
    // lists.
    if (GvSlots *s = slots(); s && s->draw_vtext_lines) return s->draw_vtext_lines(x, y, text);
    lines_draw(active, Pen<int>{x, y}, text);
}

void gv_vtext_line_draw(int x, int y, const char *text) {
    if (!active || !text) return;
    if (GvSlots *s = slots(); s && s->draw_vtext) return s->draw_vtext(x, y, text);
    line_draw(active, Pen<int>{x, y}, text);
}

GvVectorText *gv_vfont_select(const char *file) {
    if (!active) return nullptr;
    if (GvSlots *s = slots(); s && s->load_vfont) return s->load_vfont(file) ? active : nullptr;
    return font_load(active, file) ? active : nullptr;
}

void gv_vtext_direction_set(int x1, int y1, int x2, int y2) {
    if (!direction_set(x1, y1, x2, y2)) return;
    if (GvSlots *s = slots(); s && s->set_vtext_direction) s->set_vtext_direction(x1, y1, x2, y2);
}

int gv_vchar_size_set(int height) {
    if (!active) return 0;
    // The previous height comes back truncated to int; a height of -1 changes nothing and tells no
    // driver.
    int previous = to_coord(char_size_set(height), 0);
    if (GvSlots *s = slots(); height != -1 && s && s->set_vchar_size) s->set_vchar_size(height);
    return previous;
}

void gv_vtext_size_set(int width, int height, const char *text) {
    if (!active || !text) return;
    size_fit(width, height, text);
    if (GvSlots *s = slots(); s && s->fit_vtext) s->fit_vtext(width, height);
}

void gv_vtext_extent_get(const char *text, int *width, int *height) {
    if (!active || !text) return;
    if (width) *width = to_coord(gv_vtext_width(active, text) * active->xs, 0);
    if (height) *height = to_coord(active->cell_height * active->ys, 0);
}

void gv_vtext_bounds_get(int x, int y, const char *text, int corners[8]) {
    if (active && text && corners) bounds_get(active, Pen<int>{x, y}, text, corners);
}

const double *gv_vtext_transform_set(const double *matrix) {
    // The previous transform is returned in static storage that the next call overwrites, shared
    // with the world version; the identity stands for none set.
    static double previous[6];
    static const double identity[6] = {1, 0, 0, 0, 1, 0};
    if (!active) return nullptr;
    std::memcpy(previous, active->transform_set ? active->transform : identity, sizeof previous);
    // A null matrix clears the transform; the driver hook hears null too.
    active->transform_set = matrix != nullptr;
    if (matrix) std::memcpy(active->transform, matrix, sizeof active->transform);
    if (GvSlots *s = slots(); s && s->set_vtext_transform) s->set_vtext_transform(matrix);
    return previous;
}

void gv_wd_vtext_draw(double x, double y, const char *text) {
    if (!active || !text) return;
    if (GvSlots *s = slots(); s && s->draw_wd_vtext_lines) return s->draw_wd_vtext_lines(x, y, text);
    lines_draw(active, Pen<double>{x, y}, text);
}

void gv_wd_vtext_line_draw(double x, double y, const char *text) {
    if (!active || !text) return;
    if (GvSlots *s = slots(); s && s->draw_wd_vtext) return s->draw_wd_vtext(x, y, text);
    line_draw(active, Pen<double>{x, y}, text);
}

void gv_wd_vtext_direction_set(double x1, double y1, double x2, double y2) {
    if (!direction_set(x1, y1, x2, y2)) return;
    if (GvSlots *s = slots(); s && s->set_wd_vtext_direction) s->set_wd_vtext_direction(x1, y1, x2, y2);
}

double gv_wd_vchar_size_set(double height) {
    if (!active) return 0;
    double previous = char_size_set(height);
    if (GvSlots *s = slots(); height != -1 && s && s->set_wd_vchar_size) s->set_wd_vchar_size(height);
    return previous;
}

void gv_wd_vtext_size_set(double width, double height, const char *text) {
    if (!active || !text) return;
    size_fit(width, height, text);
    if (GvSlots *s = slots(); s && s->fit_wd_vtext) s->fit_wd_vtext(width, height);
}

void gv_wd_vtext_extent_get(const char *text, double *width, double *height) {
    if (!active || !text) return;
    if (width) *width = gv_vtext_width(active, text) * active->xs;
    if (height) *height = active->cell_height * active->ys;
}

void gv_wd_vtext_bounds_get(double x, double y, const char *text, double corners[8]) {
    if (active && text && corners) bounds_get(active, Pen<double>{x, y}, text, corners);
}

const double *gv_wd_vtext_transform_set(const double *matrix) { return gv_vtext_transform_set(matrix); }
