/*
 * Builds, links, unlinks and frees elements of the tree, and reads and writes their fields.
 * Children form a singly linked chain from first_child through next_sibling, so appending walks to
 * the last child and detaching searches the chain for the link to rewrite. Freeing runs bottom up:
 * each child is cut from the chain, and unmapped if mapped, before it is freed. A dialog first
 * lets go of menus that point at it, then leaves the dialog list. Type names are compared by
 * address.
 */
#include "zan/zan_element.h"

#include "zan/zan_attr.h"
#include "zan/zan_class.h"
#include "zan/zan_dict.h"
#include "zan/zan_core.h"
#include "zan/zan_driver.h"
#include "zan/zan_registry.h"

#include <new>
#include <stdlib.h>

// Elements store the address of one of these arrays, so a test like type_name == zan_type_dialog
// works by identity; another text with the same letters would not match.
const char zan_type_unknown[] = "unknown", zan_type_color[] = "color", zan_type_image[] = "image",
           zan_type_button[] = "button", zan_type_canvas[] = "canvas", zan_type_dialog[] = "dialog",
           zan_type_fill[] = "fill", zan_type_frame[] = "frame", zan_type_hbox[] = "hbox",
           zan_type_item[] = "item", zan_type_separator[] = "separator",
           zan_type_submenu[] = "submenu", zan_type_keyaction[] = "keyaction",
           zan_type_label[] = "label", zan_type_list[] = "list", zan_type_menu[] = "menu",
           zan_type_radio[] = "radio", zan_type_text[] = "text", zan_type_toggle[] = "toggle",
           zan_type_vbox[] = "vbox", zan_type_zbox[] = "zbox", zan_type_multiline[] = "multiline",
           zan_type_user[] = "user", zan_type_control[] = "control";

// Returns NULL when either the record or its dictionary cannot be allocated. With a parent the
// result is the parent, so the new element is then reached as zan_element_last_child(parent).
ZanElement *zan_element_alloc(ZanElement *parent) {
    ZanElement *element = new (std::nothrow) ZanElement{};
    if (!element) return nullptr;
    element->attributes = zan_dict_new(ZAN_DICT_TEXT_KEYS);
    if (!element->attributes) {
        delete element;
        return nullptr;
    }
    element->command_id = -1;
    element->type_name = zan_type_unknown;
    if (parent) return zan_element_child_link(parent, element);
    return element;
}

ZanElement *zan_element_last_child(ZanElement *element) {
    if (!element || !element->first_child) return nullptr;
    ZanElement *child = element->first_child;
    while (child->next_sibling) child = child->next_sibling;
    return child;
}

// Links without mapping, and each append walks the whole sibling chain to reach its end.
ZanElement *zan_element_child_link(ZanElement *parent, ZanElement *child) {
    if (!parent || !child) return nullptr;
    child->parent_element = parent;
    if (ZanElement *last = zan_element_last_child(parent))
        last->next_sibling = child;
    else
        parent->first_child = child;
    return parent;
}

ZanElement *zan_element_append(ZanElement *parent, ZanElement *child) {
    if (!zan_element_child_link(parent, child)) return nullptr;
    // Unlike child_link, this maps a child added to a mapped parent at once.
    if (parent->native_handle) zan_element_map(child);
    return parent;
}

// The second half of detaching, once the element is out of its parent's chain.
static void zan_element_cut(ZanElement *element) {
    // The sibling link is cleared first, and the driver's unmap runs while parent_element still
    // points at the old parent.
    element->next_sibling = nullptr;
    if (element->native_handle) zan_win_element_unmap(element);
    element->parent_element = nullptr;
}

void zan_element_detach(ZanElement *element) {
    if (!element || !element->parent_element) return;
    // link addresses whichever pointer holds the element, first_child or a sibling's next_sibling,
    // so the head and the middle are unlinked the same way. An element its parent does not list,
    // such as a dialog's menu, is left as it is.
    ZanElement **link = &element->parent_element->first_child;
    while (*link && *link != element) link = &(*link)->next_sibling;
    if (!*link) return;
    *link = element->next_sibling;
    zan_element_cut(element);
}

void zan_element_destroy(ZanElement *element) {
    if (!element) return;
    // Detaching first keeps the parent's chain from pointing at the freed element.
    zan_element_detach(element);
    zan_element_tree_free(element);
}

// A dialog's menu hangs on the dialog through its parent link without being one of its children;
// it must not keep a parent that is about to be freed.
static void zan_dialog_menus_release(ZanElement *dialog) {
    // Every named element is checked because such a menu is not in the dialog's chain; it is
    // unmapped and loses its dialog entry before the dialog's own native objects go.
    for (ZanElement *named : zan_handle_elements()) {
        if (named->parent_element != dialog) continue;
        if (named->native_handle) zan_win_element_unmap(named);
        zan_env_set(named, "ZANWIN_DIALOG", nullptr);
        named->parent_element = nullptr;
    }
}

void zan_element_tree_free(ZanElement *element) {
    if (!element) return;
    // first_child is advanced before the child is freed, so the loop never reads a freed sibling.
    while (ZanElement *child = element->first_child) {
        element->first_child = child->next_sibling;
        zan_element_cut(child);
        zan_element_tree_free(child);
    }
    if (element->type_name == zan_type_dialog) zan_dialog_menus_release(element);
    if (element->native_handle) zan_win_element_unmap(element);
    zan_win_element_free(element);
    if (element->type_name == zan_type_dialog) zan_dialog_list_remove(element);
    // type_data is released here only for images.
    if (element->type_name == zan_type_image) free(element->type_data);
    // Dropping the names keeps the handle registry from returning a freed element.
    zan_handle_names_drop(element);
    zan_dict_free(element->attributes);
    delete element;
}

ZanElement *zan_element_child_next(ZanElement *parent, ZanElement *child) {
    if (!parent) return nullptr;
    return child ? child->next_sibling : parent->first_child;
}

ZanElement *zan_element_brother_get(ZanElement *element) {
    return element ? element->next_sibling : nullptr;
}

ZanElement *zan_element_parent_get(ZanElement *element) {
    return element ? element->parent_element : nullptr;
}

ZanElement *zan_element_dialog_get(ZanElement *element) {
    if (!element) return nullptr;
    while (element->parent_element) element = element->parent_element;
    // A root menu is not a child of its dialog, so it is matched against the MENU attribute of
    // each dialog in the list, using the list's shared cursor.
    if (element->type_name == zan_type_dialog) return element;
    if (element->type_name != zan_type_menu) return nullptr;
    for (ZanElement *dialog = zan_dialog_list_first(); dialog; dialog = zan_dialog_list_next())
        if (zan_handle_get(zan_attr_get(dialog, "MENU")) == element) return dialog;
    return nullptr;
}

static ZanElement *zan_element_find_from(ZanElement *element, ZanElement *node,
                                         int (*predicate)(ZanElement *, ZanElement *)) {
    // Preorder: a node is tested before its descendants, and its whole subtree is searched before
    // its next sibling; the starting element itself is never tested.
    for (; node; node = node->next_sibling) {
        if (predicate(element, node)) return node;
        if (ZanElement *found = zan_element_find_from(element, node->first_child, predicate))
            return found;
    }
    return nullptr;
}

ZanElement *zan_element_find(ZanElement *element, int (*predicate)(ZanElement *, ZanElement *)) {
    if (!element || !predicate) return nullptr;
    return zan_element_find_from(element, element->first_child, predicate);
}

const char *zan_element_class_name_get(ZanElement *element) {
    if (!element) return nullptr;
    // A class instance answers its class name, any other element its type name.
    return element->control_class ? element->control_class->class_name : element->type_name;
}

void *zan_element_data_get(ZanElement *element) {
    // Unlike the tree getters above, these field accessors do not check for a NULL element.
    return element->type_data;
}
void *zan_element_handle_get(ZanElement *element) {
    return element->native_handle;
}
void zan_element_handle_set(ZanElement *element, void *handle) {
    element->native_handle = handle;
}
int zan_element_x_get(ZanElement *element) {
    return element->pos_x;
}
void zan_element_x_set(ZanElement *element, int x) {
    element->pos_x = x;
}
int zan_element_y_get(ZanElement *element) {
    return element->pos_y;
}
void zan_element_y_set(ZanElement *element, int y) {
    element->pos_y = y;
}
int zan_element_width_get(ZanElement *element) {
    return element->current_w;
}
void zan_element_width_set(ZanElement *element, int width) {
    element->current_w = width;
}
int zan_element_height_get(ZanElement *element) {
    return element->current_h;
}
void zan_element_height_set(ZanElement *element, int height) {
    element->current_h = height;
}
int zan_element_natural_width_get(ZanElement *element) {
    return element->natural_w;
}
void zan_element_natural_width_set(ZanElement *element, int width) {
    element->natural_w = width;
}
int zan_element_natural_height_get(ZanElement *element) {
    return element->natural_h;
}
void zan_element_natural_height_set(ZanElement *element, int height) {
    element->natural_h = height;
}
