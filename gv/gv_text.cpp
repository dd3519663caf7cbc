// Fonts, font descriptions, metrics, text extents and the box a text covers.
#include <cmath>
#include <cstring>

#include "gv/gv_core.h"

// An unchanged font makes no driver call. set_font receives pointers and may adjust the values,
// and the record stores whatever the driver left in them.
void gv_font_set(int face, int style, int size)
{
    GvCanvasRec *rec = gv_active;
    if (!rec || (face == rec->font_face && style == rec->font_style && size == rec->font_size))
        return;
    rec->slots.set_font(&face, &style, &size);
    rec->font_face = face;
    rec->font_style = style;
    rec->font_size = size;
    // The description described the old font, so it is cleared.
    rec->font_desc[0] = 0;
}

// Null pointers are skipped. With no active canvas every output keeps the value it had.
void gv_font_get(int *face, int *style, int *size)
{
    GvCanvasRec *rec = gv_active;
    if (!rec)
        return;
    if (face)
        *face = rec->font_face;
    if (style)
        *style = rec->font_style;
    if (size)
        *size = rec->font_size;
}

// Returns a static buffer holding the description from before the call, and the next call
// overwrites it. Null or empty text changes nothing and only reports the current description.
const char *gv_font_desc_set(const char *text)
{
    static char previous[GV_FONT_DESC_SIZE];
    GvCanvasRec *rec = gv_active;
    if (!rec)
        return nullptr;
    memcpy(previous, rec->font_desc, sizeof previous);
    if (text && *text) {
        // A longer description is cut to what the record holds.
        size_t n = strnlen(text, GV_FONT_DESC_SIZE - 1);
        memcpy(rec->font_desc, text, n);
        rec->font_desc[n] = 0;
        rec->slots.set_font_desc(rec->font_desc);
        // The slot receives the record's own buffer, so the terminator is written again after the
        // call.
        rec->font_desc[GV_FONT_DESC_SIZE - 1] = 0;
    }
    return previous;
}

void gv_font_metrics_get(int *max_width, int *height, int *ascent, int *descent)
{
    // Without an active canvas nothing is queried and the outputs keep their values.
    if (gv_active)
        gv_active->slots.query_font_metrics(max_width, height, ascent, descent);
}

void gv_text_extent_get(const char *text, int *width, int *height)
{
    if (gv_active && text)
        gv_active->slots.query_text_extent(text, width, height);
}

// Finds the centre (cx, cy) of the box for the alignment, then builds the box around it. Example
// at angle 0 with w = 40 and align 3: cx = x + 20, so the box spans x to x + 39.
void gv_text_box_get(int x, int y, const char *text, int *xmin, int *xmax, int *ymin, int *ymax)
{
    GvCanvasRec *rec = gv_active;
    if (!rec || !text)
        return;
    int w = 0, h = 0, hf = 0, asc = 0;
    rec->slots.query_text_extent(text, &w, &h);
    rec->slots.query_font_metrics(nullptr, &hf, &asc, nullptr);
    int d = hf - asc;
    int cx = x, cy = y, bw = w, bh = h;
    if (rec->text_angle == 0.0) {
        switch (rec->text_align) {
        case 3: case 5: case 7: case 9: cx = x + w / 2; break;
        case 2: case 4: case 6: case 11: cx = x - w / 2; break;
        default: break;
        }
        switch (rec->text_align) {
        case 1: case 6: case 7: cy = y + h / 2; break;
        // Codes 9 to 11 also move the centre by d, the font height minus its ascent.
        case 9: case 10: case 11: cy = y + h / 2 - d; break;
        case 0: case 4: case 5: cy = y - h / 2; break;
        default: break;
        }
    } else {
        // Angles are in degrees. At 90 degrees c = 0 and s = 1, so bw = h and bh = w: the box
        // turns on its side.
        double c = cos(rec->text_angle / gv_degrees_per_radian), s = sin(rec->text_angle / gv_degrees_per_radian);
        // The box of the rotated text spans the absolute rotated extents at any angle.
        bw = (int)(w * fabs(c) + h * fabs(s));
        bh = (int)(h * fabs(c) + w * fabs(s));
        int hw = w / 2, hh = h / 2, m = h / 2 - d;
        // Each product is truncated toward zero on its own before it is added or subtracted.
        auto t = [](double v) { return (int)v; };
        switch (rec->text_align) {
        case 0: cx = x + t(s * hh); cy = y - t(c * hh); break;
        case 1: cx = x - t(s * hh); cy = y + t(c * hh); break;
        case 2: cx = x - t(c * hw); cy = y - t(s * hw); break;
        case 3: cx = x + t(c * hw); cy = y + t(s * hw); break;
        case 4: cx = x + (t(s * hh) - t(c * hw)); cy = y - (t(c * hh) + t(s * hw)); break;
        case 5: cx = x + (t(s * hh) + t(c * hw)); cy = y - (t(c * hh) - t(s * hw)); break;
        case 6: cx = x - (t(s * hh) + t(c * hw)); cy = y + (t(c * hh) - t(s * hw)); break;
        case 7: cx = x - (t(s * hh) - t(c * hw)); cy = y + (t(c * hh) + t(s * hw)); break;
        case 9: cx = x + (t(c * hw) - t(s * m)); cy = y + (t(s * hw) + t(c * m)); break;
        case 10: cx = x - t(s * m); cy = y + t(c * m); break;
        case 11: cx = x - (t(c * hw) + t(s * m)); cy = y + (t(c * m) - t(s * hw)); break;
        default: break;
        }
    }
    // The box is inclusive: it covers bw pixels from x0 to x0 + bw - 1.
    int x0 = cx - bw / 2, y0 = cy - bh / 2;
    gv_out4(xmin, xmax, ymin, ymax, x0, x0 + bw - 1, y0, y0 + bh - 1);
}
