// Modal pop-ups and the keyboard: disabled dialogs, nesting, default buttons and key callbacks.
#include "tests/zan/win/zan_win_fixture.h"

#include "zan/win/zan_win_modal.h"
#include "zan/win/zan_win_proc.h"

#include <string>
#include <vector>

static std::vector<std::string> zan_test_calls;

static HWND zan_test_hwnd(ZanElement *element) {
    return static_cast<HWND>(element->native_handle);
}

static ZanElement *zan_test_dialog(const char *title, ZanElement *content) {
    ZanElement *dialog = zan_dialog_new(zan_vbox_new(content, nullptr));
    zan_attr_set(dialog, "TITLE", title);
    return dialog;
}

static ZanElement *zan_test_nested;
static int zan_test_open_nested(ZanElement *) {
    zan_element_popup(zan_test_nested, 100, 100);
    zan_test_calls.push_back("nested returned");
    return ZAN_CB_DEFAULT;
}

static int zan_test_close_action(ZanElement *element) {
    zan_test_calls.push_back(std::string("close ") + zan_handle_name_get(element));
    return ZAN_CB_CLOSE;
}

class ZanWinModalTest : public ZanWinTest {
  protected:
    void SetUp() override {
        ZanWinTest::SetUp();
        zan_test_calls.clear();
        zan_function_set("open_nested", zan_callback(zan_test_open_nested));
        zan_function_set("close_action", zan_callback(zan_test_close_action));
        a = zan_test_dialog("A", zan_label_new("a"));
        b = zan_test_dialog("B", zan_label_new("b"));
        c = zan_test_dialog("C", zan_test_named("c_button", zan_button_new("nest", "open_nested")));
        d = zan_test_dialog("D",
                            zan_test_named("d_button", zan_button_new("close", "close_action")));
        zan_test_nested = d;
        zan_dialog_show_at(a, 10, 10);
        zan_dialog_show_at(b, 300, 10);
    }
    ZanElement *a, *b, *c, *d;
};

TEST_F(ZanWinModalTest, NestedPopupsDisableTheOthersAndGiveActivationBack) {
    // Remember the toolkit's last window before the popup, so the end of the test can check that
    // activation goes back to its root window once every modal loop has ended.
    HWND before = zan_win_last_window;
    auto enabled = [](ZanElement *dialog) { return IsWindowEnabled(zan_test_hwnd(dialog)) != 0; };
    // Predicate steps alternate with action steps: wait until C shows, check it, click its button
    // (which pops up D from inside the callback), wait for D, check it, click D's button, then
    // wait until D is gone.
    ZanRobot robot({
        [&] { return IsWindowVisible(zan_test_hwnd(c)); },
        zan_robot_do([&] {
            // A and B were shown without a popup, so C's loop must disable them while C itself
            // stays enabled at the first modal level.
            EXPECT_FALSE(enabled(a));
            EXPECT_FALSE(enabled(b));
            EXPECT_TRUE(enabled(c));
            EXPECT_EQ(zan_win_modal_level, 0);
            zan_test_click_later(zan_handle_get("c_button"));
        }),
        [&] { return d->native_handle && IsWindowVisible(zan_test_hwnd(d)); },
        zan_robot_do([&] {
            // While D is modal, C joins the disabled windows and the level rises by one.
            EXPECT_FALSE(enabled(c));
            EXPECT_FALSE(enabled(a));
            EXPECT_TRUE(enabled(d));
            EXPECT_EQ(zan_win_modal_level, 1);
            zan_test_click_later(zan_handle_get("d_button"));
        }),
        [&] { return !IsWindowVisible(zan_test_hwnd(d)); },
        zan_robot_do([&] {
            // After D closes, C is enabled and active again while A stays disabled, because C's
            // own loop is still running.
            EXPECT_TRUE(enabled(c));
            EXPECT_FALSE(enabled(a));
            EXPECT_EQ(GetActiveWindow(), zan_test_hwnd(c));
            EXPECT_EQ(zan_win_modal_level, 0);
            // A posted close system command ends C's loop without going through any callback.
            PostMessageA(zan_test_hwnd(c), WM_SYSCOMMAND, SC_CLOSE, 0);
        }),
    });
    // The popup blocks until C is closed; the robot steps are expected to have run during that
    // time.
    EXPECT_EQ(zan_element_popup(c, ZAN_POS_CENTER, ZAN_POS_CENTER), 0);
    EXPECT_TRUE(robot.finished());
    // D's close callback logs first, and only after D's popup returns does the nested callback
    // log, so the order proves the nesting.
    EXPECT_EQ(zan_test_calls, (std::vector<std::string>{"close d_button", "nested returned"}));
    EXPECT_FALSE(IsWindowVisible(zan_test_hwnd(c)));
    EXPECT_TRUE(enabled(a));
    EXPECT_TRUE(enabled(b));
    // Once the outermost loop has ended, the level is -1 and no loop is marked active; A and B
    // count as visible again.
    EXPECT_EQ(zan_win_modal_level, -1);
    EXPECT_EQ(zan_win_modal_active, 0);
    EXPECT_EQ(zan_visible_count_get(), 2);
    EXPECT_EQ(GetActiveWindow(), GetAncestor(before, GA_ROOT));
}

// Hiding B, a dialog that is not modal, during C's loop must leave the loop running; the 100 ms
// wait gives the loop time to end wrongly before the check.
TEST_F(ZanWinModalTest, HidingAnotherDialogKeepsTheModalLoopRunning) {
    bool still_running = false;
    ZanRobot robot({
        [&] { return IsWindowVisible(zan_test_hwnd(c)); },
        zan_robot_do([&] { zan_element_hide(b); }),
        zan_robot_wait(100),
        zan_robot_do([&] {
            still_running = zan_win_modal_active && IsWindowVisible(zan_test_hwnd(c));
            EXPECT_EQ(zan_visible_count_get(), 2); // A and C
            PostMessageA(zan_test_hwnd(c), WM_SYSCOMMAND, SC_CLOSE, 0);
        }),
    });
    zan_element_popup(c, ZAN_POS_CENTER, ZAN_POS_CENTER);
    EXPECT_TRUE(still_running);
    // After C closes, only A remains visible, because B was hidden during the loop.
    EXPECT_EQ(zan_visible_count_get(), 1);
    EXPECT_FALSE(IsWindowVisible(zan_test_hwnd(b)));
}

// Hiding the modal dialog itself ends its popup with no callback at all; A and B still count as
// visible afterwards.
TEST_F(ZanWinModalTest, HidingTheModalDialogEndsItsLoop) {
    ZanRobot robot({[&] { return IsWindowVisible(zan_test_hwnd(c)); },
                    zan_robot_do([&] { zan_element_hide(c); })});
    zan_element_popup(c, ZAN_POS_CENTER, ZAN_POS_CENTER);
    EXPECT_TRUE(robot.finished());
    EXPECT_EQ(zan_visible_count_get(), 2);
    EXPECT_EQ(zan_win_modal_level, -1);
}

// One parameter row: the virtual key that is sent, and the name of the button whose close action
// must appear in the log.
struct ZanDefaultCase {
    int key;
    const char *expected; // the button whose ACTION ran
};

class ZanWinDefaultButtons : public ZanWinTest,
                             public ::testing::WithParamInterface<ZanDefaultCase> {};

// Focus goes to the text field, so the key arrives at an editable child and not at a button;
// DEFAULTENTER and DEFAULTESC must route it to the named button, and that button's close action
// ends the popup after exactly one log entry.
TEST_P(ZanWinDefaultButtons, EnterAndEscPressTheirButtons) {
    zan_test_calls.clear();
    zan_function_set("close_action", zan_callback(zan_test_close_action));
    ZanElement *text = zan_text_new(nullptr);
    ZanElement *dialog = zan_dialog_new(
        zan_vbox_new(text, zan_test_named("ok", zan_button_new("OK", "close_action")),
                     zan_test_named("cancel", zan_button_new("Cancel", "close_action")), nullptr));
    zan_attr_set(dialog, "DEFAULTENTER", "ok");
    zan_attr_set(dialog, "DEFAULTESC", "cancel");
    ZanRobot robot({[&] { return dialog->native_handle && IsWindowVisible(zan_test_hwnd(dialog)); },
                    zan_robot_do([&] {
                        SetFocus(zan_test_hwnd(text));
                        zan_test_key(zan_test_hwnd(text), GetParam().key);
                    })});
    zan_element_popup(dialog, ZAN_POS_CENTER, ZAN_POS_CENTER);
    EXPECT_EQ(zan_test_calls,
              std::vector<std::string>{std::string("close ") + GetParam().expected});
}

// Enter is expected to press ok, and Escape to press cancel.
INSTANTIATE_TEST_SUITE_P(Keys, ZanWinDefaultButtons,
                         ::testing::Values(ZanDefaultCase{VK_RETURN, "ok"},
                                           ZanDefaultCase{VK_ESCAPE, "cancel"}));

// DEFAULTENTER names a toggle instead of a button; Enter must run no action, so the log stays
// empty, and the dialog is ended by a posted close command after a 100 ms grace period.
TEST_F(ZanWinTest, EnterNamingAToggleDoesNothing) {
    zan_test_calls.clear();
    ZanElement *toggle = zan_test_named("toggle", zan_toggle_new("t", "close_action"));
    ZanElement *dialog = zan_dialog_new(zan_vbox_new(zan_label_new("x"), toggle, nullptr));
    zan_attr_set(dialog, "DEFAULTENTER", "toggle");
    zan_function_set("close_action", zan_callback(zan_test_close_action));
    ZanRobot robot(
        {[&] { return dialog->native_handle && IsWindowVisible(zan_test_hwnd(dialog)); },
         zan_robot_do([&] { zan_test_key(zan_test_hwnd(dialog), VK_RETURN); }), zan_robot_wait(100),
         zan_robot_do([&] { PostMessageA(zan_test_hwnd(dialog), WM_SYSCOMMAND, SC_CLOSE, 0); })});
    zan_element_popup(dialog, ZAN_POS_CENTER, ZAN_POS_CENTER);
    EXPECT_TRUE(zan_test_calls.empty());
}

// The key state of the thread, changed for one test and put back.
class ZanKeyState {
  public:
    // Copies the thread's whole 256-entry key table, overwrites only the listed keys, and installs
    // the result; in a Windows key table, bit 0x80 of an entry means the key is down and bit 1
    // means a toggle such as caps lock is on.
    explicit ZanKeyState(std::initializer_list<std::pair<int, BYTE>> keys) {
        GetKeyboardState(saved_);
        BYTE state[256];
        memcpy(state, saved_, sizeof state);
        for (const auto &key : keys) state[key.first] = key.second;
        SetKeyboardState(state);
    }
    ~ZanKeyState() { SetKeyboardState(saved_); }

  private:
    BYTE saved_[256];
};

// Each row installs a key state for one loop iteration and names the code expected for a virtual
// key; for example, with caps lock on, '1' must give '!', while caps lock plus shift gives '1'
// again.
TEST(ZanWinKeys, CodesFollowTheModifiers) {
    struct {
        std::initializer_list<std::pair<int, BYTE>> keys;
        int virtual_key, code;
    } cases[] = {
        {{}, 'S', 's'},
        {{{VK_SHIFT, 0x80}}, 'S', 'S'},
        {{{VK_CONTROL, 0x80}}, 'S', 19},
        {{{VK_MENU, 0x80}}, 'S', 287},
        {{{VK_CAPITAL, 1}}, '1', '!'},
        {{{VK_CAPITAL, 1}, {VK_SHIFT, 0x80}}, '1', '1'},
        {{}, VK_F1, 315},
        {{{VK_SHIFT, 0x80}}, VK_RETURN, 270},
        {{}, VK_NUMPAD0, '0'},
        {{}, 209, ';'},
        {{}, 0x7F, 0},
    };
    for (const auto &c : cases) {
        // The state object is destroyed at the end of each iteration, so one row's modifiers never
        // affect the next row.
        ZanKeyState state(c.keys);
        EXPECT_EQ(zan_win_key_code(c.virtual_key), c.code) << c.virtual_key;
    }
    // Key names and codes convert both ways; the expected names are written exactly, including the
    // trailing space in the semicolon name.
    EXPECT_STREQ(zan_key_name(8), "K_cH");
    EXPECT_STREQ(zan_key_name(59), "K_semicolon ");
    EXPECT_EQ(zan_key_code("K_BS"), 8);
    EXPECT_EQ(zan_key_code("K_F12"), 390);
    EXPECT_EQ(zan_key_code("Q"), 81);
    EXPECT_STREQ(zan_key_name(500), "\xf4");
}

// Shared by the key tests: each callback call appends the element name, a colon, the code and a
// space, then returns whatever result the test has chosen.
static std::string zan_test_key_log;
static int zan_test_key_result;
static int zan_test_key_cb(ZanElement *element, int code) {
    zan_test_key_log +=
        std::string(zan_handle_name_get(element)) + ":" + std::to_string(code) + " ";
    return zan_test_key_result;
}

class ZanWinKeyTest : public ZanWinTest {
  protected:
    // The text field sits inside a box, inside a dialog shown without a popup, and it gets focus
    // so that posted keys are aimed at it.
    void SetUp() override {
        ZanWinTest::SetUp();
        zan_test_key_log.clear();
        zan_test_key_result = ZAN_CB_DEFAULT;
        zan_function_set("key", zan_callback(zan_test_key_cb));
        text = zan_test_named("text", zan_text_new(nullptr));
        box = zan_vbox_new(text, nullptr);
        dialog = zan_dialog_new(box);
        zan_dialog_show(dialog);
        SetFocus(zan_test_hwnd(text));
    }
    // Types the key through the toolkit's loop.
    void type(int virtual_key) {
        zan_test_key(zan_test_hwnd(text), virtual_key);
        while (zan_win_loop_step(1) == 1) {
        }
    }
    ZanElement *text, *box, *dialog;
};

TEST_F(ZanWinKeyTest, KeyCallbacksWalkUpWhileTheyPass) {
    // K_ANY is set only on the dialog; with ZAN_CB_PASS the test expects one call for each of the
    // three levels, each reporting the focused text element, and the key still reaches the field
    // as lowercase 'a' (97).
    zan_attr_set(dialog, "K_ANY", "key");
    zan_test_key_result = ZAN_CB_PASS;
    type('A');
    // Inherited by the text and the box: called once per level, always for the text.
    EXPECT_EQ(zan_test_key_log, "text:97 text:97 text:97 ");
    EXPECT_STREQ(zan_attr_get(text, "VALUE"), "a");
}

TEST_F(ZanWinKeyTest, NamedKeyCallbackWinsAndCanSwallowTheKey) {
    // The box has a callback for 'b' and the text has one for Enter under its control name;
    // ZAN_CB_REFUSE swallows both keys, so 98 and 13 are logged but only the unhandled 'c' ends up
    // in VALUE.
    zan_attr_set(box, "K_b", "key");
    zan_attr_set(text, "K_cM", "key");
    zan_test_key_result = ZAN_CB_REFUSE;
    type('B');
    type(VK_RETURN);
    type('C');
    EXPECT_EQ(zan_test_key_log, "text:98 text:13 ");
    EXPECT_STREQ(zan_attr_get(text, "VALUE"), "c");
}

// A character message posted with no key-down before it must still reach the semicolon callback,
// with code 59.
TEST_F(ZanWinKeyTest, CharactersReachTheirCallbacks) {
    zan_attr_set(text, "K_semicolon ", "key");
    PostMessageA(zan_test_hwnd(text), WM_CHAR, ';', 1);
    while (zan_win_loop_step(1) == 1) {
    }
    EXPECT_EQ(zan_test_key_log, "text:59 ");
}

// A callback that returns ZAN_CB_CLOSE for any key hides the dialog, which was not modal, leaving
// no visible dialog.
TEST_F(ZanWinKeyTest, ClosingKeyCallbackClosesTheDialog) {
    zan_attr_set(text, "K_ANY", "key");
    zan_test_key_result = ZAN_CB_CLOSE;
    type(VK_F2);
    EXPECT_FALSE(IsWindowVisible(zan_test_hwnd(dialog)));
    EXPECT_EQ(zan_visible_count_get(), 0);
}

TEST_F(ZanWinKeyTest, ControlLetterIsNamedWithTheControlPrefix) {
    zan_attr_set(text, "K_cS", "key");
    // Control is marked as down in the thread state, so 'S' must arrive as code 19 at the callback
    // named with the control prefix.
    ZanKeyState state({{VK_CONTROL, 0x80}});
    zan_test_key(zan_test_hwnd(text), 'S');
    // The posted messages carry no key state: the hook reads the thread's, set above.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    EXPECT_EQ(zan_test_key_log, "text:19 ");
}
