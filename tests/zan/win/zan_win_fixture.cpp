/*
 * Supplies the shared fixture and helpers for the Windows driver's tests. Each test opens the
 * toolkit in SetUp, and TearDown tears every dialog down, drains the thread's queue and zeroes the
 * visible count. A robot keeps its steps in one static state, so only one robot can be active at a
 * time. A thread timer calls tick every 20 ms whenever a message loop dispatches, and tick runs
 * the current step until it answers true. The remaining helpers find thread windows, pump
 * messages, send clicks and keys, build the every-type dialog and grab screenshots.
 */
#include "tests/zan/win/zan_win_fixture.h"

#include <stdio.h>

void ZanWinTest::SetUp() {
    ASSERT_EQ(zan_toolkit_open(), 0);
}

void ZanWinTest::TearDown() {
    // The dialogs are collected before any is destroyed, so the list is not changed while
    // zan_dialog_list_next walks it.
    std::vector<ZanElement *> dialogs;
    for (ZanElement *dialog = zan_dialog_list_first(); dialog; dialog = zan_dialog_list_next())
        dialogs.push_back(dialog);
    for (ZanElement *dialog : dialogs) {
        zan_element_hide(dialog);
        zan_element_destroy(dialog);
    }
    zan_toolkit_close();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    // A dialog that a callback closed stays counted; the next test starts from none.
    while (zan_visible_count_get() > 0) zan_visible_count_down();
}

// One static state serves every robot; each new robot resets it, so two robots alive at once would
// share the same steps and timer.
struct ZanRobotState {
    std::vector<ZanRobot::Step> steps;
    size_t current = 0;
    DWORD deadline = 0;
    UINT_PTR timer = 0;
};
static ZanRobotState zan_robot;

ZanRobot::ZanRobot(std::vector<Step> steps, int limit_ms) {
    zan_robot = ZanRobotState{};
    zan_robot.steps = std::move(steps);
    zan_robot.deadline = GetTickCount() + limit_ms;
    // A thread timer (no window) fires only while some loop on this thread dispatches messages,
    // such as zan_loop_run or zan_test_pump.
    zan_robot.timer = SetTimer(nullptr, 0, 20, tick);
}

ZanRobot::~ZanRobot() {
    // Stops the ticks even when the robot did not finish, so a later loop does not run steps that
    // belong to a finished test.
    if (zan_robot.timer) KillTimer(nullptr, zan_robot.timer);
    zan_robot.timer = 0;
}

bool ZanRobot::finished() const {
    return zan_robot.current >= zan_robot.steps.size();
}

void CALLBACK ZanRobot::tick(HWND, UINT, UINT_PTR, DWORD) {
    if (zan_robot.current >= zan_robot.steps.size()) return;
    // A signed difference survives GetTickCount wrapping: with a deadline of 0xFFFFFF00 and a tick
    // count of 0x10, the difference is 0x110, which is past the deadline.
    if ((LONG)(GetTickCount() - zan_robot.deadline) > 0) {
        ADD_FAILURE() << "robot stuck at step " << zan_robot.current;
        // System dialogs run loops of their own, which a quit message does not end.
        if (HWND system_dialog = zan_test_thread_window("#32770"))
            PostMessageA(system_dialog, WM_COMMAND, IDCANCEL, 0);
        // The function returns before running any step, so each later tick posts another quit
        // until the timer is killed.
        PostQuitMessage(0);
        return;
    }
    // A step may run a nested loop: it must not be entered again from inside.
    static bool running;
    if (running) return;
    running = true;
    // A step that answers false stays current and is retried on the next tick.
    if (zan_robot.steps[zan_robot.current]()) zan_robot.current++;
    running = false;
}

ZanRobot::Step zan_robot_do(std::function<void()> action) {
    return [action] {
        action();
        return true;
    };
}

ZanRobot::Step zan_robot_wait(int ms) {
    // Shared so that copies of the std::function keep the same start time; the wait starts when
    // the step is first run, not when it is built.
    auto until = std::make_shared<DWORD>(0);
    return [until, ms] {
        if (!*until) *until = GetTickCount() + ms;
        return (LONG)(GetTickCount() - *until) >= 0;
    };
}

struct ZanWindowSearch {
    const char *window_class;
    HWND found;
};

static BOOL CALLBACK zan_test_window_visit(HWND window, LPARAM data) {
    auto *search = reinterpret_cast<ZanWindowSearch *>(data);
    // EnumThreadWindows visits only this thread's top-level windows; returning FALSE stops the
    // walk at the first visible match.
    if (IsWindowVisible(window) && zan_test_window_class(window) == search->window_class) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND zan_test_thread_window(const char *window_class) {
    ZanWindowSearch search = {window_class, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), zan_test_window_visit, (LPARAM)&search);
    return search.found;
}

void zan_test_pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

std::string zan_test_window_class(HWND window) {
    // The zeroed buffer gives an empty name if GetClassNameA fails; longer names are cut to 255
    // characters.
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

ZanElement *zan_test_named(const char *name, ZanElement *element) {
    // Returns the element, so naming can be nested inside the constructors that build the dialog.
    zan_handle_set(name, element);
    return element;
}

void zan_test_click(ZanElement *element) {
    HWND window = static_cast<HWND>(element->native_handle);
    // SendMessage runs the click and its callbacks before returning, so a test can check results
    // right after.
    SendMessageA(window, BM_CLICK, 0, 0);
}

void zan_test_key(HWND window, int virtual_key) {
    // The key-up lParam sets the previous-state and transition bits along with a repeat count of
    // 1, as a real release does.
    PostMessageA(window, WM_KEYDOWN, virtual_key, 1);
    PostMessageA(window, WM_KEYUP, virtual_key, 0xC0000001);
}

ZanElement *zan_test_every_type_dialog() {
    // Only "list" gets a callback; the three lists share the same three items, and VALUE sets the
    // dropdown's selection.
    ZanElement *list = zan_test_named("list", zan_list_new("list_action"));
    ZanElement *dropdown = zan_test_named("dropdown", zan_list_new(nullptr));
    ZanElement *editbox = zan_test_named("editbox", zan_list_new(nullptr));
    for (ZanElement *l : {list, dropdown, editbox}) {
        zan_attr_set(l, "1", "first");
        zan_attr_set(l, "2", "second item");
        zan_attr_set(l, "3", "third");
    }
    zan_attr_set(dropdown, "DROPDOWN", "YES");
    zan_attr_set(editbox, "EDITBOX", "YES");
    zan_attr_set(dropdown, "VALUE", "2");

    ZanElement *text = zan_test_named("text", zan_text_new(nullptr));
    zan_attr_set(text, "VALUE", "abc");
    ZanElement *multiline = zan_test_named("multiline", zan_multiline_new(nullptr));
    zan_attr_set(multiline, "VALUE", "two\nlines");
    ZanElement *canvas = zan_test_named("canvas", zan_canvas_new(nullptr));
    zan_attr_set(canvas, "RASTERSIZE", "120x60");
    zan_attr_set(canvas, "BGCOLOR", "0 0 128");
    ZanElement *separator = zan_test_named("separator", zan_label_new(nullptr));
    zan_attr_set(separator, "SEPARATOR", "HORIZONTAL");
    ZanElement *z1 = zan_test_named("z1", zan_label_new("shown in the zbox"));
    ZanElement *z2 = zan_test_named("z2", zan_label_new("hidden in the zbox"));
    ZanElement *toggle = zan_test_named("toggle", zan_toggle_new("Toggle", nullptr));
    zan_attr_set(toggle, "VALUE", "ON");

    ZanElement *titled_frame =
        zan_test_named("titled_frame", zan_frame_new(zan_vbox_new(multiline, nullptr)));
    zan_attr_set(titled_frame, "TITLE", "Frame");
    ZanElement *vbox = zan_vbox_new(
        zan_hbox_new(zan_test_named("button", zan_button_new("Button", "button_action")),
                     zan_test_named("label", zan_label_new("Label\nof two lines")), text, nullptr),
        zan_hbox_new(
            toggle,
            zan_test_named(
                "radio",
                zan_radio_new(zan_vbox_new(
                    zan_test_named("radio_a", zan_toggle_new("A", "radio_action")),
                    zan_test_named("radio_b", zan_toggle_new("B", "radio_action")), nullptr))),
            titled_frame, nullptr),
        zan_hbox_new(zan_test_named("plain_frame", zan_frame_new(canvas)), list, dropdown, editbox,
                     nullptr),
        separator,
        zan_hbox_new(zan_test_named("zbox", zan_zbox_new(z1, z2, nullptr)),
                     zan_test_named("fill", zan_fill_new()), nullptr),
        nullptr);
    zan_attr_set(vbox, "MARGIN", "8x8");
    zan_attr_set(vbox, "GAP", "6");
    ZanElement *dialog = zan_dialog_new(vbox);
    zan_attr_set(dialog, "TITLE", "Every element");

    ZanElement *submenu_menu =
        zan_test_named("submenu_menu",
                       zan_menu_new(zan_test_named("item_c", zan_item_new("C", nullptr)), nullptr));
    zan_test_named("menu",
                   zan_menu_new(zan_test_named("item_a", zan_item_new("A", "item_action")),
                                zan_test_named("item_b", zan_item_new("B", nullptr)),
                                zan_test_named("submenu", zan_submenu_new("S", submenu_menu)),
                                nullptr));
    // The menu is attached by its handle name, so it must be named before this line.
    zan_attr_set(dialog, "MENU", "menu");
    return dialog;
}

void zan_test_click_later(ZanElement *element) {
    // Posted rather than sent, so a modal loop that the click starts runs from the queue after the
    // robot's step has returned.
    PostMessageA(static_cast<HWND>(element->native_handle), BM_CLICK, 0, 0);
}

BITMAPINFO zan_test_dib_info(int width, int height, int bits) {
    // Zero-initialised, so biCompression is BI_RGB (uncompressed).
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = (WORD)bits;
    return info;
}

XScreen zan_test_screenshot(const std::string &path, HWND window) {
    XScreen screen = x_screen_grab_showing(window);
    // An empty XScreen signals failure, which callers detect through a width of zero.
    if (!x_screen_bmp_write(path, screen, window)) return {};
    return screen;
}

void zan_test_expect_shown(const XScreen &screen, HWND window) {
    RECT r;
    ASSERT_TRUE(GetWindowRect(window, &r));
    // A failed ASSERT returns only from this helper; the calling test goes on running.
    ASSERT_TRUE(x_screen_holds(screen, r)) << "the window is not on the grabbed screen";
    EXPECT_EQ(x_screen_differing(screen, window), 0);
    EXPECT_GE(x_screen_colour_count(screen, r), 8u);
}
