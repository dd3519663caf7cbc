// The attribute setters: -1 queries, an equal value skips the driver, the driver's result is
// what the record keeps and the previous value is returned.
#include <cstdlib>
#include <cstring>

#include "gv/gv_core.h"
#include "gv/wd.h"

// Every integer, double and colour setter slot takes the requested value and returns the one the
// driver accepted, so one template serves all ten setters below.
template <typename T> using Setter = T (*)(T);

// With no active canvas, the query value itself comes back. A query, or a value equal to the
// current one, returns the current value without calling the driver. Otherwise the slot's result,
// not the request, is stored. Example: the width is 1 and 3 is requested; if the slot returns 2,
// the record keeps 2 and the call returns 1.
template <typename T>
static T attr_set(T GvCanvasRec::*field, Setter<T> GvSlots::*slot, T value, T query)
{
    GvCanvasRec *rec = gv_active;
    if (!rec)
        return query;
    T previous = rec->*field;
    if (value == query || value == previous)
        return previous;
    rec->*field = (rec->slots.*slot)(value);
    return previous;
}

int gv_bg_opacity_set(int v) { return attr_set(&GvCanvasRec::bg_opacity, &GvSlots::set_bg_opacity, v, -1); }
int gv_combine_mode_set(int v) { return attr_set(&GvCanvasRec::combine_mode, &GvSlots::set_combine_mode, v, -1); }
int gv_line_type_set(int v) { return attr_set(&GvCanvasRec::line_type, &GvSlots::set_line_type, v, -1); }
int gv_line_width_set(int v) { return attr_set(&GvCanvasRec::line_width, &GvSlots::set_line_width, v, -1); }
int gv_text_align_set(int v) { return attr_set(&GvCanvasRec::text_align, &GvSlots::set_text_align, v, -1); }
double gv_text_angle_set(double v) { return attr_set(&GvCanvasRec::text_angle, &GvSlots::set_text_angle, v, -1.0); }
int gv_marker_type_set(int v) { return attr_set(&GvCanvasRec::marker_type, &GvSlots::set_marker_type, v, -1); }
int gv_marker_size_set(int v) { return attr_set(&GvCanvasRec::marker_size, &GvSlots::set_marker_size, v, -1); }
GvColor gv_bg_color_set(GvColor c) { return attr_set(&GvCanvasRec::bg_color, &GvSlots::set_bg_color, c, GV_COLOR_QUERY); }
GvColor gv_fg_color_set(GvColor c) { return attr_set(&GvCanvasRec::fg_color, &GvSlots::set_fg_color, c, GV_COLOR_QUERY); }

int gv_fill_style_set(int style)
{
    GvCanvasRec *rec = gv_active;
    if (!rec)
        return -1;
    int previous = rec->fill_style;
    // Pattern and stipple styles are refused until the record holds cells of that kind (capacity
    // non-zero). A refused style returns the current style unchanged.
    if (style == -1 || style == previous || (style == GV_FILL_PATTERN && !rec->pattern_cap) ||
        (style == GV_FILL_STIPPLE && !rec->stipple_cap))
        return previous;
    // Hollow fills become outlines in the core; the driver never hears of them.
    rec->fill_style = style == GV_FILL_HOLLOW ? style : rec->slots.set_fill_style(style);
    return previous;
}

int gv_hatch_set(int style)
{
    GvCanvasRec *rec = gv_active;
    if (!rec)
        return -1;
    int previous = rec->hatch;
    if (style == -1)
        return previous;
    // Unlike the other setters, an equal hatch still reaches the driver. The fill style then
    // becomes hatch directly, without going through the set_fill_style slot.
    rec->hatch = rec->slots.set_hatch(style);
    rec->fill_style = GV_FILL_HATCH;
    return previous;
}

// Keeps the record's own copy of stipple or pattern cells, growing the buffer when needed.
template <typename T>
static void cells_keep(GvCanvasRec *rec, T *&cells, int &cap, int &cw, int &ch, int w, int h,
                       const T *source, int style)
{
    // The buffer is reused only while the count stays below the capacity. With capacity 16, a 3x3
    // stipple (9) reuses it, but a 4x4 one (16) reallocates. If malloc fails, the capacity drops
    // to 0 and the fill style is left as it was. The getters then return null, and that fill style
    // is refused.
    int count = gv_cell_count(w, h);
    if (count >= cap) {
        free(cells);
        cells = (T *)malloc((size_t)count * sizeof(T));
        cap = cells ? count : 0;
        if (!cells)
            return;
    }
    memcpy(cells, source, (size_t)count * sizeof(T));
    cw = w;
    ch = h;
    rec->fill_style = style;
}

void gv_stipple_set(int w, int h, const unsigned char *cells)
{
    GvCanvasRec *rec = gv_active;
    if (!rec || !cells || gv_cell_count(w, h) < 0)
        return;
    // The driver receives the cells before the record copies them, so it has them even when the
    // copy's allocation fails.
    rec->slots.set_stipple(w, h, cells);
    cells_keep(rec, rec->stipple, rec->stipple_cap, rec->stipple_w, rec->stipple_h, w, h, cells,
               GV_FILL_STIPPLE);
}

void gv_pattern_set(int w, int h, const GvColor *colors)
{
    GvCanvasRec *rec = gv_active;
    if (!rec || !colors || gv_cell_count(w, h) < 0)
        return;
    rec->slots.set_pattern(w, h, colors);
    cells_keep(rec, rec->pattern, rec->pattern_cap, rec->pattern_w, rec->pattern_h, w, h, colors,
               GV_FILL_PATTERN);
}

// The record's cells and their size, or null when it holds none.
template <typename T> static const T *cells_get(const T *cells, int cap, int cw, int ch, int *w, int *h)
{
    // Zero capacity means no cells are held: none were ever set, or the last allocation failed.
    // The size outputs are then left untouched.
    if (!cap)
        return nullptr;
    if (w)
        *w = cw;
    if (h)
        *h = ch;
    return cells;
}

const unsigned char *gv_stipple_get(int *w, int *h)
{
    GvCanvasRec *r = gv_active;
    return r ? cells_get(r->stipple, r->stipple_cap, r->stipple_w, r->stipple_h, w, h) : nullptr;
}

const GvColor *gv_pattern_get(int *w, int *h)
{
    GvCanvasRec *r = gv_active;
    return r ? cells_get(r->pattern, r->pattern_cap, r->pattern_w, r->pattern_h, w, h) : nullptr;
}
