// The data-entry, file and text dialogs.
#include "zan/win/zan_predef.h"

#include "zan/win/zan_predef_common.h"
#include "zan/win/zan_win_filedlg.h"
#include "zan/win/zan_win_show.h"
#include "zan/zan.h"

#include <memory>
#include <new>
#include <string.h>
#include <string>

int zan_data_ask(int count, int max_chars, int visible_width, const char *title,
                 const char *const *labels, char **values) {
    // One slot is allocated even for a count of 0 or less, so the request is never for zero or a
    // negative size. -2 is returned before any element is made.
    std::unique_ptr<ZanElement *[]> fields(new (std::nothrow) ZanElement *[count > 0 ? count : 1]);
    if (!fields) return -2;
    ZanElement *rows = zan_vbox_new(nullptr);
    for (int i = 0; i < count; i++) {
        // Each field is kept in fields so that its VALUE can be read after the popup.
        ZanElement *text = zan_text_new("do_nothing");
        zan_attr_set(text, "VALUE", values[i]);
        // The width is visible_width * 4 + 4, e.g. 10 gives SIZE "44".
        zan_attr_format_store(text, "SIZE", "%d", visible_width * 4 + 4);
        // NC caps the characters the field accepts at max_chars.
        zan_attr_format_store(text, "NC", "%d", max_chars);
        ZanElement *row = zan_hbox_new(zan_label_new(labels[i]), zan_fill_new(), text, nullptr);
        zan_attr_set(row, "MARGIN", "0x0");
        zan_attr_set(row, "ALIGNMENT", "ACENTER");
        zan_element_append(rows, row);
        fields[i] = text;
    }
    ZanElement *ok = zan_predef_button(zan_predef_confirm_text(), "zan_cb_ok",
                                       "zanDataEntryOkButton", zan_cb_ok);
    ZanElement *cancel = zan_predef_button(zan_predef_cancel_text(), "zan_cb_cancel",
                                           "zanDataEntryCancelButton", zan_cb_cancel);
    ZanElement *vbox = zan_vbox_new(zan_frame_new(rows), zan_predef_fill("SIZE=1x"),
                                    zan_predef_button_row(ok, cancel), nullptr);
    ZanElement *dialog = zan_dialog_new(vbox);
    zan_predef_settings(dialog, vbox, title, true, "zanDataEntryOkButton",
                        "zanDataEntryCancelButton");
    zan_element_popup(dialog, ZAN_POS_CENTER, ZAN_POS_CENTER);
    // Copies are made whatever the status, even after Cancel. The caller's old pointers are
    // overwritten here, not freed, so the caller must keep them to free them.
    for (int i = 0; i < count; i++) {
        const char *value = zan_attr_get(fields[i], "VALUE");
        // A field without a VALUE yields a copy of an empty string.
        values[i] = strdup(value ? value : "");
    }
    int status = zan_attr_int_get(dialog, "STATUS");
    zan_element_destroy(dialog);
    return status;
}

int zan_file_ask(char *path, size_t size) {
    if (!path) return -3;
    ZanElement *dialog = zan_filedlg_new();
    if (!dialog) return -2;
    // strnlen stops at size bytes, so a path buffer with no terminator is read no further than its
    // size.
    std::string given(path, strnlen(path, size));
    // The path is split at the last backslash: "C:\data\*.txt" gives DIRECTORY "C:\data\" and
    // FILTER "*.txt". Without a backslash, the whole text is the filter.
    size_t slash = given.rfind('\\');
    if (slash != std::string::npos) {
        zan_attr_store(dialog, "DIRECTORY", given.substr(0, slash + 1).c_str());
        zan_attr_store(dialog, "FILTER", given.substr(slash + 1).c_str());
    } else {
        zan_attr_store(dialog, "FILTER", given.c_str());
    }
    zan_attr_set(dialog, "ALLOWNEW", "YES");
    zan_attr_set(dialog, "NOCHANGEDIR", "YES");
    if (const char *parent = zan_global_get("PARENTDIALOG"))
        zan_attr_store(dialog, "PARENTDIALOG", parent);
    zan_element_popup(dialog, ZAN_POS_CENTER, ZAN_POS_CENTER);
    int status = zan_attr_int_get(dialog, "STATUS");
    const char *value = zan_attr_get(dialog, "VALUE");
    // A VALUE that does not fit replaces whatever status the dialog gave with -4, and path is left
    // as it was.
    if (value && !zan_predef_copy_out(path, size, value)) status = -4;
    zan_element_destroy(dialog);
    return status;
}

int zan_text_ask(const char *title, char *text, size_t size) {
    // A size of zero leaves no room even for the terminator, so the dialog is not shown.
    if (!text || size == 0) return 0;
    ZanElement *editor = zan_multiline_new("do_nothing");
    zan_attr_set(editor, "EXPAND", "YES");
    zan_attr_set(editor, "SIZE", "200x80");
    zan_attr_set(editor, "VALUE", text);
    zan_attr_set(editor, "FONT", "COURIER_NORMAL_12");
    // The editor takes no more than the caller's buffer holds.
    zan_attr_format_store(editor, "NC", "%d", (int)(size - 1));
    ZanElement *ok =
        zan_predef_button(zan_predef_confirm_text(), "zan_cb_ok", "ZanGetTextOkButton", zan_cb_ok);
    ZanElement *cancel = zan_predef_button(zan_predef_cancel_text(), "zan_cb_cancela",
                                           "ZanGetTextCancelButton", zan_cb_cancel);
    ZanElement *vbox = zan_vbox_new(editor, zan_predef_fill("SIZE=1x"),
                                    zan_predef_button_row(ok, cancel), nullptr);
    ZanElement *dialog = zan_dialog_new(vbox);
    zan_predef_settings(dialog, vbox, title, false, "ZanGetTextOkButton", "ZanGetTextCancelButton");
    zan_element_popup(dialog, ZAN_POS_CENTER, ZAN_POS_CENTER);
    int status = zan_attr_int_get(dialog, "STATUS");
    const char *value = zan_attr_get(editor, "VALUE");
    // Only a confirmed edit is written back. A value too long to fit leaves text unchanged while
    // the status still reports 1.
    if (status == 1 && value) zan_predef_copy_out(text, size, value);
    zan_element_destroy(dialog);
    return status;
}
