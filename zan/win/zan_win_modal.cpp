/*
 * Keeps a fixed table of up to 100 shown dialogs and a stack of up to 15 nested modal dialogs,
 * enabling and disabling their windows as modal levels come and go. The first push remembers the
 * last active window and disables every shown dialog, while deeper pushes disable only the modal
 * dialog beneath. Each pop re-enables the level below, or every shown dialog once the stack
 * empties. zan_win_modal_restore then activates the matching window.
 */
#include "zan/win/zan_win_modal.h"

#include "zan/win/zan_win_proc.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_element.h"

#include <windows.h>

enum { ZAN_WIN_SHOWN_MAX = 100, ZAN_WIN_MODAL_MAX = 15 };

static ZanElement *zan_win_shown_table[ZAN_WIN_SHOWN_MAX];
static ZanElement *zan_win_modal_stack[ZAN_WIN_MODAL_MAX];
static HWND zan_win_modal_saved_active;
int zan_win_modal_level = -1;
int zan_win_modal_active;

void zan_win_shown_clear() {
    for (ZanElement *&slot : zan_win_shown_table) slot = nullptr;
}

static bool zan_win_shown_has(ZanElement *dialog) {
    for (ZanElement *slot : zan_win_shown_table)
        if (slot == dialog) return true;
    return false;
}

// NULL and duplicates are ignored. When all 100 slots are taken, the dialog is not recorded.
void zan_win_shown_add(ZanElement *dialog) {
    if (!dialog || zan_win_shown_has(dialog)) return;
    for (ZanElement *&slot : zan_win_shown_table)
        if (!slot) {
            slot = dialog;
            return;
        }
}

// The table is not compacted, so a freed slot is reused by the next add.
void zan_win_shown_remove(ZanElement *dialog) {
    for (ZanElement *&slot : zan_win_shown_table)
        if (slot && slot == dialog) {
            slot = nullptr;
            if (HWND window = zan_win_window(dialog)) EnableWindow(window, FALSE);
            return;
        }
}

static void zan_win_shown_enable_all(BOOL enable) {
    for (ZanElement *slot : zan_win_shown_table)
        if (HWND window = zan_win_window(slot)) EnableWindow(window, enable);
}

// The last window is saved before anything is disabled, so restore can reactivate it after the
// final pop.
void zan_win_shown_disable() {
    zan_win_modal_saved_active = zan_win_last_window;
    zan_win_shown_enable_all(FALSE);
}

void zan_win_shown_enable() {
    zan_win_shown_enable_all(TRUE);
}

static void zan_win_modal_enable(int level, BOOL enable) {
    if (level < 0) return;
    if (HWND window = zan_win_window(zan_win_modal_stack[level])) EnableWindow(window, enable);
}

void zan_win_modal_push(ZanElement *dialog) {
    if (zan_win_modal_level >= ZAN_WIN_MODAL_MAX - 1) return;
    // The first push moves the level from -1 to 0 and raises the active flag.
    if (zan_win_modal_level++ == -1) zan_win_modal_active = 1;
    zan_win_modal_stack[zan_win_modal_level] = dialog;
    if (zan_win_modal_level == 0)
        zan_win_shown_disable();
    else
        zan_win_modal_enable(zan_win_modal_level - 1, FALSE);
    zan_win_modal_enable(zan_win_modal_level, TRUE);
}

void zan_win_modal_pop() {
    if (zan_win_modal_level < 0) return;
    zan_win_modal_stack[zan_win_modal_level] = nullptr;
    if (--zan_win_modal_level == -1) {
        zan_win_modal_active = 0;
        zan_win_shown_enable();
    } else {
        zan_win_modal_enable(zan_win_modal_level, TRUE);
    }
}

void zan_win_modal_restore() {
    if (zan_win_modal_level >= 0) {
        if (HWND window = zan_win_window(zan_win_modal_stack[zan_win_modal_level]))
            SetActiveWindow(window);
        return;
    }
    // The remembered window may be a control or canvas: its top-level window is activated.
    if (zan_win_modal_saved_active && IsWindow(zan_win_modal_saved_active))
        SetActiveWindow(GetAncestor(zan_win_modal_saved_active, GA_ROOT));
    zan_win_modal_saved_active = nullptr;
}

ZanElement *zan_win_modal_top() {
    return zan_win_modal_level >= 0 ? zan_win_modal_stack[zan_win_modal_level] : nullptr;
}
