// The matrix's keys, mouse buttons and motion: the application's key callbacks first, then the
// navigation keys, editing keys and the delete key; clicks that move the focus, start editing
// and mark; and column widths dragged by their title borders.
#include "zan/controls/zan_matrix.h"
#include "zan/controls/zan_matrix_ops.h"

#include "zan/zan_attr.h"
#include "zan/zan_class.h"
#include "zan/zan_dict.h"
#include "zan/zan_driver.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Key codes as the callbacks deliver them; the control forms of the arrows have codes of their
// own, so each case lists both.
enum {
    K_TAB = 9, K_CR = 13, K_ESC = 27, K_SP = 32, K_sCR = 270, K_sTAB = 271, K_HOME = 327,
    K_UP = 328, K_PGUP = 329, K_LEFT = 331, K_RIGHT = 333, K_END = 335, K_DOWN = 336,
    K_PGDN = 337, K_DEL = 339, K_cLEFT = 371, K_cRIGHT = 372, K_cUP = 397, K_cDOWN = 401
};

// One set for all matrices: there is one keyboard and one mouse.
int home_presses, end_presses;
// Set by a left press and cleared on release; while it is set, and several marks are allowed,
// motion drags the marking.
bool dragging;
// One column-width drag: resize_start fills it, resize_track moves it, and resize_end applies and
// clears it on release.
struct ColumnResize {
    bool active = false;
    int index = 0; // -1: the title column
    int left = 0;  // x of its left edge
    int line_x = -1; // the feedback line drawn last, -1 for none
} resize;

// The presses in a row so far, counted on; further presses after the third all count alike.
int press_count(int *presses) {
    // Home pressed again and again returns 0, 1, 2, 3, 3 while storing 1, 2, 3, 3, 3.
    int so_far = *presses;
    *presses = std::min(so_far + 1, 3);
    return so_far;
}

int focus_line(ZanMatrixData *data) {
    return data->lines.focus_index;
}

int focus_column(ZanMatrixData *data) {
    return data->columns.focus_index;
}

// Focus indices are 0-based and the item callbacks take 1-based places; callers keep the focus
// when this returns ZAN_CB_REFUSE.
int leave_item(ZanElement *element, ZanMatrixData *data) {
    return zan_ctl_call<ZanMatrixCellFn>(element, "LEAVEITEM_CB", focus_line(data) + 1,
                                         focus_column(data) + 1);
}

void enter_item(ZanElement *element, ZanMatrixData *data) {
    zan_ctl_call<ZanMatrixCellFn>(element, "ENTERITEM_CB", focus_line(data) + 1,
                                  focus_column(data) + 1);
}

// -1, -3 and -4 from a key callback end the key; -2 keeps it; anything else replaces it.
bool key_callback_passes(int r, int *key, int *result) {
    if (r == ZAN_CB_REFUSE || r == ZAN_CB_CLOSE || r == ZAN_CB_PASS) {
        *result = r;
        return false;
    }
    // ZAN_CB_DEFAULT keeps the key; any other value becomes the key handled from here on.
    if (r != ZAN_CB_DEFAULT) *key = r;
    return true;
}

// For these keys the action callback gets the focus cell's text; for any other key it gets the
// key's low byte as a one-character text.
bool navigation_key(int key) {
    switch (key) {
    case K_LEFT: case K_cLEFT: case K_RIGHT: case K_cRIGHT: case K_UP: case K_cUP: case K_DOWN:
    case K_cDOWN: case K_ESC: case K_CR: case K_sCR: case K_TAB: case K_sTAB: case K_HOME:
    case K_END: case K_PGUP: case K_PGDN: return true;
    default: return false;
    }
}

// After a key: the focus cell is marked (the whole line or column during such a marking) and
// the focus shown.
void key_tail(ZanElement *element, ZanMatrixData *data) {
    // No earlier cell is drawn again (redraw_old 0); during a line or column marking the whole
    // focus line or column is marked rather than the cell toggled.
    zan_matrix_mark_toggle(element, 0, focus_line(data), focus_column(data), -1, -1);
    zan_matrix_focus_show(element);
}

// A one-item move of the focus, leaving edit mode first and entering it again after.
void focus_step_key(ZanElement *element, ZanMatrixData *data, ZanMatrixMotion motion, int axis) {
    bool was_editing = data->editing;
    // An edit that will not end cancels the key entirely, key_tail included.
    if (was_editing && zan_matrix_edit_mode_set(element, 0) != ZAN_CB_DEFAULT) return;
    // A refused LEAVEITEM_CB keeps the focus, yet edit mode is still entered again and the focus
    // marked.
    if (leave_item(element, data) != ZAN_CB_REFUSE) {
        zan_matrix_focus_step(motion, element, 1, 0, axis);
        enter_item(element, data);
    }
    if (was_editing) zan_matrix_edit_mode_set(element, 1);
    key_tail(element, data);
}

// A jump of the focus: Home and End with their press counts, page up and down.
void focus_jump_key(ZanElement *element, ZanMatrixData *data, ZanMatrixMotion motion,
                    int presses) {
    if (leave_item(element, data) != ZAN_CB_REFUSE) {
        // The press count travels as the float argument, 0 for the page keys; jumps go along the
        // lines only and, unlike steps, leave edit mode alone.
        zan_matrix_focus_step(motion, element, 1, (float)presses, ZAN_MATRIX_LINES);
        enter_item(element, data);
    }
    key_tail(element, data);
}

// The marked cells emptied, but those "EDITION_CB" keeps.
void marked_cells_delete(ZanElement *element, ZanMatrixData *data) {
    for (int l = 0; l < data->lines.count; l++)
        for (int c = 0; c < data->columns.count; c++) {
            if (!data->cells[l][c].marked) continue;
            // EDITION_CB gets the 1-based place and 1; a refusal keeps that cell's text.
            if (zan_ctl_call<ZanMatrixEditionFn>(element, "EDITION_CB", l + 1, c + 1, 1) ==
                ZAN_CB_REFUSE)
                continue;
            zan_matrix_cell_value_set(element, l + 1, c + 1, "");
        }
}

bool resize_allowed(ZanElement *element) {
    const char *value = zan_attr_get(element, "RESIZEMATRIX");
    // An absent value forbids resizing; any value but exactly NO allows it, since strcmp tells
    // case apart.
    return value && strcmp(value, "NO") != 0;
}

// The column whose right border in the title line lies within 2 pixels of x (-1: the title
// column), with the x of its left edge; false when there is none.
bool border_at(ZanMatrixData *data, int x, int y, int *index, int *left) {
    int title_height = data->lines.title_size, title_width = data->columns.title_size;
    // Borders count only inside the title line; without a title line nothing can be resized.
    if (title_height <= 0 || y >= title_height) return false;
    if (title_width > 0 && abs(title_width - x) <= 2) {
        *index = -1;
        *left = 0;
        return true;
    }
    const ZanMatrixAxis &columns = data->columns;
    if (columns.count == 0) return false;
    int edge = title_width;
    for (int i = columns.first_visible; i <= columns.last_visible && i < columns.count; i++) {
        // Only the shown part of the last visible column moves the edge. Example: title width 40
        // and visible columns 0 and 1 of widths 60 and 80 give edges 100 and 180; x 101 finds
        // column 0 with left edge 40.
        int width = i == columns.last_visible ? columns.last_visible_part : columns.sizes[i];
        edge += width;
        if (abs(edge - x) < 3) {
            *index = i;
            *left = edge - width;
            return true;
        }
    }
    return false;
}

int char_width(ZanElement *element) {
    int cw = 0;
    zan_win_char_size_get(element, &cw, nullptr);
    return cw;
}

// The vertical feedback line at x below the title line, drawn inverting, so that drawing it
// again erases it.
void resize_line_draw(ZanMatrixData *data, int x) {
    if (!data->canvas) return;
    // The active canvas is restored afterwards, so later drawing goes where it went before.
    GvCanvasHandle kept = gv_canvas_active_get();
    gv_canvas_activate(data->canvas);
    gv_combine_mode_set(1);
    GvColor previous = gv_fg_color_set(gv_color_encode(102, 102, 102));
    gv_line_draw(x, data->height_1 - data->lines.title_size, x, 0);
    gv_fg_color_set(previous);
    gv_combine_mode_set(0);
    if (kept && kept != data->canvas) gv_canvas_activate(kept);
}

bool resize_start(ZanElement *element, ZanMatrixData *data, int x, int y) {
    if (!resize_allowed(element) || !border_at(data, x, y, &resize.index, &resize.left))
        return false;
    resize.active = true;
    resize.line_x = -1;
    return true;
}

void resize_track(ZanElement *element, ZanMatrixData *data, int x) {
    // Positions closer to the left edge than the character width plus 8 are ignored and the old
    // line stays: left 40 and width 7 ignore any x below 55.
    if (x < resize.left + char_width(element) + 8) return;
    if (resize.line_x >= 0) resize_line_draw(data, resize.line_x);
    resize_line_draw(data, x);
    resize.line_x = x;
}

void resize_end(ZanElement *element, ZanMatrixData *data, int x) {
    if (resize.line_x >= 0) resize_line_draw(data, resize.line_x);
    resize.line_x = -1;
    resize.active = false;
    // The width is x - left, but at least the character width plus 8: left 40, width 7 and x 100
    // give max(52, 7) + 8 = 60, while x 45 gives 15. Index -1 is passed on as it is.
    int width = std::max(x - resize.left - 8, char_width(element)) + 8;
    zan_matrix_size_apply(element, resize.index, width, ZAN_MATRIX_COLUMNS);
}

void cursor_update(ZanElement *element, ZanMatrixData *data, int x, int y) {
    int index, left;
    // Over a border the resize cursor shows; elsewhere the cursor kept under Zan_matrix_cursor
    // comes back, and an absent or empty one leaves the cursor as it is.
    if (resize_allowed(element) && border_at(data, x, y, &index, &left)) {
        zan_base_setattr(element, "CURSOR", "RESIZE_W");
        return;
    }
    const char *own = zan_attr_get(element, "Zan_matrix_cursor");
    std::string cursor = own ? own : "";
    if (!cursor.empty()) zan_attr_store(element, "CURSOR", cursor.c_str());
}

// A single or double click on a cell (the marking already decided by the click's preparation).
void cell_click(ZanElement *element, ZanMatrixData *data, int line, int column, int control,
                int doubled, int applies) {
    // A double click moves the focus there if needed and then enters edit mode; a single click on
    // the focus cell does nothing.
    bool on_focus = line == focus_line(data) && column == focus_column(data);
    if (doubled) {
        if (!on_focus) {
            // The edit must end and, while the matrix has the focus, LEAVEITEM_CB must not refuse;
            // either one cancels the click.
            if (data->editing && zan_matrix_edit_mode_set(element, 0) != ZAN_CB_DEFAULT) return;
            if (data->has_focus && leave_item(element, data) == ZAN_CB_REFUSE) return;
            zan_matrix_focus_hide(element);
            zan_matrix_focus_cell_set(element, line, column);
            enter_item(element, data);
        }
        zan_matrix_edit_mode_set(element, 1);
        return;
    }
    if (on_focus) return;
    if (data->editing && zan_matrix_edit_mode_set(element, 0) != ZAN_CB_DEFAULT) return;
    if (data->has_focus && leave_item(element, data) == ZAN_CB_REFUSE) return;
    zan_matrix_focus_hide(element);
    // Without control the click starts a new marking.
    if (!control) zan_matrix_marks_clear(element);
    // Read before the focus moves, so that mark_toggle can draw the old cell again when control is
    // held.
    int old_line = focus_line(data), old_column = focus_column(data);
    zan_matrix_focus_cell_set(element, line, column);
    if (applies) zan_matrix_mark_toggle(element, control, line, column, old_line, old_column);
    enter_item(element, data);
    zan_matrix_focus_show(element);
}

void left_press(ZanElement *element, ZanMatrixData *data, int x, int y, int shift, int control,
                int doubled) {
    // A click breaks any series of Home or End presses, and a press on a border starts a resize
    // instead of a cell click.
    home_presses = end_presses = 0;
    if (resize_start(element, data, x, y)) return;
    int line, column;
    zan_matrix_cell_at(element, x, y, &line, &column);
    // A -2 on either axis, or the corner of the two titles (-1, -1), is ignored.
    if (line == -2 || column == -2 || (line == -1 && column == -1)) return;
    int applies =
        zan_matrix_mark_click_prepare(element, &line, &column, &shift, &control, &doubled);
    // Set for shift-clicks too, so a drag after one goes on marking.
    dragging = true;
    if (shift)
        zan_matrix_mark_extend(element, line, column);
    else
        cell_click(element, data, line, column, control, doubled, applies);
}

} // namespace

// The keypress callback sees releases too, which end after it; the action callback then gets the
// key, the 1-based focus cell and a text. Either callback can end the key or change it.
int zan_matrix_tecla(ZanElement *element, int key, int pressed) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data) return ZAN_CB_DEFAULT;
    int result;
    if (!key_callback_passes(
            zan_ctl_call<ZanMatrixKeyFn>(element, "ZAN_MATRIX_APP_KEYPRESS_CB", key, pressed), &key,
            &result))
        return result;
    if (!pressed) return ZAN_CB_DEFAULT;
    std::string text;
    if (navigation_key(key)) {
        const char *value = zan_matrix_cell_value_get(element, focus_line(data), focus_column(data));
        text = value ? value : "";
    } else {
        text = std::string(1, (char)(key & 0xFF));
    }
    if (!key_callback_passes(zan_ctl_call<ZanMatrixActionFn>(
                                 element, "ZAN_MATRIX_APP_ACTION", key, focus_line(data) + 1,
                                 focus_column(data) + 1, 0, text.c_str()),
                             &key, &result))
        return result;
    // Only a repeated Home keeps its count, and likewise End; any other key resets both.
    if (key != K_HOME) home_presses = 0;
    if (key != K_END) end_presses = 0;
    return zan_matrix_key_handle(element, key);
}

int zan_matrix_key_handle(ZanElement *element, int key) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data) return ZAN_CB_DEFAULT;
    // Tab, shift-Tab and Del keep the marks, so that Del can still delete them.
    if (!data->editing && key != K_TAB && key != K_sTAB && key != K_DEL)
        zan_matrix_marks_clear(element);
    if (!data->editing && !zan_matrix_focus_visible(element)) {
        if (data->lines.count > 0)
            zan_matrix_focus_step(zan_matrix_go_position, element, 0,
                                  (float)focus_line(data) / data->lines.count, ZAN_MATRIX_LINES);
        if (data->columns.count > 0)
            zan_matrix_focus_step(zan_matrix_go_position, element, 0,
                                  (float)focus_column(data) / data->columns.count,
                                  ZAN_MATRIX_COLUMNS);
    }
    switch (key) {
    case K_TAB:
    // Handed back as ZAN_CB_PASS without moving the focus.
    case K_sTAB: return ZAN_CB_PASS;
    case K_CR:
    case K_SP:
    case K_sCR: zan_matrix_edit_mode_set(element, 1); return ZAN_CB_DEFAULT;
    case K_HOME: focus_jump_key(element, data, zan_matrix_go_home, press_count(&home_presses)); return ZAN_CB_REFUSE;
    case K_END: focus_jump_key(element, data, zan_matrix_go_end, press_count(&end_presses)); return ZAN_CB_REFUSE;
    case K_PGUP: focus_jump_key(element, data, zan_matrix_go_page_up, 0); return ZAN_CB_REFUSE;
    case K_PGDN: focus_jump_key(element, data, zan_matrix_go_page_down, 0); return ZAN_CB_REFUSE;
    case K_UP:
    case K_cUP: focus_step_key(element, data, zan_matrix_go_previous, ZAN_MATRIX_LINES); return ZAN_CB_REFUSE;
    case K_DOWN:
    case K_cDOWN: focus_step_key(element, data, zan_matrix_go_next, ZAN_MATRIX_LINES); return ZAN_CB_REFUSE;
    case K_LEFT:
    case K_cLEFT:
        // At the first column the focus stays, but it is still marked and shown.
        if (focus_column(data) == 0)
            key_tail(element, data);
        else
            focus_step_key(element, data, zan_matrix_go_previous, ZAN_MATRIX_COLUMNS);
        return ZAN_CB_REFUSE;
    case K_RIGHT:
    case K_cRIGHT:
        // Only in edit mode does the last column hold the focus; otherwise the step is tried
        // anyway.
        if (data->editing && focus_column(data) >= data->columns.count - 1)
            key_tail(element, data);
        else
            focus_step_key(element, data, zan_matrix_go_next, ZAN_MATRIX_COLUMNS);
        return ZAN_CB_REFUSE;
    default: break;
    }
    if (data->editing) return ZAN_CB_DEFAULT;
    if (key == K_DEL) {
        marked_cells_delete(element, data);
    } else if (key < 256 && key > 0 && isgraph((unsigned char)key)) {
        if (zan_matrix_edit_mode_set(element, 1) == ZAN_CB_DEFAULT &&
            data->editor == data->edit_text) {
            char typed[2] = {(char)key, '\0'};
            zan_attr_store(data->editor, "VALUE", typed);
            zan_attr_set(data->editor, "CARET", "2");
        }
        return ZAN_CB_REFUSE;
    }
    // Del after its deletion, Esc and other keys end by marking and showing the focus; Esc is then
    // passed on.
    key_tail(element, data);
    return key == K_ESC ? ZAN_CB_PASS : ZAN_CB_REFUSE;
}

int zan_matrix_botao(ZanElement *element, int button, int pressed, int x, int y,
                     const char *status) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data) return ZAN_CB_DEFAULT;
    const char *s = status ? status : "";
    size_t n = strlen(s);
    int line, column;
    // The status text holds shift at index 0, control at 1 and a double click at 5; shorter texts
    // leave them off.
    if (button == '1') {
        if (pressed) {
            left_press(element, data, x, y, n > 0 && s[0] == 'S', n > 1 && s[1] == 'C',
                       n > 5 && s[5] == 'D');
        } else {
            // Release ends the drag and the gesture, whose kind a later shift-click can extend,
            // and applies any column resize at this x.
            dragging = false;
            zan_matrix_marking_end();
            if (resize.active) resize_end(element, data, x);
        }
    }
    // Each press of any button reports CLICK_CB with the 1-based place, titles as 0; releases
    // report nothing.
    if (!pressed) return ZAN_CB_DEFAULT;
    zan_matrix_cell_at(element, x, y, &line, &column);
    return zan_ctl_call<ZanMatrixClickFn>(element, "CLICK_CB", line + 1, column + 1, s);
}

int zan_matrix_move(ZanElement *element, int x, int y, const char *) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data) return ZAN_CB_DEFAULT;
    // Marking drags come first, then a column resize, else the cursor; MOUSEMOVE_CB follows in
    // every case.
    if (dragging && zan_matrix_marks_multiple(element))
        zan_matrix_mark_drag(element, x, y);
    else if (resize.active)
        resize_track(element, data, x);
    else
        cursor_update(element, data, x, y);
    int line, column;
    zan_matrix_cell_at(element, x, y, &line, &column);
    zan_ctl_call<ZanMatrixCellFn>(element, "MOUSEMOVE_CB", line + 1, column + 1);
    return ZAN_CB_DEFAULT;
}
