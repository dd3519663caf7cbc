/*
 * Keeps the program module's handle in a file-level variable that zan_win_module_set writes and
 * zan_win_module reads. It sorts elements by type into those owning a window and those whose
 * native handle is still used as a window, and reads YES/ON/NO/OFF texts as 1, 0 or -1.
 */
#include "zan/win/zan_win_util.h"

#include "zan/zan_attr.h"
#include "zan/zan_element.h"

#include <string.h>

static HINSTANCE zan_win_module_handle;

HINSTANCE zan_win_module() {
    return zan_win_module_handle;
}
void zan_win_module_set(HINSTANCE module) {
    zan_win_module_handle = module;
}

int zan_win_has_own_window(ZanElement *element) {
    if (!element) return 0;
    const char *type = element->type_name;
    // Types are matched by pointer, not by text, so type_name must be one of the zan_type_
    // constants themselves.
    return type == zan_type_dialog || type == zan_type_canvas || type == zan_type_button ||
           type == zan_type_frame || type == zan_type_label || type == zan_type_list ||
           type == zan_type_text || type == zan_type_multiline || type == zan_type_toggle;
}

HWND zan_win_window(ZanElement *element) {
    if (!element || !element->native_handle) return nullptr;
    const char *type = element->type_name;
    if (zan_win_has_own_window(element) || type == zan_type_hbox || type == zan_type_vbox ||
        type == zan_type_zbox || type == zan_type_fill || type == zan_type_radio)
        return static_cast<HWND>(element->native_handle);
    return nullptr;
}

int zan_win_bool_parse(const char *text) {
    if (!text) return -1;
    if (zan_name_compare(text, "NO") == 0 || zan_name_compare(text, "OFF") == 0) return 0;
    if (zan_name_compare(text, "YES") == 0 || zan_name_compare(text, "ON") == 0) return 1;
    return -1;
}
