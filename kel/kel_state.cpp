/*
 * Builds and tears down a state. kel_state_open zeroes the record, sets the fields that must not
 * start at zero, then runs state_build under kel_guarded_run, so an error during setup closes the
 * partial state and yields null. The value stack and the call depth each have a normal limit plus
 * a slack. Crossing a limit the first time opens the slack and raises "stack overflow", so the
 * report has room to run. Crossing it again while the slack is open aborts with
 * KEL_STATUS_HANDLER. kel_stack_limit_reset closes the slacks again once they are no longer in
 * use.
 */
#include "kel/kel_state.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "kel/kel_call.h"
#include "kel/kel_func.h"
#include "kel/kel_gc.h"
#include "kel/kel_memory.h"
#include "kel/kel_reserved.h"
#include "kel/kel_string.h"
#include "kel/kel_table.h"
#include "kel/kel_tag.h"

// No collection may start while the state is being built.
constexpr size_t KEL_THRESHOLD_OPENING = 0x7FFFFFFD;
constexpr int KEL_STACK_DEFAULT = 1024;
constexpr int KEL_STACK_EXTRA = 20;

void kel_stack_init(KelState *state, int slots) {
    // The slack slots are allocated but left out of size and out of bytes_in_use, matching what
    // kel_state_close later subtracts.
    size_t bytes = sizeof(KelValue) * (static_cast<size_t>(slots) + KEL_STACK_SLACK);
    state->stack = static_cast<KelValue *>(kel_memory_resize(state, nullptr, bytes));
    state->top = state->native_base = state->stack;
    // last is the final slot of the normal area; the slack lies above it.
    state->last = state->stack + slots - 1;
    state->size = slots;
    state->bytes_in_use += sizeof(KelValue) * static_cast<size_t>(slots);
}

void kel_stack_room_ensure(KelState *state, int n) {
    // Room means more than n slots between top and last; e.g. top at last - 5 passes for n = 4 but
    // not for n = 5.
    if (state->last - state->top > n) return;
    if (state->last == state->stack + state->size - 1) {
        // The report runs in the slack.
        state->last += KEL_STACK_SLACK;
        kel_error_raise(state, "stack overflow");
    }
    kel_run_abort(state, KEL_STATUS_HANDLER);
}

void kel_top_fill(KelState *state, KelValue *base, int n) {
    // Lowering or keeping the top only moves it; the slots above are not cleared.
    if (base + n <= state->top) {
        state->top = base + n;
        return;
    }
    int missing = static_cast<int>(base + n - state->top);
    kel_stack_room_ensure(state, missing);
    while (missing-- > 0) *state->top++ = kel_nil_value;
}

void kel_stack_limit_reset(KelState *state) {
    // A state whose stack could not be made has no limit to reset.
    if (state->stack) {
        KelValue *normal = state->stack + state->size - 1;
        // The slack closes only once the top is back below the normal last slot, so values still
        // standing in the slack are not cut off.
        if (state->top < normal) state->last = normal;
    }
    if (state->call_depth < KEL_CALL_DEPTH_MAX) state->call_limit = KEL_CALL_DEPTH_MAX;
}

void kel_call_depth_enter(KelState *state) {
    if (state->call_depth >= state->call_limit) {
        if (state->call_limit == KEL_CALL_DEPTH_MAX) {
            state->call_limit += KEL_CALL_DEPTH_SLACK;
            kel_error_raise(state, "stack overflow");
        }
        kel_run_abort(state, KEL_STATUS_HANDLER);
    }
    ++state->call_depth;
}

int kel_error_message_default(KelState *state) {
    const char *message = kel_string_get(state, 1);
    fprintf(stderr, "error: %s\n", message ? message : "(no message)");
    return 0;
}

static void state_build(KelState *state, void *data) {
    // Zero asks for the default size; any other size gets KEL_STACK_EXTRA more slots, e.g. 100
    // gives 120.
    int stack_size = *static_cast<int *>(data);
    state->globals = kel_table_create(state, 10);
    kel_stack_init(state, stack_size == 0 ? KEL_STACK_DEFAULT : stack_size + KEL_STACK_EXTRA);
    kel_strings_init(state);
    kel_reserved_words_init(state);
    kel_tags_init(state);
    kel_table_new(state);
    kel_ref_new(state, 1); // the first reference: the registry
    kel_native_push(state, kel_error_message_default, 0);
    kel_global_set(state, "_ERRORMESSAGE");
}

KelState *kel_state_open(int stack_size) {
    // The upper bound keeps stack_size + KEL_STACK_EXTRA within an int.
    if (stack_size < 0 || stack_size > INT_MAX - KEL_STACK_EXTRA) return nullptr;
    auto *state = static_cast<KelState *>(kel_memory_resize(nullptr, nullptr, sizeof(KelState)));
    if (!state) return nullptr;
    memset(state, 0, sizeof *state);
    state->last_tag = -1;
    state->free_reference = -1;
    state->bytes_in_use = sizeof(KelState);
    state->gc_threshold = KEL_THRESHOLD_OPENING;
    state->hooks_allowed = 1;
    state->call_limit = KEL_CALL_DEPTH_MAX;
    if (kel_guarded_run(state, state_build, &stack_size) != 0) {
        kel_state_close(state);
        return nullptr;
    }
    // The first collection falls due once usage doubles from the size of the freshly built state.
    state->gc_threshold = 2 * state->bytes_in_use;
    return state;
}

void kel_state_close(KelState *state) {
    kel_gc_close(state);
    kel_strings_free(state);
    if (state->stack) {
        kel_memory_resize(state, state->stack, 0);
        state->bytes_in_use -= sizeof(KelValue) * static_cast<size_t>(state->size);
    }
    kel_tags_free(state);
    kel_memory_resize(state, state->references, 0);
    state->bytes_in_use -= sizeof(KelRefEntry) * static_cast<size_t>(state->reference_count);
    kel_memory_resize(state, state->buffer, 0);
    state->bytes_in_use -= state->buffer_size;
    kel_spare_blocks_trim(state, 0);
    kel_memory_resize(nullptr, state, 0);
}
