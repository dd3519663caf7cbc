// The alarm dialog: a message and up to three buttons.
#include "zan/win/zan_predef.h"
#include "zan/win/zan_win_util.h"

#include "zan/win/zan_predef_common.h"
#include "zan/win/zan_win_show.h"
#include "zan/zan.h"

#include <algorithm>
#include <string>

// All three buttons share this callback. It copies the pressed button's own "_BUTTON_NUMBER" ("1"
// to "3") onto the dialog, where zan_alarm_ask reads it after the popup returns.
static int zan_cb_button1(ZanElement *button) {
    zan_attr_store(zan_element_dialog_get(button), "_BUTTON_NUMBER",
                   zan_attr_get(button, "_BUTTON_NUMBER"));
    return ZAN_CB_CLOSE;
}

// Handle names by button position. The first is the default for Enter, and the last one created is
// the default for Esc.
static const char *const zan_alarm_handles[] = {"ZanAlarmButton1", "ZanAlarmButton2",
                                                "ZanAlarmButton3"};

// One centred label per line; a final empty line is dropped.
static ZanElement *zan_alarm_text_box(const char *message) {
    ZanElement *box = zan_vbox_new(nullptr);
    zan_attr_set(box, "MARGIN", "0x0");
    zan_attr_set(box, "GAP", "0");
    zan_attr_set(box, "ALIGNMENT", "ACENTER");
    std::string text = message ? message : "";
    size_t start = 0;
    // start moves past each newline, so "a\nb\n" gives the lines "a" and "b", and an empty or NULL
    // message gives no line at all.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Fills on both sides of each label centre it in the row.
        zan_element_append(box, zan_hbox_new(zan_fill_new(), zan_label_new(line.c_str()),
                                             zan_fill_new(), nullptr));
        start = end + 1;
    }
    return box;
}

int zan_alarm_ask(const char *title, const char *message, const char *first, const char *second,
                  const char *third) {
    if (!first) return 0;
    ZanElement *row = zan_hbox_new(nullptr);
    const char *texts[] = {first, second, third};
    static const char *const actions[] = {"zan_cb_button1", "zan_cb_button2", "zan_cb_button3"};
    static const char *const numbers[] = {"1", "2", "3"};
    const char *last_handle = nullptr;
    // A NULL text skips its button but keeps the numbering, so a first and third text alone give
    // buttons that report 1 and 3.
    for (int i = 0; i < 3; i++) {
        if (!texts[i]) continue;
        ZanElement *button = zan_button_new(texts[i], actions[i]);
        zan_handle_set(zan_alarm_handles[i], button);
        zan_attr_set(button, "_BUTTON_NUMBER", numbers[i]);
        zan_element_append(row, zan_fill_new());
        zan_element_append(row, button);
        // Every button's ACTION name maps to the same callback; the number comes from the button's
        // own attribute.
        zan_function_set(actions[i], zan_callback(zan_cb_button1));
        last_handle = zan_alarm_handles[i];
    }
    zan_element_append(row, zan_fill_new());
    ZanElement *vbox = zan_vbox_new(zan_predef_fill("SIZE=1x"), zan_alarm_text_box(message),
                                    zan_predef_fill("SIZE=1x"), row, nullptr);
    ZanElement *dialog = zan_dialog_new(vbox);
    zan_predef_settings(dialog, vbox, title, true, zan_alarm_handles[0], last_handle);

    // All buttons as wide as the widest.
    zan_element_map(dialog);
    // widest starts at 0 and grows only over the buttons whose handles resolve.
    int widest = 0;
    for (const char *handle : zan_alarm_handles)
        if (ZanElement *button = zan_handle_get(handle))
            widest = std::max(widest, zan_attr_int_get(button, "SIZE"));
    for (const char *handle : zan_alarm_handles)
        zan_attr_format_store(zan_handle_get(handle), "SIZE", "%dx", widest);
    // Cleared after the widths change, so the dialog is not held at the size it was mapped with.
    zan_attr_set(dialog, "RASTERSIZE", nullptr);

    zan_element_popup(dialog, ZAN_POS_CENTER, ZAN_POS_CENTER);
    // This is the number that zan_cb_button1 wrote before the popup returned.
    int result = zan_attr_int_get(dialog, "_BUTTON_NUMBER");
    zan_element_destroy(dialog);
    return result;
}
