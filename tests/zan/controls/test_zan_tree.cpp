// The tree "tree" on a created, unmapped element: its node list through attributes, the queries
// at and past the ends of the list, deleting, images, states and the callbacks in order.
#include "tests/zan/controls/test_zan_tree_fixture.h"

#include <string.h>
#include <string>
#include <vector>

namespace {

// Takes the attribute name as a std::string so the tests can build per-node names such as "KIND" +
// id; the pointer from zan_attr_get is returned unchanged and may be null.
const char *get(ZanElement *tree, const std::string &name) {
    return zan_attr_get(tree, name.c_str());
}

// Maps a null value to the text "(null)", so that a missing answer and a real value compare alike
// in the tables below; "(null)" in an expected column means the query returned null.
std::string text(const char *value) { return value ? value : "(null)"; }

// Each node as "kind depth name", e.g. "B0 | L1 a | B1 c".
std::string outline(ZanElement *tree) {
    // Walks the node list from data->first through next, in list order, so the text shows both the
    // order and each depth; a node without a name shows only its kind and depth, as in "B2".
    std::string out;
    ZanTreeData *data = zan_tree_data(tree);
    for (ZanTreeNode *n = data->first; n; n = n->next) {
        if (!out.empty()) out += " | ";
        out += std::string(n->kind == ZAN_TREE_LEAF ? "L" : "B") + std::to_string(n->depth);
        if (n->name) out += std::string(" ") + n->name;
    }
    return out;
}

using ZanTreeAttrTest = ZanTreeTest;

} // namespace

TEST_F(ZanTreeAttrTest, ANewTreeHasOnlyItsRoot) {
    ZanElement *tree = zan_tree_new();
    ASSERT_NE(tree, nullptr);
    struct Query {
        const char *name, *value;
    };
    const Query queries[] = {
        {"VALUE", "0"},     {"KIND0", "BRANCH"}, {"STATE0", "EXPANDED"}, {"DEPTH0", "0"},
        {"NAME0", ""},      {"MARKED0", "YES"},  {"PARENT0", "(null)"},  {"COLOR0", "0 0 0"},
        {"STARTING", "0"},  {"CTRL", "NO"},      {"SHIFT", "NO"},        {"SCROLLBAR", "YES"},
        {"NAME", ""},       {"KIND", "BRANCH"},  {"K_ANY", "zan_tree_key"},
    };
    // Each answer is compared as text, so a null answer must match "(null)", as PARENT0 does for
    // the root, which has no parent.
    for (const Query &q : queries) EXPECT_EQ(text(get(tree, q.name)), q.value) << q.name;
    // The default images are registered, 16 x 16.
    for (const char *name : {"IMGLEAF", "IMGCOLLAPSED", "IMGEXPANDED", "IMGBLANK", "IMGPAPER"}) {
        // The default images are looked up by their handle names, and the width is read from the
        // image's attribute record.
        ZanElement *image = zan_handle_get(name);
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(zan_image_width_get(image->attributes), 16);
    }
    zan_element_destroy(tree);
}

TEST_F(ZanTreeAttrTest, AddingAndInserting) {
    ZanElement *tree = zan_tree_new();
    struct Step {
        const char *name, *value, *outline;
    };
    const Step steps[] = {
        {"ADDLEAF", "a", "B0 | L1 a"},
        {"ADDLEAF1", "b", "B0 | L1 a | L1 b"},
        {"ADDBRANCH0", "c", "B0 | B1 c | L1 a | L1 b"},
        {"ADDLEAF1", "d", "B0 | B1 c | L2 d | L1 a | L1 b"},
        {"ADDBRANCH2", "", "B0 | B1 c | L2 d | B2 | L1 a | L1 b"},
        // Ids that address no node add nothing.
        {"ADDLEAF6", "x", "B0 | B1 c | L2 d | B2 | L1 a | L1 b"},
        {"ADDLEAF-1", "x", "B0 | B1 c | L2 d | B2 | L1 a | L1 b"},
        {"ADDBRANCH99999999999999999999", "x", "B0 | B1 c | L2 d | B2 | L1 a | L1 b"},
        // Text without digits addresses the root.
        {"ADDLEAFabc", "e", "B0 | L1 e | B1 c | L2 d | B2 | L1 a | L1 b"},
    };
    // The steps share one tree, so each expected outline builds on the one before. ADDLEAF1 "b" on
    // leaf a adds a sibling after it at depth 1. ADDLEAF1 "d" on branch c puts d first under c at
    // depth 2. ADDBRANCH2 "" on leaf d adds an unnamed sibling after d.
    for (const Step &s : steps) {
        zan_attr_store(tree, s.name, s.value);
        EXPECT_EQ(outline(tree), s.outline) << s.name;
    }
    // The current node stays the same node: the root.
    EXPECT_STREQ(get(tree, "VALUE"), "0");
    zan_element_destroy(tree);
}

TEST_F(ZanTreeAttrTest, QueriesOfEveryNodeAndPastTheEnd) {
    // The number of leading spaces in a line gives the depth under depth 1: " L b" lies under a at
    // depth 2, and "  L d" under c at depth 3. Ids count positions in the list, with 0 for the
    // root.
    ZanElement *tree = tree_build({"B a", " L b", " B c", "  L d", "L e"});
    zan_attr_store(tree, "STATE3", "COLLAPSED");
    zan_attr_store(tree, "COLOR4", "255 0 0");
    struct Row {
        const char *id, *kind, *state, *depth, *name, *parent, *marked, *color;
    };
    // Ids 6, -1 and an overflowing number address no node: every query then returns null except
    // DEPTH, which reports -1.
    const Row rows[] = {
        {"1", "BRANCH", "EXPANDED", "1", "a", "0", "NO", "0 0 0"},
        {"2", "LEAF", "EXPANDED", "2", "b", "1", "NO", "0 0 0"},
        {"3", "BRANCH", "COLLAPSED", "2", "c", "1", "NO", "0 0 0"},
        {"4", "LEAF", "EXPANDED", "3", "d", "3", "NO", "255 0 0"},
        {"5", "LEAF", "EXPANDED", "1", "e", "0", "NO", "0 0 0"},
        {"6", "(null)", "(null)", "-1", "(null)", "(null)", "(null)", "(null)"},
        {"-1", "(null)", "(null)", "-1", "(null)", "(null)", "(null)", "(null)"},
        {"99999999999999999999", "(null)", "(null)", "-1", "(null)", "(null)", "(null)",
         "(null)"},
        // No digits: the root; no id at all: the current node, the root.
        {"abc", "BRANCH", "EXPANDED", "0", "", "(null)", "YES", "0 0 0"},
        {"", "BRANCH", "EXPANDED", "0", "", "(null)", "YES", "0 0 0"},
    };
    for (const Row &r : rows) {
        std::string id = r.id;
        SCOPED_TRACE(id);
        EXPECT_EQ(text(get(tree, "KIND" + id)), r.kind);
        EXPECT_EQ(text(get(tree, "STATE" + id)), r.state);
        EXPECT_EQ(text(get(tree, "DEPTH" + id)), r.depth);
        EXPECT_EQ(text(get(tree, "NAME" + id)), r.name);
        EXPECT_EQ(text(get(tree, "PARENT" + id)), r.parent);
        EXPECT_EQ(text(get(tree, "MARKED" + id)), r.marked);
        EXPECT_EQ(text(get(tree, "COLOR" + id)), r.color);
    }
    zan_element_destroy(tree);
}

TEST_F(ZanTreeAttrTest, SettersOnNodesAndOnNone) {
    ZanElement *tree = tree_build({"L a", "L b"});
    struct Step {
        const char *name, *value, *query, *expected;
    };
    // The steps act on one three-node tree (ids 0..2) in order. Bad values such as COLOR "red" and
    // MARKED "maybe" keep the previous value. CTRL differs: after YES, "yes" reads back as NO. A
    // NAME without an id sets the current node, which is the root.
    const Step steps[] = {
        {"NAME1", "", "NAME1", ""},
        {"NAME1", "again", "NAME1", "again"},
        {"NAME", "root", "NAME0", "root"},
        {"COLOR2", "1 2 3", "COLOR2", "1 2 3"},
        {"COLOR2", "red", "COLOR2", "1 2 3"},
        {"MARKED2", "YES", "MARKED2", "YES"},
        {"MARKED2", "maybe", "MARKED2", "YES"},
        {"MARKED2", "NO", "MARKED2", "NO"},
        {"DEPTH2", "4", "DEPTH2", "4"},
        {"ADDEXPANDED", "NO", "STATE3", "(null)"},
        {"CTRL", "YES", "CTRL", "YES"},
        {"CTRL", "yes", "CTRL", "NO"},
        {"SHIFT", "YES", "SHIFT", "YES"},
        // Nothing for the nodes past the end, and nothing read outside the list.
        {"NAME3", "x", "NAME2", "b"},
        {"COLOR-5", "9 9 9", "COLOR0", "0 0 0"},
        {"MARKED77", "YES", "MARKED77", "(null)"},
        {"DEPTH3", "7", "DEPTH3", "-1"},
        {"STATE3", "COLLAPSED", "STATE3", "(null)"},
        {"IMAGE3", "IMGPAPER", "IMAGE3", "(null)"},
        {"STARTING", "2", "STARTING", "2"},
        {"STARTING", "12", "STARTING", "3"},
    };
    for (const Step &s : steps) {
        zan_attr_store(tree, s.name, s.value);
        EXPECT_EQ(text(get(tree, s.query)), s.expected) << s.name << "=" << s.value;
    }
    // A collapsed add, since ADDEXPANDED is NO.
    zan_attr_store(tree, "ADDBRANCH2", "c");
    EXPECT_STREQ(get(tree, "STATE3"), "COLLAPSED");
    // MARKED and IMAGE entries do not stay in the dictionary.
    EXPECT_EQ(zan_env_get(tree, "MARKED2"), nullptr);
    EXPECT_EQ(zan_env_get(tree, "IMAGE3"), nullptr);
    zan_element_destroy(tree);
}

TEST_F(ZanTreeAttrTest, Deleting) {
    struct Case {
        const char *name, *value, *outline, *current;
    };
    // The tree: 0 root, 1 a (branch), 2 b, 3 c (branch), 4 d, 5 e; current 4, marks on 2 and 5.
    const Case cases[] = {
        {"DELNODE0", "SELECTED", "B0 | B1 a | L2 b | B2 c | L3 d | L1 e", "4"},
        {"DELNODE0", "CHILDREN", "B0", "0"},
        {"DELNODE3", "SELECTED", "B0 | B1 a | L2 b | L1 e", "2"},
        {"DELNODE1", "SELECTED", "B0 | L1 e", "0"},
        {"DELNODE2", "SELECTED", "B0 | B1 a | B2 c | L3 d | L1 e", "3"},
        {"DELNODE2", "CHILDREN", "B0 | B1 a | L2 b | B2 c | L3 d | L1 e", "4"},
        {"DELNODE3", "CHILDREN", "B0 | B1 a | L2 b | B2 c | L1 e", "3"},
        {"DELNODE", "SELECTED", "B0 | B1 a | L2 b | B2 c | L1 e", "3"},
        {"DELNODE9", "SELECTED", "B0 | B1 a | L2 b | B2 c | L3 d | L1 e", "4"},
        {"DELNODE1", "other", "B0 | B1 a | L2 b | B2 c | L3 d | L1 e", "4"},
        {"DELNODE", "MARKED", "B0 | B1 a | B2 c | L3 d", "3"},
        // From node 3 on: node 2 is before it and stays.
        {"DELNODE3", "MARKED", "B0 | B1 a | L2 b | B2 c | L3 d", "4"},
        {"DELNODE9", "MARKED", "B0 | B1 a | L2 b | B2 c | L3 d | L1 e", "4"},
    };
    // Each case builds its own tree, so the cases do not affect one another. When the current node
    // is deleted, the current one becomes the node before the deleted part: DELNODE3 SELECTED
    // removes c with d and leaves b, id 2. When nodes before it go, the current one keeps its node
    // under a new id: DELNODE MARKED removes b and e and moves d from 4 to 3.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        ZanElement *tree = tree_build({"B a", " L b", " B c", "  L d", "L e"});
        // Setting MARKED4=NO after VALUE=4 leaves only nodes 2 and 5 marked before the deletion.
        zan_attr_list_set(tree, "VALUE=4,STARTING=4,MARKED4=NO");
        zan_attr_store(tree, "MARKED2", "YES");
        zan_attr_store(tree, "MARKED5", "YES");
        zan_attr_store(tree, c.name, c.value);
        EXPECT_EQ(outline(tree), c.outline);
        EXPECT_EQ(text(get(tree, "VALUE")), c.current);
        EXPECT_EQ(text(get(tree, "STARTING")), c.current);
        zan_element_destroy(tree);
    }
}

// Each round of the marked deletion looks from the node its id addresses then: the one of
// the first round is gone after that round.
TEST_F(ZanTreeAttrTest, DeletingMarkedFromANodeThatGoes) {
    ZanElement *tree = tree_build({"L a", "B b", " L c", "L d", "L e", "L f"});
    // Ids before the delete: 1 a, 2 b, 3 c, 4 d, 5 e, 6 f, so the marks are on b, d and f.
    for (const char *marked : {"MARKED2", "MARKED4", "MARKED6"}) zan_attr_store(tree, marked, "YES");
    // Round 1 deletes b (id 2) with c; id 2 is then d, marked too; then e, from which f is
    // found; the root's mark stays.
    zan_attr_store(tree, "DELNODE2", "MARKED");
    EXPECT_EQ(outline(tree), "B0 | L1 a | L1 e");
    EXPECT_EQ(tree_marks(tree), "0");
    zan_element_destroy(tree);
}

TEST_F(ZanTreeAttrTest, BranchStatesAskTheCallbacks) {
    struct Case {
        const char *name, *value;
        int result;
        const char *state, *log;
    };
    const Case cases[] = {
        {"STATE1", "COLLAPSED", ZAN_CB_DEFAULT, "COLLAPSED", "close 1"},
        {"STATE1", "COLLAPSED", ZAN_CB_REFUSE, "EXPANDED", "close 1"},
        {"STATE1", "COLLAPSED", ZAN_CB_CLOSE, "EXPANDED", "close 1"},
        {"STATE1", "EXPANDED", ZAN_CB_DEFAULT, "EXPANDED", ""},
        {"STATE1", "sideways", ZAN_CB_DEFAULT, "EXPANDED", ""},
        // A leaf takes the state without asking.
        {"STATE2", "COLLAPSED", ZAN_CB_REFUSE, "COLLAPSED", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        // Each case starts from a fresh tree whose branch a holds two leaves, with the callbacks
        // logging and answering from tree_results. Only ZAN_CB_DEFAULT lets a collapse happen;
        // REFUSE and CLOSE both keep the branch expanded. A state the branch already has, or an
        // unknown value, is not asked about.
        ZanElement *tree = tree_build({"B a", " L b", " L c"});
        callbacks_set(tree);
        tree_log.clear();
        tree_results = {{"close", c.result}};
        zan_attr_store(tree, c.name, c.value);
        // c.name + 5 skips "STATE" and leaves the id, so the state is read back from the same node
        // that was set.
        EXPECT_EQ(text(get(tree, std::string("STATE") + (c.name + 5))), c.state);
        std::string log;
        for (const std::string &line : tree_log) log += line;
        EXPECT_EQ(log, c.log);
        // Hidden children after an accepted collapse.
        ZanTreeData *data = zan_tree_data(tree);
        // c.name[5] is the id digit. Node 2 is hidden only after branch 1 has really collapsed; a
        // leaf's collapse hides nothing.
        bool collapsed = std::string(c.state) == "COLLAPSED" && c.name[5] == '1';
        EXPECT_EQ(zan_tree_node_at(data->first, 2)->visible, collapsed ? 0 : 1);
        zan_element_destroy(tree);
    }
    // Opening asks BRANCHOPEN_CB.
    ZanElement *tree = tree_build({"B a", " L b"});
    callbacks_set(tree);
    tree_log.clear();
    tree_results.clear();
    // tree_results was cleared, so this collapse is accepted. The log then shows the open asked
    // twice: once refused, once accepted.
    zan_attr_store(tree, "STATE1", "COLLAPSED");
    tree_results = {{"open", ZAN_CB_REFUSE}};
    zan_attr_store(tree, "STATE1", "EXPANDED");
    EXPECT_STREQ(get(tree, "STATE1"), "COLLAPSED");
    tree_results.clear();
    zan_attr_store(tree, "STATE1", "EXPANDED");
    EXPECT_STREQ(get(tree, "STATE1"), "EXPANDED");
    EXPECT_EQ(tree_log, (std::vector<std::string>{"close 1", "open 1", "open 1"}));
    zan_element_destroy(tree);
}

TEST_F(ZanTreeAttrTest, ImagesOfNodesAndOfTheTree) {
    ZanElement *tree = tree_build({"L a", "L b"});
    ZanTreeData *data = zan_tree_data(tree);
    // The default leaf: the first row of the image is the table's last; colours by index,
    // marked ones with blue raised but the background's.
    ZanElement *leaf = zan_handle_get("IMGLEAF");
    const auto *pixels = static_cast<const unsigned char *>(leaf->type_data);
    // Offset 15 * 16 is the start of row 15, the last row the tree holds, and it matches the
    // image's first row, so rows are stored bottom up.
    EXPECT_EQ(memcmp(data->leaf.pixels + 15 * 16, pixels, 16), 0);
    EXPECT_EQ(data->leaf.colors[2], gv_color_encode(56, 56, 56));
    EXPECT_EQ(data->leaf.marked_colors[2], gv_color_encode(56, 56, 255));
    EXPECT_EQ(data->leaf.marked_colors[1], gv_color_encode(255, 255, 255));

    // A 15 x 16 image and an unknown name both leave own_image at 0; only the 16 x 16 t_square is
    // taken below.
    unsigned char narrow[15 * 16] = {};
    zan_handle_set("t_small", zan_image_new(15, 16, narrow));
    unsigned char square[256];
    // Index 9 fills the first 128 bytes, the top eight rows, and index 1 fills the rest, so the
    // flip shows at pixels 0 and 255.
    for (int i = 0; i < 256; i++) square[i] = (unsigned char)(i < 128 ? 9 : 1);
    ZanElement *image = zan_image_new(16, 16, square);
    zan_attr_store(image, "9", "10 20 30");
    zan_attr_store(image, "1", "1 2 3");
    zan_handle_set("t_square", image);

    ZanTreeNode *node = zan_tree_node_at(data->first, 2);
    zan_attr_store(tree, "IMAGE2", "t_small");
    EXPECT_EQ(node->own_image, 0);
    zan_attr_store(tree, "IMAGE2", "no such image");
    EXPECT_EQ(node->own_image, 0);
    zan_attr_store(tree, "IMAGE2", "t_square");
    EXPECT_EQ(node->own_image, 1);
    EXPECT_EQ(node->image->pixels[0], 1);   // bottom row: the image's last
    EXPECT_EQ(node->image->pixels[255], 9); // top row: its first
    EXPECT_EQ(node->image->colors[9], gv_color_encode(10, 20, 30));
    EXPECT_EQ(node->image->marked_colors[9], gv_color_encode(10, 20, 255));
    EXPECT_EQ(node->image->marked_colors[1], gv_color_encode(1, 2, 3));
    zan_attr_store(tree, "IMAGEEXPANDED2", "t_square");
    EXPECT_EQ(node->own_expanded_image, 1);
    // An empty name drops the node's own image.
    zan_attr_store(tree, "IMAGE2", "");
    EXPECT_EQ(node->own_image, 0);
    // Tree-wide images: only indices that occur change.
    zan_attr_store(tree, "IMAGELEAF", "t_square");
    EXPECT_EQ(data->leaf.colors[9], gv_color_encode(10, 20, 30));
    EXPECT_EQ(data->leaf.colors[2], gv_color_encode(56, 56, 56));
    zan_attr_store(tree, "IMAGEBRANCHCOLLAPSED", "t_small");
    // Index 2 of the collapsed image keeps its default colour after t_small.
    EXPECT_EQ(data->collapsed.colors[2], gv_color_encode(156, 156, 0));
    zan_element_destroy(tree);
}

TEST_F(ZanTreeAttrTest, UserData) {
    ZanElement *tree = tree_build({"L a", "L b"});
    // Node 2 exists; id 3 lies past the end of a tree with ids 0..2, and -1 addresses nothing, so
    // both return 0. A get on a missing node returns 0, and find returns the id or -1.
    EXPECT_EQ(zan_tree_userdata_set(tree, 2, 42), 1);
    EXPECT_EQ(zan_tree_userdata_set(tree, 3, 43), 0);
    EXPECT_EQ(zan_tree_userdata_set(tree, -1, 43), 0);
    EXPECT_EQ(zan_tree_userdata_get(tree, 2), 42);
    EXPECT_EQ(zan_tree_userdata_get(tree, 9), 0);
    EXPECT_EQ(zan_tree_userdata_find(tree, 42), 2);
    EXPECT_EQ(zan_tree_userdata_find(tree, 7), -1);
    zan_element_destroy(tree);
}

TEST_F(ZanTreeAttrTest, TheApplicationsKeyHandlerIsKept) {
    ZanElement *tree = zan_tree_new();
    // The application's handler name goes under ZAN_TREE_APP_K_ANY while K_ANY keeps the tree's
    // own key handler; setting null removes only the saved name.
    zan_attr_set(tree, "K_ANY", "t_keys");
    EXPECT_STREQ(zan_env_get(tree, "ZAN_TREE_APP_K_ANY"), "t_keys");
    EXPECT_STREQ(zan_env_get(tree, "K_ANY"), "zan_tree_key");
    zan_attr_set(tree, "K_ANY", nullptr);
    EXPECT_EQ(zan_env_get(tree, "ZAN_TREE_APP_K_ANY"), nullptr);
    EXPECT_STREQ(zan_env_get(tree, "K_ANY"), "zan_tree_key");
    zan_element_destroy(tree);
}
