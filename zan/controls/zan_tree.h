// The tree "tree": a canvas that shows a hierarchy of named branches and leaves with a 16 x 16
// image each, drawn straight onto its window. Nodes are added, named, coloured, given images,
// moved in depth, collapsed, marked and deleted by attributes whose names end in a node id
// (NAME3, STATE12; no id: the current node), and queried the same way. The current node is
// "VALUE"; keys and clicks move it, mark nodes (alone, with Ctrl, as a range with Shift),
// expand and collapse branches and rename nodes in a small editor.
//
// Setting: "ADDLEAF<id>", "ADDBRANCH<id>" (the name of a node added after the node), "NAME<id>",
// "COLOR<id>", "MARKED<id>", "DEPTH<id>", "STATE<id>" ("COLLAPSED", "EXPANDED"),
// "IMAGE<id>", "IMAGEEXPANDED<id>", "DELNODE<id>" ("SELECTED", "CHILDREN", "MARKED"),
// "IMAGELEAF", "IMAGEBRANCHCOLLAPSED", "IMAGEBRANCHEXPANDED", "ADDEXPANDED", "VALUE",
// "STARTING", "CTRL", "SHIFT", "REDRAW"/"REPAINT". Reading: "VALUE", "STARTING", "CTRL",
// "SHIFT", "NAME<id>", "KIND<id>", "STATE<id>", "PARENT<id>", "DEPTH<id>", "MARKED<id>",
// "COLOR<id>".
//
// Callbacks: "SELECTION_CB" (element, id, status) before a mark changes (-1 refuses);
// "BRANCHOPEN_CB", "BRANCHCLOSE_CB" (element, id) before a branch opens or closes (anything but
// -2 refuses); "EXECUTELEAF_CB" (element, id); "RENAMENODE_CB" (element, id, name);
// "RIGHTCLICK_CB" (element, id, mouse status); the application's own "K_ANY" sees every key
// first.
#pragma once

#include "gv/gv.h"
#include "zan/controls/zan_tree_list.h"

#include <stdint.h>
#include <string>

struct ZanElement;

// "BRANCHOPEN_CB", "BRANCHCLOSE_CB" and "EXECUTELEAF_CB".
using ZanTreeIdFn = int (*)(ZanElement *element, int id);
// "SELECTION_CB".
using ZanTreeSelectionFn = int (*)(ZanElement *element, int id, int status);
// "RENAMENODE_CB" (the name) and "RIGHTCLICK_CB" (the mouse status).
using ZanTreeTextFn = int (*)(ZanElement *element, int id, const char *text);

// The element's record, kept by pointer in its attribute "TREE_DATA".
struct ZanTreeData {
    ZanTreeNode *first;    // the root, never deleted
    ZanTreeNode *current;  // "VALUE", drawn with the focus rectangle
    ZanTreeNode *starting; // the anchor of range marking
    int add_expanded;      // state of branches added later: 1 expanded
    int ctrl, shift;       // Ctrl and Shift marking enabled
    ZanElement *element;
    GvCanvasHandle canvas; // on the element's window, from the first map on
    ZanTreeImage leaf, collapsed, expanded;
    int height_1, width_1; // canvas size minus 1
    int current_y;         // of the current node's row in the last drawing
    // The scroll position and visible fraction the scroll bars were last given, per direction.
    std::string pushed_y, pushed_x;
};

// The marking modes the last key or press on any tree asked for.
extern int zan_tree_ctrl_mode, zan_tree_shift_mode;

// Registers the class "tree" (done by zan_controls_open).
void zan_tree_class_open();
// A new tree with only its root; NULL without the class.
ZanElement *zan_tree_new();
ZanTreeData *zan_tree_data(ZanElement *element);
// The node an id text addresses: an empty text the current node, otherwise the number the text
// starts with (0 without one); NULL for an id outside the list.
ZanTreeNode *zan_tree_addressed(ZanTreeData *data, const char *id);

// Moves the current node or marks (the "VALUE" keywords and ids); the flag asks the selection
// callback for the whole-tree keywords and INVERT too. 1 when there is a current node.
int zan_tree_value_set(ZanElement *element, const char *value, int callbacks);
// Unmarks (0), marks (1) or toggles (-1) every node.
void zan_tree_mark_all(ZanElement *element, ZanTreeData *data, int mode, int callbacks);
// "SELECTION_CB" (element, id, status); 1 when the change may happen.
int zan_tree_selection_allowed(ZanElement *element, int id, int status);
// "STATE" of a node: asks the branch callbacks; 1 when the state changed.
int zan_tree_state_set(ZanElement *element, ZanTreeData *data, ZanTreeNode *node,
                       const char *value);

// Draws on the active canvas; the repaint ("ACTION") and the scroll callback draw on the
// tree's own canvas, made by the map callback.
void zan_tree_draw(ZanElement *element, ZanTreeData *data);
int zan_tree_repaint(ZanElement *element);
int zan_tree_scroll(ZanElement *element);
int zan_tree_map(ZanElement *element);
int zan_tree_resize(ZanElement *element, int width, int height);
int zan_tree_setnaturalsize(ZanElement *element);
// Rows per page, canvas height minus 1 over 18.
float zan_tree_rows_per_page(const ZanTreeData *data);
// The "POSY" moves the cursor keywords make.
enum ZanTreeScroll {
    ZAN_TREE_ROW_DOWN,
    ZAN_TREE_ROW_UP,
    ZAN_TREE_PAGE_UP,
    ZAN_TREE_PAGE_DOWN,
    ZAN_TREE_END,
    ZAN_TREE_HOME,
    ZAN_TREE_KEEP_IN_VIEW
};
void zan_tree_scroll_adjust(ZanElement *element, ZanTreeData *data, ZanTreeScroll how);
// The layout values of the drawing: left origin, top origin and vertical scroll offset.
void zan_tree_origin_get(ZanElement *element, const ZanTreeData *data, float *x0, float *y0,
                         float *sy);

// Key, mouse and editor callbacks, registered by the creation.
int zan_tree_key(ZanElement *element, int code);
int zan_tree_button(ZanElement *element, int button, int pressed, int x, int y,
                    const char *status);
int zan_tree_text_cb(ZanElement *text, int c, const char *after);

// User data of the node with the id: set (0 without such a node, else 1) and read (0 when none);
// the id of the first node holding a value (-1 when none).
int zan_tree_userdata_set(ZanElement *element, int id, intptr_t value);
intptr_t zan_tree_userdata_get(ZanElement *element, int id);
int zan_tree_userdata_find(ZanElement *element, intptr_t value);
