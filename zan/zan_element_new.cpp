// Constructors of the native element types and creation by type or class name.
#include "zan/zan_element.h"

#include "zan/zan_attr.h"
#include "zan/zan_class.h"
#include "zan/zan_dict.h"
#include "zan/zan_driver.h"
#include "zan/zan_text.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

// Allocates a parentless element and tags it with a type name; null when allocation fails. The
// layout code tests types by pointer (type == zan_type_dialog), so the type passed here must be
// one of the zan_type_* pointers, not a copy of its text.
static ZanElement *zan_element_make(const char *type) {
    ZanElement *element = zan_element_alloc(nullptr);
    if (element) element->type_name = type;
    return element;
}

// A null text stores nothing, so a null title or action leaves that attribute absent instead of
// stored.
static void zan_attr_store_given(ZanElement *element, const char *name, const char *text) {
    if (text) zan_attr_store(element, name, text);
}

// Shared by every kind that carries a TITLE and an ACTION; on allocation failure nothing is stored
// and null is returned.
static ZanElement *zan_titled_new(const char *type, const char *title, const char *action) {
    ZanElement *element = zan_element_make(type);
    if (!element) return nullptr;
    zan_attr_store_given(element, "TITLE", title);
    zan_attr_store_given(element, "ACTION", action);
    return element;
}

// The child is linked only when both the new element and the child exist, so a null child gives an
// empty parent.
static ZanElement *zan_parent_new(const char *type, ZanElement *child) {
    ZanElement *element = zan_element_make(type);
    if (element && child) zan_element_child_link(element, child);
    return element;
}

// Each component is written as decimal text under an attribute whose own name is a colour triple;
// for example zan_color_new(10, 20, 30) stores "10" under "255 0 0", "20" under "0 255 0" and "30"
// under "0 0 255".
ZanElement *zan_color_new(unsigned red, unsigned green, unsigned blue) {
    ZanElement *element = zan_element_make(zan_type_color);
    if (!element) return nullptr;
    zan_attr_format_store(element, "255 0 0", "%u", red);
    zan_attr_format_store(element, "0 255 0", "%u", green);
    zan_attr_format_store(element, "0 0 255", "%u", blue);
    return element;
}

// The pixels are copied as one byte per pixel into a buffer that type_data then holds, so the
// caller's array is not kept. The product is taken in size_t, so 4000 x 4000 gives 16,000,000
// bytes. At least one byte is requested even for a zero-sized image, and null pixels leave the
// buffer zero-filled.
ZanElement *zan_image_new(unsigned width, unsigned height, const unsigned char *pixels) {
    ZanElement *element = zan_element_make(zan_type_image);
    if (!element) return nullptr;
    zan_attr_format_store(element, "WIDTH", "%u", width);
    zan_attr_format_store(element, "HEIGHT", "%u", height);
    size_t size = (size_t)width * height;
    unsigned char *copy = static_cast<unsigned char *>(calloc(size ? size : 1, 1));
    if (copy && pixels) memcpy(copy, pixels, size);
    element->type_data = copy;
    return element;
}

ZanElement *zan_button_new(const char *title, const char *action) {
    return zan_titled_new(zan_type_button, title, action);
}
ZanElement *zan_item_new(const char *title, const char *action) {
    return zan_titled_new(zan_type_item, title, action);
}
ZanElement *zan_toggle_new(const char *title, const char *action) {
    return zan_titled_new(zan_type_toggle, title, action);
}
ZanElement *zan_canvas_new(const char *action) {
    return zan_titled_new(zan_type_canvas, nullptr, action);
}
ZanElement *zan_list_new(const char *action) {
    return zan_titled_new(zan_type_list, nullptr, action);
}

// Like zan_titled_new, then sets ALIGNMENT to "ALEFT", which the text, multiline and label kinds
// share.
static ZanElement *zan_aligned_new(const char *type, const char *title, const char *action) {
    ZanElement *element = zan_titled_new(type, title, action);
    if (element) zan_attr_set(element, "ALIGNMENT", "ALEFT");
    return element;
}

ZanElement *zan_text_new(const char *action) {
    return zan_aligned_new(zan_type_text, nullptr, action);
}
ZanElement *zan_multiline_new(const char *action) {
    return zan_aligned_new(zan_type_multiline, nullptr, action);
}
ZanElement *zan_label_new(const char *title) {
    return zan_aligned_new(zan_type_label, title, nullptr);
}

// After the child is linked, each new dialog is also handed to zan_dialog_list_add.
ZanElement *zan_dialog_new(ZanElement *child) {
    ZanElement *element = zan_parent_new(zan_type_dialog, child);
    zan_dialog_list_add(element);
    return element;
}

ZanElement *zan_frame_new(ZanElement *child) {
    return zan_parent_new(zan_type_frame, child);
}
ZanElement *zan_radio_new(ZanElement *child) {
    return zan_parent_new(zan_type_radio, child);
}

// The menu is linked first, then TITLE is stored only when one is given.
ZanElement *zan_submenu_new(const char *title, ZanElement *menu) {
    ZanElement *element = zan_parent_new(zan_type_submenu, menu);
    if (element) zan_attr_store_given(element, "TITLE", title);
    return element;
}

ZanElement *zan_fill_new() {
    return zan_element_make(zan_type_fill);
}
ZanElement *zan_user_new() {
    return zan_element_make(zan_type_user);
}
ZanElement *zan_separator_new() {
    return zan_element_make(zan_type_separator);
}

// The key code is kept in type_data as a pointer-sized integer, not as a pointer to memory, so
// nothing is allocated for it.
ZanElement *zan_keyaction_new(int key_code) {
    ZanElement *element = zan_element_make(zan_type_keyaction);
    if (element) element->type_data = reinterpret_cast<void *>((intptr_t)key_code);
    return element;
}

// Replaces the attribute dictionary with a fresh text-keyed one, dropping every attribute set
// before; children and links are untouched.
static void zan_element_retype(ZanElement *element, const char *type) {
    element->type_name = type;
    zan_dict_free(element->attributes);
    element->attributes = zan_dict_new(ZAN_DICT_TEXT_KEYS);
}

// Besides retyping, clears the expansion flags and natural size so a reused element starts its
// layout from zero.
static void zan_box_init(ZanElement *element, const char *type) {
    zan_element_retype(element, type);
    element->expand_flags = 0;
    element->natural_w = element->natural_h = 0;
}

void zan_hbox_init(ZanElement *element) {
    zan_box_init(element, zan_type_hbox);
}
void zan_vbox_init(ZanElement *element) {
    zan_box_init(element, zan_type_vbox);
}
void zan_zbox_init(ZanElement *element) {
    zan_box_init(element, zan_type_zbox);
}
// Unlike the boxes, a menu keeps its expansion flags and natural size; only the type and
// attributes are reset.
void zan_menu_init(ZanElement *element) {
    zan_element_retype(element, zan_type_menu);
}

// Order matters: children are linked first, then init retypes the element and discards its
// attributes, and only then is ALIGNMENT set, so it survives. Children are read up to the first
// null entry; a null array gives an empty container. Defaults are "ATOP" for hbox, "ALEFT" for
// vbox, "NE" for zbox and none for a menu.
static ZanElement *zan_container_new(void (*init)(ZanElement *), const char *alignment,
                                     ZanElement **children) {
    ZanElement *element = zan_element_alloc(nullptr);
    if (!element) return nullptr;
    for (; children && *children; children++) zan_element_child_link(element, *children);
    init(element);
    if (alignment) zan_attr_set(element, "ALIGNMENT", alignment);
    return element;
}

ZanElement *zan_hbox_new_array(ZanElement **children) {
    return zan_container_new(zan_hbox_init, "ATOP", children);
}
ZanElement *zan_vbox_new_array(ZanElement **children) {
    return zan_container_new(zan_vbox_init, "ALEFT", children);
}
ZanElement *zan_zbox_new_array(ZanElement **children) {
    return zan_container_new(zan_zbox_init, "NE", children);
}
ZanElement *zan_menu_new_array(ZanElement **children) {
    return zan_container_new(zan_menu_init, nullptr, children);
}

// The NULL-terminated argument list after first, as a NULL-terminated array.
template <class T>
static std::vector<T> zan_args_collect(T first, va_list args) {
    // Items are pushed until the first null one, then a null terminator is appended; a null first
    // therefore yields a one-element array holding only the terminator. va_arg reads each argument
    // as T, so callers must pass values of that type.
    std::vector<T> items;
    for (T item = first; item; item = va_arg(args, T)) items.push_back(item);
    items.push_back(nullptr);
    return items;
}

// The vector lives only until array_form returns; the container constructors link each child as
// they walk the array and do not hold on to it.
static ZanElement *zan_container_new_list(ZanElement *(*array_form)(ZanElement **),
                                          ZanElement *first, va_list args) {
    std::vector<ZanElement *> children = zan_args_collect(first, args);
    return array_form(children.data());
}

// The argument list ends at the first null; zan_hbox_new(a, b, NULL) links a then b into a new
// horizontal box.
ZanElement *zan_hbox_new(ZanElement *first, ...) {
    va_list args;
    va_start(args, first);
    ZanElement *box = zan_container_new_list(zan_hbox_new_array, first, args);
    va_end(args);
    return box;
}

ZanElement *zan_vbox_new(ZanElement *first, ...) {
    va_list args;
    va_start(args, first);
    ZanElement *box = zan_container_new_list(zan_vbox_new_array, first, args);
    va_end(args);
    return box;
}

ZanElement *zan_zbox_new(ZanElement *first, ...) {
    va_list args;
    va_start(args, first);
    ZanElement *box = zan_container_new_list(zan_zbox_new_array, first, args);
    va_end(args);
    return box;
}

ZanElement *zan_menu_new(ZanElement *first, ...) {
    va_list args;
    va_start(args, first);
    ZanElement *menu = zan_container_new_list(zan_menu_new_array, first, args);
    va_end(args);
    return menu;
}

// Pairs a lowercase type name with a function that builds that kind from the raw parameter array.
struct ZanNativeMaker {
    const char *name;
    ZanElement *(*make)(void **params);
};

// The first parameter taken as the single child; null params means no child.
static ZanElement *zan_param_child(void **params) {
    return params ? static_cast<ZanElement *>(params[0]) : nullptr;
}

// In the order the names are compared.
static const ZanNativeMaker zan_native_makers[] = {
    {"dialog", [](void **p) { return zan_dialog_new(zan_param_child(p)); }},
    {"canvas", [](void **) { return zan_canvas_new(nullptr); }},
    {"button", [](void **) { return zan_button_new(nullptr, nullptr); }},
    {"toggle", [](void **) { return zan_toggle_new(nullptr, nullptr); }},
    {"label", [](void **) { return zan_label_new(nullptr); }},
    {"frame", [](void **p) { return zan_frame_new(zan_param_child(p)); }},
    {"list", [](void **) { return zan_list_new(nullptr); }},
    {"multiline", [](void **) { return zan_multiline_new(nullptr); }},
    {"text", [](void **) { return zan_text_new(nullptr); }},
    {"user", [](void **) { return zan_user_new(); }},
    {"fill", [](void **) { return zan_fill_new(); }},
    {"separator", [](void **) { return zan_separator_new(); }},
    {"item", [](void **) { return zan_item_new(nullptr, nullptr); }},
    {"hbox", [](void **p) { return zan_hbox_new_array(reinterpret_cast<ZanElement **>(p)); }},
    {"zbox", [](void **p) { return zan_zbox_new_array(reinterpret_cast<ZanElement **>(p)); }},
    {"vbox", [](void **p) { return zan_vbox_new_array(reinterpret_cast<ZanElement **>(p)); }},
    {"menu", [](void **p) { return zan_menu_new_array(reinterpret_cast<ZanElement **>(p)); }},
    {"radio", [](void **p) { return zan_radio_new(zan_param_child(p)); }},
    {"submenu", [](void **p) { return zan_submenu_new(nullptr, zan_param_child(p)); }},
};

// Names of 30 characters or more are rejected, so the lowered copy (at most 29 characters plus
// terminator) always fits.
enum { ZAN_ELEMENT_NAME_MAX = 30 };

// Rejects null or overlong names, lowers the name into a local buffer, then scans the native
// table, where the first match wins; for example "HBox" becomes "hbox" and calls
// zan_hbox_new_array with params as a null-terminated child array. Dialog, frame, radio and
// submenu use only params[0], and the other natives ignore params. A name not in the table is
// looked up among the registered classes by its lowered form and created through
// zan_method_create.
ZanElement *zan_element_new_array(const char *name, void **params) {
    if (!name || strnlen(name, ZAN_ELEMENT_NAME_MAX) >= ZAN_ELEMENT_NAME_MAX) return nullptr;
    char lower[ZAN_ELEMENT_NAME_MAX];
    zan_text_lower(name, lower, sizeof lower);
    for (const ZanNativeMaker &maker : zan_native_makers)
        if (strcmp(lower, maker.name) == 0) return maker.make(params);
    return zan_method_create(zan_class_find(lower), params);
}

ZanElement *zan_element_new(const char *name) {
    return zan_element_new_array(name, nullptr);
}

ZanElement *zan_element_new_params(const char *name, void *first, ...) {
    // With no first parameter the collection step is skipped, so makers and zan_method_create
    // receive null instead of an array holding only the terminator.
    if (!first) return zan_element_new_array(name, nullptr);
    va_list args;
    va_start(args, first);
    std::vector<void *> params = zan_args_collect(first, args);
    va_end(args);
    return zan_element_new_array(name, params.data());
}
