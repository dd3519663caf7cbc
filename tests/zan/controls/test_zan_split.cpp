// The split box "sbox" under Wine: sizes and the children's layout for the four sides, bar
// drags and their limits, the user size, and the bar read back from the box's window.
#include "tests/zan/controls/zan_controls_fixture.h"

#include "zan/controls/zan_split.h"
#include "zan/win/zan_win_layout.h"
#include "zan/zan_globals.h"

#include <string>

namespace {

struct Box {
    int x, y, w, h;
    bool operator==(const Box &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Box &b) {
    return out << b.x << "," << b.y << " " << b.w << "x" << b.h;
}

HWND window_of(ZanElement *element) {
    return static_cast<HWND>(zan_element_handle_get(element));
}

// The element's window inside its parent window.
Box placed(ZanElement *element) {
    HWND window = window_of(element);
    RECT r;
    GetWindowRect(window, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT *>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

ZanSboxData *sbox_data(ZanElement *sbox) {
    return zan_ctl_record_get<ZanSboxData>(sbox, "sbox_internal_data");
}

template <class Fn>
Fn sbox_function(const char *name) {
    return zan_function_cast<Fn>(zan_function_get(name));
}

void press(ZanElement *bar, int pressed) {
    sbox_function<int (*)(ZanElement *, int, int, int, int, const char *)>("zansbox_button_cb")(
        bar, '1', pressed, 2, 2, "  1   ");
}

void move(ZanElement *bar) {
    sbox_function<int (*)(ZanElement *, int, int, const char *)>("zansbox_motion_cb")(bar, 2, 2,
                                                                                      "  1   ");
}

// Where the drag reads it: the toolkit's global "CURSORPOS".
void cursor_set(int x, int y) {
    SetCursorPos(x, y);
}

// A press at (300, 300), a move by (dx, dy) and a release.
void drag(ZanElement *bar, int dx, int dy) {
    cursor_set(300, 300);
    press(bar, 1);
    cursor_set(300 + dx, 300 + dy);
    move(bar);
    press(bar, 0);
    zan_test_settle();
}

class ZanSboxTest : public ZanControlsFixture {
  protected:
    ZanElement *child = nullptr, *dialog = nullptr;

    // A shown split box on the side around a 100 x 50 canvas, in a dialog with room to grow
    // (a shown dialog keeps its size).
    ZanElement *shown(const char *direction) {
        child = zan_canvas_new("");
        zan_attr_list_set(child, "RASTERSIZE=100x50,BORDER=NO,BGCOLOR=\"0 0 255\"");
        ZanElement *sbox = zan_sbox_new(child);
        EXPECT_NE(sbox, nullptr);
        zan_attr_set(sbox, "DIRECTION", direction);
        dialog = zan_dialog_new(zan_vbox_new(sbox, nullptr));
        zan_attr_list_set(dialog, "TITLE=\"split box\",RASTERSIZE=300x200");
        EXPECT_EQ(zan_dialog_show_at(dialog, 50, 50), 0);
        zan_test_settle();
        return sbox;
    }
};

} // namespace

TEST_F(ZanSboxTest, SidesSizeTheBoxAndPlaceBarAndChild) {
    struct Case {
        const char *direction;
        Box box, bar, child;
    };
    const Case cases[] = {
        {"EAST", {0, 0, 105, 50}, {100, 0, 5, 50}, {0, 0, 100, 50}},
        {"WEST", {0, 0, 105, 50}, {0, 0, 5, 50}, {5, 0, 100, 50}},
        {"NORTH", {0, 0, 100, 55}, {0, 0, 100, 5}, {0, 5, 100, 50}},
        {"SOUTH", {0, 0, 100, 55}, {0, 50, 100, 5}, {0, 0, 100, 50}},
        // Any other text keeps the default side.
        {"east", {0, 0, 105, 50}, {100, 0, 5, 50}, {0, 0, 100, 50}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.direction);
        ZanElement *sbox = shown(c.direction);
        ZanSboxData *data = sbox_data(sbox);
        EXPECT_EQ(zan_element_natural_width_get(sbox), c.box.w);
        EXPECT_EQ(zan_element_natural_height_get(sbox), c.box.h);
        Box own = placed(sbox);
        EXPECT_EQ((Box{0, 0, own.w, own.h}), c.box);
        EXPECT_EQ(placed(data->bar), c.bar);
        EXPECT_EQ(placed(child), c.child);
        // The bar's grey inside its black border, the child's blue beside it.
        EXPECT_EQ(zan_test_window_pixel(data->bar, c.bar.w / 2, c.bar.h / 2),
                  gv_color_encode(200, 200, 200));
        EXPECT_EQ(zan_test_window_pixel(child, 50, 25), gv_color_encode(0, 0, 255));
        zan_element_destroy(dialog);
    }
}

TEST_F(ZanSboxTest, DragsEnlargeTheBoxDownToItsNaturalSize) {
    struct Case {
        const char *direction;
        int dx, dy;
        int width, height; // after the drag
    };
    const Case cases[] = {
        {"EAST", 30, 7, 135, 50},  {"EAST", -20, 0, 105, 50},  {"WEST", -30, 0, 135, 50},
        {"WEST", 30, 0, 105, 50},  {"NORTH", 9, -20, 100, 75}, {"NORTH", 0, 20, 100, 55},
        {"SOUTH", 0, 20, 100, 75}, {"SOUTH", 0, -20, 100, 55},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.direction) + " " + std::to_string(c.dx) + "," +
                     std::to_string(c.dy));
        ZanElement *sbox = shown(c.direction);
        ZanSboxData *data = sbox_data(sbox);
        drag(data->bar, c.dx, c.dy);
        EXPECT_EQ(placed(sbox).w, c.width);
        EXPECT_EQ(placed(sbox).h, c.height);
        Box bar = placed(data->bar);
        if (zan_text_is(c.direction, "EAST")) {
            EXPECT_EQ(bar.x, c.width - 5);
        }
        if (zan_text_is(c.direction, "SOUTH")) {
            EXPECT_EQ(bar.y, c.height - 5);
        }
        EXPECT_EQ(zan_test_window_pixel(data->bar, bar.w / 2, bar.h / 2),
                  gv_color_encode(200, 200, 200));
        // The child box takes the room, and the canvas in it expands.
        EXPECT_EQ(placed(child).w, c.width - (bar.w == 5 ? 5 : 0));
        EXPECT_EQ(placed(child).h, c.height - (bar.h == 5 ? 5 : 0));
        // A later layout keeps the dragged size.
        zan_win_dialog_relayout(dialog);
        EXPECT_EQ(placed(sbox).w, c.width);
        EXPECT_EQ(placed(sbox).h, c.height);
        zan_element_destroy(dialog);
    }
}

TEST_F(ZanSboxTest, OneDragAtATime) {
    ZanElement *first = shown("EAST");
    ZanElement *first_bar = sbox_data(first)->bar;
    ZanElement *second = zan_sbox_new(zan_canvas_new(""));
    zan_element_append(zan_element_parent_get(first), second);
    zan_win_dialog_relayout(dialog);
    ZanElement *second_bar = sbox_data(second)->bar;
    int second_width = placed(second).w;

    cursor_set(300, 300);
    press(first_bar, 1);
    press(second_bar, 1); // refused: a drag is in progress
    cursor_set(340, 300);
    move(second_bar); // ignored
    EXPECT_EQ(placed(second).w, second_width);
    move(first_bar);
    EXPECT_EQ(placed(first).w, 145);
    // Losing the focus ends the drag.
    sbox_function<int (*)(ZanElement *)>("zansbox_killfocus_cb")(first_bar);
    cursor_set(360, 300);
    move(first_bar);
    EXPECT_EQ(placed(first).w, 145);
    // The resize cursor comes with the first motion over a bar that is not dragged.
    EXPECT_STREQ(zan_attr_get(first_bar, "CURSOR"), "RESIZE_W");
    ZanElement *north = shown("NORTH");
    move(sbox_data(north)->bar);
    EXPECT_STREQ(zan_attr_get(sbox_data(north)->bar, "CURSOR"), "RESIZE_N");
}

TEST_F(ZanSboxTest, UserSizeColourAndFixedAttributes) {
    ZanElement *sbox = shown("EAST");
    ZanSboxData *data = sbox_data(sbox);
    zan_attr_set(sbox, "RASTERSIZE", "200x80");
    zan_test_settle(50);
    EXPECT_EQ(placed(sbox), (Box{0, 0, 200, 50})); // the height follows the layout
    EXPECT_EQ(placed(data->bar).x, 195);
    zan_attr_set(sbox, "COLOR", "255 0 0");
    EXPECT_STREQ(zan_attr_get(data->bar, "BGCOLOR"), "255 0 0");
    zan_test_settle(50);
    EXPECT_EQ(zan_test_window_pixel(data->bar, 2, 25), gv_color_encode(255, 0, 0));
    zan_attr_set(sbox, "MARGIN", "7x7");
    for (auto [name, value] :
         {std::pair{"MARGIN", "0x0"}, {"GAP", "0"}, {"EXPAND", "NO"}, {"SCROLLBAR", "NO"}})
        EXPECT_STREQ(zan_attr_get(sbox, name), value) << name;

    // Unmapped, a user size only forgets the stored one.
    ZanElement *loose = zan_sbox_new(zan_canvas_new(""));
    sbox_data(loose)->width = 150;
    zan_attr_set(loose, "RASTERSIZE", "200x80");
    EXPECT_EQ(sbox_data(loose)->width, -1);
    EXPECT_EQ(sbox_data(loose)->height, -1);
    zan_element_destroy(loose);
}

TEST_F(ZanSboxTest, DestroyingAShownBoxFreesItsParts) {
    for (int i = 0; i < 3; i++) {
        ZanElement *sbox = shown(i == 1 ? "SOUTH" : "EAST");
        ZanSboxData *data = sbox_data(sbox);
        HWND bar = window_of(data->bar);
        if (i == 2) {
            // The box alone, out of its shown dialog.
            zan_element_destroy(sbox);
            EXPECT_FALSE(IsWindow(bar));
            zan_win_dialog_relayout(dialog);
        }
        zan_element_destroy(dialog);
        EXPECT_FALSE(IsWindow(bar));
    }
}
TEST_F(ZanSboxTest, DragAfterABoxWentInMidDrag) {
    ZanElement *gone = shown("EAST");
    press(sbox_data(gone)->bar, 1);
    zan_element_destroy(dialog);
    ZanElement *sbox = shown("EAST");
    drag(sbox_data(sbox)->bar, 25, 0);
    EXPECT_EQ(placed(sbox).w, 130);
}
