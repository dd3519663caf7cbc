// Opening and closing the extra controls, and their shared drawing helpers' colours and pixels.
#include "tests/zan/controls/zan_controls_fixture.h"

#include "zan/controls/zan_controls.h"
#include "zan/controls/zan_ctl_draw.h"

namespace {

using ZanControlsTest = ZanControlsFixture;

// The channels are kept as ints and compared field by field, so a failed EXPECT_EQ prints three
// numbers through the operator<< below rather than an encoded GvColor.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream &operator<<(std::ostream &out, const Rgb &c) {
    return out << c.r << " " << c.g << " " << c.b;
}
// Decodes with gv_color_decode into bytes, which the braced return widens to ints.
Rgb rgb_of(GvColor c) {
    unsigned char r, g, b;
    gv_color_decode(c, &r, &g, &b);
    return {r, g, b};
}

} // namespace

// Opening again returns 0 and finds the very same class record. After a close and a reopen the
// record is still that pointer, and zan_val_new still builds an element of class "val".
TEST_F(ZanControlsTest, OpeningTwiceRegistersOnce) {
    ZanClassRec *val = zan_class_find("val");
    ASSERT_NE(val, nullptr);
    EXPECT_EQ(zan_controls_open(), 0);
    EXPECT_EQ(zan_class_find("val"), val);
    // Closed and opened again: the classes are kept.
    EXPECT_EQ(zan_controls_close(), 0);
    EXPECT_EQ(zan_controls_open(), 0);
    EXPECT_EQ(zan_class_find("val"), val);
    ZanElement *slider = zan_val_new("HORIZONTAL");
    ASSERT_NE(slider, nullptr);
    EXPECT_STREQ(zan_element_class_name_get(slider), "val");
    zan_element_destroy(slider);
}

// Each case gives a base colour and the light, mid and dark shades expected from it. For example,
// grey 128 gives white, 64 and 0. Black gives white for light but stays black for mid and dark.
// Base 100 50 0 gives light 255 205 155.
TEST_F(ZanControlsTest, ThreeDColours) {
    struct Case {
        Rgb base, light, mid, dark;
    };
    for (const Case &c : {Case{{192, 192, 192}, {255, 255, 255}, {128, 128, 128}, {64, 64, 64}},
                          Case{{128, 128, 128}, {255, 255, 255}, {64, 64, 64}, {0, 0, 0}},
                          Case{{100, 50, 0}, {255, 205, 155}, {50, 25, 0}, {0, 0, 0}},
                          Case{{200, 10, 250}, {255, 255, 255}, {136, 5, 186}, {72, 0, 122}},
                          Case{{0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {0, 0, 0}}}) {
        // Failures inside the loop are labelled with the base colour through the Rgb operator<<.
        SCOPED_TRACE(testing::Message() << c.base);
        GvColor light, mid, dark;
        zan_ctl_colors_3d(gv_color_encode(c.base.r, c.base.g, c.base.b), &light, &mid, &dark);
        EXPECT_EQ(rgb_of(light), c.light);
        EXPECT_EQ(rgb_of(mid), c.mid);
        EXPECT_EQ(rgb_of(dark), c.dark);
    }
}

// A three-number text is read as red, green and blue. TRANSPARENT encodes as white. A name
// registered with zan_handle_set resolves to its colour. Unparsable text and null both give black.
TEST_F(ZanControlsTest, ColourTexts) {
    zan_handle_set("teal", zan_color_new(0, 128, 128));
    EXPECT_EQ(zan_ctl_color_encode("10 20 30"), gv_color_encode(10, 20, 30));
    EXPECT_EQ(zan_ctl_color_encode("TRANSPARENT"), gv_color_encode(255, 255, 255));
    EXPECT_EQ(zan_ctl_color_encode("teal"), gv_color_encode(0, 128, 128));
    EXPECT_EQ(zan_ctl_color_encode("no colour"), gv_color_encode(0, 0, 0));
    EXPECT_EQ(zan_ctl_color_encode(nullptr), gv_color_encode(0, 0, 0));
}

// An element with no parent and no dialog reports grey 128 128 128.
TEST_F(ZanControlsTest, BackgroundFallsBackToParentDialogAndGrey) {
    ZanElement *alone = zan_canvas_new(nullptr);
    EXPECT_STREQ(zan_ctl_bgcolor_get(alone), "128 128 128");
    zan_element_destroy(alone);

    ZanElement *control = zan_canvas_new(nullptr);
    ZanElement *box = zan_vbox_new(control, nullptr);
    // Inside a box that has no dialog the answer is still grey.
    EXPECT_STREQ(zan_ctl_bgcolor_get(control), "128 128 128");
    ZanElement *dialog = zan_dialog_new(box);
    zan_attr_set(dialog, "BGCOLOR", "1 2 3");
    EXPECT_STREQ(zan_ctl_parent_bgcolor_get(control), "1 2 3");
    // The own dictionary walks up for the inheritable name before the parent is asked.
    EXPECT_STREQ(zan_ctl_bgcolor_get(control), "1 2 3");
    // The box's own BGCOLOR now comes before the dialog's when the parent is asked.
    zan_attr_set(box, "BGCOLOR", "4 5 6");
    EXPECT_STREQ(zan_ctl_parent_bgcolor_get(control), "4 5 6");
    // The control's own value wins for itself, while its parent still reports the box's value.
    zan_attr_set(control, "BGCOLOR", "7 8 9");
    EXPECT_STREQ(zan_ctl_bgcolor_get(control), "7 8 9");
    EXPECT_STREQ(zan_ctl_parent_bgcolor_get(control), "4 5 6");
    zan_element_destroy(dialog);
}

namespace {

// A drawing canvas on a mapped canvas element of w x h, cleared to grey.
class ZanControlsPixelTest : public ZanControlsFixture {
  protected:
    // These match the RASTERSIZE 60x40 set in SetUp. The focus test uses them as its edge lengths
    // and loop bounds.
    const int w = 60, h = 40;
    ZanElement *element = nullptr;
    GvCanvasHandle canvas = nullptr;
    // The four colours are distinct, so each probed pixel tells which colour drew it. Grey is the
    // clear colour, so it marks untouched pixels.
    GvColor light = gv_color_encode(250, 250, 250), mid = gv_color_encode(120, 120, 120),
            dark = gv_color_encode(30, 30, 30), grey = gv_color_encode(180, 180, 180);

    void SetUp() override {
        ZanControlsFixture::SetUp();
        element = zan_canvas_new(nullptr);
        zan_attr_set(element, "RASTERSIZE", "60x40");
        zan_attr_set(element, "BORDER", "NO");
        ZanElement *dialog = zan_dialog_new(element);
        ASSERT_EQ(zan_dialog_show_at(dialog, 30, 30), 0);
        zan_test_settle();
        // The drawing canvas is created only after the dialog is shown and settled, so it is bound
        // to the element's existing window.
        canvas = gv_canvas_create(gv_zan_driver_get(), element);
        ASSERT_NE(canvas, nullptr);
        gv_canvas_activate(canvas);
        gv_bg_color_set(grey);
        gv_canvas_clear();
    }
    void TearDown() override {
        // The canvas is killed before the fixture's own teardown runs.
        gv_canvas_kill(canvas);
        ZanControlsFixture::TearDown();
    }
    // The pixel at (x, y) in the drawing library's coordinates.
    GvColor at(int x, int y) { return zan_test_window_pixel(element, x, y); }
};

} // namespace

// Coordinates have y pointing up, so y 15 is each box's top. Sunken boxes show mid on the outer
// left and top, dark one pixel in, and light on the bottom and right. Raised boxes show light on
// the left and top, dark on the bottom and right, and mid one pixel inside those.
TEST_F(ZanControlsPixelTest, SunkenAndRaisedBoxEdges) {
    zan_ctl_box_sunken_draw(2, 3, 20, 15, light, mid, dark);
    zan_ctl_box_raised_draw(30, 3, 50, 15, light, mid, dark);
    struct Probe {
        int x, y;
        GvColor expected;
        const char *what;
    };
    for (const Probe &p : {
             Probe{2, 4, mid, "sunken outer left"},    Probe{2, 15, mid, "sunken top-left"},
             Probe{19, 15, mid, "sunken outer top"},   Probe{3, 5, dark, "sunken inner left"},
             Probe{18, 14, dark, "sunken inner top"},  Probe{2, 3, light, "sunken bottom-left"},
             Probe{20, 3, light, "sunken bottom"},     Probe{20, 15, light, "sunken right"},
             Probe{10, 10, grey, "sunken inside"},     Probe{30, 4, light, "raised left"},
             Probe{49, 15, light, "raised top"},       Probe{30, 3, dark, "raised bottom"},
             Probe{50, 15, dark, "raised right"},      Probe{31, 4, mid, "raised inner bottom"},
             Probe{49, 5, mid, "raised inner right"},  Probe{49, 14, mid, "raised inner right top"},
             Probe{40, 10, grey, "raised inside"},     Probe{25, 10, grey, "between"}}) {
        EXPECT_EQ(rgb_of(at(p.x, p.y)), rgb_of(p.expected)) << p.what;
    }
}

// The vertical mark at x 10 runs from y 5 to 30: dark at x 9, light at x 10, grey at x 11 and at y
// 31. The horizontal mark at y 20 runs from x 20 to 50: light at y 20, dark at y 21, grey at y 19.
TEST_F(ZanControlsPixelTest, GroovesAreTwoTone) {
    zan_ctl_mark_vertical_draw(10, 5, 30, light, dark);
    zan_ctl_mark_horizontal_draw(20, 50, 20, light, dark);
    EXPECT_EQ(rgb_of(at(9, 5)), rgb_of(dark));
    EXPECT_EQ(rgb_of(at(9, 30)), rgb_of(dark));
    EXPECT_EQ(rgb_of(at(10, 17)), rgb_of(light));
    EXPECT_EQ(rgb_of(at(11, 17)), rgb_of(grey));
    EXPECT_EQ(rgb_of(at(9, 31)), rgb_of(grey));
    EXPECT_EQ(rgb_of(at(35, 21)), rgb_of(dark));
    EXPECT_EQ(rgb_of(at(35, 20)), rgb_of(light));
    EXPECT_EQ(rgb_of(at(50, 20)), rgb_of(light));
    EXPECT_EQ(rgb_of(at(35, 19)), rgb_of(grey));
}

// Over the whole canvas the dotted frame changes pixels on all four edges and none inside.
TEST_F(ZanControlsPixelTest, FocusRectangleCoversTheClientArea) {
    zan_ctl_focus_rect_draw(element, 0, 0, w - 1, h - 1);
    auto changed = [&](int x0, int y0, int dx, int dy, int n) {
        int count = 0;
        for (int i = 0; i < n; i++) count += at(x0 + i * dx, y0 + i * dy) != grey;
        return count;
    };
    // The frame is dotted, so about half of each edge changes: at least 29 of the 60 pixels along
    // a row and 19 of the 40 in a column.
    EXPECT_GE(changed(0, 0, 1, 0, w), w / 2 - 1);         // bottom row
    EXPECT_GE(changed(0, h - 1, 1, 0, w), w / 2 - 1);     // top row
    EXPECT_GE(changed(0, 0, 0, 1, h), h / 2 - 1);         // left column
    EXPECT_GE(changed(w - 1, 0, 0, 1, h), h / 2 - 1);     // right column
    // The rows and column just inside the edges stay untouched.
    EXPECT_EQ(changed(1, 1, 1, 0, w - 2), 0);
    EXPECT_EQ(changed(1, h - 2, 1, 0, w - 2), 0);
    EXPECT_EQ(changed(1, 1, 0, 1, h - 2), 0);
    // Drawn again, the inverting frame is gone.
    zan_ctl_focus_rect_draw(element, w - 1, h - 1, 0, 0);
    EXPECT_EQ(changed(0, 0, 1, 0, w), 0);
    EXPECT_EQ(changed(w - 1, 0, 0, 1, h), 0);
}
