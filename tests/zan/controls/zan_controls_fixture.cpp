/*
 * Opens the extra controls over the window fixture and closes them before it, pumps messages for a
 * while, and reads window pixels counted from the bottom.
 */
#include "tests/zan/controls/zan_controls_fixture.h"

void ZanControlsFixture::SetUp() {
    ZanWinTest::SetUp();
    ASSERT_EQ(zan_controls_open(), 0);
}

void ZanControlsFixture::TearDown() {
    zan_controls_close();
    ZanWinTest::TearDown();
}

void zan_test_settle(int ms) {
    DWORD until = GetTickCount() + ms;
    // The difference is taken as signed, so the wait still ends when the tick counter wraps past
    // zero.
    while ((LONG)(GetTickCount() - until) < 0) {
        zan_test_pump();
        Sleep(10);
    }
}

GvColor zan_test_window_pixel(ZanElement *element, int x, int y) {
    HWND window = static_cast<HWND>(zan_element_handle_get(element));
    RECT client;
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    // Flips y, so y = 0 is the bottom client row.
    COLORREF c = GetPixel(dc, x, client.bottom - 1 - y);
    ReleaseDC(window, dc);
    // Outside the visible area: a value no drawing gives.
    if (c == CLR_INVALID) return GV_COLOR_QUERY;
    return gv_color_encode(GetRValue(c), GetGValue(c), GetBValue(c));
}
