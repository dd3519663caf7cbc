/*
 * Builds native menus from menu elements and keeps a table from command identifiers to elements.
 * zan_win_menu_fill gives the menu and each child an identifier. It appends items with their
 * labels, check marks and states, builds inner menus as popups recursively, and appends
 * separators. zan_win_dialog_menu maps a dialog's MENU element once and links it to the dialog.
 * Labels gain an & before their KEY character and live in the element's WIN_MENULABEL.
 */
#include "zan/win/zan_win_menu.h"

#include "zan/win/zan_win_image.h"
#include "zan/win/zan_win_keys.h"
#include "zan/win/zan_win_map.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_attr.h"
#include "zan/zan_dict.h"
#include "zan/zan_driver.h"
#include "zan/zan_element.h"
#include "zan/zan_registry.h"

#include <string.h>
#include <string>

enum { ZAN_WIN_COMMANDS = 65000, ZAN_WIN_COMMAND_FIRST = 10 };

// Indexed by identifier; slots below ZAN_WIN_COMMAND_FIRST stay empty.
static ZanElement *zan_win_command_table[ZAN_WIN_COMMANDS];

void zan_win_command_table_clear() {
    for (ZanElement *&slot : zan_win_command_table) slot = nullptr;
}

int zan_win_command_id_alloc(ZanElement *element) {
    // A linear search finds the lowest free identifier from 10 up, so freed identifiers are
    // reused.
    for (int id = ZAN_WIN_COMMAND_FIRST; id < ZAN_WIN_COMMANDS; id++)
        if (!zan_win_command_table[id]) {
            zan_win_command_table[id] = element;
            element->command_id = id;
            return id;
        }
    element->command_id = -1; // every identifier is taken: the entry gets none
    return -1;
}

int zan_win_command_id_free(int id) {
    // Identifiers outside 10..64999 are ignored; the argument is returned unchanged.
    if (id >= ZAN_WIN_COMMAND_FIRST && id < ZAN_WIN_COMMANDS) zan_win_command_table[id] = nullptr;
    return id;
}

ZanElement *zan_win_command_id_element(int id) {
    if (id < ZAN_WIN_COMMAND_FIRST || id >= ZAN_WIN_COMMANDS) return nullptr;
    return zan_win_command_table[id];
}

const char *zan_win_menu_label(ZanElement *element, const char *text) {
    if (!text) return nullptr;
    std::string label = text;
    if (const char *key = zan_attr_get(element, "KEY")) {
        // The first case-sensitive occurrence of the key's character gets an & before it. If
        // zan_key_code gives the code of 'F', "File" becomes "&File"; with no occurrence the label
        // stays as it is.
        size_t at = label.find((char)zan_key_code(key));
        if (at != std::string::npos) label.insert(at, 1, '&');
    }
    // Stored on the element so the returned pointer outlives the local string.
    zan_env_store(element, "WIN_MENULABEL", label.c_str());
    return zan_env_get(element, "WIN_MENULABEL");
}

int zan_win_menu_popup_position(HMENU container, HMENU popup) {
    int count = GetMenuItemCount(container);
    for (int i = 0; i < count; i++)
        if (GetSubMenu(container, i) == popup) return i;
    return -1;
}

HMENU zan_win_menu_container(ZanElement *element) {
    ZanElement *holder = element->parent_element;
    // A menu inside a submenu belongs to the menu holding that submenu.
    if (element->type_name == zan_type_menu && holder && holder->type_name == zan_type_submenu)
        holder = holder->parent_element;
    if (!holder || holder->type_name != zan_type_menu) return nullptr;
    return static_cast<HMENU>(holder->native_handle);
}

// An item whose IMAGE names an image shows it as its unchecked mark, and IMPRESS's image (or
// none) as its checked mark. The bitmaps are the item's own, deleted when it is unmapped.
static void zan_win_item_check_marks(ZanElement *item, HMENU native, int id) {
    ZanElement *image = zan_win_image_of(item, "IMAGE");
    if (!image) return;
    ZanElement *pressed = zan_win_image_of(item, "IMPRESS");
    // The bitmaps are made against the screen DC, which is released right after.
    HDC screen = GetDC(nullptr);
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_CHECKMARKS;
    info.hbmpUnchecked = zan_win_image_bitmap(image, screen, nullptr);
    info.hbmpChecked = pressed ? zan_win_image_bitmap(pressed, screen, nullptr) : nullptr;
    ReleaseDC(nullptr, screen);
    SetMenuItemInfoA(native, UINT(id), FALSE, &info);
    zan_env_set(item, "ZANWIN_HBITMAP_UNCHECKED", zan_pointer_value(info.hbmpUnchecked));
    zan_env_set(item, "ZANWIN_HBITMAP_CHECKED", zan_pointer_value(info.hbmpChecked));
}

void zan_win_item_check_marks_free(ZanElement *item) {
    for (const char *name : {"ZANWIN_HBITMAP_UNCHECKED", "ZANWIN_HBITMAP_CHECKED"}) {
        // Deletes any stored bitmap, then clears both entries.
        if (HGDIOBJ bitmap = zan_dict_get(item->attributes, name)) DeleteObject(bitmap);
        zan_env_set(item, name, nullptr);
    }
}

static void zan_win_menu_append(HMENU native, UINT flags, UINT_PTR id, const char *label) {
    AppendMenuA(native, flags, id, label ? label : "");
}

HMENU zan_win_menu_fill(ZanElement *menu) {
    HMENU native = static_cast<HMENU>(menu->native_handle);
    // The menu itself takes an identifier too.
    zan_win_command_id_alloc(menu);
    for (ZanElement *child = menu->first_child; child; child = child->next_sibling) {
        // Every child takes one, submenus and skipped entries included; a popup is appended by its
        // handle instead.
        int id = zan_win_command_id_alloc(child);
        const char *type = child->type_name;
        if (type == zan_type_item) {
            // An item's native_handle is the menu holding it.
            child->native_handle = native;
            zan_win_menu_append(native, MF_STRING, id,
                                zan_win_menu_label(child, zan_attr_get(child, "TITLE")));
            zan_win_item_check_marks(child, native, id);
            if (zan_win_bool_attr(child, "ACTIVE") == 0)
                EnableMenuItem(native, id, MF_BYCOMMAND | MF_GRAYED);
            if (zan_text_is(static_cast<const char *>(zan_dict_get(child->attributes, "VALUE")),
                            "ON"))
                CheckMenuItem(native, id, MF_BYCOMMAND | MF_CHECKED);
        } else if (type == zan_type_submenu || type == zan_type_menu) {
            ZanElement *inner = type == zan_type_submenu ? child->first_child : child;
            // A submenu without an inner menu is left out of the native menu.
            if (!inner || inner->type_name != zan_type_menu) continue;
            HMENU popup = zan_win_menu_build(inner);
            child->native_handle = popup;
            zan_win_menu_append(native, MF_POPUP | MF_STRING, (UINT_PTR)popup,
                                zan_win_menu_label(child, zan_attr_get(child, "TITLE")));
            if (zan_win_bool_attr(child, "ACTIVE") == 0)
                EnableMenuItem(native, zan_win_menu_popup_position(native, popup),
                               MF_BYPOSITION | MF_GRAYED);
        } else if (type == zan_type_separator) {
            AppendMenuA(native, MF_SEPARATOR, id, nullptr);
        }
    }
    return native;
}

HMENU zan_win_menu_build(ZanElement *menu) {
    menu->native_handle = CreatePopupMenu();
    return zan_win_menu_fill(menu);
}

HMENU zan_win_menubar_build(ZanElement *menu) {
    menu->native_handle = CreateMenu();
    return zan_win_menu_fill(menu);
}

HMENU zan_win_dialog_menu(ZanElement *dialog) {
    ZanElement *menu = zan_handle_get(zan_env_get(dialog, "MENU"));
    if (!menu) return nullptr;
    // The menu records its dialog and takes it as parent before mapping; a menu that already has a
    // handle is not mapped again.
    zan_env_set(menu, "ZANWIN_DIALOG", zan_pointer_value(dialog));
    menu->parent_element = dialog;
    if (!menu->native_handle) zan_win_element_map(menu);
    return static_cast<HMENU>(menu->native_handle);
}
