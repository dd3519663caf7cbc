// The matrix's cell values, focus cell and edit mode under Wine: values by number and through
// "VALUE", "FOCUS_CELL", entering and leaving edit mode with "EDITION_CB" and its vetoes, the
// keys of the edit text and the drop list, and committing.
#include "tests/zan/controls/zan_matrix_fixture.h"
#include "zan/controls/zan_matrix_mask.h"

#include <string>
#include <vector>

namespace {

class ZanMatrixEditTest : public ZanMatrixTest {
  protected:
    std::string editor_value() const {
        const char *v = zan_attr_get(data->editor, "VALUE");
        return v ? v : "(null)";
    }
    bool editor_visible() const {
        return IsWindowVisible(static_cast<HWND>(zan_element_handle_get(data->editor))) != 0;
    }
};

using Calls = std::vector<std::string>;

TEST_F(ZanMatrixEditTest, ValuesByNumber) {
    shown(3, 2);
    struct Case {
        const char *name, *value;
    };
    const Case reads[] = {{"1:1", "a1"}, {"3:2", "c2"}, {"4:1", "(null)"}, {"1:3", "(null)"},
                          {"-1:1", "(null)"}, {"99999999999:1", "(null)"}, {"VALUE", "a1"}};
    for (const Case &c : reads) EXPECT_EQ(get(c.name), c.value) << c.name;

    // Owned copies of any length.
    std::string long_text(10000, 'x');
    zan_attr_store(matrix, "2:2", long_text.c_str());
    EXPECT_EQ(get("2:2"), long_text);
    EXPECT_EQ(data->cells[1][1].text, long_text);
    // Out of range: nothing happens; null empties the cell.
    zan_attr_set(matrix, "9:9", "lost");
    zan_attr_set(matrix, "0:5", "lost");
    zan_attr_set(matrix, "2:1", nullptr);
    EXPECT_EQ(get("2:1"), "(null)");
    // "VALUE" is the focus cell's.
    zan_attr_set(matrix, "FOCUS_CELL", "3:1");
    zan_attr_set(matrix, "VALUE", "v");
    EXPECT_EQ(get("3:1"), "v");
    EXPECT_EQ(texts(), "a1 a2|- " + long_text + "|v c2");
}

TEST_F(ZanMatrixEditTest, FocusCellInRangeOnly) {
    shown(3, 3, {{"WIDTH3", "0"}});
    struct Case {
        const char *value, *focus;
    };
    const Case cases[] = {{"2:2", "2:2"}, {"0:1", "2:2"}, {"4:1", "2:2"},  {"1:4", "2:2"},
                          {"x", "2:2"},   {"1:3", "2:2"}, {"99999999999:1", "2:2"},
                          {"3:1", "3:1"}};
    for (const Case &c : cases) {
        zan_attr_set(matrix, "FOCUS_CELL", c.value);
        EXPECT_EQ(get("FOCUS_CELL"), c.focus) << c.value;
    }
}

TEST_F(ZanMatrixEditTest, EnteringAndLeavingInOrder) {
    shown(3, 2, {{"EDITION_CB", "t_edition"}, {"ENTERITEM_CB", "t_enter"},
                 {"LEAVEITEM_CB", "t_leave"}});
    zan_matrix_log.calls.clear();
    zan_attr_set(matrix, "EDIT_MODE", "yes");
    EXPECT_EQ(get("EDIT_MODE"), "YES");
    EXPECT_EQ(data->editor, data->edit_text);
    EXPECT_EQ(editor_value(), "a1");
    EXPECT_TRUE(editor_visible());
    EXPECT_EQ(std::string(zan_attr_get(data->editor, "CARET")), "1");
    // While editing, "VALUE" changes the editor only, and reads come from it.
    zan_attr_set(matrix, "VALUE", "typed");
    EXPECT_EQ(data->cells[0][0].text, "a1");
    EXPECT_EQ(get("1:1"), "typed");
    zan_attr_set(matrix, "EDIT_MODE", "OFF");
    EXPECT_EQ(get("EDIT_MODE"), "NO");
    EXPECT_FALSE(editor_visible());
    EXPECT_EQ(data->cells[0][0].text, "typed");
    EXPECT_EQ(zan_matrix_log.calls, (Calls{"EDITION 1:1:1", "EDITION 1:1:0"}));
}

// Edit mode entered while the keyboard focus is elsewhere: the editor is not shown, but it holds
// the cell's text, so leaving commits that and not the text of an earlier edit.
TEST_F(ZanMatrixEditTest, EditModeWithoutTheKeyboardFocus) {
    beside = zan_text_new(nullptr);
    shown(2, 2);
    zan_attr_set(matrix, "EDIT_MODE", "YES");
    zan_attr_set(data->edit_text, "VALUE", "typed");
    zan_attr_set(matrix, "EDIT_MODE", "NO");
    EXPECT_EQ(data->cells[0][0].text, "typed");
    zan_focus_set(beside);
    zan_messages_drain();
    ASSERT_EQ(data->has_focus, 0);
    zan_attr_set(matrix, "FOCUS_CELL", "2:2");
    zan_attr_set(matrix, "EDIT_MODE", "YES");
    EXPECT_EQ(get("EDIT_MODE"), "YES");
    EXPECT_FALSE(editor_visible());
    EXPECT_EQ(get("2:2"), "b2");
    zan_attr_set(matrix, "EDIT_MODE", "NO");
    EXPECT_EQ(texts(), "typed a2|b1 b2");
}

TEST_F(ZanMatrixEditTest, Vetoes) {
    struct Case {
        const char *name;
        const char *attribute, *value; // set on the shown matrix
        Calls calls;
    };
    const Case refusals[] = {
        {"EDITION_CB refuses", "FGCOLOR", "0 0 0", {"EDITION 1:1:1"}},
        {"an inactive matrix", "ACTIVE", "NO", {}},
        {"an inactive line", "ACTIVELIN1", "no", {}},
        {"an inactive column", "ACTIVECOL1", "OFF", {}},
    };
    for (const Case &c : refusals) {
        SCOPED_TRACE(c.name);
        shown(2, 2, {{"EDITION_CB", "t_edition"}});
        zan_attr_set(matrix, c.attribute, c.value);
        zan_matrix_log = ZanMatrixLog{};
        zan_matrix_log.answers["EDITION 1:1:1"] = ZAN_CB_REFUSE;
        EXPECT_EQ(zan_matrix_edit_mode_set(matrix, 1), ZAN_CB_REFUSE);
        EXPECT_EQ(get("EDIT_MODE"), "NO");
        EXPECT_EQ(zan_matrix_log.calls, c.calls);
        zan_element_hide(dialog);
    }
    // Leaving refused: the editor stays open and keeps its text.
    shown(2, 2, {{"EDITION_CB", "t_edition"}});
    zan_matrix_log = ZanMatrixLog{};
    zan_matrix_log.answers["EDITION 1:1:0"] = ZAN_CB_REFUSE;
    zan_attr_set(matrix, "EDIT_MODE", "ON");
    zan_attr_set(matrix, "VALUE", "kept");
    zan_attr_set(matrix, "EDIT_MODE", "NO");
    EXPECT_EQ(get("EDIT_MODE"), "YES");
    EXPECT_TRUE(editor_visible());
    EXPECT_EQ(editor_value(), "kept");
    EXPECT_EQ(data->cells[0][0].text, "a1");
}

TEST_F(ZanMatrixEditTest, KeysOfTheEditText) {
    shown(3, 2, {{"ENTERITEM_CB", "t_enter"}, {"LEAVEITEM_CB", "t_leave"}});
    // Esc throws the typed text away.
    zan_attr_set(matrix, "EDIT_MODE", "YES");
    zan_attr_set(data->edit_text, "VALUE", "typed");
    EXPECT_EQ(zan_matrix_textcb(data->edit_text, 27, "typed"), ZAN_CB_REFUSE);
    EXPECT_EQ(get("EDIT_MODE"), "NO");
    EXPECT_EQ(data->cells[0][0].text, "a1");
    // Enter commits and goes down.
    zan_attr_set(matrix, "EDIT_MODE", "YES");
    zan_attr_set(data->edit_text, "VALUE", "new");
    zan_matrix_log.calls.clear();
    EXPECT_EQ(zan_matrix_textcb(data->edit_text, 13, "new"), ZAN_CB_REFUSE);
    EXPECT_EQ(data->cells[0][0].text, "new");
    EXPECT_EQ(focus(), "2:1");
    EXPECT_EQ(get("EDIT_MODE"), "NO");
    ASSERT_FALSE(zan_matrix_log.calls.empty());
    EXPECT_EQ(zan_matrix_log.calls.front(), "LEAVE 1:1");
    EXPECT_EQ(zan_matrix_log.calls.back(), "ENTER 2:1");
    // Up leaves the cell and edits the one above; Space stays in the text.
    zan_attr_set(matrix, "EDIT_MODE", "YES");
    EXPECT_EQ(zan_matrix_textcb(data->edit_text, 32, "b1 "), ZAN_CB_DEFAULT);
    zan_attr_set(data->edit_text, "VALUE", "up");
    zan_matrix_textcb(data->edit_text, 328, "up");
    EXPECT_EQ(data->cells[1][0].text, "up");
    EXPECT_EQ(focus(), "1:1");
    EXPECT_EQ(get("EDIT_MODE"), "NO");
}

std::vector<std::string> dropped;

int drop_cb(ZanElement *, ZanElement *list, int l, int c) {
    zan_attr_set(list, "1", "red");
    zan_attr_set(list, "2", "green");
    dropped.push_back("DROP " + zan_matrix_cell_name(l, c));
    return ZAN_CB_DEFAULT;
}

int dropselect_cb(ZanElement *, int l, int c, ZanElement *, const char *text, int item,
                  int state) {
    dropped.push_back("SELECT " + zan_matrix_cell_name(l, c) + " " + text + " " +
                      std::to_string(item) + " " + std::to_string(state));
    return item == 2 ? ZAN_CB_PASS : ZAN_CB_DEFAULT;
}

TEST_F(ZanMatrixEditTest, DropList) {
    dropped.clear();
    zan_function_set("t_drop", zan_callback(drop_cb));
    zan_function_set("t_dropselect", zan_callback(dropselect_cb));
    shown(2, 2, {{"DROP_CB", "t_drop"}, {"DROPSELECT_CB", "t_dropselect"}});
    zan_attr_set(matrix, "EDIT_MODE", "YES");
    ASSERT_EQ(data->editor, data->drop_list);
    EXPECT_EQ(std::string(zan_attr_get(data->drop_list, "PREVIOUSVALUE")), "a1");
    zan_attr_set(data->drop_list, "VALUE", "2");
    EXPECT_EQ(get("1:1"), "green");
    zan_attr_set(matrix, "EDIT_MODE", "NO");
    EXPECT_EQ(data->cells[0][0].text, "green");

    // Esc commits the chosen item, then puts the text from before the edit back.
    zan_attr_set(matrix, "EDIT_MODE", "YES");
    zan_attr_set(data->drop_list, "VALUE", "1");
    EXPECT_EQ(zan_matrix_drop_tecla(data->drop_list, 27), ZAN_CB_DEFAULT);
    EXPECT_EQ(get("EDIT_MODE"), "NO");
    EXPECT_EQ(data->cells[0][0].text, "green");

    // An item chosen: DROPSELECT_CB hears it; -4 also ends the edit.
    zan_attr_set(matrix, "EDIT_MODE", "YES");
    EXPECT_EQ(zan_matrix_dropcb(data->drop_list, "red", 1, 1), ZAN_CB_DEFAULT);
    EXPECT_EQ(get("EDIT_MODE"), "YES");
    zan_attr_set(data->drop_list, "VALUE", "2");
    EXPECT_EQ(zan_matrix_dropcb(data->drop_list, "green", 2, 1), ZAN_CB_PASS);
    EXPECT_EQ(get("EDIT_MODE"), "NO");
    EXPECT_EQ(data->cells[0][0].text, "green");
    EXPECT_EQ(dropped, (std::vector<std::string>{"DROP 1:1", "DROP 1:1", "DROP 1:1",
                                                 "SELECT 1:1 red 1 1", "SELECT 1:1 green 2 1"}));
}

// An element of the application's from "FIELD_CB" edits the cell when DROP_CB does not choose
// the drop list: mapped beside the matrix, laid over the cell and committed like the edit text.
ZanElement *field_editor;

int field_cb(ZanElement *, ZanElement **editor, int l, int c) {
    if (l != 2) return ZAN_CB_REFUSE;
    *editor = field_editor;
    return ZAN_CB_DEFAULT;
}

TEST_F(ZanMatrixEditTest, EditorFromFieldCallback) {
    field_editor = zan_text_new(nullptr);
    zan_function_set("t_field", zan_callback(field_cb));
    shown(2, 2, {{"FIELD_CB", "t_field"}});
    zan_attr_set(matrix, "EDIT_MODE", "YES");
    EXPECT_EQ(data->editor, data->edit_text); // refused for line 1
    zan_attr_set(matrix, "EDIT_MODE", "NO");
    zan_attr_set(matrix, "FOCUS_CELL", "2:2");
    zan_attr_set(matrix, "EDIT_MODE", "YES");
    ASSERT_EQ(data->editor, field_editor);
    ASSERT_NE(zan_element_handle_get(field_editor), nullptr);
    EXPECT_EQ(zan_pointer_attr<ZanElement *>(zan_env_get(field_editor, "MATRIX_HANDLE")), matrix);
    EXPECT_STREQ(zan_env_get(field_editor, "ZAN_MATRIX_KEY_CB"), "zan_matrix_textcb");
    EXPECT_EQ(editor_value(), "b2");
    int x, y, w, h;
    ASSERT_TRUE(zan_matrix_cell_rect_get(matrix, 1, 1, &x, &y, &w, &h));
    EXPECT_EQ(zan_element_x_get(field_editor), zan_element_x_get(matrix) + x);
    EXPECT_EQ(zan_element_y_get(field_editor), zan_element_y_get(matrix) + y);
    EXPECT_EQ(zan_element_width_get(field_editor), w);
    zan_attr_set(field_editor, "VALUE", "from the field");
    zan_attr_set(matrix, "EDIT_MODE", "NO");
    EXPECT_EQ(data->cells[1][1].text, "from the field");
}

// A value callback gives the texts, a value-edit callback takes the committed ones.
std::vector<std::string> edits;

const char *value_cb(ZanElement *, int l, int c) {
    static std::string text;
    text = "v" + zan_matrix_cell_name(l, c);
    return text.c_str();
}

int value_edit_cb(ZanElement *, int l, int c, const char *text) {
    edits.push_back(zan_matrix_cell_name(l, c) + "=" + text);
    return ZAN_CB_DEFAULT;
}

TEST_F(ZanMatrixEditTest, ValueCallbacks) {
    edits.clear();
    zan_function_set("t_value", zan_callback(value_cb));
    zan_function_set("t_value_edit", zan_callback(value_edit_cb));
    shown(2, 2, {{"VALUE_CB", "t_value"}, {"VALUE_EDIT_CB", "t_value_edit"}});
    EXPECT_EQ(get("2:1"), "v2:1");
    zan_attr_set(matrix, "2:1", "set");
    zan_attr_set(matrix, "EDIT_MODE", "YES");
    EXPECT_EQ(editor_value(), "v1:1");
    zan_attr_set(data->edit_text, "VALUE", "typed");
    zan_attr_set(matrix, "EDIT_MODE", "NO");
    EXPECT_EQ(edits, (std::vector<std::string>{"2:1=set", "1:1=typed"}));
    EXPECT_EQ(data->cells[0][0].text, "");
}

} // namespace

namespace {

// Input masks on cells: keys typed into the edit text and on the matrix go through the
// cell's mask before the application's ACTION.
class ZanMatrixMaskTest : public ZanMatrixEditTest {
  protected:
    void type(HWND window, const char *keys) {
        for (const char *k = keys; *k; k++) {
            int key = *k == '-' ? VK_OEM_MINUS : *k >= 'a' ? *k - 'a' + 'A' : *k;
            PostMessageA(window, WM_KEYDOWN, key, 1);
            zan_messages_drain();
            PostMessageA(window, WM_KEYUP, key, 0xC0000001);
            zan_messages_drain();
        }
    }
    HWND edit_window() const { return static_cast<HWND>(zan_element_handle_get(data->edit_text)); }
    HWND matrix_window() const { return static_cast<HWND>(zan_element_handle_get(matrix)); }
};

TEST_F(ZanMatrixMaskTest, IntegerRangeOnOneCell) {
    shown(2, 2, {{"ACTION", "t_action"}});
    ASSERT_EQ(zan_mask_int_cell_set(matrix, 0, 0, 99, 1, 1), 1);
    EXPECT_STREQ(zan_attr_get(matrix, "zanmaskMASK1:1"), "/d+");
    EXPECT_STREQ(zan_attr_get(matrix, "zanmaskTYPE1:1"), "I");
    zan_attr_set(matrix, "1:1", "");
    zan_matrix_log.calls.clear();
    // On the matrix: a letter is swallowed, a digit opens the editor with it.
    type(matrix_window(), "x");
    EXPECT_EQ(get("EDIT_MODE"), "NO");
    type(matrix_window(), "1");
    ASSERT_EQ(get("EDIT_MODE"), "YES");
    EXPECT_EQ(editor_value(), "1");
    // In the edit text: the pattern takes a third digit, the range does not.
    zan_attr_set(data->edit_text, "CARET", "2");
    type(edit_window(), "2");
    type(edit_window(), "3");
    type(edit_window(), "a");
    EXPECT_EQ(editor_value(), "12");
    zan_attr_set(matrix, "EDIT_MODE", "NO");
    EXPECT_EQ(get("1:1"), "12");
    int n = 0;
    EXPECT_EQ(zan_mask_cell_int_get(matrix, &n, 1, 1), 1);
    EXPECT_EQ(n, 12);
    // The application's previous ACTION heard only the accepted keys, with the cell's numbers.
    EXPECT_EQ(zan_matrix_log.calls,
              (std::vector<std::string>{"ACTION 49 1:1 0 1", "ACTION 50 1:1 1 12"}));
    // Another cell has no mask.
    zan_attr_set(matrix, "FOCUS_CELL", "2:2");
    type(matrix_window(), "x");
    EXPECT_EQ(get("EDIT_MODE"), "YES");
    EXPECT_EQ(editor_value(), "x");
}

TEST_F(ZanMatrixMaskTest, PatternsAndChecks) {
    shown(2, 2);
    testing::internal::CaptureStdout();
    EXPECT_EQ(zan_mask_cell_set(matrix, "/d/999", 0, 0, 1, 2), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "EE\n");
    EXPECT_EQ(zan_attr_get(matrix, "zanmaskMASK1:2"), nullptr);
    ASSERT_EQ(zan_mask_cell_set(matrix, "/d/d-/d/d", 0, 0, 1, 2), 1);
    ASSERT_EQ(zan_mask_float_cell_set(matrix, 0, -1, 1, 2, 1), 1);
    struct Case {
        int line, column;
        const char *value;
        int check;
    };
    const Case cases[] = {{1, 2, "12", 0}, {1, 2, "12-34", 1}, {2, 1, "0.5", 1},
                          {2, 1, "1.5", 0}, {2, 1, "-.5", 1}, {2, 2, "anything", 1}};
    for (const Case &c : cases) {
        zan_attr_set(matrix, zan_matrix_cell_name(c.line, c.column).c_str(), c.value);
        EXPECT_EQ(zan_mask_cell_check(matrix, c.line, c.column), c.check) << c.value;
    }
    float f = 7;
    zan_attr_set(matrix, "2:1", "1.5");
    EXPECT_EQ(zan_mask_cell_float_get(matrix, &f, 2, 1), 0);
    EXPECT_EQ(f, 0);
    zan_attr_set(matrix, "2:1", "-0.25");
    double d = 0;
    EXPECT_EQ(zan_mask_cell_double_get(matrix, &d, 2, 1), 1);
    EXPECT_EQ(d, -0.25);
    const char *value = nullptr;
    EXPECT_EQ(zan_mask_cell_value_get(matrix, &value, 1, 2), 1);
    EXPECT_STREQ(value, "12-34");
}

} // namespace
