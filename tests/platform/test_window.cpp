// The platform works: a window with a native button is mapped and its state read back.
#include "tests/support/wine_gtest.h"

TEST(Platform, NativeButtonKeepsItsState) {
    HINSTANCE inst = GetModuleHandleA(nullptr);
    // A STATIC window without WS_VISIBLE serves only as the parent of the button.
    HWND dlg = CreateWindowExA(0, "STATIC", "frame", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100,
                               nullptr, nullptr, inst, nullptr);
    ASSERT_NE(dlg, nullptr);
    // A child window takes its control ID through the HMENU argument; GetDlgItem finds the button
    // by that 101.
    HWND box = CreateWindowExA(0, "BUTTON", "Tracking", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX,
                               5, 5, 120, 20, dlg, (HMENU)101, inst, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GetDlgItem(dlg, 101), box);

    // An auto checkbox starts unchecked. BM_SETCHECK changes its state directly, without a click.
    EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);

    char text[32] = {};
    GetWindowTextA(box, text, sizeof text);
    EXPECT_STREQ(text, "Tracking");
    // Destroying the parent destroys its children as well, so the button's handle no longer names
    // a window.
    EXPECT_TRUE(DestroyWindow(dlg));
    EXPECT_FALSE(IsWindow(box));
}
