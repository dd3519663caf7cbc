// The tree control's node list.
#include "zan/controls/zan_tree_list.h"

#include <new>
#include <stdlib.h>
#include <string.h>

// The braces zero every field, so only visible needs setting.
ZanTreeNode *zan_tree_node_new(int kind, int depth, int state) {
    auto *node = new (std::nothrow) ZanTreeNode{};
    if (!node) return nullptr;
    node->kind = kind;
    node->depth = depth;
    node->state = state;
    node->visible = 1;
    return node;
}

void zan_tree_node_free(ZanTreeNode *node) {
    if (!node) return;
    free(node->name);
    delete node->image;
    delete node->expanded_image;
    delete node;
}

// The copy is made before the old name goes, so a failed strdup returns 1 with the old name kept;
// an empty or NULL name just clears it.
int zan_tree_node_name_set(ZanTreeNode *node, const char *name) {
    char *copy = nullptr;
    if (name && *name && !(copy = strdup(name))) return 1;
    free(node->name);
    node->name = copy;
    return 0;
}

// With three nodes, id 2 gives the last and id 3 walks off the end to NULL.
ZanTreeNode *zan_tree_node_at(ZanTreeNode *first, long long id) {
    if (id < 0) return nullptr;
    ZanTreeNode *node = first;
    for (; node && id > 0; id--) node = node->next;
    return node;
}

int zan_tree_node_id(const ZanTreeNode *first, const ZanTreeNode *node) {
    int id = 0;
    for (const ZanTreeNode *at = first; at; at = at->next, id++)
        if (at == node) return id;
    return -1;
}

int zan_tree_node_count(const ZanTreeNode *first) {
    int count = 0;
    for (; first; first = first->next) count++;
    return count;
}

ZanTreeNode *zan_tree_node_previous(ZanTreeNode *first, const ZanTreeNode *node) {
    for (ZanTreeNode *at = first; at; at = at->next)
        if (at->next == node) return at;
    return nullptr;
}

ZanTreeNode *zan_tree_node_parent(ZanTreeNode *first, const ZanTreeNode *node) {
    if (!node) return nullptr;
    // One walk from the root: the last node less deep before this one.
    ZanTreeNode *parent = nullptr;
    // With depths 0, 1, 2, 1, only the root is less deep than the fourth node among the nodes
    // before it, so the root is its parent.
    for (ZanTreeNode *at = first; at && at != node; at = at->next)
        if (at->depth < node->depth) parent = at;
    return parent;
}

ZanTreeNode *zan_tree_node_sibling(const ZanTreeNode *node) {
    if (!node) return nullptr;
    // Descendants (deeper nodes) are skipped; a following node at equal depth is a sibling, and a
    // shallower one ends the parent's children. Depths 1, 2, 2, 1 from the first node give the
    // fourth.
    ZanTreeNode *at = node->next;
    while (at && at->depth > node->depth) at = at->next;
    return at && at->depth == node->depth ? at : nullptr;
}

int zan_tree_visible_count(const ZanTreeNode *first) {
    int count = 0;
    for (; first; first = first->next) count += first->visible;
    return count;
}

void zan_tree_visibility_update(ZanTreeNode *first) {
    if (!first) return;
    // hiding is the depth of the collapsed branch being hidden, 0 for none; visible is the next
    // node's flag. With depths 0, 1 collapsed, 2, 2, 1, the depth-2 nodes get 0 and the last node,
    // not deeper than 1, ends the hiding.
    int hiding = 0, visible = 1;
    // A collapsed root sets hiding to 0, which reads as none, so it is tracked apart and hides the
    // nodes after it.
    bool root_collapsed = first->state == ZAN_TREE_COLLAPSED;
    for (ZanTreeNode *node = first; node; node = node->next) {
        if (node->depth <= hiding) {
            hiding = 0;
            visible = 1;
        }
        if (hiding == 0 && visible && node->state == ZAN_TREE_COLLAPSED) hiding = node->depth;
        // The flag is stored before the collapse acts, so a collapsed branch itself stays shown.
        node->visible = visible;
        if (root_collapsed || hiding != 0) visible = 0;
    }
}

void zan_tree_node_insert(ZanTreeNode *reference, ZanTreeNode *node) {
    node->next = reference->next;
    reference->next = node;
}

// Unlinks and frees the nodes after `before` that are deeper than `depth`, then lets the current
// and starting nodes that went fall back on `before`.
static void zan_tree_deeper_delete(ZanTreeNode *before, int depth, ZanTreeNode **current,
                                   ZanTreeNode **starting) {
    // Matches are noted before each free; a lost current node also resets the starting node.
    bool current_gone = false, starting_gone = false;
    while (before->next && before->next->depth > depth) {
        ZanTreeNode *gone = before->next;
        before->next = gone->next;
        current_gone |= gone == *current;
        starting_gone |= gone == *starting;
        zan_tree_node_free(gone);
    }
    if (current_gone) *current = *starting = before;
    if (starting_gone) *starting = before;
}

void zan_tree_node_delete(ZanTreeNode *first, ZanTreeNode *node, ZanTreeNode **current,
                          ZanTreeNode **starting) {
    if (!node || node == first) return;
    ZanTreeNode *before = zan_tree_node_previous(first, node);
    if (!before) return;
    // A leaf goes alone, even when nodes deeper than it follow.
    if (node->kind == ZAN_TREE_BRANCH) zan_tree_deeper_delete(node, node->depth, current, starting);
    before->next = node->next;
    // A current node inside the branch was already moved to node by the deeper delete, so here it
    // goes on to before.
    if (node == *current) *current = *starting = before;
    if (node == *starting) *starting = before;
    zan_tree_node_free(node);
}

void zan_tree_children_delete(ZanTreeNode *node, ZanTreeNode **current,
                              ZanTreeNode **starting) {
    if (node && node->kind == ZAN_TREE_BRANCH)
        zan_tree_deeper_delete(node, node->depth, current, starting);
}

void zan_tree_list_free(ZanTreeNode *first) {
    while (first) {
        ZanTreeNode *next = first->next;
        zan_tree_node_free(first);
        first = next;
    }
}
