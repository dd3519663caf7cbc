// Drawing of the matrix straight onto its canvas window: corner, line and column titles as
// raised or sunken boxes, cells with their colours, fonts and alignment, the grid, the drop-down
// and focus marks, and the empty areas. Positions come top-down from the geometry and are turned
// into the drawing library's bottom-up y here.
#include "zan/controls/zan_matrix.h"

#include "zan/controls/zan_matrix_names.h"
#include "zan/controls/zan_matrix_ops.h"
#include "zan/zan_attr.h"
#include "zan/zan_element.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Makes the matrix's canvas the active one for a drawing operation and the one before active
// again afterwards.
struct ZanMatrixCanvasScope {
    GvCanvasHandle kept;
    GvCanvasHandle canvas;
    explicit ZanMatrixCanvasScope(ZanMatrixData *data) : kept(gv_canvas_active_get()), canvas(data->canvas) {
        gv_canvas_activate(canvas);
    }
    ~ZanMatrixCanvasScope() {
        // A null previous canvas, or one that is already the matrix canvas, is left alone. Nested
        // scopes, such as block_draw opening the title draws, therefore never switch canvases
        // partway through drawing.
        if (kept && kept != canvas) gv_canvas_activate(kept);
    }
};

// Fixed edge colours for the raised and sunken title boxes. Grey also marks greyed text, and black
// is the fallback colour for title text.
const GvColor zan_matrix_grey = 0x666666, zan_matrix_white = 0xFFFFFF, zan_matrix_black = 0;

// Builds a per-cell environment key from the family, the line and the column, joined by a colon.
// Family "BGCOLOR", l 2, c 3 gives "BGCOLOR2:3".
std::string zan_matrix_name(const char *family, int l, int c) {
    return std::string(family) + std::to_string(l) + ":" + std::to_string(c);
}
// A key that covers a whole line, so family "BGCOLOR" and l 2 give "BGCOLOR2:*".
std::string zan_matrix_line_name(const char *family, int l) {
    return std::string(family) + std::to_string(l) + ":*";
}
// A key that covers a whole column, so family "BGCOLOR" and c 3 give "BGCOLOR*:3".
std::string zan_matrix_column_name(const char *family, int c) {
    return std::string(family) + "*:" + std::to_string(c);
}

// A null text, or one that zan_color_parse rejects, yields the fallback instead of a colour.
GvColor zan_matrix_color_of(const char *text, GvColor fallback) {
    unsigned char r, g, b;
    if (!text || !zan_color_parse(text, &r, &g, &b)) return fallback;
    return gv_color_encode(r, g, b);
}

// Scales each channel by factor and truncates the result. With the mark factor 0.8, a channel of
// 200 becomes 160.
GvColor zan_matrix_factor_apply(GvColor color, float factor) {
    unsigned char r, g, b;
    gv_color_decode(color, &r, &g, &b);
    return gv_color_encode((unsigned char)(r * factor), (unsigned char)(g * factor),
                           (unsigned char)(b * factor));
}

// Falls back to a fixed grey text when the dialog has no BGCOLOR, so the result is never a null
// pointer.
const char *zan_matrix_dialog_bg_text(ZanElement *matrix) {
    const char *text = zan_attr_get(zan_element_dialog_get(matrix), "BGCOLOR");
    return text ? text : "128 128 128";
}

GvColor zan_matrix_frame_color(ZanElement *matrix) {
    return zan_matrix_color_of(zan_attr_get(matrix, "FRAMECOLOR"), 0x646464);
}

// 1-based (l, c) are the numbers of titles and cells; within the counts (0 the titles)?
bool zan_matrix_numbers_valid(ZanMatrixData *data, int l, int c) {
    // l may equal lines.count and c may equal columns.count, because numbering starts at 1. (0, 0)
    // is the corner.
    return l >= 0 && c >= 0 && l <= data->lines.count && c <= data->columns.count;
}

// Maps the 1-based title number onto the 0-based mark counters. The corner and out-of-range
// numbers are never marked.
bool zan_matrix_title_marked(ZanMatrixData *data, int l, int c) {
    if (l == 0 && c > 0 && c <= data->columns.count) return data->columns.mark_counters[c - 1];
    if (c == 0 && l > 0 && l <= data->lines.count) return data->lines.mark_counters[l - 1];
    return false;
}

// Titles look only at their exact cell key, with no line-wide or column-wide value. When that key
// is missing, the dialog background applies.
const char *zan_matrix_title_bg_text(ZanElement *matrix, int l, int c) {
    const char *own = zan_env_get(matrix, zan_matrix_name("BGCOLOR", l, c).c_str());
    return own ? own : zan_matrix_dialog_bg_text(matrix);
}

// A marked title's background is darkened by the mark factor. 0x808080 is used only when the text
// does not parse.
GvColor zan_matrix_title_bg_select(ZanElement *matrix, ZanMatrixData *data, int l, int c) {
    GvColor color = zan_matrix_color_of(zan_matrix_title_bg_text(matrix, l, c), 0x808080);
    return zan_matrix_title_marked(data, l, c)
               ? zan_matrix_factor_apply(color, zan_matrix_mark_factor_get(matrix))
               : color;
}

// The first of the cell's, its line's and its column's own or inherited values.
const char *zan_matrix_cell_own(ZanElement *matrix, const char *family, int l, int c) {
    // For l 2 and c 3, the keys tried in order are FAMILY2:3, FAMILY2:*, FAMILY*:3, so a value for
    // the exact cell beats one for its line.
    for (const std::string &name : {zan_matrix_name(family, l, c), zan_matrix_line_name(family, l),
                                    zan_matrix_column_name(family, c)})
        if (const char *value = zan_env_get(matrix, name.c_str())) return value;
    return nullptr;
}

// When no cell, line or column value exists, the matrix-wide attribute of the same family applies.
// That attribute may also be null.
const char *zan_matrix_cell_color_text(ZanElement *matrix, const char *family, int l, int c) {
    const char *own = zan_matrix_cell_own(matrix, family, l, c);
    return own ? own : zan_attr_get(matrix, family);
}

// Top-down rectangles and lines, both ends included, on the active canvas.
void zan_matrix_box(ZanMatrixData *data, int x1, int x2, int y1, int y2, GvColor color) {
    gv_fg_color_set(color);
    // Mirrors y around height_1, so with height_1 at 99 a top-down row 10 becomes 89. The min and
    // max let callers pass the corners in either order.
    gv_box_fill(std::min(x1, x2), std::max(x1, x2), data->height_1 - std::max(y1, y2),
                data->height_1 - std::min(y1, y2));
}

void zan_matrix_line(ZanMatrixData *data, int x1, int y1, int x2, int y2, GvColor color) {
    gv_fg_color_set(color);
    gv_line_draw(x1, data->height_1 - y1, x2, data->height_1 - y2);
}

// Unlike box and line, this draws in the foreground colour already set by the caller.
void zan_matrix_outline(ZanMatrixData *data, int x1, int x2, int y1, int y2) {
    gv_rect_draw(std::min(x1, x2), std::max(x1, x2), data->height_1 - std::max(y1, y2),
                 data->height_1 - std::min(y1, y2));
}

// Raised: light left and top edges, dark right and bottom; sunken the other way round and one
// pixel shorter.
void zan_matrix_title_box_draw(ZanElement *matrix, ZanMatrixData *data, int x, int y, int w, int h,
                               int l, int c, bool sunken) {
    // A box too small to hold both edges is not drawn at all.
    if (w < 2 || h < 2) return;
    // R and B are the last column and row inside the box. A sunken box ends one row higher: y 0
    // with h 20 gives B 19 when raised and 18 when sunken.
    int R = x + w - 1, B = sunken ? y + h - 2 : y + h - 1;
    GvColor lower = sunken ? zan_matrix_white : zan_matrix_grey;
    GvColor upper = sunken ? zan_matrix_grey : zan_matrix_white;
    // The dark edges are drawn first, so the light top and left lines overwrite the shared corner
    // pixels (x, B) and (R, y).
    zan_matrix_line(data, R, y, R, B, lower);
    zan_matrix_line(data, x, B, R, B, lower);
    zan_matrix_line(data, x, y, x, B, upper);
    zan_matrix_line(data, x, y, R, y, upper);
    // The fill keeps clear of the one-pixel edges. It is skipped when no interior is left between
    // them.
    if (R - 1 >= x + 1 && B - 1 >= y + 1)
        zan_matrix_box(data, x + 1, R - 1, y + 1, B - 1, zan_matrix_title_bg_select(matrix, data, l, c));
}

// TITLE uses the title background inset inside the box edges. MARKED is a cell whose colours are
// scaled by the mark factor.
enum { ZAN_MATRIX_KIND_TITLE = 0, ZAN_MATRIX_KIND_CELL = 1, ZAN_MATRIX_KIND_MARKED = 2 };
enum { ZAN_MATRIX_ALIGN_LEFT, ZAN_MATRIX_ALIGN_CENTRE, ZAN_MATRIX_ALIGN_RIGHT };

// Reads ALIGNMENTn for column n, where 0 is the line-title column. The default is left for titles
// and centred for cells, and any unrecognised text means right alignment.
int zan_matrix_column_alignment_get(ZanElement *matrix, int c) {
    const char *value = zan_attr_get(matrix, ("ALIGNMENT" + std::to_string(c)).c_str());
    if (!value) value = c == 0 ? "ALEFT" : "ACENTER";
    if (strcmp(value, "ALEFT") == 0) return ZAN_MATRIX_ALIGN_LEFT;
    if (strcmp(value, "ACENTER") == 0) return ZAN_MATRIX_ALIGN_CENTRE;
    return ZAN_MATRIX_ALIGN_RIGHT;
}

// Text is greyed when its line or column is flagged inactive, or when the whole matrix has ACTIVE
// NO or OFF. For a title, the number 0 skips the check on that axis.
bool zan_matrix_greyed(ZanElement *matrix, ZanMatrixData *data, int l, int c) {
    if (l > 0 && l <= data->lines.count && data->lines.inactive[l - 1]) return true;
    if (c > 0 && c <= data->columns.count && data->columns.inactive[c - 1]) return true;
    const char *active = zan_attr_get(matrix, "ACTIVE");
    return zan_text_is(active, "NO") || zan_text_is(active, "OFF");
}

// One title or cell box from x1 to x2 and y1 to y2 (top-down), its text clipped at xe.
void zan_matrix_cell_box_draw(ZanElement *matrix, ZanMatrixData *data, int x1, int x2, int y1,
                              int y2, const char *text, int alignment, int xe, int kind, int l,
                              int c) {
    // Setting and then restoring the colour reads the foreground colour in effect, so it can be
    // put back at the end.
    GvColor before = gv_fg_color_set(0);
    gv_fg_color_set(before);
    // Titles fill only inside the 2-pixel box edge and up to xe. Cells fill from x1 to x2 - 1.
    if (kind == ZAN_MATRIX_KIND_TITLE)
        zan_matrix_box(data, x1 + 2, xe - 2, y1 + 2, y2 - 2, zan_matrix_title_bg_select(matrix, data, l, c));
    else
        zan_matrix_box(data, x1, x2 - 1, y1, y2,
                       zan_matrix_cell_bg_select(matrix, l, c, kind == ZAN_MATRIX_KIND_MARKED));
    // Text needs room for a 4-pixel margin on each side, so narrower boxes get only their
    // background.
    if (text && *text && xe - 4 >= x1 + 4) {
        // The clip rectangle is given in bottom-up y and stops the text at xe, the shown edge of a
        // cut-off column, and inside the margins.
        gv_clip_rect_set(x1 + 4, xe - 4, data->height_1 - y2, data->height_1 - y1);
        gv_clip_mode_set(1);
        GvColor color;
        // Greying takes precedence over a title's own FGCOLOR, which takes precedence over the
        // cell colour chain.
        if (zan_matrix_greyed(matrix, data, l, c))
            color = zan_matrix_grey;
        else if (kind == ZAN_MATRIX_KIND_TITLE)
            color = zan_matrix_color_of(zan_env_get(matrix, zan_matrix_name("FGCOLOR", l, c).c_str()),
                                        zan_matrix_black);
        else
            color = zan_matrix_cell_fg_select(matrix, l, c, kind == ZAN_MATRIX_KIND_MARKED);
        // A cell, line or column FONT is applied only for this text. The matrix FONT is set again
        // afterwards.
        const char *font = zan_matrix_cell_own(matrix, "FONT", l, c);
        if (font) gv_font_desc_set(font);
        int max_width, ch, ascent, descent;
        gv_font_metrics_get(&max_width, &ch, &ascent, &descent);
        int n = 1 + (int)std::count(text, text + strlen(text), '\n');
        // The block height is ch per text line plus 3 pixels between lines, so 3 lines with ch 13
        // give 45.
        int height = n * ch + 3 * (n - 1);
        // m is the rounded vertical middle of the box, and y is the baseline position of the first
        // line. With y1 0, y2 40 and three lines of ch 13, m is 20 and y is 20 - 22 + 6 = 4.
        int m = (int)((y1 + y2) / 2.0 + 0.5);
        int y = n == 1 ? m : m - height / 2 + ch / 2;
        int x = alignment == ZAN_MATRIX_ALIGN_CENTRE ? (x1 + x2) / 2
                : alignment == ZAN_MATRIX_ALIGN_LEFT ? x1 + 4
                                                      : x2 - 4;
        gv_text_align_set(alignment == ZAN_MATRIX_ALIGN_CENTRE ? 8
                          : alignment == ZAN_MATRIX_ALIGN_LEFT ? 3
                                                                : 2);
        gv_bg_opacity_set(1);
        gv_fg_color_set(color);
        // Each piece is drawn ch + 3 pixels below the previous one, matching the height computed
        // above. The newline bytes themselves are never passed to the library.
        for (const char *line = text;; y += ch + 3) {
            const char *end = strchr(line, '\n');
            std::string piece(line, end ? end - line : strlen(line));
            gv_text_draw(x, data->height_1 - y, piece.c_str());
            if (!end) break;
            line = end + 1;
        }
        if (font) gv_font_desc_set(zan_attr_get(matrix, "FONT"));
        gv_clip_mode_set(0);
    }
    // Cells get the caller's foreground colour back. Titles keep the last colour set here.
    if (kind != ZAN_MATRIX_KIND_TITLE) gv_fg_color_set(before);
}

// The widest text line of a text on the active canvas.
int zan_matrix_text_width(const char *text) {
    // Measures with the canvas's current font. text must not be null, which is why column titles
    // check it before calling.
    int widest = 0;
    for (const char *line = text; line;) {
        const char *end = strchr(line, '\n');
        std::string piece(line, end ? end - line : strlen(line));
        int w = 0, h = 0;
        gv_text_extent_get(piece.c_str(), &w, &h);
        widest = std::max(widest, w);
        line = end ? end + 1 : nullptr;
    }
    return widest;
}

// The last visible item may be cut off at the canvas edge. Its drawn size is then
// last_visible_part when that is smaller, so size 80 with part 30 gives 30.
int zan_matrix_shown_size(const ZanMatrixAxis &axis, int i) {
    return i == axis.last_visible ? std::min(axis.last_visible_part, axis.sizes[i]) : axis.sizes[i];
}

// The top-down offset of item i is the title band plus the sizes of the visible items before it.
// Items scrolled off before first_visible are not counted.
int zan_matrix_start_of(const ZanMatrixAxis &axis, int i) {
    int start = axis.title_size;
    for (int j = axis.first_visible; j < i; ++j) start += axis.sizes[j];
    return start;
}

// Clamps [a, b] to the visible items; false when nothing is left.
bool zan_matrix_visible_clamp(const ZanMatrixAxis &axis, int *a, int *b) {
    // An empty axis yields nothing even if last_visible holds a value.
    if (axis.count <= 0) return false;
    *a = std::max(*a, axis.first_visible);
    *b = std::min(*b, axis.last_visible);
    return *a <= *b;
}

// There is one buffer per slot: 0 for BGCOLOR and other families, 1 for FGCOLOR, 2 for FONT. A
// returned pointer stays valid until the next query that uses the same slot.
std::string zan_matrix_effective_text[3];

} // namespace

// ---- Colours ---------------------------------------------------------------------------------

float zan_matrix_mark_factor_get(ZanElement *matrix) {
    // Any MARK_MODE other than NO darkens marked colours to 80 percent. When MARK_MODE is unset,
    // marked colours keep their full value.
    const char *mode = zan_attr_get(matrix, "MARK_MODE");
    return mode && strcmp(mode, "NO") != 0 ? 0.8f : 1.0f;
}

// The cell background comes from the cell, line, column and matrix chain. Marked cells are scaled
// by the mark factor.
GvColor zan_matrix_cell_bg_select(ZanElement *matrix, int l, int c, int marked) {
    GvColor color = zan_matrix_color_of(zan_matrix_cell_color_text(matrix, "BGCOLOR", l, c), 0xFFFFFF);
    return marked ? zan_matrix_factor_apply(color, zan_matrix_mark_factor_get(matrix)) : color;
}

GvColor zan_matrix_cell_fg_select(ZanElement *matrix, int l, int c, int marked) {
    GvColor color = zan_matrix_color_of(zan_matrix_cell_color_text(matrix, "FGCOLOR", l, c), 0);
    return marked ? zan_matrix_factor_apply(color, zan_matrix_mark_factor_get(matrix)) : color;
}

// Gives the colour or font that a title or cell actually draws with, resolved by the same lookups
// as the drawing code, and copies it into a static slot.
const char *zan_matrix_cell_effective_get(ZanElement *matrix, const char *family, int l, int c) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data || !zan_matrix_numbers_valid(data, l, c)) return nullptr;
    const char *value;
    bool title = l == 0 || c == 0;
    // Fonts come only from the cell, line or column, with no matrix-wide fallback, even for
    // titles.
    if (strcmp(family, "FONT") == 0)
        value = zan_matrix_cell_own(matrix, family, l, c);
    else if (title && strcmp(family, "BGCOLOR") == 0)
        value = zan_matrix_title_bg_text(matrix, l, c);
    else if (title)
        value = zan_env_get(matrix, zan_matrix_name("FGCOLOR", l, c).c_str());
    else
        value = zan_matrix_cell_color_text(matrix, family, l, c);
    if (title && !value && strcmp(family, "FGCOLOR") == 0) value = "0 0 0";
    if (!value) return nullptr;
    int slot = strcmp(family, "FONT") == 0 ? 2 : strcmp(family, "FGCOLOR") == 0 ? 1 : 0;
    zan_matrix_effective_text[slot] = value;
    return zan_matrix_effective_text[slot].c_str();
}

// The callback is consulted only when DROPCHECK_CB exists. The 0-based line and column are passed
// as 1-based numbers, and a result of -2 means a drop mark is shown.
int zan_matrix_dropcheck(ZanElement *matrix, int line, int column) {
    if (!zan_ctl_function_get(matrix, "DROPCHECK_CB")) return 0;
    return zan_ctl_call<ZanMatrixCellFn>(matrix, "DROPCHECK_CB", line + 1, column + 1) == -2;
}

// ---- Titles ----------------------------------------------------------------------------------

int zan_matrix_line_titles_draw(ZanElement *matrix, int l1, int l2) {
    // Returns the top-down y just below the last line title drawn, or 0 when nothing could be
    // drawn.
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data || !data->canvas || !zan_matrix_visible_clamp(data->lines, &l1, &l2)) return 0;
    ZanMatrixCanvasScope scope(data);
    // T is the width of the line-title column, which comes from the columns axis title size.
    int T = data->columns.title_size, y = zan_matrix_start_of(data->lines, l1);
    int alignment = zan_matrix_column_alignment_get(matrix, 0);
    GvColor frame = zan_matrix_frame_color(matrix);
    for (int l = l1; l <= l2; ++l) {
        int h = data->lines.sizes[l];
        // Lines of zero height are skipped without moving y.
        if (h <= 0) continue;
        if (T > 0) {
            // A marked line gets a sunken title box. Its text is taken as the (l, -1) value, and
            // the frame line on the last title pixel separates the titles from the cells.
            zan_matrix_title_box_draw(matrix, data, 0, y, T, h, l + 1, 0, data->lines.mark_counters[l]);
            zan_matrix_cell_box_draw(matrix, data, 0, T, y, y + h - 1,
                                     zan_matrix_cell_value_get(matrix, l, -1), alignment, T,
                                     ZAN_MATRIX_KIND_TITLE, l + 1, 0);
            zan_matrix_line(data, T - 1, y, T - 1, y + h - 1, frame);
        }
        y += h;
    }
    return y;
}

int zan_matrix_column_titles_draw(ZanElement *matrix, int c1, int c2) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data || !data->canvas || !zan_matrix_visible_clamp(data->columns, &c1, &c2)) return 0;
    ZanMatrixCanvasScope scope(data);
    int T = data->lines.title_size, x = zan_matrix_start_of(data->columns, c1);
    GvColor frame = zan_matrix_frame_color(matrix);
    for (int c = c1; c <= c2; ++c) {
        int w = zan_matrix_shown_size(data->columns, c);
        if (w <= 0) continue;
        if (T > 0) {
            zan_matrix_title_box_draw(matrix, data, x, 0, w, T, 0, c + 1, data->columns.mark_counters[c]);
            const char *text = zan_matrix_cell_value_get(matrix, -1, c);
            // A title wider than w - 7 is left-aligned so that its start stays visible when
            // clipped. For example, w 60 with a 58-pixel text gives left alignment.
            int alignment = text && zan_matrix_text_width(text) > w - 7 ? ZAN_MATRIX_ALIGN_LEFT
                                                                          : ZAN_MATRIX_ALIGN_CENTRE;
            // The box spans the full column width, while the text is clipped at x + w, the width
            // actually shown.
            zan_matrix_cell_box_draw(matrix, data, x, x + data->columns.sizes[c], 0, T - 1, text,
                                     alignment, x + w, ZAN_MATRIX_KIND_TITLE, 0, c + 1);
            zan_matrix_line(data, x, T - 1, x + w - 1, T - 1, frame);
        }
        x += w;
    }
    return x;
}

void zan_matrix_corner_draw(ZanElement *matrix) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data || !data->canvas) return;
    int Tw = data->columns.title_size, Th = data->lines.title_size;
    // No corner is drawn when the matrix has neither lines nor columns, or when either title band
    // is empty.
    if ((data->lines.count <= 0 && data->columns.count <= 0) || Tw <= 0 || Th <= 0) return;
    ZanMatrixCanvasScope scope(data);
    zan_matrix_title_box_draw(matrix, data, 0, 0, Tw, Th, 0, 0, false);
    zan_matrix_cell_box_draw(matrix, data, 0, Tw, 0, Th - 1, zan_matrix_cell_value_get(matrix, -1, -1),
                             ZAN_MATRIX_ALIGN_CENTRE, Tw, ZAN_MATRIX_KIND_TITLE, 0, 0);
}

// ---- Cells -----------------------------------------------------------------------------------

void zan_matrix_empty_area_clear(ZanElement *matrix, int x1, int x2, int y1, int y2) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data || !data->canvas) return;
    ZanMatrixCanvasScope scope(data);
    zan_matrix_box(data, x1, x2, y1, y2, zan_matrix_color_of(zan_matrix_dialog_bg_text(matrix), 0x808080));
}

// r, t and b are the top-down right edge, top and bottom of a cell. The button occupies r - 20 to
// r - 2, inset 2 pixels from top and bottom.
void zan_matrix_drop_mark_draw(ZanElement *matrix, int r, int t, int b) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data || !data->canvas) return;
    ZanMatrixCanvasScope scope(data);
    GvColor frame = zan_matrix_frame_color(matrix);
    zan_matrix_box(data, r - 20, r - 2, t + 2, b - 2, zan_matrix_title_bg_select(matrix, data, 0, 0));
    gv_fg_color_set(frame);
    zan_matrix_outline(data, r - 20, r - 2, t + 2, b - 2);
    // m is the middle of the inset box: t 0 and b 20 give 18 - 8 = 10. The triangle's apex at m +
    // 3 lies below its base at m - 1, so it points down.
    int m = (b - 2) - ((b - 2) - (t + 2)) / 2, H = data->height_1;
    gv_poly_begin(0);
    gv_poly_vertex(r - 11, H - (m + 3));
    gv_poly_vertex(r - 15, H - (m - 1));
    gv_poly_vertex(r - 7, H - (m - 1));
    gv_poly_end();
}

void zan_matrix_cells_draw(ZanElement *matrix, int l1, int c1, int l2, int c2) {
    // The value 3 sets both title bits, so the line and column titles of the range are redrawn
    // along with the cells.
    zan_matrix_block_draw(matrix, l1, c1, l2, c2, 3);
}

// Bit 1 of titles redraws the line titles and bit 2 the column titles, both for the clamped range.
void zan_matrix_block_draw(ZanElement *matrix, int l1, int c1, int l2, int c2, int titles) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data || !data->canvas) return;
    ZanMatrixAxis &lines = data->lines, &columns = data->columns;
    if (!zan_matrix_visible_clamp(lines, &l1, &l2) || !zan_matrix_visible_clamp(columns, &c1, &c2))
        return;
    ZanMatrixCanvasScope scope(data);
    if (titles & 1) zan_matrix_line_titles_draw(matrix, l1, l2);
    if (titles & 2) zan_matrix_column_titles_draw(matrix, c1, c2);
    int W = data->width_1, H = data->height_1;
    int x0 = zan_matrix_start_of(columns, c1), y0 = zan_matrix_start_of(lines, l1);
    int x9 = zan_matrix_start_of(columns, c2), w9 = zan_matrix_shown_size(columns, c2);
    int bottom = zan_matrix_start_of(lines, l2) + zan_matrix_shown_size(lines, l2);
    // When the last column is in range and ends left of the canvas width, the strip to its right
    // is cleared to the dialog background.
    if (c2 == columns.count - 1 && x9 + w9 < W) zan_matrix_empty_area_clear(matrix, x9 + w9, W, 0, H);
    // From the row after the last line's bottom grid line.
    if (l2 == lines.count - 1 && H >= bottom) zan_matrix_empty_area_clear(matrix, 0, W, bottom, H);
    GvColor frame = zan_matrix_frame_color(matrix);
    // The vertical grid line just left of the first column spans every line in the range.
    zan_matrix_line(data, x0 - 1, y0, x0 - 1, bottom - 1, frame);
    for (int c = c1; c <= c2; ++c) {
        int w = zan_matrix_shown_size(columns, c);
        if (w <= 0) continue;
        int alignment = zan_matrix_column_alignment_get(matrix, c + 1);
        // The horizontal grid line above the range in this column.
        zan_matrix_line(data, x0, y0 - 1, x0 + w - 1, y0 - 1, frame);
        int y = y0;
        for (int l = l1; l <= l2; ++l) {
            int h = lines.sizes[l];
            if (h <= 0) continue;
            // While an editor is open, the focused cell is left to the editor and only its grid
            // line is drawn.
            bool covered = data->editing && l == lines.focus_index && c == columns.focus_index;
            if (!covered) {
                const ZanMatrixCell *cell = zan_matrix_cell_get(data, l, c);
                bool marked = cell && cell->marked;
                // The box ends at y + h - 2, leaving the last row for the horizontal grid line
                // drawn below. The text is clipped at the shown width x0 + w.
                zan_matrix_cell_box_draw(matrix, data, x0, x0 + columns.sizes[c] - 1, y, y + h - 2,
                                         zan_matrix_cell_value_get(matrix, l, c), alignment, x0 + w,
                                         marked ? ZAN_MATRIX_KIND_MARKED : ZAN_MATRIX_KIND_CELL,
                                         l + 1, c + 1);
                if (zan_matrix_dropcheck(matrix, l, c))
                    zan_matrix_drop_mark_draw(matrix, x0 + w - 1, y, y + h - 2);
            }
            zan_matrix_line(data, x0, y + h - 1, x0 + w - 1, y + h - 1, frame);
            y += h;
        }
        // The vertical grid line on the column's last shown pixel.
        zan_matrix_line(data, x0 + w - 1, y0, x0 + w - 1, bottom - 1, frame);
        x0 += w;
    }
    gv_output_flush();
}

// ALL also draws the corner and clears the empty space, LINES skips the column titles, and COLUMNS
// skips the line titles.
void zan_matrix_draw(ZanElement *matrix, int axis) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data || !data->canvas) return;
    ZanMatrixCanvasScope scope(data);
    ZanMatrixAxis &lines = data->lines, &columns = data->columns;
    if (axis == ZAN_MATRIX_ALL) zan_matrix_corner_draw(matrix);
    if (axis != ZAN_MATRIX_LINES && columns.count > 0 && lines.title_size > 0)
        zan_matrix_column_titles_draw(matrix, columns.first_visible, columns.last_visible);
    if (axis != ZAN_MATRIX_COLUMNS && lines.count > 0 && columns.title_size > 0)
        zan_matrix_line_titles_draw(matrix, lines.first_visible, lines.last_visible);
    // cells_draw redraws the titles of the visible range once more together with the cells.
    if (lines.count > 0 && columns.count > 0)
        zan_matrix_cells_draw(matrix, lines.first_visible, columns.first_visible, lines.last_visible,
                              columns.last_visible);
    else if (axis == ZAN_MATRIX_ALL) // nothing but titles: the rest is empty
        zan_matrix_empty_area_clear(matrix, columns.count > 0 ? 0 : columns.title_size,
                                    data->width_1, lines.count > 0 ? 0 : lines.title_size, data->height_1);
    gv_output_flush();
}

// draw 1 paints two outlines in the text colour with a background-coloured ring between them. draw
// 0 paints both outlines in the background colour and then restores a drop mark the frame had
// covered.
void zan_matrix_focus_mark_draw(ZanElement *matrix, int line, int column, int draw) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    int x, y, w_1, h_1;
    if (!data || !data->canvas || !zan_matrix_cell_rect_get(matrix, line, column, &x, &y, &w_1, &h_1))
        return;
    ZanMatrixCanvasScope scope(data);
    // w_1 and h_1 plus one give w and h, so the outer outline ends at x + w - 2.
    int w = w_1 + 1, h = h_1 + 1;
    const ZanMatrixCell *cell = zan_matrix_cell_get(data, line, column);
    // The background ignores marking, while the frame uses the marked text colour when the cell is
    // marked.
    GvColor background = zan_matrix_cell_bg_select(matrix, line + 1, column + 1, 0);
    GvColor before = gv_fg_color_set(background);
    if (draw) {
        gv_fg_color_set(zan_matrix_cell_fg_select(matrix, line + 1, column + 1, cell && cell->marked));
        zan_matrix_outline(data, x, x + w - 2, y, y + h - 2);
        zan_matrix_outline(data, x + 2, x + w - 4, y + 2, y + h - 4);
        gv_fg_color_set(background);
        zan_matrix_outline(data, x + 1, x + w - 3, y + 1, y + h - 3);
        gv_fg_color_set(before);
    } else {
        zan_matrix_outline(data, x, x + w - 2, y, y + h - 2);
        zan_matrix_outline(data, x + 2, x + w - 4, y + 2, y + h - 4);
        gv_fg_color_set(before);
        if (zan_matrix_dropcheck(matrix, line, column))
            zan_matrix_drop_mark_draw(matrix, x + zan_matrix_shown_size(data->columns, column) - 1, y,
                                      y + h - 2);
    }
    gv_output_flush();
}

static void zan_matrix_focus_mark_if_focused(ZanElement *matrix, ZanMatrixData *data) {
    // The frame is drawn only when no editor is open, the matrix has focus and focus_visible
    // agrees.
    if (!data->editing && data->has_focus && zan_matrix_focus_visible(matrix))
        zan_matrix_focus_mark_draw(matrix, data->lines.focus_index, data->columns.focus_index, 1);
}

int zan_matrix_repaint(ZanElement *matrix, float, float) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data || !data->canvas) return -2;
    // Sizes and visible ranges are recomputed first, because all the offsets used by the drawing
    // depend on them.
    zan_matrix_canvas_size_update(matrix);
    zan_matrix_axis_last_visible_compute(matrix, ZAN_MATRIX_LINES);
    zan_matrix_axis_last_visible_compute(matrix, ZAN_MATRIX_COLUMNS);
    // The first repaint after this marker is set applies the matrix FONT to the canvas once and
    // clears the marker.
    if (zan_env_get(matrix, "_MATRIX_FIRST_TIME_")) {
        zan_env_set(matrix, "_MATRIX_FIRST_TIME_", nullptr);
        ZanMatrixCanvasScope scope(data);
        if (const char *font = zan_attr_get(matrix, "FONT")) gv_font_desc_set(font);
    }
    zan_matrix_scrollbars_update(matrix, ZAN_MATRIX_LINES);
    zan_matrix_scrollbars_update(matrix, ZAN_MATRIX_COLUMNS);
    zan_matrix_draw(matrix, ZAN_MATRIX_ALL);
    // After a full redraw, the editor gets its colours again, or else the focus frame is drawn. -2
    // is returned in every case.
    if (data->editing)
        zan_matrix_editor_colors_set(matrix);
    else
        zan_matrix_focus_mark_if_focused(matrix, data);
    return -2;
}

// ---- Attribute handlers ----------------------------------------------------------------------

void zan_matrix_redraw_set(ZanElement *matrix, const char *value) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data || !zan_matrix_drawable(matrix)) return;
    int a, b;
    char kind = value ? (char)(value[0] & ~0x20) : 0;
    bool range = (kind == 'L' || kind == 'C') && zan_matrix_name_scan(value + 1, "", "%d:%d", &a, &b);
    bool one = !range && (kind == 'L' || kind == 'C') && zan_matrix_name_scan(value + 1, "", "%d", &a, nullptr);
    if (one) b = a;
    // Numbers that name no line or column redraw nothing.
    if ((range || one) && (a < 1 || b < 1)) range = one = false, kind = 0, value = nullptr;
    if ((range || one) && kind == 'L')
        zan_matrix_cells_draw(matrix, a - 1, data->columns.first_visible, b - 1, data->columns.last_visible);
    else if (range || one)
        zan_matrix_cells_draw(matrix, data->lines.first_visible, a - 1, data->lines.last_visible, b - 1);
    else
        zan_matrix_draw(matrix, ZAN_MATRIX_ALL);
    // The redraw painted over the focus frame, so it is drawn again.
    zan_matrix_focus_mark_if_focused(matrix, data);
}

// n 0 is the line-title column, which only the line titles use. For any other n, the column is
// redrawn, and the focus is shown again when the column is visible.
void zan_matrix_alignment_set(ZanElement *matrix, int n) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data || n < 0 || n > data->columns.count || !zan_matrix_drawable(matrix)) return;
    if (n == 0) {
        zan_matrix_line_titles_draw(matrix, data->lines.first_visible, data->lines.last_visible);
        return;
    }
    zan_matrix_cells_draw(matrix, data->lines.first_visible, n - 1, data->lines.last_visible, n - 1);
    if (n - 1 >= data->columns.first_visible && n - 1 <= data->columns.last_visible)
        zan_matrix_focus_show(matrix);
}

// Redraws the corner, one line title or one column title for 1-based numbers. A cell or an
// out-of-range number draws nothing.
void zan_matrix_title_set(ZanElement *matrix, int l, int c) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data || !zan_matrix_drawable(matrix)) return;
    if (c == 0 && l == 0)
        zan_matrix_corner_draw(matrix);
    else if (c == 0 && l > 0 && l <= data->lines.count)
        zan_matrix_line_titles_draw(matrix, l - 1, l - 1);
    else if (l == 0 && c > 0 && c <= data->columns.count)
        zan_matrix_column_titles_draw(matrix, c - 1, c - 1);
}

void zan_matrix_color_changed(ZanElement *matrix, int l, int c) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data || data->editing || !zan_matrix_drawable(matrix)) return;
    ZanMatrixAxis &lines = data->lines, &columns = data->columns;
    // l -1 means all of column c changed, and c -1 means all of line l. The focus frame is hidden
    // first and shown afterwards, since cells_draw paints over it.
    if (l == -1 || c == -1) {
        bool column = l == -1;
        int n = column ? c : l;
        if (n < 1 || n > (column ? columns.count : lines.count)) return;
        zan_matrix_focus_hide(matrix);
        if (column)
            zan_matrix_cells_draw(matrix, lines.first_visible, n - 1, lines.last_visible, n - 1);
        else
            zan_matrix_cells_draw(matrix, n - 1, columns.first_visible, n - 1, columns.last_visible);
        zan_matrix_focus_show(matrix);
        return;
    }
    if (!zan_matrix_numbers_valid(data, l, c)) return;
    if (l == 0 || c == 0) {
        zan_matrix_title_set(matrix, l, c);
        return;
    }
    // A cell scrolled out of view needs no drawing.
    if (!zan_matrix_cell_visible(matrix, l - 1, c - 1)) return;
    zan_matrix_cells_draw(matrix, l - 1, c - 1, l - 1, c - 1);
    // Redrawing the cell erased the focus frame, so the frame is drawn again when this is the
    // focused cell.
    if (l - 1 == lines.focus_index && c - 1 == columns.focus_index && data->has_focus)
        zan_matrix_focus_mark_draw(matrix, l - 1, c - 1, 1);
}

void zan_matrix_active_set(ZanElement *matrix, int n, const char *value, int axis_id) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data) return;
    ZanMatrixAxis &axis = zan_matrix_axis_get(data, axis_id);
    if (n < 1 || n > axis.count) return;
    // Any value other than ON or YES, including null, marks the item inactive. The flag is stored
    // even when the matrix cannot be drawn yet.
    bool active = value && (zan_name_compare(value, "ON") == 0 || zan_name_compare(value, "YES") == 0);
    axis.inactive[n - 1] = active ? 0 : 1;
    if (!zan_matrix_drawable(matrix)) return;
    if (axis_id == ZAN_MATRIX_LINES)
        zan_matrix_cells_draw(matrix, n - 1, data->columns.first_visible, n - 1, data->columns.last_visible);
    else
        zan_matrix_cells_draw(matrix, data->lines.first_visible, n - 1, data->lines.last_visible, n - 1);
}
