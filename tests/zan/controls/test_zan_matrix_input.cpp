// The matrix's keys, clicks and column resizing on a shown matrix under Wine, through the
// window messages of its canvas: focus moves with their callbacks in order and vetoes, Home
// pressed again and again, typing into a cell, clicks on cells and titles, double clicks,
// and a column border dragged.
#include "tests/zan/controls/zan_matrix_fixture.h"

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

class ZanMatrixInputTest : public ZanMatrixTest {
  protected:
    HWND window() const { return static_cast<HWND>(zan_element_handle_get(matrix)); }
    void press(int virtual_key) {
        PostMessageA(window(), WM_KEYDOWN, virtual_key, 1);
        PostMessageA(window(), WM_KEYUP, virtual_key, 0xC0000001);
        zan_messages_drain();
    }
    void mouse(UINT message, WPARAM keys, int x, int y) {
        PostMessageA(window(), message, keys, MAKELPARAM(x, y));
        zan_messages_drain();
    }
    void left_click(int x, int y, UINT down = WM_LBUTTONDOWN) {
        mouse(down, MK_LBUTTON, x, y);
        mouse(WM_LBUTTONUP, 0, x, y);
    }
};

TEST_F(ZanMatrixInputTest, ArrowKeysMoveTheFocusWithItsCallbacks) {
    shown(3, 3, {{"ENTERITEM_CB", "t_enter"}, {"LEAVEITEM_CB", "t_leave"}, {"ACTION", "t_action"}});
    zan_matrix_log.calls.clear();
    press(VK_DOWN);
    press(VK_RIGHT);
    EXPECT_EQ(focus(), "2:2");
    EXPECT_EQ(zan_matrix_log.calls,
              (Calls{"ACTION 336 1:1 0 a1", "LEAVE 1:1", "ENTER 2:1", "ACTION 333 2:1 0 b1",
                     "LEAVE 2:1", "ENTER 2:2"}));
    // At the edges nothing moves.
    press(VK_UP);
    press(VK_LEFT);
    press(VK_LEFT);
    EXPECT_EQ(focus(), "1:1");
    // LEAVEITEM_CB refusing keeps the focus where it is; the application's ACTION swallowing
    // a key stops it before that.
    zan_matrix_log.answers["LEAVE 1:1"] = ZAN_CB_REFUSE;
    press(VK_DOWN);
    EXPECT_EQ(focus(), "1:1");
    zan_matrix_log.answers.erase("LEAVE 1:1");
    zan_matrix_log.answers["ACTION 336 1:1 0 a1"] = ZAN_CB_REFUSE;
    zan_matrix_log.calls.clear();
    press(VK_DOWN);
    EXPECT_EQ(focus(), "1:1");
    EXPECT_EQ(zan_matrix_log.calls, (Calls{"ACTION 336 1:1 0 a1"}));
}

// The application's key callbacks come first: -1 swallows, -4 passes, another key replaces it.
TEST_F(ZanMatrixInputTest, KeyCallbacksSwallowPassOrReplaceKeys) {
    struct Case {
        int key, pressed;
        const char *answer_to; // the call answered with `answer`
        int answer;
        int result;
        const char *focus;
        Calls calls;
    };
    const Case cases[] = {
        {'x', 1, "ACTION 120 1:1 0 x", 336, ZAN_CB_REFUSE, "2:1",
         {"KEYPRESS 120 1", "ACTION 120 1:1 0 x"}},
        {336, 1, "KEYPRESS 336 1", ZAN_CB_REFUSE, ZAN_CB_REFUSE, "1:1", {"KEYPRESS 336 1"}},
        {336, 1, "KEYPRESS 336 1", 333, ZAN_CB_REFUSE, "1:2",
         {"KEYPRESS 336 1", "ACTION 333 1:1 0 a1"}},
        {336, 1, "ACTION 336 1:1 0 a1", ZAN_CB_PASS, ZAN_CB_PASS, "1:1",
         {"KEYPRESS 336 1", "ACTION 336 1:1 0 a1"}},
        {336, 0, "", 0, ZAN_CB_DEFAULT, "1:1", {"KEYPRESS 336 0"}},
        {9, 1, "", 0, ZAN_CB_PASS, "1:1", {"KEYPRESS 9 1", "ACTION 9 1:1 0 a1"}},
        {27, 1, "", 0, ZAN_CB_PASS, "1:1", {"KEYPRESS 27 1", "ACTION 27 1:1 0 a1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        shown(3, 3, {{"KEYPRESS_CB", "t_keypress"}, {"ACTION", "t_action"}});
        zan_matrix_log = ZanMatrixLog{};
        if (*c.answer_to) zan_matrix_log.answers[c.answer_to] = c.answer;
        EXPECT_EQ(zan_matrix_tecla(matrix, c.key, c.pressed), c.result);
        EXPECT_EQ(focus(), c.focus);
        EXPECT_EQ(zan_matrix_log.calls, c.calls);
        zan_element_hide(dialog);
    }
}

TEST_F(ZanMatrixInputTest, HomePressedAgainAndAgain) {
    shown(30, 4, {{"RASTERSIZE", "300x150"}});
    zan_attr_set(matrix, "FOCUS_CELL", "20:3");
    press(VK_DOWN);
    ASSERT_EQ(focus(), "21:3");
    int first = data->lines.first_visible + 1;
    ASSERT_GT(first, 1);
    press(VK_HOME);
    EXPECT_EQ(focus(), "21:1");
    press(VK_HOME);
    EXPECT_EQ(focus(), std::to_string(first) + ":1");
    press(VK_HOME);
    EXPECT_EQ(focus(), "1:1");
    EXPECT_EQ(data->lines.first_visible, 0);
    // A key in between starts the count again.
    zan_attr_set(matrix, "FOCUS_CELL", "20:3");
    press(VK_DOWN);
    press(VK_HOME);
    press(VK_RIGHT);
    press(VK_HOME);
    EXPECT_EQ(focus(), "21:1");
}

TEST_F(ZanMatrixInputTest, TypingOpensTheEditText) {
    shown(2, 2);
    press('A');
    EXPECT_EQ(get("EDIT_MODE"), "YES");
    ASSERT_EQ(data->editor, data->edit_text);
    EXPECT_EQ(std::string(zan_attr_get(data->edit_text, "VALUE")), "a");
    EXPECT_EQ(std::string(zan_attr_get(data->edit_text, "CARET")), "2");
    zan_attr_set(matrix, "EDIT_MODE", "NO");
    EXPECT_EQ(data->cells[0][0].text, "a");
    // The space key opens it with the cell's text.
    zan_attr_set(matrix, "FOCUS_CELL", "2:2");
    press(VK_SPACE);
    EXPECT_EQ(get("EDIT_MODE"), "YES");
    EXPECT_EQ(std::string(zan_attr_get(data->edit_text, "VALUE")), "b2");
}

TEST_F(ZanMatrixInputTest, ClicksReportTheCellAndMoveTheFocus) {
    shown(3, 3, {{"CLICK_CB", "t_click"}, {"ENTERITEM_CB", "t_enter"}, {"LEAVEITEM_CB", "t_leave"},
                 {"RASTERSIZE", "500x250"}});
    zan_matrix_log.calls.clear();
    auto [x, y] = point(1, 2);
    left_click(x, y);
    EXPECT_EQ(focus(), "2:3");
    auto [tx, ty] = point(-1, 1);
    left_click(tx, ty);
    auto [lx, ly] = point(2, -1);
    left_click(lx, ly);
    left_click(495, 245); // beyond the last line and the last column
    EXPECT_EQ(zan_matrix_log.calls,
              (Calls{"LEAVE 1:1", "ENTER 2:3", "CLICK 2:3", "LEAVE 2:3", "ENTER 1:2", "CLICK 0:2",
                     "LEAVE 1:2", "ENTER 3:1", "CLICK 3:0", "CLICK -1:-1"}));
    EXPECT_EQ(focus(), "3:1");
    // A right press only reports the cell.
    mouse(WM_RBUTTONDOWN, MK_RBUTTON, x, y);
    mouse(WM_RBUTTONUP, 0, x, y);
    EXPECT_EQ(zan_matrix_log.calls.back(), "CLICK 2:3");
    EXPECT_EQ(focus(), "3:1");
}

TEST_F(ZanMatrixInputTest, DoubleClickEditsAndRefusedLeavingKeepsTheEditor) {
    shown(3, 3, {{"EDITION_CB", "t_edition"}});
    auto [x, y] = point(1, 1);
    left_click(x, y, WM_LBUTTONDBLCLK);
    EXPECT_EQ(focus(), "2:2");
    EXPECT_EQ(get("EDIT_MODE"), "YES");
    EXPECT_TRUE(IsWindowVisible(static_cast<HWND>(zan_element_handle_get(data->edit_text))));
    // EDITION_CB refusing to leave: a click elsewhere keeps the editor open.
    zan_matrix_log.answers["EDITION 2:2:0"] = ZAN_CB_REFUSE;
    auto [x2, y2] = point(2, 2);
    left_click(x2, y2);
    EXPECT_EQ(focus(), "2:2");
    EXPECT_EQ(get("EDIT_MODE"), "YES");
    zan_matrix_log.answers.clear();
    left_click(x2, y2);
    EXPECT_EQ(focus(), "3:3");
    EXPECT_EQ(get("EDIT_MODE"), "NO");
}

TEST_F(ZanMatrixInputTest, ColumnBorderDragged) {
    shown(3, 3, {{"RESIZEMATRIX", "YES"}, {"RASTERSIZE", "500x200"}});
    int cw = 0;
    zan_win_char_size_get(matrix, &cw, nullptr);
    ASSERT_GT(cw, 0);
    int left = data->columns.title_size;
    int border = left + data->columns.sizes[0];
    int y = data->lines.title_size / 2;
    mouse(WM_LBUTTONDOWN, MK_LBUTTON, border, y);
    mouse(WM_MOUSEMOVE, MK_LBUTTON, border + 40, y);
    mouse(WM_LBUTTONUP, 0, border + 40, y);
    EXPECT_EQ(data->columns.sizes[0], border + 40 - left);
    // The press on the border moved no focus.
    EXPECT_EQ(focus(), "1:1");
    // Dragged far to the left, the column keeps one character and 8 pixels.
    border = left + data->columns.sizes[0];
    mouse(WM_LBUTTONDOWN, MK_LBUTTON, border - 1, y);
    mouse(WM_MOUSEMOVE, MK_LBUTTON, left + 1, y);
    mouse(WM_LBUTTONUP, 0, left + 1, y);
    EXPECT_EQ(data->columns.sizes[0], cw + 8);
    int total = 0;
    for (int i = 0; i < data->columns.count; i++) total += data->columns.sizes[i];
    EXPECT_EQ(data->columns.total_size, total);
    // Without RESIZEMATRIX the border press is a click on the title.
    zan_attr_set(matrix, "RESIZEMATRIX", "NO");
    border = left + data->columns.sizes[0];
    mouse(WM_LBUTTONDOWN, MK_LBUTTON, border + 3, y);
    mouse(WM_MOUSEMOVE, MK_LBUTTON, border + 50, y);
    mouse(WM_LBUTTONUP, 0, border + 50, y);
    EXPECT_EQ(data->columns.sizes[0], cw + 8);
    EXPECT_EQ(focus(), "1:2");
}

TEST_F(ZanMatrixInputTest, KeyboardFocusLeavingTheMatrix) {
    beside = zan_text_new(nullptr);
    shown(2, 2, {{"KILLFOCUS_CB", "t_killfocus"}, {"ENTERITEM_CB", "t_enter"},
                 {"LEAVEITEM_CB", "t_leave"}});
    ASSERT_EQ(GetFocus(), window());
    // KILLFOCUS_CB refusing: the focus comes back.
    zan_matrix_log.calls.clear();
    zan_matrix_log.answers["KILLFOCUS"] = ZAN_CB_REFUSE;
    zan_focus_set(beside);
    zan_messages_drain();
    EXPECT_EQ(GetFocus(), window());
    EXPECT_EQ(data->has_focus, 1);
    EXPECT_EQ(zan_matrix_log.calls, (Calls{"KILLFOCUS"}));
    // Allowed: the item is left.
    zan_matrix_log = ZanMatrixLog{};
    zan_focus_set(beside);
    zan_messages_drain();
    EXPECT_EQ(GetFocus(), static_cast<HWND>(zan_element_handle_get(beside)));
    EXPECT_EQ(data->has_focus, 0);
    EXPECT_EQ(zan_matrix_log.calls, (Calls{"KILLFOCUS", "LEAVE 1:1"}));
    // Coming back enters it again.
    zan_matrix_log.calls.clear();
    zan_focus_set(matrix);
    zan_messages_drain();
    EXPECT_EQ(data->has_focus, 1);
    EXPECT_EQ(zan_matrix_log.calls, (Calls{"ENTER 1:1"}));
    // While editing, the focus going elsewhere commits the edit.
    zan_attr_set(matrix, "EDIT_MODE", "YES");
    EXPECT_EQ(GetFocus(), static_cast<HWND>(zan_element_handle_get(data->edit_text)));
    zan_attr_set(data->edit_text, "VALUE", "typed");
    zan_matrix_log.calls.clear();
    zan_focus_set(beside);
    zan_messages_drain();
    EXPECT_EQ(get("EDIT_MODE"), "NO");
    EXPECT_EQ(data->cells[0][0].text, "typed");
    EXPECT_EQ(zan_matrix_log.calls, (Calls{"KILLFOCUS", "LEAVE 1:1"}));
}

} // namespace
