// Window procedures: native events reach the elements' callbacks, whose results are honoured.
#include "tests/zan/win/zan_win_fixture.h"

#include "zan/win/zan_win_proc.h"

#include <shlobj.h>

#include <string>
#include <vector>

// What the callbacks saw, in order.
static std::vector<std::string> zan_test_calls;
// The value zan_test_action hands back to the toolkit; SetUp resets it, so a test that asks for
// ZAN_CB_CLOSE does not carry that into the next test.
static int zan_test_result = ZAN_CB_DEFAULT;

// Falls back to "?" for an element with no handle name, so the recorded call string can still be
// built.
static std::string zan_test_name(ZanElement *element) {
    const char *name = zan_handle_name_get(element);
    return name ? name : "?";
}

// Records "action <name>" and returns whatever the current test put in zan_test_result.
static int zan_test_action(ZanElement *element) {
    zan_test_calls.push_back("action " + zan_test_name(element));
    return zan_test_result;
}

// Records "<name> <state>", e.g. "radio_a 0" for the toggle that was left and "radio_b 1" for the
// one chosen.
static int zan_test_state_action(ZanElement *element, int state) {
    zan_test_calls.push_back(zan_test_name(element) + " " + std::to_string(state));
    return ZAN_CB_DEFAULT;
}

// Records text, item and state; the item number is one-based, so selecting index 1 of the list is
// expected as "second item 2 1".
static int zan_test_list_action(ZanElement *, const char *text, int item, int state) {
    zan_test_calls.push_back(std::string(text ? text : "") + " " + std::to_string(item) + " " +
                             std::to_string(state));
    return ZAN_CB_DEFAULT;
}

class ZanWinProcTest : public ZanWinTest {
  protected:
    // The callbacks are registered before the dialog is built, under the names the every-type
    // dialog refers to; radio toggles and menu items share the state callback.
    void SetUp() override {
        ZanWinTest::SetUp();
        zan_test_calls.clear();
        zan_test_result = ZAN_CB_DEFAULT;
        zan_function_set("button_action", zan_callback(zan_test_action));
        zan_function_set("radio_action", zan_callback(zan_test_state_action));
        zan_function_set("item_action", zan_callback(zan_test_state_action));
        zan_function_set("list_action", zan_callback(zan_test_list_action));
        dialog = zan_test_every_type_dialog();
        ASSERT_EQ(zan_dialog_show(dialog), 0);
    }
    // Looks an element up by handle name; w then assumes the element is mapped, since it reads
    // native_handle.
    static ZanElement *e(const char *name) { return zan_handle_get(name); }
    static HWND w(const char *name) { return static_cast<HWND>(e(name)->native_handle); }
    HWND dialog_window() const { return static_cast<HWND>(dialog->native_handle); }
    // The notification a control sends its dialog.
    void notify(const char *name, int code) {
        // Built like a control's own notification: the control ID in the low word, the code in the
        // high word, and the control window in lParam.
        SendMessageA(dialog_window(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(w(name)), code),
                     (LPARAM)w(name));
    }
    ZanElement *dialog = nullptr;
};

// The robot's single step clicks on the first timer tick inside zan_loop_run; the close result
// ends the loop, which returns.
TEST_F(ZanWinProcTest, ButtonClosingLeavesTheLoopAndHidesItsDialog) {
    zan_test_result = ZAN_CB_CLOSE;
    ZanRobot robot({zan_robot_do([&] { zan_test_click(e("button")); })});
    zan_loop_run();
    EXPECT_TRUE(robot.finished());
    EXPECT_EQ(zan_test_calls, std::vector<std::string>{"action button"});
    // The dialog's window is hidden directly: it stays counted.
    EXPECT_FALSE(IsWindowVisible(dialog_window()));
    EXPECT_EQ(zan_visible_count_get(), 1);
}

static int zan_test_close_result;
static int zan_test_close(ZanElement *) {
    zan_test_calls.push_back("close");
    return zan_test_close_result;
}

// A refusing close callback keeps the dialog up and counted; a default answer hides it and brings
// the count to 0, so the callback runs once per SC_CLOSE.
TEST_F(ZanWinProcTest, CloseCallbackRefusesOrLetsTheDialogClose) {
    zan_function_set("close", zan_callback(zan_test_close));
    zan_attr_set(dialog, "CLOSE_CB", "close");
    zan_test_close_result = ZAN_CB_REFUSE;
    SendMessageA(dialog_window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindowVisible(dialog_window()));
    EXPECT_EQ(zan_visible_count_get(), 1);
    zan_test_close_result = ZAN_CB_DEFAULT;
    SendMessageA(dialog_window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindowVisible(dialog_window()));
    EXPECT_EQ(zan_visible_count_get(), 0);
    EXPECT_EQ(zan_test_calls.size(), 2u);
}

// The click itself unchecks radio_a, and its callback is reported before the callback for the
// newly checked radio_b.
TEST_F(ZanWinProcTest, RadioReportsTheToggleLeftBeforeTheOneChosen) {
    zan_test_click(e("radio_b"));
    EXPECT_EQ(zan_test_calls, (std::vector<std::string>{"radio_a 0", "radio_b 1"}));
    // WIN_LASTTOGGLE holds the element pointer itself, so it is compared as a pointer and not as
    // text.
    EXPECT_EQ(zan_env_get(e("radio"), "WIN_LASTTOGGLE"),
              reinterpret_cast<const char *>(e("radio_b")));
    EXPECT_EQ(SendMessageA(w("radio_a"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(ZanWinProcTest, SingleChoiceListReportsTheItemLeftThenTheItemChosen) {
    // The list starts with no selection, so this first change reports only the chosen item, with
    // no item reported as left.
    SendMessageA(w("list"), LB_SETCURSEL, 1, 0);
    notify("list", LBN_SELCHANGE);
    EXPECT_EQ(zan_test_calls, std::vector<std::string>{"second item 2 1"});
    zan_test_calls.clear();
    // Moving from index 1 to index 2 reports the item left (state 0) before the item chosen (state
    // 1).
    SendMessageA(w("list"), LB_SETCURSEL, 2, 0);
    notify("list", LBN_SELCHANGE);
    EXPECT_EQ(zan_test_calls, (std::vector<std::string>{"second item 2 0", "third 3 1"}));
}

// Uses the base fixture so that the dialog holds only a multiple-choice list.
TEST_F(ZanWinTest, MultipleChoiceListReportsEachChangedItemInOrder) {
    zan_test_calls.clear();
    zan_function_set("list_action", zan_callback(zan_test_list_action));
    ZanElement *list = zan_list_new("list_action");
    zan_attr_set(list, "MULTIPLE", "YES");
    for (const char *name : {"1", "2", "3"}) zan_attr_set(list, name, name);
    ZanElement *dialog = zan_dialog_new(list);
    zan_dialog_show(dialog);
    HWND window = static_cast<HWND>(list->native_handle);
    auto select_only = [&](int item) {
        // An index of -1 makes LB_SETSEL apply to every item, so this clears all selections before
        // the single item is selected.
        SendMessageA(window, LB_SETSEL, FALSE, -1);
        SendMessageA(window, LB_SETSEL, TRUE, item);
        SendMessageA(static_cast<HWND>(dialog->native_handle), WM_COMMAND,
                     MAKEWPARAM(GetDlgCtrlID(window), LBN_SELCHANGE), (LPARAM)window);
    };
    select_only(0);
    EXPECT_EQ(zan_test_calls, std::vector<std::string>{"1 1 1"});
    zan_test_calls.clear();
    select_only(1);
    // Index 0 deselected and index 1 selected yield two calls, in item order.
    EXPECT_EQ(zan_test_calls, (std::vector<std::string>{"1 1 0", "2 2 1"}));
}

TEST_F(ZanWinProcTest, MenuCommandReportsTheItemsCheckState) {
    // The callback reads the item's check state when the command arrives, so checking and
    // unchecking between the commands changes the reported state from 1 to 0.
    CheckMenuItem(static_cast<HMENU>(e("item_a")->native_handle), 11, MF_BYCOMMAND | MF_CHECKED);
    // An lParam of 0 with a notification code of 0 is how Win32 marks a WM_COMMAND as coming from
    // a menu.
    SendMessageA(dialog_window(), WM_COMMAND, MAKEWPARAM(11, 0), 0);
    CheckMenuItem(static_cast<HMENU>(e("item_a")->native_handle), 11, MF_BYCOMMAND | MF_UNCHECKED);
    SendMessageA(dialog_window(), WM_COMMAND, MAKEWPARAM(11, 0), 0);
    EXPECT_EQ(zan_test_calls, (std::vector<std::string>{"item_a 1", "item_a 0"}));
}

static std::string zan_test_status;
// The button arrives as a character code, so it is recorded as that character: '1' for the left
// button and '3' for the right one.
static int zan_test_button(ZanElement *, int button, int pressed, int x, int y, char *status) {
    zan_test_calls.push_back(std::string(1, (char)button) + " " + std::to_string(pressed) + " " +
                             std::to_string(x) + "," + std::to_string(y));
    zan_test_status = status;
    return ZAN_CB_DEFAULT;
}

static float zan_test_turn;
static int zan_test_wheel(ZanElement *, float turn, int, int, char *) {
    zan_test_turn = turn;
    return ZAN_CB_DEFAULT;
}

// During a paint, HDC_WMPAINT carries a pointer to the paint DC; x and y are joined without a
// separator, so (0, 0) reads "00".
static int zan_test_paint(ZanElement *canvas, double x, double y) {
    HDC *dc = zan_pointer_attr<HDC *>(zan_attr_get(canvas, "HDC_WMPAINT"));
    zan_test_calls.push_back(std::string("paint ") + (dc && *dc ? "with dc " : "") +
                             std::to_string((int)x) + std::to_string((int)y));
    return ZAN_CB_DEFAULT;
}

static int zan_test_resize(ZanElement *, int width, int height) {
    zan_test_calls.push_back("resize " + std::to_string(width) + "x" + std::to_string(height));
    return ZAN_CB_DEFAULT;
}

TEST_F(ZanWinProcTest, CanvasReportsMouseButtonsWheelPaintAndSize) {
    ZanElement *canvas = e("canvas");
    zan_function_set("mouse", zan_callback(zan_test_button));
    zan_function_set("wheel", zan_callback(zan_test_wheel));
    zan_function_set("paint", zan_callback(zan_test_paint));
    zan_function_set("resize", zan_callback(zan_test_resize));
    zan_attr_set(canvas, "BUTTON_CB", "mouse");
    zan_attr_set(canvas, "WHEEL_CB", "wheel");
    zan_attr_set(canvas, "ACTION", "paint");
    zan_attr_set(canvas, "RESIZE_CB", "resize");

    // A left double click with Shift held is reported as pressed, at (5, 7), with a status holding
    // S, 1 and D, and it captures the mouse.
    SendMessageA(w("canvas"), WM_LBUTTONDBLCLK, MK_LBUTTON | MK_SHIFT, MAKELPARAM(5, 7));
    EXPECT_EQ(zan_test_status, "S 1  D");
    EXPECT_EQ(zan_win_mouse_captured, 1);
    // Releasing a button reports pressed 0, leaves only the button digit in the status and
    // releases the capture.
    SendMessageA(w("canvas"), WM_RBUTTONUP, 0, MAKELPARAM(-2, 3));
    EXPECT_EQ(zan_test_status, "    3");
    EXPECT_EQ(zan_win_mouse_captured, 0);
    EXPECT_EQ(zan_test_calls, (std::vector<std::string>{"1 1 5,7", "3 0 -2,3"}));
    EXPECT_EQ(GetFocus(), w("canvas"));

    // The wheel delta sits in the high word of wParam; one notch of 120 becomes a turn of 1.0, and
    // -120 becomes -1.0.
    SendMessageA(w("canvas"), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_FLOAT_EQ(zan_test_turn, 1.0f);
    SendMessageA(w("canvas"), WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
    EXPECT_FLOAT_EQ(zan_test_turn, -1.0f);

    zan_test_calls.clear();
    // UpdateWindow delivers WM_PAINT at once, and MoveWindow sends the size change at once, so
    // both calls are recorded before the checks.
    InvalidateRect(w("canvas"), nullptr, TRUE);
    UpdateWindow(w("canvas"));
    MoveWindow(w("canvas"), 0, 0, 50, 40, TRUE);
    RECT client;
    GetClientRect(w("canvas"), &client);
    EXPECT_EQ(zan_test_calls[0], "paint with dc 00");
    // Compared with the client size rather than 50x40, because the canvas's border can make the
    // client area smaller than the window.
    EXPECT_EQ(zan_test_calls[1],
              "resize " + std::to_string(client.right) + "x" + std::to_string(client.bottom));
    // The DC pointer is removed once painting ends, so no callback can reach a stale DC
    // afterwards.
    EXPECT_EQ(zan_attr_get(canvas, "HDC_WMPAINT"), nullptr);
}

static int zan_test_drop_result;
// left counts the files still to come: 2, 1 and 0 for three files.
static int zan_test_drop(ZanElement *, const char *name, int left, int x, int y) {
    zan_test_calls.push_back(std::string(name) + " " + std::to_string(left) + " " +
                             std::to_string(x) + "," + std::to_string(y));
    return zan_test_drop_result;
}

// A drop of three files at (4, 6), as the shell hands it over.
static HDROP zan_test_drop_handle() {
    // sizeof includes the literal's own terminating NUL, so the list ends in the double NUL that
    // DROPFILES needs.
    const char files[] = "a.txt\0b.txt\0c.txt\0";
    HGLOBAL memory =
        GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + sizeof files + 1);
    auto *drop = static_cast<DROPFILES *>(GlobalLock(memory));
    // pFiles is the offset from the start of the block to the list, which directly follows the
    // header.
    drop->pFiles = sizeof(DROPFILES);
    drop->pt = {4, 6};
    memcpy(drop + 1, files, sizeof files);
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

TEST_F(ZanWinProcTest, DroppedFilesAreReportedWhileTheCallbackAsksForMore) {
    zan_function_set("drop", zan_callback(zan_test_drop));
    zan_attr_set(dialog, "DROPFILES_CB", "drop");
    zan_test_drop_result = ZAN_CB_DEFAULT;
    SendMessageA(dialog_window(), WM_DROPFILES, (WPARAM)zan_test_drop_handle(), 0);
    EXPECT_EQ(zan_test_calls,
              (std::vector<std::string>{"a.txt 2 4,6", "b.txt 1 4,6", "c.txt 0 4,6"}));
    zan_test_calls.clear();
    // A refusing answer after the first file stops the remaining two from being reported.
    zan_test_drop_result = ZAN_CB_REFUSE;
    SendMessageA(dialog_window(), WM_DROPFILES, (WPARAM)zan_test_drop_handle(), 0);
    EXPECT_EQ(zan_test_calls, std::vector<std::string>{"a.txt 2 4,6"});
}

TEST_F(ZanWinProcTest, ResizingTheDialogLaysItOutAgain) {
    RECT frame;
    GetWindowRect(dialog_window(), &frame);
    // Grows the frame by 80x50 while keeping its position and Z order, which sends the size change
    // that triggers a new layout.
    SetWindowPos(dialog_window(), nullptr, 0, 0, frame.right - frame.left + 80,
                 frame.bottom - frame.top + 50, SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    GetClientRect(dialog_window(), &client);
    char size[32];
    snprintf(size, sizeof size, "%dx%d", (int)client.right, (int)client.bottom);
    // RASTERSIZE is stored as "WxH" of the new client size, and the dialog and its only child both
    // take that full size.
    EXPECT_STREQ(static_cast<const char *>(zan_dict_get(dialog->attributes, "RASTERSIZE")), size);
    EXPECT_EQ(dialog->current_w, client.right);
    EXPECT_EQ(dialog->current_h, client.bottom);
    EXPECT_EQ(dialog->first_child->current_w, client.right);
    EXPECT_EQ(dialog->first_child->current_h, client.bottom);
}

static int zan_test_focus(ZanElement *element) {
    zan_test_calls.push_back("focus " + zan_test_name(element));
    return ZAN_CB_DEFAULT;
}

TEST_F(ZanWinProcTest, FocusCallbacksKeepTheLastFocusedElementAlive) {
    zan_function_set("focus", zan_callback(zan_test_focus));
    // Only the text element has the focus callback, so focusing another element records nothing.
    zan_attr_set(e("text"), "GETFOCUS_CB", "focus");
    SetFocus(w("text"));
    EXPECT_EQ(zan_test_calls, std::vector<std::string>{"focus text"});
    // The dialog's LASTFOCUS_ZANWIN stores the element pointer, so it is compared as a pointer.
    EXPECT_EQ(zan_env_get(dialog, "LASTFOCUS_ZANWIN"), reinterpret_cast<const char *>(e("text")));
    EXPECT_EQ(zan_focus_get(), e("text"));
    // Freeing the element must not leave the dialog pointing at it.
    zan_element_destroy(e("text"));
    EXPECT_EQ(zan_dict_get(dialog->attributes, "LASTFOCUS_ZANWIN"), nullptr);
    SetFocus(dialog_window());
    // With the text element gone, the test expects zan_focus_set(nullptr) to return the dialog.
    EXPECT_EQ(zan_focus_set(nullptr), dialog);
}

// Records button, pressed and doubled as three digits, e.g. "101" for a left double click.
static int zan_test_tray(ZanElement *, int button, int pressed, int doubled) {
    zan_test_calls.push_back(std::to_string(button) + std::to_string(pressed) +
                             std::to_string(doubled));
    return ZAN_CB_DEFAULT;
}

TEST_F(ZanWinProcTest, NotificationAreaClicksNameTheirButton) {
    zan_function_set("tray", zan_callback(zan_test_tray));
    zan_attr_set(dialog, "TRAYCLICK_CB", "tray");
    for (UINT message : {WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_MBUTTONUP, WM_MOUSEMOVE})
        SendMessageA(dialog_window(), 1126, 1000, message);
    EXPECT_EQ(zan_test_calls, (std::vector<std::string>{"101", "310", "200"}));
}
