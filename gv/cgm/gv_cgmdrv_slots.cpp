// The metafile driver's slots: each drawing call and attribute becomes elements of the
// current picture; every point drawn extends the picture's drawing box.
#include <cmath>
#include <new>
#include <vector>

#include "gv/cgm/gv_cgmdrv_data.h"

namespace {

// A reference to gv_cgmdrv_current rather than a copy, so assigning to cur in activate_slot and
// deactivate_slot changes the shared current record that every slot below reads.
GvCgmDriverData *&cur = gv_cgmdrv_current;

// Each table is indexed by the canvas's code for a marker type, hatch style or horizontal and
// vertical text alignment. The tables are read only through map, so a code outside a table's range
// gets a fallback value instead of reading past the end.
const int marker_map[] = {2, 3, 4, 5, 1, 1, 4, 1, 1, 0, 0, 0};
const int hatch_map[] = {1, 2, 4, 3, 5, 6};
const int align_h[] = {2, 2, 3, 1, 3, 1, 3, 1, 2, 1, 2, 3};
const int align_v[] = {1, 5, 3, 3, 1, 1, 5, 5, 3, 4, 4, 4};

// Returns table[value] when 0 <= value < size and otherwise returns other. For example,
// map(hatch_map, 6, 7, 7) returns 7 unchanged.
int map(const int *table, int size, int value, int other)
{
    return value >= 0 && value < size ? table[value] : other;
}
// A marker type outside 0 to 11 is written as 0.
int marker_value(int type) { return map(marker_map, 12, type, 0); }
// Styles 0 to 3 go through the local table. Any other style passes through unchanged, so style 5
// is written as 5.
int fill_value(int style)
{
    static const int fill[] = {1, 3, 2, 2};
    return map(fill, 4, style, style);
}
// For these types pixel_slot leaves the marker type alone and changes only the size.
bool marker_is_dot(int type) { return type == 4 || type == 5 || type == 7 || type == 8; }

// Ends the current picture, which writes its extent, and at once opens a new picture and its body,
// so drawing after a flush goes into a fresh picture. picture_end has to run first so the extent
// is written before the next BEG_PIC.
void flush_slot()
{
    GvCgmDriverData *d = cur;
    gv_cgmdrv_picture_end(d);
    gv_cgmdrv_picture_begin(d);
    gv_cgmw_beg_pic_body(d->writer);
}

// A one-point MARKER drawn with whatever marker type, size and colour were last written.
void marker_slot(int x, int y)
{
    GvCgmwPoint p = {float(x), float(y)};
    gv_cgmw_marker(cur->writer, 1, &p);
}

// Draws the pixel as a size-1 marker and then writes the canvas's own type and size back, so later
// markers are unchanged. The colour argument is not used; the marker colour set by fg_color_slot
// applies. For example, with marker_size 3 and type 0 it writes MARKER_TYPE 1, MARKER_SIZE 1, the
// marker, MARKER_SIZE 3 and MARKER_TYPE marker_value(0) = 2.
void pixel_slot(int x, int y, GvColor)
{
    const GvCanvasRec *c = cur->canvas;
    GvCgmWriter *w = cur->writer;
    bool dot = marker_is_dot(c->marker_type);
    if (!dot) gv_cgmw_marker_type(w, 1);
    if (c->marker_size != 1) gv_cgmw_marker_size(w, 1.0);
    marker_slot(x, y);
    if (c->marker_size != 1) gv_cgmw_marker_size(w, c->marker_size);
    if (!dot) gv_cgmw_marker_type(w, marker_value(c->marker_type));
}

// Both endpoints extend the drawing box before the two-point LINE is written.
void line_slot(int x1, int y1, int x2, int y2)
{
    GvCgmwPoint p[2] = {{float(x1), float(y1)}, {float(x2), float(y2)}};
    gv_cgmdrv_box_extend(cur, x1, y1);
    gv_cgmdrv_box_extend(cur, x2, y2);
    gv_cgmw_line(cur->writer, 2, p);
}

// Mode 0 writes a polygon, mode 1 an open polyline and mode 2 a closed polyline. A negative count
// or any other mode writes nothing. One extra point is allocated so mode 2 can repeat the first
// point: n = 3 gives a LINE through p0, p1, p2, p0. If the allocation fails the call is dropped
// without writing anything.
void vertices_slot(int mode, GvPoint *points, int n)
{
    if (n < 0 || mode < 0 || mode > 2) return;
    std::vector<GvCgmwPoint> p;
    try {
        p.resize(size_t(n) + 1);
    } catch (const std::bad_alloc &) {
        return;
    }
    for (int i = 0; i < n; i++) {
        p[i] = {float(points[i].x), float(points[i].y)};
        gv_cgmdrv_box_extend(cur, points[i].x, points[i].y);
    }
    if (mode == 0) {
        gv_cgmw_polygon(cur->writer, n, p.data());
    } else if (mode == 1) {
        gv_cgmw_line(cur->writer, n, p.data());
    } else {
        if (n > 0) p[n] = p[0];
        gv_cgmw_line(cur->writer, n > 0 ? n + 1 : 0, p.data());
    }
}

// Extends the box by all four corners of the rectangle spanned by (x1, y1) and (x2, y2).
void corners_extend(double x1, double y1, double x2, double y2)
{
    gv_cgmdrv_box_extend(cur, x1, y1);
    gv_cgmdrv_box_extend(cur, x2, y1);
    gv_cgmdrv_box_extend(cur, x1, y2);
    gv_cgmdrv_box_extend(cur, x2, y2);
}

// Arguments arrive as xmin, xmax, ymin, ymax. The writer takes the corner points (xmin, ymin) and
// (xmax, ymax).
void box_slot(int xmin, int xmax, int ymin, int ymax)
{
    corners_extend(xmin, ymin, xmax, ymax);
    gv_cgmw_rect(cur->writer, xmin, ymin, xmax, ymax);
}

// An outline: the RECT is written with interior style 0, and then the style derived from the
// canvas's fill_style is written back.
void rect_slot(int xmin, int xmax, int ymin, int ymax)
{
    gv_cgmw_int_style(cur->writer, 0);
    box_slot(xmin, xmax, ymin, ymax);
    gv_cgmw_int_style(cur->writer, fill_value(cur->canvas->fill_style));
}

// An arc of the ellipse inscribed in w x h about the centre, by conjugate diameters and the
// start and end vectors.
void arc_write(int xc, int yc, int w, int h, double a1, double a2, bool sector)
{
    const double rad = gv_radians_per_degree;
    // These are the half-axes. The bounding box of the whole ellipse extends the drawing box, even
    // when only part of the arc is drawn.
    double hw = w / 2.0, hh = h / 2.0;
    corners_extend(xc - hw, yc - hh, xc + hw, yc + hh);
    // The start and end vectors are relative to the centre and scaled per axis, so they end on the
    // ellipse. Angles are in degrees: with w = 100, h = 50 and a1 = 90, s is about (0, 25).
    double s[2] = {hw * std::cos(a1 * rad), hh * std::sin(a1 * rad)};
    double e[2] = {hw * std::cos(a2 * rad), hh * std::sin(a2 * rad)};
    if (sector)
        gv_cgmw_ellip_arc_close(cur->writer, xc, yc, xc + hw, yc, xc, yc + hh, s[0], s[1], e[0],
                                e[1], 0);
    else
        gv_cgmw_ellip_arc(cur->writer, xc, yc, xc + hw, yc, xc, yc + hh, s[0], s[1], e[0], e[1]);
}

void arc_slot(int xc, int yc, int w, int h, double a1, double a2)
{
    arc_write(xc, yc, w, h, a1, a2, false);
}
void sector_slot(int xc, int yc, int w, int h, double a1, double a2)
{
    arc_write(xc, yc, w, h, a1, a2, true);
}

// The text's box at the reference point by the canvas's alignment code.
void text_box(int x, int y, double w, double h, int align)
{
    double x1, x2, y1, y2;
    // Each case places the w by h box around (x, y) for one alignment code. For example, code 3
    // with w = 40 and h = 10 at (100, 200) spans 100 to 140 and 195 to 205. Unknown codes leave
    // the drawing box unchanged.
    switch (align) {
    case 0: x1 = x - w / 2, x2 = x + w / 2, y1 = y - h, y2 = y; break;
    case 1: x1 = x - w / 2, x2 = x + w / 2, y1 = y, y2 = y + h; break;
    case 2: x1 = x - w, x2 = x, y1 = y - h / 2, y2 = y + h / 2; break;
    case 3: x1 = x, x2 = x + w, y1 = y - h / 2, y2 = y + h / 2; break;
    case 4: x1 = x - w, x2 = x, y1 = y - h, y2 = y; break;
    case 5: x1 = x, x2 = x + w, y1 = y - h, y2 = y; break;
    case 6: case 11: x1 = x - w, x2 = x, y1 = y, y2 = y + h; break;
    case 7: case 9: x1 = x, x2 = x + w, y1 = y, y2 = y + h; break;
    case 8: x1 = x - w / 2, x2 = x + w / 2, y1 = y - h / 2, y2 = y + h / 2; break;
    case 10: x1 = x - w / 2, x2 = x + w / 2, y1 = y, y2 = y + h; break;
    default: return;
    }
    gv_cgmdrv_box_extend(cur, x1, y1);
    gv_cgmdrv_box_extend(cur, x2, y2);
}

// The text is written first. The box is then measured with gv_text_extent_get and placed by the
// canvas's alignment code, not by the values written through align_h and align_v.
void text_slot(int x, int y, const char *text)
{
    gv_cgmw_text(cur->writer, 1, x, y, text);
    int w = 0, h = 0;
    gv_text_extent_get(text, &w, &h);
    text_box(x, y, w, h, cur->canvas->text_align);
}

// One cell array of nx x ny colours, first row the image's top row of the region.
template <typename Colour>
void cells_write(int x, int y, int w, int h, int xmin, int xmax, int ymin, int ymax,
                 Colour colour_at)
{
    // The region is inclusive: xmin 10 and xmax 19 give nx = 10.
    int nx = xmax - xmin + 1, ny = ymax - ymin + 1;
    // When gv_cell_count reports a negative count for nx by ny, nothing is written.
    if (gv_cell_count(nx, ny) < 0) return;
    std::vector<GvCgmColr> cells;
    try {
        cells.resize(size_t(nx) * size_t(ny));
    } catch (const std::bad_alloc &) {
        return;
    }
    // Cell row i reads image row ymax - i, so the first row written is the top of the region.
    for (int i = 0; i < ny; i++)
        for (int j = 0; j < nx; j++) cells[size_t(i) * nx + j] = colour_at(xmin + j, ymax - i);
    // P, Q and R are three corners of the target rectangle. Only P and Q, which are opposite
    // corners, extend the box.
    GvCgmwPoint p = {float(x), float(y + h)}, q = {float(x + w), float(y)},
               r = {float(x + w), float(y + h)};
    gv_cgmdrv_box_extend(cur, p.x, p.y);
    gv_cgmdrv_box_extend(cur, q.x, q.y);
    gv_cgmw_cell_array(cur->writer, &p, &q, &r, nx, ny, 8, cells.data());
}

// The three colour channels are separate planes indexed by row * iw + col. Each byte is scaled to
// 0 to 1, so 255 becomes 1.0 and 128 becomes about 0.502. The image-height argument is not used.
void rgb_slot(int iw, int, const unsigned char *red, const unsigned char *green,
              const unsigned char *blue, int x, int y, int w, int h, int xmin, int xmax,
              int ymin, int ymax)
{
    cells_write(x, y, w, h, xmin, xmax, ymin, ymax, [&](int col, int row) {
        size_t k = size_t(row) * iw + col;
        return GvCgmColr{0, {red[k] / 255.0, green[k] / 255.0, blue[k] / 255.0}};
    });
}

// Each index byte selects an entry of colors, which gv_cgmdrv_colr then converts.
void map_slot(int iw, int, const unsigned char *index, const GvColor *colors, int x, int y,
              int w, int h, int xmin, int xmax, int ymin, int ymax)
{
    cells_write(x, y, w, h, xmin, xmax, ymin, ymax, [&](int col, int row) {
        return gv_cgmdrv_colr(colors[index[size_t(row) * iw + col]]);
    });
}

// Mode 2 only reports the canvas's current mode and writes nothing. Other modes write CLIP. Mode 1
// also sends the canvas's rectangle again, because clip_rect_slot writes CLIP_RECT only while the
// mode is 1.
int clip_mode_slot(int mode)
{
    if (mode == 2) return cur->canvas->clip_mode;
    gv_cgmw_clip(cur->writer, mode);
    if (mode == 1) {
        const GvCanvasRec *c = cur->canvas;
        gv_cgmw_clip_rect(cur->writer, c->clip_xmin, c->clip_ymin, c->clip_xmax, c->clip_ymax);
    }
    return mode;
}

// CLIP_RECT is written only while clipping is on. Every rectangle, written or not, is added to the
// union kept in the record. For example, (0, 100, 0, 50) followed by (50, 200, -10, 20) gives 0 to
// 200 by -10 to 50.
void clip_rect_slot(int *xmin, int *xmax, int *ymin, int *ymax)
{
    GvCgmDriverData *d = cur;
    if (d->canvas->clip_mode == 1) gv_cgmw_clip_rect(d->writer, *xmin, *ymin, *xmax, *ymax);
    if (d->clip_empty) {
        d->clip_xmin = float(*xmin), d->clip_xmax = float(*xmax);
        d->clip_ymin = float(*ymin), d->clip_ymax = float(*ymax);
        d->clip_empty = 0;
        return;
    }
    d->clip_xmin = std::fmin(d->clip_xmin, float(*xmin));
    d->clip_xmax = std::fmax(d->clip_xmax, float(*xmax));
    d->clip_ymin = std::fmin(d->clip_ymin, float(*ymin));
    d->clip_ymax = std::fmax(d->clip_ymax, float(*ymax));
}

int bg_opacity_slot(int value)
{
    // Any value other than 1 is written as 0.
    gv_cgmw_transparency(cur->writer, value == 1 ? 1 : 0);
    return value;
}

int marker_type_slot(int type)
{
    gv_cgmw_marker_type(cur->writer, marker_value(type));
    return type;
}

int marker_size_slot(int size)
{
    gv_cgmw_marker_size(cur->writer, size);
    return size;
}

int line_type_slot(int type)
{
    // The canvas counts line types from 0 and the element counts from 1, so type 0 is written as
    // 1.
    gv_cgmw_line_type(cur->writer, type + 1);
    return type;
}

int line_width_slot(int width)
{
    gv_cgmw_line_width(cur->writer, width);
    return width;
}

int fill_style_slot(int style)
{
    int value = fill_value(style);
    gv_cgmw_int_style(cur->writer, value);
    // The mapped value is returned, so the caller receives the style that was written.
    return value;
}

int hatch_slot(int style)
{
    // Codes 0 to 5 are mapped and others pass unchanged. Interior style 3 is then selected so the
    // hatch takes effect immediately.
    gv_cgmw_hatch_index(cur->writer, map(hatch_map, 6, style, style));
    gv_cgmw_int_style(cur->writer, 3);
    return style;
}

// A pattern table of the next index, selected as the pattern interior.
template <typename Colour>
void pattern_write(int w, int h, Colour colour_at)
{
    int n = gv_cell_count(w, h);
    if (n < 0) return;
    std::vector<GvCgmColr> cells;
    try {
        cells.resize(size_t(n));
    } catch (const std::bad_alloc &) {
        return;
    }
    // Cells are filled in the order colour_at(0) to colour_at(n - 1).
    for (int i = 0; i < n; i++) cells[i] = colour_at(i);
    GvCgmDriverData *d = cur;
    // Each call defines a new PAT_TABLE at next_pattern and selects it. The index is then
    // incremented, so a later pattern cannot overwrite this table.
    gv_cgmw_pat_table(d->writer, d->next_pattern, w, h, 8, cells.data());
    gv_cgmw_pat_index(d->writer, d->next_pattern);
    d->next_pattern++;
    gv_cgmw_int_style(d->writer, 2);
}

void stipple_slot(int w, int h, const unsigned char *cells)
{
    // Nonzero cells take the foreground colour and zero cells the background colour, both read
    // from the canvas at the time of the call.
    GvCgmColr fg = gv_cgmdrv_colr(cur->canvas->fg_color), bg = gv_cgmdrv_colr(cur->canvas->bg_color);
    pattern_write(w, h, [&](int i) { return cells[i] ? fg : bg; });
}

void pattern_slot(int w, int h, const GvColor *colours)
{
    pattern_write(w, h, [&](int i) { return gv_cgmdrv_colr(colours[i]); });
}

void font_slot(int *face, int *style, int *size)
{
    GvCgmWriter *w = cur->writer;
    // A negative size is used directly as the character height. A positive size is rounded after
    // dividing by 2.84 and then multiplied by xres: size 28 with xres 1 gives floor(9.86 + 0.5) =
    // 10.
    double height = *size < 0 ? -double(*size)
                              : std::floor(*size / 2.84 + 0.5) * cur->canvas->xres;
    gv_cgmw_char_height(w, height);
    // Faces and styles without a font-list name keep the previous font.
    if (*face >= 0 && *face <= 3 && *style >= 0 && *style <= 3)
        gv_cgmw_text_font_index(w, *face + 4 * *style + 1);
    // Face 0 is reported back to the caller as face 1.
    if (*face == 0) *face = 1;
}

int text_align_slot(int align)
{
    // The horizontal and vertical values come from align_h and align_v, and unknown codes give 0
    // and 0. The continuous alignment is always 0.0, 0.0.
    gv_cgmw_text_align(cur->writer, map(align_h, 12, align, 0), map(align_v, 12, align, 0), 0.0,
                       0.0);
    return align;
}

GvColor bg_color_slot(GvColor colour)
{
    GvCgmColr c = gv_cgmdrv_colr(colour);
    gv_cgmw_back_colr(cur->writer, c.rgb[0], c.rgb[1], c.rgb[2]);
    // The colour is also stored on the canvas, because stipple_slot reads bg_color from there.
    cur->canvas->bg_color = colour;
    return colour;
}

GvColor fg_color_slot(GvColor colour)
{
    GvCgmColr c = gv_cgmdrv_colr(colour);
    GvCgmWriter *w = cur->writer;
    // One foreground colour sets the marker, text, fill and line colours.
    gv_cgmw_marker_colr(w, &c);
    gv_cgmw_text_colr(w, &c);
    gv_cgmw_fill_colr(w, &c);
    gv_cgmw_line_colr(w, &c);
    return colour;
}

int activate_slot(void *data)
{
    // data is the record that was registered with the canvas. All later slot calls act on this
    // record.
    cur = static_cast<GvCgmDriverData *>(data);
    return 0;
}

void deactivate_slot()
{
    // Flushing hands buffered bytes to the file when the canvas stops being current. A write
    // failure is recorded in the writer's error flag.
    if (cur) gv_cgmw_flush(cur->writer);
    cur = nullptr;
}

} // namespace

// Every slot reads cur, so the canvas must be activated through on_activate before any drawing
// call reaches these functions.
void gv_cgmdrv_init(GvCanvasRec *rec)
{
    GvSlots &s = rec->slots;
    s.flush = flush_slot;
    s.set_pixel = pixel_slot;
    s.draw_marker = marker_slot;
    s.draw_line = line_slot;
    s.draw_vertices = vertices_slot;
    s.draw_rect = rect_slot;
    s.fill_box = box_slot;
    s.draw_arc = arc_slot;
    s.fill_sector = sector_slot;
    s.draw_text = text_slot;
    s.draw_rgb_image = rgb_slot;
    s.draw_map_image = map_slot;
    s.set_clip_mode = clip_mode_slot;
    s.set_clip_rect = clip_rect_slot;
    s.set_bg_opacity = bg_opacity_slot;
    s.set_marker_type = marker_type_slot;
    s.set_marker_size = marker_size_slot;
    s.set_line_type = line_type_slot;
    s.set_line_width = line_width_slot;
    s.set_fill_style = fill_style_slot;
    s.set_hatch = hatch_slot;
    s.set_stipple = stipple_slot;
    s.set_pattern = pattern_slot;
    s.set_font = font_slot;
    s.set_text_align = text_align_slot;
    s.set_bg_color = bg_color_slot;
    s.set_fg_color = fg_color_slot;
    s.release = gv_cgmdrv_kill;
    s.on_activate = activate_slot;
    s.on_deactivate = deactivate_slot;
}
