// The dial "dial" under Wine: marks, drags, keys and the three forms, through its callbacks as
// the toolkit calls them, and its drawing read back from its window.
#include "tests/zan/controls/zan_controls_fixture.h"

#include "zan/controls/zan_dial.h"
#include "zan/controls/zan_dial_draw.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Each logging callback appends one line here, in call order; SetUp and each drag scenario clear
// it first, so a test compares only its own calls.
std::vector<std::string> dial_log;

// Kind picks the label, 0 press, 1 move and 2 release, and each Kind is a separate function, so
// each can be registered under its own name. The value is printed with five decimals, so an angle
// of 1 radian logs "move 1.00000".
template <int Kind>
int dial_logged(ZanElement *, double value) {
    static const char *const names[] = {"press", "move", "release"};
    char line[64];
    snprintf(line, sizeof line, "%s %.5f", names[Kind], value);
    dial_log.push_back(line);
    return ZAN_CB_DEFAULT;
}

// The function registered under the name is cast to Fn, so Fn must match the signature the dial
// really registered; a wrong one calls it with the wrong arguments.
template <class Fn>
Fn dial_function(const char *name) {
    return zan_function_cast<Fn>(zan_function_get(name));
}

class ZanDialTest : public ZanControlsFixture {
  protected:
    // These names are the ones shown() writes into the dial's callback attributes, so they must be
    // registered before any dial is shown.
    void SetUp() override {
        ZanControlsFixture::SetUp();
        dial_log.clear();
        zan_function_set("t_press", zan_callback(dial_logged<0>));
        zan_function_set("t_move", zan_callback(dial_logged<1>));
        zan_function_set("t_release", zan_callback(dial_logged<2>));
    }

    // The callbacks and grey background are set before the caller's attributes, so the caller can
    // override them. The dialog is shown and settled before returning, so the dial is mapped and
    // drawn before a test reads it.
    ZanElement *shown(const char *type, const char *attributes = "") {
        ZanElement *dial = zan_dial_new(type);
        EXPECT_NE(dial, nullptr);
        zan_attr_list_set(dial, "BUTTON_PRESS_CB=t_press,MOUSEMOVE_CB=t_move,"
                                "BUTTON_RELEASE_CB=t_release,BGCOLOR=\"192 192 192\"");
        zan_attr_list_set(dial, attributes);
        ZanElement *dialog = zan_dialog_new(zan_vbox_new(dial, nullptr));
        zan_attr_set(dialog, "TITLE", "dial");
        EXPECT_EQ(zan_dialog_show_at(dialog, 50, 50), 0);
        zan_test_settle();
        return dial;
    }
};

ZanDialData *dial_data(ZanElement *dial) {
    return zan_ctl_record_get<ZanDialData>(dial, "DIAL_DATA");
}

// The key-press function is called directly, as the toolkit would call it, with the key code and 1
// for down or 0 for up.
void key(ZanElement *dial, int code, int pressed) {
    dial_function<int (*)(ZanElement *, int, int)>("zanctldialkeypress")(dial, code, pressed);
}

// Button '1' is pressed or released at x, y in the dial's coordinates, with the status string
// marking that button as down.
void button(ZanElement *dial, int pressed, int x, int y) {
    dial_function<int (*)(ZanElement *, int, int, int, int, const char *)>("zanctldialbutton")(
        dial, '1', pressed, x, y, "  1       ");
}

// The motion function differs by form, so the caller names it: zanctldialmotionh, v or c.
void drag(ZanElement *dial, const char *motion, int x, int y) {
    dial_function<int (*)(ZanElement *, int, int, const char *)>(motion)(dial, x, y, "  1       ");
}

} // namespace

// TYPE reads back normalised, so the unknown "sideways" reads as HORIZONTAL. marks is the count
// the dial computed for that size and DENSITY, and it is negative when the size leaves no room.
TEST_F(ZanDialTest, FormsAndTheirMarks) {
    struct Case {
        const char *type, *attributes, *read_type, *motion;
        int marks;
    };
    const Case cases[] = {
        {"HORIZONTAL", "RASTERSIZE=80x16", "HORIZONTAL", "zanctldialmotionh", 14},
        {"VERTICAL", "RASTERSIZE=16x80", "VERTICAL", "zanctldialmotionv", 14},
        {"CIRCULAR", "RASTERSIZE=40x35", "CIRCULAR", "zanctldialmotionc", 5},
        {"sideways", "RASTERSIZE=80x16,DENSITY=0.5", "HORIZONTAL", "zanctldialmotionh", 36},
        // No marks: none are drawn and the drawing still ends.
        {"HORIZONTAL", "RASTERSIZE=3x16", "HORIZONTAL", "zanctldialmotionh", -1},
        {"VERTICAL", "RASTERSIZE=16x80,DENSITY=-1", "VERTICAL", "zanctldialmotionv", -72},
        {"CIRCULAR", "RASTERSIZE=2x2", "CIRCULAR", "zanctldialmotionc", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.attributes);
        ZanElement *dial = shown(c.type, c.attributes);
        EXPECT_STREQ(zan_attr_get(dial, "TYPE"), c.read_type);
        EXPECT_STREQ(zan_attr_get(dial, "MOTION_CB"), c.motion);
        EXPECT_EQ(dial_data(dial)->marks, c.marks);
        // Re-setting BGCOLOR is used to trigger a redraw, as in MarksAreDrawnAndTurn; the buffer
        // canvas must still exist afterwards.
        zan_attr_set(dial, "BGCOLOR", "200 200 200");
        EXPECT_NE(dial_data(dial)->buffer_canvas, nullptr);
    }
}

// A 36-pixel drag, from x 10 to x 46, gives 1 radian, or 57.29578 degrees. The release reports the
// same value: turned + 4 skips "move" and keeps " 1.00000".
TEST_F(ZanDialTest, DragReportsTheAngleInTheUnit) {
    for (auto [unit, turned] : {std::pair{"RADIANS", "move 1.00000"}, {"DEGREES", "move 57.29578"}}) {
        dial_log.clear();
        ZanElement *dial = shown("HORIZONTAL", "RASTERSIZE=80x16");
        zan_attr_set(dial, "UNIT", unit);
        button(dial, 1, 10, 8);
        drag(dial, "zanctldialmotionh", 46, 8);
        button(dial, 0, 46, 8);
        EXPECT_EQ(dial_log, (std::vector<std::string>{"press 0.00000", turned,
                                                      std::string("release") + (turned + 4)}));
    }
    // Vertical: upward is positive.
    dial_log.clear();
    // From y 60 up to y 24 is 36 pixels upward, so again 1 radian.
    ZanElement *dial = shown("VERTICAL", "RASTERSIZE=16x80");
    button(dial, 1, 8, 60);
    drag(dial, "zanctldialmotionv", 8, 24);
    EXPECT_EQ(dial_log.back(), "move 1.00000");
    // Circular: a quarter turn anticlockwise round the centre.
    dial_log.clear();
    // From (30,19) to (20,9) is a quarter turn about the centre at (20,19), giving pi/2 = 1.57080.
    dial = shown("CIRCULAR", "RASTERSIZE=40x40");
    button(dial, 1, 30, 19);
    drag(dial, "zanctldialmotionc", 20, 9);
    EXPECT_EQ(dial_log.back(), "move 1.57080");
    drag(dial, "zanctldialmotionc", 20, 19); // the centre: nothing
    EXPECT_EQ(dial_log.size(), 2u);
}

// Key 333 pressed three times and released logs a press at 0, two moves and the release, spaced
// 0.31416 (pi/10) apart. Key 331 starts a new press and steps negative, 'a' logs nothing and the
// wheel logs one move. With ACTIVE=NO, neither keys nor buttons log.
TEST_F(ZanDialTest, KeysAndWheel) {
    ZanElement *dial = shown("HORIZONTAL", "RASTERSIZE=80x16");
    for (int i = 0; i < 3; i++) key(dial, 333, 1);
    key(dial, 333, 0);
    EXPECT_EQ(dial_log, (std::vector<std::string>{"press 0.00000", "move 0.31416",
                                                  "move 0.62832", "release 0.94248"}));
    dial_log.clear();
    key(dial, 331, 1);
    key(dial, 331, 1);
    key(dial, 'a', 1);
    dial_function<int (*)(ZanElement *, float, int, int, const char *)>("zanctldialwheel")(
        dial, 0.5f, 0, 0, "");
    EXPECT_EQ(dial_log, (std::vector<std::string>{"press 0.00000", "move -0.31416",
                                                  "move 0.00000"}));
    zan_attr_set(dial, "ACTIVE", "NO");
    dial_log.clear();
    key(dial, 333, 1);
    button(dial, 1, 1, 1);
    EXPECT_TRUE(dial_log.empty());
}

// With a foreground of 64, the active shades run from the foreground at shade 0 to 254 at shade
// 10, while the inactive shade 10 is 184. For zan_dial_first_mark with 0.5, every expected result
// lies in (0, 0.5]: 0 gives 0.5, 1.2 gives 0.2, -1.2 gives 0.3, and 1e12 + 0.25 still gives about
// 0.25.
TEST_F(ZanDialTest, ShadesAndFirstMark) {
    ZanDialData data = {};
    data.foreground[0] = data.foreground[1] = data.foreground[2] = 64;
    data.active = 1;
    zan_dial_shades_compute(&data);
    EXPECT_EQ(data.shades[0], gv_color_encode(64, 64, 64));
    EXPECT_EQ(data.shades[10], gv_color_encode(254, 254, 254));
    data.active = 0;
    zan_dial_shades_compute(&data);
    EXPECT_EQ(data.shades[10], gv_color_encode(184, 184, 184));
    EXPECT_DOUBLE_EQ(zan_dial_first_mark(0, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(zan_dial_first_mark(1.2, 0.5), 1.2 - 1.0);
    EXPECT_DOUBLE_EQ(zan_dial_first_mark(-1.2, 0.5), -1.2 + 1.5);
    EXPECT_NEAR(zan_dial_first_mark(1e12 + 0.25, 0.5), 0.25, 1e-3);
}

// The marks of a horizontal dial move with the angle: light at the mark's x, dark beside it.
TEST_F(ZanDialTest, MarksAreDrawnAndTurn) {
    ZanElement *dial = shown("HORIZONTAL", "RASTERSIZE=80x16");
    ZanDialData *data = dial_data(dial);
    auto marks_at = [dial]() {
        std::vector<int> xs;
        // The scan starts at 1 so that x - 1 stays inside the window.
        for (int x = 1; x < 79; x++)
            if (zan_test_window_pixel(dial, x, 8) == gv_color_encode(255, 255, 255) &&
                zan_test_window_pixel(dial, x - 1, 8) == gv_color_encode(64, 64, 64))
                xs.push_back(x);
        return xs;
    };
    std::vector<int> before = marks_at();
    EXPECT_GE(before.size(), 5u);
    // The angle is changed in the record directly, and BGCOLOR is set to its current value only to
    // force a redraw with the new angle.
    data->angle = 0.2;
    zan_attr_set(dial, "BGCOLOR", "192 192 192");
    std::vector<int> after = marks_at();
    EXPECT_FALSE(after.empty());
    EXPECT_NE(before, after);
}
