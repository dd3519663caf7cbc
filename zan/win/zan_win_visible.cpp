// Visibility: the VISIBLE setter shows or hides an element's windows, taking the visibility of
// its ancestors into account, and walks its children with their own VISIBLE values.
#include "zan/win/zan_win_focus.h"
#include "zan/win/zan_win_setters.h"
#include "zan/win/zan_win_show.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_attr.h"
#include "zan/zan_dict.h"
#include "zan/zan_core.h"
#include "zan/zan_driver.h"
#include "zan/zan_element.h"
#include "zan/zan_registry.h"

#include <stdio.h>
#include <string>

static void zan_win_visibility_apply(ZanElement *element, const char *value);
static int zan_win_ancestors_visible(ZanElement *element);

// State for one radio pass: the radio branch sets the flag and clears the default, the first radio
// toggle shown then takes the default and clears the flag, and any shown radio toggle whose VALUE
// is not NO or OFF clears the default again.
static int zan_win_radio_scan;
static ZanElement *zan_win_radio_default;

// NO hides at once, and YES shows only when no ancestor is hidden, otherwise leaving the element
// as it is. Any other value, NULL included, is replaced by the parent's inherited VISIBLE, or by
// YES when there is no parent, and the call repeats with it.
void zan_win_visible_set(ZanElement *element, const char *name, const char *value) {
    int shown = zan_win_bool_parse(value);
    if (shown == -1) {
        const char *inherited =
            element->parent_element ? zan_env_get(element->parent_element, "VISIBLE") : "YES";
        zan_win_visible_set(element, name, inherited ? inherited : "YES");
        return;
    }
    if (shown == 0)
        zan_win_visibility_apply(element, "NO");
    else if (zan_win_ancestors_visible(element))
        zan_win_visibility_apply(element, "YES");
}

// 1 when no ancestor is hidden by its VISIBLE or, for boxes, by the visibility applied to it.
static int zan_win_ancestors_visible(ZanElement *element) {
    for (ZanElement *up = element->parent_element; up; up = up->parent_element) {
        if (zan_win_bool_parse(zan_attr_get(up, "VISIBLE")) == 0) return 0;
        // DRV_VISIBLE is inherited, so zan_env_get returns the value of the nearest box at or
        // above up that has one.
        if (zan_win_bool_parse(zan_env_get(up, "DRV_VISIBLE")) == 0) return 0;
    }
    return 1;
}

static void zan_win_children_hide(ZanElement *element) {
    for (ZanElement *child = element->first_child; child; child = child->next_sibling)
        zan_win_visibility_apply(child, "NO");
}

static void zan_win_children_show(ZanElement *element) {
    for (ZanElement *child = element->first_child; child; child = child->next_sibling) {
        // The child's own dictionary entry, not an inherited one, so a child without VISIBLE is
        // shown.
        const char *own = static_cast<const char *>(zan_dict_get(child->attributes, "VISIBLE"));
        zan_win_visibility_apply(child, own ? own : "YES");
    }
}

static void zan_win_list_visibility(ZanElement *list, HWND window, bool show) {
    if (!show) {
        const char *value = zan_attr_get(list, "VALUE");
        // value may be the dictionary's own entry, so it is copied before zan_env_store replaces
        // that entry; the kept VALUE is what the show branch reads to reselect.
        std::string copy = value ? value : "";
        if (value) zan_env_store(list, "VALUE", copy.c_str());
        ShowWindow(window, SW_HIDE);
        return;
    }
    const char *value = zan_attr_get(list, "VALUE");
    if (zan_attr_bool_get(list, "MULTIPLE") == 1) {
        // Each '+' at position i selects item i: with MULTIPLE, VALUE "-+-+" selects items 1 and
        // 3.
        for (int i = 0; value && value[i]; i++)
            if (value[i] == '+') SendMessageA(window, LB_SETSEL, TRUE, i);
    } else if (int number; value && sscanf(value, "%d", &number) == 1) {
        bool combo =
            zan_attr_bool_get(list, "DROPDOWN") == 1 || zan_attr_bool_get(list, "EDITBOX") == 1;
        // VALUE counts from 1 and the controls from 0, so "3" selects item 2 of the list or combo
        // box.
        SendMessageA(window, combo ? CB_SETCURSEL : LB_SETCURSEL, number - 1, 0);
    }
    ShowWindow(window, SW_SHOW);
}

static void zan_win_dialog_visibility(ZanElement *dialog, bool show) {
    if (!show) {
        zan_element_hide(dialog);
        return;
    }
    // Focus goes to the element named by STARTFOCUS, else to the one zan_focus_first_in finds,
    // before the dialog is shown.
    if (ZanElement *start = zan_handle_get(zan_attr_get(dialog, "STARTFOCUS")))
        zan_focus_set(start);
    else
        zan_focus_set(zan_focus_first_in(dialog));
    if (!zan_text_is(zan_env_get(dialog, "ZANWIN_SHOWING"), "YES")) zan_dialog_show(dialog);
}

static void zan_win_toggle_visibility(ZanElement *toggle, HWND window, bool show) {
    if (!show) {
        ShowWindow(window, SW_HIDE);
        return;
    }
    ShowWindow(window, SW_SHOWNORMAL);
    if (!zan_win_toggle_radio(toggle)) return;
    if (zan_win_radio_scan) {
        zan_win_radio_scan = 0;
        zan_win_radio_default = toggle;
    }
    if (zan_attr_bool_get(toggle, "VALUE") != 0) zan_win_radio_default = nullptr;
}

static void zan_win_visibility_apply(ZanElement *element, const char *value) {
    const char *type = element->type_name;
    if (type != zan_type_dialog) {
        ZanElement *dialog = zan_element_dialog_get(element);
        // Elements other than dialogs are left alone until their dialog has a native handle.
        if (!dialog || !dialog->native_handle) return;
    }
    if (!value) value = "YES";
    bool show = zan_text_is(value, "YES") || zan_text_is(value, "ON");
    // A shown element is mapped first, except a radio whose first child already has a native
    // handle.
    if (!element->native_handle && show &&
        !(type == zan_type_radio && element->first_child && element->first_child->native_handle))
        zan_element_map(element);
    if (!element->native_handle) return;
    int b = zan_win_bool_parse(value);
    // Children are walked before the element's own window changes; a value that is neither YES/ON
    // nor NO/OFF walks none.
    if (b == 0) zan_win_children_hide(element);
    if (b == 1) zan_win_children_show(element);
    HWND window = zan_win_window(element);
    if (type == zan_type_dialog) {
        zan_win_dialog_visibility(element, b != 0);
    } else if (type == zan_type_zbox || type == zan_type_hbox || type == zan_type_vbox) {
        // Boxes have no window to hide; the stored value is what zan_win_ancestors_visible reads
        // for their descendants.
        zan_env_store(element, "DRV_VISIBLE", value);
    } else if (type == zan_type_toggle) {
        zan_win_toggle_visibility(element, window, b != 0);
    } else if (type == zan_type_list) {
        zan_win_list_visibility(element, window, b != 0);
    } else if (type == zan_type_frame) {
        ShowWindow(window, b != 0 ? SW_SHOW : SW_HIDE);
        HWND child = zan_win_window(element->first_child);
        if (b != 0 && child && zan_win_has_own_window(element->first_child)) {
            // Puts the first child's own window right after the frame in the z-order without
            // moving, sizing or activating it.
            SetWindowPos(child, window, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            ShowWindow(child, SW_SHOW);
        }
    } else if (type == zan_type_button || type == zan_type_label || type == zan_type_multiline ||
               type == zan_type_text || type == zan_type_canvas) {
        ShowWindow(window, b != 0 ? SW_SHOW : SW_HIDE);
    } else if (type == zan_type_radio) {
        zan_win_radio_scan = 1;
        zan_win_radio_default = nullptr;
        // Only the first child is applied here; radio toggles reached from it run the default
        // scan, and when none reports VALUE on, the first one shown is checked.
        if (element->first_child) zan_win_visibility_apply(element->first_child, value);
        if (zan_win_radio_default)
            SendMessageA(zan_win_window(zan_win_radio_default), BM_SETCHECK, BST_CHECKED, 0);
    }
}
