// The tree drawn on a mapped canvas under Wine: images, expander boxes, dotted lines, names,
// marks, the focus rectangle and scrolling, read back from its window; and two screenshots of a
// tree of three levels, collapsed and expanded (zan_tree_collapsed.bmp and zan_tree_expanded.bmp
// in this test's build directory; PNGs are made from them).
#include "tests/zan/controls/test_zan_tree_fixture.h"

#include <stdlib.h>
#include <string>

namespace {

const GvColor white = 0xFFFFFF, grey = 0x808080, black = 0x000000;

using ZanTreeDrawTest = ZanTreeTest;

// The 16 x 16 image at (x, y) as the window shows it, against the table's colours.
int image_mismatches(ZanElement *tree, const ZanTreeImage &image, bool marked, int x, int y) {
    int wrong = 0;
    for (int r = 0; r < 16; r++)
        for (int c = 0; c < 16; c++) {
            unsigned char index = image.pixels[r * 16 + c];
            GvColor want = marked ? image.marked_colors[index] : image.colors[index];
            wrong += zan_test_window_pixel(tree, x + c, y + r) != want;
        }
    return wrong;
}

// How many pixels of the box (inclusive) have the colour.
int count(ZanElement *tree, int x1, int x2, int y1, int y2, GvColor color) {
    int n = 0;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) n += zan_test_window_pixel(tree, x, y) == color;
    return n;
}

} // namespace

// Only the root on 200 x 200: its image at (2, 181), the focus rectangle round it, no box.
TEST_F(ZanTreeDrawTest, ARootAlone) {
    ZanElement *tree = zan_tree_new();
    shown(tree);
    ZanTreeData *data = zan_tree_data(tree);
    ASSERT_NE(data->canvas, nullptr);
    EXPECT_EQ(data->height_1, 199);
    EXPECT_EQ(image_mismatches(tree, data->expanded, true, 2, 181), 0);
    EXPECT_STREQ(zan_attr_get(tree, "DY"), "1.000000");
    EXPECT_EQ(data->current_y, 181);
    // The dotted focus rectangle from (1, 180) to (18, 197), grey first.
    EXPECT_EQ(zan_test_window_pixel(tree, 1, 180), grey);
    EXPECT_EQ(zan_test_window_pixel(tree, 2, 180), white);
    EXPECT_EQ(zan_test_window_pixel(tree, 1, 181), white);
    EXPECT_EQ(zan_test_window_pixel(tree, 1, 182), grey);
    // Nothing left of the image: no box and no lines.
    EXPECT_EQ(count(tree, 0, 0, 0, 199, white), 200);
    EXPECT_EQ(count(tree, 20, 199, 0, 170, white), 180 * 171);
}

TEST_F(ZanTreeDrawTest, BoxesLinesAndImagesOfEachRow) {
    ZanElement *tree = tree_build({"B a", " L b", "B c", " L d", "B e"});
    zan_attr_store(tree, "STATE3", "COLLAPSED");
    shown(tree);
    ZanTreeData *data = zan_tree_data(tree);
    // Rows from the top: root 181, a 163, b 145, c 127 (d hidden), e 109; x = 2 + 20 x depth.
    struct Box {
        int row_y;
        GvColor middle_low, middle;
    };
    const Box boxes[] = {{163, white, black}, {127, black, black}, {109, white, white}};
    for (const Box &b : boxes) {
        SCOPED_TRACE(b.row_y);
        int bx = 22 - 17, by = b.row_y + 3;
        EXPECT_EQ(zan_test_window_pixel(tree, bx + 4, by + 2), b.middle_low);
        EXPECT_EQ(zan_test_window_pixel(tree, bx + 4, by + 4), b.middle);
        EXPECT_EQ(zan_test_window_pixel(tree, bx, by + 1), gv_color_encode(119, 119, 119));
    }
    EXPECT_EQ(image_mismatches(tree, data->expanded, false, 22, 163), 0);
    EXPECT_EQ(image_mismatches(tree, data->leaf, false, 42, 145), 0);
    EXPECT_EQ(image_mismatches(tree, data->collapsed, false, 22, 127), 0);
    EXPECT_EQ(image_mismatches(tree, data->expanded, false, 22, 109), 0);
    // The leaf's dotted line to its image, at y + 7 from x - 13, grey first.
    EXPECT_EQ(zan_test_window_pixel(tree, 29, 152), grey);
    EXPECT_EQ(zan_test_window_pixel(tree, 30, 152), white);
    EXPECT_EQ(zan_test_window_pixel(tree, 31, 152), grey);
    // A branch's line to its image, at y + 6 from x - 8.
    EXPECT_EQ(zan_test_window_pixel(tree, 14, 169), grey);
    EXPECT_EQ(zan_test_window_pixel(tree, 15, 169), white);
    // Nothing of the hidden d below e.
    EXPECT_EQ(count(tree, 0, 199, 0, 100, white), 200 * 101);
}

TEST_F(ZanTreeDrawTest, NamesMarksAndFocus) {
    ZanElement *tree = tree_build({"L plain", "L marked"});
    zan_attr_list_set(tree, "COLOR1=\"0 0 255\",COLOR2=\"255 0 0\",MARKED2=YES,MARKED0=NO");
    shown(tree);
    ZanTreeData *data = zan_tree_data(tree);
    ZanTreeNode *marked = zan_tree_node_at(data->first, 2);
    // The plain name is drawn in its colour on white, right of the image.
    EXPECT_GT(count(tree, 38, 120, 162, 180, gv_color_encode(0, 0, 255)), 10);
    // The marked one: white letters on a box of its colour, the image in marked colours.
    int red = count(tree, 38, 60, 144, 161, gv_color_encode(255, 0, 0));
    int letters = count(tree, 38, 60, 146, 159, white);
    EXPECT_GT(red, 100);
    EXPECT_GT(letters, 5);
    EXPECT_EQ(image_mismatches(tree, data->leaf, true, 22, 145), 0);
    // The root is current: a focus rectangle round its image, none round the names.
    EXPECT_EQ(zan_test_window_pixel(tree, 1, 180), grey);
    EXPECT_EQ(count(tree, 38, 39, 144, 145, grey), 0);
    // Moving the cursor to the marked node: the rectangle goes round its name box.
    zan_attr_store(tree, "VALUE", "2");
    zan_attr_store(tree, "REDRAW", "YES");
    EXPECT_EQ(marked->marked, 1);
    EXPECT_EQ(zan_test_window_pixel(tree, 38, 144), grey);
    EXPECT_EQ(zan_test_window_pixel(tree, 1, 180), white);
}

TEST_F(ZanTreeDrawTest, CollapsingTheCurrentNodesBranchMovesTheCursorUp) {
    ZanElement *tree = tree_build({"L a", "B b", " B c", "  L d"});
    shown(tree);
    zan_attr_store(tree, "VALUE", "4");
    zan_attr_store(tree, "STATE2", "COLLAPSED");
    zan_attr_store(tree, "REDRAW", "YES");
    EXPECT_STREQ(zan_attr_get(tree, "VALUE"), "2");
    EXPECT_EQ(tree_marks(tree), "2");
}

TEST_F(ZanTreeDrawTest, ScrollingToTheLastRow) {
    std::vector<std::string> leaves(30, "L leaf");
    ZanElement *tree = tree_build(leaves);
    shown(tree);
    ZanTreeData *data = zan_tree_data(tree);
    // 11.06 rows of 31: DY = 11.0556 / 31.3.
    EXPECT_NEAR(atof(zan_attr_get(tree, "DY")), 199.0 / 18 / 31.3, 1e-6);
    EXPECT_STREQ(zan_attr_get(tree, "DX"), "1.000000");
    zan_attr_store(tree, "VALUE", "LAST");
    EXPECT_NEAR(atof(zan_attr_get(tree, "POSY")), 1 - 199.0 / 18 / 31.3, 1e-5);
    zan_attr_store(tree, "REDRAW", "YES");
    // The last row at the bottom of the window.
    EXPECT_GE(data->current_y, 0);
    EXPECT_LT(data->current_y, 18);
    EXPECT_EQ(image_mismatches(tree, data->leaf, true, 22, data->current_y), 0);
    // Home again: the root's row at the top.
    zan_attr_store(tree, "VALUE", "ROOT");
    zan_attr_store(tree, "REDRAW", "YES");
    EXPECT_STREQ(zan_attr_get(tree, "POSY"), "0.0");
    EXPECT_EQ(data->current_y, 181);
}

TEST_F(ZanTreeDrawTest, NaturalSize) {
    int s = std::max(GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
    struct Case {
        const char *attributes;
        int width, height;
    };
    const Case cases[] = {
        {"", 400 + s, 200 + s},
        {"SCROLLBAR=VERTICAL", 400 + s, 200},
        {"SCROLLBAR=HORIZONTAL", 400, 200 + s},
        {"SCROLLBAR=NO", 400, 200},
        {"RASTERSIZE=120x80", 120, 80},
    };
    for (const Case &c : cases) {
        ZanElement *tree = zan_tree_new();
        zan_attr_list_set(tree, c.attributes);
        EXPECT_EQ(zan_tree_setnaturalsize(tree), 3);
        EXPECT_EQ(zan_element_natural_width_get(tree), c.width) << c.attributes;
        EXPECT_EQ(zan_element_natural_height_get(tree), c.height) << c.attributes;
        zan_element_destroy(tree);
    }
}

TEST_F(ZanTreeDrawTest, ScreenshotsCollapsedAndExpanded) {
    ZanElement *tree = tree_build({"B Documents", " B Letters", "  L to Anna", "  L to Bruno",
                                   " B Reports", "  L March", "  L April", " L notes.txt",
                                   "B Pictures", " L harbour.png", " L tower.png", "L readme"});
    zan_attr_list_set(tree, "NAME0=Home,COLOR3=\"0 0 160\",MARKED0=NO,MARKED7=YES");
    ZanElement *dialog = shown(tree, 260, 260);
    SetFocus(nullptr);
    const char *build = getenv("STELVO_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    // The screenshot as the screen shows it, and how many pixels of node 3's colour it has.
    auto capture = [&](const char *picture) {
        zan_attr_store(tree, "REDRAW", "YES");
        zan_test_settle(100);
        HWND window = static_cast<HWND>(zan_element_handle_get(dialog));
        RECT r;
        GetWindowRect(window, &r);
        std::string path = std::string(build) + "/tests/zan/controls/" + picture + ".bmp";
        XScreen screen = zan_test_screenshot(path, window);
        EXPECT_GT(screen.width, 0) << path;
        zan_test_expect_shown(screen, window);
        return x_screen_count_of(screen, r, {0, 0, 160});
    };
    EXPECT_GT(capture("zan_tree_expanded"), 10);
    // Every branch but the root collapsed: the cursor node stays, four rows show, node 3 not.
    for (const char *state : {"STATE1", "STATE2", "STATE5", "STATE9"})
        zan_attr_store(tree, state, "COLLAPSED");
    EXPECT_EQ(capture("zan_tree_collapsed"), 0);
    EXPECT_EQ(zan_tree_visible_count(zan_tree_data(tree)->first), 4);
}
