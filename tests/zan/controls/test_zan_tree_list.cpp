// The tree's node list: lookups by id at and past the ends, visibility under collapsed
// branches, deleting branches with their descendants and where the cursor falls back to.
#include "zan/controls/zan_tree_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A list from "kind depth state" triples: B/L, the depth, '-' expanded or '+' collapsed.
struct List {
    ZanTreeNode *first = nullptr;
    explicit List(const std::vector<std::string> &nodes) {
        ZanTreeNode *last = nullptr;
        for (const std::string &n : nodes) {
            ZanTreeNode *node =
                zan_tree_node_new(n[0] == 'B' ? ZAN_TREE_BRANCH : ZAN_TREE_LEAF, n[1] - '0',
                                  n[2] == '+' ? ZAN_TREE_COLLAPSED : ZAN_TREE_EXPANDED);
            zan_tree_node_name_set(node, n.c_str());
            if (last)
                zan_tree_node_insert(last, node);
            else
                first = node;
            last = node;
        }
    }
    ~List() { zan_tree_list_free(first); }
    std::string names() const {
        std::string out;
        for (ZanTreeNode *n = first; n; n = n->next) out += std::string(out.empty() ? "" : " ") + n->name;
        return out;
    }
    std::string visible() {
        zan_tree_visibility_update(first);
        std::string out;
        for (ZanTreeNode *n = first; n; n = n->next) out += n->visible ? '1' : '0';
        return out;
    }
};

} // namespace

TEST(ZanTreeList, IdsOutsideTheListFindNothing) {
    List list({"B0-", "L1-", "B1-", "L2-"});
    for (long long id : {-1LL, -1000000000000LL, 4LL, 5LL, 1LL << 40})
        EXPECT_EQ(zan_tree_node_at(list.first, id), nullptr) << id;
    EXPECT_EQ(zan_tree_node_at(list.first, 3)->depth, 2);
    EXPECT_EQ(zan_tree_node_count(list.first), 4);
    EXPECT_EQ(zan_tree_node_id(list.first, nullptr), -1);
    EXPECT_EQ(zan_tree_node_at(nullptr, 0), nullptr);
    EXPECT_EQ(zan_tree_node_previous(list.first, list.first), nullptr);
}

TEST(ZanTreeList, ParentAndSibling) {
    List list({"B0-", "B1-", "L2-", "L2-", "L1-"});
    auto at = [&](int id) { return zan_tree_node_at(list.first, id); };
    EXPECT_EQ(zan_tree_node_parent(list.first, at(0)), nullptr);
    EXPECT_EQ(zan_tree_node_parent(list.first, at(3)), at(1));
    EXPECT_EQ(zan_tree_node_parent(list.first, at(4)), at(0));
    EXPECT_EQ(zan_tree_node_parent(list.first, nullptr), nullptr);
    EXPECT_EQ(zan_tree_node_sibling(at(1)), at(4));
    EXPECT_EQ(zan_tree_node_sibling(at(3)), nullptr);
    EXPECT_EQ(zan_tree_node_sibling(at(4)), nullptr);
}

TEST(ZanTreeList, VisibilityUnderCollapsedBranches) {
    struct Case {
        std::vector<std::string> nodes;
        const char *visible;
    };
    const Case cases[] = {
        {{"B0-", "B1+", "L2-", "B2-", "L3-", "L1-"}, "110001"},
        // A collapsed branch inside a collapsed one: the first hides until a node not deeper.
        {{"B0-", "B1+", "B2+", "L3-", "L2-", "B1-", "L2-"}, "1100011"},
        // A collapsed root hides everything else.
        {{"B0+", "L1-", "B1-", "L2-"}, "1000"},
        {{"B0-", "L1+", "L1-"}, "111"},
    };
    for (const Case &c : cases) {
        List list(c.nodes);
        EXPECT_EQ(list.visible(), c.visible) << list.names();
    }
}

TEST(ZanTreeList, DeletingABranchTakesItsDescendantsAndMovesTheCursor) {
    List list({"B0-", "L1-a", "B1-b", "L2-c", "B2-d", "L3-e", "L1-f"});
    ZanTreeNode *current = zan_tree_node_at(list.first, 5), *starting = list.first->next;
    zan_tree_node_delete(list.first, zan_tree_node_at(list.first, 2), &current, &starting);
    EXPECT_EQ(list.names(), "B0- L1-a L1-f");
    // The cursor was inside: it and the anchor fall back on the node before the branch.
    EXPECT_EQ(current, list.first->next);
    EXPECT_EQ(starting, list.first->next);

    // The root stays; so does everything for a node not in the list.
    zan_tree_node_delete(list.first, list.first, &current, &starting);
    zan_tree_node_delete(list.first, nullptr, &current, &starting);
    EXPECT_EQ(list.names(), "B0- L1-a L1-f");

    // The anchor alone goes: it falls back on the node before, the cursor stays.
    ZanTreeNode *f = zan_tree_node_at(list.first, 2);
    current = list.first;
    starting = f;
    zan_tree_node_delete(list.first, f, &current, &starting);
    EXPECT_EQ(current, list.first);
    EXPECT_EQ(starting, list.first->next);
}

TEST(ZanTreeList, ALeafGoesAloneAndChildrenKeepTheirBranch) {
    // A leaf given deeper nodes after it (DEPTH can do that) takes none of them along.
    List list({"B0-", "L1-a", "L2-b", "B1-c", "L2-d"});
    ZanTreeNode *current = list.first, *starting = list.first;
    zan_tree_node_delete(list.first, list.first->next, &current, &starting);
    EXPECT_EQ(list.names(), "B0- L2-b B1-c L2-d");
    zan_tree_children_delete(zan_tree_node_at(list.first, 2), &current, &starting);
    EXPECT_EQ(list.names(), "B0- L2-b B1-c");
    zan_tree_children_delete(list.first->next, &current, &starting); // a leaf: nothing
    zan_tree_children_delete(list.first, &current, &starting);
    EXPECT_EQ(list.names(), "B0-");
    EXPECT_EQ(current, list.first);
}

TEST(ZanTreeList, NamesAreCopiesAndEmptyMeansNone) {
    ZanTreeNode *node = zan_tree_node_new(ZAN_TREE_LEAF, 1, ZAN_TREE_EXPANDED);
    std::string name = "leaf";
    EXPECT_EQ(zan_tree_node_name_set(node, name.c_str()), 0);
    name[0] = 'X';
    EXPECT_STREQ(node->name, "leaf");
    zan_tree_node_name_set(node, "");
    EXPECT_EQ(node->name, nullptr);
    zan_tree_node_free(node);
}
