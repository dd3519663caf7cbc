// The matrix's lines and columns added and removed: the cell table and the per-item arrays grow,
// and cells, titles, sizes, marks, inactive flags and the per-line or per-column colours move
// so that they stay with their lines and columns.
#include "zan/controls/zan_matrix.h"
#include "zan/controls/zan_matrix_names.h"
#include "zan/controls/zan_matrix_ops.h"

#include "zan/zan_attr.h"
#include "zan/zan_dict.h"
#include "zan/zan_element.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Beyond these the cell table is refused: it would take unbounded memory, and the pixel sums of
// an axis would overflow.
constexpr long long items_max = 100000;
constexpr long long cells_max = 1 << 21;

bool counts_fit(long long lines, long long columns) {
    return lines >= 0 && columns >= 0 && lines <= items_max && columns <= items_max &&
           lines * columns <= cells_max;
}

void axis_arrays_resize(ZanMatrixAxis &axis, int n) {
    axis.sizes.resize(n, 0);
    axis.mark_counters.resize(n, 0);
    axis.inactive.resize(n, 0);
    axis.allocated = n;
}

// Items [from, to) of the axis, left over from earlier counts, are made empty again; their
// mark counters too, so that a removed line's marks do not come back with it.
void reused_clear(ZanMatrixData *data, int axis, int from, int to) {
    ZanMatrixAxis &a = zan_matrix_axis_get(data, axis);
    to = std::min(to, a.allocated);
    for (int i = from; i < to; i++) {
        a.mark_counters[i] = 0;
        if (axis == ZAN_MATRIX_LINES) {
            for (ZanMatrixCell &cell : data->cells[i]) cell = ZanMatrixCell{};
        } else {
            for (auto &row : data->cells) row[i] = ZanMatrixCell{};
        }
    }
}

void axis_total_recompute(ZanMatrixAxis &a) {
    int total = 0;
    for (int i = 0; i < a.count; i++) total += a.sizes[i];
    a.total_size = total;
}

// Line titles may be wider or narrower after lines changed.
void title_width_refresh(ZanElement *element, ZanMatrixData *data) {
    int width = zan_matrix_title_width_get(element);
    if (width == data->columns.title_size) return;
    data->columns.title_size = width;
    data->columns.visible_size = data->width_1 - width + 1;
    zan_matrix_axis_last_visible_compute(element, ZAN_MATRIX_COLUMNS);
}

// Sets the count of the axis to n: room is made, new items get their sizes, and the view stays
// within the items. false when the count is refused.
bool count_set(ZanElement *element, ZanMatrixData *data, int axis, int n) {
    ZanMatrixAxis &a = zan_matrix_axis_get(data, axis);
    int grown = axis == ZAN_MATRIX_LINES ? zan_matrix_lines_grow(element, n)
                                         : zan_matrix_columns_grow(element, n);
    if (!grown) return false;
    int old = a.count;
    a.count = n;
    if (axis == ZAN_MATRIX_LINES) title_width_refresh(element, data);
    if (n > old) {
        reused_clear(data, axis, old, n);
        zan_matrix_axis_sizes_compute(element, axis, old, n);
    } else {
        if (a.first_visible > n - 1) a.first_visible = 0;
    }
    axis_total_recompute(a);
    zan_matrix_axis_last_visible_compute(element, axis);
    zan_matrix_axis_position_compute(element, axis);
    return true;
}

// The own attributes that belong to item i (1-based) of the axis and move with it: its title,
// its colours and the colours of each of its cells and of its title.
std::vector<std::string> moving_names(ZanMatrixData *data, int axis, int i) {
    char name[64];
    std::vector<std::string> names;
    auto add = [&](const char *format, int a, int b) {
        snprintf(name, sizeof name, format, a, b);
        names.push_back(name);
    };
    if (axis == ZAN_MATRIX_LINES) {
        add("%d:0", i, 0);
        add("BGCOLOR%d:*", i, 0);
        add("FGCOLOR%d:*", i, 0);
        for (int c = 0; c <= data->columns.count; c++) {
            add("BGCOLOR%d:%d", i, c);
            add("FGCOLOR%d:%d", i, c);
        }
    } else {
        add("0:%d", i, 0);
        add("ALIGNMENT%d", i, 0);
        add("BGCOLOR*:%d", i, 0);
        add("FGCOLOR*:%d", i, 0);
        for (int l = 0; l <= data->lines.count; l++) {
            add("BGCOLOR%d:%d", l, i);
            add("FGCOLOR%d:%d", l, i);
        }
    }
    return names;
}

// Item `to` takes the own values of item `from` (absent values copy as absent); from 0 removes
// them. Only the dictionary changes: the whole matrix is drawn again afterwards.
void moving_attrs_copy(ZanElement *element, ZanMatrixData *data, int axis, int to, int from) {
    std::vector<std::string> target = moving_names(data, axis, to);
    std::vector<std::string> source;
    if (from > 0) source = moving_names(data, axis, from);
    for (size_t k = 0; k < target.size(); k++) {
        const char *value =
            from > 0 ? static_cast<const char *>(zan_dict_get(element->attributes,
                                                              source[k].c_str()))
                     : nullptr;
        if (value) {
            std::string copy = value;
            zan_env_store(element, target[k].c_str(), copy.c_str());
        } else if (zan_dict_get(element->attributes, target[k].c_str())) {
            zan_env_set(element, target[k].c_str(), nullptr);
        }
    }
}

// The per-item arrays and the cells of the axis rotated over [first, last) so that `middle`
// comes first.
void items_rotate(ZanMatrixData *data, int axis, int first, int middle, int last) {
    ZanMatrixAxis &a = zan_matrix_axis_get(data, axis);
    auto rotate = [&](auto &v) { std::rotate(v.begin() + first, v.begin() + middle, v.begin() + last); };
    if (axis == ZAN_MATRIX_LINES) {
        rotate(data->cells);
    } else {
        for (auto &row : data->cells) rotate(row);
        rotate(a.sizes); // widths move with their columns, heights stay with their places
    }
    rotate(a.mark_counters);
    rotate(a.inactive);
}

// Moves the items after the count changed: removes n items from 1-based r, or inserts n after
// r. The focus follows its line or column.
void items_shift(ZanElement *element, ZanMatrixData *data, int axis, int r, int n, bool remove) {
    ZanMatrixAxis &a = zan_matrix_axis_get(data, axis);
    int count = a.count;
    if (remove) {
        int old = count + n;
        items_rotate(data, axis, r - 1, r - 1 + n, old);
        for (int i = count; i < old; i++) a.mark_counters[i] = a.inactive[i] = 0;
        for (int i = r; i <= old; i++) moving_attrs_copy(element, data, axis, i, i + n);
        if (a.focus_index >= r - 1) a.focus_index = std::max(0, a.focus_index - n);
    } else {
        int old = count - n;
        items_rotate(data, axis, r, old, count);
        for (int i = r; i < r + n; i++) a.mark_counters[i] = a.inactive[i] = 0;
        for (int i = count; i > r + n; i--) moving_attrs_copy(element, data, axis, i, i - n);
        for (int i = r + 1; i <= r + n; i++) moving_attrs_copy(element, data, axis, i, 0);
        if (a.focus_index >= r) a.focus_index += n;
    }
    if (axis == ZAN_MATRIX_LINES) {
        title_width_refresh(element, data);
    } else {
        axis_total_recompute(a);
        zan_matrix_axis_last_visible_compute(element, axis);
        zan_matrix_axis_position_compute(element, axis);
    }
}

// The own or inherited "%d:%d" texts of the items from `from` on, into their cells.
void items_load(ZanElement *element, ZanMatrixData *data, int axis, int from) {
    if (data->value_cb) return;
    int l0 = axis == ZAN_MATRIX_LINES ? from : 0;
    int c0 = axis == ZAN_MATRIX_COLUMNS ? from : 0;
    char name[32];
    for (int l = l0; l < data->lines.count; l++)
        for (int c = c0; c < data->columns.count; c++) {
            snprintf(name, sizeof name, "%d:%d", l + 1, c + 1);
            const char *text = zan_env_get(element, name);
            if (text && *text) zan_matrix_cell_reserve(&data->cells[l][c], text);
        }
}

// A focus left beyond the items (the count went down) comes back onto the last one.
void focus_clamp(ZanMatrixAxis &a) {
    if (a.focus_index > a.count - 1) a.focus_index = std::max(0, a.count - 1);
}

// The matrix is hidden while the items change and shown again afterwards, which repaints it.
struct HiddenWhileChanging {
    ZanElement *element;
    bool hidden;
    explicit HiddenWhileChanging(ZanElement *e) : element(e), hidden(zan_matrix_drawable(e)) {
        if (hidden) zan_attr_set(element, "VISIBLE", "NO");
    }
    ~HiddenWhileChanging() {
        if (!hidden) return;
        zan_matrix_scrollbars_update(element, ZAN_MATRIX_LINES);
        zan_matrix_scrollbars_update(element, ZAN_MATRIX_COLUMNS);
        zan_attr_set(element, "VISIBLE", "YES");
    }
};

// "%d-%d" (place and count) or "%d" (the place, count 1); a count that does not read (or
// would not fit an int) refuses the whole value.
bool place_parse(const char *value, int *place, int *n) {
    const char *end = zan_matrix_int_scan(value, place);
    if (!end) return false;
    *n = 1;
    return *end != '-' || zan_matrix_int_scan(end + 1, n);
}

void items_add(ZanElement *element, const char *value, int axis) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    int r, n;
    if (!data || !place_parse(value, &r, &n)) return;
    ZanMatrixAxis &a = zan_matrix_axis_get(data, axis);
    int old = a.count;
    if (r < 0 || r > old || n < 1 || (long long)old + n > items_max) return;
    zan_matrix_edit_mode_set(element, 0);
    HiddenWhileChanging hidden(element);
    if (!count_set(element, data, axis, old + n)) return;
    if (r == old)
        items_load(element, data, axis, old);
    else
        items_shift(element, data, axis, r, n, false);
    zan_matrix_marks_recount(element);
}

void items_delete(ZanElement *element, const char *value, int axis) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    int r, n;
    if (!data || !place_parse(value, &r, &n)) return;
    ZanMatrixAxis &a = zan_matrix_axis_get(data, axis);
    int old = a.count;
    if (r < 1 || r > old || n < 1) return;
    n = std::min(n, old - r + 1);
    zan_matrix_edit_mode_set(element, 0);
    int focus = a.focus_index + 1;
    if (focus >= r && focus <= r + n - 1) {
        a.focus_index = r > 1 ? r - 2 : r + n - 1;
        zan_matrix_mark_toggle(element, 0, data->lines.focus_index, data->columns.focus_index,
                               -1, -1);
    }
    HiddenWhileChanging hidden(element);
    if (!count_set(element, data, axis, old - n)) return;
    if (r != old) items_shift(element, data, axis, r, n, true);
    focus_clamp(a);
    zan_matrix_marks_recount(element);
}

void count_attr_set(ZanElement *element, const char *value, int axis) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data) return;
    int n = 0;
    if (!zan_matrix_int_read(value, &n) || n < 0) n = 0;
    ZanMatrixAxis &a = zan_matrix_axis_get(data, axis);
    int old = a.count;
    // The cell being edited would go: its edit ends first.
    if (n <= a.focus_index) zan_matrix_edit_mode_set(element, 0);
    HiddenWhileChanging hidden(element);
    if (!count_set(element, data, axis, n)) return;
    if (n > old) items_load(element, data, axis, old);
    focus_clamp(a);
    zan_matrix_marks_recount(element);
}

const char *count_text(ZanElement *element, int axis) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data) return nullptr;
    static char text[16];
    snprintf(text, sizeof text, "%d", zan_matrix_axis_get(data, axis).count);
    return text;
}

} // namespace

int zan_matrix_counts_fit(long long lines, long long columns) {
    return counts_fit(lines, columns);
}

int zan_matrix_lines_grow(ZanElement *element, int n) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data || !counts_fit(n, data->columns.allocated)) return 0;
    if (n <= data->lines.allocated) return 1;
    data->cells.resize(n, std::vector<ZanMatrixCell>(data->columns.allocated));
    axis_arrays_resize(data->lines, n);
    return 1;
}

int zan_matrix_columns_grow(ZanElement *element, int n) {
    ZanMatrixData *data = zan_matrix_data_get(element);
    if (!data || !counts_fit(data->lines.allocated, n)) return 0;
    if (n <= data->columns.allocated) return 1;
    for (auto &row : data->cells) row.resize(n);
    axis_arrays_resize(data->columns, n);
    return 1;
}

void zan_matrix_addlin(ZanElement *element, const char *value) {
    items_add(element, value, ZAN_MATRIX_LINES);
}

void zan_matrix_dellin(ZanElement *element, const char *value) {
    items_delete(element, value, ZAN_MATRIX_LINES);
}

void zan_matrix_addcol(ZanElement *element, const char *value) {
    items_add(element, value, ZAN_MATRIX_COLUMNS);
}

void zan_matrix_delcol(ZanElement *element, const char *value) {
    items_delete(element, value, ZAN_MATRIX_COLUMNS);
}

void zan_matrix_numlin_set(ZanElement *element, const char *value) {
    count_attr_set(element, value, ZAN_MATRIX_LINES);
}

void zan_matrix_numcol_set(ZanElement *element, const char *value) {
    count_attr_set(element, value, ZAN_MATRIX_COLUMNS);
}

const char *zan_matrix_numlin_get(ZanElement *element) {
    return count_text(element, ZAN_MATRIX_LINES);
}

const char *zan_matrix_numcol_get(ZanElement *element) {
    return count_text(element, ZAN_MATRIX_COLUMNS);
}
