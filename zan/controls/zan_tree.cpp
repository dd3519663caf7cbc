// The tree "tree": class, record, images and the attribute interface.
#include "zan/controls/zan_tree.h"

#include "zan/controls/zan_ctl_class.h"
#include "zan/controls/zan_tree_images.h"
#include "zan/zan_element.h"

#include <new>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

// Record name: zan_tree_create passes it when making the canvas, zan_tree_data looks the record up
// by it, and zan_tree_destroy frees the record by it.
static const char zan_tree_data_name[] = "TREE_DATA";
// The application's own K_ANY callback name is stored under this name, because K_ANY itself is
// always pointed at "zan_tree_key".
static const char zan_tree_app_key_name[] = "ZAN_TREE_APP_K_ANY";

// Callers read a null result as an element without the record and hand the attribute to the base
// class.
ZanTreeData *zan_tree_data(ZanElement *element) {
    return zan_ctl_record_get<ZanTreeData>(element, zan_tree_data_name);
}

// An id that is null or empty addresses the current node. Otherwise strtoll reads a leading
// decimal number, so "3x" addresses the same node as "3" and text without digits reads as 0.
ZanTreeNode *zan_tree_addressed(ZanTreeData *data, const char *id) {
    if (!id || !*id) return data->current;
    return zan_tree_node_at(data->first, strtoll(id, nullptr, 10));
}

// What follows the prefix (compared without regard to case), NULL when the name lacks it.
static const char *zan_tree_after_prefix(const char *name, const char *prefix) {
    // For example, name "NAME5" with prefix "NAME" gives "5". A bare "NAME" gives "", which later
    // addresses the current node.
    size_t length = strlen(prefix);
    return strncasecmp(name, prefix, length) == 0 ? name + length : nullptr;
}

// ---- Nodes ----------------------------------------------------------------------------------

static void zan_tree_add(ZanTreeData *data, ZanTreeNode *reference, int kind, const char *name) {
    // An id that found no node, or a missing current node, adds nothing.
    if (!reference) return;
    // Under a branch the new node goes one level deeper; beside a leaf it takes the same depth.
    // For example, a branch at depth 2 gives depth 3, and a leaf at depth 2 gives depth 2.
    int depth = reference->kind == ZAN_TREE_BRANCH ? reference->depth + 1 : reference->depth;
    // The new node starts expanded or collapsed as ADDEXPANDED last set it.
    ZanTreeNode *node = zan_tree_node_new(
        kind, depth, data->add_expanded ? ZAN_TREE_EXPANDED : ZAN_TREE_COLLAPSED);
    if (!node) return;
    zan_tree_node_insert(reference, node);
    zan_tree_node_name_set(node, name);
}

// The mode is compared case-sensitively, and a mode other than the three below deletes nothing.
static void zan_tree_delete(ZanTreeData *data, const char *id, const char *how) {
    if (strcmp(how, "SELECTED") == 0) {
        zan_tree_node_delete(data->first, zan_tree_addressed(data, id), &data->current,
                             &data->starting);
    } else if (strcmp(how, "CHILDREN") == 0) {
        zan_tree_children_delete(zan_tree_addressed(data, id), &data->current, &data->starting);
    } else if (strcmp(how, "MARKED") == 0) {
        // The search starts again from the node the id addresses now: the one of the round
        // before may have been deleted.
        for (;;) {
            // An empty id starts from the first node, not from the current node that
            // zan_tree_addressed would give.
            ZanTreeNode *from = *id ? zan_tree_addressed(data, id) : data->first;
            ZanTreeNode *marked = from;
            while (marked && (!marked->marked || marked == data->first)) marked = marked->next;
            // The loop ends once no marked node is left after the start.
            if (!marked) return;
            zan_tree_node_delete(data->first, marked, &data->current, &data->starting);
        }
    }
}

// Returns 1 only when the state changed. An unknown word, a null node or a node already in that
// state returns 0 without calling anything.
int zan_tree_state_set(ZanElement *element, ZanTreeData *data, ZanTreeNode *node,
                       const char *value) {
    int state;
    const char *callback;
    if (strcmp(value, "COLLAPSED") == 0) {
        state = ZAN_TREE_COLLAPSED;
        callback = "BRANCHCLOSE_CB";
    } else if (strcmp(value, "EXPANDED") == 0) {
        state = ZAN_TREE_EXPANDED;
        callback = "BRANCHOPEN_CB";
    } else {
        return 0;
    }
    // A leaf changes state without any callback; only a branch asks the application, passing the
    // node's id.
    if (!node || node->state == state) return 0;
    // Anything but the default from the application keeps the branch as it is.
    if (node->kind == ZAN_TREE_BRANCH &&
        zan_ctl_call<ZanTreeIdFn>(element, callback, zan_tree_node_id(data->first, node)) !=
            ZAN_CB_DEFAULT)
        return 0;
    node->state = state;
    // Which nodes show depends on the states of the branches above them, so visibility is worked
    // out again after every change.
    zan_tree_visibility_update(data->first);
    return 1;
}

// ---- Images ---------------------------------------------------------------------------------

// From the toolkit image with the handle name, when it is 16 x 16: the pixels with the rows
// reversed and the colours of the indices that occur (marked: blue raised to 255, but for the
// background index 1). False and nothing changed otherwise.
static bool zan_tree_image_load(ZanTreeImage *image, const char *handle) {
    // A null handle, an element that is not an image or has no pixel data, or any size other than
    // 16 x 16 returns false before the image is touched.
    ZanElement *source = handle ? zan_handle_get(handle) : nullptr;
    if (!source || source->type_name != zan_type_image || !source->type_data) return false;
    if (zan_image_width_get(source->attributes) != 16 ||
        zan_image_height_get(source->attributes) != 16)
        return false;
    const auto *pixels = static_cast<const unsigned char *>(source->type_data);
    bool used[256] = {};
    for (int row = 0; row < 16; row++) {
        // Source row 0 goes to row 15 of the image, and row 15 goes to row 0.
        memcpy(image->pixels + (15 - row) * 16, pixels + row * 16, 16);
        // Only the indices found here get a colour read below; the other entries of the colour
        // tables keep what they held.
        for (int x = 0; x < 16; x++) used[pixels[row * 16 + x]] = true;
    }
    for (int i = 0; i < 256; i++) {
        if (!used[i]) continue;
        char name[8];
        // Each colour comes from the image attribute named by the decimal index, for example "7".
        snprintf(name, sizeof name, "%d", i);
        unsigned char r = 0, g = 0, b = 0;
        zan_color_parse(zan_attr_get(source, name), &r, &g, &b);
        image->colors[i] = gv_color_encode(r, g, b);
        // Index 5 with colour "10 20 30" gets marked colour 10 20 255, while index 1 keeps the
        // same colour in both tables.
        image->marked_colors[i] = i == 1 ? image->colors[i] : gv_color_encode(r, g, 255);
    }
    return true;
}

// A node's own image: loaded from the handle name, or dropped for "".
static void zan_tree_own_image_set(ZanTreeImage **image, int *own, const char *handle) {
    // An empty handle only clears the flag. The allocated image stays and is reused by a later
    // load.
    if (!*handle) {
        *own = 0;
        return;
    }
    // The image is allocated on first use; if that fails, the node keeps its flag as it was.
    if (!*image && !(*image = new (std::nothrow) ZanTreeImage{})) return;
    // A failed load leaves the flag unchanged, so a node that had its own image keeps showing it.
    if (zan_tree_image_load(*image, handle)) *own = 1;
}

// ---- Setting --------------------------------------------------------------------------------

static void zan_tree_color_set(ZanTreeNode *node, const char *value) {
    // The casts keep the low byte of each number, so 300 gives 44.
    int r, g, b;
    // A text that is not three numbers leaves the colour.
    if (sscanf(value, "%d %d %d", &r, &g, &b) == 3)
        node->color = gv_color_encode((unsigned char)r, (unsigned char)g, (unsigned char)b);
}

// Setting "VALUE": unless Ctrl marking or an INVERT asks to keep them, the marks go first
// (without asking); with Shift marking the range from the starting node follows.
static void zan_tree_value_attr_set(ZanElement *element, ZanTreeData *data, const char *value) {
    // Only the first six characters are compared, so any value that begins with "INVERT" keeps the
    // marks. The global Ctrl mode is read here, not the node data's ctrl field.
    if (!zan_tree_ctrl_mode && strncmp(value, "INVERT", 6) != 0)
        for (ZanTreeNode *node = data->first; node; node = node->next) node->marked = 0;
    zan_tree_value_set(element, value, 0);
    // After the value is set, Shift mode also marks the block, except when everything was just
    // cleared.
    if (zan_tree_shift_mode && strcmp(value, "CLEARALL") != 0)
        zan_tree_value_set(element, "BLOCK", 0);
}

// There is one entry per attribute name the tree handles itself. ZAN_TREE_NONE means no table
// entry matched.
enum ZanTreeName {
    ZAN_TREE_K_ANY,
    ZAN_TREE_ACTIVE,
    ZAN_TREE_ADDEXPANDED,
    ZAN_TREE_NAME,
    ZAN_TREE_COLOR,
    ZAN_TREE_MARKED,
    ZAN_TREE_VALUE,
    ZAN_TREE_STARTING,
    ZAN_TREE_REDRAW,
    ZAN_TREE_REPAINT,
    ZAN_TREE_IMAGELEAF,
    ZAN_TREE_IMAGEBRANCHCOLLAPSED,
    ZAN_TREE_IMAGEBRANCHEXPANDED,
    ZAN_TREE_IMAGEEXPANDED,
    ZAN_TREE_IMAGE,
    ZAN_TREE_DEPTH,
    ZAN_TREE_STATE,
    ZAN_TREE_CTRL,
    ZAN_TREE_SHIFT,
    ZAN_TREE_DELNODE,
    ZAN_TREE_ADDLEAF,
    ZAN_TREE_ADDBRANCH,
    ZAN_TREE_KIND,
    ZAN_TREE_PARENT,
    ZAN_TREE_NONE
};

// With prefix set, the name only has to begin with this text, and the rest of the name is the node
// id.
struct ZanTreeAttr {
    const char *name;
    bool prefix;
    ZanTreeName which;
};

// In the order they are tested: the exact image names before the prefixes that begin like them.
static const ZanTreeAttr zan_tree_setters[] = {
    {"K_ANY", false, ZAN_TREE_K_ANY},
    {"ACTIVE", false, ZAN_TREE_ACTIVE},
    {"ADDEXPANDED", false, ZAN_TREE_ADDEXPANDED},
    {"NAME", true, ZAN_TREE_NAME},
    {"COLOR", true, ZAN_TREE_COLOR},
    {"MARKED", true, ZAN_TREE_MARKED},
    {"VALUE", false, ZAN_TREE_VALUE},
    {"STARTING", false, ZAN_TREE_STARTING},
    {"REDRAW", false, ZAN_TREE_REDRAW},
    {"REPAINT", false, ZAN_TREE_REPAINT},
    {"IMAGELEAF", false, ZAN_TREE_IMAGELEAF},
    {"IMAGEBRANCHCOLLAPSED", false, ZAN_TREE_IMAGEBRANCHCOLLAPSED},
    {"IMAGEBRANCHEXPANDED", false, ZAN_TREE_IMAGEBRANCHEXPANDED},
    {"IMAGEEXPANDED", true, ZAN_TREE_IMAGEEXPANDED},
    {"IMAGE", true, ZAN_TREE_IMAGE},
    {"DEPTH", true, ZAN_TREE_DEPTH},
    {"STATE", true, ZAN_TREE_STATE},
    {"CTRL", false, ZAN_TREE_CTRL},
    {"SHIFT", false, ZAN_TREE_SHIFT},
    {"DELNODE", true, ZAN_TREE_DELNODE},
    {"ADDLEAF", true, ZAN_TREE_ADDLEAF},
    {"ADDBRANCH", true, ZAN_TREE_ADDBRANCH},
};

// KIND and PARENT can only be read. Names not in this table, such as the image names, are read by
// the base class.
static const ZanTreeAttr zan_tree_getters[] = {
    {"VALUE", false, ZAN_TREE_VALUE},   {"STARTING", false, ZAN_TREE_STARTING},
    {"CTRL", false, ZAN_TREE_CTRL},     {"SHIFT", false, ZAN_TREE_SHIFT},
    {"NAME", true, ZAN_TREE_NAME},      {"KIND", true, ZAN_TREE_KIND},
    {"STATE", true, ZAN_TREE_STATE},    {"PARENT", true, ZAN_TREE_PARENT},
    {"DEPTH", true, ZAN_TREE_DEPTH},    {"MARKED", true, ZAN_TREE_MARKED},
    {"COLOR", true, ZAN_TREE_COLOR},
};

// The first entry the name matches, with the id text after a prefix.
template <size_t N>
static ZanTreeName zan_tree_match(const ZanTreeAttr (&table)[N], const char *name,
                                  const char **id) {
    // The first entry that matches wins. A failed prefix test leaves *id null, so when nothing
    // matches *id may stay null; zan_tree_addressed reads null as the current node.
    for (const ZanTreeAttr &attr : table) {
        if (attr.prefix) {
            if ((*id = zan_tree_after_prefix(name, attr.name))) return attr.which;
        } else if (strcasecmp(name, attr.name) == 0) {
            *id = "";
            return attr.which;
        }
    }
    return ZAN_TREE_NONE;
}

static int zan_tree_setattr(ZanElement *element, const char *name, const char *value) {
    ZanTreeData *data = zan_tree_data(element);
    // The data lookup above does not use the name, so a null name is only rejected here.
    if (!name) return 0;
    if (!data) return zan_base_setattr(element, name, value);
    const char *id = "";
    ZanTreeName which = zan_tree_match(zan_tree_setters, name, &id);
    // ACTIVE and unknown names are stored by the base class as usual.
    if (which == ZAN_TREE_NONE || which == ZAN_TREE_ACTIVE)
        return zan_base_setattr(element, name, value);
    // A removal means nothing to the node attributes.
    if (!value && which != ZAN_TREE_K_ANY && which != ZAN_TREE_REDRAW &&
        which != ZAN_TREE_REPAINT)
        return 0;
    // K_ANY addresses no node. Every other name resolves its id, and an empty id gives the current
    // node.
    ZanTreeNode *node = which == ZAN_TREE_K_ANY ? nullptr : zan_tree_addressed(data, id);
    // An id outside the list keeps no entry either, so that reading it answers nothing.
    if (*id && !node) {
        zan_env_set(element, name, nullptr);
        return 0;
    }
    switch (which) {
    case ZAN_TREE_K_ANY:
        // The application's handler is kept aside and K_ANY is set back, so key presses still
        // reach the tree's own handler.
        zan_env_store(element, zan_tree_app_key_name, value);
        zan_env_set(element, "K_ANY", "zan_tree_key");
        break;
    case ZAN_TREE_ADDEXPANDED:
        // Any value other than "YES" or "NO" leaves the setting as it was.
        if (strcmp(value, "YES") == 0) data->add_expanded = 1;
        if (strcmp(value, "NO") == 0) data->add_expanded = 0;
        break;
    case ZAN_TREE_NAME:
        if (node) zan_tree_node_name_set(node, value);
        break;
    case ZAN_TREE_COLOR:
        if (node) zan_tree_color_set(node, value);
        break;
    case ZAN_TREE_MARKED:
        if (node && strcmp(value, "YES") == 0) node->marked = 1;
        if (node && strcmp(value, "NO") == 0) node->marked = 0;
        // The mark lives on the node, and the entry stored under the full name is removed.
        zan_env_set(element, name, nullptr);
        break;
    case ZAN_TREE_VALUE: zan_tree_value_attr_set(element, data, value); break;
    // The value is itself an id, so an empty value makes the current node the starting node.
    case ZAN_TREE_STARTING: data->starting = zan_tree_addressed(data, value); break;
    case ZAN_TREE_REDRAW:
    case ZAN_TREE_REPAINT: zan_tree_repaint(element); break;
    // A handle that fails to load keeps the tree's previous image for this kind.
    case ZAN_TREE_IMAGELEAF: zan_tree_image_load(&data->leaf, value); break;
    case ZAN_TREE_IMAGEBRANCHCOLLAPSED: zan_tree_image_load(&data->collapsed, value); break;
    case ZAN_TREE_IMAGEBRANCHEXPANDED: zan_tree_image_load(&data->expanded, value); break;
    case ZAN_TREE_IMAGEEXPANDED:
        if (node) zan_tree_own_image_set(&node->expanded_image, &node->own_expanded_image, value);
        zan_env_set(element, name, nullptr);
        break;
    case ZAN_TREE_IMAGE:
        if (node) zan_tree_own_image_set(&node->image, &node->own_image, value);
        zan_env_set(element, name, nullptr);
        break;
    case ZAN_TREE_DEPTH:
        // atoi reads text without digits as depth 0.
        if (node) node->depth = atoi(value);
        break;
    case ZAN_TREE_STATE: zan_tree_state_set(element, data, node, value); break;
    // Any value other than "YES" turns the flag off.
    case ZAN_TREE_CTRL: data->ctrl = strcmp(value, "YES") == 0; break;
    case ZAN_TREE_SHIFT: data->shift = strcmp(value, "YES") == 0; break;
    // Here the value names the mode: SELECTED, CHILDREN or MARKED.
    case ZAN_TREE_DELNODE: zan_tree_delete(data, id, value); break;
    // The addressed node is the reference for the new node's position and depth.
    case ZAN_TREE_ADDLEAF: zan_tree_add(data, node, ZAN_TREE_LEAF, value); break;
    case ZAN_TREE_ADDBRANCH: zan_tree_add(data, node, ZAN_TREE_BRANCH, value); break;
    default: break;
    }
    return 0;
}

// ---- Reading --------------------------------------------------------------------------------

static const char *zan_tree_number(char (&buffer)[16], int n) {
    // Sixteen characters hold any int, including the sign and the terminating zero.
    snprintf(buffer, sizeof buffer, "%d", n);
    return buffer;
}

static const char *zan_tree_getattr(ZanElement *element, const char *name) {
    if (!element || !name) return nullptr;
    ZanTreeData *data = zan_tree_data(element);
    if (!data) return zan_base_getattr(element, name);
    // These buffers are shared by every tree, so a returned text is overwritten by the next read
    // of the same attribute on any tree.
    static char value_text[16], starting_text[16], parent_text[16], depth_text[16];
    static char color_text[16];
    const char *id = "";
    ZanTreeName which = zan_tree_match(zan_tree_getters, name, &id);
    // The node is resolved for every name, including names that never use it.
    ZanTreeNode *node = zan_tree_addressed(data, id);
    switch (which) {
    case ZAN_TREE_VALUE: {
        int current = zan_tree_node_id(data->first, data->current);
        // A current node not found in the list reads as null.
        return current < 0 ? nullptr : zan_tree_number(value_text, current);
    }
    case ZAN_TREE_STARTING: {
        int starting = zan_tree_node_id(data->first, data->starting);
        // A starting node not in the list reads as the node count; for example, five nodes give
        // "5".
        if (starting < 0) starting = zan_tree_node_count(data->first);
        return zan_tree_number(starting_text, starting);
    }
    case ZAN_TREE_CTRL: return data->ctrl ? "YES" : "NO";
    case ZAN_TREE_SHIFT: return data->shift ? "YES" : "NO";
    // An existing node without a name reads as an empty text.
    case ZAN_TREE_NAME: return node ? (node->name ? node->name : "") : nullptr;
    case ZAN_TREE_KIND: return node ? (node->kind == ZAN_TREE_LEAF ? "LEAF" : "BRANCH") : nullptr;
    case ZAN_TREE_STATE:
        return node ? (node->state == ZAN_TREE_COLLAPSED ? "COLLAPSED" : "EXPANDED") : nullptr;
    case ZAN_TREE_PARENT: {
        // With no node, or a node without a parent, the result is null.
        ZanTreeNode *parent = zan_tree_node_parent(data->first, node);
        return parent ? zan_tree_number(parent_text, zan_tree_node_id(data->first, parent))
                      : nullptr;
    }
    // A missing node reads as "-1" rather than null.
    case ZAN_TREE_DEPTH: return zan_tree_number(depth_text, node ? node->depth : -1);
    case ZAN_TREE_MARKED: return node ? (node->marked ? "YES" : "NO") : nullptr;
    case ZAN_TREE_COLOR: {
        if (!node) return nullptr;
        unsigned char r, g, b;
        gv_color_decode(node->color, &r, &g, &b);
        // The colour is written as three decimal numbers, for example "255 0 0".
        snprintf(color_text, sizeof color_text, "%d %d %d", r, g, b);
        return color_text;
    }
    default: return zan_base_getattr(element, name);
    }
}

// ---- User data ------------------------------------------------------------------------------

int zan_tree_userdata_set(ZanElement *element, int id, intptr_t value) {
    // Returns 1 when the value was stored, and 0 when the element has no tree record or the id
    // addresses no node.
    ZanTreeData *data = zan_tree_data(element);
    ZanTreeNode *node = data ? zan_tree_node_at(data->first, id) : nullptr;
    if (!node) return 0;
    node->user_data = value;
    return 1;
}

// A missing record or node reads as 0, the same as a node whose value is 0.
intptr_t zan_tree_userdata_get(ZanElement *element, int id) {
    ZanTreeData *data = zan_tree_data(element);
    ZanTreeNode *node = data ? zan_tree_node_at(data->first, id) : nullptr;
    return node ? node->user_data : 0;
}

// Ids count from 0 at the first node along next, so the third node is id 2. The first match wins,
// and -1 means no node holds the value.
int zan_tree_userdata_find(ZanElement *element, intptr_t value) {
    ZanTreeData *data = zan_tree_data(element);
    if (!data) return -1;
    int id = 0;
    for (ZanTreeNode *node = data->first; node; node = node->next, id++)
        if (node->user_data == value) return id;
    return -1;
}

// ---- Class ----------------------------------------------------------------------------------

static int zan_tree_destroy(ZanElement *element) {
    // Besides the record itself, the node list and the drawing canvas are released.
    return zan_ctl_record_destroy<ZanTreeData>(element, zan_tree_data_name, [](ZanTreeData *data) {
        zan_tree_list_free(data->first);
        gv_canvas_kill(data->canvas);
    });
}

// Each entry gives the attribute to set, the registered name, and the function.
static const ZanCtlCallback zan_tree_callbacks[] = {
    {"ACTION", "zan_tree_repaint", zan_ctl_callback<zan_tree_repaint>()},
    {"MAP_CB", "zan_tree_map", zan_ctl_callback<zan_tree_map>()},
    {"RESIZE_CB", "zan_tree_resize", zan_ctl_callback<zan_tree_resize>()},
    {"SCROLL_CB", "zan_tree_scroll", zan_ctl_callback<zan_tree_scroll>()},
    {"BUTTON_CB", "zan_tree_button", zan_ctl_callback<zan_tree_button>()},
    // The key handler and the editor's action are set below and by the editor.
    {nullptr, "zan_tree_key", zan_ctl_callback<zan_tree_key>()},
    {nullptr, "zan_tree_text_cb", zan_ctl_callback<zan_tree_text_cb>()},
};

static ZanElement *zan_tree_create(ZanClassRec *cls, void **) {
    // The root is a branch at depth 0, created expanded before the canvas; if the canvas cannot be
    // made, the root is freed again.
    ZanTreeNode *root = zan_tree_node_new(ZAN_TREE_BRANCH, 0, ZAN_TREE_EXPANDED);
    ZanTreeData *data = nullptr;
    ZanElement *canvas = root ? zan_ctl_canvas_new("", zan_tree_data_name, &data) : nullptr;
    if (!canvas) {
        zan_tree_node_free(root);
        return nullptr;
    }
    data->element = canvas;
    zan_ctl_callbacks_set(canvas, zan_tree_callbacks);
    // Scrollbars default to on unless the element already has a SCROLLBAR entry.
    if (!zan_env_get(canvas, "SCROLLBAR")) zan_env_set(canvas, "SCROLLBAR", "YES");
    // A K_ANY set earlier by the application is kept aside, unless it already names the tree's own
    // handler.
    if (const char *key = zan_env_get(canvas, "K_ANY"))
        if (strcmp(key, "zan_tree_key") != 0) zan_env_store(canvas, zan_tree_app_key_name, key);
    zan_env_set(canvas, "K_ANY", "zan_tree_key");

    canvas->control_class = cls;
    // The root starts marked and serves as the first, current and starting node.
    root->marked = 1;
    data->first = data->current = data->starting = root;
    data->add_expanded = 1;
    // The default images are registered before their handle names are set below.
    zan_tree_default_images_register();
    zan_attr_set(canvas, "IMAGELEAF", "IMGLEAF");
    zan_attr_set(canvas, "IMAGEBRANCHCOLLAPSED", "IMGCOLLAPSED");
    zan_attr_set(canvas, "IMAGEBRANCHEXPANDED", "IMGEXPANDED");
    // Node 0, the root, becomes the initial value.
    zan_tree_value_set(canvas, "0", 0);
    return canvas;
}

static constexpr ZanCtlMethods zan_tree_methods = {
    .setnaturalsize = zan_tree_setnaturalsize, .create = zan_tree_create,
    .destroy = zan_tree_destroy, .setattr = zan_tree_setattr, .getattr = zan_tree_getattr};

void zan_tree_class_open() {
    // The tree's create, destroy and attribute methods are registered under the class name "tree".
    zan_ctl_class_open<zan_tree_methods>("tree", "n");
}

// The element is created by the class name that zan_tree_class_open registers.
ZanElement *zan_tree_new() { return zan_element_new("tree"); }
