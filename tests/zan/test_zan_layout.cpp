/*
 * Tests the layout engine, from reading one element's size attributes to laying out boxes, frames,
 * zboxes, radios and whole dialogs. Most tests build a small tree of elements, set attributes such
 * as RASTERSIZE, SIZE, MARGIN, GAP or ALIGNMENT, and then refresh the layout. They then check each
 * child's position and current size, or the natural size the container reports. Helpers set a
 * raster size while building, lay an element out at a chosen current size, and compare a whole box
 * at once.
 */
#include "tests/zan/zan_core_fixture.h"

#include <string>

namespace {

using ZanLayoutTest = ZanCoreTest;

// Sets RASTERSIZE and hands the same element back, so a sized element can be built inside a
// constructor call.
ZanElement *sized(ZanElement *element, const char *raster_size) {
    zan_attr_set(element, "RASTERSIZE", raster_size);
    return element;
}

// Lays an element out at its present size and position, as a control does after a change.
void layout_at(ZanElement *element, int width, int height) {
    element->current_w = width;
    element->current_h = height;
    zan_layout_refresh(element);
}

// Compares position and current size in one call, so each failure names the field that differs.
void expect_box(ZanElement *element, int x, int y, int w, int h) {
    EXPECT_EQ(element->pos_x, x);
    EXPECT_EQ(element->pos_y, y);
    EXPECT_EQ(element->current_w, w);
    EXPECT_EQ(element->current_h, h);
}

// Shows that an unset EXPAND gives the same flags as YES, that the keywords are matched
// case-sensitively, and that lowercase "horizontal" and "yes" give the vertical flags 0x30.
TEST_F(ZanLayoutTest, ExpandTextsGiveTheirFlags) {
    ZanClassRec *cls = zan_class_new("bare", nullptr);
    zan_class_method_set(cls, "GETDEFAULTATTR", nullptr);
    ZanElement *element = zan_element_new("bare");
    const struct {
        const char *expand;
        int flags;
    } cases[] = {{nullptr, 0xF0},    {"YES", 0xF0},        {"NO", 0},    {"HORIZONTAL", 0xC0},
                 {"VERTICAL", 0x30}, {"horizontal", 0x30}, {"yes", 0x30}};
    for (const auto &c : cases) {
        zan_attr_set(element, "EXPAND", c.expand);
        zan_layout_expand_flags(element);
        EXPECT_EQ(element->expand_flags, c.flags) << (c.expand ? c.expand : "unset");
    }
    zan_element_destroy(element);
    zan_class_free(cls);
}

// SIZE counts quarters of a character across (40 gives 40*6/4 = 60) and eighths down (8 gives
// 8*13/8 = 13). The result has bit 1 for a width and bit 2 for a height. Screen keywords are read
// without regard to case, and unreadable text gives 0.
TEST_F(ZanLayoutTest, UserSizesReadPixelsCharactersAndScreenParts) {
    // Screen 1024x768; an undecorated reading has a resizable frame (8) and a caption (19 + 8).
    const struct {
        const char *name, *text;
        int bits, width, height;
    } cases[] = {
        {"SIZE", "40x", 1, 60, 0},
        {"SIZE", "4x8", 3, 6, 13},
        {"SIZE", "x16", 2, 0, 26},
        {"RASTERSIZE", "FULLx100", 3, 1017, 100},
        {"RASTERSIZE", "halfxEighth", 3, 504, 69},
        {"RASTERSIZE", "QUARTERxTHIRD", 3, 248, 229},
        {"RASTERSIZE", "abcxdef", 0, 0, 0},
        {"RASTERSIZE", "                                     5x7", 1, 5, 0}, // cut at 39
    };
    for (const auto &c : cases) {
        ZanElement *button = zan_button_new(nullptr, nullptr);
        zan_attr_set(button, c.name, c.text);
        int width = -1, height = -1;
        EXPECT_EQ(zan_user_size_get(button, &width, &height), c.bits) << c.text;
        EXPECT_EQ(width, c.width) << c.text;
        EXPECT_EQ(height, c.height) << c.text;
        zan_element_destroy(button);
    }
    // When both attributes are set, RASTERSIZE "9x" decides alone: the 8 from SIZE gives no
    // height, so only bit 1 comes back.
    ZanElement *both = zan_canvas_new(nullptr);
    zan_attr_set(both, "SIZE", "4x8");
    zan_attr_set(both, "RASTERSIZE", "9x");
    int width, height;
    EXPECT_EQ(zan_user_size_get(both, &width, &height), 1);
    EXPECT_EQ(width, 9);
    zan_attr_set(both, "RASTERSIZE", nullptr);
    zan_attr_set(both, "SIZE", nullptr);
    EXPECT_EQ(zan_user_size_get(both, &width, &height), 0);
    zan_element_destroy(both);
}

TEST_F(ZanLayoutTest, AMappedDialogsUserSizeIsItsWindowSize) {
    ZanElement *dialog = sized(zan_dialog_new(nullptr), "100x50");
    int width, height;
    zan_user_size_get(dialog, &width, &height);
    EXPECT_EQ(width, 100);
    // Once the dialog is mapped, its current window size is reported as the user size with both
    // bits, not the RASTERSIZE it was given.
    zan_element_map(dialog);
    dialog->current_w = 300; // as if the user had resized the window
    dialog->current_h = 200;
    EXPECT_EQ(zan_user_size_get(dialog, &width, &height), 3);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 200);
    zan_element_destroy(dialog);
}

// A fill's single number is taken along the nearest enclosing box. In a vbox, 16 becomes a height
// of 16*13/8 = 26 and the result is 2. In an hbox, it becomes a width of 16*6/4 = 24 and the
// result is 1.
TEST_F(ZanLayoutTest, AFillIsSizedAlongItsBox) {
    ZanElement *in_vbox = zan_fill_new(), *in_hbox = zan_fill_new(), *deeper = zan_fill_new();
    ZanElement *pixels = zan_fill_new(), *alone = zan_fill_new();
    for (ZanElement *fill : {in_vbox, in_hbox, deeper}) zan_attr_list_set(fill, "SIZE=16x");
    zan_attr_list_set(pixels, "RASTERSIZE=7x");
    zan_attr_list_set(alone, "SIZE=16x");
    ZanElement *vbox = zan_vbox_new(in_vbox, pixels, nullptr);
    ZanElement *hbox = zan_hbox_new(in_hbox, zan_frame_new(deeper), nullptr);
    int width, height;
    EXPECT_EQ(zan_layout_fill_size(in_vbox, &width, &height), 2);
    EXPECT_EQ(height, 16 * 13 / 8);
    EXPECT_EQ(zan_layout_fill_size(pixels, &width, &height), 2);
    EXPECT_EQ(height, 7);
    EXPECT_EQ(zan_layout_fill_size(in_hbox, &width, &height), 1);
    EXPECT_EQ(width, 16 * 6 / 4);
    // The frame between the fill and the hbox does not hide the hbox: the width is still used.
    EXPECT_EQ(zan_layout_fill_size(deeper, &width, &height), 1);
    // With no enclosing box, the fill gets no size and 0 comes back.
    EXPECT_EQ(zan_layout_fill_size(alone, &width, &height), 0);
    for (ZanElement *element : {vbox, hbox, alone}) zan_element_destroy(element);
}

// The margin leaves 310 - 2*5 = 300 inside, and the naturals use 150 of it. The free 150 splits
// evenly, so wide gets 100+75 = 175 at x 5, and narrow gets 50+75 = 125 at x 5+175 = 180.
TEST_F(ZanLayoutTest, ExpandingChildrenShareTheFreeWidthOfAnHbox) {
    ZanElement *wide = sized(zan_canvas_new(nullptr), "100x20");
    ZanElement *narrow = sized(zan_canvas_new(nullptr), "50x20");
    ZanElement *hbox = zan_hbox_new(wide, narrow, nullptr);
    zan_attr_set(hbox, "MARGIN", "5x5");
    layout_at(hbox, 310, 30);
    EXPECT_EQ(zan_layout_free_width(hbox), 150);
    EXPECT_EQ(zan_layout_count_expand_h(hbox), 2);
    expect_box(wide, 5, 5, 175, 20);
    expect_box(narrow, 180, 5, 125, 20);
    // One more pixel cannot be shared: it stays unused at the right.
    layout_at(hbox, 311, 30);
    EXPECT_EQ(wide->current_w, 175);
    EXPECT_EQ(narrow->pos_x + narrow->current_w, 305);
    zan_element_destroy(hbox);
}

TEST_F(ZanLayoutTest, AFillTakesTheFreeWidthOnlyWhenNoSiblingExpands) {
    ZanElement *button = zan_button_new("OK", nullptr);
    ZanElement *fill = zan_fill_new();
    ZanElement *hbox = zan_hbox_new(button, fill, nullptr);
    // With the button not expanding, the fill takes 300 - 36 = 264 of width and stays 0 high. Its
    // horizontal fill flag also spreads to the hbox.
    layout_at(hbox, 300, 26);
    EXPECT_EQ(button->expand_flags, 0);
    EXPECT_EQ(fill->expand_flags, ZAN_FILL_H);
    EXPECT_EQ(hbox->expand_flags, ZAN_FILL_H);
    expect_box(button, 0, 0, 36, 26);
    expect_box(fill, 36, 0, 264, 0);
    zan_element_destroy(hbox);

    ZanElement *canvas = zan_canvas_new(nullptr);
    fill = zan_fill_new();
    hbox = zan_hbox_new(canvas, fill, nullptr);
    // An expanding canvas takes all 300, so the fill is left with nothing.
    layout_at(hbox, 300, 26);
    EXPECT_EQ(canvas->current_w, 300);
    EXPECT_EQ(fill->current_w, 0);
    EXPECT_EQ(zan_layout_count_fill_h(hbox), 2);
    zan_element_destroy(hbox);
}

// The vbox's natural width is the widest child plus both margins, 60 + 2*4 = 68. Its natural
// height is 10 + 20 + the gap 3 + 2*2 = 37, which puts the button at y 2+10+3 = 15.
TEST_F(ZanLayoutTest, BoxesAddGapsAndMarginsAndAlignAcross) {
    ZanElement *label = sized(zan_label_new(nullptr), "30x10");
    ZanElement *button = sized(zan_button_new(nullptr, nullptr), "60x20");
    ZanElement *vbox = zan_vbox_new(label, button, nullptr);
    zan_attr_set(vbox, "MARGIN", "4x2");
    zan_attr_set(vbox, "GAP", "3");
    EXPECT_EQ(zan_layout_margin_x(vbox), 4);
    EXPECT_EQ(zan_layout_margin_y(vbox), 2);
    EXPECT_EQ(zan_layout_gap(vbox), 3);
    const struct {
        const char *alignment;
        int label_x, button_x;
    } cases[] = {
        {"ALEFT", 4, 4}, {"ACENTER", 19, 4}, {"ARIGHT", 34, 4}, {"EAST", 34, 4}, {"aright", 4, 4}};
    for (const auto &c : cases) {
        zan_attr_set(vbox, "ALIGNMENT", c.alignment);
        layout_at(vbox, 0, 0);
        EXPECT_EQ(vbox->natural_w, 68);
        EXPECT_EQ(vbox->natural_h, 37);
        expect_box(label, c.label_x, 2, 30, 10);
        expect_box(button, c.button_x, 15, 60, 20);
    }
    zan_element_destroy(vbox);

    label = sized(zan_label_new(nullptr), "30x10");
    ZanElement *hbox =
        zan_hbox_new(label, sized(zan_button_new(nullptr, nullptr), "60x20"), nullptr);
    const struct {
        const char *alignment;
        int label_y;
    } rows[] = {{"ATOP", 0}, {"ACENTER", 5}, {"ABOTTOM", 10}, {"SOUTH", 10}};
    for (const auto &r : rows) {
        zan_attr_set(hbox, "ALIGNMENT", r.alignment);
        layout_at(hbox, 0, 0);
        EXPECT_EQ(label->pos_y, r.label_y) << r.alignment;
    }
    zan_element_destroy(hbox);
}

// The child is placed inside 200x100 relative to the zbox's own position. Centred gives (200-50)/2
// = 75 and (100-20)/2 = 40. An unknown alignment also centres.
TEST_F(ZanLayoutTest, ZboxPlacesItsChildrenByAlignment) {
    ZanElement *child = sized(zan_label_new(nullptr), "50x20");
    ZanElement *zbox = sized(zan_zbox_new(child, nullptr), "200x100");
    const struct {
        const char *alignment;
        int dx, dy;
    } cases[] = {{"ACENTER", 75, 40}, {"other", 75, 40},   {"NORTH", 75, 0}, {"ATOP", 75, 0},
                 {"SOUTH", 75, 80},   {"ABOTTOM", 75, 80}, {"WEST", 0, 40},  {"ALEFT", 0, 40},
                 {"EAST", 150, 40},   {"ARIGHT", 150, 40}, {"NE", 150, 0},   {"SE", 150, 80},
                 {"NW", 0, 0},        {"SW", 0, 80}};
    for (const auto &c : cases) {
        zan_attr_set(zbox, "ALIGNMENT", c.alignment);
        // The position is reset on every pass, so an offset from an earlier case cannot carry
        // over.
        zbox->pos_x = 10;
        zbox->pos_y = 20;
        layout_at(zbox, 0, 0);
        EXPECT_EQ(child->pos_x, 10 + c.dx) << c.alignment;
        EXPECT_EQ(child->pos_y, 20 + c.dy) << c.alignment;
    }
    EXPECT_EQ(zbox->current_w, 200);
    zan_element_destroy(zbox);
}

// The frame adds 2 pixels on each side, so 40x20 becomes 44x24. A title adds 13 rows above the
// child, giving 37 and moving the label to y 15. An empty frame is still 4 wide.
TEST_F(ZanLayoutTest, AFrameAddsItsBorderAndTitle) {
    ZanElement *label = sized(zan_label_new(nullptr), "40x20");
    ZanElement *frame = zan_frame_new(label);
    layout_at(frame, 0, 0);
    EXPECT_EQ(frame->natural_w, 44);
    EXPECT_EQ(frame->natural_h, 24);
    expect_box(label, 2, 2, 40, 20);
    zan_attr_set(frame, "TITLE", "Options");
    layout_at(frame, 0, 0);
    EXPECT_EQ(frame->natural_h, 37);
    expect_box(label, 2, 15, 40, 20);
    zan_element_destroy(frame);
    ZanElement *empty = zan_frame_new(nullptr);
    layout_at(empty, 0, 0);
    EXPECT_EQ(empty->current_w, 4);
    zan_element_destroy(empty);
}

// Without SHRINK, the dialog keeps its 100x50 and the canvas keeps 200x100 past the dialog's edge.
// With SHRINK, the canvas is laid out at the dialog's size. The global shrink switch is back at 0
// afterwards.
TEST_F(ZanLayoutTest, ShrinkLaysExpandingChildrenInsideTheDialog) {
    ZanElement *canvas = sized(zan_canvas_new(nullptr), "200x100");
    ZanElement *dialog = sized(zan_dialog_new(zan_vbox_new(canvas, nullptr)), "100x50");
    zan_layout_refresh(dialog);
    expect_box(dialog, 0, 0, 100, 50);
    expect_box(canvas, 0, 0, 200, 100); // sticks out
    zan_attr_set(dialog, "SHRINK", "YES");
    zan_layout_refresh(dialog);
    expect_box(dialog, 0, 0, 100, 50);
    expect_box(canvas, 0, 0, 100, 50);
    EXPECT_EQ(zan_layout_shrink, 0);
    zan_element_destroy(dialog);
}

// With no size given, the dialog takes the 30x10 its contents need. A RASTERSIZE width alone
// leaves the height to the contents. Refreshing a null element returns 1.
TEST_F(ZanLayoutTest, ADialogTakesWhatItsContentsNeedWhereNoSizeIsGiven) {
    ZanElement *label = sized(zan_label_new(nullptr), "30x10");
    ZanElement *dialog = zan_dialog_new(zan_hbox_new(label, nullptr));
    zan_layout_refresh(dialog);
    expect_box(dialog, 0, 0, 30, 10);
    zan_attr_set(dialog, "RASTERSIZE", "300x");
    zan_layout_refresh(dialog);
    expect_box(dialog, 0, 0, 300, 10);
    EXPECT_EQ(zan_layout_refresh(nullptr), 1);
    zan_element_destroy(dialog);
}

// Sizes, gaps and margins beyond 2^20 pixels are taken as 2^20, and so are the sums of a box:
// a dialog of such boxes lays out without overflow, its boxes within a few times that.
TEST_F(ZanLayoutTest, HugeSizesGapsAndMarginsAreBounded) {
    // Each case builds a dialog around a vbox holding the hbox of three labels and a frame with a
    // fill. It gives the box attribute list to both the hbox and the dialog, then checks the
    // hbox's naturals and that every coordinate stays within four times 2^20.
    const int big = 1 << 20;
    const struct {
        const char *box, *label; // attribute lists of the hbox and of each of its three labels
        int natural_w, natural_h;
    } cases[] = {
        {"", "SIZE=999999999x999999999", big, big},
        {"", "RASTERSIZE=2147483647x-2147483648", big, 0},
        {"GAP=2000000000", "RASTERSIZE=10x10", big, 10},
        {"MARGIN=2000000000x2000000000", "RASTERSIZE=10x10", big, big},
        {"MARGIN=-2000000000x-2000000000, GAP=-2000000000", "RASTERSIZE=10x10", 0, 0},
        {"RASTERSIZE=2147483647x5", "SIZE=400000x400000", big, 400000 * 13 / 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " / " + c.label);
        ZanElement *labels[3];
        for (ZanElement *&label : labels) label = zan_attr_list_set(zan_label_new(nullptr), c.label);
        ZanElement *hbox = zan_attr_list_set(zan_hbox_new(labels[0], labels[1], labels[2], nullptr), c.box);
        ZanElement *dialog = zan_dialog_new(zan_vbox_new(hbox, zan_frame_new(zan_fill_new()), nullptr));
        zan_attr_list_set(dialog, c.box);
        zan_layout_refresh(dialog);
        EXPECT_EQ(hbox->natural_w, c.natural_w);
        EXPECT_EQ(hbox->natural_h, c.natural_h);
        for (ZanElement *e : {dialog, hbox, labels[0], labels[1], labels[2]})
            for (int v : {e->pos_x, e->pos_y, e->current_w, e->current_h}) {
                EXPECT_LE(v, 4 * big);
                EXPECT_GE(v, -4 * big);
            }
        zan_element_destroy(dialog);
    }
}

// The radio's natural height matches its toggles, and it lays them out at that height.
TEST_F(ZanLayoutTest, RadioAndClassElementsTakePartInTheLayout) {
    ZanElement *toggles =
        zan_vbox_new(zan_toggle_new("ab", nullptr), zan_toggle_new("c", nullptr), nullptr);
    ZanElement *radio = zan_radio_new(toggles);
    layout_at(radio, 0, 0);
    EXPECT_EQ(radio->natural_w, 12 + 24);
    EXPECT_EQ(radio->natural_h, 32);
    EXPECT_EQ(radio->current_h, 32);
    zan_element_destroy(radio);

    // A class with no layout methods still lays out. It adds 12 to the hbox's natural width and
    // expands to the 90x40 that the label leaves.
    ZanClassRec *cls = zan_class_new("gauge", nullptr);
    ZanElement *gauge = zan_element_new("gauge");
    ZanElement *hbox = zan_hbox_new(sized(zan_label_new(nullptr), "10x5"), gauge, nullptr);
    layout_at(hbox, 100, 40);
    EXPECT_EQ(hbox->natural_w, 10 + 12);
    expect_box(gauge, 10, 0, 90, 40);
    zan_element_destroy(hbox);
    zan_class_free(cls);
}

} // namespace
