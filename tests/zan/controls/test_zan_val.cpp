// The valuator "val" under Wine: mouse, keys, wheel and attributes as the toolkit delivers them,
// the callbacks with their values, and its drawing read back from its window.
#include "tests/zan/controls/zan_controls_fixture.h"

#include "zan/controls/zan_val_draw.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Every callback line lands here in call order; the fixture and each table case clear it, so a
// test sees only what its own inputs caused.
std::vector<std::string> val_log;

// Kind is fixed when SetUp registers each instance and picks the word; the value is the one the
// valuator passes to the callback.
template <int Kind>
int val_logged(ZanElement *, double value) {
    static const char *const names[] = {"press", "move", "release"};
    char line[64];
    // Six decimals match the expected texts: 0.99 is logged as "move 0.990000".
    snprintf(line, sizeof line, "%s %.6f", names[Kind], value);
    val_log.push_back(line);
    return ZAN_CB_DEFAULT;
}

// One input as the window receives it; x and y are window coordinates (y downward).
struct Input {
    // For the mouse kinds a and b are x and y; for KEY and KEY_UP a is the virtual-key code; for
    // WHEEL a is the number of notches, up positive.
    enum Kind { DOWN, DRAG, UP, RIGHT_DOWN, KEY, KEY_UP, WHEEL, MOVE } kind;
    int a = 0, b = 0;
};

class ZanValTest : public ZanControlsFixture {
  protected:
    // The t_ names must be registered before shown() sets them as BUTTON_PRESS_CB, MOUSEMOVE_CB
    // and BUTTON_RELEASE_CB.
    void SetUp() override {
        ZanControlsFixture::SetUp();
        val_log.clear();
        zan_function_set("t_press", zan_callback(val_logged<0>));
        zan_function_set("t_move", zan_callback(val_logged<1>));
        zan_function_set("t_release", zan_callback(val_logged<2>));
    }

    // A shown valuator with the callbacks and attributes (set before mapping unless after).
    ZanElement *shown(const char *type, const char *before = "", const char *after = "") {
        ZanElement *val = zan_val_new(type);
        EXPECT_NE(val, nullptr);
        // The grey background is the face colour the drawing tests compare against.
        zan_attr_list_set(val, "BUTTON_PRESS_CB=t_press,MOUSEMOVE_CB=t_move,"
                               "BUTTON_RELEASE_CB=t_release,BGCOLOR=\"192 192 192\"");
        // "before" is applied while the control is still unmapped; "after" once the dialog is
        // shown and messages are settled, so it goes through the mapped control.
        zan_attr_list_set(val, before);
        ZanElement *dialog = zan_dialog_new(zan_vbox_new(val, nullptr));
        zan_attr_set(dialog, "TITLE", "val");
        // Settling lets the window be sized and painted before inputs are sent or pixels read.
        EXPECT_EQ(zan_dialog_show_at(dialog, 50, 50), 0);
        zan_test_settle();
        zan_attr_list_set(val, after);
        return val;
    }

    static ZanValuatorData *data(ZanElement *val) {
        return zan_ctl_record_get<ZanValuatorData>(val, "VALUATOR_DATA");
    }

    // SendMessageA returns only after the window handled the message, so the record and log can be
    // checked right after.
    static void input(ZanElement *val, const Input &in) {
        HWND w = static_cast<HWND>(zan_element_handle_get(val));
        LPARAM at = MAKELPARAM(in.a, in.b);
        switch (in.kind) {
        case Input::DOWN: SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, at); break;
        case Input::DRAG: SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, at); break;
        case Input::MOVE: SendMessageA(w, WM_MOUSEMOVE, 0, at); break;
        case Input::UP: SendMessageA(w, WM_LBUTTONUP, 0, at); break;
        case Input::RIGHT_DOWN: SendMessageA(w, WM_RBUTTONDOWN, MK_RBUTTON, at); break;
        // Key down with repeat count 1; key up sets the previous-state and transition bits, as the
        // system sends a release.
        case Input::KEY: SendMessageA(w, WM_KEYDOWN, in.a, 1); break;
        case Input::KEY_UP: SendMessageA(w, WM_KEYUP, in.a, 0xC0000001); break;
        // The wheel delta sits in the high word of wParam, 120 per notch: WHEEL 1 sends 120, WHEEL
        // -2 sends -240.
        case Input::WHEEL: SendMessageA(w, WM_MOUSEWHEEL, MAKEWPARAM(0, in.a * 120), 0); break;
        }
    }
};

std::string joined(const std::vector<std::string> &lines) {
    std::string all;
    for (const std::string &line : lines) all += (all.empty() ? "" : "|") + line;
    return all;
}

// One case for BehaviourTable: a name for the trace, the TYPE, attributes applied after showing,
// the inputs in order, the final value and the expected log joined with "|".
struct BehaviourCase {
    const char *what, *type, *attributes;
    std::vector<Input> inputs;
    double value;
    const char *log;
};

const Input key_right{Input::KEY, VK_RIGHT};

const BehaviourCase behaviour_cases[] = {
    {"click at 62 is the middle", "HORIZONTAL", "", {{Input::DOWN, 62, 14}, {Input::UP, 62, 14}},
     0.5, "press 0.500000|release 0.500000"},
    {"drag past the end", "HORIZONTAL", "",
     {{Input::DOWN, 12, 14}, {Input::DRAG, 111, 14}, {Input::DRAG, 300, 14}, {Input::UP, 300, 14}},
     1, "press 0.000000|move 0.990000|move 1.000000|release 1.000000"},
    {"drag before the start", "HORIZONTAL", "VALUE=0.5",
     {{Input::DOWN, 62, 14}, {Input::DRAG, -40, 14}, {Input::UP, -40, 14}}, 0,
     "press 0.500000|move 0.000000|release 0.000000"},
    {"motion without a press", "HORIZONTAL", "", {{Input::DRAG, 62, 14}}, 0, ""},
    {"motion without button 1", "HORIZONTAL", "",
     {{Input::DOWN, 12, 14}, {Input::MOVE, 62, 14}}, 0, "press 0.000000"},
    {"release without a press", "HORIZONTAL", "", {{Input::UP, 62, 14}}, 0, ""},
    {"button 3 is ignored", "HORIZONTAL", "", {{Input::RIGHT_DOWN, 62, 14}}, 0, ""},
    {"ten steps right", "HORIZONTAL", "",
     {key_right, key_right, key_right, key_right, key_right, key_right, key_right, key_right,
      key_right, key_right, {Input::KEY_UP, VK_RIGHT}},
     0.1,
     "press 0.010000|move 0.020000|move 0.030000|move 0.040000|move 0.050000|move "
     "0.060000|move 0.070000|move 0.080000|move 0.090000|move 0.100000|release 0.100000"},
    {"a step near the minimum snaps to it", "HORIZONTAL", "VALUE=0.015",
     {{Input::KEY, VK_LEFT}, {Input::KEY_UP, VK_LEFT}}, 0, "press 0.000000|release 0.000000"},
    {"a step away from the minimum", "HORIZONTAL", "VALUE=0.005", {{Input::KEY, VK_UP}}, 0.015,
     "press 0.015000"},
    {"down below the minimum", "HORIZONTAL", "", {{Input::KEY, VK_DOWN}}, 0, "press 0.000000"},
    {"home is the maximum, end the minimum", "HORIZONTAL", "VALUE=0.3",
     {{Input::KEY, VK_HOME}, {Input::KEY_UP, VK_HOME}, {Input::KEY, VK_END}}, 0,
     "press 1.000000|release 1.000000|press 0.000000"},
    {"page up and down", "HORIZONTAL", "VALUE=0.5,PAGESTEP=0.25",
     {{Input::KEY, VK_PRIOR}, {Input::KEY, VK_PRIOR}, {Input::KEY, VK_NEXT}}, 0.75,
     "press 0.750000|move 1.000000|move 0.750000"},
    {"step of 0.1 on -1 to 1", "HORIZONTAL", "STEP=0.1,MIN=-1", {{Input::KEY, VK_RIGHT}}, 0.2,
     "press 0.200000"},
    {"other keys are ignored", "HORIZONTAL", "", {{Input::KEY, 'A'}, {Input::KEY, VK_SPACE}}, 0,
     ""},
    {"one wheel notch on 0 to 10", "HORIZONTAL", "MAX=10", {{Input::WHEEL, 1}}, 0.1,
     "press 0.100000|release 0.100000"},
    {"wheel down at the minimum", "HORIZONTAL", "MAX=10", {{Input::WHEEL, -2}}, 0,
     "press 0.000000|release 0.000000"},
    {"inactive takes nothing", "HORIZONTAL", "ACTIVE=NO",
     {{Input::DOWN, 62, 14}, {Input::UP, 62, 14}, key_right, {Input::WHEEL, 1}}, 0, ""},
    {"vertical click in the middle", "VERTICAL", "",
     {{Input::DOWN, 14, 61}, {Input::DRAG, 14, 12}, {Input::UP, 14, 12}}, 0.99,
     "press 0.500000|move 0.990000|release 0.990000"},
    {"vertical up arrow", "VERTICAL", "", {{Input::KEY, VK_UP}}, 0.01, "press 0.010000"},
};

} // namespace

// Each case gets a new dialog, destroyed at the end, so no value, focus or capture carries into
// the next.
TEST_F(ZanValTest, BehaviourTable) {
    for (const BehaviourCase &c : behaviour_cases) {
        SCOPED_TRACE(c.what);
        val_log.clear();
        ZanElement *val = shown(c.type, "", c.attributes);
        // Cleared again so that anything logged while showing and setting attributes is not
        // counted.
        val_log.clear();
        for (const Input &in : c.inputs) input(val, in);
        // A tolerance, not equality, since ten steps of 0.01 need not sum to exactly 0.1.
        EXPECT_NEAR(data(val)->value, c.value, 1e-9);
        EXPECT_EQ(joined(val_log), c.log);
        zan_element_destroy(zan_element_dialog_get(val));
    }
}

// The record exists and holds its defaults before the control is ever shown.
TEST_F(ZanValTest, CreationDefaults) {
    ZanElement *val = zan_val_new("HORIZONTAL");
    ASSERT_NE(val, nullptr);
    ZanValuatorData *d = data(val);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->min, 0);
    EXPECT_EQ(d->max, 1);
    EXPECT_EQ(d->value, 0);
    EXPECT_EQ(d->step, 0.01);
    EXPECT_EQ(d->page_step, 0.1);
    EXPECT_EQ(d->active, 1);
    EXPECT_STREQ(zan_attr_get(val, "TYPE"), "HORIZONTAL");
    // 124x28 is the size every coordinate in the horizontal cases and drawings is based on.
    EXPECT_STREQ(zan_env_get(val, "RASTERSIZE"), "124x28");
    EXPECT_STREQ(zan_env_get(val, "ACTION"), "zanvaluator_repaint");
    EXPECT_STREQ(zan_env_get(val, "KEYPRESS_CB"), "zanvaluator_keypress");
    EXPECT_STREQ(zan_env_get(val, "BORDER"), "NO");
    EXPECT_NE(zan_function_get("zanvaluator_wheel"), nullptr);
    zan_element_destroy(val);

    ZanElement *vertical = zan_val_new("VERTICAL");
    EXPECT_STREQ(zan_attr_get(vertical, "TYPE"), "VERTICAL");
    EXPECT_STREQ(zan_env_get(vertical, "RASTERSIZE"), "28x124");
    // Only the exact word makes it vertical; removing the type keeps it.
    zan_attr_set(vertical, "TYPE", "vertical");
    // Any other spelling reads back as HORIZONTAL.
    EXPECT_STREQ(zan_attr_get(vertical, "TYPE"), "HORIZONTAL");
    zan_attr_set(vertical, "TYPE", "VERTICAL");
    zan_attr_set(vertical, "TYPE", nullptr);
    // Removing TYPE after VERTICAL leaves the vertical pick and draw functions in place.
    EXPECT_EQ(data(vertical)->pick, zan_val_pick_vertical);
    EXPECT_EQ(data(vertical)->draw, zan_val_draw_vertical);
    zan_element_destroy(vertical);
}

// The value is clamped into the range whenever MIN, MAX or VALUE changes: with MAX 10 and VALUE 1,
// MIN 2 raises the value to 2; on 0..1, VALUE 5 becomes 1 and -3 becomes 0.
TEST_F(ZanValTest, RangeRules) {
    ZanElement *val = shown("HORIZONTAL");
    ZanValuatorData *d = data(val);
    zan_attr_set(val, "MAX", "10");
    zan_attr_set(val, "VALUE", "1");
    zan_attr_set(val, "MIN", "2");
    EXPECT_EQ(d->value, 2);
    zan_attr_set(val, "MIN", "0");
    zan_attr_set(val, "MAX", "1");
    zan_attr_set(val, "VALUE", "5");
    EXPECT_EQ(d->value, 1);
    zan_attr_set(val, "VALUE", "0.25");
    // VALUE reads back with six decimals.
    EXPECT_STREQ(zan_attr_get(val, "VALUE"), "0.250000");
    zan_attr_set(val, "VALUE", "-3");
    EXPECT_EQ(d->value, 0);
    // Removing an attribute restores its default.
    zan_attr_set(val, "STEP", "0.5");
    zan_attr_set(val, "STEP", nullptr);
    EXPECT_EQ(d->step, 0.01);
    zan_attr_set(val, "PAGESTEP", nullptr);
    EXPECT_EQ(d->page_step, 0.1);
    zan_attr_set(val, "MAX", "7");
    zan_attr_set(val, "MAX", nullptr);
    EXPECT_EQ(d->max, 1);
    // Lowercase "yes" makes it inactive; only removing the attribute restores 1.
    zan_attr_set(val, "ACTIVE", "yes");
    EXPECT_EQ(d->active, 0);
    zan_attr_set(val, "ACTIVE", nullptr);
    EXPECT_EQ(d->active, 1);
    zan_attr_set(val, "SHOWTICKS", "4");
    EXPECT_EQ(d->ticks, 4);
    // Other names reach the toolkit and are answered by it.
    EXPECT_NE(zan_attr_get(val, "WID"), nullptr);
}

// Fractions set before mapping survive it; the value is taken as it is there.
TEST_F(ZanValTest, MapReadsFractionalRange) {
    // Pressing at x = 62, half of the track, gives 0.5 + 0.5 × (1.5 - 0.5) = 1.0.
    ZanElement *val = shown("HORIZONTAL", "MIN=0.5,MAX=1.5,VALUE=0.75");
    ZanValuatorData *d = data(val);
    EXPECT_EQ(d->min, 0.5);
    EXPECT_EQ(d->max, 1.5);
    EXPECT_EQ(d->value, 0.75);
    input(val, {Input::DOWN, 62, 14});
    EXPECT_EQ(d->value, 1.0);
}

// MIN and MAX set on the box reach the valuator when it is mapped.
TEST_F(ZanValTest, MinAndMaxInheritedAtMap) {
    ZanElement *val = zan_val_new("HORIZONTAL");
    ZanElement *box = zan_vbox_new(val, nullptr);
    zan_attr_set(box, "MIN", "-2.5");
    zan_attr_set(box, "MAX", "2.5");
    zan_attr_set(box, "VALUE", "1");
    ZanElement *dialog = zan_dialog_new(box);
    ASSERT_EQ(zan_dialog_show_at(dialog, 50, 50), 0);
    EXPECT_EQ(data(val)->min, -2.5);
    EXPECT_EQ(data(val)->max, 2.5);
    EXPECT_EQ(data(val)->value, 0); // "VALUE" is never inherited
}

// An empty range draws its handle at the start and every input keeps the one value.
TEST_F(ZanValTest, EmptyRangeAndShortTrack) {
    ZanElement *val = shown("HORIZONTAL", "MIN=2,MAX=2,VALUE=2");
    ZanValuatorData *d = data(val);
    // With MIN equal to MAX the handle sits at 13, where the minimum is drawn.
    EXPECT_EQ(zan_val_handle_position(d, d->width), 13);
    for (const Input &in : {Input{Input::DOWN, 62, 14}, Input{Input::DRAG, 100, 14}, key_right,
                            Input{Input::WHEEL, 3}}) {
        input(val, in);
        EXPECT_EQ(d->value, 2);
    }
    // The handle's light left edge at x = 1: drawn at the minimum.
    EXPECT_EQ(zan_test_window_pixel(val, 1, 10), gv_color_encode(255, 255, 255));

    // On a 24-pixel width a press at x = 20 leaves the value at 0, though VALUE was 0.5.
    ZanElement *short_track = shown("HORIZONTAL", "RASTERSIZE=24x28,VALUE=0.5");
    input(short_track, {Input::DOWN, 20, 14});
    EXPECT_EQ(data(short_track)->value, 0);
}

// The focus flag follows the window's focus messages; an inactive control refuses focus through
// the getfocus callback and keeps the flag at 0.
TEST_F(ZanValTest, FocusFollowsTheWindow) {
    ZanElement *val = shown("HORIZONTAL");
    HWND window = static_cast<HWND>(zan_element_handle_get(val));
    SetFocus(window);
    EXPECT_EQ(data(val)->focus, 1);
    SetFocus(nullptr);
    EXPECT_EQ(data(val)->focus, 0);
    zan_attr_set(val, "ACTIVE", "NO");
    auto getfocus =
        zan_function_cast<int (*)(ZanElement *)>(zan_function_get("zanvaluator_getfocus"));
    EXPECT_EQ(getfocus(val), ZAN_CB_REFUSE);
    EXPECT_EQ(data(val)->focus, 0);
}

// These codes go straight to the keypress callback with pressed = 1; each answers ZAN_CB_DEFAULT,
// changes nothing and calls no callback.
TEST_F(ZanValTest, ShiftedKeysAreIgnored) {
    ZanElement *val = shown("HORIZONTAL", "", "VALUE=0.5");
    auto keypress = zan_function_cast<int (*)(ZanElement *, int, int)>(
        zan_function_get("zanvaluator_keypress"));
    for (int code : {456, 461, 457, 462, 371, 372, 375, 373}) // K_sHOME ... K_cEND
        EXPECT_EQ(keypress(val, code, 1), ZAN_CB_DEFAULT);
    EXPECT_EQ(data(val)->value, 0.5);
    EXPECT_TRUE(val_log.empty());
}

namespace {

// face equals the BGCOLOR set in shown(); white, mid and dark are the shades the drawing uses for
// edges.
const GvColor white = gv_color_encode(255, 255, 255), mid = gv_color_encode(128, 128, 128),
              dark = gv_color_encode(64, 64, 64), face = gv_color_encode(192, 192, 192);

struct Probe {
    int x, y; // drawing-library coordinates, y upward
    GvColor colour;
    const char *what;
};

// A failing probe prints its name and coordinates, so one call can check many points.
void probes_check(ZanElement *val, std::initializer_list<Probe> probes) {
    for (const Probe &p : probes)
        EXPECT_EQ(zan_test_window_pixel(val, p.x, p.y), p.colour)
            << p.what << " at " << p.x << "," << p.y;
}

// Pixels of the outer frame that differ from the face colour.
int frame_changes(ZanElement *val, int w, int h) {
    // Counts only the bottom row (y = 0) and the top row (y = h - 1): at most 2 × 124 = 248 for
    // the default size.
    int n = 0;
    for (int x = 0; x < w; x++)
        n += (zan_test_window_pixel(val, x, 0) != face) + (zan_test_window_pixel(val, x, h - 1) != face);
    return n;
}

} // namespace

// 124 x 28 at 0.5: groove from 12 to 112 at d = 12, handle centred at p = 62 with q = 6.
TEST_F(ZanValTest, HorizontalDrawing) {
    // The handle centre runs from 13 at the minimum to 111 at the maximum: 13 + 0.5 × 98 = 62.
    ZanElement *val = shown("HORIZONTAL", "", "VALUE=0.5");
    EXPECT_EQ(data(val)->width, 124);
    EXPECT_EQ(data(val)->height, 28);
    probes_check(val, {{30, 15, mid, "groove outer top"},
                       {12, 14, mid, "groove outer left"},
                       {30, 14, dark, "groove inner top"},
                       {30, 12, white, "groove bottom"},
                       {112, 14, white, "groove right"},
                       {5, 14, face, "left of the groove"},
                       {50, 10, white, "handle left"},
                       {60, 21, white, "handle top"},
                       {60, 6, dark, "handle bottom"},
                       {73, 10, dark, "handle right"},
                       {72, 10, mid, "handle inner right"},
                       {55, 12, face, "handle face"},
                       {61, 12, dark, "handle groove dark"},
                       {62, 12, white, "handle groove light"},
                       {62, 20, face, "above the handle groove"},
                       {13, 2, face, "no ticks"}});
    zan_attr_set(val, "SHOWTICKS", "2");
    probes_check(val, {{13, 2, face, "two ticks are none"}});
    // Three ticks: both ends and the middle, at the bottom and at the top.
    zan_attr_set(val, "SHOWTICKS", "3");
    // At 1 the handle moves to 111, uncovering the ticks at 13 and 62.
    zan_attr_set(val, "VALUE", "1");
    probes_check(val, {{13, 2, white, "first tick"},
                       {12, 2, dark, "first tick dark"},
                       {13, 24, white, "first tick top"},
                       {62, 1, white, "middle tick"},
                       {62, 4, white, "middle tick end"},
                       {62, 5, face, "past the tick"},
                       {111, 10, white, "handle centre at the maximum"}});
    // The last tick lies under the handle at the maximum; at 0 it shows.
    zan_attr_set(val, "VALUE", "0");
    probes_check(val, {{111, 2, white, "last tick"}, {111, 25, white, "last tick top"}});
}

TEST_F(ZanValTest, InactiveDrawsLightAsMid) {
    // ACTIVE=NO is set before mapping; the light parts come out mid while the dark edges stay
    // dark.
    ZanElement *val = shown("HORIZONTAL", "ACTIVE=NO", "VALUE=0.5");
    probes_check(val, {{50, 10, mid, "handle left"},
                       {62, 12, mid, "handle groove light"},
                       {30, 12, mid, "groove bottom"},
                       {60, 6, dark, "handle bottom"}});
}

TEST_F(ZanValTest, FocusRectangleOverTheWhole) {
    ZanElement *val = shown("HORIZONTAL");
    SetFocus(nullptr);
    EXPECT_EQ(frame_changes(val, 124, 28), 0);
    SetFocus(static_cast<HWND>(zan_element_handle_get(val)));
    // More than 100 of the 248 pixels in the two rows change once the window has focus.
    EXPECT_GT(frame_changes(val, 124, 28), 100);
    SetFocus(nullptr);
    EXPECT_EQ(frame_changes(val, 124, 28), 0);
}

// 28 x 124 at 0: groove from 12 to 112 at d = 12, handle at p = 13 with q = 6.
TEST_F(ZanValTest, VerticalDrawing) {
    // y counts upward, so the minimum sits at the bottom: the handle at 13 and its bottom edge at
    // y = 1.
    ZanElement *val = shown("VERTICAL");
    probes_check(val, {{12, 60, mid, "groove outer left"},
                       {13, 60, dark, "groove inner left"},
                       {15, 60, white, "groove right"},
                       {14, 112, mid, "groove top"},
                       {6, 10, white, "handle left"},
                       {10, 1, dark, "handle bottom"},
                       {21, 10, dark, "handle right"},
                       {12, 13, white, "handle groove light"},
                       {12, 14, dark, "handle groove dark"},
                       {10, 20, face, "handle face"}});
}

// The buffer follows the window and the whole new size is drawn at once, in one copy from it,
// not only the part the window system asks to paint.
TEST_F(ZanValTest, ResizeRedrawsAtTheNewSize) {
    ZanElement *val = shown("HORIZONTAL");
    HWND window = static_cast<HWND>(zan_element_handle_get(val));
    HWND dialog = static_cast<HWND>(zan_element_handle_get(zan_element_dialog_get(val)));
    // The dialog first, so that the grown canvas stays visible in it.
    SetWindowPos(dialog, nullptr, 0, 0, 300, 120, SWP_NOMOVE | SWP_NOZORDER);
    zan_test_settle();
    MoveWindow(window, 0, 0, 200, 40, TRUE);
    zan_test_settle();
    ZanValuatorData *d = data(val);
    EXPECT_EQ(d->width, 200);
    EXPECT_EQ(d->height, 40);
    // Asserted, not expected, because the next lines read through the pointer.
    ASSERT_NE(d->buffer_image, nullptr);
    EXPECT_EQ(d->buffer_image->width, 200);
    EXPECT_EQ(d->buffer_image->height, 40);
    // d = 18, q = 12; the handle at 13.
    probes_check(val, {{188, 20, white, "groove right"},
                       {150, 21, mid, "groove top"},
                       {150, 18, white, "groove bottom"},
                       {1, 20, white, "handle left"},
                       {13, 18, white, "handle groove light"},
                       {12, 18, dark, "handle groove dark"},
                       {150, 30, face, "above the groove"},
                       {189, 20, face, "right of the groove"}});
}
