// The matrix "matrix" under Wine: creation and the routing of its attributes, the sizes and the
// visible range for different sizes and scroll positions, hit tests, scrolling through the
// scroll-bar callback and "ORIGIN", and the numbers that callers put in attribute names.
#include "tests/zan/controls/zan_controls_fixture.h"

#include "zan/controls/zan_matrix.h"
#include "zan/controls/zan_matrix_ops.h"
#include "zan/win/zan_win_metrics.h"
#include "zan/zan_driver.h"
#include "zan/zan_element.h"

#include <string>
#include <vector>

namespace {

// Collects the scroll callback's calls and is cleared in SetUp.
std::vector<std::string> matrix_log;

// Records the line and column it receives as "scroll L:C" and lets the default handling go on.
int scroll_logged(ZanElement *, int l, int c) {
    matrix_log.push_back("scroll " + std::to_string(l) + ":" + std::to_string(c));
    return ZAN_CB_DEFAULT;
}

const char *value_of(ZanElement *, int l, int c) {
    static std::string text;
    text = "v" + std::to_string(l) + "." + std::to_string(c);
    return text.c_str();
}

class ZanMatrixTest : public ZanControlsFixture {
  protected:
    // Registers the callback names that the tests put in attribute values ("SCROLL_CB=t_scroll",
    // "VALUE_CB=t_value").
    void SetUp() override {
        ZanControlsFixture::SetUp();
        matrix_log.clear();
        zan_function_set("t_scroll", zan_callback(scroll_logged));
        zan_function_set("t_value", zan_callback(value_of));
    }

    // A matrix with the attributes, shown in a dialog.
    ZanElement *shown(const char *attributes) {
        ZanElement *matrix = zan_matrix_new(nullptr);
        EXPECT_NE(matrix, nullptr);
        // The attributes go in before the dialog is shown, so the mapping sees them.
        // zan_test_settle then lets the layout finish.
        zan_attr_list_set(matrix, attributes);
        ZanElement *dialog = zan_dialog_new(zan_vbox_new(matrix, nullptr));
        zan_attr_set(dialog, "TITLE", "matrix");
        EXPECT_EQ(zan_dialog_show_at(dialog, 40, 40), 0);
        zan_test_settle();
        return matrix;
    }
};

ZanMatrixData *data_of(ZanElement *matrix) {
    return zan_matrix_data_get(matrix);
}

void char_size(ZanElement *matrix, int *cw, int *ch) {
    zan_win_char_size_get(matrix, cw, ch);
}

std::string text_or_null(const char *text) {
    return text ? text : "(null)";
}

} // namespace

// Callbacks given to the constructor are kept aside under ZAN_MATRIX_APP_ACTION, and the matrix's
// own handlers take the ordinary names.
TEST_F(ZanMatrixTest, CreationRoutesTheCallbacksThroughTheMatrix) {
    ZanElement *matrix = zan_matrix_new("app_action");
    ASSERT_NE(matrix, nullptr);
    EXPECT_STREQ(zan_element_class_name_get(matrix), "matrix");
    ZanMatrixData *data = data_of(matrix);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->element, matrix);
    EXPECT_EQ(data->last_marking_kind, -1);
    struct Own {
        const char *name, *value;
    };
    // Environment entries the matrix sets on itself at creation.
    const Own own[] = {
        {"ACTION", "zan_matrix_repaint"},      {"ZAN_MATRIX_APP_ACTION", "app_action"},
        {"SCROLLBAR", "YES"},                  {"MAP_CB", "zan_matrix_map"},
        {"RESIZE_CB", "zan_matrix_resize"},    {"BUTTON_CB", "zan_matrix_botao"},
        {"MOTION_CB", "zan_matrix_move"},      {"KEYPRESS_CB", "zan_matrix_tecla"},
        {"GETFOCUS_CB", "zan_matrix_getfocus"}, {"KILLFOCUS_CB", "zan_matrix_killfocus"},
        {"SCROLL_CB", "zan_matrix_scrollcb"},  {"FRAMECOLOR", "100 100 100"},
        {"BORDER", "NO"},                      {"_MATRIX_FIRST_TIME_", "1"},
        {"Zan_matrix_cursor", "matrx_img_cur_excel"},
    };
    for (const Own &o : own) EXPECT_STREQ(zan_env_get(matrix, o.name), o.value) << o.name;
    // Each handler is reachable by name through the global function table.
    for (const char *name : {"zan_matrix_repaint", "zan_matrix_map", "zan_matrix_resize",
                             "zan_matrix_botao", "zan_matrix_move", "zan_matrix_tecla",
                             "zan_matrix_getfocus", "zan_matrix_killfocus", "zan_matrix_scrollcb",
                             "zan_matrix_textcb", "zan_matrix_dropcb", "zan_matrix_drop_tecla",
                             "zan_matrix_edit_killfocus"})
        EXPECT_NE(zan_function_get(name), nullptr) << name;
    // The editors: not children, each pointing back at the matrix.
    EXPECT_EQ(matrix->first_child, nullptr);
    // The text editor reports through "zan_matrix_textcb". The dropdown list routes every key to
    // "zan_matrix_drop_tecla".
    EXPECT_EQ(zan_env_get(data->edit_text, "ACTION"), std::string("zan_matrix_textcb"));
    EXPECT_STREQ(zan_env_get(data->drop_list, "DROPDOWN"), "YES");
    EXPECT_STREQ(zan_env_get(data->drop_list, "K_ANY"), "zan_matrix_drop_tecla");
    for (ZanElement *editor : {data->edit_text, data->drop_list}) {
        // Each editor keeps a pointer to its matrix in "MATRIX_HANDLE" and loses focus through the
        // shared handler.
        EXPECT_EQ(zan_pointer_attr<ZanElement *>(zan_env_get(editor, "MATRIX_HANDLE")), matrix);
        EXPECT_STREQ(zan_env_get(editor, "KILLFOCUS_CB"), "zan_matrix_edit_killfocus");
    }
    // The text editor is the active editor after creation.
    EXPECT_EQ(data->editor, data->edit_text);

    // The application's callbacks set under their ordinary names are kept aside.
    struct Hook {
        const char *attribute, *saved, *own;
    };
    for (Hook h : {Hook{"ACTION", "ZAN_MATRIX_APP_ACTION", "zan_matrix_repaint"},
                   Hook{"KEYPRESS_CB", "ZAN_MATRIX_APP_KEYPRESS_CB", "zan_matrix_tecla"},
                   Hook{"GETFOCUS_CB", "ZAN_MATRIX_APP_GETFOCUS_CB", "zan_matrix_getfocus"},
                   Hook{"KILLFOCUS_CB", "ZAN_MATRIX_APP_KILLFOCUS_CB", "zan_matrix_killfocus"},
                   Hook{"SCROLL_CB", "ZAN_MATRIX_APP_SCROLL_CB", "zan_matrix_scrollcb"}}) {
        // Storing an application callback under a hooked name leaves the matrix's handler in place
        // and moves the application's name into the saved slot.
        zan_attr_store(matrix, h.attribute, "app_callback");
        EXPECT_STREQ(zan_env_get(matrix, h.attribute), h.own);
        EXPECT_STREQ(zan_env_get(matrix, h.saved), "app_callback");
    }
    // "CURSOR" keeps the cursor to restore after the resize cursor.
    zan_attr_set(matrix, "CURSOR", "ARROW");
    // "CURSOR" is recorded as the cursor to come back to, and clearing it restores the built-in
    // image's name.
    EXPECT_STREQ(zan_env_get(matrix, "Zan_matrix_cursor"), "ARROW");
    zan_attr_set(matrix, "CURSOR", nullptr);
    EXPECT_STREQ(zan_env_get(matrix, "Zan_matrix_cursor"), "matrx_img_cur_excel");
    zan_element_destroy(matrix);
}

TEST_F(ZanMatrixTest, DefaultsAndTheCursorImage) {
    ZanElement *matrix = zan_matrix_new(nullptr);
    struct Default {
        const char *name, *value;
    };
    // Defaults read back through the attributes. Alignment of column 0 (the titles) is left, and
    // other columns default to centred.
    for (Default d : {Default{"AREA", "CONTINUOUS"}, {"MARK_MODE", "NO"}, {"WIDTHDEF", "80"},
                      {"HEIGHTDEF", "8"}, {"NUMLIN_VISIBLE", "3"}, {"NUMCOL_VISIBLE", "4"},
                      {"RESIZEMATRIX", "NO"}, {"ALIGNMENT0", "ALEFT"}, {"ALIGNMENT7", "ACENTER"}})
        EXPECT_STREQ(zan_attr_get(matrix, d.name), d.value) << d.name;
    // The built-in cursor is a registered image: 15 pixels wide, stored row by row as colour
    // indices, with colour 0 given as "BGCOLOR".
    ZanElement *cursor = zan_handle_get("matrx_img_cur_excel");
    ASSERT_NE(cursor, nullptr);
    EXPECT_STREQ(zan_attr_get(cursor, "HOTSPOT"), "7:7");
    EXPECT_STREQ(zan_attr_get(cursor, "0"), "BGCOLOR");
    const unsigned char *pixels = static_cast<const unsigned char *>(zan_element_data_get(cursor));
    ASSERT_NE(pixels, nullptr);
    // Row 6 (index 5) and row 15 (index 14).
    const unsigned char row6[15] = {1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1};
    for (int x = 0; x < 15; ++x) {
        EXPECT_EQ(pixels[5 * 15 + x], row6[x]) << x;
        EXPECT_EQ(pixels[14 * 15 + x], 0) << x;
    }
    zan_element_destroy(matrix);
    // Closing the matrix class releases the image, so its name no longer resolves.
    zan_matrix_close();
    EXPECT_EQ(zan_handle_get("matrx_img_cur_excel"), nullptr);
}

TEST_F(ZanMatrixTest, NaturalSizeCountsTheVisibleColumnsAndLines) {
    // The larger of the two scroll-bar thicknesses is added on each side that has a bar.
    int bar = std::max(GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
    struct Case {
        const char *attributes;
        int columns, lines; // visible counts in the natural size
        int width_def, height_def;
        bool vertical_bar, horizontal_bar;
    };
    const Case cases[] = {
        {"", 4, 3, 80, 8, true, true},
        {"NUMLIN_VISIBLE=5,NUMCOL_VISIBLE=2,SCROLLBAR=NO", 2, 5, 80, 8, false, false},
        {"WIDTHDEF=40,HEIGHTDEF=16,SCROLLBAR=VERTICAL", 4, 3, 40, 16, true, false},
        {"SCROLLBAR=HORIZONTAL,NUMCOL=1", 4, 3, 80, 8, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.attributes);
        ZanElement *matrix = shown(c.attributes);
        int cw, ch;
        char_size(matrix, &cw, &ch);
        // Each column takes WIDTHDEF/4 characters plus 8 pixels, and each line HEIGHTDEF/8
        // characters plus 6. With WIDTHDEF 80 and a 7-pixel character, that is 80/4·7 + 8 = 148
        // per column.
        int width = c.columns * (int)(c.width_def / 4.0 * cw + 8) + (c.vertical_bar ? bar : 0);
        int height = c.lines * (int)(c.height_def / 8.0 * ch + 6) + (c.horizontal_bar ? bar : 0);
        EXPECT_EQ(zan_element_natural_width_get(matrix), width);
        EXPECT_EQ(zan_element_natural_height_get(matrix), height);
    }
    // No counts: no lines or columns, room for five of each.
    ZanElement *matrix = shown("");
    ZanMatrixData *data = data_of(matrix);
    // With no lines or columns the cell table still has room for five of each.
    EXPECT_EQ(data->lines.count, 0);
    EXPECT_EQ(data->columns.count, 0);
    EXPECT_EQ(data->lines.allocated, 5);
    EXPECT_EQ(data->columns.allocated, 5);
    EXPECT_EQ(data->cells.size(), 5u);
    EXPECT_EQ(data->cells[0].size(), 5u);
    EXPECT_STREQ(zan_attr_get(matrix, "NUMLIN"), "0");
}

TEST_F(ZanMatrixTest, CellTextsSetBeforeMappingAreLoadedAndOwned) {
    ZanElement *matrix = zan_matrix_new(nullptr);
    std::string long_text(5000, 'x');
    long_text += "end";
    // The quoted empty value gives an empty cell rather than none. The long text is stored after
    // the list.
    zan_attr_list_set(matrix, "NUMLIN=3,NUMCOL=2,1:1=first,3:2=last,2:2=\"\"");
    zan_attr_store(matrix, "2:1", long_text.c_str());
    // Before the map only the dictionary holds it.
    EXPECT_EQ(data_of(matrix)->cells.size(), 0u);
    // Cell texts set before mapping are loaded into the cell table when the matrix is shown.
    ZanElement *dialog = zan_dialog_new(zan_vbox_new(matrix, nullptr));
    ASSERT_EQ(zan_dialog_show_at(dialog, 40, 40), 0);
    zan_test_settle();
    ZanMatrixData *data = data_of(matrix);
    ASSERT_EQ(data->lines.count, 3);
    EXPECT_EQ(data->cells[0][0].text, "first");
    EXPECT_EQ(data->cells[2][1].text, "last");
    EXPECT_EQ(data->cells[1][0].text, long_text);
    EXPECT_EQ(data->cells[1][1].text, "");
    EXPECT_STREQ(zan_attr_get(matrix, "1:1"), "first");
    // Owned: the caller's text may go.
    long_text.assign(10, 'y');
    // The stored copy keeps all 5003 characters after the caller's string changes.
    EXPECT_EQ(std::string(zan_attr_get(matrix, "2:1")).size(), 5003u);
    // A longer text again, through the attribute.
    std::string longer(20000, 'z');
    zan_attr_store(matrix, "3:2", longer.c_str());
    EXPECT_EQ(text_or_null(zan_attr_get(matrix, "3:2")), longer);
}

TEST_F(ZanMatrixTest, NumbersOutsideTheMatrixAnswerNullOrDoNothing) {
    ZanElement *matrix = shown("NUMLIN=3,NUMCOL=2,1:1=a");
    ZanMatrixData *data = data_of(matrix);
    int first_width = data->columns.sizes[0];
    // Widths, heights, colours and fonts of items outside the counts, or with negative numbers,
    // answer null.
    for (const char *name : {"WIDTH3", "HEIGHT4", "WIDTH-1", "BGCOLOR4:1", "FGCOLOR9:9", "FONT1:3",
                             "BGCOLOR-1:0"})
        EXPECT_EQ(zan_attr_get(matrix, name), nullptr) << name;
    // Cells outside the counts are never answered by the matrix; the dictionary answers what
    // it holds itself.
    for (const char *name : {"4:1", "1:3", "-1:1", "1:-1", "99999999999:1", "1:99999999999",
                             "2147483647:2147483647"})
        EXPECT_EQ(zan_attr_get(matrix, name), nullptr) << name;
    // A cell outside the counts does not grow the table.
    zan_attr_set(matrix, "9:9", "outside");
    EXPECT_EQ(data->cells.size(), 3u);
    // Sizes, alignments, activity, colours and redraws of numbers outside do nothing.
    for (const char *name : {"WIDTH3", "WIDTH-1", "WIDTH99999999999", "HEIGHT4", "ACTIVELIN0",
                             "ACTIVELIN4", "ACTIVECOL-2147483648", "ALIGNMENT3", "BGCOLOR4:1",
                             "FGCOLOR*:9", "FONT-3:*", "BGCOLOR2147483647:*"})
        zan_attr_set(matrix, name, "12");
    // Out-of-range settings leave the first column's width and every line's activity unchanged.
    EXPECT_EQ(data->columns.sizes[0], first_width);
    EXPECT_EQ(data->lines.inactive[0] + data->lines.inactive[1] + data->lines.inactive[2], 0);
    // Redraw requests outside the matrix are only exercised here; nothing is checked afterwards.
    for (const char *value : {"L-1", "C2147483647", "L-2147483648:3", "C0:0", "L99999999999"})
        zan_attr_set(matrix, "REDRAW", value);
    // The origin keeps its place for numbers outside.
    for (const char *value : {"0:1", "4:1", "1:3", "*:0", "-1:*", "x", "", "99999999999:1"}) {
        // Every out-of-range or malformed origin leaves the view at the first line and column.
        zan_attr_set(matrix, "ORIGIN", value);
        EXPECT_STREQ(zan_attr_get(matrix, "ORIGIN"), "1:1") << value;
    }
}

TEST_F(ZanMatrixTest, CountsTheCellTableCannotHoldAreRefused) {
    // A hundred million by a hundred million cannot be allocated. The product of the counts ends
    // at zero and the table stays within 1e8 cells.
    ZanElement *matrix = shown("NUMLIN=100000000,NUMCOL=100000000");
    ZanMatrixData *data = data_of(matrix);
    EXPECT_EQ(data->lines.count * (long long)data->columns.count, 0);
    EXPECT_LE(data->cells.size() * (data->cells.empty() ? 0 : data->cells[0].size()), 100000000u);
}

// The visible range on an axis whose sizes are put into the record.
TEST_F(ZanMatrixTest, LastVisibleItemAndTheViewPulledBack) {
    ZanElement *matrix = shown("NUMLIN=5,NUMCOL=2");
    ZanMatrixAxis &lines = data_of(matrix)->lines;
    struct Case {
        std::vector<int> sizes;
        int visible, first;
        int want_first, want_last, want_part, want_position;
    };
    const Case cases[] = {
        // Three lines of 20 in 50: the third shows 10 pixels.
        {{20, 20, 20}, 50, 0, 0, 2, 10, 0},
        // One step on: all remaining lines fit, so the view is pulled back to end at the edge.
        {{20, 20, 20}, 50, 1, 1, 2, 20, 20},
        {{20, 20, 20}, 50, 2, 1, 2, 20, 20},
        // An item ending exactly at the edge is the last one, shown whole.
        {{25, 25, 25, 25}, 50, 0, 0, 1, 25, 0},
        // Everything fits: first 0, last the final item.
        {{10, 10, 10}, 50, 0, 0, 2, 10, 0},
        {{10, 10, 10}, 50, 2, 0, 2, 10, 0},
        // Hidden items count nothing.
        {{20, 0, 0, 20, 30}, 50, 0, 0, 4, 10, 0},
        {{60, 20}, 50, 0, 0, 0, 50, 0},
        // No room.
        {{20, 20}, 0, 1, 1, 0, 0, 0},
        {{20, 20}, -5, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "visible " << c.visible << " first " << c.first
                                        << " items " << c.sizes.size());
        // The sizes vector keeps at least five entries, the room the axis was allocated, and the
        // total is recomputed to match.
        lines.count = (int)c.sizes.size();
        lines.sizes = c.sizes;
        lines.sizes.resize(std::max<size_t>(c.sizes.size(), 5));
        lines.total_size = 0;
        for (int size : c.sizes) lines.total_size += size;
        lines.visible_size = c.visible;
        lines.first_visible = c.first;
        zan_matrix_axis_last_visible_compute(matrix, ZAN_MATRIX_LINES);
        // The position, the summed sizes before the first visible item, is computed only when
        // there is room.
        if (c.visible > 0) zan_matrix_axis_position_compute(matrix, ZAN_MATRIX_LINES);
        EXPECT_EQ(lines.first_visible, c.want_first);
        EXPECT_EQ(lines.last_visible, c.want_last);
        EXPECT_EQ(lines.last_visible_part, c.want_part);
        if (c.visible > 0) EXPECT_EQ(lines.position, c.want_position);
    }
}

TEST_F(ZanMatrixTest, HitTestsAndCellRectangles) {
    ZanElement *matrix = shown("NUMLIN=3,NUMCOL=4");
    ZanMatrixData *data = data_of(matrix);
    ZanMatrixAxis &lines = data->lines, &columns = data->columns;
    columns.title_size = 30;
    columns.sizes = {50, 0, 40, 60, 0};
    columns.total_size = 150;
    columns.visible_size = 120;
    columns.first_visible = 0;
    lines.title_size = 20;
    lines.sizes = {20, 20, 20, 0, 0};
    lines.total_size = 60;
    lines.visible_size = 50;
    lines.first_visible = 0;
    zan_matrix_axis_last_visible_compute(matrix, ZAN_MATRIX_COLUMNS);
    zan_matrix_axis_last_visible_compute(matrix, ZAN_MATRIX_LINES);
    ASSERT_EQ(columns.last_visible, 3);
    ASSERT_EQ(columns.last_visible_part, 30);
    struct Hit {
        int x, y, line, column, result;
    };
    // -1 means the title area and -2 beyond the last visible item. The result is 0 only when the
    // point is beyond on both axes.
    const Hit hits[] = {
        {29, 19, -1, -1, 1}, // the corner
        {30, 20, 0, 0, 1},   {80, 40, 0, 0, 1}, // a right (bottom) edge belongs to its cell
        {81, 41, 1, 2, 1},   // the hidden column is passed over
        {150, 70, 2, 3, 1},  // the last visible items count only their visible part
        {151, 70, 2, -2, 1}, {150, 71, -2, 3, 1}, {151, 71, -2, -2, 0},
        {0, 45, 1, -1, 1},   {100, 0, -1, 2, 1},
    };
    for (const Hit &h : hits) {
        SCOPED_TRACE(testing::Message() << h.x << "," << h.y);
        int line = 9, column = 9;
        EXPECT_EQ(zan_matrix_cell_at(matrix, h.x, h.y, &line, &column), h.result);
        EXPECT_EQ(line, h.line);
        EXPECT_EQ(column, h.column);
    }
    struct Rect {
        int line, column, visible, x, y, w_1, h_1;
    };
    // A rectangle starts after the titles and the earlier items: column 2 at 30 + 50 + 0 = 80,
    // with width minus one 39. The last column gives its full width, 59, not its visible part. A
    // hidden column gives -1 yet counts as visible; numbers outside the counts give 0.
    const Rect rects[] = {
        {0, 0, 1, 30, 20, 49, 19}, {1, 2, 1, 80, 40, 39, 19}, {2, 3, 1, 120, 60, 59, 19},
        {0, 1, 1, 80, 20, -1, 19}, {3, 0, 0, 0, 0, 0, 0},     {0, 4, 0, 0, 0, 0, 0},
        {-1, 0, 0, 0, 0, 0, 0},
    };
    for (const Rect &r : rects) {
        SCOPED_TRACE(testing::Message() << r.line << ":" << r.column);
        int x = 0, y = 0, w_1 = 0, h_1 = 0;
        EXPECT_EQ(zan_matrix_cell_rect_get(matrix, r.line, r.column, &x, &y, &w_1, &h_1), r.visible);
        EXPECT_EQ(zan_matrix_cell_visible(matrix, r.line, r.column), r.visible);
        if (!r.visible) continue;
        EXPECT_EQ(x, r.x);
        EXPECT_EQ(y, r.y);
        EXPECT_EQ(w_1, r.w_1);
        EXPECT_EQ(h_1, r.h_1);
    }
    // With no columns: -2 beyond the titles.
    columns.count = 0;
    int line, column;
    EXPECT_EQ(zan_matrix_cell_at(matrix, 40, 30, &line, &column), 1);
    EXPECT_EQ(column, -2);
    EXPECT_EQ(line, 0);
}

TEST_F(ZanMatrixTest, SizesInCharacterUnits) {
    ZanElement *matrix = shown("NUMLIN=3,NUMCOL=3,RASTERSIZE=600x300");
    ZanMatrixData *data = data_of(matrix);
    int cw, ch;
    char_size(matrix, &cw, &ch);
    struct Case {
        const char *name, *value, *answer;
        int index, pixels;
        bool lines;
    };
    // A width value is in quarter characters plus 8 pixels: 40 gives 10·cw + 8. A height value is
    // in eighths plus 6 pixels. Zero hides the item. A negative width falls back to 40 and a
    // negative height to 8, and the attribute then reads the fallback.
    const Case cases[] = {
        {"WIDTH1", "40", "40", 0, 10 * cw + 8, false},
        {"WIDTH2", "0", "0", 1, 0, false},
        {"WIDTH3", "-5", "40", 2, 10 * cw + 8, false}, // negative: ten characters
        {"WIDTH3", "20", "20", 2, 5 * cw + 8, false},
        {"HEIGHT1", "16", "16", 0, 2 * ch + 6, true},
        {"HEIGHT2", "-1", "8", 1, ch + 6, true}, // negative: one character
        {"HEIGHT3", "0", "0", 2, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        ZanMatrixAxis &axis = c.lines ? data->lines : data->columns;
        zan_attr_set(matrix, c.name, c.value);
        EXPECT_EQ(axis.sizes[c.index], c.pixels);
        EXPECT_STREQ(zan_attr_get(matrix, c.name), c.answer);
        int total = 0;
        for (int i = 0; i < axis.count; ++i) total += axis.sizes[i];
        // The axis total is kept equal to the sum of the item sizes after every change.
        EXPECT_EQ(axis.total_size, total);
    }
    // A width beyond the room is cut to the room right of the titles.
    zan_attr_set(matrix, "WIDTH1", "100000");
    // A width larger than the room is cut to the room right of the titles.
    EXPECT_EQ(data->columns.sizes[0], data->columns.visible_size);
    // No title column at the map: "WIDTH0" changes nothing.
    EXPECT_EQ(data->columns.title_size, 0);
    zan_attr_set(matrix, "WIDTH0", "40");
    EXPECT_EQ(data->columns.title_size, 0);
    EXPECT_STREQ(zan_attr_get(matrix, "WIDTH0"), "0");
}

TEST_F(ZanMatrixTest, TitleSizesFollowTheTitles) {
    ZanElement *matrix = zan_matrix_new(nullptr);
    zan_attr_list_set(matrix, "NUMLIN=3,NUMCOL=2,HEIGHT3=8");
    zan_attr_store(matrix, "1:0", "one");
    zan_attr_store(matrix, "2:0", "a much longer title\nx");
    zan_attr_store(matrix, "3:0", "two\nlines");
    zan_attr_store(matrix, "0:1", "two\nlines");
    ZanElement *dialog = zan_dialog_new(zan_vbox_new(matrix, nullptr));
    ASSERT_EQ(zan_dialog_show_at(dialog, 40, 40), 0);
    zan_test_settle();
    ZanMatrixData *data = data_of(matrix);
    int cw, ch;
    char_size(matrix, &cw, &ch);
    // The widest text line of the line titles, plus 8.
    int widest = 0;
    zan_win_text_width_get(matrix, "a much longer title", &widest);
    // The title column fits the widest text line of the line titles. The line-title row takes 2·ch
    // + 3 + 6 for two text lines.
    EXPECT_EQ(data->columns.title_size, widest + 8);
    // Two text lines: 2 ch + 3, plus 6.
    EXPECT_EQ(data->lines.title_size, 2 * ch + 3 + 6);
    // A line whose title has two text lines is as high as the title, unless "HEIGHT%d" is set.
    EXPECT_EQ(data->lines.sizes[0], ch + 6);
    EXPECT_EQ(data->lines.sizes[1], 2 * ch + 3 + 6);
    EXPECT_EQ(data->lines.sizes[2], ch + 6);
    // "WIDTH0" resizes the title column, at most to the canvas width - 1.
    zan_attr_set(matrix, "WIDTH0", "8");
    // "WIDTH0" of 8 gives 2 characters plus 8 pixels, and the visible room shrinks by the same
    // amount. The width is capped at width_1, leaving 1 pixel of room.
    EXPECT_EQ(data->columns.title_size, 2 * cw + 8);
    EXPECT_EQ(data->columns.visible_size, data->width_1 + 1 - data->columns.title_size);
    zan_attr_set(matrix, "WIDTH0", "100000");
    EXPECT_EQ(data->columns.title_size, data->width_1);
    EXPECT_EQ(data->columns.visible_size, 1);
}

TEST_F(ZanMatrixTest, ScrollBarsMoveTheView) {
    ZanElement *matrix = shown("NUMLIN=30,NUMCOL=12,SCROLL_CB=t_scroll,RASTERSIZE=300x200");
    ZanMatrixData *data = data_of(matrix);
    ZanMatrixAxis &lines = data->lines, &columns = data->columns;
    ASSERT_GT(lines.last_visible, 2);
    ASSERT_LT(lines.last_visible, 29);
    // Scroll codes as exercised: 1 and 2 move a line up and down, 3 and 4 a page, 8 and 9 a
    // column, 5 and 10 jump to POSY and POSX. The callback receives the first visible line and
    // column counted from 1.
    auto scroll = [&](int code) { zan_matrix_scrollcb(matrix, code, 0, 0); };
    scroll(2);
    EXPECT_EQ(lines.first_visible, 1);
    EXPECT_EQ(lines.position, lines.sizes[0]);
    EXPECT_EQ(matrix_log, std::vector<std::string>{"scroll 2:1"});
    char expect[16];
    // POSY is the position over the total and DY the visible part over the total, each with five
    // decimals.
    snprintf(expect, sizeof expect, "%.5f", (double)lines.position / lines.total_size);
    EXPECT_STREQ(zan_attr_get(matrix, "POSY"), expect);
    snprintf(expect, sizeof expect, "%.5f", (double)lines.visible_size / lines.total_size);
    EXPECT_STREQ(zan_attr_get(matrix, "DY"), expect);
    scroll(1);
    EXPECT_EQ(lines.first_visible, 0);
    scroll(1); // nothing before the first line
    // Scrolling up at the top neither moves the view nor calls the callback.
    EXPECT_EQ(matrix_log.size(), 2u);
    // The focus stays where it was while only the view moves.
    EXPECT_EQ(lines.focus_index, 0);
    // Paging down starts at the line after the last one if that line was shown whole, otherwise at
    // the partly shown last line.
    int last = lines.last_visible;
    bool whole = lines.last_visible_part >= lines.sizes[last];
    scroll(4);
    EXPECT_EQ(lines.first_visible, whole ? last + 1 : last);
    scroll(3);
    EXPECT_EQ(lines.first_visible, 0);
    // Columns: next, previous, page down.
    scroll(9);
    EXPECT_EQ(columns.first_visible, 1);
    EXPECT_EQ(matrix_log.back(), "scroll 1:2");
    scroll(8);
    EXPECT_EQ(columns.first_visible, 0);
    // A position within 0.0005 of the end brings the last line fully into view.
    double page = zan_attr_float_get(matrix, "DY");
    char position[32];
    // Asks for a position 0.0004 short of the end.
    snprintf(position, sizeof position, "%f", 1 - page - 0.0004);
    zan_attr_store(matrix, "POSY", position);
    scroll(5);
    EXPECT_EQ(lines.last_visible, 29);
    EXPECT_EQ(lines.last_visible_part, lines.sizes[29]);
    // The expression reduces to the sizes summed before the first visible line, that is, the view
    // pulled back to end at the bottom edge.
    EXPECT_EQ(lines.position, lines.total_size - lines.visible_size + (lines.visible_size -
              [&] { int s = 0; for (int i = lines.first_visible; i < 30; ++i) s += lines.sizes[i]; return s; }()));
    zan_attr_store(matrix, "POSX", "0.5");
    scroll(10);
    // POSX 0.5 lands within one column width of half the total, since the view starts on a column
    // boundary.
    EXPECT_NEAR(columns.position, columns.total_size / 2, columns.sizes[0]);
    // Unknown codes do nothing.
    size_t logged = matrix_log.size();
    // Codes 0 and 13 neither move the view nor call the callback.
    scroll(13);
    scroll(0);
    EXPECT_EQ(matrix_log.size(), logged);
}

TEST_F(ZanMatrixTest, OriginMovesEitherOrBothAxes) {
    ZanElement *matrix = shown("NUMLIN=30,NUMCOL=12,RASTERSIZE=300x200");
    ZanMatrixData *data = data_of(matrix);
    struct Case {
        const char *value, *answer;
    };
    // "*" keeps that axis where it is. Out-of-range numbers leave the whole origin unchanged. The
    // answer for 30:12 is not checked, since the view is pulled back from it.
    const Case cases[] = {
        {"3:2", "3:2"}, {"5:*", "5:2"}, {"*:4", "5:4"}, {"1:1", "1:1"},
        {"31:1", "1:1"}, {"2:13", "1:1"}, {"30:12", nullptr},
    };
    for (const Case &c : cases) {
        zan_attr_set(matrix, "ORIGIN", c.value);
        if (c.answer) EXPECT_STREQ(zan_attr_get(matrix, "ORIGIN"), c.answer) << c.value;
    }
    // The last line and column as origin: the view is pulled back to end at the edges.
    EXPECT_EQ(data->lines.last_visible, 29);
    // Both last items are in view, earlier lines fill the room above, and the position is the sum
    // of the sizes before the first visible line.
    EXPECT_EQ(data->columns.last_visible, 11);
    EXPECT_LT(data->lines.first_visible, 29);
    int sum = 0;
    for (int i = 0; i < data->lines.first_visible; ++i) sum += data->lines.sizes[i];
    EXPECT_EQ(data->lines.position, sum);
}

TEST_F(ZanMatrixTest, ValueCallbackGivesTheTexts) {
    ZanElement *matrix = shown("NUMLIN=3,NUMCOL=3,VALUE_CB=t_value,1:1=stored");
    ZanMatrixData *data = data_of(matrix);
    // With a value callback, the texts from the attributes are not loaded into the cells; reading
    // a cell asks the callback instead.
    EXPECT_NE(data->value_cb, nullptr);
    EXPECT_EQ(data->cells[0][0].text, "");
    EXPECT_STREQ(zan_attr_get(matrix, "1:1"), "v1.1");
    EXPECT_STREQ(zan_attr_get(matrix, "3:2"), "v3.2");
    // No title sizes from titles with a value callback.
    EXPECT_EQ(data->columns.title_size, 0);
    EXPECT_EQ(data->lines.title_size, 0);
}

TEST_F(ZanMatrixTest, EffectiveColoursAndFontsOfCells) {
    ZanElement *matrix = shown("NUMLIN=3,NUMCOL=3,BGCOLOR=\"10 20 30\",FGCOLOR=\"1 2 3\","
                               "BGCOLOR2:*=\"200 0 0\",BGCOLOR*:3=\"0 200 0\","
                               "BGCOLOR2:3=\"0 0 200\",FONT*:1=\"Courier, 12\"");
    struct Case {
        const char *name, *answer;
    };
    // A cell's own setting wins over its line's (L:*) and column's (*:C) settings, and these over
    // the matrix default. A cell with no font anywhere answers null. A title cell's foreground is
    // "0 0 0" rather than the matrix FGCOLOR.
    const Case cases[] = {
        {"BGCOLOR1:1", "10 20 30"}, {"BGCOLOR2:1", "200 0 0"}, {"BGCOLOR1:3", "0 200 0"},
        {"BGCOLOR2:3", "0 0 200"},  {"FGCOLOR3:3", "1 2 3"},   {"FONT2:1", "Courier, 12"},
        {"FONT2:2", nullptr},       {"BGCOLOR2:*", "200 0 0"}, {"BGCOLOR3:*", "10 20 30"},
        {"FGCOLOR*:2", "1 2 3"},    {"FGCOLOR0:1", "0 0 0"},
    };
    for (const Case &c : cases) {
        const char *answer = zan_attr_get(matrix, c.name);
        if (c.answer)
            EXPECT_STREQ(answer, c.answer) << c.name;
        else
            EXPECT_EQ(answer, nullptr) << c.name;
    }
    // The title background falls back to the dialog's.
    EXPECT_STREQ(zan_attr_get(matrix, "BGCOLOR0:2"),
                 zan_attr_get(zan_element_dialog_get(matrix), "BGCOLOR"));
}
