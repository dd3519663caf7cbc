// The focus order (next and previous with wrap-around, what is skipped) and the tooltips of TIP.
#include "tests/zan/win/zan_win_fixture.h"

#include "zan/win/zan_win_focus.h"
#include "zan/win/zan_win_tip.h"

#include <commctrl.h>

#include <string>

// A multiline, then a button, a label, a frame around two texts, an inactive and a hidden
// button, and a toggle last.
static ZanElement *zan_test_focus_dialog() {
    ZanElement *inactive = zan_test_named("inactive", zan_button_new("Off", nullptr));
    zan_attr_set(inactive, "ACTIVE", "NO");
    ZanElement *hidden = zan_test_named("hidden", zan_button_new("Away", nullptr));
    zan_attr_set(hidden, "VISIBLE", "NO");
    ZanElement *frame = zan_test_named(
        "frame", zan_frame_new(zan_vbox_new(zan_test_named("t1", zan_text_new(nullptr)),
                                            zan_test_named("t2", zan_text_new(nullptr)), nullptr)));
    ZanElement *dialog = zan_dialog_new(zan_test_named(
        "box",
        zan_vbox_new(zan_test_named("multi", zan_multiline_new(nullptr)),
                     zan_test_named("b1", zan_button_new("One", nullptr)),
                     zan_test_named("label", zan_label_new("Label")), frame, inactive, hidden,
                     zan_test_named("last", zan_toggle_new("Last", nullptr)), nullptr)));
    zan_test_named("focus_dialog", dialog);
    return dialog;
}

static ZanElement *zan_test_shown_focus_dialog() {
    ZanElement *dialog = zan_test_focus_dialog();
    EXPECT_EQ(zan_dialog_show(dialog), 0);
    zan_test_pump();
    return dialog;
}

static const char *zan_test_name_of(ZanElement *element) {
    return element ? zan_handle_name_get(element) : "(null)";
}

TEST_F(ZanWinTest, FocusOrderWalksTheDialogDepthFirstAndWraps) {
    zan_test_shown_focus_dialog();
    struct Case {
        const char *from, *next, *prev;
    } cases[] = {
        {"multi", "b1", "last"}, // the button after the multiline; back wraps to the end
        {"b1", "t1", "multi"},   // the label never; the frame gives its first text
        {"t1", "t2", "b1"},
        {"t2", "last", "t1"},               // inactive and hidden buttons skipped
        {"last", "multi", "t2"},            // the last wraps to the first
        {"label", "t1", nullptr},           // next of a label goes on; the walk never meets it
        {"frame", "t1", nullptr},           // a container leads to its first focusable
        {"hidden", "last", nullptr},        // a skipped element still has a next one
        {"focus_dialog", "multi", nullptr}, // the dialog leads to its first
    };
    for (const Case &c : cases) {
        ZanElement *from = zan_handle_get(c.from);
        EXPECT_STREQ(zan_test_name_of(zan_focus_next_find(from)), c.next) << c.from;
        zan_focus_set(zan_handle_get("b1"));
        ZanElement *prev = zan_focus_prev(from);
        EXPECT_STREQ(zan_test_name_of(prev), c.prev ? c.prev : "(null)") << c.from;
        // The previous element takes the focus; without one the focus stays where it was.
        EXPECT_EQ(zan_focus_get(), prev ? prev : zan_handle_get("b1")) << c.from;
    }
}

TEST_F(ZanWinTest, FocusNextMovesTheKeyboardFocus) {
    zan_test_shown_focus_dialog();
    ZanElement *multi = zan_handle_get("multi");
    zan_focus_set(multi);
    EXPECT_EQ(zan_focus_next(multi), zan_handle_get("b1"));
    EXPECT_EQ(GetFocus(), zan_win_window(zan_handle_get("b1")));
    EXPECT_EQ(zan_focus_next(zan_handle_get("last")), multi);
    EXPECT_EQ(GetFocus(), zan_win_window(multi));
}

TEST_F(ZanWinTest, FocusableNeedsAMappedActiveVisibleControl) {
    ZanElement *loose = zan_button_new("Loose", nullptr);
    EXPECT_EQ(zan_win_focusable(loose), 0); // not mapped
    zan_test_shown_focus_dialog();
    struct Case {
        const char *name;
        int focusable;
    } cases[] = {{"b1", 1},     {"multi", 1}, {"t1", 1},  {"last", 1},  {"inactive", 0},
                 {"hidden", 0}, {"label", 0}, {"box", 0}, {"frame", 0}, {"focus_dialog", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(zan_win_focusable(zan_handle_get(c.name)), c.focusable) << c.name;
    EXPECT_EQ(zan_win_focusable(nullptr), 0);
    zan_element_destroy(loose);
}

TEST_F(ZanWinTest, FocusWalkWithNothingFocusableAnswersNull) {
    ZanElement *other_button = zan_button_new("Elsewhere", nullptr);
    ZanElement *other = zan_dialog_new(zan_vbox_new(other_button, nullptr));
    ZanElement *label = zan_label_new("Only a label");
    ZanElement *empty = zan_dialog_new(zan_vbox_new(label, zan_fill_new(), nullptr));
    zan_test_shown_focus_dialog();
    zan_dialog_show(other);
    zan_dialog_show(empty);
    zan_test_pump();
    EXPECT_EQ(zan_focus_next_find(label), nullptr);
    EXPECT_EQ(zan_focus_next(label), nullptr);
    EXPECT_EQ(zan_focus_prev(label), nullptr);
    // An element of another dialog is never met by this dialog's walk, and its own dialog's
    // walk finds it: previous of the only button is the button itself.
    EXPECT_EQ(zan_focus_prev(other_button), other_button);
    EXPECT_EQ(zan_focus_next_find(other_button), other_button);
    EXPECT_EQ(zan_focus_prev(zan_handle_get("label")), nullptr);
    EXPECT_EQ(zan_focus_prev(nullptr), nullptr);
    EXPECT_EQ(zan_focus_next_find(nullptr), nullptr);
}

// Tooltips.

static std::string zan_test_tip_text(HWND tool_window) {
    char text[1024] = {};
    TTTOOLINFOA tool = {};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.uFlags = TTF_IDISHWND;
    tool.uId = (UINT_PTR)tool_window;
    tool.lpszText = text;
    SendMessageA(zan_win_tip_window(), TTM_GETTEXTA, sizeof text, (LPARAM)&tool);
    return text;
}

static int zan_test_tool_count() {
    return (int)SendMessageA(zan_win_tip_window(), TTM_GETTOOLCOUNT, 0, 0);
}

// Moves the mouse as the user would, so that the windows under it see the move.
static void zan_test_mouse_to(int x, int y) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
}

// Rests the mouse on the window until the tooltip shows; false when it has not within the time.
// Every move starts the tooltip's delay again, so the mouse moves in and then stays still.
static bool zan_test_tip_shows_over(HWND window, DWORD limit_ms = 3000) {
    HWND tip = zan_win_tip_window();
    SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 10);
    RECT box;
    GetWindowRect(window, &box);
    int x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
    for (DWORD start = GetTickCount(), step = 0; GetTickCount() - start < limit_ms; step++) {
        zan_test_mouse_to(x + (int)(step % 2), y);
        for (DWORD rest = GetTickCount(); GetTickCount() - rest < 250;) {
            zan_test_pump();
            if (IsWindowVisible(tip)) return true;
            Sleep(5);
        }
    }
    return false;
}

static int zan_test_height(HWND window) {
    RECT box;
    GetWindowRect(window, &box);
    return box.bottom - box.top;
}

TEST_F(ZanWinTest, TipWithTwoLinesShowsTwoLinesAndNullHidesIt) {
    ZanElement *button = zan_button_new("Tipped", nullptr);
    ZanElement *dialog = zan_dialog_new(zan_vbox_new(button, nullptr));
    zan_attr_set(dialog, "RASTERSIZE", "200x100");
    zan_attr_set(button, "TIP", "one line");
    ASSERT_EQ(zan_dialog_show(dialog), 0);
    zan_test_pump();
    HWND window = zan_win_window(button);
    HWND tip = zan_win_tip_window();
    EXPECT_EQ(zan_test_window_class(tip), TOOLTIPS_CLASSA);
    EXPECT_EQ(zan_test_tool_count(), 1);
    EXPECT_EQ(zan_test_tip_text(window), "one line");
    EXPECT_EQ(SendMessageA(tip, TTM_GETMAXTIPWIDTH, 0, 0), 3000);
    ASSERT_TRUE(zan_test_tip_shows_over(window));
    int one_line = zan_test_height(tip);

    // A new text replaces the old one on the same tool.
    zan_attr_set(button, "TIP", "first\nsecond");
    EXPECT_EQ(zan_test_tool_count(), 1);
    EXPECT_EQ(zan_test_tip_text(window), "first\r\nsecond");
    zan_win_tip_hide();
    ASSERT_TRUE(zan_test_tip_shows_over(window));
    EXPECT_GT(zan_test_height(tip), one_line + one_line / 3);

    zan_attr_set(button, "TIP", nullptr);
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_EQ(zan_test_tool_count(), 0);
    EXPECT_FALSE(zan_test_tip_shows_over(window, 500));
}

TEST_F(ZanWinTest, TipIsInheritedByControlsAndNotByBoxesOrFrames) {
    ZanElement *text = zan_text_new(nullptr);
    ZanElement *own = zan_button_new("Own", nullptr);
    zan_attr_set(own, "TIP", "own text");
    ZanElement *frame = zan_frame_new(zan_hbox_new(text, own, zan_fill_new(), nullptr));
    ZanElement *box = zan_vbox_new(frame, nullptr);
    zan_attr_set(box, "TIP", "from the box");
    ZanElement *dialog = zan_dialog_new(box);
    ASSERT_EQ(zan_dialog_show(dialog), 0);
    EXPECT_EQ(zan_test_tip_text(zan_win_window(text)), "from the box");
    EXPECT_EQ(zan_test_tip_text(zan_win_window(own)), "own text");
    EXPECT_EQ(zan_test_tip_text(zan_win_window(frame)), "");
    EXPECT_EQ(zan_test_tool_count(), 2);
    // Unmapping takes the tools away with the windows.
    zan_element_destroy(dialog);
    EXPECT_EQ(zan_test_tool_count(), 0);
}

TEST_F(ZanWinTest, ClosingTheToolkitDestroysTheTooltipWindow) {
    HWND tip = zan_win_tip_window();
    ASSERT_TRUE(IsWindow(tip));
    zan_toolkit_close();
    EXPECT_FALSE(IsWindow(tip));
    ASSERT_EQ(zan_toolkit_open(), 0);
    HWND again = zan_win_tip_window();
    EXPECT_TRUE(IsWindow(again));
}
