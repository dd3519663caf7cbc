// The matrix's focus cell and editing, keys and mouse, marks, and the adding and removing of
// lines and columns: what the class's attribute dispatch, its canvas callbacks and its geometry
// and drawing call. Lines and columns are 0-based here unless a comment says 1-based (the
// numbers of attribute names and callback arguments); -1 names a title.
#pragma once

struct ZanElement;

// ---- Focus cell and editing (zan_matrix_edit.cpp) ----

// Sets the focus cell and nothing else.
void zan_matrix_focus_cell_set(ZanElement *element, int line, int column);
// Hides the editor (while editing) or erases the focus mark.
void zan_matrix_focus_hide(ZanElement *element);
// While editing: chooses, fills, places and shows the editor and focuses it; else draws the
// focus mark and focuses the matrix. Nothing unless the focus cell is visible and the matrix
// has the focus.
void zan_matrix_focus_show(ZanElement *element);
void zan_matrix_focus_move(ZanElement *element, int line, int column);  // hide, set, show
void zan_matrix_focus_place(ZanElement *element, int line, int column); // set, show
// Gives the keyboard focus to the element (the matrix or an editor) without the matrix's focus
// callbacks taking it for the user's doing; nothing while the application's KILLFOCUS_CB runs.
void zan_matrix_keyboard_focus_give(ZanElement *element);

// Enters (1) or leaves (0, committing) edit mode: -2 done, -1 refused.
int zan_matrix_edit_mode_set(ZanElement *element, int on);
// The current editor's text into the focus cell (or the value-edit callback).
void zan_matrix_edit_commit(ZanElement *element);
// -1 when the focus line or column is inactive or "EDITION_CB" refuses the mode, else -2.
int zan_matrix_edition_check(ZanElement *element, int mode);
// Gives the editor the focus cell's effective "BGCOLOR" and "FGCOLOR" (the repaint does it).
void zan_matrix_editor_colors_set(ZanElement *element);

// A cell's or title's text: the value callback's answer, a title attribute ("0:0", "0:%d",
// "%d:0") or the stored text; may be null.
const char *zan_matrix_cell_value_get(ZanElement *element, int line, int column);
// 1-based (GETATTR "%d:%d" and "VALUE"): null out of range; the editor's text for the cell
// being edited.
const char *zan_matrix_cell_value_read(ZanElement *element, int line, int column);
// 1-based (SETATTR "%d:%d" and "VALUE"); ignored out of range; null counts as empty.
void zan_matrix_cell_value_set(ZanElement *element, int line, int column, const char *text);
// "FOCUS_CELL" and "EDIT_MODE".
void zan_matrix_focus_cell_attr_set(ZanElement *element, const char *value);
const char *zan_matrix_focus_cell_attr_get(ZanElement *element);
void zan_matrix_edit_mode_attr_set(ZanElement *element, const char *value);
const char *zan_matrix_edit_mode_attr_get(ZanElement *element);

// Callbacks registered by name at creation: the matrix canvas's "GETFOCUS_CB" and
// "KILLFOCUS_CB" ("zan_matrix_getfocus", "zan_matrix_killfocus"); the editors' "KILLFOCUS_CB"
// ("zan_matrix_edit_killfocus"); the edit text's "ACTION" ("zan_matrix_textcb"); the drop
// list's "K_ANY" ("zan_matrix_drop_tecla") and "ACTION" ("zan_matrix_dropcb").
int zan_matrix_getfocus(ZanElement *element);
int zan_matrix_killfocus(ZanElement *element);
int zan_matrix_edit_killfocus(ZanElement *editor);
int zan_matrix_textcb(ZanElement *editor, int key, const char *text);
int zan_matrix_drop_tecla(ZanElement *list, int key);
int zan_matrix_dropcb(ZanElement *list, const char *text, int item, int state);

// ---- Keys, mouse and column resizing (zan_matrix_keys.cpp) ----

// The canvas's "KEYPRESS_CB" ("zan_matrix_tecla").
int zan_matrix_tecla(ZanElement *element, int key, int pressed);
// What a key does on the matrix; the editors' key handlers end here too.
int zan_matrix_key_handle(ZanElement *element, int key);
// The canvas's "BUTTON_CB" ("zan_matrix_botao") and "MOTION_CB" ("zan_matrix_move").
int zan_matrix_botao(ZanElement *element, int button, int pressed, int x, int y,
                     const char *status);
int zan_matrix_move(ZanElement *element, int x, int y, const char *status);

// ---- Marks (zan_matrix_mark.cpp) ----

// "MARK_MODE": 0 none, 1 "CELL", 2 "LIN", 3 "COL", 4 "LINCOL".
int zan_matrix_mark_mode_get(ZanElement *element);
// "MULTIPLE": 0 when it is "NO" or "OFF" (only one mark at a time), else 1, also when unset.
int zan_matrix_marks_multiple(ZanElement *element);
// Unmarks every cell, line and column and redraws what was marked.
void zan_matrix_marks_clear(ZanElement *element);
// Marks the cell (or its whole line or column while such a marking runs) and makes it the
// anchor; with redraw_old the old cell is drawn again.
void zan_matrix_mark_toggle(ZanElement *element, int redraw_old, int line, int column,
                            int old_line, int old_column);
// "MARKED" set and read; "MARK_MODE", "AREA" and "MULTIPLE" set.
void zan_matrix_marked_set(ZanElement *element, const char *value);
const char *zan_matrix_marked_get(ZanElement *element);
void zan_matrix_mark_mode_changed(ZanElement *element);
// The number of marked cells counted again (after lines or columns went).
void zan_matrix_marks_recount(ZanElement *element);

// The mouse's marking: a left click's marking decided (the cell found by zan_matrix_cell_at;
// a title click is moved onto the first visible line or column and may start a line or column
// marking; shift, control and the double click may be dropped), giving the mode that applies
// (0: the click marks nothing); shift-click; a drag step towards the point; the end of the
// gesture at the release.
int zan_matrix_mark_click_prepare(ZanElement *element, int *line, int *column, int *shift,
                                  int *control, int *doubled);
void zan_matrix_mark_extend(ZanElement *element, int line, int column);
void zan_matrix_mark_drag(ZanElement *element, int x, int y);
void zan_matrix_marking_end();

// ---- Lines and columns added and removed (zan_matrix_lines.cpp) ----

// Room for n lines (columns): the cell table, sizes, counters and flags grow to exactly n when
// fewer are allocated, never shrink; 0 when a count is refused (it would overflow the table).
// 1 when a cell table of lines x columns may be held (matrix-a: used by the natural size).
int zan_matrix_counts_fit(long long lines, long long columns);
int zan_matrix_lines_grow(ZanElement *element, int n);
int zan_matrix_columns_grow(ZanElement *element, int n);
// The attributes "ADDLIN", "DELLIN", "ADDCOL", "DELCOL", "NUMLIN" and "NUMCOL" of a mapped
// matrix; values that do not parse or name places out of range do nothing.
void zan_matrix_addlin(ZanElement *element, const char *value);
void zan_matrix_dellin(ZanElement *element, const char *value);
void zan_matrix_addcol(ZanElement *element, const char *value);
void zan_matrix_delcol(ZanElement *element, const char *value);
void zan_matrix_numlin_set(ZanElement *element, const char *value);
void zan_matrix_numcol_set(ZanElement *element, const char *value);
const char *zan_matrix_numlin_get(ZanElement *element);
const char *zan_matrix_numcol_get(ZanElement *element);
