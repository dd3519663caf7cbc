// Canvas scroll bars: the native bars follow XMIN, XMAX, DX and POSX (and the Y names), and the
// scroll messages and the wheel move them and reach SCROLL_CB.
#include "tests/zan/win/zan_win_fixture.h"

#include <cmath>
#include <string>
#include <vector>

// One recorded SCROLL_CB call: its operation code and the two positions it reported.
struct ZanTestScroll {
    int operation;
    float x, y;
};
// Shared by every test in the file. SetUp and the individual cases clear it before reading what
// was recorded.
static std::vector<ZanTestScroll> zan_test_scrolls;

// Records each call in order, so that a test can count the calls and read their values.
static int zan_test_scroll(ZanElement *, int operation, float x, float y) {
    zan_test_scrolls.push_back({operation, x, y});
    return ZAN_CB_DEFAULT;
}

// Counts WHEEL_CB calls; the test that sets the callback resets the count.
static int zan_test_wheels;
static int zan_test_wheel(ZanElement *, float, int, int, char *) {
    zan_test_wheels++;
    return ZAN_CB_DEFAULT;
}

class ZanWinScrollTest : public ZanWinTest {
  protected:
    void SetUp() override {
        ZanWinTest::SetUp();
        zan_test_scrolls.clear();
        // The callback is registered under the name "scroll" so that SCROLL_CB can refer to it.
        zan_function_set("scroll", zan_callback(zan_test_scroll));
    }
    // A shown dialog around one canvas that has the given bar attribute.
    ZanElement *canvas_with(const char *name, const char *value) {
        // The canvas asks for 200 x 150 inside a shown dialog, and the checks below report a
        // canvas that was given no size.
        ZanElement *canvas = zan_canvas_new(nullptr);
        zan_attr_set(canvas, name, value);
        zan_attr_set(canvas, "RASTERSIZE", "200x150");
        ZanElement *dialog = zan_dialog_new(canvas);
        EXPECT_EQ(zan_dialog_show(dialog), 0);
        EXPECT_GT(zan_element_width_get(canvas), 0);
        EXPECT_GT(zan_element_height_get(canvas), 0);
        return canvas;
    }
    static HWND window(ZanElement *canvas) { return static_cast<HWND>(canvas->native_handle); }
    static SCROLLINFO bar(ZanElement *canvas, int which) {
        // SIF_ALL fills the range, page, position and track position. A failed call is reported
        // through EXPECT_TRUE and returns the zeroed info.
        SCROLLINFO info = {};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        EXPECT_TRUE(GetScrollInfo(window(canvas), which, &info));
        return info;
    }
    static bool bar_enabled(ZanElement *canvas, LONG object) {
        SCROLLBARINFO info = {};
        info.cbSize = sizeof info;
        EXPECT_TRUE(GetScrollBarInfo(window(canvas), object, &info));
        // rgstate[0] describes the bar as a whole, and STATE_SYSTEM_UNAVAILABLE is set in it while
        // the bar is disabled.
        return !(info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
    }
    static std::string text(ZanElement *canvas, const char *name) {
        const char *value = zan_attr_get(canvas, name);
        // An unset attribute reads as "(none)", so it can be compared as a string rather than
        // building a std::string from null.
        return value ? value : "(none)";
    }
};

TEST_F(ZanWinScrollTest, BarsStartFromTheDefaults) {
    ZanElement *canvas = canvas_with("SCROLLBAR", "YES");
    // The bars map the area onto units 1 to 30000 with a page of 3000, a tenth of the range, and
    // they start at unit 1.
    for (int which : {SB_HORZ, SB_VERT}) {
        SCROLLINFO info = bar(canvas, which);
        EXPECT_EQ(info.nMin, 1) << which;
        EXPECT_EQ(info.nMax, 30000) << which;
        EXPECT_EQ(info.nPage, 3000u) << which;
        EXPECT_EQ(info.nPos, 1) << which;
    }
    EXPECT_TRUE(bar_enabled(canvas, OBJID_HSCROLL));
    EXPECT_TRUE(bar_enabled(canvas, OBJID_VSCROLL));
}

// Applied one after the other to the same canvas, so that a bar that could not scroll is seen
// to scroll again.
TEST_F(ZanWinScrollTest, HorizontalBarFollowsTheArea) {
    struct Case {
        const char *xmin, *xmax, *dx, *posx;
        UINT page;
        int position;
        bool enabled;
    } cases[] = {
        {"0.0", "1.0", "0.1", "0.5", 3000, 15000, true},
        {"0.0", "1.0", "0.1", "0.0", 3000, 1, true},
        {"0.0", "1.0", "0.1", "0.3", 3000, 9000, true},
        {"10", "20", "5", "15", 15000, 15000, true},
        {"0.0", "1.0", "2.0", "0.5", 30000, 1, false}, // the page is larger than the area
        {"0.0", "1.0", "0.1", "0.25", 3000, 7500, true},
        {"0.0", "1.0", "0", "0.5", 30000, 1, false}, // DX 0 stands for 1
        {"0.0", "1.0", "0.00001", "0.5", 1, 15000, true},
        {"2", "2", "0.1", "2", 30000, 1, false}, // an empty area
        {"1", "0", "0.1", "0.5", 30000, 1, false},
        {"0.0", "1.0", "0.1", "nan", 3000, 1, true},
        {"0.0", "1.0", "0.1", "0.75", 3000, 22500, true},
    };
    ZanElement *canvas = canvas_with("SBH", "YES");
    for (const Case &c : cases) {
        zan_attr_set(canvas, "XMIN", c.xmin);
        zan_attr_set(canvas, "XMAX", c.xmax);
        zan_attr_set(canvas, "DX", c.dx);
        // POSX is set last because, as the vertical test shows, a new area reaches the bar only
        // when the position is set again.
        zan_attr_set(canvas, "POSX", c.posx);
        SCROLLINFO info = bar(canvas, SB_HORZ);
        std::string label = std::string(c.xmin) + ".." + c.xmax + " dx " + c.dx + " at " + c.posx;
        EXPECT_EQ(info.nPage, c.page) << label;
        EXPECT_EQ(info.nPos, c.position) << label;
        EXPECT_EQ(bar_enabled(canvas, OBJID_HSCROLL), c.enabled) << label;
    }
}

TEST_F(ZanWinScrollTest, VerticalBarFollowsPosyAlone) {
    ZanElement *canvas = canvas_with("SCROLLBAR", "YES");
    zan_attr_set(canvas, "YMIN", "-1");
    zan_attr_set(canvas, "YMAX", "1");
    // The area takes effect when the position is set again.
    EXPECT_EQ(bar(canvas, SB_VERT).nPage, 3000u);
    zan_attr_set(canvas, "POSY", "0.0");
    // YMIN -1 to YMAX 1 spans 2, so a page of 1500 is 0.1 / 2 * 30000, and POSY 0 sits at (0 + 1)
    // / 2 * 30000 = 15000.
    EXPECT_EQ(bar(canvas, SB_VERT).nPage, 1500u);
    EXPECT_EQ(bar(canvas, SB_VERT).nPos, 15000);
    // The horizontal bar stays at its first unit.
    EXPECT_EQ(bar(canvas, SB_HORZ).nPos, 1);
}

TEST_F(ZanWinScrollTest, ACanvasWithoutABarKeepsItsPositionAtZero) {
    ZanElement *canvas = canvas_with("SBH", "YES");
    // With only a horizontal bar, POSY reads back "0.0" while POSX has no stored value of its own.
    EXPECT_EQ(text(canvas, "POSY"), "0.0");
    EXPECT_EQ(zan_env_get(canvas, "POSX"), nullptr);
    // Setting the position of the missing direction adds no bar.
    zan_attr_set(canvas, "POSY", "0.5");
    EXPECT_FALSE(GetWindowLongPtrA(window(canvas), GWL_STYLE) & WS_VSCROLL);
    // A canvas with no bars reads "0.0" for both positions.
    ZanElement *plain = canvas_with("SCROLLBAR", "NO");
    EXPECT_EQ(text(plain, "POSX"), "0.0");
    EXPECT_EQ(text(plain, "POSY"), "0.0");
}

TEST_F(ZanWinScrollTest, ScrollMessagesMoveTheBarsAndReachTheCallback) {
    // Each case starts at POSX 0.25 (unit 7500) and POSY 0.75 (unit 22500), or at the unit
    // given as "from". Line and page steps leave the stored position alone.
    struct Case {
        UINT message;
        WORD request, thumb;
        int from, operation, position;
        float moved;
        const char *stored; // NULL: unchanged
    } cases[] = {
        {WM_HSCROLL, SB_LINELEFT, 0, 0, 8, 7200, 0.24f, nullptr},
        {WM_HSCROLL, SB_LINERIGHT, 0, 0, 9, 7800, 0.26f, nullptr},
        {WM_HSCROLL, SB_PAGELEFT, 0, 0, 6, 4500, 0.15f, nullptr},
        {WM_HSCROLL, SB_PAGERIGHT, 0, 0, 7, 10500, 0.35f, nullptr},
        {WM_HSCROLL, SB_ENDSCROLL, 0, 0, 10, 7500, 0.25f, "0.250000"},
        {WM_HSCROLL, SB_THUMBTRACK, 15000, 0, 11, 15000, 0.5f, "0.500000"},
        {WM_HSCROLL, SB_LINERIGHT, 0, 26900, 9, 27000, 0.9f, nullptr},
        {WM_HSCROLL, SB_PAGERIGHT, 0, 26000, 7, 27000, 0.9f, nullptr},
        {WM_HSCROLL, SB_LINELEFT, 0, 100, 8, 1, 1 / 30000.0f, nullptr},
        {WM_HSCROLL, SB_PAGELEFT, 0, 2000, 6, 1, 1 / 30000.0f, nullptr},
        {WM_HSCROLL, SB_THUMBTRACK, 27001, 0, 11, 27000, 0.9f, "0.900000"},
        {WM_HSCROLL, SB_THUMBPOSITION, 100, 0, 0, 7500, 0, nullptr},
        {WM_HSCROLL, SB_LEFT, 0, 0, 0, 7500, 0, nullptr},
        {WM_VSCROLL, SB_LINEUP, 0, 0, 1, 22200, 0.74f, nullptr},
        {WM_VSCROLL, SB_LINEDOWN, 0, 0, 2, 22800, 0.76f, nullptr},
        {WM_VSCROLL, SB_PAGEUP, 0, 0, 3, 19500, 0.65f, nullptr},
        {WM_VSCROLL, SB_PAGEDOWN, 0, 0, 4, 25500, 0.85f, nullptr},
        {WM_VSCROLL, SB_ENDSCROLL, 0, 0, 5, 22500, 0.75f, "0.750000"},
        {WM_VSCROLL, SB_THUMBTRACK, 3000, 0, 12, 3000, 0.1f, "0.100000"},
    };
    ZanElement *canvas = canvas_with("SCROLLBAR", "YES");
    zan_attr_set(canvas, "SCROLL_CB", "scroll");
    for (const Case &c : cases) {
        bool horizontal = c.message == WM_HSCROLL;
        int which = horizontal ? SB_HORZ : SB_VERT;
        const char *name = horizontal ? "POSX" : "POSY";
        // Both attributes are reset before every case, so the reported value for the other
        // direction is known: 0.75 for y, 0.25 for x.
        zan_attr_set(canvas, "POSX", "0.25");
        zan_attr_set(canvas, "POSY", "0.75");
        // The bar alone is moved, with the attribute left at its old value, and the step starts
        // from the bar: a line right from 26900 ends at the 27000 limit, not at 27200.
        if (c.from) SetScrollPos(window(canvas), which, c.from, TRUE);
        std::string before = text(canvas, name);
        zan_test_scrolls.clear();
        // The thumb position travels in the high word of wParam, and an lParam of 0 names the
        // window's own bar.
        SendMessageA(window(canvas), c.message, MAKEWPARAM(c.request, c.thumb), 0);
        std::string label = std::string(horizontal ? "h " : "v ") + std::to_string(c.request) +
                            " from " + std::to_string(c.from);
        EXPECT_EQ(bar(canvas, which).nPos, c.position) << label;
        // Only SB_ENDSCROLL and SB_THUMBTRACK store the new position, formatted with %f: 7500 /
        // 30000 is stored as "0.250000".
        EXPECT_EQ(text(canvas, name), c.stored ? c.stored : before) << label;
        // A case whose operation is 0 expects no call at all.
        if (!c.operation) {
            EXPECT_TRUE(zan_test_scrolls.empty()) << label;
            continue;
        }
        ASSERT_EQ(zan_test_scrolls.size(), 1u) << label;
        const ZanTestScroll &call = zan_test_scrolls[0];
        EXPECT_EQ(call.operation, c.operation) << label;
        EXPECT_FLOAT_EQ(horizontal ? call.x : call.y, c.moved) << label;
        // The other coordinate is the other direction's stored position, which this message leaves
        // unchanged.
        EXPECT_FLOAT_EQ(horizontal ? call.y : call.x, horizontal ? 0.75f : 0.25f) << label;
    }
}

TEST_F(ZanWinScrollTest, WithoutCallbackOnlyTheEndOfScrollingStoresThePosition) {
    ZanElement *canvas = canvas_with("SBH", "YES");
    zan_attr_set(canvas, "POSX", "0.25");
    ValidateRect(window(canvas), nullptr);
    // A drag moves the bar and asks for a repaint, but without SCROLL_CB it leaves POSX as it was
    // set.
    SendMessageA(window(canvas), WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 15000), 0);
    EXPECT_EQ(bar(canvas, SB_HORZ).nPos, 15000);
    EXPECT_EQ(text(canvas, "POSX"), "0.25");
    EXPECT_TRUE(GetUpdateRect(window(canvas), nullptr, FALSE));
    ValidateRect(window(canvas), nullptr);
    // A line step adds 300 units, 15000 to 15300, without asking for a repaint.
    SendMessageA(window(canvas), WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), 0);
    EXPECT_EQ(bar(canvas, SB_HORZ).nPos, 15300);
    EXPECT_FALSE(GetUpdateRect(window(canvas), nullptr, FALSE));
    // Ending the scroll stores the bar's unit, 15300 / 30000, as "0.510000" and asks for a
    // repaint.
    SendMessageA(window(canvas), WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    EXPECT_EQ(text(canvas, "POSX"), "0.510000");
    EXPECT_EQ(bar(canvas, SB_HORZ).nPos, 15300);
    EXPECT_TRUE(GetUpdateRect(window(canvas), nullptr, FALSE));
}

// The bar moves as if its thumb were dragged: the canvas is repainted, or, with SCROLL_CB, the
// new position is stored and reported.
TEST_F(ZanWinScrollTest, WheelDragsTheVerticalBarByATenthOfAPage) {
    struct Case {
        int from, delta, position;
    } cases[] = {
        {1, -120, 301},        // one notch towards the user
        {1, 120, 1},           // already at the top
        {15000, 240, 14400},   // two notches away
        {26900, -120, 27000},  // the last page
        {15000, -60, 15150},   // half a notch
        {15000, -1200, 18000}, // a fast turn
    };
    ZanElement *canvas = canvas_with("SBV", "YES");
    // Every case runs first with SCROLL_CB cleared and then with it naming the recorder.
    for (const char *callback : {(const char *)nullptr, "scroll"}) {
        zan_attr_set(canvas, "SCROLL_CB", callback);
        for (const Case &c : cases) {
            SetScrollPos(window(canvas), SB_VERT, c.from, TRUE);
            // Clearing the update region first means the check below sees only the repaint the
            // wheel asked for.
            ValidateRect(window(canvas), nullptr);
            zan_test_scrolls.clear();
            SendMessageA(window(canvas), WM_MOUSEWHEEL, MAKEWPARAM(0, c.delta), 0);
            std::string label = std::to_string(c.delta) + " from " + std::to_string(c.from) +
                                (callback ? " with callback" : "");
            if (!callback) {
                EXPECT_EQ(bar(canvas, SB_VERT).nPos, c.position) << label;
                EXPECT_EQ(text(canvas, "POSY"), "0.0") << label;
                EXPECT_TRUE(GetUpdateRect(window(canvas), nullptr, FALSE)) << label;
                EXPECT_TRUE(zan_test_scrolls.empty()) << label;
                continue;
            }
            ASSERT_EQ(zan_test_scrolls.size(), 1u) << label;
            // The wheel reports operation 12, the code of a vertical thumb drag, with x as the
            // never-set POSX of 0 and y as the new unit over 30000.
            EXPECT_EQ(zan_test_scrolls[0].operation, 12) << label;
            EXPECT_FLOAT_EQ(zan_test_scrolls[0].x, 0.0f) << label;
            EXPECT_FLOAT_EQ(zan_test_scrolls[0].y, c.position / 30000.0f) << label;
            char stored[32];
            // The stored POSY is the same fraction formatted with %f, e.g. 301 / 30000 as
            // "0.010033".
            snprintf(stored, sizeof stored, "%f", c.position / 30000.0);
            EXPECT_EQ(text(canvas, "POSY"), stored) << label;
        }
    }
    // A canvas that takes the wheel itself keeps its bar where it is.
    zan_function_set("wheel", zan_callback(zan_test_wheel));
    // SCROLL_CB still names the recorder from the last pass, yet with WHEEL_CB set no scroll call
    // is recorded.
    zan_attr_set(canvas, "WHEEL_CB", "wheel");
    SetScrollPos(window(canvas), SB_VERT, 15000, TRUE);
    zan_test_scrolls.clear();
    zan_test_wheels = 0;
    SendMessageA(window(canvas), WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
    EXPECT_EQ(bar(canvas, SB_VERT).nPos, 15000);
    EXPECT_EQ(zan_test_wheels, 1);
    EXPECT_TRUE(zan_test_scrolls.empty());
}

// An area whose maximum equals its minimum has nothing to scroll: every movement reports the
// minimum, never a number that is not one.
TEST_F(ZanWinScrollTest, AnEmptyAreaScrollsNowhere) {
    ZanElement *canvas = canvas_with("SCROLLBAR", "YES");
    zan_attr_set(canvas, "SCROLL_CB", "scroll");
    // The area is set before the positions, since a new area reaches the bars only when a position
    // is set.
    for (const char *name : {"XMIN", "XMAX", "YMIN", "YMAX"}) zan_attr_set(canvas, name, "3");
    zan_attr_set(canvas, "POSX", "3");
    zan_attr_set(canvas, "POSY", "3");
    for (int which : {SB_HORZ, SB_VERT}) {
        EXPECT_EQ(bar(canvas, which).nPage, 30000u) << which;
        EXPECT_EQ(bar(canvas, which).nPos, 1) << which;
    }
    EXPECT_FALSE(bar_enabled(canvas, OBJID_HSCROLL));
    EXPECT_FALSE(bar_enabled(canvas, OBJID_VSCROLL));
    // Five horizontal requests, one vertical page step and one wheel turn each report a call,
    // seven in all, and every one of them gives 3, the minimum, for both x and y.
    for (WORD request : {SB_LINERIGHT, SB_PAGERIGHT, SB_LINELEFT, SB_THUMBTRACK, SB_ENDSCROLL})
        SendMessageA(window(canvas), WM_HSCROLL, MAKEWPARAM(request, 1), 0);
    SendMessageA(window(canvas), WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    SendMessageA(window(canvas), WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
    ASSERT_EQ(zan_test_scrolls.size(), 7u);
    for (const ZanTestScroll &call : zan_test_scrolls) {
        EXPECT_FLOAT_EQ(call.x, 3.0f) << call.operation;
        EXPECT_FLOAT_EQ(call.y, 3.0f) << call.operation;
    }
    // The thumb drag and the end of scrolling store the minimum as "3.000000".
    EXPECT_EQ(text(canvas, "POSX"), "3.000000");
    EXPECT_EQ(text(canvas, "POSY"), "3.000000");
    EXPECT_EQ(bar(canvas, SB_HORZ).nPos, 1);
}

static int zan_test_paints;
// Counts ACTION calls, each one a repaint of the canvas.
static int zan_test_paint(ZanElement *, double, double) {
    zan_test_paints++;
    return ZAN_CB_DEFAULT;
}

// The pixels of a canvas's bar as the screen shows them.
static std::vector<COLORREF> zan_test_bar_pixels(HWND window, LONG object) {
    // rcScrollBar is in screen coordinates. Subtracting the window's screen corner gives
    // coordinates for GetWindowDC, whose origin is the window's top left, frame included. Every
    // second pixel in each direction is sampled.
    SCROLLBARINFO info = {};
    info.cbSize = sizeof info;
    EXPECT_TRUE(GetScrollBarInfo(window, object, &info));
    RECT frame;
    GetWindowRect(window, &frame);
    RECT area = info.rcScrollBar;
    OffsetRect(&area, -frame.left, -frame.top);
    HDC dc = GetWindowDC(window);
    std::vector<COLORREF> pixels;
    for (int y = area.top; y < area.bottom; y += 2)
        for (int x = area.left; x < area.right; x += 2) pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(window, dc);
    return pixels;
}

// Setting the position does not paint the bar there and then: after the next turn of the loop
// the screen shows the moved bar just as a bar redrawn at once would, and the canvas itself is
// not repainted for it.
TEST_F(ZanWinScrollTest, ABarSetIsPaintedWithTheNextPaint) {
    ZanElement *canvas = canvas_with("SCROLLBAR", "YES");
    zan_function_set("paint", zan_callback(zan_test_paint));
    zan_attr_set(canvas, "ACTION", "paint");
    // UpdateWindow and a pump let pending paints finish, so the starting pixels are taken from a
    // settled window.
    UpdateWindow(window(canvas));
    zan_test_pump();
    std::vector<COLORREF> start = zan_test_bar_pixels(window(canvas), OBJID_VSCROLL);
    zan_test_paints = 0;
    zan_attr_set(canvas, "POSY", "0.5");
    zan_attr_set(canvas, "POSX", "0.25");
    RECT update;
    // Setting both positions leaves no update region in the canvas, so no paint of the canvas is
    // due.
    EXPECT_FALSE(GetUpdateRect(window(canvas), &update, FALSE));
    zan_test_pump();
    // After one pump the canvas's ACTION has not run, yet the vertical bar on screen has changed.
    EXPECT_EQ(zan_test_paints, 0);
    std::vector<COLORREF> vertical = zan_test_bar_pixels(window(canvas), OBJID_VSCROLL);
    std::vector<COLORREF> horizontal = zan_test_bar_pixels(window(canvas), OBJID_HSCROLL);
    EXPECT_NE(vertical, start);
    // Each bar is set again with its own values and redrawn at once, and its pixels must match
    // those shown after the pump.
    for (int which : {SB_VERT, SB_HORZ}) {
        SCROLLINFO info = bar(canvas, which);
        SetScrollInfo(window(canvas), which, &info, TRUE);
    }
    EXPECT_EQ(zan_test_bar_pixels(window(canvas), OBJID_VSCROLL), vertical);
    EXPECT_EQ(zan_test_bar_pixels(window(canvas), OBJID_HSCROLL), horizontal);
}
