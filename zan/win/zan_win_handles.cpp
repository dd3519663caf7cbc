/*
 * Holds two pieces of process-wide state: a pointer-keyed dictionary from native window handles to
 * their elements, and a newest-first list of dialogs walked through one shared cursor. The map
 * exists only between zan_win_handle_map_open and zan_win_handle_map_close; while it is closed,
 * registering does nothing and lookups answer NULL. zan_dialog_list_first resets the cursor and
 * zan_dialog_list_next advances it, so two walks at once share the same position.
 */
#include "zan/win/zan_win_handles.h"

#include "zan/win/zan_win_util.h"
#include "zan/zan_dict.h"
#include "zan/zan_driver.h"
#include "zan/zan_element.h"

#include <algorithm>
#include <vector>

static ZanDict *zan_win_handle_map;

// Newest first; the cursor is an index so that removing a dialog never leaves it dangling.
static std::vector<ZanElement *> zan_dialogs;
static size_t zan_dialog_cursor;

void zan_dialog_list_add(ZanElement *dialog) {
    if (dialog) zan_dialogs.insert(zan_dialogs.begin(), dialog);
}

void zan_dialog_list_remove(ZanElement *dialog) {
    auto found = std::find(zan_dialogs.begin(), zan_dialogs.end(), dialog);
    if (found == zan_dialogs.end()) return;
    // Entries before the cursor were already answered, so the cursor moves back with them: with
    // the cursor at 2, removing index 0 makes it 1, and the next call still answers the element
    // that was at index 2.
    if ((size_t)(found - zan_dialogs.begin()) < zan_dialog_cursor) zan_dialog_cursor--;
    zan_dialogs.erase(found);
}

ZanElement *zan_dialog_list_first() {
    zan_dialog_cursor = 0;
    return zan_dialog_list_next();
}

ZanElement *zan_dialog_list_next() {
    if (zan_dialog_cursor >= zan_dialogs.size()) return nullptr;
    return zan_dialogs[zan_dialog_cursor++];
}

void zan_win_handle_map_open() {
    zan_win_handle_map = zan_dict_new(ZAN_DICT_POINTER_KEYS);
}

void zan_win_handle_map_close() {
    zan_dict_free(zan_win_handle_map);
    zan_win_handle_map = nullptr;
}

void zan_win_handle_register(HWND window, ZanElement *element) {
    if (zan_win_handle_map && window)
        zan_dict_set(zan_win_handle_map, window, element, ZAN_DICT_VALUE_POINTER);
}

static void zan_win_handle_forget(HWND window) {
    if (zan_win_handle_map && window && IsWindow(window))
        zan_dict_remove(zan_win_handle_map, window);
}

void zan_win_handle_unregister(ZanElement *element) {
    if (!element) return;
    zan_win_handle_forget(zan_win_window(element));
    zan_win_handle_forget(static_cast<HWND>(zan_dict_get(element->attributes, "_EDITBOX_ZANWIN")));
}

ZanElement *zan_win_handle_element(HWND window) {
    if (!zan_win_handle_map || !window || !IsWindow(window)) return nullptr;
    if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) return nullptr;
    ZanElement *element = static_cast<ZanElement *>(zan_dict_get(zan_win_handle_map, window));
    return element && element->type_name ? element : nullptr;
}
