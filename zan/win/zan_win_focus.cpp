/*
 * Sets the keyboard focus order of a dialog by walking its element tree depth first.
 * zan_focus_first_in finds the first element in a subtree that can take the focus.
 * zan_focus_next_find searches the element's own subtree, then the later siblings of the element
 * and of each of its ancestors, and finally wraps to the dialog's first. zan_focus_prev has no
 * backward walk: it replays the forward walk from the dialog's first element until the next one
 * would be the given element.
 */
#include "zan/win/zan_win_focus.h"

#include "zan/win/zan_win_show.h"
#include "zan/zan_attr.h"
#include "zan/zan_element.h"

static bool zan_win_focus_type(const char *type) {
    return type == zan_type_button || type == zan_type_canvas || type == zan_type_list ||
           type == zan_type_text || type == zan_type_multiline || type == zan_type_toggle;
}

int zan_win_focusable(ZanElement *element) {
    return element && zan_win_focus_type(element->type_name) && element->native_handle &&
           zan_attr_bool_get(element, "ACTIVE") != 0 && zan_attr_bool_get(element, "VISIBLE") != 0;
}

ZanElement *zan_focus_first_in(ZanElement *element) {
    if (!element) return nullptr;
    const char *type = element->type_name;
    // Dialogs, frames and radios are searched through their first child only, never that child's
    // siblings.
    if (type == zan_type_dialog || type == zan_type_frame || type == zan_type_radio)
        return zan_focus_first_in(element->first_child);
    if (zan_win_focus_type(type)) return zan_win_focusable(element) ? element : nullptr;
    if (type == zan_type_fill || type == zan_type_label || type == zan_type_unknown ||
        type == zan_type_item || type == zan_type_separator || type == zan_type_submenu ||
        type == zan_type_keyaction || type == zan_type_menu)
        return nullptr;
    bool box = type == zan_type_zbox || type == zan_type_vbox || type == zan_type_hbox;
    // Any other type that is not a box but has a native handle takes the focus itself, and its
    // children are not searched; boxes, and other elements without a handle, pass the search to
    // each child in turn.
    if (!box && element->native_handle) return element;
    for (ZanElement *child = element->first_child; child; child = child->next_sibling)
        if (ZanElement *found = zan_focus_first_in(child)) return found;
    return nullptr;
}

ZanElement *zan_focus_next_find(ZanElement *element) {
    if (!element) return nullptr;
    ZanElement *inside = zan_focus_first_in(element);
    // A focusable element finds itself here, so that answer is skipped and the search moves on to
    // what follows it.
    if (inside && inside != element) return inside;
    for (ZanElement *step = element; step; step = step->parent_element)
        for (ZanElement *sibling = step->next_sibling; sibling; sibling = sibling->next_sibling)
            if (ZanElement *found = zan_focus_first_in(sibling)) return found;
    return zan_focus_first_in(zan_element_dialog_get(element));
}

ZanElement *zan_focus_next(ZanElement *element) {
    ZanElement *next = zan_focus_next_find(element);
    if (next) zan_focus_set(next);
    return next;
}

ZanElement *zan_focus_prev(ZanElement *element) {
    if (!element) return nullptr;
    ZanElement *first = zan_focus_first_in(zan_element_dialog_get(element));
    // One round of the order at most: an element the walk never meets has no previous one.
    ZanElement *step = first;
    while (step) {
        ZanElement *next = zan_focus_next_find(step);
        if (next == element) {
            zan_focus_set(step);
            return step;
        }
        // Back at the start without meeting the element means it is not in the order. With A, B
        // and C focusable, asking before A reaches C, whose next wraps to A, so C is answered.
        if (next == first) return nullptr;
        step = next;
    }
    return nullptr;
}
