// The screen grab the screenshot tests stand on: a grab that failed, a rectangle off the screen
// or a window whose drawing never reached the screen fails instead of giving a black picture.
#include "tests/support/wine_gtest.h"
#include "tests/support/x_screen.h"

#include <cstdlib>
#include <string>

namespace {

// Fills width*height pixels with one RGB colour in XScreen's byte order, so any rectangle on the
// result shows exactly one colour.
XScreen flat_screen(int width, int height, std::array<int, 3> colour) {
    XScreen screen;
    screen.width = width;
    screen.height = height;
    for (int i = 0; i < width * height; i++)
        for (int c : colour) screen.rgb.push_back((unsigned char)c);
    return screen;
}

// The picture goes under $STELVO_BUILD_DIR when it is set, otherwise under the current directory.
std::string picture_path(const char *name) {
    const char *build = getenv("STELVO_BUILD_DIR");
    return std::string(build ? build : ".") + "/tests/support/" + name;
}

bool exists(const std::string &path) {
    FILE *file = fopen(path.c_str(), "rb");
    if (file) fclose(file);
    return file != nullptr;
}

TEST(XScreen, NoPictureOfAScreenNotGrabbedOrOffTheScreen) {
    std::string path = picture_path("x_screen_refused.bmp");
    remove(path.c_str());
    XScreen none;
    // A default XScreen has width 0, so x_screen_holds rejects every rectangle: no file is written
    // and no colours are counted.
    EXPECT_FALSE(x_screen_bmp_write(path, none, RECT{0, 0, 10, 10}));
    EXPECT_EQ(x_screen_colour_count(none, RECT{0, 0, 10, 10}), 0u);
    XScreen screen = flat_screen(40, 30, {10, 20, 30});
    // On the 40x30 screen, right and bottom are exclusive, so {0,0,40,30} is the whole screen.
    // Left -1, right 41 and bottom 31 each spill off by one pixel, {10,10,10,20} has zero width,
    // and {50,50,60,60} lies wholly off the screen.
    struct Case {
        RECT r;
        bool written;
    } cases[] = {
        {{0, 0, 40, 30}, true},   {{5, 5, 6, 6}, true},     {{-1, 0, 10, 10}, false},
        {{0, 0, 41, 30}, false},  {{30, 25, 40, 31}, false}, {{10, 10, 10, 20}, false},
        {{50, 50, 60, 60}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.r.left << "," << c.r.top << " " << c.r.right << ","
                                        << c.r.bottom);
        // The file is removed before each case so that exists reports only this case's write.
        remove(path.c_str());
        EXPECT_EQ(x_screen_bmp_write(path, screen, c.r), c.written);
        EXPECT_EQ(exists(path), c.written);
        EXPECT_EQ(x_screen_colour_count(screen, c.r), c.written ? 1u : 0u);
    }
    remove(path.c_str());
}

// A window that paints itself one colour.
LRESULT CALLBACK painted_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message != WM_PAINT) return DefWindowProcA(window, message, w, l);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    HBRUSH brush = CreateSolidBrush(RGB(200, 120, 40));
    // The fill covers the window's full 60x40 size. A WS_POPUP window has no frame, so every pixel
    // of its window rectangle is painted.
    RECT all = {0, 0, 60, 40};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    EndPaint(window, &paint);
    return 0;
}

// The window against a screen that shows it, one that does not (all black) and the screen as
// grabbed.
TEST(XScreen, AWindowIsShownOnlyWhereTheScreenHasItsPixels) {
    WNDCLASSA painted = {};
    painted.lpfnWndProc = painted_proc;
    painted.lpszClassName = "XScreenPainted";
    RegisterClassA(&painted);
    // WS_EX_TOPMOST keeps other windows from covering this one on the grabbed screen; its window
    // rectangle is 30,20 to 90,60.
    HWND window = CreateWindowExA(WS_EX_TOPMOST, "XScreenPainted", "", WS_POPUP | WS_VISIBLE, 30,
                                  20, 60, 40, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // UpdateWindow sends WM_PAINT at once, so the device context holds the colour before the
    // comparisons below.
    UpdateWindow(window);

    XScreen black = flat_screen(200, 100, {0, 0, 0});
    // On an all-black screen, every one of the 60*40 = 2400 pixels differs from the colour the
    // window holds.
    EXPECT_EQ(x_screen_differing(black, window), 60 * 40);
    XScreen drawn = black;
    // Painting exactly the window's rectangle onto the copy makes the screen agree with the
    // window's device context.
    for (int y = 20; y < 60; y++)
        for (int x = 30; x < 90; x++) {
            unsigned char *p = &drawn.rgb[(size_t(y) * drawn.width + x) * 3];
            p[0] = 200, p[1] = 120, p[2] = 40;
        }
    EXPECT_EQ(x_screen_differing(drawn, window), 0);
    // An empty screen fails x_screen_holds, which gives -1 instead of a count.
    EXPECT_EQ(x_screen_differing(XScreen{}, window), -1);

    // Grabs repeatedly until the window's drawing has reached the X screen, or until the tries run
    // out.
    XScreen grabbed = x_screen_grab_showing(window);
    ASSERT_GT(grabbed.width, 0) << "the X screen was not grabbed";
    EXPECT_EQ(x_screen_differing(grabbed, window), 0);
    // Counting the exact colour over the rectangle shows the whole window reached the screen
    // unchanged.
    EXPECT_EQ(x_screen_count_of(grabbed, RECT{30, 20, 90, 60}, {200, 120, 40}), 60 * 40);
    DestroyWindow(window);
}

} // namespace
