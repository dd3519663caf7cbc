// The tree's cursor, marks and renaming: "VALUE" keywords and ids, the keys and presses that
// drive them as the toolkit calls the tree's callbacks, and the rename editor under Wine.
#include "tests/zan/controls/test_zan_tree_fixture.h"

#include <stdlib.h>
#include <string>
#include <vector>

namespace {

using ZanTreeInputTest = ZanTreeTest;

// 0 root, 1 a, 2 b, 3 c, 4 d, 5 e, 6 f; shown on 200 x 200, rows 181, 163, ... from the top.
const std::vector<std::string> sample = {"B a", " L b", " L c", "B d", " L e", "L f"};

// Window coordinates (y from the top) inside a visible row's image, name and expander box,
// with the layout's offsets: hit boxes count from the left origin, 2 pixels in.
struct Row {
    int k, depth;
    int image_x() const { return 20 * depth + 12; }
    int name_x() const { return 20 * depth + 25; }
    int box_x() const { return 20 * depth - 9; }
    int y() const { return 200 - (199 - 18 * (k + 1)) - 8; }
};

std::string log_text() {
    std::string out;
    for (const std::string &line : tree_log) out += (out.empty() ? "" : ", ") + line;
    return out;
}

int t_keys(ZanElement *, int code) {
    if (code == zan_key_code("K_DOWN")) return ZAN_CB_REFUSE;
    if (code == zan_key_code("K_UP")) return zan_key_code("K_DOWN");
    return ZAN_CB_DEFAULT;
}

} // namespace

TEST_F(ZanTreeInputTest, ValueByIdAndKeywords) {
    ZanElement *tree = tree_build({"L a", "L b", "L c", "L d"});
    struct Step {
        const char *value, *current, *marks;
    };
    const Step steps[] = {
        {"3", "3", "3"},         {"MARKALL", "3", "0 1 2 3 4"}, {"INVERT1", "3", "0 2 3 4"},
        {"INVERT", "3", "0 2 4"}, {"INVERT9", "3", "0 2 4"},     {"INVERTALL", "3", "1 3"},
        {"CLEARALL", "3", ""},   {"LAST", "4", "4"},            {"ROOT", "0", "0"},
        {"NEXT", "1", "1"},      {"PREVIOUS", "0", "0"},        {"9", "0", ""},
        {"-1", "0", ""},         {"2", "2", "2"},
    };
    for (const Step &s : steps) {
        zan_attr_store(tree, "VALUE", s.value);
        EXPECT_STREQ(zan_attr_get(tree, "VALUE"), s.current) << s.value;
        EXPECT_EQ(tree_marks(tree), s.marks) << s.value;
    }
    // BLOCK from the starting node, whichever way round.
    zan_attr_list_set(tree, "STARTING=4,VALUE=1");
    zan_attr_store(tree, "VALUE", "BLOCK");
    EXPECT_EQ(tree_marks(tree), "1 2 3 4");
    // A starting node that went: the range runs to the end of the list.
    zan_attr_list_set(tree, "STARTING=4,DELNODE4=SELECTED,VALUE=3");
    zan_attr_store(tree, "STARTING", "7");
    zan_attr_store(tree, "VALUE", "BLOCK");
    EXPECT_EQ(tree_marks(tree), "3");
    zan_element_destroy(tree);
}

TEST_F(ZanTreeInputTest, SelectionCallbackAsksAndRefuses) {
    ZanElement *tree = tree_build({"L a", "L b", "L c", "L d"});
    callbacks_set(tree);
    tree_results = {{"selection", ZAN_CB_REFUSE}};
    zan_attr_store(tree, "VALUE", "2");
    EXPECT_STREQ(zan_attr_get(tree, "VALUE"), "2");
    EXPECT_EQ(tree_marks(tree), "");
    EXPECT_EQ(log_text(), "selection 2 1");
    // MARKALL as VALUE asks nobody; the same keyword on the keyboard's path asks every node.
    tree_results.clear();
    tree_log.clear();
    zan_attr_store(tree, "VALUE", "MARKALL");
    EXPECT_EQ(tree_marks(tree), "0 1 2 3 4");
    EXPECT_EQ(log_text(), "");
    zan_attr_store(tree, "VALUE", "CLEARALL");
    zan_attr_store(tree, "MARKED3", "YES");
    tree_results = {{"selection 1 1", ZAN_CB_REFUSE}};
    zan_tree_value_set(tree, "MARKALL", 1);
    EXPECT_EQ(log_text(), "selection 0 1, selection 1 1, selection 2 1, selection 4 1");
    EXPECT_EQ(tree_marks(tree), "0 2 3 4");
    tree_log.clear();
    zan_tree_value_set(tree, "INVERTALL", 1);
    EXPECT_EQ(log_text(), "selection 0 0, selection 1 1, selection 2 0, selection 3 0, "
                          "selection 4 0");
    EXPECT_EQ(tree_marks(tree), "");
    zan_element_destroy(tree);
}

TEST_F(ZanTreeInputTest, ShiftModeMarksTheRange) {
    ZanElement *tree = tree_build({"L a", "L b", "L c", "L d"});
    shown(tree);
    zan_attr_list_set(tree, "SHIFT=YES,VALUE=1,STARTING=1");
    // A press with Shift on nothing sets the mode; VALUE then marks from the starting node.
    tree_press(tree, '1', 150, 190, "S     ");
    EXPECT_EQ(zan_tree_shift_mode, 1);
    zan_attr_store(tree, "VALUE", "4");
    EXPECT_EQ(tree_marks(tree), "1 2 3 4");
    zan_element_destroy(zan_element_dialog_get(tree));
}

TEST_F(ZanTreeInputTest, PagesAndEnds) {
    ZanElement *tree = tree_build({"L a", "L b", "L c", "L d"});
    ZanTreeData *data = zan_tree_data(tree);
    data->height_1 = 180; // 10 rows a page
    EXPECT_EQ(zan_tree_value_set(tree, "PGDN", 1), 1);
    EXPECT_STREQ(zan_attr_get(tree, "VALUE"), "4");
    EXPECT_EQ(zan_tree_value_set(tree, "PGUP", 1), 1);
    EXPECT_STREQ(zan_attr_get(tree, "VALUE"), "0");
    // Three rows a page over a hidden stretch: hidden nodes do not count.
    zan_attr_list_set(tree, "DEPTH2=2,DEPTH3=2,STATE1=COLLAPSED,DEPTH1=1");
    data->height_1 = 54;
    zan_tree_value_set(tree, "PGDN", 1);
    EXPECT_STREQ(zan_attr_get(tree, "VALUE"), "4");
    // NEXT on the last visible node stays and scrolls to the end; PREVIOUS on the root home.
    zan_attr_store(tree, "DY", "0.25");
    zan_attr_store(tree, "POSY", "0.1");
    zan_tree_value_set(tree, "NEXT", 1);
    EXPECT_STREQ(zan_attr_get(tree, "VALUE"), "4");
    EXPECT_STREQ(zan_attr_get(tree, "POSY"), "0.750000");
    zan_attr_store(tree, "VALUE", "0");
    zan_tree_value_set(tree, "PREVIOUS", 1);
    EXPECT_STREQ(zan_attr_get(tree, "POSY"), "0.0");
    zan_element_destroy(tree);
}

TEST_F(ZanTreeInputTest, KeysMoveMarkAndToggle) {
    ZanElement *tree = tree_build(sample);
    callbacks_set(tree);
    shown(tree);
    struct Step {
        const char *setup, *key, *current, *starting, *marks, *log;
    };
    const Step steps[] = {
        {"", "K_DOWN", "1", "1", "1", "selection 0 0, selection 1 1"},
        {"", "K_END", "6", "6", "6", "selection 1 0, selection 6 1"},
        {"", "K_HOME", "0", "0", "0", "selection 6 0, selection 0 1"},
        {"", "K_PGDN", "6", "6", "6", "selection 0 0, selection 6 1"},
        {"", "K_UP", "5", "5", "5", "selection 6 0, selection 5 1"},
        // Shift and Ctrl variants do nothing while not enabled.
        {"", "K_sDOWN", "5", "5", "5", ""},
        {"", "K_cUP", "5", "5", "5", ""},
        {"SHIFT=YES", "K_sUP", "4", "5", "4 5", "selection 4 1"},
        {"CTRL=YES", "K_cUP", "3", "5", "4 5", ""},
        {"", "K_cSP", "3", "3", "3 4 5", "selection 3 1"},
        {"CTRL=NO", "K_cSP", "3", "3", "3 4 5", "rename 3 c"},
        // Ctrl+Home moves to the root whatever CTRL reads, leaving the marks.
        {"", "K_cHOME", "0", "3", "3 4 5", ""},
        {"", "K_CR", "0", "3", "3 4 5", "close 0"},
        {"", "K_CR", "0", "3", "3 4 5", "open 0"},
        {"VALUE=2", "K_CR", "2", "3", "2", "execute 2"},
        {"VALUE=1", "K_LEFT", "1", "3", "1", "close 1"},
        {"", "K_DOWN", "4", "4", "4", "selection 1 0, selection 4 1"},
        {"", "K_RIGHT", "4", "4", "4", ""},
        {"", "K_x", "4", "4", "4", ""},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::string(s.setup) + " " + s.key);
        zan_attr_list_set(tree, s.setup);
        tree_log.clear();
        EXPECT_EQ(tree_key(tree, s.key), ZAN_CB_REFUSE);
        EXPECT_STREQ(zan_attr_get(tree, "VALUE"), s.current);
        EXPECT_STREQ(zan_attr_get(tree, "STARTING"), s.starting);
        EXPECT_EQ(tree_marks(tree), s.marks);
        EXPECT_EQ(log_text(), s.log);
    }
    zan_element_destroy(zan_element_dialog_get(tree));
}

TEST_F(ZanTreeInputTest, TheApplicationsKeyHandlerComesFirst) {
    zan_function_set("t_keys", zan_callback(t_keys));
    ZanElement *tree = tree_build({"L a", "L b"});
    zan_attr_set(tree, "K_ANY", "t_keys");
    EXPECT_EQ(tree_key(tree, "K_DOWN"), ZAN_CB_REFUSE);
    EXPECT_STREQ(zan_attr_get(tree, "VALUE"), "0");
    // K_UP handled as K_DOWN.
    tree_key(tree, "K_UP");
    EXPECT_STREQ(zan_attr_get(tree, "VALUE"), "1");
    tree_key(tree, "K_HOME");
    EXPECT_STREQ(zan_attr_get(tree, "VALUE"), "0");
    zan_element_destroy(tree);
}

TEST_F(ZanTreeInputTest, Clicks) {
    ZanElement *tree = tree_build(sample);
    callbacks_set(tree);
    shown(tree);
    const Row root{0, 0}, a{1, 1}, b{2, 2}, d{4, 1}, e{5, 2};
    struct Step {
        const char *setup;
        int button, x, y;
        const char *status, *current, *marks, *log;
    };
    const Step steps[] = {
        {"", '1', a.name_x(), a.y(), "      ", "1", "1", "selection 0 0, selection 1 1"},
        {"", '1', b.image_x(), b.y(), "      ", "2", "2", "selection 1 0, selection 2 1"},
        // Ctrl and Shift only count while enabled.
        {"", '1', e.image_x(), e.y(), "SC    ", "5", "5", "selection 2 0, selection 5 1"},
        {"CTRL=YES", '1', b.image_x(), b.y(), " C    ", "2", "2 5", "selection 2 1"},
        {"", '1', b.image_x(), b.y(), " C    ", "2", "5", "selection 2 0"},
        {"SHIFT=YES,STARTING=1", '1', e.image_x(), e.y(), "S     ", "5", "1 2 3 4 5",
         "selection 1 1, selection 2 1, selection 3 1, selection 4 1"},
        // Empty space below the rows: every mark goes, the cursor stays.
        {"", '1', 100, 190, "      ", "5", "",
         "selection 1 0, selection 2 0, selection 3 0, selection 4 0, selection 5 0"},
        // An expander box collapses without touching the marks; the cursor inside moves up.
        {"", '1', d.box_x(), d.y(), "      ", "4", "4", "close 4, selection 4 1"},
        {"", '1', d.box_x(), d.y(), "      ", "4", "4", "open 4"},
        // A double click on the root's image collapses it.
        {"", '1', root.image_x(), root.y(), "     D", "0", "0", "close 0, selection 4 0, "
                                                              "selection 0 1"},
        {"", '1', root.image_x(), root.y(), "     D", "0", "0", "open 0"},
        {"VALUE=5", '1', e.image_x(), e.y(), "     D", "5", "5",
         "execute 5, selection 5 0, selection 5 1"},
        {"", '1', b.name_x(), b.y(), "     D", "5", "5",
         "rename 5 e, selection 5 0, selection 5 1"},
        // (After a double click on a leaf or a name the marks are made again as by a click.)
        // The right button reports what it hits, else the cursor; nothing else changes.
        {"", '3', b.image_x(), b.y(), "    3 ", "5", "5", "right 2     3 "},
        {"", '3', d.box_x(), d.y(), "    3 ", "5", "5", "right 4     3 "},
        {"", '3', 150, 190, "    3 ", "5", "5", "right 5     3 "},
        // Releases and the middle button do nothing.
        {"", '2', b.image_x(), b.y(), "   2  ", "5", "5", ""},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::string(s.setup) + " " + std::to_string(s.x) + "," +
                     std::to_string(s.y) + " '" + s.status + "'");
        zan_attr_list_set(tree, s.setup);
        tree_log.clear();
        tree_press(tree, s.button, s.x, s.y, s.status);
        EXPECT_STREQ(zan_attr_get(tree, "VALUE"), s.current);
        EXPECT_EQ(tree_marks(tree), s.marks);
        EXPECT_EQ(log_text(), s.log);
    }
    zan_element_destroy(zan_element_dialog_get(tree));
}

// A collapsed branch's hidden children would lie on its row; a click right of its name, where
// a child's name would be, hits nothing.
TEST_F(ZanTreeInputTest, HiddenNodesAreNotHit) {
    ZanElement *tree = tree_build(sample);
    callbacks_set(tree);
    zan_attr_store(tree, "STATE1", "COLLAPSED");
    shown(tree);
    tree_log.clear();
    const Row a{1, 1};
    tree_press(tree, '3', a.name_x() + 19, a.y(), "    3 ");
    EXPECT_EQ(log_text(), "right 0     3 ");
    tree_log.clear();
    tree_press(tree, '1', a.image_x(), a.y(), "      ");
    EXPECT_STREQ(zan_attr_get(tree, "VALUE"), "1");
    zan_element_destroy(zan_element_dialog_get(tree));
}

// F2 has no meaning to the tree: renaming starts with a double click on a name (the editor
// opens when SHOWEDIT is on) and Ctrl+Space (the callback alone, while CTRL is off).
TEST_F(ZanTreeInputTest, RenamingInPlace) {
    ZanElement *tree = tree_build(sample);
    callbacks_set(tree);
    zan_attr_set(tree, "SHOWEDIT", "YES");
    shown(tree);
    HWND tree_window = static_cast<HWND>(zan_element_handle_get(tree));
    const Row a{1, 1};
    struct Case {
        const char *typed;
        int key;
        const char *name, *log;
    };
    const Case cases[] = {
        {"letters", VK_RETURN, "letters", "rename 1 letters, selection 1 0, selection 1 1"},
        {"dropped", VK_ESCAPE, "letters", "rename 1 letters, selection 1 0, selection 1 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        zan_attr_store(tree, "VALUE", "1");
        tree_log.clear();
        std::string shown_text;
        HWND edit = nullptr;
        ZanRobot robot({[&] {
                            edit = GetFocus();
                            return edit && edit != tree_window &&
                                   zan_test_window_class(edit) == "ZANEDIT";
                        },
                        zan_robot_do([&] {
                            char text[64] = "";
                            GetWindowTextA(edit, text, sizeof text);
                            shown_text = text;
                            SetWindowTextA(edit, c.typed);
                            zan_test_key(edit, c.key);
                        })});
        tree_press(tree, '1', a.name_x(), a.y(), "     D");
        EXPECT_TRUE(robot.finished());
        EXPECT_STREQ(zan_attr_get(tree, "NAME1"), c.name);
        EXPECT_EQ(log_text(), c.log);
        EXPECT_EQ(GetFocus(), tree_window);
        EXPECT_EQ(shown_text, c.name == std::string("letters") && c.key == VK_ESCAPE ? "letters"
                                                                                   : "a");
    }
    EXPECT_EQ(zan_handle_get("zan_tree_dialog"), zan_element_dialog_get(tree));
    zan_element_destroy(zan_element_dialog_get(tree));
}
