// Unmapping and destroying trees: every window, GDI object, timer and command identifier is given
// back, the handle map forgets the windows, and the message loop goes on.
#include "tests/zan/win/zan_win_fixture.h"

#include "zan/win/zan_win_handles.h"
#include "zan/win/zan_win_menu.h"
#include "zan/win/zan_win_proc.h"
#include "zan/win/zan_win_timer.h"
#include "zan/win/zan_win_tip.h"
#include "zan/zan_dict.h"

#include <commctrl.h>

#include <set>
#include <vector>

// EnumChildWindows already visits every descendant, so the recursion meets windows twice; the
// std::set keeps each window once.
static BOOL CALLBACK zan_test_window_count(HWND window, LPARAM data) {
    auto *windows = reinterpret_cast<std::set<HWND> *>(data);
    windows->insert(window);
    EnumChildWindows(window, zan_test_window_count, data);
    return TRUE;
}

// Every window of this thread, children included. (The system's per-process count of user and
// GDI objects is not kept by every system, so the test counts what it can see.)
static std::set<HWND> zan_test_thread_windows() {
    std::set<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), zan_test_window_count, (LPARAM)&windows);
    return windows;
}

// Collects the element and its descendants depth-first, parents before children; a null element
// adds nothing.
static void zan_test_tree(ZanElement *element, std::vector<ZanElement *> *elements) {
    if (!element) return;
    elements->push_back(element);
    for (ZanElement *child = element->first_child; child; child = child->next_sibling)
        zan_test_tree(child, elements);
}

// The every-type dialog with a tooltip, an image as the button's look and the dialog's icon,
// and its menu; all its elements in *elements.
static ZanElement *zan_test_full_dialog(std::vector<ZanElement *> *elements) {
    // Sixteen bytes give a 4x4 image of indices 0 and 1. The next two lines give index 0 the
    // background colour and index 1 the colour 200 10 10.
    static const unsigned char pixels[] = {0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0};
    ZanElement *image = zan_test_named("picture", zan_image_new(4, 4, pixels));
    zan_attr_set(image, "0", "BGCOLOR");
    zan_attr_set(image, "1", "200 10 10");
    ZanElement *dialog = zan_test_every_type_dialog();
    // One image serves as the button's look, the canvas cursor and the dialog's icon, so it holds
    // bitmaps and icons that the release checks must see freed.
    zan_attr_set(zan_handle_get("button"), "IMAGE", "picture");
    zan_attr_set(zan_handle_get("canvas"), "CURSOR", "picture");
    zan_attr_set(dialog, "ICON", "picture");
    zan_attr_set(dialog, "TIP", "every element");
    elements->clear();
    zan_test_tree(dialog, elements);
    // The menu and the image are not children of the dialog, so they are added to the list apart
    // from the tree.
    zan_test_tree(zan_handle_get("menu"), elements);
    elements->push_back(image);
    return dialog;
}

// What the mapped tree holds natively, read from its elements.
struct ZanTestNative {
    std::vector<HWND> windows;
    std::vector<HMENU> menus;
    std::vector<HGDIOBJ> bitmaps;
    std::vector<HICON> icons;
    std::vector<std::string> classes;
    std::set<HGDIOBJ> shared; // fonts and brushes of the driver's caches
};

// Records only windows of elements with their own window. Fonts and class brushes go into the
// shared set, which is checked apart because caches keep them. Dialogs and canvases also record
// their class names, menus their HMENU, and images the bitmaps and icons stored in their
// attributes.
static ZanTestNative zan_test_native(const std::vector<ZanElement *> &elements) {
    ZanTestNative native;
    for (ZanElement *element : elements) {
        const char *type = element->type_name;
        if (HWND window = zan_win_has_own_window(element) ? zan_win_window(element) : nullptr) {
            native.windows.push_back(window);
            if (HGDIOBJ font = (HGDIOBJ)SendMessageA(window, WM_GETFONT, 0, 0))
                native.shared.insert(font);
            if (type == zan_type_dialog || type == zan_type_canvas) {
                native.classes.push_back(zan_test_window_class(window));
                if (HGDIOBJ brush = (HGDIOBJ)GetClassLongPtrA(window, GCLP_HBRBACKGROUND))
                    native.shared.insert(brush);
            }
        }
        if (type == zan_type_menu && element->native_handle)
            native.menus.push_back(static_cast<HMENU>(element->native_handle));
        if (type != zan_type_image) continue;
        for (const char *name : {"ZANWIN_HBITMAP", "ZANWIN_HBITMAP_INACTIVE"})
            if (void *bitmap = zan_dict_get(element->attributes, name))
                native.bitmaps.push_back(bitmap);
        for (const char *name : {"ZANWIN_HICON_ICON", "ZANWIN_HICON_CURSOR"})
            if (void *icon = zan_dict_get(element->attributes, name))
                native.icons.push_back(static_cast<HICON>(icon));
    }
    return native;
}

// GetIconInfo fails for a destroyed icon. For a live one it makes copies of the colour and mask
// bitmaps, which the caller must delete.
static bool zan_test_icon_alive(HICON icon) {
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info)) return false;
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return true;
}

static void zan_test_released(const ZanTestNative &native) {
    for (HWND window : native.windows) {
        // Besides being destroyed, each window must be gone from the handle map, so a later
        // message cannot be traced back to a freed element.
        EXPECT_FALSE(IsWindow(window)) << zan_test_window_class(window);
        EXPECT_EQ(zan_win_handle_element(window), nullptr);
    }
    for (HMENU menu : native.menus) EXPECT_FALSE(IsMenu(menu));
    for (HGDIOBJ bitmap : native.bitmaps) EXPECT_EQ(GetObjectType(bitmap), 0u);
    for (HICON icon : native.icons) EXPECT_FALSE(zan_test_icon_alive(icon));
    WNDCLASSEXA info = {};
    info.cbSize = sizeof info;
    // A class the driver registered for a dialog or canvas must be unregistered once its windows
    // are gone.
    for (const std::string &name : native.classes)
        EXPECT_FALSE(GetClassInfoExA(zan_win_module(), name.c_str(), &info)) << name;
}

static ZanElement *zan_test_running_timer() {
    ZanElement *timer = zan_timer_new();
    zan_attr_set(timer, "TIME", "40");
    zan_attr_set(timer, "RUN", "YES");
    return timer;
}

TEST_F(ZanWinTest, DestroyingEveryTypeReleasesWindowsGdiObjectsAndTimers) {
    // The process-wide windows exist before: the tooltip's and the timers' owner.
    zan_win_tip_window();
    std::set<HWND> before = zan_test_thread_windows();

    std::vector<ZanElement *> elements;
    ZanElement *dialog = zan_test_full_dialog(&elements);
    ZanElement *timer = zan_test_running_timer();
    // The slot is read now, because destroying the timer sets command_id to -1.
    int slot = timer->command_id;
    ASSERT_GE(slot, 0);
    ASSERT_EQ(zan_dialog_show(dialog), 0);
    // Painting the whole tree at once creates the resources that only appear on painting, so they
    // are present when collected.
    RedrawWindow(zan_win_window(dialog), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    zan_test_pump();
    ZanTestNative native = zan_test_native(elements);
    // "At least" leaves room for more windows in the every-type dialog. The two menus are the bar
    // and its submenu.
    EXPECT_GE(native.windows.size(), 14u);
    EXPECT_EQ(native.menus.size(), 2u);
    EXPECT_GE(zan_test_thread_windows().size(), before.size() + native.windows.size());

    zan_element_destroy(dialog);
    zan_element_destroy(zan_handle_get("picture"));
    zan_element_destroy(timer);
    zan_test_pump();

    // Only the windows that existed before remain: the tooltip window and the timers' owner.
    EXPECT_EQ(zan_test_thread_windows(), before);
    zan_test_released(native);
    // The system timer's id is the slot plus one. KillTimer fails because destroying the element
    // already killed it.
    EXPECT_FALSE(KillTimer(zan_timer_window(), (UINT_PTR)slot + 1)) << "the system timer is gone";
    // Fonts and brushes stay in the driver's caches for the next tree, until the toolkit closes.
    for (HGDIOBJ object : native.shared) EXPECT_NE(GetObjectType(object), 0u);
    zan_toolkit_close();
    for (HGDIOBJ object : native.shared) EXPECT_EQ(GetObjectType(object), 0u);
    // The toolkit is opened again so that the fixture's own teardown finds it open.
    ASSERT_EQ(zan_toolkit_open(), 0);
}

TEST_F(ZanWinTest, UnmappedTreeHasNoNativeHandlesAndMapsAgain) {
    std::vector<ZanElement *> elements;
    ZanElement *dialog = zan_test_full_dialog(&elements);
    ASSERT_EQ(zan_dialog_show(dialog), 0);
    zan_test_pump();
    ZanTestNative native = zan_test_native(elements);
    // The tooltip window holds one tool per tipped element; more than five shows the dialog's TIP
    // reached its children.
    size_t tools = SendMessageA(zan_win_tip_window(), TTM_GETTOOLCOUNT, 0, 0);
    EXPECT_GT(tools, 5u);

    // The dialog, the menu and the image are separate roots, so each is unmapped on its own.
    zan_win_element_unmap(dialog);
    zan_win_element_unmap(zan_handle_get("menu"));
    zan_win_element_unmap(zan_handle_get("picture"));
    for (ZanElement *element : elements)
        EXPECT_EQ(element->native_handle, nullptr) << element->type_name;
    zan_test_released(native);
    EXPECT_EQ(SendMessageA(zan_win_tip_window(), TTM_GETTOOLCOUNT, 0, 0), 0);

    // Mapped again: new windows, known to the handle map, with their tools back.
    ASSERT_EQ(zan_dialog_show(dialog), 0);
    zan_test_pump();
    ZanElement *button = zan_handle_get("button");
    HWND window = zan_win_window(button);
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(zan_win_handle_element(window), button);
    EXPECT_EQ(zan_win_handle_element(zan_win_window(dialog)), dialog);
    // The remapped tree registers as many tools as before, so unmapping removed the old ones
    // without leaving duplicates.
    EXPECT_EQ((size_t)SendMessageA(zan_win_tip_window(), TTM_GETTOOLCOUNT, 0, 0), tools);
}

TEST_F(ZanWinTest, UnmappingADialogDoesNotEndTheLoop) {
    ZanElement *stays = zan_dialog_new(zan_label_new("stays"));
    ZanElement *goes = zan_dialog_new(zan_button_new("goes", nullptr));
    ASSERT_EQ(zan_dialog_show(stays), 0);
    ASSERT_EQ(zan_dialog_show(goes), 0);
    int running_after = 0;
    // The robot unmaps one dialog from inside the running loop, waits 100 ms and then reads
    // zan_loop_running before ending the loop itself with PostQuitMessage.
    ZanRobot robot({zan_robot_do([goes] { zan_win_element_unmap(goes); }), zan_robot_wait(100),
                    zan_robot_do([&running_after] {
                        running_after = zan_loop_running;
                        PostQuitMessage(0);
                    })});
    zan_loop_run();
    EXPECT_TRUE(robot.finished());
    // The loop was still running after the unmap, so unmapping one of two dialogs posts no quit.
    EXPECT_EQ(running_after, 1);
    EXPECT_EQ(goes->native_handle, nullptr);
    EXPECT_NE(stays->native_handle, nullptr);
}

// Gives the command ids of the menu and every item and submenu under it, in tree order, so two
// menus of the same shape can be compared.
static std::vector<int> zan_test_menu_ids(ZanElement *menu) {
    std::vector<ZanElement *> elements;
    zan_test_tree(menu, &elements);
    std::vector<int> ids;
    for (ZanElement *element : elements) ids.push_back(element->command_id);
    return ids;
}

static ZanElement *zan_test_menu_dialog(const char *menu_name) {
    zan_test_named(
        menu_name,
        zan_menu_new(zan_item_new("One", nullptr),
                     zan_submenu_new("More", zan_menu_new(zan_item_new("Two", nullptr), nullptr)),
                     zan_separator_new(), nullptr));
    ZanElement *dialog = zan_dialog_new(zan_label_new("menu"));
    zan_attr_set(dialog, "MENU", menu_name);
    return dialog;
}

TEST_F(ZanWinTest, UnmappedMenuGivesItsCommandIdsBack) {
    ZanElement *first = zan_test_menu_dialog("first_menu");
    ASSERT_EQ(zan_dialog_show(first), 0);
    std::vector<int> ids = zan_test_menu_ids(zan_handle_get("first_menu"));
    for (int id : ids) {
        EXPECT_GE(id, 0);
        EXPECT_NE(zan_win_command_id_element(id), nullptr) << id;
    }
    // The dialog is hidden before being destroyed, so the ids are released on the path that passes
    // through a shown menu.
    zan_element_hide(first);
    zan_element_destroy(first);
    for (int id : ids) EXPECT_EQ(zan_win_command_id_element(id), nullptr) << id;
    // The named menu outlives the dialog but keeps no ids; each element reads -1.
    for (int id : zan_test_menu_ids(zan_handle_get("first_menu"))) EXPECT_EQ(id, -1);

    ZanElement *second = zan_test_menu_dialog("second_menu");
    ASSERT_EQ(zan_dialog_show(second), 0);
    // A menu of the same shape gets the same ids, so the released ones were taken again from the
    // lowest.
    EXPECT_EQ(zan_test_menu_ids(zan_handle_get("second_menu")), ids);
}

static int zan_test_entered;
static int zan_test_enter(ZanElement *) {
    zan_test_entered++;
    return ZAN_CB_DEFAULT;
}

// Moves the mouse into the middle of the window as the user would, in two steps.
static void zan_test_mouse_to(HWND window) {
    RECT box;
    GetWindowRect(window, &box);
    for (int offset : {20, 0}) {
        INPUT input = {};
        input.type = INPUT_MOUSE;
        input.mi.dx =
            MulDiv((box.left + box.right) / 2 + offset, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
        input.mi.dy =
            MulDiv((box.top + box.bottom) / 2 + offset, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        SendInput(1, &input, sizeof input);
        for (DWORD start = GetTickCount(); GetTickCount() - start < 100;) {
            zan_test_pump();
            Sleep(10);
        }
    }
}

// The window that will hear the mouse leave, NULL for none.
static HWND zan_test_tracked() {
    // TME_QUERY fills the structure with the tracking now in effect instead of requesting any.
    TRACKMOUSEEVENT track = {};
    track.cbSize = sizeof track;
    track.dwFlags = TME_QUERY;
    return TrackMouseEvent(&track) ? track.hwndTrack : nullptr;
}

// A canvas destroyed under the mouse never hears the mouse leave; the next canvas must still
// hear it enter.
TEST_F(ZanWinTest, UnmappedCanvasUnderTheMouseIsNoLongerTracked) {
    zan_function_set("zan-test-enter", zan_callback(zan_test_enter));
    zan_test_entered = 0;
    ZanElement *dialogs[2], *canvases[2];
    for (int i = 0; i < 2; i++) {
        canvases[i] = zan_canvas_new(nullptr);
        zan_attr_set(canvases[i], "RASTERSIZE", "200x150");
        zan_attr_set(canvases[i], "ENTERWINDOW_CB", "zan-test-enter");
        dialogs[i] = zan_dialog_new(canvases[i]);
    }
    ASSERT_EQ(zan_dialog_show(dialogs[0]), 0);
    HWND window = zan_win_window(canvases[0]);
    zan_test_mouse_to(window);
    // One enter shows the canvas asked to hear the mouse leave, which the next check confirms.
    ASSERT_EQ(zan_test_entered, 1);
    ASSERT_EQ(zan_test_tracked(), window);

    zan_element_destroy(dialogs[0]);
    // Destroying the canvas must drop its tracking and clear zan_win_mouse_inside; otherwise the
    // second canvas's enter would not be reported.
    EXPECT_NE(zan_test_tracked(), window);
    EXPECT_EQ(zan_win_mouse_inside, 0);

    ASSERT_EQ(zan_dialog_show(dialogs[1]), 0);
    zan_test_mouse_to(zan_win_window(canvases[1]));
    // The count reaches 2 only if the second canvas heard the mouse enter after the first was
    // destroyed under it.
    EXPECT_EQ(zan_test_entered, 2);
}
