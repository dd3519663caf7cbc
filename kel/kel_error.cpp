// Errors and protected runs. An error unwinds by a private exception to the innermost protected
// run, so native frames between (C++ ones with destructors included) are left cleanly.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include "kel/kel_call.h"
#include "kel/kel_state.h"
#include "kel/kel_string.h"
#include "kel/kel_table.h"

namespace {
// Thrown only by kel_run_abort and caught only by kel_guarded_run; the status travels in the
// protected run's record.
struct KelUnwind {};
} // namespace

int kel_guarded_run(KelState *state, KelGuardedFunction function, void *data) {
    KelErrorJump jump = {state->native_base, state->top, state->hooks_allowed, state->error_jump,
                         0};
    state->error_jump = &jump;
    try {
        function(state, data);
    } catch (const KelUnwind &) {
        state->hooks_allowed = jump.hooks_allowed;
        state->native_base = jump.native_base;
        state->top = jump.top;
        kel_stack_limit_reset(state);
    }
    state->error_jump = jump.enclosing;
    return jump.status;
}

void kel_run_abort(KelState *state, int status) {
    if (state->error_jump) {
        state->error_jump->status = status;
        throw KelUnwind();
    }
    if (status != KEL_STATUS_MEMORY) kel_error_message(state, "unable to recover; exiting\n");
    exit(1);
}

void kel_error_message(KelState *state, const char *message) {
    // While a state is being opened its string table may not exist yet; no handler does either.
    if (!state->strings.buckets) return;
    const KelValue *handler = kel_global_find(state, "_ERRORMESSAGE");
    if (handler->type != KEL_TYPE_FUNCTION) return;
    KelValue function = *handler;
    kel_stack_room_ensure(state, 2);
    kel_value_push(state, function);
    kel_string_value_push(state, kel_string_intern_c(state, message));
    kel_function_invoke(state, state->top - 2, 0);
}

void kel_error_raise(KelState *state, const char *message) {
    if (message) kel_error_message(state, message);
    kel_run_abort(state, KEL_STATUS_RUNTIME);
}

void kel_error_format(KelState *state, const char *format, ...) {
    char message[280];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    kel_error_raise(state, message);
}
