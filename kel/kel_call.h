// Calls of native and scripted functions, errors and protected runs, hooks.
#pragma once

#include "kel/kel_object.h"

// Callback type matching kel_guarded_run's function and data parameters.
typedef void (*KelGuardedFunction)(KelState *state, void *data);

// Results end up from the callee's slot on; -1 keeps them all, any other count cuts them or pads
// them with nil.
void kel_function_invoke(KelState *state, KelValue *function, int result_count);
void kel_call_insert(KelState *state, KelFunction *function, int k, int result_count);
void kel_slot_insert_gap(KelState *state, KelValue *slot);
KelValue *kel_native_run(KelState *state, KelFunction *closure, KelValue *base);
int kel_guarded_run(KelState *state, KelGuardedFunction function, void *data);

// The format attribute lets the compiler check the arguments from the third on against the
// printf-style format in the second.
[[noreturn]] void kel_error_format(KelState *state, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
void kel_error_message(KelState *state, const char *message);
[[noreturn]] void kel_run_abort(KelState *state, int status);

void kel_hook_run(KelState *state, KelDebugInfo *info, KelHook hook);
void kel_hook_function_call(KelState *state, KelValue *function, KelHook hook, const char *event);
void kel_hook_line_call(KelState *state, KelValue *function, int line, KelHook hook);
