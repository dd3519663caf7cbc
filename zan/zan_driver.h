// Entry points of the platform driver that the portable core calls.
//
// The core never touches a native object itself: mapping, unmapping, native attribute setters and
// getters, font metrics, screen sizes, natural sizes of native controls and the dialog list are
// the driver's. Each platform driver implements all of them.
#pragma once

#include "zan/zan_registry.h"

struct ZanElement;

// Dialog list: every existing dialog, newest first, with one shared walk cursor.
void zan_dialog_list_add(ZanElement *dialog);
void zan_dialog_list_remove(ZanElement *dialog);
ZanElement *zan_dialog_list_first();
ZanElement *zan_dialog_list_next();

// The driver's own tables: opened last by zan_core_open, closed by zan_core_close right after
// the global holder is destroyed.
void zan_win_tables_open();
void zan_win_tables_close();

// Mapping, for the core's zan_element_map: zan_win_element_map creates the native objects of an
// unmapped tree; zan_win_element_mapped finishes a tree just mapped and laid out.
// zan_win_element_map_under maps an element inside the parent's native window and returns the
// previous parent window; zan_win_element_map_native creates the element's native object by its
// own type; zan_win_element_unmap releases the native objects of a whole subtree.
void zan_win_element_map(ZanElement *element);
void zan_win_element_mapped(ZanElement *element);
void *zan_win_element_map_under(ZanElement *element, ZanElement *parent);
int zan_win_element_map_native(ZanElement *element);
void zan_win_element_unmap(ZanElement *element);
// The element is about to be freed: the driver lets go of what it keeps on it whether mapped or
// not (a text's compiled mask).
void zan_win_element_free(ZanElement *element);

// Native attributes. The setter applies a value (NULL: removed) to the native object; the getter
// answers the live state or NULL; the default answers for names nobody holds; keep tells whether a
// value set on a mapped element stays in its dictionary.
int zan_win_attr_set(ZanElement *element, const char *name, const char *value);
const char *zan_win_attr_get(ZanElement *element, const char *name);
const char *zan_win_attr_default_get(ZanElement *element, const char *name);
int zan_win_attr_keep(ZanElement *element, const char *name);
void zan_win_global_hook(const char *name, const char *value);
const char *zan_win_global_query(const char *name);
void zan_win_idle_notify(ZanCallback function);
void zan_win_language_notify(const char *language);

// Metrics: the average character width and the character height of the element's font (either
// output may be NULL); the FULL, HALF, THIRD, QUARTER and EIGHTH parts of the screen (n = 1, 2, 3,
// 4, 8) less the decorations of the element's dialog.
void zan_win_char_size_get(ZanElement *element, int *char_width, int *char_height);
int zan_win_screen_width_part(ZanElement *element, int n);
int zan_win_screen_height_part(ZanElement *element, int n);

// Natural sizes of the native controls. zan_win_canvas_natural answers bit 0 when the width and
// bit 1 when the height was not given by the user size.
int zan_win_button_natural(ZanElement *element, const char *title, int *width, int *height);
int zan_win_canvas_natural(ZanElement *element, int *width, int *height);
int zan_win_label_natural(ZanElement *element, const char *title, int *width, int *height);
int zan_win_list_natural(ZanElement *element, int *width, int *height);
int zan_win_multiline_natural(ZanElement *element, int *width, int *height);
int zan_win_text_natural(ZanElement *element, int *width, int *height);
int zan_win_toggle_natural(ZanElement *element, const char *title, int *width, int *height);

// Moves and sizes the native windows of a laid-out tree (used by the controls' own layouts).
void zan_win_layout_apply(ZanElement *element);
