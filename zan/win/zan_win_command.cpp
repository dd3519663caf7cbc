// WM_COMMAND of dialogs and canvases: clicks, selections, focus changes, menu commands and the
// dialog's Enter and Esc.
#include "zan/win/zan_win_proc.h"

#include "zan/win/zan_win_handles.h"
#include "zan/win/zan_win_map.h"
#include "zan/win/zan_win_mask.h"
#include "zan/win/zan_win_menu.h"
#include "zan/win/zan_win_setters.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_dict.h"
#include "zan/zan_element.h"

#include <stdlib.h>
#include <string.h>
#include <string>

// A menu command (code 0, no control, id above 10) is found by its id; otherwise the control's
// handle is used, or else the window itself. Ids up to 10, such as IDOK and IDCANCEL, therefore
// reach the dialog element.
ZanElement *zan_win_command_element(HWND window, WPARAM command, HWND control) {
    if (HIWORD(command) == 0 && !control && LOWORD(command) > 10)
        return zan_win_command_id_element(LOWORD(command));
    if (control) return zan_win_handle_element(control);
    return zan_win_handle_element(window);
}

static void zan_win_toggle_action(HWND window, ZanElement *toggle, int state) {
    // An ACTION answer of ZAN_CB_CLOSE ends the message loop for this window.
    if (zan_win_cb_call(toggle, "ACTION", state) == ZAN_CB_CLOSE) zan_win_loop_leave(window);
}

static void zan_win_toggle_clicked(HWND window, ZanElement *toggle) {
    // Reads the check state the control shows after the click.
    int checked = SendMessageA(zan_win_window(toggle), BM_GETCHECK, 0, 0) != 0;
    ZanElement *radio = zan_win_toggle_radio(toggle);
    // A toggle outside a radio group reports its new state straight away.
    if (!radio) {
        zan_win_attr_reapply(toggle, "IMAGE");
        zan_win_toggle_action(window, toggle, checked);
        return;
    }
    // Inside a radio group, unchecking only refreshes the image; the toggle gets no ACTION(0) from
    // its own click.
    if (!checked) {
        zan_win_attr_reapply(toggle, "IMAGE");
        return;
    }
    // WIN_LASTTOGGLE on the radio names the toggle that was checked before. That toggle is
    // unchecked by hand and gets ACTION(0) before the new one gets ACTION(1). The type test skips
    // a stored pointer that is not a toggle.
    ZanElement *previous = zan_pointer_attr<ZanElement *>(zan_env_get(radio, "WIN_LASTTOGGLE"));
    if (previous && previous != toggle && previous->type_name == zan_type_toggle) {
        SendMessageA(zan_win_window(previous), BM_SETCHECK, BST_UNCHECKED, 0);
        zan_win_attr_reapply(previous, "IMAGE");
        zan_win_toggle_action(window, previous, 0);
    }
    zan_env_set(radio, "WIN_LASTTOGGLE", zan_pointer_value(toggle));
    zan_win_attr_reapply(toggle, "IMAGE");
    zan_win_toggle_action(window, toggle, 1);
}

// Maps null to an empty text, and the copies stay stable while ACTION callbacks run and
// LISTSEL_ZANWIN is rewritten.
static std::string zan_win_text_copy(const char *text) {
    return text ? text : "";
}

static void zan_win_list_selection_changed(HWND window, ZanElement *list) {
    ZanCallback action = zan_function_get(zan_attr_get(list, "ACTION"));
    // LISTSEL_ZANWIN holds the selection text seen at the last change; when it is absent, no
    // deselection is reported.
    const char *kept = static_cast<const char *>(zan_dict_get(list->attributes, "LISTSEL_ZANWIN"));
    bool had_previous = kept != nullptr;
    std::string previous = zan_win_text_copy(kept);
    std::string now = zan_win_text_copy(zan_attr_get(list, "VALUE"));
    // With an edit box, the text is the 1-based index of the combo selection, or "0" when
    // CB_GETCURSEL gives -1.
    if (zan_attr_bool_get(list, "EDITBOX") == 1) {
        int selected = (int)SendMessageA(zan_win_window(list), CB_GETCURSEL, 0, 0);
        now = std::to_string(selected < 0 ? 0 : selected + 1);
    }
    // With multiple selection, the text has one '+' or '-' per item and positions are compared.
    // For example, previous "+--" and now "-+-" give item 1 with 0, then item 2 with 1. With no
    // previous text, every '+' is reported as selected.
    if (action && zan_attr_bool_get(list, "MULTIPLE") == 1) {
        for (size_t i = 0; i < now.size(); i++) {
            char before = i < previous.size() ? previous[i] : '\0';
            if (now[i] == '+' && (!had_previous || before == '-'))
                zan_win_list_action_call(list, window, action, (int)i + 1, 1);
            else if (had_previous && now[i] == '-' && before == '+')
                zan_win_list_action_call(list, window, action, (int)i + 1, 0);
        }
    } else if (action) {
        // With single selection, the old index is reported with 0 and then the new one with 1; an
        // empty text makes atoi give 0.
        if (had_previous) zan_win_list_action_call(list, window, action, atoi(previous.c_str()), 0);
        zan_win_list_action_call(list, window, action, atoi(now.c_str()), 1);
    }
    zan_env_store(list, "LISTSEL_ZANWIN", now.c_str());
}

static void zan_win_list_command(HWND window, ZanElement *list, int code) {
    bool combo =
        zan_attr_bool_get(list, "EDITBOX") == 1 || zan_attr_bool_get(list, "DROPDOWN") == 1;
    // Combo boxes and list boxes use different focus codes, so the style picks the code to test.
    // LBN_SELCHANGE has the same value as CBN_SELCHANGE, so one test covers both.
    if (code == (combo ? CBN_SETFOCUS : LBN_SETFOCUS))
        zan_win_getfocus_call(list);
    else if (code == (combo ? CBN_KILLFOCUS : LBN_KILLFOCUS))
        zan_win_killfocus_call(list);
    else if (code == LBN_SELCHANGE)
        zan_win_list_selection_changed(window, list);
}

// Enter (1) and Esc (2) of the dialog press the buttons named by DEFAULTENTER and DEFAULTESC.
static void zan_win_dialog_default_button(HWND window, ZanElement *dialog, int command) {
    const char *name = command == IDOK       ? "DEFAULTENTER"
                       : command == IDCANCEL ? "DEFAULTESC"
                                             : nullptr;
    if (!name) return;
    // The button is looked up by the handle name stored on the element's dialog; anything that is
    // not a button is ignored.
    ZanElement *button = zan_handle_get(zan_attr_get(zan_element_dialog_get(dialog), name));
    if (button && button->type_name == zan_type_button) zan_win_action_call(window, button);
}

void zan_win_command(HWND window, WPARAM command, HWND control) {
    ZanElement *element = zan_win_command_element(window, command, control);
    if (!element) return;
    const char *type = element->type_name;
    int code = HIWORD(command);
    if (type == zan_type_text || type == zan_type_multiline) {
        if (code == EN_SETFOCUS) zan_win_getfocus_call(element);
        if (code == EN_KILLFOCUS) {
            // The mask handling runs before the KILLFOCUS callback sees the text.
            zan_win_mask_focus_lost(element);
            zan_win_killfocus_call(element);
        }
    } else if (type == zan_type_dialog) {
        // IDOK and IDCANCEL with code 0 arrive here because zan_win_command_element sends small
        // ids to the window.
        if (code == 0) zan_win_dialog_default_button(window, element, LOWORD(command));
    } else if (type == zan_type_toggle || type == zan_type_button) {
        if (code == BN_CLICKED) {
            if (type == zan_type_toggle)
                zan_win_toggle_clicked(window, element);
            else
                zan_win_action_call(window, element);
        } else if (code == BN_SETFOCUS) {
            zan_win_getfocus_call(element);
        } else if (code == BN_KILLFOCUS) {
            zan_win_killfocus_call(element);
        }
    } else if (type == zan_type_list) {
        zan_win_list_command(window, element, code);
    } else if (type == zan_type_item) {
        // The item's native handle is its menu. ACTION gets 1 only when the state word equals
        // MF_CHECKED.
        UINT state = GetMenuState(static_cast<HMENU>(element->native_handle), element->command_id,
                                  MF_BYCOMMAND);
        if (zan_win_cb_call(element, "ACTION", state == MF_CHECKED ? 1 : 0) == ZAN_CB_CLOSE)
            zan_win_loop_leave(window);
    }
}
