// The matrix's geometry: pixel sizes from the size attributes, the visible range of lines and
// columns, hit tests, the scroll-bar attributes and the motions of the view and the focus. One
// set of operations serves both axes.
#include "zan/controls/zan_matrix.h"

#include "zan/controls/zan_matrix_names.h"
#include "zan/controls/zan_matrix_ops.h"
#include "zan/win/zan_win_metrics.h"
#include "zan/zan_attr.h"
#include "zan/zan_driver.h"
#include "zan/zan_element.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// Sizes in pixels are kept far from int's limits, so that sums over many items cannot overflow.
static const int zan_matrix_size_max = 1 << 20;

// Zero, negative and NaN pixel counts give 0, and larger ones are cut at zan_matrix_size_max;
// fractions are truncated.
static int zan_matrix_pixels(double pixels) {
    if (!(pixels > 0)) return 0;
    return pixels > zan_matrix_size_max ? zan_matrix_size_max : (int)pixels;
}

// A character size that is not positive becomes 1, so the size formulas never turn into 0 and no
// division by it fails.
static void zan_matrix_char_size(ZanElement *matrix, int *cw, int *ch) {
    int w = 0, h = 0;
    zan_win_char_size_get(matrix, &w, &h);
    *cw = w > 0 ? w : 1;
    *ch = h > 0 ? h : 1;
}

// A width in quarters of the character width as pixels: 0 hides, negative is ten characters.
static int zan_matrix_width_pixels(ZanElement *matrix, int w) {
    // Eight pixels of margin are added: 40 quarters with characters 8 wide give 40 / 4 * 8 + 8 =
    // 88, the same as a negative width gives there.
    int cw, ch;
    zan_matrix_char_size(matrix, &cw, &ch);
    if (w == 0) return 0;
    if (w < 0) return 10 * cw + 8;
    return zan_matrix_pixels(w / 4.0 * cw + 8);
}

// A height in eighths of the character height: 0 hides, negative is one character.
static int zan_matrix_height_pixels(ZanElement *matrix, int h) {
    // Six pixels of margin are added: 8 eighths with characters 16 high give 16 + 6 = 22.
    int cw, ch;
    zan_matrix_char_size(matrix, &cw, &ch);
    if (h == 0) return 0;
    if (h < 0) return ch + 6;
    return zan_matrix_pixels(h / 8.0 * ch + 6);
}

static std::string zan_matrix_numbered(const char *prefix, int n) {
    return prefix + std::to_string(n);
}

static std::string zan_matrix_pair_name(int l, int c) {
    return std::to_string(l) + ":" + std::to_string(c);
}

// The number an attribute holds ("%d"), 0 when it does not read.
static int zan_matrix_attr_number(const char *text) {
    int n = 0;
    zan_matrix_int_read(text, &n);
    return n;
}

int zan_matrix_column_width_get(ZanElement *matrix, int c) {
    // "WIDTHn" of the column, one-based, else "WIDTHDEF" as the matrix has or inherits it.
    const char *value = zan_env_get(matrix, zan_matrix_numbered("WIDTH", c).c_str());
    if (!value) value = zan_attr_get(matrix, "WIDTHDEF");
    return zan_matrix_width_pixels(matrix, zan_matrix_attr_number(value));
}

// Counts the lines of a text: "a\nb" has 2, and null or empty has none.
static int zan_matrix_text_lines(const char *text) {
    if (!text || !*text) return 0;
    return 1 + (int)std::count(text, text + strlen(text), '\n');
}

int zan_matrix_text_height_get(ZanElement *matrix, const char *text) {
    int n = zan_matrix_text_lines(text), cw, ch;
    if (n == 0) return 0;
    zan_matrix_char_size(matrix, &cw, &ch);
    // Three pixels between lines: two lines with characters 16 high give 2 * 16 + 3 = 35.
    return zan_matrix_pixels((double)n * ch + 3.0 * (n - 1));
}

int zan_matrix_line_height_get(ZanElement *matrix, int l) {
    // "HEIGHTn" wins; without it, a line title of more than one line sets the height with 6 pixels
    // of margin, and any other line takes "HEIGHTDEF".
    const char *value = zan_env_get(matrix, zan_matrix_numbered("HEIGHT", l).c_str());
    if (!value) {
        const char *title = zan_env_get(matrix, zan_matrix_pair_name(l, 0).c_str());
        if (zan_matrix_text_lines(title) > 1)
            return zan_matrix_pixels(zan_matrix_text_height_get(matrix, title) + 6.0);
        value = zan_attr_get(matrix, "HEIGHTDEF");
    }
    return zan_matrix_height_pixels(matrix, zan_matrix_attr_number(value));
}

// The title size that "WIDTH0" (columns) or "HEIGHT0" (lines) sets; -1 when it is not set.
static int zan_matrix_title_size_given(ZanElement *matrix, bool lines) {
    // Unlike line and column sizes, 0 and negative numbers are not special: "WIDTH0" of 0 with
    // characters 8 wide gives 8 pixels.
    const char *value = zan_env_get(matrix, lines ? "HEIGHT0" : "WIDTH0");
    if (!value) return -1;
    int cw, ch, n = zan_matrix_attr_number(value);
    zan_matrix_char_size(matrix, &cw, &ch);
    return zan_matrix_pixels(lines ? n / 8.0 * ch + 6 : n / 4.0 * cw + 8);
}

int zan_matrix_title_width_get(ZanElement *matrix) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    int given = zan_matrix_title_size_given(matrix, false);
    if (given >= 0) return given;
    // With a value callback the titles are not scanned and the width is 0.
    if (!data || data->value_cb) return 0;
    int widest = 0;
    for (int l = 1; l <= data->lines.count; ++l) {
        const char *title = zan_env_get(matrix, zan_matrix_pair_name(l, 0).c_str());
        // Line titles are attributes such as "5:0"; the widest of their text lines counts.
        if (title) widest = std::max(widest, zan_win_text_lines_width(matrix, title));
    }
    return widest > 0 ? zan_matrix_pixels(widest + 8.0) : 0;
}

int zan_matrix_title_height_get(ZanElement *matrix) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    int given = zan_matrix_title_size_given(matrix, true);
    if (given >= 0) return given;
    if (!data || data->value_cb) return 0;
    // The corner "0:0" and each column title "0:c" are measured, and the tallest sets the height.
    int tallest = zan_matrix_text_height_get(matrix, zan_env_get(matrix, "0:0"));
    for (int c = 1; c <= data->columns.count; ++c)
        tallest = std::max(tallest, zan_matrix_text_height_get(
                                        matrix, zan_env_get(matrix, zan_matrix_pair_name(0, c).c_str())));
    return tallest > 0 ? zan_matrix_pixels(tallest + 6.0) : 0;
}

// Zero-based index to the one-based attribute number.
static int zan_matrix_item_size_get(ZanElement *matrix, int index, int axis) {
    return axis == ZAN_MATRIX_LINES ? zan_matrix_line_height_get(matrix, index + 1)
                                    : zan_matrix_column_width_get(matrix, index + 1);
}

// Fills [from, to), cut at the size array, clamping each size to between 0 and the visible size;
// total_size is only added to, so the items filled must not be counted in it already.
void zan_matrix_axis_sizes_compute(ZanElement *matrix, int axis_id, int from, int to) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data) return;
    ZanMatrixAxis &axis = zan_matrix_axis_get(data, axis_id);
    to = std::min(to, (int)axis.sizes.size());
    for (int i = std::max(from, 0); i < to; ++i) {
        int size = std::max(0, std::min(zan_matrix_item_size_get(matrix, i, axis_id), axis.visible_size));
        axis.sizes[i] = size;
        axis.total_size += size;
    }
}

// The matrix's canvas is made active just to read its size, and the canvas active before is
// restored.
void zan_matrix_canvas_size_update(ZanElement *matrix) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data || !data->canvas) return;
    GvCanvasHandle kept = gv_canvas_active_get();
    gv_canvas_activate(data->canvas);
    int width = 0, height = 0;
    gv_canvas_size_get(&width, &height, nullptr, nullptr);
    if (kept && kept != data->canvas) gv_canvas_activate(kept);
    data->width_1 = width - 1;
    data->height_1 = height - 1;
    // Visible sizes are what the titles leave, so the title sizes must be set before this runs.
    data->columns.visible_size = width - data->columns.title_size;
    data->lines.visible_size = height - data->lines.title_size;
}

// ---- Visible range ---------------------------------------------------------------------------

void zan_matrix_axis_position_compute(ZanElement *matrix, int axis_id) {
    // The pixel offset of the view: sizes 20, 30 and 25 with the first visible item 2 give 50.
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data) return;
    ZanMatrixAxis &axis = zan_matrix_axis_get(data, axis_id);
    int sum = 0;
    for (int i = 0; i < axis.first_visible && i < (int)axis.sizes.size(); ++i) sum += axis.sizes[i];
    axis.position = sum;
}

// The view that ends with the last item at the far edge.
static void zan_matrix_axis_end_view(ZanMatrixAxis &axis) {
    int sum = 0, first = 0;
    for (int i = axis.count - 1; i >= 0; --i) {
        sum += axis.sizes[i];
        if (sum > axis.visible_size) {
            first = i + 1;
            sum -= axis.sizes[i];
            break;
        }
    }
    axis.first_visible = std::min(first, axis.count - 1);
    axis.last_visible = axis.count - 1;
    axis.last_visible_part = axis.sizes[axis.count - 1];
    axis.position = axis.total_size - sum;
}

void zan_matrix_axis_last_visible_compute(ZanElement *matrix, int axis_id) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data) return;
    ZanMatrixAxis &axis = zan_matrix_axis_get(data, axis_id);
    // An empty axis keeps its view as it is.
    if (axis.count <= 0) return;
    axis.first_visible = std::clamp(axis.first_visible, 0, axis.count - 1);
    // With no visible space, the view holds nothing past the first item.
    if (axis.visible_size <= 0) {
        axis.last_visible = 0;
        axis.last_visible_part = 0;
        return;
    }
    int sum = 0;
    // The last visible item is the first whose end reaches the far edge, with the part of it
    // shown: sizes 20, 30 and 25 in a view of 40 from item 0 give last 1 with 20 pixels shown.
    for (int i = axis.first_visible; i < axis.count; ++i) {
        if (sum + axis.sizes[i] >= axis.visible_size) {
            axis.last_visible = i;
            axis.last_visible_part = axis.visible_size - sum;
            return;
        }
        sum += axis.sizes[i];
    }
    // When everything from the first item on fits, the view is moved back to end at the last item,
    // which can lower first_visible.
    zan_matrix_axis_end_view(axis);
}

static bool zan_matrix_in_range(const ZanMatrixAxis &axis, int i) {
    return axis.count > 0 && i >= axis.first_visible && i <= axis.last_visible;
}

int zan_matrix_cell_visible(ZanElement *matrix, int line, int column) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    return data && zan_matrix_in_range(data->lines, line) && zan_matrix_in_range(data->columns, column);
}

int zan_matrix_focus_visible(ZanElement *matrix) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    return data && zan_matrix_cell_visible(matrix, data->lines.focus_index, data->columns.focus_index);
}

// Start of a visible item: the title size plus the visible items before it.
static int zan_matrix_item_start(const ZanMatrixAxis &axis, int i) {
    // Only correct for items from first_visible on.
    int start = axis.title_size;
    for (int j = axis.first_visible; j < i; ++j) start += axis.sizes[j];
    return start;
}

// For the last visible item the full size is answered even when it is cut; the outputs are left
// unset when the cell is not visible.
int zan_matrix_cell_rect_get(ZanElement *matrix, int line, int column, int *x, int *y, int *w_1,
                             int *h_1) {
    if (!zan_matrix_cell_visible(matrix, line, column)) return 0;
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    *x = zan_matrix_item_start(data->columns, column);
    *y = zan_matrix_item_start(data->lines, line);
    *w_1 = data->columns.sizes[column] - 1;
    *h_1 = data->lines.sizes[line] - 1;
    return 1;
}

// -1 for a point on the title, -2 for one past the visible items or on an empty axis; a point on
// an item's end pixel belongs to that item, so with a title of 20 and an item of 30, pixel 50 is
// still that item.
static int zan_matrix_item_at(const ZanMatrixAxis &axis, int p) {
    if (p < axis.title_size) return -1;
    if (axis.count <= 0) return -2;
    int edge = axis.title_size;
    for (int i = axis.first_visible; i <= axis.last_visible; ++i) {
        edge += i == axis.last_visible ? axis.last_visible_part : axis.sizes[i];
        if (edge >= p) return i;
    }
    return -2;
}

int zan_matrix_cell_at(ZanElement *matrix, int x, int y, int *line, int *column) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data) return 0;
    *column = zan_matrix_item_at(data->columns, x);
    *line = zan_matrix_item_at(data->lines, y);
    // 0 only when the point is past the items on both axes.
    return *column == -2 && *line == -2 ? 0 : 1;
}

void zan_matrix_scrollbars_update(ZanElement *matrix, int axis_id) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data) return;
    bool lines = axis_id == ZAN_MATRIX_LINES;
    ZanMatrixAxis &axis = zan_matrix_axis_get(data, axis_id);
    double total = axis.total_size;
    char *position = lines ? data->posy_text : data->posx_text;
    char *page = lines ? data->dy_text : data->dx_text;
    // Fractions of the total: a position of 200 and a view of 250 over 1000 pixels give "0.20000"
    // and "0.25000"; an empty total gives 0.
    snprintf(position, sizeof data->posx_text, "%.5f", total > 0 ? axis.position / total : 0.0);
    snprintf(page, sizeof data->dx_text, "%.5f", total > 0 ? axis.visible_size / total : 0.0);
    // The page first: the bar is set from both when the position arrives.
    zan_attr_set(matrix, lines ? "DY" : "DX", page);
    zan_attr_set(matrix, lines ? "POSY" : "POSX", position);
}

// ---- Motions ---------------------------------------------------------------------------------

static int zan_matrix_shown_after(const ZanMatrixAxis &axis, int i) {
    // The next item with a size above 0, skipping hidden ones; -1 when there is none.
    for (int j = i + 1; j < axis.count; ++j)
        if (axis.sizes[j] > 0) return j;
    return -1;
}

static int zan_matrix_shown_before(const ZanMatrixAxis &axis, int i) {
    // The previous shown item; an index past the end starts from the last item.
    for (int j = std::min(i, axis.count) - 1; j >= 0; --j)
        if (axis.sizes[j] > 0) return j;
    return -1;
}

// True when the last item is on screen whole.
static bool zan_matrix_last_whole(const ZanMatrixAxis &axis) {
    return axis.last_visible == axis.count - 1 &&
           axis.last_visible_part >= axis.sizes[axis.count - 1];
}

static void zan_matrix_focus_axis_set(ZanElement *matrix, ZanMatrixData *data, int axis_id, int i) {
    if (axis_id == ZAN_MATRIX_LINES)
        zan_matrix_focus_cell_set(matrix, i, data->columns.focus_index);
    else
        zan_matrix_focus_cell_set(matrix, data->lines.focus_index, i);
}

static void zan_matrix_view_changed(ZanElement *matrix, int axis_id) {
    // Last visible first, as it may move first_visible back; the position is then summed up to the
    // final first item.
    zan_matrix_axis_last_visible_compute(matrix, axis_id);
    zan_matrix_axis_position_compute(matrix, axis_id);
}

// Edit mode ends (and commits) before any motion, so the editor never moves with the view; answers
// whether the focus cell changed.
int zan_matrix_focus_step(ZanMatrixMotion motion, ZanElement *matrix, int move_focus,
                          float position, int axis) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data) return 0;
    int first_line = data->lines.first_visible, first_column = data->columns.first_visible;
    int line = data->lines.focus_index, column = data->columns.focus_index;
    if (data->editing) zan_matrix_edit_mode_set(matrix, 0);
    motion(matrix, move_focus, position, axis);
    // The application hears of a scroll only when a first visible item changed, one-based.
    if (first_line != data->lines.first_visible || first_column != data->columns.first_visible)
        zan_ctl_call<ZanMatrixCellFn>(matrix, "ZAN_MATRIX_APP_SCROLL_CB",
                                      data->lines.first_visible + 1,
                                      data->columns.first_visible + 1);
    return line != data->lines.focus_index || column != data->columns.focus_index;
}

void zan_matrix_go_previous(ZanElement *matrix, int move_focus, float, int axis_id) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    ZanMatrixAxis &axis = zan_matrix_axis_get(data, axis_id);
    // Hidden items are skipped both for the view and for the focus.
    int before_first = zan_matrix_shown_before(axis, axis.first_visible);
    int before_focus = zan_matrix_shown_before(axis, axis.focus_index);
    // With nothing shown before the focus there is nothing to move to.
    if (move_focus && before_focus < 0) return;
    // A previous item still on screen only moves the focus.
    if (move_focus && before_focus >= axis.first_visible) {
        zan_matrix_focus_hide(matrix);
        zan_matrix_focus_axis_set(matrix, data, axis_id, before_focus);
        zan_matrix_focus_show(matrix);
        return;
    }
    if (before_first < 0) return;
    // Hidden at the old place before the view moves.
    zan_matrix_focus_hide(matrix);
    int old_last = axis.last_visible;
    axis.first_visible = before_first;
    zan_matrix_view_changed(matrix, axis_id);
    // Scrolls one item back and draws only what that uncovers.
    zan_matrix_area_scroll(matrix, axis_id, -1, old_last, 1);
    if (move_focus) zan_matrix_focus_axis_set(matrix, data, axis_id, before_first);
    zan_matrix_focus_show(matrix);
    zan_matrix_scrollbars_update(matrix, axis_id);
}

static void zan_matrix_scroll_forward(ZanElement *matrix, ZanMatrixAxis &axis, int axis_id) {
    int old_first = axis.first_visible, old_last = axis.last_visible;
    // Advances first_visible until the last visible item changes, the end is reached or the last
    // one shows whole; with items of 20 in a view of 50, one step turns a view of items 0 to 2
    // into 1 to 3.
    while (axis.first_visible < axis.count - 1) {
        ++axis.first_visible;
        zan_matrix_axis_last_visible_compute(matrix, axis_id);
        if (axis.last_visible != old_last || axis.last_visible == axis.count - 1 ||
            axis.last_visible_part >= axis.sizes[axis.last_visible])
            break;
    }
    zan_matrix_axis_position_compute(matrix, axis_id);
    // The drawing moves by as many items as the view advanced.
    if (axis.first_visible > old_first)
        zan_matrix_area_scroll(matrix, axis_id, 1, old_last, axis.first_visible - old_first);
}

void zan_matrix_go_next(ZanElement *matrix, int move_focus, float, int axis_id) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    ZanMatrixAxis &axis = zan_matrix_axis_get(data, axis_id);
    if (axis.count <= 0) return;
    if (move_focus) {
        int focus = axis.focus_index, target;
        bool last_in_part = focus == axis.last_visible &&
                            axis.last_visible_part < axis.sizes[axis.last_visible];
        // A focus on a cut last item stays on it so that scrolling can show it whole.
        target = last_in_part ? focus : zan_matrix_shown_after(axis, focus);
        if (target < 0) return;
        // A target on screen whole only moves the focus; any other is scrolled to.
        bool whole = target >= axis.first_visible &&
                     (target < axis.last_visible ||
                      (target == axis.last_visible &&
                       axis.last_visible_part >= axis.sizes[target]));
        zan_matrix_focus_hide(matrix);
        if (!whole) zan_matrix_scroll_forward(matrix, axis, axis_id);
        zan_matrix_focus_axis_set(matrix, data, axis_id, target);
        zan_matrix_focus_show(matrix);
        if (!whole) zan_matrix_scrollbars_update(matrix, axis_id);
        return;
    }
    // Without the focus, the view stops once the last item shows whole.
    if (zan_matrix_last_whole(axis)) return;
    int next = zan_matrix_shown_after(axis, axis.first_visible);
    if (next < 0) return;
    int old_first = axis.first_visible, old_last = axis.last_visible;
    axis.first_visible = next;
    zan_matrix_view_changed(matrix, axis_id);
    zan_matrix_focus_hide(matrix);
    if (axis.first_visible > old_first)
        zan_matrix_area_scroll(matrix, axis_id, 1, old_last, axis.first_visible - old_first);
    zan_matrix_focus_show(matrix);
    zan_matrix_scrollbars_update(matrix, axis_id);
}

// The focus follows the first visible line by the same number of lines, within the lines.
static void zan_matrix_focus_follow(ZanElement *matrix, ZanMatrixData *data, int axis_id,
                                    int move_focus, int moved) {
    if (!move_focus || axis_id != ZAN_MATRIX_LINES) return;
    // Kept within the lines: a focus of 5 moved by -8 goes to 0.
    int line = std::clamp(data->lines.focus_index + moved, 0, std::max(data->lines.count - 1, 0));
    zan_matrix_focus_cell_set(matrix, line, data->columns.focus_index);
}

// After a page move: the whole axis is drawn again and the focus moves by as many items.
static void zan_matrix_paged(ZanElement *matrix, ZanMatrixData *data, int axis_id, int move_focus,
                             int moved) {
    zan_matrix_view_changed(matrix, axis_id);
    zan_matrix_focus_hide(matrix);
    if (zan_matrix_drawable(matrix)) zan_matrix_draw(matrix, axis_id);
    zan_matrix_focus_follow(matrix, data, axis_id, move_focus, moved);
    zan_matrix_focus_show(matrix);
    zan_matrix_scrollbars_update(matrix, axis_id);
}

void zan_matrix_go_page_up(ZanElement *matrix, int move_focus, float, int axis_id) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    ZanMatrixAxis &axis = zan_matrix_axis_get(data, axis_id);
    if (axis.count <= 0) return;
    if (axis.first_visible == 0) {
        if (!move_focus) return;
        zan_matrix_focus_hide(matrix);
        zan_matrix_focus_cell_set(matrix, 0, data->columns.focus_index);
        zan_matrix_focus_show(matrix);
        return;
    }
    int old_first = axis.first_visible;
    // Steps back while the earlier items still fit in the view: in a view of 50 with items of 20
    // before it, room falls to 30 and 10 and then below 0, so the view moves back 2.
    for (int room = axis.visible_size; room > 0 && axis.first_visible > 0;) {
        room -= axis.sizes[axis.first_visible - 1];
        if (room >= 0) --axis.first_visible;
    }
    zan_matrix_paged(matrix, data, axis_id, move_focus, axis.first_visible - old_first);
}

void zan_matrix_go_page_down(ZanElement *matrix, int move_focus, float, int axis_id) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    ZanMatrixAxis &axis = zan_matrix_axis_get(data, axis_id);
    if (axis.count <= 0) return;
    if (zan_matrix_last_whole(axis)) {
        if (!move_focus) return;
        zan_matrix_focus_hide(matrix);
        zan_matrix_focus_cell_set(matrix, data->lines.count - 1, data->columns.focus_index);
        zan_matrix_focus_show(matrix);
        return;
    }
    int old_first = axis.first_visible;
    // A cut last item becomes the new first one; a whole one is passed, so the view starts after
    // it.
    bool whole = axis.last_visible_part >= axis.sizes[axis.last_visible];
    axis.first_visible = std::min(axis.last_visible + (whole ? 1 : 0), axis.count - 1);
    zan_matrix_paged(matrix, data, axis_id, move_focus, axis.first_visible - old_first);
}

static void zan_matrix_redraw_axis(ZanElement *matrix, int axis_id) {
    if (zan_matrix_drawable(matrix)) zan_matrix_draw(matrix, axis_id);
    zan_matrix_scrollbars_update(matrix, axis_id);
}

// The number of presses in a row chooses the target: 0 the first shown column, 1 the top of the
// view, 2 the first line; the focus is hidden and moved here but not shown again.
void zan_matrix_go_home(ZanElement *matrix, int, float presses, int) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    ZanMatrixAxis &lines = data->lines, &columns = data->columns;
    if (lines.count <= 0 || columns.count <= 0) return;
    int press = (int)presses;
    if (press == 0 && columns.focus_index != 0) {
        zan_matrix_focus_hide(matrix);
        if (columns.first_visible != 0) {
            columns.first_visible = std::max(zan_matrix_shown_after(columns, -1), 0);
            zan_matrix_view_changed(matrix, ZAN_MATRIX_COLUMNS);
            zan_matrix_redraw_axis(matrix, ZAN_MATRIX_COLUMNS);
        }
        zan_matrix_focus_cell_set(matrix, lines.focus_index, columns.first_visible);
    } else if (press == 1 && lines.focus_index != lines.first_visible) {
        zan_matrix_focus_hide(matrix);
        zan_matrix_focus_cell_set(matrix, lines.first_visible, columns.first_visible);
    } else if (press == 2 && lines.focus_index != 0) {
        zan_matrix_focus_hide(matrix);
        lines.first_visible = std::max(zan_matrix_shown_after(lines, -1), 0);
        zan_matrix_view_changed(matrix, ZAN_MATRIX_LINES);
        zan_matrix_redraw_axis(matrix, ZAN_MATRIX_LINES);
        zan_matrix_focus_cell_set(matrix, 0, columns.first_visible);
    }
}

// Like zan_matrix_go_home toward the end: 0 the last column, 1 the last visible line (scrolled
// whole when cut), 2 the last line.
void zan_matrix_go_end(ZanElement *matrix, int, float presses, int) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    ZanMatrixAxis &lines = data->lines, &columns = data->columns;
    if (lines.count <= 0 || columns.count <= 0) return;
    int press = (int)presses;
    if (press == 0 && columns.focus_index != columns.count - 1) {
        zan_matrix_focus_hide(matrix);
        if (!zan_matrix_last_whole(columns)) {
            zan_matrix_axis_end_view(columns);
            zan_matrix_redraw_axis(matrix, ZAN_MATRIX_COLUMNS);
        }
        zan_matrix_focus_cell_set(matrix, lines.focus_index, columns.last_visible);
    } else if (press == 1 && !(lines.focus_index == lines.last_visible &&
                               lines.last_visible_part >= lines.sizes[lines.last_visible])) {
        zan_matrix_focus_hide(matrix);
        int last = lines.last_visible;
        if (lines.last_visible_part < lines.sizes[last]) {
            zan_matrix_scroll_forward(matrix, lines, ZAN_MATRIX_LINES);
            zan_matrix_scrollbars_update(matrix, ZAN_MATRIX_LINES);
        }
        zan_matrix_focus_cell_set(matrix, last, columns.focus_index);
    } else if (press == 2 && lines.focus_index != lines.count - 1) {
        zan_matrix_focus_hide(matrix);
        zan_matrix_axis_end_view(lines);
        zan_matrix_redraw_axis(matrix, ZAN_MATRIX_LINES);
        zan_matrix_focus_cell_set(matrix, lines.count - 1, columns.focus_index);
    }
}

// The first visible item from a pixel position: the item the position falls in, or the one
// after it when the position is nearer its end; at or past the total, the last item.
static void zan_matrix_position_set(ZanMatrixAxis &axis, double a) {
    int start = 0;
    for (int i = 0; i < axis.count; ++i) {
        int end = start + axis.sizes[i];
        if (end > a) {
            axis.first_visible = end - a > a - start ? i : std::min(i + 1, axis.count - 1);
            return;
        }
        start = end;
    }
    axis.first_visible = std::max(axis.count - 1, 0);
}

void zan_matrix_go_position(ZanElement *matrix, int, float position, int axis_id) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    ZanMatrixAxis &axis = zan_matrix_axis_get(data, axis_id);
    if (axis.count <= 0) return;
    zan_matrix_focus_hide(matrix);
    // The fraction, rounded to pixels: 0.25 of 800 gives 200.
    zan_matrix_position_set(axis, std::floor((double)position * axis.total_size + 0.5));
    zan_matrix_axis_last_visible_compute(matrix, axis_id);
    double page = zan_attr_float_get(matrix, axis_id == ZAN_MATRIX_LINES ? "DY" : "DX");
    // A bar at the end moves the view on until the last item shows whole, so rounding cannot leave
    // it cut.
    if (position + page >= 0.9995) {
        while (!zan_matrix_last_whole(axis) && axis.first_visible < axis.count - 1) {
            ++axis.first_visible;
            zan_matrix_axis_last_visible_compute(matrix, axis_id);
        }
    }
    zan_matrix_axis_position_compute(matrix, axis_id);
    if (zan_matrix_drawable(matrix)) zan_matrix_draw(matrix, axis_id);
    zan_matrix_focus_show(matrix);
    zan_matrix_scrollbars_update(matrix, axis_id);
}

void zan_matrix_go_down_next_column(ZanElement *matrix, int, float, int) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    ZanMatrixAxis &lines = data->lines, &columns = data->columns;
    if (lines.count <= 0 || columns.count <= 0) return;
    int line = lines.focus_index;
    zan_matrix_focus_step(zan_matrix_go_next, matrix, 1, 0, ZAN_MATRIX_LINES);
    // The focus could not go down, so it moves to the next shown column.
    if (lines.focus_index == line) {
        int column = zan_matrix_shown_after(columns, columns.focus_index);
        if (column >= 0) {
            bool scrolled = false;
            if (column > columns.last_visible ||
                (column == columns.last_visible &&
                 columns.last_visible_part < columns.sizes[column])) {
                // Scrolls columns until the pixels passed reach the new column's width: for a
                // width of 60 with columns of 20, 30 and 40 at the start, that is three columns.
                for (int passed = 0; passed < columns.sizes[column] &&
                                     columns.first_visible < columns.count - 1;) {
                    passed += columns.sizes[columns.first_visible];
                    ++columns.first_visible;
                }
                scrolled = true;
            }
            int target = line;
            while (target < lines.count && lines.sizes[target] == 0) ++target;
            if (target >= lines.count) target = line;
            if (lines.first_visible != target) scrolled = true;
            lines.first_visible = target;
            zan_matrix_view_changed(matrix, ZAN_MATRIX_LINES);
            zan_matrix_view_changed(matrix, ZAN_MATRIX_COLUMNS);
            zan_matrix_focus_hide(matrix);
            zan_matrix_focus_cell_set(matrix, target, column);
            if (scrolled) {
                if (zan_matrix_drawable(matrix)) zan_matrix_draw(matrix, ZAN_MATRIX_ALL);
                zan_matrix_scrollbars_update(matrix, ZAN_MATRIX_LINES);
                zan_matrix_scrollbars_update(matrix, ZAN_MATRIX_COLUMNS);
            }
        }
    }
    // Marks are cleared and the focus cell alone is marked.
    zan_matrix_marks_clear(matrix);
    zan_matrix_mark_toggle(matrix, 0, lines.focus_index, columns.focus_index, lines.focus_index,
                           columns.focus_index);
    if (zan_matrix_drawable(matrix)) zan_matrix_draw(matrix, ZAN_MATRIX_ALL);
    zan_matrix_focus_show(matrix);
}

void zan_matrix_go_up_mark(ZanElement *matrix, int, float, int) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    zan_matrix_focus_step(zan_matrix_go_previous, matrix, 1, 0, ZAN_MATRIX_LINES);
    zan_matrix_marks_clear(matrix);
    zan_matrix_mark_toggle(matrix, 0, data->lines.focus_index, data->columns.focus_index,
                           data->lines.focus_index, data->columns.focus_index);
    zan_matrix_focus_show(matrix);
}

void zan_matrix_cell_reveal(ZanElement *matrix, int line, int column) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data) return;
    int first_line = data->lines.first_visible, first_column = data->columns.first_visible;
    for (auto [axis_id, index] : {std::pair{ZAN_MATRIX_COLUMNS, column}, {ZAN_MATRIX_LINES, line}}) {
        ZanMatrixAxis &axis = zan_matrix_axis_get(data, axis_id);
        // Only a line or column that is the last visible one and cut is scrolled into view, the
        // columns first.
        if (axis.count <= 0 || index != axis.last_visible) continue;
        bool moved = false;
        // Stops once the item shows whole or has become the first visible one.
        while (index == axis.last_visible && axis.last_visible_part < axis.sizes[index] &&
               axis.first_visible < index) {
            zan_matrix_scroll_forward(matrix, axis, axis_id);
            moved = true;
        }
        if (moved) zan_matrix_scrollbars_update(matrix, axis_id);
    }
    if (first_line != data->lines.first_visible || first_column != data->columns.first_visible)
        zan_ctl_call<ZanMatrixCellFn>(matrix, "ZAN_MATRIX_APP_SCROLL_CB",
                                      data->lines.first_visible + 1,
                                      data->columns.first_visible + 1);
}

// ---- Area scroll -----------------------------------------------------------------------------

// Moves what is drawn by one scroll step and draws only what the move uncovers; from is the
// item that was last visible before a forward scroll.
void zan_matrix_area_scroll(ZanElement *matrix, int axis_id, int direction, int from, int n) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!zan_matrix_drawable(matrix)) return;
    ZanMatrixAxis &lines = data->lines, &columns = data->columns;
    int W = data->width_1, H = data->height_1, TW = columns.title_size, TH = lines.title_size;
    GvCanvasHandle kept = gv_canvas_active_get();
    gv_canvas_activate(data->canvas);
    bool redraw = false;
    if (axis_id == ZAN_MATRIX_COLUMNS && direction < 0) {
        // Scrolling back a column: the cells shift by the width of the new first column.
        int E = columns.sizes[columns.first_visible];
        if (TW < W - E) {
            gv_area_scroll(TW, W - E, 0, H, E, 0);
            zan_matrix_block_draw(matrix, lines.first_visible, columns.first_visible,
                                  lines.last_visible, columns.first_visible, 2);
            // The column now cut at the right edge: its title box and grid end there.
            zan_matrix_block_draw(matrix, lines.first_visible, columns.last_visible,
                                  lines.last_visible, columns.last_visible, 2);
        } else {
            redraw = true;
        }
    } else if (axis_id == ZAN_MATRIX_LINES && direction < 0) {
        // Scrolling back a line: the cells shift by the height of the new first line, within the
        // area below the titles.
        int D = lines.sizes[lines.first_visible], C = H - TH;
        if (D < C) {
            gv_area_scroll(0, W, D, C, 0, -D);
            zan_matrix_block_draw(matrix, lines.first_visible, columns.first_visible,
                                  lines.first_visible, columns.last_visible, 1);
        } else {
            redraw = true;
        }
    } else if (axis_id == ZAN_MATRIX_COLUMNS) {
        // X is where the first column that stays visible began: a title of 40 and one column of 60
        // scrolled off give 100.
        int X = TW;
        for (int i = columns.first_visible - n; i < columns.first_visible; ++i) X += columns.sizes[i];
        if (X < W) {
            gv_area_scroll(X, W, 0, H, -(X - TW), 0);
            // From the column that was last visible; drawing the matrix's last column clears
            // what lies right of it, and a column cut at the edge has its grid line there.
            zan_matrix_block_draw(matrix, lines.first_visible, std::max(from, columns.first_visible),
                                  lines.last_visible, columns.last_visible, 2);
        } else {
            redraw = true;
        }
    } else {
        // D is the height of what stays visible after the n lines scrolled off.
        int C = H - TH, D = C;
        for (int i = lines.first_visible - n; i < lines.first_visible; ++i) D -= lines.sizes[i];
        if (D > 0) {
            gv_area_scroll(0, W, 0, D, 0, C - D);
            // From the line that was last visible; drawing the last line clears what lies
            // below it.
            zan_matrix_block_draw(matrix, std::max(from, lines.first_visible), columns.first_visible,
                                  lines.last_visible, columns.last_visible, 1);
        } else {
            redraw = true;
        }
    }
    if (redraw) zan_matrix_draw(matrix, axis_id);
    gv_output_flush();
    if (kept && kept != data->canvas) gv_canvas_activate(kept);
}

// ---- Scroll bars, origin and sizes -----------------------------------------------------------

int zan_matrix_scrollcb(ZanElement *matrix, int operation, float, float) {
    // Each operation code maps to a motion on one axis; codes without an entry do nothing. The
    // focus does not move, only the view.
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data || !data->canvas) return -2;
    struct Operation {
        int code;
        ZanMatrixMotion motion;
        int axis;
    };
    static const Operation operations[] = {
        {1, zan_matrix_go_previous, ZAN_MATRIX_LINES},    {2, zan_matrix_go_next, ZAN_MATRIX_LINES},
        {3, zan_matrix_go_page_up, ZAN_MATRIX_LINES},     {4, zan_matrix_go_page_down, ZAN_MATRIX_LINES},
        {5, zan_matrix_go_position, ZAN_MATRIX_LINES},    {12, zan_matrix_go_position, ZAN_MATRIX_LINES},
        {6, zan_matrix_go_page_up, ZAN_MATRIX_COLUMNS},   {7, zan_matrix_go_page_down, ZAN_MATRIX_COLUMNS},
        {8, zan_matrix_go_previous, ZAN_MATRIX_COLUMNS},  {9, zan_matrix_go_next, ZAN_MATRIX_COLUMNS},
        {10, zan_matrix_go_position, ZAN_MATRIX_COLUMNS}, {11, zan_matrix_go_position, ZAN_MATRIX_COLUMNS},
    };
    for (const Operation &op : operations) {
        if (op.code != operation) continue;
        float position = (float)zan_attr_float_get(matrix, op.axis == ZAN_MATRIX_LINES ? "POSY" : "POSX");
        zan_matrix_focus_step(op.motion, matrix, 0, position, op.axis);
        break;
    }
    return -2;
}

// "%d:%d", "%d:*" or "*:%d"; 0 when the text is none of them or a number is out of range.
static int zan_matrix_origin_parse(ZanMatrixData *data, const char *value, int *line, int *column) {
    // Starts from the current origin, so "5:*" keeps the first column and "*:3" the first line.
    int l = data->lines.first_visible + 1, c = data->columns.first_visible + 1;
    if (!zan_matrix_name_scan(value, "", "%d:%d", &l, &c) &&
        !zan_matrix_name_scan(value, "", "%d:*", &l, nullptr) &&
        !zan_matrix_name_scan(value, "*:", "%d", &c, nullptr))
        return 0;
    // The range check is one-based, before the numbers become zero-based.
    if (l < 1 || l > data->lines.count || c < 1 || c > data->columns.count) return 0;
    *line = l - 1;
    *column = c - 1;
    return 1;
}

void zan_matrix_origin_set(ZanElement *matrix, const char *value) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    int line, column;
    if (!data || !zan_matrix_origin_parse(data, value, &line, &column)) return;
    int old_line = data->lines.first_visible, old_column = data->columns.first_visible;
    // The old last items are what zan_matrix_area_scroll draws from.
    int old_last_line = data->lines.last_visible, old_last_column = data->columns.last_visible;
    data->lines.first_visible = line;
    data->columns.first_visible = column;
    zan_matrix_view_changed(matrix, ZAN_MATRIX_LINES);
    zan_matrix_view_changed(matrix, ZAN_MATRIX_COLUMNS);
    // Measured after the view is computed, as that can move the first items back.
    int moved_lines = data->lines.first_visible - old_line;
    int moved_columns = data->columns.first_visible - old_column;
    if (!zan_matrix_drawable(matrix) || (moved_lines == 0 && moved_columns == 0)) return;
    zan_matrix_focus_hide(matrix);
    // A single step on one axis shifts the drawing; any other move draws everything again.
    if (moved_lines == 0 && std::abs(moved_columns) == 1)
        zan_matrix_area_scroll(matrix, ZAN_MATRIX_COLUMNS, moved_columns, old_last_column, 1);
    else if (moved_columns == 0 && std::abs(moved_lines) == 1)
        zan_matrix_area_scroll(matrix, ZAN_MATRIX_LINES, moved_lines, old_last_line, 1);
    else
        zan_matrix_draw(matrix, ZAN_MATRIX_ALL);
    zan_matrix_focus_show(matrix);
    zan_matrix_scrollbars_update(matrix, ZAN_MATRIX_LINES);
    zan_matrix_scrollbars_update(matrix, ZAN_MATRIX_COLUMNS);
}

// Answers of the class's getters, each valid until the next query of the same attribute.
static char zan_matrix_origin_text[32], zan_matrix_size_text[2][16];

const char *zan_matrix_origin_get(ZanElement *matrix) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data) return nullptr;
    snprintf(zan_matrix_origin_text, sizeof zan_matrix_origin_text, "%d:%d",
             data->lines.first_visible + 1, data->columns.first_visible + 1);
    return zan_matrix_origin_text;
}

void zan_matrix_size_attr_set(ZanElement *matrix, int n, int axis_id) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data) return;
    ZanMatrixAxis &axis = zan_matrix_axis_get(data, axis_id);
    // 0 is the title, 1 to the count the lines or columns.
    if (n < 0 || n > axis.count) return;
    bool lines = axis_id == ZAN_MATRIX_LINES;
    const char *value = zan_env_get(matrix, zan_matrix_numbered(lines ? "HEIGHT" : "WIDTH", n).c_str());
    int pixels;
    if (!value) // removed: the size the attributes give without it
        pixels = n == 0 ? (lines ? zan_matrix_title_height_get(matrix) : zan_matrix_title_width_get(matrix))
                        : zan_matrix_item_size_get(matrix, n - 1, axis_id);
    else if (lines)
        pixels = zan_matrix_height_pixels(matrix, zan_matrix_attr_number(value));
    else
        pixels = zan_matrix_width_pixels(matrix, zan_matrix_attr_number(value));
    // The title goes in as -1.
    zan_matrix_size_apply(matrix, n - 1, pixels, axis_id);
}

void zan_matrix_size_apply(ZanElement *matrix, int index, int pixels, int axis_id) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data) return;
    ZanMatrixAxis &axis = zan_matrix_axis_get(data, axis_id);
    if (index < -1 || index >= axis.count) return;
    pixels = std::max(pixels, 0);
    if (index == -1) {
        // A title of size 0 stays hidden.
        if (axis.title_size <= 0) return;
        int canvas_1 = axis_id == ZAN_MATRIX_LINES ? data->height_1 : data->width_1;
        // A title is capped at the canvas size minus one; the visible size takes what the title
        // gives up, so a title shrunk from 30 to 20 gives 10 more pixels.
        pixels = std::min(pixels, canvas_1);
        axis.visible_size += axis.title_size - pixels;
        axis.title_size = pixels;
    } else {
        // An item is capped at the visible size, and the total follows the change.
        pixels = std::min(pixels, std::max(axis.visible_size, 0));
        axis.total_size += pixels - axis.sizes[index];
        axis.sizes[index] = pixels;
    }
    zan_matrix_axis_last_visible_compute(matrix, axis_id);
    zan_matrix_axis_position_compute(matrix, axis_id);
    bool shown = index == -1 || (index >= axis.first_visible && index <= axis.last_visible);
    // A resized item scrolled out is not drawn.
    if (!shown || !zan_matrix_drawable(matrix)) return;
    zan_matrix_draw(matrix, index == -1 ? ZAN_MATRIX_ALL : axis_id);
    zan_matrix_scrollbars_update(matrix, axis_id);
    if (data->editing) {
        // The typed text is committed first, because showing the focus again fills the editor from
        // the cell.
        zan_matrix_edit_commit(matrix);
        zan_matrix_focus_hide(matrix);
    }
    zan_matrix_focus_show(matrix);
}

const char *zan_matrix_size_attr_get(ZanElement *matrix, int n, int axis_id) {
    ZanMatrixData *data = zan_matrix_data_get(matrix);
    if (!data) return nullptr;
    ZanMatrixAxis &axis = zan_matrix_axis_get(data, axis_id);
    if (n < 0 || n > axis.count) return nullptr;
    bool lines = axis_id == ZAN_MATRIX_LINES;
    // The formulas of the size attributes run backward: 88 pixels with characters 8 wide give (352
    // - 32) / 8 = 40, and 22 pixels 16 high give (176 - 48) / 16 = 8; division truncates.
    int p = n == 0 ? axis.title_size : axis.sizes[n - 1], cw, ch;
    zan_matrix_char_size(matrix, &cw, &ch);
    char *text = zan_matrix_size_text[lines ? 1 : 0];
    if (p == 0)
        snprintf(text, sizeof zan_matrix_size_text[0], "0");
    else
        snprintf(text, sizeof zan_matrix_size_text[0], "%d", lines ? (p * 8 - 48) / ch : (p * 4 - 32) / cw);
    return text;
}
