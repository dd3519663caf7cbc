// The matrix "matrix": class, record, creation, mapping, sizing, destruction and the attribute
// dispatch. What each attribute does lies with the geometry, drawing and the operations of
// zan_matrix_ops.h.
#include "zan/controls/zan_matrix.h"

#include "zan/controls/zan_ctl_class.h"
#include "zan/controls/zan_matrix_names.h"
#include "zan/controls/zan_matrix_ops.h"
#include "zan/zan_driver.h"
#include "zan/zan_layout.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

// Name of the attribute that holds the record pointer: zan_ctl_canvas_new is given it at creation,
// zan_matrix_data_get reads it, and zan_matrix_destroy clears it before freeing the record.
static const char zan_matrix_data_name[] = "MATRIX_DATA";
// Handle name of the 15 x 15 cursor image that zan_matrix_class_open registers; it is also the
// default value of "Zan_matrix_cursor" when "CURSOR" is set to null.
static const char zan_matrix_cursor_name[] = "matrx_img_cur_excel";

// ---- Record ----------------------------------------------------------------------------------

ZanMatrixData *zan_matrix_data_get(ZanElement *element) {
    // The editors reach the record through the matrix, their parent once mapped.
    if (!element) return nullptr;
    // The attribute's value is the record pointer itself, so only the constness is cast away; an
    // element without the attribute gets whatever zan_env_get answers for it, cast the same way.
    return static_cast<ZanMatrixData *>(
        const_cast<void *>(static_cast<const void *>(zan_env_get(element, zan_matrix_data_name))));
}

ZanMatrixAxis &zan_matrix_axis_get(ZanMatrixData *data, int axis) {
    // Any axis other than ZAN_MATRIX_LINES, ZAN_MATRIX_ALL included, selects the columns; data
    // must not be null.
    return axis == ZAN_MATRIX_LINES ? data->lines : data->columns;
}

void zan_matrix_cell_reserve(ZanMatrixCell *cell, const char *text) {
    // A null cell is ignored. A null text stores an empty string, and any earlier text is
    // replaced.
    if (cell) cell->text.assign(text ? text : "");
}

ZanMatrixCell *zan_matrix_cell_get(ZanMatrixData *data, int line, int column) {
    // Bounds come from the real table sizes, not from the counts, so cells allocated past
    // "NUMLIN"/"NUMCOL" are still returned. With a 5 x 5 table, (4, 4) is a cell and (5, 0) is
    // null.
    if (!data || line < 0 || column < 0 || line >= (int)data->cells.size()) return nullptr;
    auto &row = data->cells[line];
    if (column >= (int)row.size()) return nullptr;
    return &row[column];
}

int zan_matrix_drawable(ZanElement *matrix) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    // Without a record or canvas (before the first MAP_CB, or when creating the canvas failed)
    // nothing may be drawn.
    if (!data || !data->canvas) return 0;
    return zan_text_is(zan_attr_get(matrix, "VISIBLE"), "YES") &&
           zan_text_is(zan_attr_get(zan_element_dialog_get(matrix), "VISIBLE"), "YES");
}

// ---- Attributes named by prefix and cell -------------------------------------------------------

static std::string zan_matrix_cell_name(const char *prefix, int l, int c) {
    // 32 bytes hold two ints of at most 11 characters each, the colon and the terminator.
    char numbers[32];
    snprintf(numbers, sizeof numbers, "%d:%d", l, c);
    // For example prefix "BGCOLOR", l 2 and c 3 give "BGCOLOR2:3"; a null prefix gives just "2:3".
    return std::string(prefix ? prefix : "") + numbers;
}

void zan_matrix_cell_attr_set(ZanElement *matrix, const char *prefix, int l, int c,
                              const char *value) {
    // The temporary name string lives until the call returns.
    zan_attr_set(matrix, zan_matrix_cell_name(prefix, l, c).c_str(), value);
}

void zan_matrix_cell_attr_store(ZanElement *matrix, const char *prefix, int l, int c,
                                const char *value) {
    zan_attr_store(matrix, zan_matrix_cell_name(prefix, l, c).c_str(), value);
}

const char *zan_matrix_cell_attr_get(ZanElement *matrix, const char *prefix, int l, int c) {
    return zan_attr_get(matrix, zan_matrix_cell_name(prefix, l, c).c_str());
}

int zan_matrix_cell_attr_int_get(ZanElement *matrix, const char *prefix, int l, int c) {
    return zan_attr_int_get(matrix, zan_matrix_cell_name(prefix, l, c).c_str());
}

float zan_matrix_cell_attr_float_get(ZanElement *matrix, const char *prefix, int l, int c) {
    return (float)zan_attr_float_get(matrix, zan_matrix_cell_name(prefix, l, c).c_str());
}

void zan_matrix_cell_attr_printf(ZanElement *matrix, const char *prefix, int l, int c,
                                 const char *format, ...) {
    // The list is consumed by the measuring pass, so that pass uses a copy and the original is
    // kept for the writing pass.
    va_list args, copy;
    va_start(args, format);
    va_copy(copy, args);
    // A null buffer of size 0 makes vsnprintf return only the length the text needs.
    int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // Formatted whole, however long.
    std::string text(length > 0 ? length : 0, '\0');
    // The size passed includes the terminator, so all length characters are written. A negative
    // length (formatting error) leaves the text empty.
    if (length > 0) vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    // The finished text is kept through zan_matrix_cell_attr_store under the prefix and cell name.
    zan_matrix_cell_attr_store(matrix, prefix, l, c, text.c_str());
}

// ---- Layout ----------------------------------------------------------------------------------

// "NUMLIN"/"NUMCOL" as set (own or inherited; the live value is the record's) read with "%d";
// absent, unreadable or negative gives 0.
static int zan_matrix_count_read(ZanElement *matrix, const char *name) {
    // For example "12" gives 12, while "-3", "abc" or an absent attribute give 0.
    int n = 0;
    if (!zan_matrix_int_read(zan_env_get(matrix, name), &n) || n < 0) return 0;
    return n;
}

static void zan_matrix_value_callbacks_read(ZanElement *matrix, ZanMatrixData *data) {
    // Both pointers are cleared first, so a callback attribute that has since been removed leaves
    // no stale function behind.
    data->value_cb = nullptr;
    data->value_edit_cb = nullptr;
    ZanCallback value = zan_ctl_function_get(matrix, "VALUE_CB");
    // The function is looked up before this check but kept only when "VALUE_CB" is actually set.
    if (!zan_attr_get(matrix, "VALUE_CB")) return;
    data->value_cb = zan_function_cast<ZanMatrixValueFn>(value);
    // The edit callback is taken only alongside a value callback. Without "VALUE_CB" it stays null
    // even if "VALUE_EDIT_CB" is set.
    if (zan_attr_get(matrix, "VALUE_EDIT_CB"))
        data->value_edit_cb = zan_function_cast<ZanMatrixValueEditFn>(
            zan_ctl_function_get(matrix, "VALUE_EDIT_CB"));
}

// Room for the counts (5 of each when a count is 0); a count the cell table cannot hold is
// refused and taken as 0.
static void zan_matrix_tables_alloc(ZanElement *matrix, ZanMatrixData *data) {
    // A count of 0 still allocates 5 entries while the count stays 0. When growth to the requested
    // count fails, the count drops to 0 and only 5 entries are allocated.
    if (!zan_matrix_columns_grow(matrix, data->columns.count > 0 ? data->columns.count : 5)) {
        data->columns.count = 0;
        zan_matrix_columns_grow(matrix, 5);
    }
    if (!zan_matrix_lines_grow(matrix, data->lines.count > 0 ? data->lines.count : 5)) {
        data->lines.count = 0;
        zan_matrix_lines_grow(matrix, 5);
    }
}

// The order matters. The value callbacks come first because loading cell texts depends on them.
// The counts come before the tables, and the title sizes before zan_matrix_canvas_size_update,
// which subtracts them from the canvas size. The last visible items are computed only after all
// sizes exist.
static void zan_matrix_layout_init(ZanElement *matrix, ZanMatrixData *data) {
    zan_matrix_value_callbacks_read(matrix, data);
    data->lines.count = zan_matrix_count_read(matrix, "NUMLIN");
    data->columns.count = zan_matrix_count_read(matrix, "NUMCOL");
    zan_matrix_tables_alloc(matrix, data);
    data->columns.title_size = zan_matrix_title_width_get(matrix);
    data->lines.title_size = zan_matrix_title_height_get(matrix);
    zan_matrix_canvas_size_update(matrix);
    // zan_matrix_axis_sizes_compute adds to the totals, so they start from 0.
    data->columns.total_size = data->lines.total_size = 0;
    zan_matrix_axis_sizes_compute(matrix, ZAN_MATRIX_COLUMNS, 0, data->columns.count);
    zan_matrix_axis_sizes_compute(matrix, ZAN_MATRIX_LINES, 0, data->lines.count);
    for (ZanMatrixAxis *axis : {&data->lines, &data->columns}) {
        // Scroll position, first visible item and focus all restart at the first line and column.
        axis->first_visible = axis->position = axis->focus_index = 0;
    }
    // -1 means no lines or columns have been marked yet.
    data->last_marking_kind = -1;
    data->editing = 0;
    zan_matrix_axis_last_visible_compute(matrix, ZAN_MATRIX_LINES);
    zan_matrix_axis_last_visible_compute(matrix, ZAN_MATRIX_COLUMNS);
    // With a value callback the cell texts go unused, so the "l:c" attributes are not copied.
    if (!data->value_cb) {
        for (int l = 0; l < data->lines.count; ++l)
            for (int c = 0; c < data->columns.count; ++c) {
                // Attribute names count from 1 while the table counts from 0: cell [0][0] reads
                // attribute "1:1". Empty texts are skipped.
                const char *text = zan_matrix_cell_attr_get(matrix, "", l + 1, c + 1);
                if (text && *text) zan_matrix_cell_reserve(&data->cells[l][c], text);
            }
    }
    // Editing starts again with the hidden text editor.
    data->editor = data->edit_text;
    // "MARKED" set before mapping is applied only now, once the tables exist.
    zan_matrix_marked_set(matrix, zan_env_get(matrix, "MARKED"));
}

static int zan_matrix_map_cb(ZanElement *matrix) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    // The canvas is made only once, at the first MAP_CB; later maps change nothing.
    if (data && !data->canvas) {
        GvCanvasHandle kept = gv_canvas_active_get();
        data->canvas = gv_canvas_create(gv_zan_driver_get(), matrix);
        // Whatever canvas was active before the creation is made active again.
        if (kept) gv_canvas_activate(kept);
        // If creating the canvas fails, the layout is never initialised; drawing and resizing stay
        // off because both check the canvas.
        if (data->canvas) zan_matrix_layout_init(matrix, data);
    }
    return ZAN_CB_DEFAULT;
}

static int zan_matrix_resize_cb(ZanElement *matrix, int width, int height) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    // Resizes that arrive before the canvas exists are ignored.
    if (!data || !data->canvas) return ZAN_CB_DEFAULT;
    data->width_1 = width - 1;
    data->height_1 = height - 1;
    // For example width 400 with an 80-pixel title column leaves 320 pixels for the columns.
    data->columns.visible_size = width - data->columns.title_size;
    data->lines.visible_size = height - data->lines.title_size;
    // A new size can show more or fewer items, so both visible ranges are recomputed.
    zan_matrix_axis_last_visible_compute(matrix, ZAN_MATRIX_LINES);
    zan_matrix_axis_last_visible_compute(matrix, ZAN_MATRIX_COLUMNS);
    return ZAN_CB_DEFAULT;
}

static int zan_matrix_repaint_cb(ZanElement *matrix, float posx, float posy) {
    // Adapts the canvas callback signature to the full repaint.
    return zan_matrix_repaint(matrix, posx, posy);
}

// 1 vertical, 2 horizontal, 3 both bars.
static int zan_matrix_bars_get(ZanElement *matrix) {
    const char *bars = zan_attr_get(matrix, "SCROLLBAR");
    // An unset "SCROLLBAR" counts as "YES". An unknown value, "NO" for instance, gives 0: no bars.
    if (!bars) bars = "YES";
    if (zan_text_is(bars, "YES") || zan_text_is(bars, "ON")) return 3;
    if (zan_text_is(bars, "VERTICAL")) return 1;
    if (zan_text_is(bars, "HORIZONTAL")) return 2;
    return 0;
}

// "NUMCOL_VISIBLE"/"NUMLIN_VISIBLE", bounded so that a huge number cannot make the natural size
// overflow.
static int zan_matrix_visible_count(ZanElement *matrix, const char *name) {
    int n = 0;
    // An unreadable value leaves n at 0.
    zan_matrix_int_read(zan_attr_get(matrix, name), &n);
    // For example 50000 becomes 10000 and -2 becomes 0.
    return n < 0 ? 0 : n > 10000 ? 10000 : n;
}

// The natural length along one axis: the titles, the visible items and the scroll bar across it.
static int zan_matrix_natural_length(ZanElement *matrix, int axis, bool bar, int thickness) {
    bool columns = axis == ZAN_MATRIX_COLUMNS;
    // Summed in long long and capped at INT_MAX / 2. For example title width 80, four columns of
    // 80 and a 17-pixel bar give 80 + 320 + 17 = 417.
    long long sum =
        columns ? zan_matrix_title_width_get(matrix) : zan_matrix_title_height_get(matrix);
    int n = zan_matrix_visible_count(matrix, columns ? "NUMCOL_VISIBLE" : "NUMLIN_VISIBLE");
    for (int i = 1; i <= n; ++i)
        sum += columns ? zan_matrix_column_width_get(matrix, i)
                       : zan_matrix_line_height_get(matrix, i);
    if (bar) sum += thickness;
    // The cap keeps the result an int even for a huge sum.
    return (int)std::min<long long>(sum, INT_MAX / 2);
}

static int zan_matrix_setnaturalsize(ZanElement *matrix) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data) return zan_base_setnaturalsize(matrix);
    // Bit 0 is the vertical bar, bit 1 the horizontal.
    int bars = zan_matrix_bars_get(matrix);
    // One thickness, the larger of the two system scroll bar sizes, is used for both bars.
    int thickness = bars ? std::max(GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL))
                         : 0;
    // Before mapping the record holds no counts or callbacks yet, so they are read from the
    // attributes for the size getters that follow.
    if (!data->canvas) {
        data->lines.count = zan_matrix_count_read(matrix, "NUMLIN");
        data->columns.count = zan_matrix_count_read(matrix, "NUMCOL");
        // Counts the cell table will refuse count no titles.
        if (!zan_matrix_counts_fit(data->lines.count, data->columns.count))
            data->lines.count = data->columns.count = 0;
        zan_matrix_value_callbacks_read(matrix, data);
    }
    int width = 0, height = 0;
    // Only a dimension the user left at 0 is computed.
    zan_user_size_get(matrix, &width, &height);
    if (width == 0)
        width = zan_matrix_natural_length(matrix, ZAN_MATRIX_COLUMNS, bars & 1, thickness);
    if (height == 0)
        height = zan_matrix_natural_length(matrix, ZAN_MATRIX_LINES, bars & 2, thickness);
    zan_element_natural_width_set(matrix, width);
    zan_element_natural_height_set(matrix, height);
    return 3;
}

// ---- Creation, mapping, destruction ------------------------------------------------------------

// Every function the matrix and its editors name in their callback attributes.
static const ZanCtlCallback zan_matrix_callbacks[] = {
    {nullptr, "zan_matrix_repaint", zan_ctl_callback<zan_matrix_repaint_cb>()},
    {nullptr, "zan_matrix_map", zan_ctl_callback<zan_matrix_map_cb>()},
    {nullptr, "zan_matrix_resize", zan_ctl_callback<zan_matrix_resize_cb>()},
    {nullptr, "zan_matrix_botao", zan_ctl_callback<zan_matrix_botao>()},
    {nullptr, "zan_matrix_move", zan_ctl_callback<zan_matrix_move>()},
    {nullptr, "zan_matrix_tecla", zan_ctl_callback<zan_matrix_tecla>()},
    {nullptr, "zan_matrix_getfocus", zan_ctl_callback<zan_matrix_getfocus>()},
    {nullptr, "zan_matrix_killfocus", zan_ctl_callback<zan_matrix_killfocus>()},
    {nullptr, "zan_matrix_scrollcb", zan_ctl_callback<zan_matrix_scrollcb>()},
    {nullptr, "zan_matrix_textcb", zan_ctl_callback<zan_matrix_textcb>()},
    {nullptr, "zan_matrix_dropcb", zan_ctl_callback<zan_matrix_dropcb>()},
    {nullptr, "zan_matrix_drop_tecla", zan_ctl_callback<zan_matrix_drop_tecla>()},
    {nullptr, "zan_matrix_edit_killfocus", zan_ctl_callback<zan_matrix_edit_killfocus>()},
};

// The callbacks the application sets under their ordinary names: the matrix keeps its own in
// the attribute and calls the application's, saved under the private name.
struct ZanMatrixHook {
    // attribute is the ordinary callback name, saved the private name the application's value is
    // kept under, own the matrix's registered callback name.
    const char *attribute, *saved, *own;
};
// "ACTION" is listed so that setting it later goes through setattr, but zan_matrix_create fills it
// from its parameter instead of the loop.
static const ZanMatrixHook zan_matrix_hooks[] = {
    {"ACTION", "ZAN_MATRIX_APP_ACTION", "zan_matrix_repaint"},
    {"KEYPRESS_CB", "ZAN_MATRIX_APP_KEYPRESS_CB", "zan_matrix_tecla"},
    {"GETFOCUS_CB", "ZAN_MATRIX_APP_GETFOCUS_CB", "zan_matrix_getfocus"},
    {"KILLFOCUS_CB", "ZAN_MATRIX_APP_KILLFOCUS_CB", "zan_matrix_killfocus"},
    {"SCROLL_CB", "ZAN_MATRIX_APP_SCROLL_CB", "zan_matrix_scrollcb"},
};

static ZanElement *zan_matrix_create(ZanClassRec *, void **params) {
    ZanMatrixData *data;
    // zan_ctl_canvas_new fills data with the new record, stored under zan_matrix_data_name.
    ZanElement *matrix = zan_ctl_canvas_new("", zan_matrix_data_name, &data);
    if (!matrix) return nullptr;
    data->last_marking_kind = -1;
    data->element = matrix;
    // Every creation registers the names listed in zan_matrix_callbacks.
    zan_ctl_callbacks_set(nullptr, zan_matrix_callbacks);
    // params[0] is the application's ACTION name passed by zan_matrix_new; it is kept under the
    // private name while "ACTION" itself names the repaint.
    zan_env_store(matrix, "ZAN_MATRIX_APP_ACTION",
                  params ? static_cast<const char *>(params[0]) : nullptr);
    zan_env_set(matrix, "ACTION", "zan_matrix_repaint");
    // An explicit "SCROLLBAR" is kept; only a missing one becomes "YES".
    if (!zan_env_get(matrix, "SCROLLBAR")) zan_env_set(matrix, "SCROLLBAR", "YES");
    zan_env_set(matrix, "MAP_CB", "zan_matrix_map");
    zan_env_set(matrix, "RESIZE_CB", "zan_matrix_resize");
    zan_env_set(matrix, "BUTTON_CB", "zan_matrix_botao");
    zan_env_set(matrix, "MOTION_CB", "zan_matrix_move");
    for (const ZanMatrixHook &hook : zan_matrix_hooks) {
        // "ACTION" was already taken from the parameter above.
        if (strcmp(hook.attribute, "ACTION") == 0) continue;
        // A value the application already set (own or inherited) is saved under the private name
        // before the matrix's own name replaces it.
        if (const char *app = zan_env_get(matrix, hook.attribute)) zan_env_store(matrix, hook.saved, app);
        zan_env_set(matrix, hook.attribute, hook.own);
    }
    // Both editors are created here but mapped only under the matrix, in zan_matrix_map_method.
    data->edit_text = zan_text_new("zan_matrix_textcb");
    zan_env_set(data->edit_text, "VALUE", "");
    data->drop_list = zan_list_new("zan_matrix_dropcb");
    zan_env_set(data->drop_list, "DROPDOWN", "YES");
    zan_env_set(data->drop_list, "K_ANY", "zan_matrix_drop_tecla");
    for (ZanElement *editor : {data->edit_text, data->drop_list}) {
        zan_env_set(editor, "GETFOCUS_CB", "_do_nothing_");
        zan_env_set(editor, "KILLFOCUS_CB", "zan_matrix_edit_killfocus");
        // The editors carry the matrix pointer so their callbacks can find it.
        zan_env_set(editor, "MATRIX_HANDLE", zan_pointer_value(matrix));
    }
    zan_env_set(matrix, "BORDER", "NO");
    zan_env_set(data->edit_text, "BORDER", "YES");
    zan_env_set(data->drop_list, "MULTIPLE", "NO");
    zan_env_set(matrix, "FRAMECOLOR", "100 100 100");
    zan_env_set(matrix, "_MATRIX_FIRST_TIME_", "1");
    zan_env_set(matrix, "Zan_matrix_cursor", zan_matrix_cursor_name);
    // The text editor is the one in use until another is chosen.
    data->editor = data->edit_text;
    return matrix;
}

static int zan_matrix_map_method(ZanElement *matrix, ZanElement *holder) {
    // The base map runs first so the matrix has a native handle before the editors are mapped
    // under it.
    int result = zan_base_map(matrix, holder);
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data || !zan_element_handle_get(matrix)) return result;
    for (ZanElement *editor : {data->edit_text, data->drop_list}) {
        // Editors that already have a handle are skipped, so a repeated map does not map them
        // twice.
        if (!editor || zan_element_handle_get(editor)) continue;
        zan_element_x_set(editor, zan_element_x_get(matrix));
        zan_element_y_set(editor, zan_element_y_get(matrix));
        // Parenting the editors to the matrix is how they reach the record once mapped.
        editor->parent_element = matrix;
        zan_win_element_map_under(editor, matrix);
        // Both editors stay hidden and inactive until a cell is edited.
        zan_attr_set(editor, "VISIBLE", "NO");
        zan_attr_set(editor, "ACTIVE", "NO");
    }
    return result;
}

static int zan_matrix_destroy(ZanElement *matrix) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    // An element whose record belongs to another element, or that has none, is destroyed as a
    // plain element.
    if (!data || data->element != matrix) return zan_base_destroy(matrix);
    if (data->canvas) {
        // A canvas that is still active is deactivated before it is killed.
        if (gv_canvas_active_get() == data->canvas) gv_canvas_activate(nullptr);
        gv_canvas_kill(data->canvas);
    }
    // The editor pointers are copied because the record holding them is freed next.
    ZanElement *edit_text = data->edit_text, *drop_list = data->drop_list;
    // The record attribute is cleared before the delete, so nothing reached during the editors'
    // destruction can get at the freed record.
    zan_env_set(matrix, zan_matrix_data_name, nullptr);
    delete data;
    zan_element_destroy(edit_text);
    zan_element_destroy(drop_list);
    return zan_base_destroy(matrix);
}

// ---- SETATTR ---------------------------------------------------------------------------------

// "FONT", "FGCOLOR", "BGCOLOR" of a cell, a column ("*:%d") or a line ("%d:*").
static bool zan_matrix_color_name_set(ZanElement *matrix, const char *name) {
    for (const char *family : {"FONT", "FGCOLOR", "BGCOLOR"}) {
        int l, c;
        if (zan_matrix_name_scan(name, family, "%d:%d", &l, &c)) {
            zan_matrix_color_changed(matrix, l, c);
            return true;
        }
        if (zan_matrix_name_scan(name, family, "*:%d", &c, nullptr)) {
            zan_matrix_color_changed(matrix, -1, c);
            return true;
        }
        if (zan_matrix_name_scan(name, family, "%d:*", &l, nullptr)) {
            zan_matrix_color_changed(matrix, l, -1);
            return true;
        }
    }
    // false sends the name on to the remaining checks in zan_matrix_setattr.
    return false;
}

// The attributes whose whole handling is one operation of (matrix, value).
using ZanMatrixSetter = void (*)(ZanElement *matrix, const char *value);
static ZanMatrixSetter zan_matrix_setter_find(const char *name) {
    static const std::pair<const char *, ZanMatrixSetter> setters[] = {
        {"ADDLIN", zan_matrix_addlin},         {"DELLIN", zan_matrix_dellin},
        {"ADDCOL", zan_matrix_addcol},         {"DELCOL", zan_matrix_delcol},
        {"NUMLIN", zan_matrix_numlin_set},     {"NUMCOL", zan_matrix_numcol_set},
        {"MARKED", zan_matrix_marked_set},     {"FOCUS_CELL", zan_matrix_focus_cell_attr_set},
        {"ORIGIN", zan_matrix_origin_set},     {"EDIT_MODE", zan_matrix_edit_mode_attr_set},
        {"REDRAW", zan_matrix_redraw_set},
    };
    // Exact, case-sensitive match on the whole name.
    for (const auto &[key, setter] : setters)
        if (strcmp(name, key) == 0) return setter;
    return nullptr;
}

static int zan_matrix_setattr(ZanElement *matrix, const char *name, const char *value) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    // A null name is refused before anything else.
    if (!name) return 0;
    if (!data || data->element != matrix) return zan_base_setattr(matrix, name, value);
    if (strcmp(name, "CURSOR") == 0)
        zan_env_store(matrix, "Zan_matrix_cursor", value ? value : zan_matrix_cursor_name);
    for (const ZanMatrixHook &hook : zan_matrix_hooks) {
        // The application's callback is kept under the private name while the attribute keeps
        // naming the matrix's own handler, which calls the application's.
        if (strcmp(name, hook.attribute) != 0) continue;
        // A copy: the value may be the dictionary's own text, which the next line replaces.
        zan_env_store(matrix, hook.saved, value);
        zan_env_set(matrix, hook.attribute, hook.own);
        return 0;
    }
    // Before mapping every other attribute is only stored by the base, to be read when the layout
    // is set up.
    if (!zan_element_handle_get(matrix)) return zan_base_setattr(matrix, name, value);
    ZanMatrixAxis &lines = data->lines, &columns = data->columns;
    int n, m;
    if (strcmp(name, "VALUE") == 0) {
        // The focus indexes count from 0 and cell names from 1, hence the + 1.
        zan_matrix_cell_value_set(matrix, lines.focus_index + 1, columns.focus_index + 1, value);
    } else if (strcmp(name, "CARET") == 0) {
        // Caret and selection reach the text editor only while a cell is edited; otherwise they
        // are dropped.
        if (data->editing) {
            zan_attr_store(data->edit_text, "CARET", value);
            zan_env_store(matrix, "CARET", value);
        }
    } else if (strcmp(name, "SELECTION") == 0) {
        if (data->editing) zan_attr_store(data->edit_text, "SELECTION", value);
    } else if (ZanMatrixSetter setter = zan_matrix_setter_find(name)) {
        setter(matrix, value);
    } else if (strcmp(name, "MARK_MODE") == 0 || strcmp(name, "AREA") == 0 ||
               strcmp(name, "MULTIPLE") == 0) {
        if (zan_matrix_drawable(matrix)) zan_matrix_mark_mode_changed(matrix);
    } else if (strcmp(name, "FGCOLOR") == 0 || strcmp(name, "BGCOLOR") == 0) {
        zan_matrix_repaint(matrix, 0, 0);
    } else if (strcmp(name, "ACTIVE") == 0) {
        // The base applies "ACTIVE" before the repaint, so the repaint draws the new state.
        zan_base_setattr(matrix, name, value);
        zan_matrix_repaint(matrix, 0, 0);
    } else if (zan_matrix_name_scan(name, "", "%d:%d", &n, &m)) {
        if (m == 0 || n == 0)
            zan_matrix_title_set(matrix, n, m);
        else
            zan_matrix_cell_value_set(matrix, n, m, value);
    } else if (zan_matrix_name_scan(name, "WIDTH", "%d", &n, nullptr)) {
        zan_matrix_size_attr_set(matrix, n, ZAN_MATRIX_COLUMNS);
    } else if (zan_matrix_name_scan(name, "HEIGHT", "%d", &n, nullptr)) {
        zan_matrix_size_attr_set(matrix, n, ZAN_MATRIX_LINES);
    } else if (zan_matrix_name_scan(name, "ALIGNMENT", "%d", &n, nullptr)) {
        zan_matrix_alignment_set(matrix, n);
    } else if (zan_matrix_color_name_set(matrix, name)) {
    } else if (zan_matrix_name_scan(name, "ACTIVELIN", "%d", &n, nullptr)) {
        zan_matrix_active_set(matrix, n, value, ZAN_MATRIX_LINES);
    } else if (zan_matrix_name_scan(name, "ACTIVECOL", "%d", &n, nullptr)) {
        zan_matrix_active_set(matrix, n, value, ZAN_MATRIX_COLUMNS);
    } else {
        zan_base_setattr(matrix, name, value);
    }
    // Every handled attribute answers 0.
    return 0;
}

// ---- GETATTR ---------------------------------------------------------------------------------

static const char *zan_matrix_getattr(ZanElement *matrix, const char *name) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    // Before mapping no attribute is answered, not even by the base.
    if (!name || !zan_element_handle_get(matrix)) return nullptr;
    if (!data || data->element != matrix) return zan_base_getattr(matrix, name);
    int n, m;
    if (zan_matrix_name_scan(name, "", "%d:%d", &n, &m)) {
        // Cells answer their value; titles and "0:0" come from the stored attributes.
        if (n != 0 && m != 0) return zan_matrix_cell_value_read(matrix, n, m);
        return zan_base_getattr(matrix, name);
    }
    if (strcmp(name, "VALUE") == 0)
        return zan_matrix_cell_value_read(matrix, data->lines.focus_index + 1,
                                          data->columns.focus_index + 1);
    if (strcmp(name, "CARET") == 0 || strcmp(name, "SELECTION") == 0)
        return data->editing ? zan_attr_get(data->edit_text, name) : nullptr;
    if (zan_matrix_name_scan(name, "WIDTH", "%d", &n, nullptr))
        return zan_matrix_size_attr_get(matrix, n, ZAN_MATRIX_COLUMNS);
    if (zan_matrix_name_scan(name, "HEIGHT", "%d", &n, nullptr))
        return zan_matrix_size_attr_get(matrix, n, ZAN_MATRIX_LINES);
    if (strcmp(name, "NUMLIN") == 0) return zan_matrix_numlin_get(matrix);
    if (strcmp(name, "NUMCOL") == 0) return zan_matrix_numcol_get(matrix);
    if (strcmp(name, "MARKED") == 0) return zan_matrix_marked_get(matrix);
    if (strcmp(name, "FOCUS_CELL") == 0) return zan_matrix_focus_cell_attr_get(matrix);
    if (strcmp(name, "EDIT_MODE") == 0) return zan_matrix_edit_mode_attr_get(matrix);
    if (strcmp(name, "ORIGIN") == 0) return zan_matrix_origin_get(matrix);
    if (strcmp(name, "FGCOLOR") == 0 || strcmp(name, "BGCOLOR") == 0) {
        const char *own = zan_env_get(matrix, name);
        // The matrix's own value first, then the base's answer.
        return own ? own : zan_base_getattr(matrix, name);
    }
    for (const char *family : {"FGCOLOR", "BGCOLOR", "FONT"}) {
        if (zan_matrix_name_scan(name, family, "%d:%d", &n, &m))
            return zan_matrix_cell_effective_get(matrix, family, n, m);
        if (zan_matrix_name_scan(name, family, "%d:*", &n, nullptr) ||
            zan_matrix_name_scan(name, family, "*:%d", &n, nullptr)) {
            const char *own = zan_env_get(matrix, name);
            // A whole line or column falls back to the matrix-wide family value when it has none
            // of its own.
            return own ? own : zan_attr_get(matrix, family);
        }
    }
    return zan_base_getattr(matrix, name);
}

static const char *zan_matrix_getdefaultattr(ZanElement *matrix, const char *name) {
    // A null name goes straight to the base.
    if (!name) return zan_base_getdefaultattr(matrix, name);
    static const std::pair<const char *, const char *> defaults[] = {
        {"AREA", "CONTINUOUS"},   {"MARK_MODE", "NO"},      {"WIDTHDEF", "80"},
        {"HEIGHTDEF", "8"},       {"NUMLIN_VISIBLE", "3"},  {"NUMCOL_VISIBLE", "4"},
        {"RESIZEMATRIX", "NO"},
    };
    for (const auto &[key, value] : defaults)
        if (strcmp(name, key) == 0) return value;
    int n;
    if (zan_matrix_name_scan(name, "ALIGNMENT", "%d", &n, nullptr))
        return n == 0 ? "ALEFT" : "ACENTER";
    return zan_base_getdefaultattr(matrix, name);
}

// ---- Class -----------------------------------------------------------------------------------

// The cursor: 15 x 15 palette indices, 0 the background, 1 black, 2 white.
static const char *const zan_matrix_cursor_rows[15] = {
    "000011111100000", "000012222110000", "000012222110000", "000012222110000",
    "111112222111110", "122222222222211", "122222222222211", "122222222222211",
    "111112222111111", "011112222111111", "000012222110000", "000012222110000",
    "000011111110000", "000001111110000", "000000000000000",
};

// The class's methods: sizing, creation, destruction, mapping and the three attribute handlers.
static constexpr ZanCtlMethods zan_matrix_methods = {
    .setnaturalsize = zan_matrix_setnaturalsize, .create = zan_matrix_create,
    .destroy = zan_matrix_destroy, .map = zan_matrix_map_method, .setattr = zan_matrix_setattr,
    .getattr = zan_matrix_getattr, .getdefaultattr = zan_matrix_getdefaultattr};

void zan_matrix_class_open() {
    zan_ctl_class_open<zan_matrix_methods>("matrix", "n");
    // The cursor image is made only once; opening the class again reuses the registered handle.
    if (zan_handle_get(zan_matrix_cursor_name)) return;
    unsigned char pixels[15 * 15];
    for (int row = 0; row < 15; ++row)
        for (int column = 0; column < 15; ++column)
            pixels[row * 15 + column] = (unsigned char)(zan_matrix_cursor_rows[row][column] - '0');
    ZanElement *image = zan_image_new(15, 15, pixels);
    // If the image cannot be made, no cursor handle is registered.
    if (!image) return;
    zan_env_set(image, "0", "BGCOLOR");
    zan_env_set(image, "1", "0 0 0");
    zan_env_set(image, "2", "255 255 255");
    // The hot spot is the centre pixel of the 15 x 15 image.
    zan_env_set(image, "HOTSPOT", "7:7");
    zan_handle_set(zan_matrix_cursor_name, image);
}

void zan_matrix_close() {
    // Only an image that was registered is destroyed.
    if (ZanElement *image = zan_handle_get(zan_matrix_cursor_name)) zan_element_destroy(image);
}

ZanElement *zan_matrix_new(const char *action) {
    // action becomes the first parameter, which zan_matrix_create reads as params[0]; nullptr ends
    // the list.
    return zan_element_new_params("matrix", const_cast<char *>(action), nullptr);
}
