/*
 * Test support for the tree's tests. The logging callbacks are registered by name in SetUp and
 * attached by callbacks_set; each call appends one line to tree_log and answers from tree_results.
 * Both globals, and the tree's Ctrl and Shift modes, are reset before every test. The helpers
 * build trees from outlines, show a tree in a settled dialog, list the marked ids, and reach the
 * tree's key and button handlers through the function registry.
 */
#include "tests/zan/controls/test_zan_tree_fixture.h"

#include "zan/win/zan_win_keys.h"

std::vector<std::string> tree_log;
std::map<std::string, int> tree_results;

namespace {

// The exact line is looked up first, then its first word (the callback kind), and ZAN_CB_DEFAULT
// is the answer when neither matches. For a line with no space, find returns npos, so substr keeps
// the whole line.
int tree_answer(const std::string &line) {
    tree_log.push_back(line);
    auto whole = tree_results.find(line);
    if (whole != tree_results.end()) return whole->second;
    auto kind = tree_results.find(line.substr(0, line.find(' ')));
    return kind != tree_results.end() ? kind->second : ZAN_CB_DEFAULT;
}

int t_selection(ZanElement *, int id, int status) {
    return tree_answer("selection " + std::to_string(id) + " " + std::to_string(status));
}
int t_open(ZanElement *, int id) { return tree_answer("open " + std::to_string(id)); }
int t_close(ZanElement *, int id) { return tree_answer("close " + std::to_string(id)); }
int t_execute(ZanElement *, int id) { return tree_answer("execute " + std::to_string(id)); }
int t_rename(ZanElement *, int id, const char *name) {
    return tree_answer("rename " + std::to_string(id) + " " + (name ? name : "(null)"));
}
int t_right(ZanElement *, int id, const char *status) {
    return tree_answer("right " + std::to_string(id) + " " + (status ? status : "(null)"));
}

} // namespace

void ZanTreeTest::SetUp() {
    ZanControlsFixture::SetUp();
    tree_log.clear();
    tree_results.clear();
    // These are globals that a Shift or Ctrl press can leave set, so one test would otherwise
    // change the next.
    zan_tree_ctrl_mode = zan_tree_shift_mode = 0;
    zan_function_set("t_selection", zan_callback(t_selection));
    zan_function_set("t_open", zan_callback(t_open));
    zan_function_set("t_close", zan_callback(t_close));
    zan_function_set("t_execute", zan_callback(t_execute));
    zan_function_set("t_rename", zan_callback(t_rename));
    zan_function_set("t_right", zan_callback(t_right));
}

void ZanTreeTest::callbacks_set(ZanElement *tree) {
    zan_attr_list_set(tree, "SELECTION_CB=t_selection,BRANCHOPEN_CB=t_open,"
                            "BRANCHCLOSE_CB=t_close,EXECUTELEAF_CB=t_execute,"
                            "RENAMENODE_CB=t_rename,RIGHTCLICK_CB=t_right");
}

ZanElement *ZanTreeTest::shown(ZanElement *tree, int width, int height) {
    char size[32];
    snprintf(size, sizeof size, "%dx%d", width, height);
    // Without scrollbars or a border the canvas gets the whole raster size, which the draw tests'
    // pixel positions assume.
    zan_attr_list_set(tree, "SCROLLBAR=NO,BORDER=NO");
    zan_attr_store(tree, "RASTERSIZE", size);
    ZanElement *dialog = zan_dialog_new(zan_vbox_new(tree, nullptr));
    zan_attr_set(dialog, "TITLE", "tree");
    EXPECT_EQ(zan_dialog_show_at(dialog, 40, 40), 0);
    zan_test_settle();
    return dialog;
}

ZanElement *tree_build(const std::vector<std::string> &outline) {
    ZanElement *tree = zan_tree_new();
    // Each node goes after the last one: under it when the last is a branch one level up,
    // otherwise after the last node of the depth wanted, whose depth is then set.
    for (size_t i = 0; i < outline.size(); i++) {
        const std::string &line = outline[i];
        // The depth is the index of the first non-space plus one: "B a" gives 1 and " L b" gives
        // 2. line[depth - 1] is then the kind letter, and the name starts at depth + 1.
        size_t depth = line.find_first_not_of(' ') + 1;
        // ADDBRANCHi adds after node i, the node made just before (the root is 0), so the new node
        // gets id i + 1. Its depth is then set through DEPTHi+1.
        std::string reference = "ADD" + std::string(line[depth - 1] == 'B' ? "BRANCH" : "LEAF") +
                                std::to_string(i);
        zan_attr_store(tree, reference.c_str(), line.substr(depth + 1).c_str());
        zan_attr_store(tree, ("DEPTH" + std::to_string(i + 1)).c_str(),
                       std::to_string(depth).c_str());
    }
    return tree;
}

std::string tree_marks(ZanElement *tree) {
    std::string out;
    ZanTreeData *data = zan_tree_data(tree);
    int id = 0;
    // Ids are positions along the next list, counted from the root as 0.
    for (ZanTreeNode *node = data->first; node; node = node->next, id++)
        if (node->marked) out += (out.empty() ? "" : " ") + std::to_string(id);
    return out;
}

int tree_key(ZanElement *tree, const char *key_name) {
    // The handler is looked up by name on every call, so the tests reach it as the toolkit does.
    return zan_function_cast<int (*)(ZanElement *, int)>(zan_function_get("zan_tree_key"))(
        tree, zan_key_code(key_name));
}

void tree_press(ZanElement *tree, int button, int x, int y, const char *status) {
    zan_function_cast<int (*)(ZanElement *, int, int, int, int, const char *)>(
        zan_function_get("zan_tree_button"))(tree, button, 1, x, y, status);
}
