// The colour browser under Wine: its colour through "RGB", its ring and triangle read back from
// its window, and picks by mouse and keys with the callbacks in order; a screenshot of it is kept.
#include "tests/zan/controls/zan_controls_fixture.h"

#include "zan/controls/zan_colorbrowser.h"
#include "zan/controls/zan_hls.h"
#include "zan/win/zan_win_keys.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

std::vector<std::string> cb_log;

template <int Kind>
int cb_logged(ZanElement *, unsigned char r, unsigned char g, unsigned char b) {
    char line[64];
    snprintf(line, sizeof line, "%s %d %d %d", Kind ? "change" : "drag", r, g, b);
    cb_log.push_back(line);
    return ZAN_CB_DEFAULT;
}

std::string joined() {
    std::string all;
    for (const std::string &line : cb_log) all += (all.empty() ? "" : "|") + line;
    return all;
}

GvColor hls_color(float h, float l, float s) {
    unsigned char rgb[3];
    zan_hls_to_bytes(h, l, s, rgb);
    return gv_color_encode(rgb[0], rgb[1], rgb[2]);
}

class ZanColorBrowserTest : public ZanControlsFixture {
  protected:
    ZanElement *browser = nullptr, *dialog = nullptr;

    void SetUp() override {
        ZanControlsFixture::SetUp();
        cb_log.clear();
        zan_function_set("t_drag", zan_callback(cb_logged<0>));
        zan_function_set("t_change", zan_callback(cb_logged<1>));
        browser = zan_colorbrowser_new();
        ASSERT_NE(browser, nullptr);
        zan_attr_list_set(browser, "DRAG_CB=t_drag,CHANGE_CB=t_change");
        dialog = zan_dialog_new(zan_vbox_new(browser, nullptr));
        zan_attr_set(dialog, "TITLE", "colorbrowser");
        ASSERT_EQ(zan_dialog_show_at(dialog, 40, 40), 0);
        zan_test_settle();
    }

    ZanColorBrowserContext *context() {
        return zan_ctl_record_get<ZanColorBrowserContext>(browser, "_zan_colorbrowser_context_");
    }

    // Canvas coordinates (y up) to the window's (y down).
    void mouse(UINT message, int x, int y) {
        HWND w = static_cast<HWND>(zan_element_handle_get(browser));
        SendMessageA(w, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON,
                     MAKELPARAM(x, ZAN_CB_SIZE - 1 - y));
    }
    // As the message loop hands a key to the element's callbacks.
    void key(int code) { zan_key_callback_call(browser, code); }
};

TEST_F(ZanColorBrowserTest, ColourAttribute) {
    ZanColorBrowserContext *c = context();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->tag, ZAN_CB_TAG);
    EXPECT_STREQ(zan_attr_get(browser, "RGB"), "255 0 0");
    EXPECT_FLOAT_EQ(c->hue, 0);
    EXPECT_FLOAT_EQ(c->lightness, 0.5f);
    EXPECT_FLOAT_EQ(c->saturation, 1);
    EXPECT_EQ(c->ring_x, 171);
    EXPECT_EQ(c->ring_y, 90);
    EXPECT_EQ(c->tri_x, 158);
    EXPECT_EQ(c->tri_y, 90);
    zan_attr_set(browser, "RGB", "128 128 128");
    EXPECT_EQ(c->saturation, 0);
    EXPECT_EQ(c->hue, 0);
    EXPECT_EQ(c->tri_x, 50);
    EXPECT_EQ(c->tri_y, 90);
    zan_attr_set(browser, "RGB", "300 -5 10");
    EXPECT_STREQ(zan_attr_get(browser, "RGB"), "255 0 10");
    zan_attr_set(browser, "RGB", "1 2");
    EXPECT_STREQ(zan_attr_get(browser, "RGB"), "255 0 10");
    EXPECT_EQ(joined(), "");  // setting calls nothing
}

// Ring and triangle pixels of the window against the formulas, away from marks, ticks and frame.
TEST_F(ZanColorBrowserTest, Pixels) {
    zan_attr_set(browser, "RGB", "0 128 255");
    zan_test_settle();
    ZanColorBrowserContext *c = context();
    int checked = 0;
    for (int j = 0; j < ZAN_CB_SIZE; j += 7)
        for (int i = 0; i < ZAN_CB_SIZE; i += 7) {
            int d2 = (90 - i) * (90 - i) + (90 - j) * (90 - j);
            bool near_mark = std::abs(i - c->ring_x) < 6 && std::abs(j - c->ring_y) < 6;
            if (d2 > 75 * 75 && d2 < 87 * 87 && !near_mark) {
                float hue = std::atan2(float(j - 90), float(i - 90)) * 57.295784f;
                // Ticks lie on the six 60-degree spokes.
                float spoke = std::fmod(hue + 360.0f, 60.0f);
                if (spoke < 4 || spoke > 56) continue;
                EXPECT_EQ(zan_test_window_pixel(browser, i, j), hls_color(hue, 0.5f, 1))
                    << i << "," << j;
                ++checked;
            }
            int p = j - 36, q = i - 50;
            bool inside = p > 2 && p < 105 && q > 1 && q < 2 * p - 2 && q < 216 - 2 * p - 2;
            bool near_tri = std::abs(i - c->tri_x) < 6 && std::abs(j - c->tri_y) < 6;
            if (inside && !near_tri) {
                float l = p / 107.0f, s = float(q) / (108 - std::abs(2 * p - 108));
                EXPECT_EQ(zan_test_window_pixel(browser, i, j), hls_color(c->hue, l, s))
                    << i << "," << j;
                ++checked;
            }
        }
    EXPECT_GT(checked, 200);
    // The mark changes what is under it.
    GvColor under = hls_color(c->hue, c->lightness, c->saturation);
    EXPECT_NE(zan_test_window_pixel(browser, c->tri_x, c->tri_y), under);
}

TEST_F(ZanColorBrowserTest, Picks) {
    ZanColorBrowserContext *c = context();
    // The outer edge starts nothing; the centre starts no ring drag but lies in the triangle.
    mouse(WM_LBUTTONDOWN, 180, 90);
    EXPECT_EQ(c->ring_drag + c->triangle_drag, 0);
    mouse(WM_LBUTTONUP, 180, 90);
    EXPECT_EQ(joined(), "");
    mouse(WM_LBUTTONDOWN, 90, 90);
    EXPECT_EQ(c->ring_drag, 0);
    EXPECT_EQ(c->triangle_drag, 1);
    mouse(WM_LBUTTONUP, 180, 90);
    EXPECT_EQ(joined(), "change 255 0 0");
    // A ring drag to hue 90, released at hue 180.
    mouse(WM_LBUTTONDOWN, 171, 90);
    EXPECT_EQ(c->ring_drag, 1);
    mouse(WM_MOUSEMOVE, 90, 170);
    EXPECT_EQ(c->ring_x, 90);
    EXPECT_EQ(c->ring_y, 171);
    mouse(WM_LBUTTONUP, 10, 90);
    EXPECT_EQ(c->ring_drag, 0);
    EXPECT_FLOAT_EQ(c->hue, 180);
    EXPECT_EQ(c->ring_x, 9);
    EXPECT_EQ(c->ring_y, 90);
    // The triangle took the new hue: its apex region is now cyan.
    EXPECT_EQ(zan_test_window_pixel(browser, 140, 90), hls_color(180, 54 / 107.0f, 90.0f / 108));
    // A triangle drag, clamped at the left edge, then keys.
    mouse(WM_LBUTTONDOWN, 100, 90);
    EXPECT_EQ(c->triangle_drag, 1);
    mouse(WM_MOUSEMOVE, 104, 90);
    mouse(WM_LBUTTONUP, 20, 90);
    EXPECT_EQ(c->tri_x, 50);
    EXPECT_EQ(c->tri_y, 90);
    key(331);
    EXPECT_EQ(c->tri_x, 50);
    key(333);
    key(328);
    EXPECT_EQ(c->tri_x, 51);
    EXPECT_EQ(c->tri_y, 91);
    key('A');
    EXPECT_EQ(joined(),
              "change 255 0 0|drag 127 255 0|change 0 255 255|drag 63 191 191|change 127 127 127|change 127 127 127|"
              "change 126 128 128|change 128 131 131");
}

// The screen shows the browser as drawn: the ring at 30 degrees, between two ticks, in its hue.
TEST_F(ZanColorBrowserTest, Screenshot) {
    zan_attr_set(browser, "RGB", "40 160 90");
    zan_test_settle();
    HWND window = static_cast<HWND>(zan_element_handle_get(dialog));
    const char *build = getenv("STELVO_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    std::string path = std::string(build) + "/tests/zan/controls/zan_colorbrowser_screenshot.bmp";
    XScreen screen = zan_test_screenshot(path, window);
    ASSERT_GT(screen.width, 0) << path;
    zan_test_expect_shown(screen, window);
    auto [red, green, blue] = screen.at_client(static_cast<HWND>(zan_element_handle_get(browser)),
                                               160, ZAN_CB_SIZE - 1 - 130);
    EXPECT_EQ(gv_color_encode((unsigned char)red, (unsigned char)green, (unsigned char)blue),
              hls_color(std::atan2(40.0f, 70.0f) * 57.295784f, 0.5f, 1));
}

}  // namespace
