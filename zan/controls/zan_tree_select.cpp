// The tree's current node and marks: the "VALUE" keywords, ids and marking modes.
#include "zan/controls/zan_tree.h"

#include "zan/controls/zan_ctl_class.h"
#include "zan/zan_attr.h"

#include <algorithm>
#include <stdio.h>
#include <string.h>

// Shared by every tree: a nonzero Ctrl mode stops cursor moves from marking, and a nonzero Shift
// mode adds to the marks instead of replacing them.
int zan_tree_ctrl_mode, zan_tree_shift_mode;

// Nonzero unless the SELECTION_CB callback answers ZAN_CB_REFUSE; status is 1 to mark and 0 to
// unmark the node with the id.
int zan_tree_selection_allowed(ZanElement *element, int id, int status) {
    return zan_ctl_call<ZanTreeSelectionFn>(element, "SELECTION_CB", id, status) != ZAN_CB_REFUSE;
}

// Asks first when the flag says so; a refusal keeps the mark.
static void zan_tree_mark_toggle(ZanElement *element, ZanTreeNode *node, int id, int callbacks) {
    int status = node->marked ? 0 : 1;
    if (callbacks && !zan_tree_selection_allowed(element, id, status)) return;
    node->marked = status;
}

void zan_tree_mark_all(ZanElement *element, ZanTreeData *data, int mode, int callbacks) {
    // mode -1 inverts each mark, and 0 or 1 sets them all. With callbacks at 1, only nodes whose
    // mark would change are asked, so MARKALL asks nothing of a node already marked, and a refused
    // node keeps its mark.
    int id = 0;
    for (ZanTreeNode *node = data->first; node; node = node->next, id++) {
        if (mode == -1) {
            zan_tree_mark_toggle(element, node, id, callbacks);
            continue;
        }
        if (callbacks == 1 && node->marked != mode &&
            !zan_tree_selection_allowed(element, id, mode))
            continue;
        node->marked = mode;
    }
}

static void zan_tree_mark_asked(ZanElement *element, ZanTreeNode *node, int id) {
    if (zan_tree_selection_allowed(element, id, 1)) node->marked = 1;
}

// The node the cursor moved to: alone, or added to the marks in Shift mode; nothing in Ctrl mode.
static void zan_tree_select(ZanElement *element, ZanTreeData *data) {
    if (zan_tree_ctrl_mode) return;
    // Clearing first means a current node that is already marked is unmarked and then asked to be
    // marked again.
    if (!zan_tree_shift_mode) zan_tree_mark_all(element, data, 0, 1);
    zan_tree_mark_asked(element, data->current, zan_tree_node_id(data->first, data->current));
}

static void zan_tree_block(ZanElement *element, ZanTreeData *data) {
    // A starting node not in the list counts as one past the end, so the block runs from the
    // current node to the last. Both ends are included, hidden nodes too, and nodes already marked
    // are not asked again.
    int starting = zan_tree_node_id(data->first, data->starting);
    if (starting < 0) starting = zan_tree_node_count(data->first);
    int current = zan_tree_node_id(data->first, data->current);
    int from = std::min(starting, current), to = std::max(starting, current);
    ZanTreeNode *node = zan_tree_node_at(data->first, from);
    for (int id = from; node && id <= to; node = node->next, id++)
        if (!node->marked) zan_tree_mark_asked(element, node, id);
}

static int zan_tree_next(ZanElement *element, ZanTreeData *data) {
    // Hidden nodes are skipped; at the end the view scrolls to the end, the current node stays,
    // and 1 is still returned.
    ZanTreeNode *next = data->current->next;
    while (next && !next->visible) next = next->next;
    if (!next) {
        zan_tree_scroll_adjust(element, data, ZAN_TREE_END);
        return 1;
    }
    data->current = next;
    zan_tree_scroll_adjust(element, data, ZAN_TREE_ROW_DOWN);
    // This is the end of the whole list, not of the shown rows.
    if (!next->next) zan_tree_scroll_adjust(element, data, ZAN_TREE_END);
    zan_tree_scroll_adjust(element, data, ZAN_TREE_KEEP_IN_VIEW);
    zan_tree_repaint(element);
    zan_tree_select(element, data);
    return 1;
}

static int zan_tree_previous(ZanElement *element, ZanTreeData *data) {
    ZanTreeNode *node = data->current;
    // The walk starts from the node before the current one; zan_tree_visibility_update always
    // shows the root, so the walk stops there at the latest.
    do {
        node = zan_tree_node_previous(data->first, node);
    } while (node && !node->visible);
    if (!node) {
        zan_tree_scroll_adjust(element, data, ZAN_TREE_HOME);
        return 1;
    }
    data->current = node;
    zan_tree_select(element, data);
    zan_tree_scroll_adjust(element, data, ZAN_TREE_ROW_UP);
    if (node == data->first) zan_tree_scroll_adjust(element, data, ZAN_TREE_HOME);
    zan_tree_scroll_adjust(element, data, ZAN_TREE_KEEP_IN_VIEW);
    zan_tree_repaint(element);
    return 1;
}

static int zan_tree_id_set(ZanElement *element, int id, int callbacks) {
    // Any int fits: eleven characters and the terminator. Going through zan_tree_value_set makes
    // the move select like an id given by the caller.
    char text[16];
    snprintf(text, sizeof text, "%d", id);
    return zan_tree_value_set(element, text, callbacks);
}

static int zan_tree_page_up(ZanElement *element, ZanTreeData *data, int callbacks) {
    int n = (int)zan_tree_rows_per_page(data);
    int id = zan_tree_node_id(data->first, data->current);
    // Each step back finds the node again from the root. With 3 rows and all nodes shown, id 5
    // counts nodes 5, 4 and 3 and lands on 2; the walk stops at the root.
    for (ZanTreeNode *node = data->current; node && n > 0 && id > 0;) {
        if (node->visible) n--;
        node = zan_tree_node_at(data->first, --id);
    }
    int result = zan_tree_id_set(element, id, callbacks);
    zan_tree_scroll_adjust(element, data, ZAN_TREE_PAGE_UP);
    zan_tree_scroll_adjust(element, data, ZAN_TREE_KEEP_IN_VIEW);
    return result;
}

static int zan_tree_page_down(ZanElement *element, ZanTreeData *data, int callbacks) {
    int n = (int)zan_tree_rows_per_page(data);
    int id = zan_tree_node_id(data->first, data->current);
    ZanTreeNode *node = data->current;
    // With 3 rows and all nodes shown, from id 5 the nodes 5 to 7 are counted and node 8 is
    // chosen.
    for (; node && n > 0; node = node->next, id++)
        if (node->visible) n--;
    for (; node && !node->visible; node = node->next) id++;
    // The walk fell off the end, so the id steps back to the last node of the list.
    if (!node) id--;
    int result = zan_tree_id_set(element, id, callbacks);
    zan_tree_scroll_adjust(element, data, ZAN_TREE_PAGE_DOWN);
    zan_tree_scroll_adjust(element, data, ZAN_TREE_KEEP_IN_VIEW);
    return result;
}

int zan_tree_value_set(ZanElement *element, const char *value, int callbacks) {
    ZanTreeData *data = zan_tree_data(element);
    if (!data || !value) return 0;
    // Keywords come first, so an id is parsed only from other text. Only CLEARALL, MARKALL,
    // INVERTALL and INVERT read the callbacks flag; every move that selects asks through
    // zan_tree_select.
    if (strcmp(value, "ROOT") == 0) {
        data->current = data->first;
        zan_tree_scroll_adjust(element, data, ZAN_TREE_HOME);
        zan_tree_select(element, data);
    } else if (strcmp(value, "LAST") == 0) {
        ZanTreeNode *last = data->first;
        while (last->next) last = last->next;
        data->current = last;
        zan_tree_scroll_adjust(element, data, ZAN_TREE_END);
        zan_tree_select(element, data);
    } else if (strcmp(value, "PGUP") == 0) {
        return zan_tree_page_up(element, data, callbacks);
    } else if (strcmp(value, "PGDN") == 0) {
        return zan_tree_page_down(element, data, callbacks);
    } else if (strcmp(value, "NEXT") == 0) {
        return zan_tree_next(element, data);
    } else if (strcmp(value, "PREVIOUS") == 0) {
        return zan_tree_previous(element, data);
    } else if (strcmp(value, "BLOCK") == 0) {
        zan_tree_block(element, data);
    } else if (strcmp(value, "CLEARALL") == 0) {
        zan_tree_mark_all(element, data, 0, callbacks);
    } else if (strcmp(value, "MARKALL") == 0) {
        zan_tree_mark_all(element, data, 1, callbacks);
    } else if (strcmp(value, "INVERTALL") == 0) {
        zan_tree_mark_all(element, data, -1, callbacks);
    } else if (strncmp(value, "INVERT", 6) == 0) {
        ZanTreeNode *node = zan_tree_addressed(data, value + 6);
        if (node)
            zan_tree_mark_toggle(element, node, zan_tree_node_id(data->first, node), callbacks);
    } else {
        // An id outside the list leaves the current node where it is.
        ZanTreeNode *node = zan_tree_addressed(data, value);
        if (!node) return 0;
        data->current = node;
        zan_tree_select(element, data);
    }
    // 1 when a current node exists; the keyword branches that return early pass on their helper's
    // result instead.
    return data->current ? 1 : 0;
}
