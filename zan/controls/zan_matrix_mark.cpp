// The matrix's marks: single cells, blocks, whole lines and whole columns, by the mouse (click,
// control-click, shift-click, drag), by the keyboard's focus moves, and as the text "MARKED".
#include "zan/controls/zan_matrix.h"
#include "zan/controls/zan_matrix_ops.h"

#include "zan/zan_attr.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// One set for all matrices: a gesture belongs to the one mouse.
struct MarkState {
    // The 0-based far corner of the marking, opposite the focus cell; in line or column markings
    // the other coordinate sits on the last column or line.
    int anchor_line = 0, anchor_column = 0; // where the last marking step ended
    // Set by title clicks in mark_click_prepare and cleared by zan_matrix_marking_end.
    bool lines = false, columns = false;    // the gesture under way marks lines or columns
    // The kinds of the last ended gesture; a shift-click keeps lines or columns only if they
    // match.
    bool previous_lines = false, previous_columns = false;
    // Moved only by cell_mark on real changes; clearing and recounting set it afresh.
    int count = 0; // marked cells
    // Backs the text zan_matrix_marked_get returns, which lasts until its next call on any matrix.
    std::string answer;
} mark;

// True when a is a step back towards the focus, so the marking shrinks: focus 2 and anchor 5 give
// true for 4 and false for 6, and focus 5 and anchor 2 give true for 3.
bool between_back(int a, int focus, int anchor) {
    return (a >= focus && a < anchor) || (focus >= a && anchor < a);
}

int step_towards(int from, int to) {
    return from < to ? from + 1 : from > to ? from - 1 : from;
}

bool cell_valid(ZanMatrixData *data, int line, int column) {
    return line >= 0 && column >= 0 && line < data->lines.count && column < data->columns.count;
}

// Sets (on) or clears the marked byte of the cell, keeping the count.
void cell_mark(ZanMatrixData *data, int line, int column, bool on) {
    // Places outside the counts are ignored, and a cell already in the wanted state changes
    // nothing, so the count moves only with real changes.
    if (!cell_valid(data, line, column)) return;
    unsigned char &marked = data->cells[line][column].marked;
    if (marked == on) return;
    marked = on;
    mark.count += on ? 1 : -1;
}

// Every cell of the block between two corners (either order), held within the counts.
void block_mark(ZanMatrixData *data, int l1, int c1, int l2, int c2, bool on) {
    if (l1 > l2) std::swap(l1, l2);
    if (c1 > c2) std::swap(c1, c2);
    l1 = std::max(l1, 0);
    c1 = std::max(c1, 0);
    l2 = std::min(l2, data->lines.count - 1);
    c2 = std::min(c2, data->columns.count - 1);
    for (int l = l1; l <= l2; l++)
        for (int c = c1; c <= c2; c++) cell_mark(data, l, c, on);
}

void block_draw(ZanElement *element, int l1, int c1, int l2, int c2) {
    zan_matrix_cells_draw(element, std::min(l1, l2), std::min(c1, c2), std::max(l1, l2),
                          std::max(c1, c2));
}

void title_draw(ZanElement *element, int axis, int i) {
    if (axis == ZAN_MATRIX_LINES)
        zan_matrix_line_titles_draw(element, i, i);
    else
        zan_matrix_column_titles_draw(element, i, i);
}

// Every line and column counter to 0, the titles of the marked ones drawn again.
void counters_clear(ZanElement *element, ZanMatrixData *data) {
    // Only titles whose counter was set are drawn again.
    for (int axis : {ZAN_MATRIX_LINES, ZAN_MATRIX_COLUMNS}) {
        ZanMatrixAxis &a = zan_matrix_axis_get(data, axis);
        for (int i = 0; i < a.count; i++) {
            if (!a.mark_counters[i]) continue;
            a.mark_counters[i] = 0;
            title_draw(element, axis, i);
        }
    }
}

bool item_marked(const ZanMatrixAxis &a, int i) {
    return i >= 0 && i < a.count && a.mark_counters[i] != 0;
}

// Marks (on) or unmarks a whole line or column; the counter counts the markings.
void item_mark(ZanElement *element, ZanMatrixData *data, int axis, int i, bool on, bool redraw) {
    // The counter nests markings up to 255, yet unmarking clears the cells even while the counter
    // stays above 0. The title is drawn only when the counter turns 1 on marking or 0 on
    // unmarking, and only visible cells are drawn.
    ZanMatrixAxis &a = zan_matrix_axis_get(data, axis);
    if (i < 0 || i >= a.count) return;
    bool lines = axis == ZAN_MATRIX_LINES;
    int last_line = data->lines.count - 1, last_column = data->columns.count - 1;
    if (lines)
        block_mark(data, i, 0, i, last_column, on);
    else
        block_mark(data, 0, i, last_line, i, on);
    unsigned char &counter = a.mark_counters[i];
    if (on && counter < 255) counter++;
    if (!on && counter > 0) counter--;
    if (!redraw) return;
    if (counter == (on ? 1 : 0)) title_draw(element, axis, i);
    if (lines)
        zan_matrix_cells_draw(element, i, data->columns.first_visible, i,
                              data->columns.last_visible);
    else
        zan_matrix_cells_draw(element, data->lines.first_visible, i, data->lines.last_visible, i);
}

// The marks of the whole lines (or columns) between two, both included.
void items_mark(ZanElement *element, ZanMatrixData *data, int axis, int from, int to, bool on) {
    for (int i = std::min(from, to); i <= std::max(from, to); i++)
        item_mark(element, data, axis, i, on, false);
}

// A drag step of a line or column marking onto item a of the axis.
void drag_item_step(ZanElement *element, ZanMatrixData *data, int axis, int a) {
    // Stepping back towards the focus unmarks the anchor item; otherwise the new item is marked.
    // The anchor then moves there, with the other coordinate on the last line or column, as
    // zan_matrix_mark_toggle leaves it.
    bool lines = axis == ZAN_MATRIX_LINES;
    int &anchor = lines ? mark.anchor_line : mark.anchor_column;
    if (a == anchor) return;
    int focus = zan_matrix_axis_get(data, axis).focus_index;
    if (between_back(a, focus, anchor))
        item_mark(element, data, axis, anchor, false, true);
    else
        item_mark(element, data, axis, a, true, true);
    if (lines) {
        mark.anchor_line = a;
        mark.anchor_column = data->columns.count - 1;
    } else {
        mark.anchor_column = a;
        mark.anchor_line = data->lines.count - 1;
    }
}

// A drag step of a block marking onto (a, b): the block between the focus cell and the anchor
// grows or shrinks by one line, then by one column.
void drag_block_step(ZanElement *element, ZanMatrixData *data, int a, int b) {
    int fl = data->lines.focus_index, fc = data->columns.focus_index;
    if (a != mark.anchor_line) {
        if (between_back(a, fl, mark.anchor_line))
            block_mark(data, mark.anchor_line, fc, mark.anchor_line, mark.anchor_column, false);
        else
            block_mark(data, a, fc, a, mark.anchor_column, true);
        block_draw(element, mark.anchor_line, fc, a, mark.anchor_column);
        mark.anchor_line = a;
    }
    if (b != mark.anchor_column) {
        if (between_back(b, fc, mark.anchor_column))
            block_mark(data, fl, mark.anchor_column, mark.anchor_line, mark.anchor_column, false);
        else
            block_mark(data, fl, b, mark.anchor_line, b, true);
        block_draw(element, fl, mark.anchor_column, mark.anchor_line, b);
        mark.anchor_column = b;
    }
}

// Whether a drag in the mode goes on over the cell (line, column) of zan_matrix_cell_at.
bool drag_continues(ZanMatrixData *data, int mode, int line, int column) {
    // CELL drags anywhere. LIN continues only along the line titles and COL only along the column
    // titles, each while the focus line or column is marked. LINCOL continues only over titles:
    // the column titles while the focus column is marked, the line titles while the focus line is,
    // and the corner for either.
    bool line_marked = item_marked(data->lines, data->lines.focus_index);
    bool column_marked = item_marked(data->columns, data->columns.focus_index);
    switch (mode) {
    case 1: return true;
    case 2: return column == -1 && line_marked;
    case 3: return line == -1 && column_marked;
    case 4:
        if (line == -1 && column == -1) return line_marked || column_marked;
        if (line == -1) return column_marked;
        if (column == -1) return line_marked;
        return false;
    default: return false;
    }
}

// A target beyond the visible range scrolls the view by one towards it and is held to the
// edge; -1 is the title (before the first visible item), -2 beyond the last.
int drag_edge(ZanElement *element, ZanMatrixAxis &a, int axis, int target, bool scroll) {
    if (target == -2) {
        if (scroll) zan_matrix_go_next(element, 0, 0, axis);
        return a.last_visible;
    }
    if (target == -1) {
        if (scroll) zan_matrix_go_previous(element, 0, 0, axis);
        return a.first_visible;
    }
    return target;
}

// One character per item of a "MARKED" text: a text shorter than the matrix counts the missing
// items as unmarked.
bool marked_at(const char *text, size_t length, size_t i) {
    return i < length && text[i] == '1';
}

} // namespace

// Exact, case-sensitive names give 1 to 4; an absent or any other MARK_MODE gives 0.
int zan_matrix_mark_mode_get(ZanElement *element) {
    const char *mode = zan_attr_get(element, "MARK_MODE");
    if (!mode) return 0;
    static const char *const modes[] = {"CELL", "LIN", "COL", "LINCOL"};
    for (int i = 0; i < 4; i++)
        if (strcmp(mode, modes[i]) == 0) return i + 1;
    return 0;
}

int zan_matrix_marks_multiple(ZanElement *element) {
    // The dictionary only: the driver's default of "MULTIPLE" is a list's, not the matrix's.
    // Only "NO" or "OFF" (in any case) turns it off.
    const char *multiple = zan_env_get(element, "MULTIPLE");
    return !multiple ||
           (zan_name_compare(multiple, "NO") != 0 && zan_name_compare(multiple, "OFF") != 0);
}

void zan_matrix_marks_clear(ZanElement *element) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data) return;
    // The box of cleared cells starts empty (l2 = -1) and grows around each one, so only that box
    // is drawn again, or nothing.
    int l1 = data->lines.count, c1 = data->columns.count, l2 = -1, c2 = -1;
    for (int l = 0; l < data->lines.count; l++)
        for (int c = 0; c < data->columns.count; c++) {
            unsigned char &marked = data->cells[l][c].marked;
            if (!marked) continue;
            marked = 0;
            l1 = std::min(l1, l);
            l2 = std::max(l2, l);
            c1 = std::min(c1, c);
            c2 = std::max(c2, c);
        }
    mark.count = 0;
    counters_clear(element, data);
    if (l2 >= 0) zan_matrix_cells_draw(element, l1, c1, l2, c2);
}

// For cells that came, went or were written directly.
void zan_matrix_marks_recount(ZanElement *element) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data) return;
    mark.count = 0;
    for (int l = 0; l < data->lines.count; l++)
        for (int c = 0; c < data->columns.count; c++) mark.count += data->cells[l][c].marked;
}

void zan_matrix_mark_toggle(ZanElement *element, int redraw_old, int line, int column,
                            int old_line, int old_column) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data) return;
    // Line and column markings mark the whole item rather than toggle it, and put the anchor on
    // its last cell; only cell marking toggles.
    if (mark.lines) {
        item_mark(element, data, ZAN_MATRIX_LINES, line, true, true);
        column = data->columns.count - 1;
    } else if (mark.columns) {
        item_mark(element, data, ZAN_MATRIX_COLUMNS, column, true, true);
        line = data->lines.count - 1;
    } else if (cell_valid(data, line, column)) {
        cell_mark(data, line, column, !data->cells[line][column].marked);
    }
    // Keys pass 0 here; clicks ask for the old focus cell only with control.
    if (redraw_old && cell_valid(data, old_line, old_column))
        zan_matrix_cells_draw(element, old_line, old_column, old_line, old_column);
    if (cell_valid(data, line, column)) zan_matrix_cells_draw(element, line, column, line, column);
    // Set even outside the counts; zan_matrix_mark_drag clamps it before use.
    mark.anchor_line = line;
    mark.anchor_column = column;
}

int zan_matrix_mark_click_prepare(ZanElement *element, int *line, int *column, int *shift,
                                  int *control, int *doubled) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data) return 0;
    int mode = zan_matrix_mark_mode_get(element);
    // A -1 on the line axis is a column-title click: it goes to the first visible line, stops
    // being a double click, and starts a column marking in COL or LINCOL mode. Columns work
    // likewise for lines.
    if (*line == -1) {
        *line = data->lines.first_visible;
        *doubled = 0;
        if (mode == 3 || mode == 4) mark.columns = true;
    }
    if (*column == -1) {
        *column = data->columns.first_visible;
        *doubled = 0;
        if (mode == 2 || mode == 4) mark.lines = true;
    }
    // Shift extends only a marking of the same kind.
    if (*shift) {
        if (!mark.previous_lines) mark.lines = false;
        if (!mark.previous_columns) mark.columns = false;
    }
    // A title mode without its matching title click applies nothing: a cell click in LIN mode
    // gives 0, and control and shift are then cleared below.
    int applies = mode;
    if ((mode == 2 && !mark.lines) || (mode == 3 && !mark.columns) ||
        (mode == 4 && !mark.lines && !mark.columns))
        applies = 0;
    // Switching between lines and columns in LINCOL drops control and shift, so the new kind
    // starts afresh; the kind is also what zan_matrix_marked_get reports.
    if (applies == 4) {
        // Line and column marks are not mixed.
        int kind = mark.columns ? 3 : 2;
        if (data->last_marking_kind != -1 && data->last_marking_kind != kind)
            *control = *shift = 0;
        data->last_marking_kind = kind;
    }
    if (!zan_matrix_marks_multiple(element) || applies == 0) *control = *shift = 0;
    const char *area = zan_attr_get(element, "AREA");
    // CONTINUOUS drops only control; shift keeps what the lines above left it.
    if (area && strcmp(area, "CONTINUOUS") == 0) *control = 0;
    return applies;
}

void zan_matrix_mark_extend(ZanElement *element, int line, int column) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data) return;
    int fl = data->lines.focus_index, fc = data->columns.focus_index;
    if (mark.count > 0) {
        if (mark.previous_lines)
            items_mark(element, data, ZAN_MATRIX_LINES, fl, mark.anchor_line, false);
        else if (mark.previous_columns)
            items_mark(element, data, ZAN_MATRIX_COLUMNS, fc, mark.anchor_column, false);
        else
            block_mark(data, fl, fc, mark.anchor_line, mark.anchor_column, false);
    }
    if (mark.lines) {
        items_mark(element, data, ZAN_MATRIX_LINES, fl, line, true);
        mark.anchor_line = line;
    } else if (mark.columns) {
        items_mark(element, data, ZAN_MATRIX_COLUMNS, fc, column, true);
        mark.anchor_column = column;
    } else {
        block_mark(data, fl, fc, line, column, true);
        mark.anchor_line = line;
        mark.anchor_column = column;
    }
    zan_matrix_draw(element, ZAN_MATRIX_ALL);
    if (zan_matrix_focus_visible(element)) zan_matrix_focus_mark_draw(element, fl, fc, 1);
}

void zan_matrix_mark_drag(ZanElement *element, int x, int y) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data || data->lines.count == 0 || data->columns.count == 0) return;
    int mode = zan_matrix_mark_mode_get(element);
    int line, column;
    // No mode, a place that cell_at refuses, or the focus cell itself ends the step.
    if (mode == 0 || !zan_matrix_cell_at(element, x, y, &line, &column)) return;
    if (line == data->lines.focus_index && column == data->columns.focus_index) return;
    if (!drag_continues(data, mode, line, column)) return;
    // A marking of one kind does not scroll the other axis, so line markings never scroll the
    // columns.
    column = drag_edge(element, data->columns, ZAN_MATRIX_COLUMNS, column, !mark.lines);
    line = drag_edge(element, data->lines, ZAN_MATRIX_LINES, line, !mark.columns);
    // Clamped, as the counts may have shrunk or the anchor may lie outside them.
    int a = std::clamp(mark.anchor_line, 0, data->lines.count - 1);
    int b = std::clamp(mark.anchor_column, 0, data->columns.count - 1);
    mark.anchor_line = a;
    mark.anchor_column = b;
    // One item per step, diagonal while both differ: anchor (2, 2) to (5, 3) steps through (3, 3),
    // (4, 3) and (5, 3).
    while (a != line || b != column) {
        a = step_towards(a, line);
        b = step_towards(b, column);
        if (mark.columns)
            drag_item_step(element, data, ZAN_MATRIX_COLUMNS, b);
        else if (mark.lines)
            drag_item_step(element, data, ZAN_MATRIX_LINES, a);
        else
            drag_block_step(element, data, a, b);
    }
}

void zan_matrix_marking_end() {
    // Kept so that a shift-click after this gesture can extend it.
    mark.previous_lines = mark.lines;
    mark.previous_columns = mark.columns;
    mark.lines = mark.columns = false;
}

const char *zan_matrix_marked_get(ZanElement *element) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data) return nullptr;
    int mode = zan_matrix_mark_mode_get(element);
    // LINCOL answers in the kind marked last; with none yet (-1) the answer is null.
    if (mode == 4) mode = data->last_marking_kind;
    if (mode < 1 || mode > 3) return nullptr;
    int lines = data->lines.count, columns = data->columns.count;
    std::string &text = mark.answer;
    text.clear();
    // Cells go line by line, one character each; LIN and COL prefix L or C and read each line's or
    // each column's first cell. Two lines by three columns with only cell (1, 2) marked give
    // 000001.
    if (mode == 1) {
        for (int l = 0; l < lines; l++)
            for (int c = 0; c < columns; c++) text += data->cells[l][c].marked ? '1' : '0';
    } else if (mode == 2) {
        text = "L";
        for (int l = 0; l < lines; l++) text += columns > 0 && data->cells[l][0].marked ? '1' : '0';
    } else {
        text = "C";
        for (int c = 0; c < columns; c++) text += lines > 0 && data->cells[0][c].marked ? '1' : '0';
    }
    // Nothing marked gives null rather than a string of zeros.
    return text.find('1') == std::string::npos ? nullptr : text.c_str();
}

void zan_matrix_marked_set(ZanElement *element, const char *value) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data) return;
    if (!value) {
        zan_matrix_marks_clear(element);
        return;
    }
    size_t length = strlen(value);
    // A leading L or C, in either case, reads one character per line or column from index 1; any
    // other text reads one per cell from index 0.
    int kind = value[0] == 'L' || value[0] == 'l'   ? ZAN_MATRIX_LINES
               : value[0] == 'C' || value[0] == 'c' ? ZAN_MATRIX_COLUMNS
                                                    : ZAN_MATRIX_ALL;
    if (kind != ZAN_MATRIX_ALL) {
        ZanMatrixAxis &a = zan_matrix_axis_get(data, kind);
        for (int i = 0; i < a.count; i++) {
            bool on = marked_at(value, length, i + 1);
            bool was = a.mark_counters[i] != 0;
            if (kind == ZAN_MATRIX_LINES)
                block_mark(data, i, 0, i, data->columns.count - 1, on);
            else
                block_mark(data, 0, i, data->lines.count - 1, i, on);
            // Counters become exactly 0 or 1, losing any nesting; titles marked now or before are
            // drawn again.
            a.mark_counters[i] = on;
            if (on || was) title_draw(element, kind, i);
        }
    } else {
        int columns = data->columns.count;
        for (int l = 0; l < data->lines.count; l++)
            for (int c = 0; c < columns; c++)
                data->cells[l][c].marked = marked_at(value, length, (size_t)l * columns + c);
        // A per-cell text leaves no whole line or column marked.
        counters_clear(element, data);
    }
    // The per-cell branch writes the bytes directly, so the count is rebuilt.
    zan_matrix_marks_recount(element);
    if (zan_matrix_drawable(element))
        zan_matrix_cells_draw(element, data->lines.first_visible, data->columns.first_visible,
                              data->lines.last_visible, data->columns.last_visible);
}

void zan_matrix_mark_mode_changed(ZanElement *element) {
    // Only a drawable matrix has its marks cleared here.
    if (zan_matrix_drawable(element)) zan_matrix_marks_clear(element);
}
