/*
 * Runs calls on the value stack. kel_function_invoke takes a callee slot with its arguments above
 * it and swaps a non-function for its "function" tag method. It then runs the native or scripted
 * body and moves the results down so they start at the callee's slot. While the body runs, that
 * slot is a mark pointing at a KelCallRecord on the C++ stack, which the call and return hooks
 * reach through the slot. Every hook goes through kel_hook_run, which gives it an empty frame of
 * its own and turns further hooks off until it returns.
 */
#include "kel/kel_call.h"

#include <string.h>

#include "kel/kel_compiler.h"
#include "kel/kel_debug.h"
#include "kel/kel_gc.h"
#include "kel/kel_state.h"
#include "kel/kel_tag.h"

// Free slots every native function and hook can count on.
constexpr int KEL_NATIVE_MIN_STACK = 20;

namespace {
// One nested call; an error unwinding through it counts it out.
struct KelCallDepth {
    KelState *state;
    explicit KelCallDepth(KelState *s) : state(s) { kel_call_depth_enter(s); }
    ~KelCallDepth() { --state->call_depth; }
    KelCallDepth(const KelCallDepth &) = delete;
    KelCallDepth &operator=(const KelCallDepth &) = delete;
};
} // namespace

// Shifts every value from slot up to top one place higher and grows top by one. The move writes
// into the slot at top. The old value stays in slot as a copy for the caller to overwrite; with
// slot equal to top nothing moves.
void kel_slot_insert_gap(KelState *state, KelValue *slot) {
    memmove(slot + 1, slot, sizeof(KelValue) * static_cast<size_t>(state->top - slot));
    kel_top_increment(state);
}

// Arguments begin at base, which becomes native_base while the native runs. The closure's captured
// values are pushed above the arguments. The native returns how many values it left on top, and
// the first of them is returned: 2 results with top at slot 30 give slot 28.
KelValue *kel_native_run(KelState *state, KelFunction *closure, KelValue *base) {
    KelValue *saved_base = state->native_base;
    state->native_base = base;
    int captured = closure->captured_count;
    kel_stack_room_ensure(state, captured + KEL_NATIVE_MIN_STACK);
    const KelValue *values = kel_function_captured(closure);
    for (int i = 0; i < captured; ++i) *state->top++ = values[i];
    int results = closure->native(state);
    state->native_base = saved_base;
    return state->top - results;
}

// With a result_count of -1 every result is kept. Otherwise exactly result_count values are left
// from the callee slot on. With three results and a count of 1, only the first stays and top is
// the callee slot plus one. With a count of 4, one nil is pushed after the three.
void kel_function_invoke(KelState *state, KelValue *function, int result_count) {
    if (function->type != KEL_TYPE_FUNCTION) {
        // The value's "function" method is called with the value as its first argument.
        KelFunction *method = kel_tag_method(state, kel_value_tag(function), KEL_EVENT_FUNCTION);
        if (!method) kel_operand_error(state, function, "call");
        // The gap moves the value and its arguments up one slot, so the value becomes the method's
        // first argument and the method takes the callee slot.
        kel_slot_insert_gap(state, function);
        function->type = KEL_TYPE_FUNCTION;
        function->function = method;
    }
    KelCallDepth depth(state);
    KelFunction *closure = function->function;
    KelCallRecord call = {closure, nullptr, 0, 0, 0};
    // Until the results are copied, the slot is a mark holding the address of this stack frame's
    // call record; the first result or a lowered top then replaces it.
    function->type = KEL_TYPE_MARK;
    function->call = &call;
    KelHook hook = state->call_hook;
    if (hook) kel_hook_function_call(state, function, hook, "call");
    KelValue *first = closure->is_native ? kel_native_run(state, closure, function + 1)
                                         : kel_script_run(state, closure, function + 1);
    if (hook) kel_hook_function_call(state, function, hook, "return");
    KelValue *to = function;
    if (result_count == -1) {
        while (first < state->top) *to++ = *first++;
        state->top = to;
    } else {
        int moved = 0;
        for (; moved < result_count && first < state->top; ++moved) *to++ = *first++;
        state->top = to;
        for (; moved < result_count; ++moved) kel_nil_value_push(state);
    }
    kel_gc_maybe_run(state);
}

// The function goes beneath the top k values, which become its arguments. With k of 2 the gap
// opens at top-2 and both arguments move up one slot.
void kel_call_insert(KelState *state, KelFunction *function, int k, int result_count) {
    KelValue *slot = state->top - k;
    kel_slot_insert_gap(state, slot);
    slot->type = KEL_TYPE_FUNCTION;
    slot->function = function;
    kel_function_invoke(state, slot, result_count);
}

// The hook sees an empty frame at the current top, with room for the minimum free slots. While it
// runs, hooks_allowed is 0, so nothing it does fires another hook. Restoring top afterwards drops
// whatever the hook left on the stack.
void kel_hook_run(KelState *state, KelDebugInfo *info, KelHook hook) {
    KelValue *saved_base = state->native_base;
    KelValue *saved_top = state->top;
    state->native_base = state->top;
    kel_stack_room_ensure(state, KEL_NATIVE_MIN_STACK);
    state->hooks_allowed = 0;
    hook(state, info);
    state->hooks_allowed = 1;
    state->top = saved_top;
    state->native_base = saved_base;
}

static void hook_call(KelState *state, KelValue *function, KelHook hook, const char *event,
                      int line) {
    // Zero-initialised, so fields this event does not set read as zero or null.
    KelDebugInfo info = {};
    info.event = event;
    info.current_line = line;
    info.function = function;
    kel_hook_run(state, &info, hook);
}

void kel_hook_function_call(KelState *state, KelValue *function, KelHook hook, const char *event) {
    if (!state->hooks_allowed) return;
    // Before its code starts and after it ends, the function has no current instruction.
    function->call->pc = nullptr;
    // Call and return events carry line -1.
    hook_call(state, function, hook, event, -1);
}

// The running script keeps its instruction pointer: the hook may ask for its line and locals,
// and the interpreter reads it again at the next instruction.
void kel_hook_line_call(KelState *state, KelValue *function, int line, KelHook hook) {
    if (!state->hooks_allowed) return;
    hook_call(state, function, hook, "line", line);
}
