/*
 * Pushes a computed layout onto the native windows. zan_win_layout_apply walks the element tree
 * depth first. A dialog's outer window is resized to its client size plus border and caption.
 * Boxes and radios only pass the call on to their children. Frames, controls and canvases are
 * moved to pos_x and pos_y and sized current_w by current_h. Drop-down lists take their height
 * from their item count instead of current_h. zan_win_dialog_relayout reruns the core layout and
 * applies it only when that reports 0.
 */
#include "zan/win/zan_win_layout.h"

#include "zan/win/zan_win_metrics.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_attr.h"
#include "zan/zan_driver.h"
#include "zan/zan_element.h"
#include "zan/zan_layout.h"

// Moves and sizes one control window; a drop-down list keeps room for its items below.
static void zan_win_control_move(ZanElement *control, int x, int y) {
    HWND window = zan_win_window(control);
    if (!window) return;
    if (control->type_name == zan_type_list &&
        zan_text_is(zan_attr_get(control, "DROPDOWN"), "YES")) {
        int visible_items = zan_attr_int_get(control, "VISIBLE_ITEMS"), char_height;
        zan_win_char_size_get(control, nullptr, &char_height);
        // Height in pixels: with VISIBLE_ITEMS 5 and a character height of 16 it is (5 + 2) * 16 +
        // 7 = 119; with VISIBLE_ITEMS 0 or less it is 10 * 16 + 7 = 167.
        int height = (visible_items > 0 ? visible_items + 2 : 10) * char_height + 7;
        RECT dropped = {};
        SendMessageA(window, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&dropped);
        // When the dropped-down rectangle already has this width and height, only the position is
        // changed and the size is left alone.
        if (dropped.right - dropped.left == control->current_w &&
            dropped.bottom - dropped.top == height)
            SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        else
            MoveWindow(window, x, y, control->current_w, height, FALSE);
        return;
    }
    // There is no repaint here; a dialog invalidates its whole window once all its children are
    // placed.
    MoveWindow(window, x, y, control->current_w, control->current_h, FALSE);
}

// A canvas is repainted as it moves.
static void zan_win_canvas_move(ZanElement *canvas, int x, int y) {
    if (HWND window = zan_win_window(canvas))
        MoveWindow(window, x, y, canvas->current_w, canvas->current_h, TRUE);
}

static void zan_win_children_layout_apply(ZanElement *element) {
    for (ZanElement *child = element->first_child; child; child = child->next_sibling)
        zan_win_layout_apply(child);
}

void zan_win_layout_apply(ZanElement *element) {
    if (!element) return;
    const char *type = element->type_name;
    if (type == zan_type_dialog) {
        HWND window = zan_win_window(element);
        if (window) {
            // ZANWIN_NOT_WM_SIZE is YES only while this SetWindowPos runs, which marks the resize
            // as coming from layout.
            zan_attr_set(element, "ZANWIN_NOT_WM_SIZE", "YES");
            SetWindowPos(window, nullptr, 0, 0, zan_win_dialog_border(element) + element->current_w,
                         zan_win_dialog_caption(element) + element->current_h,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
            zan_attr_set(element, "ZANWIN_NOT_WM_SIZE", nullptr);
        }
        zan_win_children_layout_apply(element);
        if (window) InvalidateRect(window, nullptr, TRUE);
    } else if (type == zan_type_hbox || type == zan_type_vbox || type == zan_type_zbox ||
               type == zan_type_radio) {
        zan_win_children_layout_apply(element);
    } else if (type == zan_type_frame) {
        zan_win_control_move(element, element->pos_x, element->pos_y);
        zan_win_children_layout_apply(element);
    } else if (type == zan_type_button || type == zan_type_label || type == zan_type_list ||
               type == zan_type_multiline || type == zan_type_text || type == zan_type_toggle) {
        zan_win_control_move(element, element->pos_x, element->pos_y);
    } else if (type == zan_type_canvas) {
        zan_win_canvas_move(element, element->pos_x, element->pos_y);
    }
}

void zan_win_dialog_relayout(ZanElement *dialog) {
    if (!dialog || !dialog->native_handle) return;
    if (zan_layout_refresh(dialog) == 0) zan_win_layout_apply(dialog);
}
