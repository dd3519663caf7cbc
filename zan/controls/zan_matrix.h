// The matrix "matrix": a grid of text cells on a toolkit canvas, with an optional title column
// (line titles "%d:0"), title line (column titles "0:%d") and corner ("0:0"), drawn straight
// onto the canvas window with the drawing library. It scrolls, keeps a focus cell, edits cells
// in place through a hidden text or drop-down list, marks cells, lines or columns, and lets
// column widths be dragged.
//
// Lines and columns are numbered from 1 in attribute names, values and callback arguments (0
// names the titles); inside the record they are numbered from 0. Names that carry numbers come
// from callers: numbers outside the counts answer null or do nothing.
//
// This header holds the class, the record and the geometry and drawing operations; the focus,
// editing, keys, mouse, marking and the adding and removing of lines and columns are in
// zan_matrix_ops.h.
#pragma once

#include "gv/gv.h"
#include "zan/controls/zan_ctl_class.h"
#include "zan/zan_registry.h"

#include <string>
#include <vector>

struct ZanElement;

// One cell: an owned copy of its text (empty when it has none) and its mark.
struct ZanMatrixCell {
    std::string text;
    unsigned char marked;
};

// The sizes and the visible range of the lines (heights) or of the columns (widths), in pixels,
// indexes from 0.
struct ZanMatrixAxis {
    std::vector<int> sizes;          // one per allocated item; 0 hides the item
    int last_visible_part;           // how much of the last visible item fits
    int title_size;                  // title line height or title column width; 0: no titles
    std::vector<unsigned char> mark_counters; // nonzero while the whole item is marked
    std::vector<unsigned char> inactive;      // 1 after "ACTIVELIN%d" / "ACTIVECOL%d" said so
    int count;                       // "NUMLIN" or "NUMCOL"
    int allocated;                   // entries the arrays and the cell table hold (>= count)
    int first_visible;
    int last_visible;                // possibly shown in part
    int total_size;                  // sum of all sizes
    int position;                    // sum of the sizes before the first visible item
    int visible_size;                // canvas size minus the title size
    int focus_index;                 // the focus line or column
};

// The callbacks named by "VALUE_CB" and "VALUE_EDIT_CB"; l and c from 1, 0 for a title.
using ZanMatrixValueFn = const char *(*)(ZanElement *matrix, int l, int c);
using ZanMatrixValueEditFn = int (*)(ZanElement *matrix, int l, int c, const char *text);

// One per matrix element, in its own attribute "MATRIX_DATA".
struct ZanMatrixData {
    // cells[line][column], one row per allocated line, one cell per allocated column; texts
    // are not used when there is a value callback.
    std::vector<std::vector<ZanMatrixCell>> cells;
    ZanMatrixValueFn value_cb;
    ZanMatrixValueEditFn value_edit_cb;
    ZanElement *element;   // the matrix itself
    ZanElement *edit_text; // the hidden one-line "text" editor
    ZanElement *drop_list; // the hidden drop-down "list" editor
    ZanElement *editor;    // the one in use: edit text, drop list or one from "FIELD_CB"
    GvCanvasHandle canvas; // made at the first MAP_CB
    ZanMatrixAxis lines;
    ZanMatrixAxis columns;
    short editing;   // 1 while a cell is edited
    short has_focus; // the matrix canvas holds the keyboard focus
    int last_marking_kind; // "LINCOL": 2 after lines were marked, 3 after columns; -1 at start
    // The texts "POSX", "DX", "POSY" and "DY" point to.
    char posx_text[16], dx_text[16], posy_text[16], dy_text[16];
    int height_1; // canvas height - 1
    int width_1;  // canvas width - 1
};

// Which axis an operation works on; also the part zan_matrix_draw redraws (0 for all).
enum ZanMatrixAxisId { ZAN_MATRIX_ALL = 0, ZAN_MATRIX_COLUMNS = 1, ZAN_MATRIX_LINES = 2 };

// ---- Class, record and attributes (zan_matrix.cpp) -----------------------------------------

// Registers the class "matrix" and the cursor image "matrx_img_cur_excel" (zan_controls_open).
void zan_matrix_class_open();
// Destroys the cursor image.
void zan_matrix_close();
// A matrix whose application ACTION callback is named action (or none).
ZanElement *zan_matrix_new(const char *action);
// The element's record; null for an element that is not a matrix.
ZanMatrixData *zan_matrix_data_get(ZanElement *element);
ZanMatrixAxis &zan_matrix_axis_get(ZanMatrixData *data, int axis);

// Per-cell attributes by prefix and 1-based numbers: "%s%d:%d" (for example "BGCOLOR2:3").
void zan_matrix_cell_attr_set(ZanElement *matrix, const char *prefix, int l, int c,
                              const char *value);
void zan_matrix_cell_attr_store(ZanElement *matrix, const char *prefix, int l, int c,
                                const char *value);
const char *zan_matrix_cell_attr_get(ZanElement *matrix, const char *prefix, int l, int c);
int zan_matrix_cell_attr_int_get(ZanElement *matrix, const char *prefix, int l, int c);
float zan_matrix_cell_attr_float_get(ZanElement *matrix, const char *prefix, int l, int c);
void zan_matrix_cell_attr_printf(ZanElement *matrix, const char *prefix, int l, int c,
                                 const char *format, ...) __attribute__((format(printf, 5, 6)));

// Stores an owned copy of text (null: empty) in the cell.
void zan_matrix_cell_reserve(ZanMatrixCell *cell, const char *text);
// The cell at 0-based (line, column), null outside the allocation.
ZanMatrixCell *zan_matrix_cell_get(ZanMatrixData *data, int line, int column);

// 1 when the matrix and its dialog both have "VISIBLE" "YES" and the canvas exists: only then
// does anything get drawn.
int zan_matrix_drawable(ZanElement *matrix);
// The application's callbacks, named by an attribute or by the private name the matrix saved
// one under (for example "ZAN_MATRIX_APP_SCROLL_CB"), are called with zan_ctl_call as these:
// "GETFOCUS_CB", "KILLFOCUS_CB";
using ZanMatrixFocusFn = int (*)(ZanElement *matrix);
// "ENTERITEM_CB", "LEAVEITEM_CB", "MOUSEMOVE_CB", "DROPCHECK_CB", "SCROLL_CB";
using ZanMatrixCellFn = int (*)(ZanElement *matrix, int l, int c);
// "CLICK_CB" (the mouse status);
using ZanMatrixClickFn = int (*)(ZanElement *matrix, int l, int c, const char *status);
// "EDITION_CB";
using ZanMatrixEditionFn = int (*)(ZanElement *matrix, int l, int c, int mode);
// "DROP_CB", "FIELD_CB";
using ZanMatrixDropFn = int (*)(ZanElement *matrix, ZanElement *drop, int l, int c);
using ZanMatrixFieldFn = int (*)(ZanElement *matrix, ZanElement **field, int l, int c);
// "DROPSELECT_CB";
using ZanMatrixDropSelectFn = int (*)(ZanElement *matrix, int l, int c, ZanElement *drop,
                                      const char *text, int item, int state);
// "KEYPRESS_CB" and "ACTION" (the key with the cell, whether it is being edited, and the text).
using ZanMatrixKeyFn = int (*)(ZanElement *matrix, int key, int pressed);
using ZanMatrixActionFn = int (*)(ZanElement *matrix, int key, int l, int c, int editing,
                                  const char *text);

// ---- Geometry, visible range and scrolling (zan_matrix_geom.cpp) ---------------------------

// Pixel sizes of 1-based column c and line l from "WIDTH%d"/"WIDTHDEF" and
// "HEIGHT%d"/"HEIGHTDEF" (not clamped).
int zan_matrix_column_width_get(ZanElement *matrix, int c);
int zan_matrix_line_height_get(ZanElement *matrix, int l);
// Title column width and title line height from "WIDTH0", "HEIGHT0" or the titles.
int zan_matrix_title_width_get(ZanElement *matrix);
int zan_matrix_title_height_get(ZanElement *matrix);
// n x ch + 3 x (n - 1) for a text of n text lines; 0 for null or empty.
int zan_matrix_text_height_get(ZanElement *matrix, const char *text);
// Computes the sizes of items [from, to) of an axis, clamped to its visible size, and adds them
// to the total (layout and added lines or columns).
void zan_matrix_axis_sizes_compute(ZanElement *matrix, int axis, int from, int to);
// Width - 1, height - 1 and the visible sizes from the canvas's present size.
void zan_matrix_canvas_size_update(ZanElement *matrix);

void zan_matrix_axis_last_visible_compute(ZanElement *matrix, int axis);
void zan_matrix_axis_position_compute(ZanElement *matrix, int axis);
// 0-based; true when there are lines and columns and the cell is in both visible ranges.
int zan_matrix_cell_visible(ZanElement *matrix, int line, int column);
int zan_matrix_focus_visible(ZanElement *matrix);
// Top-down pixels of a visible cell (full width and height minus one); 0 when not visible.
int zan_matrix_cell_rect_get(ZanElement *matrix, int line, int column, int *x, int *y, int *w_1,
                             int *h_1);
// The cell under (x, y): -1 on the titles, -2 beyond the last visible item or with no items;
// 0 when both are -2, else 1.
int zan_matrix_cell_at(ZanElement *matrix, int x, int y, int *line, int *column);
// "POSX"/"DX" (columns) or "POSY"/"DY" (lines) as "%.5f" fractions of the total.
void zan_matrix_scrollbars_update(ZanElement *matrix, int axis);

// A motion: (matrix, move focus, position fraction, axis).
using ZanMatrixMotion = void (*)(ZanElement *matrix, int move_focus, float position, int axis);
// Leaves edit mode, runs the motion and calls the application's "SCROLL_CB" when the first
// visible line or column changed; 1 when the focus cell changed.
int zan_matrix_focus_step(ZanMatrixMotion motion, ZanElement *matrix, int move_focus,
                          float position, int axis);
void zan_matrix_go_previous(ZanElement *matrix, int move_focus, float position, int axis);
void zan_matrix_go_next(ZanElement *matrix, int move_focus, float position, int axis);
void zan_matrix_go_page_up(ZanElement *matrix, int move_focus, float position, int axis);
void zan_matrix_go_page_down(ZanElement *matrix, int move_focus, float position, int axis);
// position carries the press count in a row (0, 1, 2) from the key handling.
void zan_matrix_go_home(ZanElement *matrix, int move_focus, float position, int axis);
void zan_matrix_go_end(ZanElement *matrix, int move_focus, float position, int axis);
void zan_matrix_go_position(ZanElement *matrix, int move_focus, float position, int axis);
// The carriage return in the edit text: next line, wrapping to the next column; marks the
// focus cell. Shift and carriage return: the previous line.
void zan_matrix_go_down_next_column(ZanElement *matrix, int move_focus, float position, int axis);
void zan_matrix_go_up_mark(ZanElement *matrix, int move_focus, float position, int axis);
// Scrolls a partly shown last line or column of the cell fully into view (entering edit mode).
void zan_matrix_cell_reveal(ZanElement *matrix, int line, int column);
// Moves the drawn pixels after a scroll by n items (direction -1 backwards, 1 forward) and
// draws what the move uncovers; from is the item that was last visible before the scroll.
void zan_matrix_area_scroll(ZanElement *matrix, int axis, int direction, int from, int n);
// The canvas SCROLL_CB.
int zan_matrix_scrollcb(ZanElement *matrix, int operation, float posx, float posy);
// "ORIGIN" set and get.
void zan_matrix_origin_set(ZanElement *matrix, const char *value);
const char *zan_matrix_origin_get(ZanElement *matrix);
// "WIDTH%d" / "HEIGHT%d" with n from 0 to the count (others ignored).
void zan_matrix_size_attr_set(ZanElement *matrix, int n, int axis);
const char *zan_matrix_size_attr_get(ZanElement *matrix, int n, int axis);
// Applies a pixel size to 0-based item index (-1: the title) and redraws (mouse resizing).
void zan_matrix_size_apply(ZanElement *matrix, int index, int pixels, int axis);

// ---- Drawing (zan_matrix_draw.cpp) ---------------------------------------------------------

// 0.8 when "MARK_MODE" is set and not "NO", else 1.
float zan_matrix_mark_factor_get(ZanElement *matrix);
// Effective colours of 1-based (l, c): packed, with the mark factor when marked is set.
GvColor zan_matrix_cell_bg_select(ZanElement *matrix, int l, int c, int marked);
GvColor zan_matrix_cell_fg_select(ZanElement *matrix, int l, int c, int marked);
// The effective "BGCOLOR", "FGCOLOR" or "FONT" text of 1-based (l, c) (titles included), or null.
const char *zan_matrix_cell_effective_get(ZanElement *matrix, const char *family, int l, int c);

// axis 0: everything; 1: column titles and visible cells; 2: line titles and visible cells.
void zan_matrix_draw(ZanElement *matrix, int axis);
// A block of 0-based cells, clamped to the visible range.
void zan_matrix_cells_draw(ZanElement *matrix, int l1, int c1, int l2, int c2);
// The same with only some of the block's titles: bit 0 its line titles, bit 1 its column titles
// (a scroll by lines draws no column titles, which stay where they are).
void zan_matrix_block_draw(ZanElement *matrix, int l1, int c1, int l2, int c2, int titles);
// Returns the top-down y (x) just after the last title drawn, 0 when none was.
int zan_matrix_line_titles_draw(ZanElement *matrix, int l1, int l2);
int zan_matrix_column_titles_draw(ZanElement *matrix, int c1, int c2);
void zan_matrix_corner_draw(ZanElement *matrix);
// Draws (draw = 1) or erases the focus mark of a visible 0-based cell.
void zan_matrix_focus_mark_draw(ZanElement *matrix, int line, int column, int draw);
void zan_matrix_drop_mark_draw(ZanElement *matrix, int right, int top, int bottom);
void zan_matrix_empty_area_clear(ZanElement *matrix, int x1, int x2, int y1, int y2);
// 1 when "DROPCHECK_CB" answers -2 for the 0-based cell: it shows the drop-down mark.
int zan_matrix_dropcheck(ZanElement *matrix, int line, int column);
// The full repaint of the canvas ("zan_matrix_repaint").
int zan_matrix_repaint(ZanElement *matrix, float posx, float posy);

// Attribute handlers of the drawing.
void zan_matrix_redraw_set(ZanElement *matrix, const char *value);
void zan_matrix_alignment_set(ZanElement *matrix, int n);
void zan_matrix_title_set(ZanElement *matrix, int l, int c);
// A colour or font of a cell (l, c >= 0), a whole line (c = -1) or a whole column (l = -1).
void zan_matrix_color_changed(ZanElement *matrix, int l, int c);
void zan_matrix_active_set(ZanElement *matrix, int n, const char *value, int axis);
