// The tree control's node list: one singly linked list of branches and leaves in display order
// (a branch is followed by all of its descendants, then by its next sibling). A node's id is its
// position in the list, counted from the root (0); ids are not stored, so every lookup by id
// walks the list, and an id outside the list finds nothing.
#pragma once

#include "gv/gv.h"

#include <stdint.h>

enum { ZAN_TREE_BRANCH = 0, ZAN_TREE_LEAF = 1 };
enum { ZAN_TREE_EXPANDED = 0, ZAN_TREE_COLLAPSED = 1 };

// A 16 x 16 image of palette indices, bottom row first, with the colours of each index for an
// unmarked and for a marked node.
struct ZanTreeImage {
    unsigned char pixels[256];
    GvColor colors[256];
    GvColor marked_colors[256];
};

// A node's own images are kept apart, made when it first gets one: the list stays small enough
// for its walks to run in the cache.
struct ZanTreeNode {
    ZanTreeNode *next;
    int kind;    // ZAN_TREE_BRANCH or ZAN_TREE_LEAF
    int depth;   // 0 for the root
    int state;   // ZAN_TREE_EXPANDED or ZAN_TREE_COLLAPSED; collapsed hides the deeper nodes after it
    int visible; // as the last zan_tree_visibility_update left it
    int marked;
    char *name; // owned; NULL without a name
    intptr_t user_data;
    int own_image;
    ZanTreeImage *image; // owned; NULL until the node first gets its own image
    GvColor color;       // of the name
    int own_expanded_image;
    ZanTreeImage *expanded_image;
};

// A new unlinked node, visible, unmarked, without a name; NULL when memory is short.
ZanTreeNode *zan_tree_node_new(int kind, int depth, int state);
void zan_tree_node_free(ZanTreeNode *node);
// A copy of the name ("" or NULL leaves none); 1 when memory was short and nothing changed.
int zan_tree_node_name_set(ZanTreeNode *node, const char *name);

// The node with the id, NULL for an id outside the list.
ZanTreeNode *zan_tree_node_at(ZanTreeNode *first, long long id);
// The node's id, -1 when it is not in the list.
int zan_tree_node_id(const ZanTreeNode *first, const ZanTreeNode *node);
int zan_tree_node_count(const ZanTreeNode *first);
// The node before, NULL for the first node and for a node not in the list.
ZanTreeNode *zan_tree_node_previous(ZanTreeNode *first, const ZanTreeNode *node);
// Walking back, the first node less deep; NULL for the root.
ZanTreeNode *zan_tree_node_parent(ZanTreeNode *first, const ZanTreeNode *node);
// The first following node that is not deeper, when it has the same depth; else NULL.
ZanTreeNode *zan_tree_node_sibling(const ZanTreeNode *node);
int zan_tree_visible_count(const ZanTreeNode *first);

// Recomputes every node's visible flag from the collapsed branches above it.
void zan_tree_visibility_update(ZanTreeNode *first);

// Links the node right after the reference.
void zan_tree_node_insert(ZanTreeNode *reference, ZanTreeNode *node);
// Unlinks and frees the node (the root never) and, for a branch, every deeper node after it.
// When that takes the current or the starting node, it becomes the node before the deleted
// ones.
void zan_tree_node_delete(ZanTreeNode *first, ZanTreeNode *node, ZanTreeNode **current,
                          ZanTreeNode **starting);
// The descendants of a branch; nothing for a leaf.
void zan_tree_children_delete(ZanTreeNode *node, ZanTreeNode **current, ZanTreeNode **starting);
// Frees the whole list.
void zan_tree_list_free(ZanTreeNode *first);
