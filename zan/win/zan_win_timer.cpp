/*
 * Runs periodic ACTION_CB calls through system timers that are all owned by one hidden window. The
 * slot table links each timer id back to its element: id = slot + 1, and the element keeps that
 * slot in command_id. Starting takes the first free slot and stopping clears it, so the table, the
 * element and the system timer always agree. zan_timer_class_open must run before any timer
 * starts, and closing stops every running timer before the owner window goes.
 */
#include "zan/win/zan_win_timer.h"

#include "zan/win/zan_win_proc.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan.h"

// An entry is null while its slot is free.
static ZanElement *zan_timer_slots[ZAN_TIMER_MAX];
static HWND zan_timer_owner;

static ZanElement *zan_timer_create(ZanClassRec *, void **) {
    ZanElement *element = zan_user_new();
    if (element) element->command_id = -1;
    return element;
}

static void zan_timer_stop(ZanElement *element) {
    int slot = element->command_id;
    if (slot < 0 || slot >= ZAN_TIMER_MAX) return;
    // Ids start at 1, so slot 0 is timer 1.
    KillTimer(zan_timer_owner, (UINT_PTR)slot + 1);
    zan_timer_slots[slot] = nullptr;
    element->command_id = -1;
    element->native_handle = nullptr;
}

// A timer that already runs is restarted, so that no slot is left behind pointing at it.
static void zan_timer_start(ZanElement *element) {
    int period = zan_attr_int_get(element, "TIME");
    // A missing or non-positive TIME returns before the stop, so a timer that is already running
    // keeps going.
    if (period <= 0) return;
    zan_timer_stop(element);
    // When all ZAN_TIMER_MAX slots are taken, or SetTimer fails, the element stays stopped.
    for (int slot = 0; slot < ZAN_TIMER_MAX; slot++) {
        if (zan_timer_slots[slot]) continue;
        if (!SetTimer(zan_timer_owner, (UINT_PTR)slot + 1, (UINT)period, zan_timer_proc)) return;
        zan_timer_slots[slot] = element;
        element->command_id = slot;
        element->native_handle = zan_timer_owner;
        return;
    }
}

static int zan_timer_setattr(ZanElement *element, const char *name, const char *value) {
    if (zan_text_is(name, "RUN")) {
        if (zan_text_is(value, "YES"))
            zan_timer_start(element);
        else
            zan_timer_stop(element);
    }
    return 0;
}

static int zan_timer_unmap(ZanElement *element) {
    if (element) zan_timer_stop(element);
    return 0;
}

void CALLBACK zan_timer_proc(HWND window, UINT message, UINT_PTR id, DWORD) {
    // Ids outside 1..ZAN_TIMER_MAX are ignored. Id 3, for example, reads slot 2.
    if (window != zan_timer_owner || message != WM_TIMER || id < 1 || id > ZAN_TIMER_MAX) return;
    ZanElement *element = zan_timer_slots[id - 1];
    if (element && zan_win_cb_call(element, "ACTION_CB") == ZAN_CB_CLOSE)
        zan_win_loop_leave(nullptr);
}

void zan_timer_class_open() {
    ZanClassRec *cls = zan_class_new("timer", nullptr);
    zan_class_method_set(cls, "CREATE", reinterpret_cast<ZanMethod>(zan_timer_create));
    zan_class_method_set(cls, "SETATTR", reinterpret_cast<ZanMethod>(zan_timer_setattr));
    zan_class_method_set(cls, "UNMAP", reinterpret_cast<ZanMethod>(zan_timer_unmap));
    for (ZanElement *&slot : zan_timer_slots) slot = nullptr;
    // The disabled, never-shown window exists only to own the timers.
    zan_timer_owner = CreateWindowExA(0, "BUTTON", "dummy", WS_DISABLED, 0, 0, 0, 0, nullptr,
                                      nullptr, zan_win_module(), nullptr);
}

void zan_timer_class_close() {
    // Every timer is stopped while its owner window still exists.
    for (ZanElement *element : zan_timer_slots)
        if (element) zan_timer_stop(element);
    zan_class_free(zan_class_find("timer"));
    if (zan_timer_owner) DestroyWindow(zan_timer_owner);
    zan_timer_owner = nullptr;
}

ZanElement *zan_timer_new() {
    return zan_element_new("timer");
}

HWND zan_timer_window() {
    return zan_timer_owner;
}

void zan_win_class_element_unmap(ZanElement *element) {
    // Canvases get their UNMAP and DESTROY in the native unmapping step, so skipping them here
    // keeps those methods from running twice.
    if (!element->control_class || element->type_name == zan_type_canvas) return;
    zan_method_unmap(element);
    zan_method_destroy(element);
}
