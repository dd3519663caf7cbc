/*
 * Shared pieces of the predefined dialogs: button texts chosen by the interface language, OK and
 * Cancel callbacks that write "STATUS" on the dialog and close it, a sized button whose ACTION
 * name is registered to its function, fills built from attribute lists, the button row, the common
 * dialog settings and a bounded string copy. Each dialog builds its buttons with
 * zan_predef_button, lays them out with zan_predef_button_row, applies zan_predef_settings and
 * then reads "STATUS" after its popup returns.
 */
#include "zan/win/zan_predef_common.h"
#include "zan/win/zan_win_util.h"

#include "zan/zan.h"

#include <string.h>

// Any language other than "ENGLISH" gets the other texts.
static bool zan_predef_english() {
    return strcmp(zan_language_get(), "ENGLISH") == 0;
}

const char *zan_predef_confirm_text() {
    return zan_predef_english() ? "OK" : "Confirma";
}
const char *zan_predef_cancel_text() {
    return zan_predef_english() ? "Cancel" : "Cancela";
}

// The dialogs read STATUS after their popup returns, and "1" means confirmed.
int zan_cb_ok(ZanElement *button) {
    zan_attr_set(zan_element_dialog_get(button), "STATUS", "1");
    return ZAN_CB_CLOSE;
}

int zan_cb_cancel(ZanElement *button) {
    zan_attr_set(zan_element_dialog_get(button), "STATUS", "-1");
    return ZAN_CB_CLOSE;
}

ZanElement *zan_predef_button(const char *title, const char *action, const char *handle,
                              int (*function)(ZanElement *)) {
    ZanElement *button = zan_button_new(title, action);
    zan_attr_set(button, "SIZE", "50x");
    zan_handle_set(handle, button);
    zan_function_set(action, zan_callback(function));
    return button;
}

ZanElement *zan_predef_fill(const char *attributes) {
    return zan_attr_list_set(zan_fill_new(), attributes);
}

ZanElement *zan_predef_button_row(ZanElement *confirm, ZanElement *cancel) {
    ZanElement *row = zan_hbox_new(zan_predef_fill("EXPAND=HORIZONTAL"), confirm,
                                   zan_predef_fill("SIZE=1x"), cancel, nullptr);
    zan_attr_set(row, "MARGIN", "0x0");
    return row;
}

void zan_predef_settings(ZanElement *dialog, ZanElement *vbox, const char *title, bool fixed_size,
                         const char *enter, const char *esc) {
    zan_attr_store(dialog, "TITLE", title ? title : "");
    for (const char *name : {"MENUBOX", "MINBOX", "MAXBOX"}) zan_attr_set(dialog, name, "NO");
    if (fixed_size) zan_attr_set(dialog, "RESIZE", "NO");
    zan_attr_set(dialog, "DEFAULTENTER", enter);
    zan_attr_set(dialog, "DEFAULTESC", esc);
    if (const char *parent = zan_global_get("PARENTDIALOG"))
        zan_attr_store(dialog, "PARENTDIALOG", parent);
    zan_attr_set(vbox, "MARGIN", "10x10");
    zan_attr_set(vbox, "GAP", "5");
}

// Copying length + 1 bytes includes the terminator, so the value must be shorter than size: with
// size 4, "abc" fits but "abcd" fails.
bool zan_predef_copy_out(char *out, size_t size, const char *value) {
    size_t length = strlen(value);
    if (length >= size) return false;
    memcpy(out, value, length + 1);
    return true;
}
