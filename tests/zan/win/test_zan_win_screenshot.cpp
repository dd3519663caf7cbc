// A screenshot of a dialog with every native element type, kept as an artifact of the run
// (zan_win_screenshot.bmp in this test's build directory; a PNG is made from it): the X screen
// shows what the dialog drew, the canvas's ellipse among it.
#include "tests/zan/win/zan_win_fixture.h"

#include <stdlib.h>
#include <string>
#include <vector>

static int zan_test_draw(ZanElement *canvas, double, double) {
    HDC dc = *reinterpret_cast<HDC *>(const_cast<char *>(zan_attr_get(canvas, "HDC_WMPAINT")));
    HBRUSH brush = CreateSolidBrush(RGB(230, 160, 20));
    HGDIOBJ old = SelectObject(dc, brush);
    Ellipse(dc, 10, 8, 100, 50);
    SelectObject(dc, old);
    DeleteObject(brush);
    return ZAN_CB_DEFAULT;
}

TEST_F(ZanWinTest, DialogWithEveryElementTypeIsCaptured) {
    zan_function_set("draw", zan_callback(zan_test_draw));
    ZanElement *dialog = zan_test_every_type_dialog();
    zan_attr_set(zan_handle_get("canvas"), "ACTION", "draw");
    zan_attr_set(zan_handle_get("list"), "VALUE", "2");
    ASSERT_EQ(zan_dialog_show_at(dialog, 20, 20), 0);
    SetFocus(static_cast<HWND>(zan_handle_get("text")->native_handle));
    // Let every window paint before the capture.
    DWORD until = GetTickCount() + 300;
    while ((LONG)(GetTickCount() - until) < 0) {
        zan_test_pump();
        Sleep(10);
    }
    const char *build = getenv("STELVO_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    std::string path = std::string(build) + "/tests/zan/win/zan_win_screenshot.bmp";
    HWND window = static_cast<HWND>(dialog->native_handle);
    XScreen screen = zan_test_screenshot(path, window);
    ASSERT_GT(screen.width, 0) << path;
    zan_test_expect_shown(screen, window);
    HWND canvas = static_cast<HWND>(zan_handle_get("canvas")->native_handle);
    EXPECT_EQ(screen.at_client(canvas, 55, 29), (std::array<int, 3>{230, 160, 20}));
}
