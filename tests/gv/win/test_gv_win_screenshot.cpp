// A screenshot of a toolkit canvas with every primitive and text, kept as an artifact of
// the run (gv_win_screenshot.bmp in this test's build directory; a PNG is made from it). What
// the X screen shows of the window is checked against the same drawing on an off-screen image
// of the window's size: a window canvas that missed the window's new size, drew at the wrong place or upside
// down, or lost colours differs from it.
#include "tests/gv/win/gv_win_fixture.h"

#include <stdlib.h>
#include <string>

namespace {

void gv_test_every_primitive_draw() {
    gv_bg_color_set(gv_color_encode(250, 248, 235));
    gv_canvas_clear();
    gv_fg_color_set(gv_color_encode(200, 30, 30));
    gv_box_fill(10, 70, 170, 230);
    gv_fg_color_set(gv_color_encode(20, 20, 160));
    gv_rect_draw(80, 140, 170, 230);
    gv_line_width_set(3);
    gv_line_draw(150, 170, 210, 230);
    gv_line_width_set(1);
    gv_line_type_set(GV_LINE_DASH_DOT);
    gv_line_draw(150, 230, 210, 170);
    gv_line_type_set(GV_LINE_CONTINUOUS);
    gv_fg_color_set(gv_color_encode(30, 150, 60));
    gv_sector_fill(260, 200, 70, 60, 20, 300);
    gv_arc_draw(260, 200, 80, 70, 0, 360);
    gv_fill_style_set(GV_FILL_HATCH);
    gv_hatch_set(GV_HATCH_DIAGCROSS);
    gv_poly_begin(GV_POLY_FILL);
    gv_poly_vertex(10, 90); gv_poly_vertex(90, 100); gv_poly_vertex(60, 160); gv_poly_vertex(20, 140);
    gv_poly_end();
    const unsigned char stipple[16] = {1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0, 1};
    gv_stipple_set(4, 4, stipple);
    gv_fill_style_set(GV_FILL_STIPPLE);
    gv_box_fill(100, 150, 100, 160);
    GvColor pattern[4] = {gv_color_encode(255, 200, 0), gv_color_encode(0, 120, 255),
                          gv_color_encode(0, 120, 255), gv_color_encode(255, 200, 0)};
    gv_pattern_set(2, 2, pattern);
    gv_fill_style_set(GV_FILL_PATTERN);
    gv_sector_fill(200, 130, 60, 60, 0, 360);
    gv_fill_style_set(GV_FILL_SOLID);
    unsigned char r[64], g[64], b[64];
    for (int i = 0; i < 64; i++) r[i] = (unsigned char)(i * 4), g[i] = (unsigned char)(255 - i * 4), b[i] = 128;
    gv_image_rgb_put(8, 8, r, g, b, 250, 100, 48, 48);
    gv_marker_type_set(GV_MARK_STAR);
    gv_marker_size_set(9);
    gv_marker_draw(300, 160);
    gv_fg_color_set(gv_color_encode(0, 0, 0));
    gv_font_desc_set("Times New Roman:BOLD,ITALIC:14");
    gv_text_draw(10, 50, "Gv on GDI");
    gv_font_desc_set("Arial::10");
    gv_text_angle_set(30);
    gv_text_draw(150, 20, "rotated");
    gv_text_angle_set(0);
    gv_combine_mode_set(GV_COMBINE_XOR);
    gv_fg_color_set(gv_color_encode(255, 255, 255));
    gv_font_desc_set("Courier New:BOLD:16");
    gv_text_draw(20, 190, "xor");
    gv_combine_mode_set(GV_COMBINE_REPLACE);
}

} // namespace

TEST_F(GvWinTest, CanvasWithEveryPrimitiveIsCaptured) {
    HWND hwnd = (HWND)zan_attr_get(element, "WID");
    SetWindowPos((HWND)dialog->native_handle, nullptr, 0, 0, 400, 320, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowPos(hwnd, nullptr, 0, 0, 320, 240, SWP_NOMOVE | SWP_NOZORDER);
    gv_canvas_activate(window);
    gv_test_every_primitive_draw();
    GdiFlush();
    zan_test_pump();
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    RECT client = {origin.x, origin.y, origin.x + 320, origin.y + 240};
    const char *build = getenv("STELVO_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    std::string path = std::string(build) + "/tests/gv/win/gv_win_screenshot.bmp";
    XScreen screen = x_screen_grab_showing(hwnd);
    ASSERT_TRUE(x_screen_bmp_write(path, screen, client)) << path;

    ASSERT_NE(offscreen(320, 240), nullptr);
    gv_test_every_primitive_draw();
    GvPixels drawn = gv_test_canvas_pixels();
    auto shown = [&](int x, int y) {
        auto [red, green, blue] = screen.at(origin.x + x, origin.y + y);
        return RGB(red, green, blue);
    };
    int differing = 0;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) differing += shown(x, y) != drawn.at(x, y);
    EXPECT_EQ(differing, 0);
    // Device rows from the top: the red box (10..70, 170..230 up from the bottom) right of the
    // xor text, and the background round it.
    EXPECT_EQ(shown(62, 239 - 220), RGB(200, 30, 30));
    EXPECT_EQ(shown(40, 239 - 235), RGB(250, 248, 235));
    EXPECT_EQ(shown(5, 239 - 5), RGB(250, 248, 235));
}
