// The matrix's focus cell and edit mode: the editor (the hidden edit text, the drop list or an
// element from "FIELD_CB") is chosen, filled, laid over the focus cell and committed back, and
// the keyboard focus moves between the matrix and its editor.
#include "zan/controls/zan_matrix.h"
#include "zan/controls/zan_matrix_names.h"
#include "zan/controls/zan_matrix_ops.h"

#include "zan/win/zan_win_show.h"
#include "zan/zan_attr.h"
#include "zan/zan_core.h"
#include "zan/zan_dict.h"
#include "zan/zan_driver.h"
#include "zan/zan_element.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Off while the matrix moves the keyboard focus or shows or hides an editor itself, so that its
// focus callbacks take those changes only as changes of the has-focus flag.
bool focus_guard = true;
// On while the application's KILLFOCUS_CB runs: the focus is not given away then.
bool inside_killfocus = false;

// Turns the guard off for its lifetime and restores the value it had before, so nested guards give
// back the outer state rather than turning the guard on.
struct GuardOff {
    bool kept = focus_guard;
    GuardOff() { focus_guard = false; }
    ~GuardOff() { focus_guard = kept; }
};

// The matrix an editor belongs to, read back from the pointer that field_editor_adopt or the
// matrix stores in its "MATRIX_HANDLE"; a null editor gives null.
ZanElement *matrix_of(ZanElement *editor) {
    return editor ? zan_pointer_attr<ZanElement *>(zan_env_get(editor, "MATRIX_HANDLE"))
                  : nullptr;
}

// Focus indices are zero-based; every callback in this file gets them plus one.
int focus_line(ZanMatrixData *data) {
    return data->lines.focus_index;
}

int focus_column(ZanMatrixData *data) {
    return data->columns.focus_index;
}

// Checks the focus only against the counts, so an empty axis puts any focus out of range.
bool focus_in_range(ZanMatrixData *data) {
    return focus_line(data) < data->lines.count && focus_column(data) < data->columns.count;
}

// The null check keeps a missing editor from matching a missing drop list.
bool is_drop(ZanMatrixData *data) {
    return data->editor && data->editor == data->drop_list;
}

// An element from "FIELD_CB" is never one of the matrix's own editors; this choice decides
// coordinates in editor_place and the border attributes read in zan_matrix_textcb.
bool is_own_editor(ZanMatrixData *data) {
    return data->editor == data->edit_text || data->editor == data->drop_list;
}

// The guard is off while the editor is shown or hidden, so the focus changes this causes only
// update the has-focus flag; "ACTIVE" follows "VISIBLE".
void editor_visible_set(ZanElement *editor, bool visible) {
    if (!editor) return;
    GuardOff off;
    zan_attr_set(editor, "VISIBLE", visible ? "YES" : "NO");
    zan_attr_set(editor, "ACTIVE", visible ? "YES" : "NO");
}

// Copies the text, so it survives later changes to the attribute it came from; null becomes an
// empty string.
std::string text_or_empty(const char *text) {
    return text ? text : "";
}

// The drop list's chosen item: the list's attribute named by its "VALUE".
const char *drop_item_text(ZanElement *list) {
    // For example, a "VALUE" of "3" answers the list's attribute "3"; with no "VALUE" there is no
    // chosen item and the answer is null.
    const char *number = zan_attr_get(list, "VALUE");
    return number ? zan_attr_get(list, number) : nullptr;
}

// The drop list answers the text of its chosen item, not its item number; every other editor
// answers its "VALUE".
const char *editor_text(ZanMatrixData *data) {
    return is_drop(data) ? drop_item_text(data->editor) : zan_attr_get(data->editor, "VALUE");
}

// The x and y of every "tabs" element above the element: their pages hold the editor.
void tabs_offsets_add(ZanElement *element, int *x, int *y) {
    // Walks up to the root and adds the position of each "tabs" element met on the way, not only
    // the nearest one.
    for (ZanElement *p = zan_element_parent_get(element); p; p = zan_element_parent_get(p)) {
        const char *name = zan_element_class_name_get(p);
        if (name && strcmp(name, "tabs") == 0) {
            *x += zan_element_x_get(p);
            *y += zan_element_y_get(p);
        }
    }
}

// Lays the editor exactly over the focus cell.
void editor_place(ZanElement *element, ZanMatrixData *data) {
    // The width and height come back one pixel short of the cell's size; when the focus cell is
    // not visible, the editor is left where it was.
    int x, y, w_1, h_1;
    if (!zan_matrix_cell_rect_get(element, focus_line(data), focus_column(data), &x, &y, &w_1,
                                  &h_1))
        return;
    ZanElement *editor = data->editor;
    // The matrix's own editors live in its coordinates; a field editor is mapped under the dialog,
    // so the matrix's position and any "tabs" offsets are added.
    if (!is_own_editor(data)) {
        x += zan_element_x_get(element);
        y += zan_element_y_get(element);
        tabs_offsets_add(element, &x, &y);
    }
    // The fallback of 1 keeps the divisions below from dividing by zero.
    int cw = 1, ch = 1;
    zan_win_char_size_get(element, &cw, &ch);
    if (cw <= 0) cw = 1;
    if (ch <= 0) ch = 1;
    // "SIZE" is given in quarters of the character width and eighths of its height: with w_1 79,
    // h_1 19 and characters of 8 by 16 it becomes "39x9".
    zan_attr_format_store(editor, "SIZE", "%dx%d", w_1 * 4 / cw, h_1 * 8 / ch);
    zan_element_x_set(editor, x);
    zan_element_y_set(editor, y);
    zan_element_width_set(editor, w_1);
    zan_element_height_set(editor, h_1);
    // Applied only after position and size are all set, so the layout sees them together.
    zan_win_layout_apply(editor);
}

// An element from "FIELD_CB" becomes the editor: mapped in the matrix's dialog when it is not
// yet (it is placed in the dialog's coordinates) but left out of the element tree, since the
// application owns it; and told how to reach the matrix's handlers.
void field_editor_adopt(ZanElement *element, ZanElement *field) {
    // Only an element with no native handle yet is mapped; "ZANWIN_IS_MAPPING" is set on the
    // matrix for the mapping alone and cleared right after.
    if (!zan_element_handle_get(field)) {
        zan_env_set(element, "ZANWIN_IS_MAPPING", "YES");
        zan_win_element_map_under(field, zan_element_dialog_get(element));
        zan_env_set(element, "ZANWIN_IS_MAPPING", nullptr);
    }
    // The handlers are named by string, and "MATRIX_HANDLE" lets matrix_of find this matrix again
    // from inside them.
    zan_env_set(field, "ZAN_MATRIX_GETFOCUS_CB", "zan_matrix_getfocus");
    zan_env_set(field, "ZAN_MATRIX_KILLFOCUS_CB", "zan_matrix_killfocus");
    zan_env_set(field, "ZAN_MATRIX_KEY_CB", "zan_matrix_textcb");
    zan_env_set(field, "MATRIX_HANDLE", zan_pointer_value(element));
}

// The editor for the focus cell: the drop list when "DROP_CB" takes it, else an element from
// "FIELD_CB", else the edit text.
void editor_choose(ZanElement *element, ZanMatrixData *data) {
    // One-based for the callbacks; the cell read below subtracts one again.
    int l = focus_line(data) + 1, c = focus_column(data) + 1;
    ZanElement *drop = data->drop_list;
    // "DROP_CB" is asked only when the matrix has a drop list and the callback is set.
    if (drop && zan_ctl_function_get(element, "DROP_CB")) {
        // The cell's text is kept in "PREVIOUSVALUE", which zan_matrix_drop_tecla reads back on
        // Esc.
        std::string previous =
            text_or_empty(zan_matrix_cell_value_get(element, l - 1, c - 1));
        zan_attr_store(drop, "PREVIOUSVALUE", previous.c_str());
        // Preset to the first item, so the list starts there unless "DROP_CB" chooses another.
        zan_attr_set(drop, "VALUE", "1");
        // Only ZAN_CB_DEFAULT takes the drop list; any other answer lets "FIELD_CB" and then the
        // edit text be tried.
        if (zan_ctl_call<ZanMatrixDropFn>(element, "DROP_CB", drop, l, c) == ZAN_CB_DEFAULT) {
            data->editor = drop;
            std::string chosen = text_or_empty(zan_attr_get(drop, "VALUE"));
            // A "VALUE" that reads as 0 after the callback ("", "0" or no number) becomes "1"; "4"
            // stays "4".
            zan_attr_store(drop, "VALUE", atoi(chosen.c_str()) != 0 ? chosen.c_str() : "1");
            return;
        }
    }
    // "FIELD_CB" must both answer ZAN_CB_DEFAULT and set a non-null element, or the edit text is
    // used.
    if (zan_ctl_function_get(element, "FIELD_CB")) {
        ZanElement *field = nullptr;
        if (zan_ctl_call<ZanMatrixFieldFn>(element, "FIELD_CB", &field, l, c) == ZAN_CB_DEFAULT &&
            field) {
            data->editor = field;
            field_editor_adopt(element, field);
            return;
        }
    }
    // The fallback; the editor stays null when the matrix has no edit text either.
    data->editor = data->edit_text;
}

// Copies of the matrix's own or inherited attribute into the editor.
void editor_inherit(ZanElement *element, ZanElement *editor, const char *name) {
    // When the matrix gives no value, the editor's value is stored as null rather than as an empty
    // string.
    std::string value = text_or_empty(zan_attr_get(element, name));
    zan_attr_store(editor, name, zan_attr_get(element, name) ? value.c_str() : nullptr);
}

// Chooses the editor for the focus cell and gives it the cell's text.
void editor_fill(ZanElement *element, ZanMatrixData *data) {
    // The drop list is skipped: editor_choose already set its "VALUE" to an item number, and the
    // cell's text is no item number.
    editor_choose(element, data);
    if (!data->editor || is_drop(data)) return;
    std::string text =
        text_or_empty(zan_matrix_cell_value_get(element, focus_line(data), focus_column(data)));
    zan_attr_store(data->editor, "VALUE", text.c_str());
}

// Chooses, fills, places and shows the editor over the focus cell and focuses it.
void editor_show(ZanElement *element, ZanMatrixData *data) {
    // Chooses first, since editor_place and the color and attribute copies all work on
    // data->editor.
    editor_fill(element, data);
    ZanElement *editor = data->editor;
    if (!editor) return;
    editor_place(element, data);
    // Colors and inherited attributes are set on each show, as the editor may be another element
    // than last time.
    zan_matrix_editor_colors_set(element);
    for (const char *name : {"FONT", "MASK", "MASK_CB"}) editor_inherit(element, editor, name);
    // Shown before it takes the focus; zan_matrix_keyboard_focus_give does nothing while
    // "KILLFOCUS_CB" runs.
    editor_visible_set(editor, true);
    zan_matrix_keyboard_focus_give(editor);
}

// The cell is drawn again without its editor over it.
void focus_cell_draw_plain(ZanElement *element, ZanMatrixData *data) {
    // With editing off for the draw, the focus cell is drawn as a plain cell; the flag is restored
    // right after.
    short editing = data->editing;
    data->editing = 0;
    zan_matrix_cells_draw(element, focus_line(data), focus_column(data), focus_line(data),
                          focus_column(data));
    data->editing = editing;
}

// Leaves edit mode, then lets "LEAVEITEM_CB" refuse the move; true when the focus may move.
bool edit_left_and_leave_allowed(ZanElement *element, ZanMatrixData *data) {
    // Returns false in two states: edit mode refused to end (still editing), or it ended and
    // "LEAVEITEM_CB" refused (no longer editing). edit_key_leaving tells them apart by
    // data->editing.
    if (zan_matrix_edit_mode_set(element, 0) != ZAN_CB_DEFAULT) return false;
    return zan_ctl_call<ZanMatrixCellFn>(element, "LEAVEITEM_CB", focus_line(data) + 1,
                                         focus_column(data) + 1) != ZAN_CB_REFUSE;
}

// The callback's answer is not used.
void enter_item_call(ZanElement *element, ZanMatrixData *data) {
    zan_ctl_call<ZanMatrixCellFn>(element, "ENTERITEM_CB", focus_line(data) + 1,
                                  focus_column(data) + 1);
}

// The application's ACTION for a key in an editor: -1, -3 and -4 end the key, -2 keeps it and
// anything else replaces it (in *key). true when the key goes on.
bool editor_key_action(ZanElement *element, ZanMatrixData *data, int *key, const char *text,
                       int *result) {
    // The fourth argument is 1 and the editor's text goes along, so the action can see what was
    // typed.
    int r = zan_ctl_call<ZanMatrixActionFn>(element, "ZAN_MATRIX_APP_ACTION", *key,
                                            focus_line(data) + 1, focus_column(data) + 1, 1, text);
    if (r == ZAN_CB_REFUSE || r == ZAN_CB_CLOSE || r == ZAN_CB_PASS) {
        *result = r;
        return false;
    }
    // For example, an action answering another key code has that code taken by the switch in
    // zan_matrix_textcb in place of the typed key.
    if (r != ZAN_CB_DEFAULT) *key = r;
    return true;
}

// Keys of the edit text that leave the cell: up and down, and left and right at the ends.
int edit_key_leaving(ZanElement *element, ZanMatrixData *data, int key) {
    // "ENTERITEM_CB" is called with the focus still on the cell the key is about to leave.
    if (edit_left_and_leave_allowed(element, data)) {
        enter_item_call(element, data);
    } else if (!data->editing) {
        return ZAN_CB_REFUSE; // left, but LEAVEITEM_CB swallowed the key
    }
    // Also reached when edit mode refused to end, so the matrix still gets the key while editing
    // goes on.
    return zan_matrix_key_handle(element, key);
}

// Key codes as zan_matrix_textcb and zan_matrix_drop_tecla compare them.
enum {
    K_TAB = 9, K_CR = 13, K_ESC = 27, K_SP = 32, K_sCR = 270, K_sTAB = 271, K_HOME = 327,
    K_UP = 328, K_PGUP = 329, K_LEFT = 331, K_RIGHT = 333, K_END = 335, K_DOWN = 336,
    K_PGDN = 337, K_cLEFT = 371, K_cRIGHT = 372, K_cUP = 397, K_cDOWN = 401
};

} // namespace

// Sets the indices alone: no range check and no drawing, so callers hide the focus before and show
// it after.
void zan_matrix_focus_cell_set(ZanElement *element, int line, int column) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data) return;
    data->lines.focus_index = line;
    data->columns.focus_index = column;
}

// While editing, the editor is hidden even when its cell is scrolled out, and the cell is drawn
// plain only when it is visible; otherwise the focus mark is erased.
void zan_matrix_focus_hide(ZanElement *element) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data) return;
    if (data->editing) {
        editor_visible_set(data->editor, false);
        if (zan_matrix_focus_visible(element)) focus_cell_draw_plain(element, data);
    } else if (zan_matrix_focus_visible(element)) {
        zan_matrix_focus_mark_draw(element, focus_line(data), focus_column(data), 0);
    }
}

// Nothing is shown while the matrix lacks the keyboard focus or the focus cell is scrolled out;
// editing shows the editor, and otherwise the matrix itself takes the keyboard focus.
void zan_matrix_focus_show(ZanElement *element) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data || !zan_matrix_focus_visible(element) || !data->has_focus) return;
    if (data->editing) {
        editor_show(element, data);
    } else {
        zan_matrix_focus_mark_draw(element, focus_line(data), focus_column(data), 1);
        zan_matrix_keyboard_focus_give(element);
    }
}

// Hides at the old cell before the indices change, so the hide draws where the focus was.
void zan_matrix_focus_move(ZanElement *element, int line, int column) {
    zan_matrix_focus_hide(element);
    zan_matrix_focus_cell_set(element, line, column);
    zan_matrix_focus_show(element);
}

// For callers that have already hidden the focus, as zan_matrix_edit_mode_set does.
void zan_matrix_focus_place(ZanElement *element, int line, int column) {
    zan_matrix_focus_cell_set(element, line, column);
    zan_matrix_focus_show(element);
}

// During the application's "KILLFOCUS_CB" the focus is not given away; the guard makes the
// resulting focus callbacks only update the has-focus flag.
void zan_matrix_keyboard_focus_give(ZanElement *element) {
    if (inside_killfocus || !element) return;
    GuardOff off;
    zan_focus_set(element);
}

// An out-of-range focus, or one on an inactive line or column, is refused without asking
// "EDITION_CB"; mode is 1 for entering and 0 for leaving.
int zan_matrix_edition_check(ZanElement *element, int mode) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data || !focus_in_range(data)) return ZAN_CB_REFUSE;
    if (data->lines.inactive[focus_line(data)] || data->columns.inactive[focus_column(data)])
        return ZAN_CB_REFUSE;
    int r = zan_ctl_call<ZanMatrixEditionFn>(element, "EDITION_CB", focus_line(data) + 1,
                                             focus_column(data) + 1, mode);
    // When leaving is refused and the editor is on screen, the editor gets the keyboard focus
    // back, so editing goes on.
    if (r == ZAN_CB_REFUSE && data->editor &&
        zan_text_is(zan_attr_get(data->editor, "VISIBLE"), "YES"))
        zan_matrix_keyboard_focus_give(data->editor);
    return r;
}

// Answers ZAN_CB_DEFAULT only when the mode really changed; an inactive matrix, a request for the
// current mode or a refusal by "EDITION_CB" all answer ZAN_CB_REFUSE.
int zan_matrix_edit_mode_set(ZanElement *element, int on) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data || zan_attr_bool_get(element, "ACTIVE") == 0) return ZAN_CB_REFUSE;
    // Asking to edit while already editing only gives the editor the keyboard focus again.
    if (data->editing && on) {
        zan_matrix_keyboard_focus_give(data->editor);
        return ZAN_CB_REFUSE;
    }
    if (!data->editing && !on) return ZAN_CB_REFUSE;
    if (zan_matrix_edition_check(element, on ? 1 : 0) == ZAN_CB_REFUSE) return ZAN_CB_REFUSE;
    // Hidden while the flag still has its old value, so the hide removes the editor or the focus
    // mark, whichever was there.
    zan_matrix_focus_hide(element);
    int l = focus_line(data), c = focus_column(data);
    if (on) {
        // A cut last line or column scrolls fully into view before the editor is laid over it.
        zan_matrix_cell_reveal(element, l, c);
        data->editing = 1;
        // Without the keyboard focus the editor is not shown yet; it still gets this cell's
        // text, so that leaving commits the cell's own text and not an earlier one.
        if (!data->has_focus || !zan_matrix_focus_visible(element)) editor_fill(element, data);
        // With the focus visible and held, this shows the editor through editor_show.
        zan_matrix_focus_place(element, l, c);
        if (data->editor) {
            // "CARET" is read from the matrix's own attribute table and then cleared, so a given
            // caret applies to one edit only; without one the caret starts at 1.
            const char *caret =
                static_cast<const char *>(zan_dict_get(element->attributes, "CARET"));
            std::string kept = caret ? caret : "1";
            if (caret) zan_env_set(element, "CARET", nullptr);
            zan_attr_store(data->editor, "CARET", kept.c_str());
        }
    } else {
        // The editor was hidden by the focus hide above; its text is then committed and the focus
        // mark drawn again.
        data->editing = 0;
        zan_matrix_edit_commit(element);
        zan_matrix_focus_place(element, l, c);
    }
    return ZAN_CB_DEFAULT;
}

// Nothing is written with no editor or a focus out of range; the text goes to the value-edit
// callback (one-based) when there is one, else into the cell, and a null text is written as "".
void zan_matrix_edit_commit(ZanElement *element) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data || !data->editor || !focus_in_range(data)) return;
    std::string text = text_or_empty(editor_text(data));
    int l = focus_line(data), c = focus_column(data);
    if (data->value_edit_cb) {
        data->value_edit_cb(element, l + 1, c + 1, text.c_str());
        return;
    }
    zan_matrix_cell_reserve(&data->cells[l][c], text.c_str());
}

// Unlike zan_matrix_edit_mode_set, this commits and hides the drop list without hiding or showing
// the focus.
int zan_matrix_drop_edit_end(ZanElement *element) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data || zan_matrix_edition_check(element, 0) == ZAN_CB_REFUSE) return ZAN_CB_REFUSE;
    zan_matrix_edit_commit(element);
    editor_visible_set(data->editor, false);
    data->editing = 0;
    return ZAN_CB_DEFAULT;
}

// Each color is taken as it applies to the focus cell; an empty answer leaves the editor's color
// as it was.
void zan_matrix_editor_colors_set(ZanElement *element) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data || !data->editor) return;
    int l = focus_line(data) + 1, c = focus_column(data) + 1;
    for (const char *family : {"BGCOLOR", "FGCOLOR"}) {
        std::string color = text_or_empty(zan_matrix_cell_effective_get(element, family, l, c));
        if (!color.empty()) zan_attr_store(data->editor, family, color.c_str());
    }
}

// Zero-based, where -1 names the titles and -1 on both axes the corner; the value callback gets
// them plus one, so titles reach it as 0.
const char *zan_matrix_cell_value_get(ZanElement *element, int line, int column) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data || line >= data->lines.count || column >= data->columns.count || line < -1 ||
        column < -1)
        return nullptr;
    if (data->value_cb) return data->value_cb(element, line + 1, column + 1);
    // Titles live in attributes such as "0:3" for line -1 and column 2.
    if (line == -1 || column == -1) {
        char name[32];
        snprintf(name, sizeof name, "%d:%d", line + 1, column + 1);
        return zan_env_get(element, name);
    }
    const std::string &text = data->cells[line][column].text;
    // An empty cell answers null, not an empty string.
    return text.empty() ? nullptr : text.c_str();
}

// One-based; while the focus cell is being edited, the editor's text is answered instead of the
// stored one.
const char *zan_matrix_cell_value_read(ZanElement *element, int line, int column) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data || line < 1 || column < 1 || line > data->lines.count ||
        column > data->columns.count)
        return nullptr;
    if (data->editing && data->editor && line - 1 == focus_line(data) &&
        column - 1 == focus_column(data))
        return editor_text(data);
    return zan_matrix_cell_value_get(element, line - 1, column - 1);
}

void zan_matrix_cell_value_set(ZanElement *element, int line, int column, const char *text) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data || line < 1 || column < 1 || line > data->lines.count ||
        column > data->columns.count)
        return;
    std::string value = text_or_empty(text);
    int l = line - 1, c = column - 1;
    bool focus = l == focus_line(data) && c == focus_column(data);
    // While editing the focus cell only the editor changes; leaving edit mode commits its text
    // into the cell.
    if (data->editing && focus && data->editor) {
        zan_attr_store(data->editor, "VALUE", value.c_str());
        return;
    }
    if (data->value_edit_cb)
        data->value_edit_cb(element, line, column, value.c_str());
    else
        zan_matrix_cell_reserve(&data->cells[l][c], value.c_str());
    // Not redrawn when the matrix cannot be drawn or the cell is scrolled out.
    if (!zan_matrix_drawable(element) || !zan_matrix_cell_visible(element, l, c)) return;
    zan_matrix_cells_draw(element, l, c, l, c);
    // Drawing the cell covers the focus mark, so it is drawn again on the focus cell while the
    // matrix holds the focus.
    if (focus && data->has_focus) zan_matrix_focus_mark_draw(element, l, c, 1);
}

// Takes "line:column", one-based; text that does not scan, numbers out of range and a column of
// width 0 are ignored.
void zan_matrix_focus_cell_attr_set(ZanElement *element, const char *value) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    int l, c;
    if (!data || !zan_matrix_name_scan(value, "", "%d:%d", &l, &c)) return;
    if (l < 1 || c < 1 || l > data->lines.count || c > data->columns.count) return;
    if (data->columns.sizes[c - 1] == 0) return;
    l--;
    c--;
    bool moved = false;
    for (int axis : {ZAN_MATRIX_LINES, ZAN_MATRIX_COLUMNS}) {
        ZanMatrixAxis &a = zan_matrix_axis_get(data, axis);
        int i = axis == ZAN_MATRIX_LINES ? l : c;
        if (i >= a.first_visible && i <= a.last_visible) continue;
        a.first_visible = i;
        zan_matrix_axis_last_visible_compute(element, axis);
        zan_matrix_axis_position_compute(element, axis);
        zan_matrix_scrollbars_update(element, axis);
        moved = true;
    }
    if (!zan_matrix_drawable(element)) return;
    zan_matrix_focus_hide(element);
    zan_matrix_focus_cell_set(element, l, c);
    // The whole matrix is drawn again only when a view moved; otherwise the focus hide and show
    // redraw its two cells.
    if (moved) zan_matrix_draw(element, ZAN_MATRIX_ALL);
    zan_matrix_focus_show(element);
}

const char *zan_matrix_focus_cell_attr_get(ZanElement *element) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data) return nullptr;
    // One static buffer, overwritten by the next call.
    static char text[32];
    snprintf(text, sizeof text, "%d:%d", focus_line(data) + 1, focus_column(data) + 1);
    return text;
}

void zan_matrix_edit_mode_attr_set(ZanElement *element, const char *value) {
    // "YES" or "ON" in any case turns edit mode on; anything else, null included, turns it off.
    bool on = value && (strcasecmp(value, "YES") == 0 || strcasecmp(value, "ON") == 0);
    zan_matrix_edit_mode_set(element, on ? 1 : 0);
}

const char *zan_matrix_edit_mode_attr_get(ZanElement *element) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data) return nullptr;
    return data->editing ? "YES" : "NO";
}

// With the guard off or the focus already held, only the flag is set, so focus moves made by the
// matrix itself do not call the application again.
int zan_matrix_getfocus(ZanElement *element) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data) return ZAN_CB_DEFAULT;
    if (!focus_guard || data->has_focus) {
        data->has_focus = 1;
        return ZAN_CB_DEFAULT;
    }
    int result = ZAN_CB_DEFAULT;
    // Without a canvas the flag stays as it was, but "ENTERITEM_CB" is still called below.
    if (data->canvas) {
        result = zan_ctl_call<ZanMatrixFocusFn>(element, "ZAN_MATRIX_APP_GETFOCUS_CB");
        zan_matrix_scrollbars_update(element, ZAN_MATRIX_LINES);
        zan_matrix_scrollbars_update(element, ZAN_MATRIX_COLUMNS);
        data->has_focus = 1;
        // While editing, the editor takes the keyboard focus back from the matrix.
        if (data->editing) {
            zan_matrix_keyboard_focus_give(data->editor);
        } else if (zan_matrix_focus_visible(element)) {
            // In mark mode the whole matrix is drawn again before the focus mark.
            if (zan_matrix_mark_mode_get(element)) zan_matrix_draw(element, ZAN_MATRIX_ALL);
            zan_matrix_focus_mark_draw(element, focus_line(data), focus_column(data), 1);
        }
    }
    enter_item_call(element, data);
    return result;
}

// The same guard rule as zan_matrix_getfocus; "KILLFOCUS_CB" runs with giving the focus away
// blocked.
int zan_matrix_killfocus(ZanElement *element) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data) return ZAN_CB_DEFAULT;
    if (!focus_guard || !data->has_focus) {
        data->has_focus = 0;
        return ZAN_CB_DEFAULT;
    }
    int result = ZAN_CB_DEFAULT;
    if (data->canvas) {
        inside_killfocus = true;
        result = zan_ctl_call<ZanMatrixFocusFn>(element, "ZAN_MATRIX_APP_KILLFOCUS_CB");
        inside_killfocus = false;
        // A refusal gives the keyboard focus back to the editor or the matrix and returns before
        // "LEAVEITEM_CB".
        if (result == ZAN_CB_REFUSE) {
            zan_matrix_keyboard_focus_give(data->editing ? data->editor : element);
            return ZAN_CB_REFUSE;
        }
        // Cleared before edit mode ends, so the zan_matrix_focus_place inside it shows neither the
        // editor nor the mark again.
        data->has_focus = 0;
        if (data->editing) {
            zan_matrix_edit_mode_set(element, 0);
        } else if (zan_matrix_focus_visible(element)) {
            zan_matrix_focus_mark_draw(element, focus_line(data), focus_column(data), 0);
            if (zan_matrix_mark_mode_get(element)) zan_matrix_draw(element, ZAN_MATRIX_ALL);
        }
    }
    zan_ctl_call<ZanMatrixCellFn>(element, "LEAVEITEM_CB", focus_line(data) + 1,
                                  focus_column(data) + 1);
    return result;
}

// The editor losing the focus: ignored while the guard is off (the matrix moved the focus itself),
// without a canvas and outside edit mode.
int zan_matrix_edit_killfocus(ZanElement *editor) {
    ZanElement *element = matrix_of(editor);
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data || !focus_guard || !data->canvas || !data->editing) return ZAN_CB_DEFAULT;
    inside_killfocus = true;
    int result = zan_ctl_call<ZanMatrixFocusFn>(element, "ZAN_MATRIX_APP_KILLFOCUS_CB");
    inside_killfocus = false;
    if (result == ZAN_CB_REFUSE) {
        zan_matrix_keyboard_focus_give(data->editor);
        return ZAN_CB_REFUSE;
    }
    // zan_matrix_edition_check has already given the visible editor the focus back when it
    // refuses.
    if (zan_matrix_edition_check(element, 0) == ZAN_CB_REFUSE) return ZAN_CB_REFUSE;
    // Unlike zan_matrix_edit_mode_set, the has-focus flag and the focus mark are left alone here.
    editor_visible_set(data->editor, false);
    data->editing = 0;
    zan_matrix_edit_commit(element);
    zan_matrix_focus_cell_set(element, focus_line(data), focus_column(data));
    zan_ctl_call<ZanMatrixCellFn>(element, "LEAVEITEM_CB", focus_line(data) + 1,
                                  focus_column(data) + 1);
    return result;
}

// The edit text's key callback, also set on field editors; the application's action sees each key
// first and may stop or replace it.
int zan_matrix_textcb(ZanElement *editor, int key, const char *text) {
    ZanElement *element = matrix_of(editor);
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data) return ZAN_CB_DEFAULT;
    int result;
    if (!editor_key_action(element, data, &key, text, &result)) return result;
    switch (key) {
    case K_TAB:
    case K_sTAB:
        // Leaving refused keeps the key from the matrix; otherwise the matrix moves the focus for
        // it.
        if (zan_matrix_edit_mode_set(element, 0) != ZAN_CB_DEFAULT) return ZAN_CB_REFUSE;
        return zan_matrix_key_handle(element, key);
    case K_CR:
    case K_sCR:
        // Leaving refused just keeps editing; the answer is ZAN_CB_REFUSE in either case, so the
        // editor never takes the return key itself.
        if (edit_left_and_leave_allowed(element, data)) {
            zan_matrix_focus_step(key == K_CR ? zan_matrix_go_down_next_column
                                              : zan_matrix_go_up_mark,
                                  element, 1, 0, ZAN_MATRIX_LINES);
            enter_item_call(element, data);
        }
        return ZAN_CB_REFUSE;
    case K_ESC: {
        // The editor is reset to the stored text before edit mode ends, so the commit writes back
        // what was there: cell "12" typed into "125" stays "12".
        std::string stored =
            text_or_empty(zan_matrix_cell_value_get(element, focus_line(data), focus_column(data)));
        zan_attr_store(data->editor, "VALUE", stored.c_str());
        zan_matrix_edit_mode_set(element, 0);
        return ZAN_CB_REFUSE;
    }
    case K_UP:
    case K_DOWN:
    case K_cUP:
    case K_cDOWN:
    case K_cLEFT:
    case K_cRIGHT: return edit_key_leaving(element, data, key);
    case K_LEFT: {
        // A field editor tells its left edge through "LEFT_BORDER"; the own editors do it through
        // a "CARET" of 1, the start of the text.
        const char *edge = zan_attr_get(data->editor, is_own_editor(data) ? "CARET" : "LEFT_BORDER");
        if (!edge || atoi(edge) != 1) return ZAN_CB_DEFAULT;
        return edit_key_leaving(element, data, key);
    }
    case K_RIGHT: {
        // A field editor at its right edge hands the key to the matrix without leaving edit mode
        // here.
        if (!is_own_editor(data)) {
            const char *edge = zan_attr_get(data->editor, "RIGHT_BORDER");
            if (!edge || atoi(edge) != 1) return ZAN_CB_DEFAULT;
            return zan_matrix_key_handle(element, key);
        }
        const char *caret = zan_attr_get(data->editor, "CARET");
        // The length counts bytes, so "abc" needs "CARET" 4 for the key to leave.
        size_t length = strlen(text_or_empty(zan_attr_get(data->editor, "VALUE")).c_str());
        if (!caret || atoi(caret) != (int)length + 1) return ZAN_CB_DEFAULT;
        if (zan_matrix_edit_mode_set(element, 0) == ZAN_CB_DEFAULT) {
            // A refusal by "LEAVEITEM_CB" here lets the editor keep the key.
            if (zan_ctl_call<ZanMatrixCellFn>(element, "LEAVEITEM_CB", focus_line(data) + 1,
                                              focus_column(data) + 1) == ZAN_CB_REFUSE)
                return ZAN_CB_DEFAULT;
            enter_item_call(element, data);
        }
        // Also reached when edit mode refused to end.
        return zan_matrix_key_handle(element, key);
    }
    case K_SP:
    case K_HOME:
    case K_END:
    case K_PGUP:
    // These keys stay with the editor.
    case K_PGDN: return ZAN_CB_DEFAULT;
    default: return zan_matrix_key_handle(element, key);
    }
}

// The drop list's key callback; it sees no text, so the action gets an empty string.
int zan_matrix_drop_tecla(ZanElement *list, int key) {
    ZanElement *element = matrix_of(list);
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data) return ZAN_CB_DEFAULT;
    int result;
    if (!editor_key_action(element, data, &key, "", &result)) return result;
    // Return and shifted return move like down and up.
    if (key == K_CR) key = K_DOWN;
    if (key == K_sCR) key = K_UP;
    if (key == K_TAB || key == K_sTAB || key == K_DOWN || key == K_UP) {
        // A refused end leaves the key to the drop list.
        if (zan_matrix_drop_edit_end(element) != ZAN_CB_DEFAULT) return ZAN_CB_DEFAULT;
        return zan_matrix_key_handle(element, key);
    }
    if (key == K_ESC) {
        // Copied before edit mode ends, as leaving commits the list's current item.
        std::string previous = text_or_empty(zan_attr_get(list, "PREVIOUSVALUE"));
        zan_matrix_edit_mode_set(element, 0);
        zan_attr_store(element, "VALUE", previous.c_str());
    }
    return ZAN_CB_DEFAULT;
}

// A selection in the drop list: "DROPSELECT_CB" gets the one-based focus cell, and an answer of
// ZAN_CB_PASS ends edit mode, committing the chosen item.
int zan_matrix_dropcb(ZanElement *list, const char *text, int item, int state) {
    ZanElement *element = matrix_of(list);
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data) return ZAN_CB_DEFAULT;
    int result =
        zan_ctl_call<ZanMatrixDropSelectFn>(element, "DROPSELECT_CB", focus_line(data) + 1,
                                            focus_column(data) + 1, list, text, item, state);
    if (result == ZAN_CB_PASS) zan_matrix_edit_mode_set(element, 0);
    return result;
}
