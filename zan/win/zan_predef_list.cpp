// The list dialog: one item or several marked items out of a list.
#include "zan/win/zan_predef.h"
#include "zan/win/zan_win_util.h"

#include "zan/win/zan_predef_common.h"
#include "zan/win/zan_win_show.h"
#include "zan/zan.h"

#include <windows.h>

#include <stdio.h>
#include <string>

// 999 caps the items named "1" to "999". Two selections of the same item within 300 ms count as a
// double click.
enum { ZAN_LIST_ITEMS_MAX = 999, ZAN_LIST_DOUBLE_CLICK_MS = 300 };

// The last selection of a single-choice list, for telling a double click.
static DWORD zan_list_last_time;
// This holds the 1-based item. Being static, both values are shared by every single-choice list
// dialog.
static int zan_list_last_item;

// A selection of the same item twice within 0.3 seconds confirms it.
static int zan_cb_lista(ZanElement *list, const char *, int item, int state) {
    // State 0 is a deselection and changes nothing.
    if (state == 0) return ZAN_CB_DEFAULT;
    ZanElement *dialog = zan_element_dialog_get(list);
    // Each selection becomes the 0-based answer, so OK returns the last item selected.
    zan_attr_format_store(dialog, "_LIST_NUMBER", "%d", item - 1);
    DWORD now = GetTickCount();
    // The unsigned subtraction stays correct across a wrap of the tick counter.
    if (now - zan_list_last_time < ZAN_LIST_DOUBLE_CLICK_MS && item == zan_list_last_item) {
        zan_attr_set(dialog, "STATUS", "1");
        return ZAN_CB_CLOSE;
    }
    zan_list_last_time = now;
    zan_list_last_item = item;
    return ZAN_CB_DEFAULT;
}

int zan_list_ask(int kind, const char *title, int count, const char *const *items, int initial,
                 int columns, int lines, int *marks) {
    // count is clamped to 0..999, and the items, the marks and the read-back all use the clamped
    // count.
    if (count > ZAN_LIST_ITEMS_MAX) count = ZAN_LIST_ITEMS_MAX;
    if (count < 0) count = 0;
    ZanElement *list = zan_list_new("zan_cb_lista");
    char name[16];
    for (int i = 0; i < count; i++) {
        snprintf(name, sizeof name, "%d", i + 1);
        zan_attr_set(list, name, items[i]);
    }
    // Clearing item count + 1 ends the list, e.g. "4" for three items.
    snprintf(name, sizeof name, "%d", count + 1);
    zan_attr_set(list, name, nullptr);

    ZanElement *ok =
        zan_predef_button(zan_predef_confirm_text(), "zan_cb_ok", "ZanListOkButton", zan_cb_ok);
    ZanElement *cancel = zan_predef_button(zan_predef_cancel_text(), "zan_cb_cancela",
                                           "ZanListCancelButton", zan_cb_cancel);
    ZanElement *vbox =
        zan_vbox_new(list, zan_predef_fill("SIZE=1x"), zan_predef_button_row(ok, cancel), nullptr);
    ZanElement *dialog = zan_dialog_new(vbox);
    if (kind == 1) {
        // An initial outside 1..count becomes 1, e.g. 0 or 5 with three items selects the first.
        if (initial <= 0 || initial > count) initial = 1;
        zan_attr_format_store(dialog, "_LIST_NUMBER", "%d", initial - 1);
        zan_attr_format_store(list, "VALUE", "%d", initial);
        // The selection callback is registered only for single choice, where a double click
        // confirms.
        zan_function_set("zan_cb_lista", zan_callback(zan_cb_lista));
    } else if (kind == 2 && marks) {
        std::string value;
        // One character per item: marks {1, 0, 1} give "+-+".
        for (int i = 0; i < count; i++) value += marks[i] ? '+' : '-';
        zan_attr_set(list, "MULTIPLE", "YES");
        zan_attr_store(list, "VALUE", value.c_str());
    }
    // The width is columns * 5. The height is 16 for one line, else lines * 9 + 4, e.g. 5 lines
    // give 49.
    zan_attr_format_store(list, "SIZE", "%dx%d", columns * 5, lines == 1 ? 16 : lines * 9 + 4);
    zan_predef_settings(dialog, vbox, title, true, "ZanListOkButton", "ZanListCancelButton");
    zan_element_popup(dialog, ZAN_POS_CENTER, ZAN_POS_CENTER);

    if (kind == 2 && marks) {
        const char *value = zan_attr_get(list, "VALUE");
        for (int i = 0; i < count; i++)
            marks[i] = value && (int)strlen(value) > i && value[i] == '+';
    }
    int status = zan_attr_int_get(dialog, "STATUS");
    // Only a confirmation gives an item: the dialog closed otherwise reports nothing chosen.
    int result = kind == 1 ? (status == 1 ? zan_attr_int_get(dialog, "_LIST_NUMBER") : -1) : status;
    zan_element_destroy(dialog);
    return result;
}
