// The get-colour dialog under Wine, driven by a timer robot: its texts in both interface
// languages, the fields, browser and swatch kept in agreement after every change, the masks of
// the fields, and the results of OK, Enter, Cancel and Esc. A screenshot is kept.
#include "tests/zan/controls/zan_controls_fixture.h"

#include "zan/controls/zan_colorbrowser.h"
#include "zan/controls/zan_getcolor.h"
#include "zan/controls/zan_hls.h"
#include "zan/win/zan_win_keys.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace {

ZanGetColorContext *context() {
    return zan_getcolor_context_get(zan_handle_get("ZanGetColorOkButton"));
}

HWND window_of(ZanElement *element) { return static_cast<HWND>(zan_element_handle_get(element)); }

HWND dialog_window() {
    ZanElement *ok = zan_handle_get("ZanGetColorOkButton");
    HWND dialog = ok ? GetParent(window_of(ok)) : nullptr;
    return dialog && IsWindowVisible(dialog) ? dialog : nullptr;
}

std::string window_text(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string value(ZanElement *field) {
    const char *v = zan_attr_get(field, "VALUE");
    return v ? v : "(null)";
}

// The six fields as "red green blue | hue lum sat".
std::string fields() {
    ZanGetColorContext *c = context();
    return value(c->red_text) + " " + value(c->green_text) + " " + value(c->blue_text) + " | " +
           value(c->hue_text) + " " + value(c->lum_text) + " " + value(c->sat_text);
}

// The fields, the browser and the swatch (its image and its window) all show the context's
// colour. A field is rewritten only when its number differs, so "0.5" may stand for 0.50.
void expect_agreement(const char *where) {
    ZanGetColorContext *c = context();
    char rgb[32];
    snprintf(rgb, sizeof rgb, "%d %d %d", c->red, c->green, c->blue);
    EXPECT_EQ(value(c->red_text) + " " + value(c->green_text) + " " + value(c->blue_text), rgb)
        << where;
    EXPECT_EQ(zan_attr_int_get(c->hue_text, "VALUE"), (int)c->hue) << where;
    EXPECT_NEAR(zan_attr_float_get(c->lum_text, "VALUE"), c->lightness, 0.005) << where;
    EXPECT_NEAR(zan_attr_float_get(c->sat_text, "VALUE"), c->saturation, 0.005) << where;
    EXPECT_STREQ(zan_attr_get(c->browser, "RGB"), rgb) << where;
    float h, l, s;
    zan_bytes_to_hls(c->red, c->green, c->blue, &h, &l, &s);
    EXPECT_FLOAT_EQ(c->hue, h) << where;
    GvColor color = gv_color_encode(c->red, c->green, c->blue);
    const int centre = 25 * ZAN_GC_SWATCH_W + 40;
    EXPECT_EQ(gv_color_encode(c->swatch_image[0][centre], c->swatch_image[1][centre],
                              c->swatch_image[2][centre]),
              color)
        << where;
    EXPECT_EQ(zan_test_window_pixel(c->swatch, 40, 25), color) << where;
}

void field_set(ZanElement *field, const char *text) { zan_attr_store(field, "VALUE", text); }

// Posts the characters as key presses to the field, which has the focus.
void type(ZanElement *field, const char *keys) {
    for (const char *k = keys; *k; k++)
        zan_test_key(window_of(field), *k == '.' ? VK_OEM_PERIOD : toupper((unsigned char)*k));
}

// Canvas coordinates of the browser (y up) to its window's (y down).
void browser_mouse(UINT message, int x, int y) {
    SendMessageA(window_of(context()->browser), message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON,
                 MAKELPARAM(x, ZAN_CB_SIZE - 1 - y));
}

ZanRobot::Step dialog_up() {
    return [] { return dialog_window() != nullptr; };
}

ZanRobot::Step press_later(const char *button) {
    return zan_robot_do([button] { zan_test_click_later(zan_handle_get(button)); });
}

struct LanguageCase {
    const char *language, *title, *ok, *cancel, *red_label;
};

class ZanGetColorLanguage : public ZanControlsFixture,
                            public ::testing::WithParamInterface<LanguageCase> {
  protected:
    void TearDown() override {
        zan_language_set(nullptr);
        ZanControlsFixture::TearDown();
    }
};

// Built at the first call in the language of that moment; Cancel leaves the caller's colour.
TEST_P(ZanGetColorLanguage, TextsAndTheFieldsOfRed) {
    const LanguageCase &t = GetParam();
    zan_language_set(t.language);
    std::string title, ok, cancel, shown;
    bool red_label = false;
    ZanRobot robot({dialog_up(), zan_robot_do([&] {
                        HWND dialog = dialog_window();
                        title = window_text(dialog);
                        ok = window_text(window_of(zan_handle_get("ZanGetColorOkButton")));
                        cancel = window_text(window_of(zan_handle_get("ZanGetColorCancelButton")));
                        for (HWND child = GetWindow(dialog, GW_CHILD); child;
                             child = GetWindow(child, GW_HWNDNEXT))
                            red_label = red_label || window_text(child) == t.red_label;
                        shown = fields();
                    }),
                    press_later("ZanGetColorCancelButton")});
    unsigned char r = 255, g = 0, b = 0;
    EXPECT_EQ(zan_color_get(ZAN_POS_CENTER, ZAN_POS_CENTER, &r, &g, &b), 0);
    EXPECT_TRUE(robot.finished());
    EXPECT_EQ(title, t.title);
    EXPECT_EQ(ok, t.ok);
    EXPECT_EQ(cancel, t.cancel);
    EXPECT_TRUE(red_label) << t.red_label;
    EXPECT_EQ(shown, "255 0 0 | 0 0.50 1.00");
    EXPECT_EQ(r + g + b, 255);
    EXPECT_STREQ(zan_getcolor_label("nothing"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ZanGetColorLanguage,
    ::testing::Values(LanguageCase{nullptr, "Sele\xe7\xe3o de cor", "Ok", "Cancelar", "Verm"},
                      LanguageCase{"ENGLISH", "Color selection", "Ok", "Cancel", "Red"}));

// Every way of changing the colour brings the other views along; OK returns the last colour.
TEST_F(ZanControlsFixture, GetColorKeepsFieldsBrowserAndSwatchInAgreement) {
    ZanGetColorContext *c = nullptr;
    std::string typed[3];
    ZanRobot robot(
        {dialog_up(), zan_robot_wait(200), zan_robot_do([&] {
             c = context();
             expect_agreement("opened");
             // A release on the ring: hue 180.
             browser_mouse(WM_LBUTTONDOWN, 171, 90);
             browser_mouse(WM_MOUSEMOVE, 90, 170);
             expect_agreement("drag");
             browser_mouse(WM_LBUTTONUP, 10, 90);
             EXPECT_EQ(value(c->hue_text), "180");
             expect_agreement("ring pick");
             // Out-of-range bytes reaching Enter are clamped.
             field_set(c->red_text, "300");
             field_set(c->green_text, "-5");
             field_set(c->blue_text, "10");
             zan_key_callback_call(c->red_text, 13);
             EXPECT_STREQ(zan_attr_get(c->browser, "RGB"), "255 0 10");
             expect_agreement("rgb fields");
             field_set(c->hue_text, "120");
             field_set(c->lum_text, "0.25");
             field_set(c->sat_text, "1.00");
             zan_key_callback_call(c->sat_text, 13);
             EXPECT_EQ(fields(), "0 127 0 | 120 0.25 1.00");
             EXPECT_STREQ(zan_attr_get(c->browser, "RGB"), "0 127 0");
             // The browser's triangle mark followed: a key pick starts from it.
             zan_key_callback_call(c->browser, 328);
             expect_agreement("browser key");
             // Typed into the lightness field: "1.00" is taken, "x" after a "0" is not.
             SetFocus(window_of(c->lum_text));
             field_set(c->lum_text, "");
             type(c->lum_text, "1.00");
         }),
         zan_robot_do([&] {
             typed[0] = value(c->lum_text);
             field_set(c->lum_text, "");
             type(c->lum_text, "0x5");
         }),
         zan_robot_do([&] {
             typed[1] = value(c->lum_text);
             type(c->lum_text, ".5");
         }),
         zan_robot_do([&] {
             typed[2] = value(c->lum_text);
             // Leaving the field takes its value.
             SetFocus(window_of(c->sat_text));
         }),
         zan_robot_do([&] {
             EXPECT_EQ(value(c->lum_text), "0.5");
             EXPECT_FLOAT_EQ(c->lightness, 0.5f);
             expect_agreement("lightness typed");
             // Enter in a field takes its value and confirms the dialog.
             SetFocus(window_of(c->blue_text));
             field_set(c->blue_text, "");
             type(c->blue_text, "77");
         }),
         zan_robot_do([&] { zan_test_key(window_of(c->blue_text), VK_RETURN); })});
    unsigned char r = 255, g = 0, b = 0;
    EXPECT_EQ(zan_color_get(40, 40, &r, &g, &b), 1);
    EXPECT_TRUE(robot.finished());
    EXPECT_EQ(typed[0], "1.00");
    EXPECT_EQ(typed[1], "0");
    EXPECT_EQ(typed[2], "0.5");
    EXPECT_EQ(b, 77);
    EXPECT_EQ(gv_color_encode(r, g, b), gv_color_encode(c->red, c->green, c->blue));

    // The second call reuses the dialog, reset from the new colour; Esc answers as Cancel.
    ZanElement *dialog = zan_element_dialog_get(c->browser);
    std::string shown;
    ZanRobot again({dialog_up(), zan_robot_do([&] {
                        shown = fields();
                        expect_agreement("second call");
                        const char *build = getenv("STELVO_BUILD_DIR");
                        ASSERT_NE(build, nullptr);
                        std::string path =
                            std::string(build) + "/tests/zan/controls/zan_getcolor_screenshot.bmp";
                        XScreen screen = zan_test_screenshot(path, dialog_window());
                        ASSERT_GT(screen.width, 0) << path;
                        zan_test_expect_shown(screen, dialog_window());
                        HWND swatch = window_of(context()->swatch);
                        RECT client;
                        GetClientRect(swatch, &client);
                        EXPECT_EQ(screen.at_client(swatch, 40, client.bottom - 1 - 25),
                                  (std::array<int, 3>{128, 128, 128}));
                        SetFocus(window_of(zan_handle_get("ZanGetColorOkButton")));
                        zan_test_key(window_of(zan_handle_get("ZanGetColorOkButton")), VK_ESCAPE);
                    })});
    unsigned char r2 = 128, g2 = 128, b2 = 128;
    EXPECT_EQ(zan_color_get(40, 40, &r2, &g2, &b2), 0);
    EXPECT_TRUE(again.finished());
    EXPECT_EQ(zan_element_dialog_get(context()->browser), dialog);
    EXPECT_EQ(shown, "128 128 128 | 0 0.50 0.0");
    EXPECT_EQ(r2 + g2 + b2, 384);
}

// The swatch's frame takes the colours the browser reserved in the palette.
TEST_F(ZanControlsFixture, GetColorSwatchFrame) {
    GvColor pixels[4] = {};
    ZanRobot robot({dialog_up(), zan_robot_wait(200), zan_robot_do([&] {
                        ZanElement *swatch = context()->swatch;
                        pixels[0] = zan_test_window_pixel(swatch, 0, 25);
                        pixels[1] = zan_test_window_pixel(swatch, 79, 25);
                        pixels[2] = zan_test_window_pixel(swatch, 40, 0);
                        pixels[3] = zan_test_window_pixel(swatch, 40, 49);
                    }),
                    press_later("ZanGetColorOkButton")});
    unsigned char r = 10, g = 20, b = 30;
    EXPECT_EQ(zan_color_get(ZAN_POS_CENTER, ZAN_POS_CENTER, &r, &g, &b), 1);
    EXPECT_EQ(gv_color_encode(r, g, b), gv_color_encode(10, 20, 30));
    const GvColor *reserved;
    int count;
    zan_dither_reserved_get(&reserved, &count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(pixels[0], reserved[2]); // dark left column
    EXPECT_EQ(pixels[1], reserved[1]); // light right column
    EXPECT_EQ(pixels[2], reserved[1]); // light bottom row
    EXPECT_EQ(pixels[3], reserved[2]); // dark top row
}

}  // namespace
