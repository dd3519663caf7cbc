// Shared by the fuzz targets: a fresh state whose reports are silenced and whose scripts run
// under a budget of line-hook calls (every loop iteration and every call makes one) and of
// memory, so that no input can run or grow without end.
#pragma once

#include "kel/kel.h"

constexpr int kFuzzLineBudget = 2000;
constexpr size_t kFuzzMemoryKilobytes = 64 * 1024;

inline int &fuzz_budget() {
    static int budget;
    return budget;
}

inline void fuzz_line_hook(KelState *state, KelDebugInfo *) {
    if (--fuzz_budget() < 0 || kel_gc_count_get(state) > kFuzzMemoryKilobytes) {
        kel_error_raise(state, nullptr);
    }
}

inline KelState *fuzz_state_open() {
    KelState *state = kel_state_open(0);
    kel_nil_push(state);
    kel_global_set(state, "_ERRORMESSAGE");
    kel_hook_line_set(state, fuzz_line_hook);
    return state;
}

// Calls the function on top of the stack, within the budgets.
inline void fuzz_run(KelState *state) {
    fuzz_budget() = kFuzzLineBudget;
    kel_call_protected(state, 0, 0);
    kel_top_set(state, 0);
}
