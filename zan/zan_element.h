// Elements and the element tree.
//
// Everything the toolkit shows or describes is a ZanElement: dialogs, native controls,
// containers, menu parts, images, colours and control-class instances. Elements form a tree
// through parent, first-child and next-sibling links; a parent owns its children. Type names are
// the interned texts below, compared by pointer.
#pragma once

struct ZanDict;
struct ZanClassRec;

struct ZanElement {
    int command_id;             // -1 until the driver numbers a menu part
    const char *type_name;      // one of the zan_type_* texts
    ZanDict *attributes;        // text keys
    ZanClassRec *control_class; // NULL for native types
    void *native_handle;        // NULL while unmapped
    int expand_flags;           // ZanExpandFlags of the layout
    int pos_x, pos_y;           // relative to the client area of the element's dialog
    int natural_w, natural_h;
    int current_w, current_h;
    void *type_data; // an image's pixel array, a keyaction's key code
    ZanElement *next_sibling;
    ZanElement *first_child;
    ZanElement *parent_element;
};

extern const char zan_type_unknown[], zan_type_color[], zan_type_image[], zan_type_button[],
    zan_type_canvas[], zan_type_dialog[], zan_type_fill[], zan_type_frame[], zan_type_hbox[],
    zan_type_item[], zan_type_separator[], zan_type_submenu[], zan_type_keyaction[],
    zan_type_label[], zan_type_list[], zan_type_menu[], zan_type_radio[], zan_type_text[],
    zan_type_toggle[], zan_type_vbox[], zan_type_zbox[], zan_type_multiline[], zan_type_user[],
    zan_type_control[];

// Allocation and linking. With a parent, zan_element_alloc appends the new element to it and
// returns the parent.
ZanElement *zan_element_alloc(ZanElement *parent);
ZanElement *zan_element_child_link(ZanElement *parent, ZanElement *child);
ZanElement *zan_element_last_child(ZanElement *element);

// Constructors of the native types. Texts are copied; a NULL text stores nothing. Children must
// have no parent; argument lists end with NULL.
ZanElement *zan_color_new(unsigned red, unsigned green, unsigned blue);
ZanElement *zan_image_new(unsigned width, unsigned height, const unsigned char *pixels);
ZanElement *zan_button_new(const char *title, const char *action);
ZanElement *zan_canvas_new(const char *action);
ZanElement *zan_dialog_new(ZanElement *child);
ZanElement *zan_fill_new();
ZanElement *zan_frame_new(ZanElement *child);
ZanElement *zan_user_new();
ZanElement *zan_hbox_new(ZanElement *first, ...);
ZanElement *zan_vbox_new(ZanElement *first, ...);
ZanElement *zan_zbox_new(ZanElement *first, ...);
ZanElement *zan_menu_new(ZanElement *first, ...);
ZanElement *zan_hbox_new_array(ZanElement **children);
ZanElement *zan_vbox_new_array(ZanElement **children);
ZanElement *zan_zbox_new_array(ZanElement **children);
ZanElement *zan_menu_new_array(ZanElement **children);
ZanElement *zan_item_new(const char *title, const char *action);
ZanElement *zan_submenu_new(const char *title, ZanElement *menu);
ZanElement *zan_keyaction_new(int key_code);
ZanElement *zan_label_new(const char *title);
ZanElement *zan_list_new(const char *action);
ZanElement *zan_radio_new(ZanElement *child);
ZanElement *zan_text_new(const char *action);
ZanElement *zan_multiline_new(const char *action);
ZanElement *zan_toggle_new(const char *title, const char *action);
ZanElement *zan_separator_new();

// Turn a bare element into a box or menu: type name and a fresh dictionary (attributes dropped).
void zan_hbox_init(ZanElement *element);
void zan_vbox_init(ZanElement *element);
void zan_zbox_init(ZanElement *element);
void zan_menu_init(ZanElement *element);

// Creation by type or class name (lower-cased, at most 29 characters). Parameters are a
// NULL-terminated array: children for containers, the class's CREATE parameters otherwise.
ZanElement *zan_element_new_array(const char *name, void **params);
ZanElement *zan_element_new(const char *name);
ZanElement *zan_element_new_params(const char *name, void *first, ...);

// Tree operations.
ZanElement *zan_element_append(ZanElement *parent, ZanElement *child);
void zan_element_detach(ZanElement *element);
void zan_element_destroy(ZanElement *element);
void zan_element_tree_free(ZanElement *element);
ZanElement *zan_element_child_next(ZanElement *parent, ZanElement *child);
ZanElement *zan_element_brother_get(ZanElement *element);
ZanElement *zan_element_parent_get(ZanElement *element);
ZanElement *zan_element_dialog_get(ZanElement *element);
// Depth first below the element; the predicate gets (element, node) and accepts with non-zero.
ZanElement *zan_element_find(ZanElement *element, int (*predicate)(ZanElement *, ZanElement *));

// Field accessors.
const char *zan_element_class_name_get(ZanElement *element);
void *zan_element_data_get(ZanElement *element);
void *zan_element_handle_get(ZanElement *element);
void zan_element_handle_set(ZanElement *element, void *handle);
int zan_element_x_get(ZanElement *element);
void zan_element_x_set(ZanElement *element, int x);
int zan_element_y_get(ZanElement *element);
void zan_element_y_set(ZanElement *element, int y);
int zan_element_width_get(ZanElement *element);
void zan_element_width_set(ZanElement *element, int width);
int zan_element_height_get(ZanElement *element);
void zan_element_height_set(ZanElement *element, int height);
int zan_element_natural_width_get(ZanElement *element);
void zan_element_natural_width_set(ZanElement *element, int width);
int zan_element_natural_height_get(ZanElement *element);
void zan_element_natural_height_set(ZanElement *element, int height);
