// The message loop, the idle function, showing and hiding dialogs and their positions.
#include "tests/zan/win/zan_win_fixture.h"

#include "zan/win/zan_win_modal.h"

// Builds an unmapped dialog whose only content is a label showing the title, with the same text as
// its TITLE attribute. A dialog from here that is never shown has no visible state, so hiding it
// fails.
static ZanElement *zan_test_small_dialog(const char *title) {
    ZanElement *dialog = zan_dialog_new(zan_vbox_new(zan_label_new(title), nullptr));
    zan_attr_set(dialog, "TITLE", title);
    return dialog;
}

// These counters are shared by the idle functions below. Each test resets the call count before it
// installs one, because earlier pumping or steps also call the idle function.
static int zan_test_idle_calls, zan_test_idle_close_at;

// Counts every call and returns ZAN_CB_CLOSE only on the call whose number equals
// zan_test_idle_close_at, which ends the loop. With the mark at 25, the loop makes exactly 25
// calls.
static int zan_test_idle() {
    zan_test_idle_calls++;
    if (zan_test_idle_calls == zan_test_idle_close_at) return ZAN_CB_CLOSE;
    return ZAN_CB_DEFAULT;
}

// On its third call this idle function removes itself by clearing "zan-idle". The loop then stops
// calling it, so the count stays at 3 while the loop waits for messages.
static int zan_test_idle_removing() {
    if (++zan_test_idle_calls == 3) zan_function_set("zan-idle", nullptr);
    return ZAN_CB_DEFAULT;
}

TEST_F(ZanWinTest, LoopWithoutShownDialogReturnsAtOnce) {
    DWORD start = GetTickCount();
    EXPECT_EQ(zan_loop_run(), 0);
    // A loop that waited for a message would never end; the bound only has to hold under load.
    EXPECT_LT(GetTickCount() - start, 10000u);
    // With nothing shown, a single poll reports ZAN_CB_CLOSE instead of waiting.
    EXPECT_EQ(zan_loop_poll(), ZAN_CB_CLOSE);
}

TEST_F(ZanWinTest, LockLoopRunsUntilTheQuitMessage) {
    // LOCKLOOP keeps zan_loop_run going even though no dialog is shown. The robot posts the quit
    // message after 150 ms, and quit_posted proves the loop ended on that message and did not
    // return early. The global is cleared afterwards so later tests do not inherit it.
    zan_global_set("LOCKLOOP", "YES");
    bool quit_posted = false;
    ZanRobot robot({zan_robot_wait(150), zan_robot_do([&] {
                        quit_posted = true;
                        PostQuitMessage(0);
                    })});
    zan_loop_run();
    EXPECT_TRUE(quit_posted);
    zan_global_set("LOCKLOOP", nullptr);
}

TEST_F(ZanWinTest, IdleFunctionEndsTheLoopOnItsNthCall) {
    zan_dialog_show(zan_test_small_dialog("idle"));
    zan_test_idle_calls = 0;
    zan_test_idle_close_at = 25;
    zan_function_set("zan-idle", zan_test_idle);
    zan_test_pump();
    EXPECT_EQ(zan_win_loop_step(1), 3);
    // The count is reset after the pump and the single step, so the 25 checked below come from
    // zan_loop_run alone.
    zan_test_idle_calls = 0;
    zan_loop_run();
    EXPECT_EQ(zan_test_idle_calls, 25);
    zan_function_set("zan-idle", nullptr);
}

TEST_F(ZanWinTest, LoopBlocksOnceTheIdleFunctionIsRemoved) {
    ZanElement *dialog = zan_test_small_dialog("blocking");
    zan_dialog_show(dialog);
    zan_test_idle_calls = 0;
    zan_function_set("zan-idle", zan_test_idle_removing);
    int calls_while_waiting = -1;
    // After 200 ms the robot records the count while the loop is blocked, then hides the only
    // dialog. Hiding it leaves no visible dialog, which ends the loop.
    ZanRobot robot({zan_robot_wait(200), zan_robot_do([&] {
                        calls_while_waiting = zan_test_idle_calls;
                        zan_element_hide(dialog);
                    })});
    zan_loop_run();
    EXPECT_EQ(calls_while_waiting, 3);
    EXPECT_EQ(zan_test_idle_calls, 3);
    // Without an idle function a step that may not wait does nothing.
    zan_dialog_show(dialog);
    EXPECT_EQ(zan_messages_drain(), 0);
    EXPECT_EQ(zan_loop_poll(), ZAN_CB_DEFAULT);
}

TEST_F(ZanWinTest, ShowingTwiceCountsOnceAndHidingTwiceCountsOutOnce) {
    ZanElement *dialog = zan_test_small_dialog("counted");
    // Showing a dialog that is already visible succeeds without counting it again, and hiding
    // works the same way. Null elements, and a dialog that was never mapped, make show, hide,
    // popup and map return 1.
    EXPECT_EQ(zan_dialog_show(dialog), 0);
    EXPECT_EQ(zan_dialog_show(dialog), 0);
    EXPECT_EQ(zan_visible_count_get(), 1);
    EXPECT_TRUE(IsWindowVisible(static_cast<HWND>(dialog->native_handle)));
    EXPECT_EQ(zan_element_hide(dialog), 0);
    EXPECT_EQ(zan_element_hide(dialog), 0);
    EXPECT_EQ(zan_visible_count_get(), 0);
    EXPECT_FALSE(IsWindowVisible(static_cast<HWND>(dialog->native_handle)));
    EXPECT_EQ(zan_dialog_show(nullptr), 1);
    EXPECT_EQ(zan_element_hide(nullptr), 1);
    EXPECT_EQ(zan_element_hide(zan_test_small_dialog("unmapped")), 1);
    EXPECT_EQ(zan_element_popup(nullptr, 0, 0), 1);
    EXPECT_EQ(zan_element_map(nullptr), 1);
}

TEST_F(ZanWinTest, PositionCodesResolveAgainstTheScreen) {
    RECT screen;
    GetWindowRect(GetDesktopWindow(), &screen);
    // The desktop's right and bottom edges are taken as the screen size. With a 1920x1080 screen
    // and a 200x100 window, CENTER resolves to (860, 490), END to (1720, 980), and a plain number
    // such as 37 stays unchanged.
    int width = screen.right, height = screen.bottom;
    struct {
        int code, x, y;
    } cases[] = {{ZAN_POS_CENTER, (width - 200) / 2, (height - 100) / 2},
                 {ZAN_POS_START, 0, 0},
                 {ZAN_POS_END, width - 200, height - 100},
                 {37, 37, 37}};
    for (const auto &c : cases) {
        int x = c.code, y = c.code;
        zan_position_resolve(&x, &y, 200, 100);
        EXPECT_EQ(x, c.x) << c.code;
        EXPECT_EQ(y, c.y) << c.code;
    }
    POINT cursor;
    GetCursorPos(&cursor);
    // MOUSE resolves to the cursor position itself, with no offset for the window size.
    int x = ZAN_POS_MOUSE, y = ZAN_POS_MOUSE;
    zan_position_resolve(&x, &y, 200, 100);
    EXPECT_EQ(x, cursor.x);
    EXPECT_EQ(y, cursor.y);
}

TEST_F(ZanWinTest, DialogIsShownAtItsPositionWithItsLayoutSize) {
    ZanElement *dialog = zan_test_small_dialog("placed");
    // RASTERSIZE sets the client area, while zan_dialog_show_at places the outer frame's top-left
    // corner. So the client is 300x120, the frame starts at (40, 50), and both values read back as
    // attributes.
    zan_attr_set(dialog, "RASTERSIZE", "300x120");
    ASSERT_EQ(zan_dialog_show_at(dialog, 40, 50), 0);
    HWND window = static_cast<HWND>(dialog->native_handle);
    RECT client, frame;
    GetClientRect(window, &client);
    GetWindowRect(window, &frame);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 120);
    EXPECT_EQ(frame.left, 40);
    EXPECT_EQ(frame.top, 50);
    EXPECT_STREQ(zan_attr_get(dialog, "X"), "40");
    EXPECT_STREQ(zan_attr_get(dialog, "RASTERSIZE"), "300x120");
}

TEST_F(ZanWinTest, MaximizedPlacementIsShownOnceAndReadsNormal) {
    ZanElement *dialog = zan_test_small_dialog("maximized");
    // A MAXIMIZED placement zooms the window when it is shown. Afterwards PLACEMENT reads back as
    // NORMAL and X as "0".
    zan_attr_set(dialog, "PLACEMENT", "MAXIMIZED");
    zan_dialog_show(dialog);
    EXPECT_TRUE(IsZoomed(static_cast<HWND>(dialog->native_handle)));
    EXPECT_STREQ(zan_attr_get(dialog, "PLACEMENT"), "NORMAL");
    EXPECT_STREQ(zan_attr_get(dialog, "X"), "0");
}

// Refuses state 0 by returning ZAN_CB_CLOSE and accepts every other state.
static int zan_test_refuse_show(ZanElement *, int state) {
    return state == 0 ? ZAN_CB_CLOSE : ZAN_CB_DEFAULT;
}

TEST_F(ZanWinTest, ShowCallbackClosingKeepsTheDialogHidden) {
    ZanElement *dialog = zan_test_small_dialog("refused");
    zan_function_set("refuse_show", zan_callback(zan_test_refuse_show));
    zan_attr_set(dialog, "SHOW_CB", "refuse_show");
    // When the show callback refuses, show returns 1, the window stays hidden and the visible
    // count stays at 0. A popup fails the same way and leaves the modal level at -1 with no modal
    // loop active.
    EXPECT_EQ(zan_dialog_show(dialog), 1);
    EXPECT_FALSE(IsWindowVisible(static_cast<HWND>(dialog->native_handle)));
    EXPECT_EQ(zan_visible_count_get(), 0);
    EXPECT_EQ(zan_element_popup(dialog, ZAN_POS_CENTER, ZAN_POS_CENTER), 1);
    EXPECT_EQ(zan_win_modal_level, -1);
    EXPECT_EQ(zan_win_modal_active, 0);
}
