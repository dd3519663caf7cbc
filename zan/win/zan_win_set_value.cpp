// VALUE of every type, the numbered items of lists, and APPEND.
#include "zan/win/zan_win_setters.h"

#include "zan/win/zan_win_map.h"
#include "zan/win/zan_win_mask.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_attr.h"
#include "zan/zan_dict.h"
#include "zan/zan_element.h"
#include "zan/zan_registry.h"

#include <stdlib.h>
#include <string.h>
#include <string>

// The element itself when it is a radio, otherwise its nearest radio ancestor; null when there is
// none.
ZanElement *zan_win_toggle_radio(ZanElement *element) {
    for (; element; element = element->parent_element)
        if (element->type_name == zan_type_radio) return element;
    return nullptr;
}

// Reads the element's own dictionary only, without going through the attribute lookup.
static const char *zan_win_own(ZanElement *element, const char *name) {
    return static_cast<const char *>(zan_dict_get(element->attributes, name));
}

// The toggle becomes the radio's selected one; the previous one is switched off.
static void zan_win_radio_select(ZanElement *radio, ZanElement *toggle, bool mapped) {
    // The radio remembers its selected toggle as a pointer in WIN_LASTTOGGLE; the previous one is
    // unchecked natively only when mapped, and its IMAGE is applied again so that its picture
    // follows.
    ZanElement *previous = zan_pointer_attr<ZanElement *>(zan_env_get(radio, "WIN_LASTTOGGLE"));
    if (previous && previous != toggle && previous->type_name == zan_type_toggle) {
        zan_env_set(previous, "VALUE", "OFF");
        if (mapped) {
            SendMessageA(zan_win_window(previous), BM_SETCHECK, BST_UNCHECKED, 0);
            zan_win_attr_reapply(previous, "IMAGE");
        }
    }
    zan_env_set(radio, "WIN_LASTTOGGLE", zan_pointer_value(toggle));
}

static void zan_win_toggle_value_set(ZanElement *toggle, const char *value) {
    bool on = value && zan_name_compare(value, "ON") == 0;
    ZanElement *radio = zan_win_toggle_radio(toggle);
    HWND window = zan_win_window(toggle);
    // Before the toggle has a window, only the radio's bookkeeping is updated.
    if (!window) {
        if (radio && on) zan_win_radio_select(radio, toggle, false);
        return;
    }
    bool checked = SendMessageA(window, BM_GETCHECK, 0, 0) != 0;
    // When the check already matches, the radio and the image are left as they are.
    if (checked == on) return;
    if (radio && on) zan_win_radio_select(radio, toggle, true);
    SendMessageA(window, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    zan_win_attr_reapply(toggle, "IMAGE");
}

// The toggle registered under the name among the radio's descendants gets VALUE "ON".
static void zan_win_radio_value_mark(ZanElement *radio, const char *name) {
    // The named toggle must be a proper descendant of the radio; any other name is ignored.
    ZanElement *named = zan_handle_get(name);
    if (!named || named->type_name != zan_type_toggle) return;
    for (ZanElement *up = named->parent_element; up; up = up->parent_element)
        if (up == radio) {
            zan_attr_set(named, "VALUE", "ON");
            return;
        }
}

static int zan_win_list_count(ZanElement *list, bool combo) {
    return (int)SendMessageA(zan_win_window(list), combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
}

// A list with DROPDOWN or EDITBOX is a combo box and takes the CB_ messages.
static bool zan_win_list_combo(ZanElement *list) {
    return zan_attr_bool_get(list, "DROPDOWN") == 1 || zan_attr_bool_get(list, "EDITBOX") == 1;
}

static void zan_win_list_value_set(ZanElement *list, const char *value) {
    HWND window = zan_win_window(list);
    if (!window || !value) return;
    // MULTIPLE takes one mark per item, '+' selected and anything else not, e.g. "+-+" over four
    // items selects items 1 and 3; missing marks count as unselected, and the stored marks have
    // exactly one '+' or '-' per item.
    if (zan_attr_bool_get(list, "MULTIPLE") == 1) {
        int count = zan_win_list_count(list, false);
        size_t length = strlen(value);
        std::string marks(count, '-');
        for (int i = 0; i < count; i++) {
            char mark = (size_t)i < length ? value[i] : '\0';
            SendMessageA(window, LB_SETSEL, mark == '+', i);
            if (mark == '+') marks[i] = '+';
        }
        zan_env_store(list, "LISTSEL_ZANWIN", marks.c_str());
        return;
    }
    if (zan_attr_bool_get(list, "EDITBOX") == 1) {
        SetWindowTextA(window, value);
        return;
    }
    bool dropdown = zan_attr_bool_get(list, "DROPDOWN") == 1;
    // Otherwise the value is a 1-based item number; atoi turns "0" or text that is not a number
    // into index -1, which selects nothing.
    SendMessageA(window, dropdown ? CB_SETCURSEL : LB_SETCURSEL, atoi(value) - 1, 0);
    std::string copy = value;
    zan_env_store(list, "LISTSEL_ZANWIN", copy.c_str());
}

static void zan_win_zbox_value_set(ZanElement *zbox, const char *value) {
    if (!zbox->native_handle || !value) return;
    std::string name = value;
    // The child named by the previous value is hidden; the new one is shown only if it is a direct
    // child of the zbox, though its name is stored either way.
    if (const char *old = zan_env_get(zbox, "DRV_ZBOX_OLDVALUE"))
        zan_attr_set(zan_handle_get(old), "VISIBLE", "NO");
    zan_env_store(zbox, "DRV_ZBOX_OLDVALUE", name.c_str());
    ZanElement *shown = zan_handle_get(name.c_str());
    if (shown && shown->parent_element == zbox) zan_attr_set(shown, "VISIBLE", "YES");
}

void zan_win_value_set(ZanElement *element, const char *, const char *value) {
    const char *type = element->type_name;
    HWND window = zan_win_window(element);
    if (type == zan_type_multiline || type == zan_type_text) {
        // A value the text's input mask rejects is kept but not shown.
        if (window && zan_win_mask_accepts(element, value))
            SetWindowTextA(window, zan_win_newline_expand(value).c_str());
    } else if (type == zan_type_toggle) {
        zan_win_toggle_value_set(element, value);
    } else if (type == zan_type_radio) {
        if (value) zan_win_radio_value_mark(element, value);
    } else if (type == zan_type_item) {
        // Menu items are checked by command id; the menu bar is redrawn even when the item has no
        // menu yet.
        if (element->native_handle)
            CheckMenuItem(static_cast<HMENU>(element->native_handle), element->command_id,
                          MF_BYCOMMAND | (zan_text_is(value, "ON") ? MF_CHECKED : MF_UNCHECKED));
        zan_win_menubar_redraw(element);
    } else if (type == zan_type_list) {
        zan_win_list_value_set(element, value);
    } else if (type == zan_type_zbox) {
        zan_win_zbox_value_set(element, value);
    }
}

void zan_win_append_set(ZanElement *element, const char *, const char *value) {
    const char *type = element->type_name;
    if (!value || (type != zan_type_multiline && type != zan_type_text && type != zan_type_list))
        return;
    // Multilines put a newline between old and new text, even when VALUE was empty, e.g. "ab" and
    // "cd" give "ab\ncd".
    const char *current = zan_attr_get(element, "VALUE");
    std::string joined = current ? current : "";
    if (type == zan_type_multiline) joined += '\n';
    joined += value;
    zan_attr_store(element, "VALUE", joined.c_str());
}

static void zan_win_combo_selection_fix(ZanElement *list) {
    HWND window = zan_win_window(list);
    // An empty combo is reset, which clears its edit text; a combo with items but none selected
    // gets its first item selected and "1" recorded.
    if (SendMessageA(window, CB_GETCOUNT, 0, 0) <= 0) {
        SendMessageA(window, CB_RESETCONTENT, 0, 0);
    } else if (SendMessageA(window, CB_GETCURSEL, 0, 0) < 0) {
        SendMessageA(window, CB_SETCURSEL, 0, 0);
        zan_env_store(list, "LISTSEL_ZANWIN", "1");
    }
}

void zan_win_list_item_set(ZanElement *list, int n, const char *value) {
    HWND window = zan_win_window(list);
    if (list->type_name != zan_type_list || !window || n < 1) return;
    bool combo = zan_win_list_combo(list);
    bool multiple = zan_attr_bool_get(list, "MULTIPLE") == 1;
    int count = zan_win_list_count(list, combo);
    UINT del = combo ? CB_DELETESTRING : LB_DELETESTRING;
    const char *selection = zan_win_own(list, "LISTSEL_ZANWIN");
    std::string marks = selection ? selection : "";
    if (!value) {
        // A null value removes item n and every item after it, e.g. n 3 of 5 items deletes index 2
        // three times, leaving 2; a single selection at or past n is forgotten, and multiple marks
        // are cut to n - 1.
        if (n > count) return;
        if (!multiple && selection && atoi(selection) >= n)
            zan_env_set(list, "LISTSEL_ZANWIN", nullptr);
        for (int i = n; i <= count; i++) SendMessageA(window, del, n - 1, 0);
        if (multiple && selection && marks.size() >= (size_t)n)
            zan_env_store(list, "LISTSEL_ZANWIN", marks.substr(0, n - 1).c_str());
        if (combo && !multiple) zan_win_combo_selection_fix(list);
        return;
    }
    // Past the end, blank " " items fill the gap before the value is added, e.g. 2 items and n 5
    // add items 3 and 4 blank and the value as 5; multiple marks are padded with '-'.
    if (n > count) {
        UINT add = combo ? CB_ADDSTRING : LB_ADDSTRING;
        for (int i = count; i < n - 1; i++) SendMessageA(window, add, 0, (LPARAM) " ");
        if (multiple) {
            if (marks.size() < (size_t)n) marks.resize(n, '-');
            zan_env_store(list, "LISTSEL_ZANWIN", marks.c_str());
        }
        SendMessageA(window, add, 0, (LPARAM)value);
        if (combo) zan_win_combo_selection_fix(list);
        return;
    }
    // An existing item is deleted and inserted again at its place; the combo's selection is put
    // back when it was that item.
    int selected = combo ? (int)SendMessageA(window, CB_GETCURSEL, 0, 0) : -1;
    SendMessageA(window, del, n - 1, 0);
    SendMessageA(window, combo ? CB_INSERTSTRING : LB_INSERTSTRING, n - 1, (LPARAM)value);
    if (combo && selected == n - 1) SendMessageA(window, CB_SETCURSEL, n - 1, 0);
}
