// Attribute setters: what setting an attribute does to the element's native window or menu.
//
// zan_win_attr_set (zan_driver.h) is the native SETATTR; it dispatches through a table of
// setters by exact name, treats names starting with a number as list items, and passes
// inheritable values on to the children that have none of their own.
#pragma once

#include <windows.h>

#include <string>

struct ZanElement;

using ZanWinSetter = void (*)(ZanElement *element, const char *name, const char *value);

void zan_win_attr_apply(ZanElement *element, const char *name, const char *value);
// Every descendant, deepest first, gets the setter.
void zan_win_children_apply(ZanElement *element, ZanWinSetter setter, const char *name,
                            const char *value);

// A carriage return before every line feed that lacks one; NULL gives the empty text.
std::string zan_win_newline_expand(const char *text);
// The nearest radio among the element and its parents, NULL for none.
ZanElement *zan_win_toggle_radio(ZanElement *element);
// Item n (1-based) of a mapped list: set, added after blank items, or removed with those after it.
void zan_win_list_item_set(ZanElement *list, int n, const char *value);
// Redraws the menu bar of the dialog that a menu element belongs to.
void zan_win_menubar_redraw(ZanElement *element);
// Adds (0), modifies (1) or deletes (2) the window's notification-area icon.
void zan_win_tray_icon(HWND window, int operation, HICON icon, const char *tip);

// The setters of the table, by module.
void zan_win_value_set(ZanElement *element, const char *name, const char *value);
void zan_win_append_set(ZanElement *element, const char *name, const char *value);
void zan_win_nc_set(ZanElement *element, const char *name, const char *value);
void zan_win_tabsize_set(ZanElement *element, const char *name, const char *value);
void zan_win_caret_set(ZanElement *element, const char *name, const char *value);
void zan_win_insert_set(ZanElement *element, const char *name, const char *value);
void zan_win_selectedtext_set(ZanElement *element, const char *name, const char *value);
void zan_win_selection_set(ZanElement *element, const char *name, const char *value);
void zan_win_readonly_set(ZanElement *element, const char *name, const char *value);
void zan_win_menu_set(ZanElement *element, const char *name, const char *value);
void zan_win_size_set(ZanElement *element, const char *name, const char *value);
void zan_win_rastersize_set(ZanElement *element, const char *name, const char *value);
void zan_win_icon_set(ZanElement *element, const char *name, const char *value);
void zan_win_topmost_set(ZanElement *element, const char *name, const char *value);
void zan_win_fullscreen_set(ZanElement *element, const char *name, const char *value);
void zan_win_bringfront_set(ZanElement *element, const char *name, const char *value);
void zan_win_trayimage_set(ZanElement *element, const char *name, const char *value);
void zan_win_traytip_set(ZanElement *element, const char *name, const char *value);
void zan_win_tray_set(ZanElement *element, const char *name, const char *value);
void zan_win_hidetaskbar_set(ZanElement *element, const char *name, const char *value);
void zan_win_visible_set(ZanElement *element, const char *name, const char *value);
