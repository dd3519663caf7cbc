// Native menus of "menu" trees and their command identifiers (10 to 64999).
#pragma once

#include <windows.h>

struct ZanElement;

// The menu bar named by the dialog's MENU, built on first use; NULL when none.
HMENU zan_win_dialog_menu(ZanElement *dialog);
HMENU zan_win_menu_build(ZanElement *menu);
HMENU zan_win_menubar_build(ZanElement *menu);
HMENU zan_win_menu_fill(ZanElement *menu);
// Deletes the check-mark bitmaps an item's IMAGE and IMPRESS gave it.
void zan_win_item_check_marks_free(ZanElement *item);
// The text with '&' before the first character of the element's KEY, kept in WIN_MENULABEL.
const char *zan_win_menu_label(ZanElement *element, const char *text);
// The position of a pop-up entry in its containing menu, -1 when it is not there.
int zan_win_menu_popup_position(HMENU container, HMENU popup);
// The native menu that holds a submenu's (or nested menu's) entry, NULL for none.
HMENU zan_win_menu_container(ZanElement *element);

void zan_win_command_table_clear();
int zan_win_command_id_alloc(ZanElement *element);
int zan_win_command_id_free(int id);
ZanElement *zan_win_command_id_element(int id);
