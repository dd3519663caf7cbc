/*
 * Allocates, accounts for and frees prototypes and closures, and finds the names of active locals.
 * Each new prototype and closure goes at the head of a state list that the collector sweeps. A
 * closure is charged to bytes_in_use when it is made. A prototype is charged only when
 * kel_function_def_finish sets its code length, and the same sum is credited back when it is
 * freed.
 */
#include "kel/kel_func.h"

#include <string.h>

#include "kel/kel_memory.h"
#include "kel/kel_state.h"

KelFunctionDef *kel_function_def_new(KelState *state) {
    auto *proto =
        static_cast<KelFunctionDef *>(kel_memory_resize(state, nullptr, sizeof(KelFunctionDef)));
    // Zeroed, so every count starts at 0 until the builder fills the arrays.
    memset(proto, 0, sizeof *proto);
    proto->next = state->prototypes;
    state->prototypes = proto;
    return proto;
}

size_t kel_function_def_bytes(const KelFunctionDef *proto) {
    // kel_function_def_finish charges this sum and kel_function_def_free credits it, so the counts
    // must not change between the two calls.
    return sizeof(KelFunctionDef) + sizeof(KelString *) * proto->string_count +
           sizeof(double) * proto->number_count + sizeof(KelFunctionDef *) * proto->nested_count +
           sizeof(uint32_t) * proto->code_length + sizeof(KelLocalInfo) * proto->local_count +
           sizeof(int32_t) * proto->line_count;
}

void kel_function_def_finish(KelState *state, KelFunctionDef *proto, int code_length) {
    proto->code_length = code_length;
    state->bytes_in_use += kel_function_def_bytes(proto);
}

void kel_function_def_free(KelState *state, KelFunctionDef *proto) {
    // A prototype abandoned before it was finished was never charged.
    if (proto->code_length > 0) state->bytes_in_use -= kel_function_def_bytes(proto);
    kel_memory_resize(state, proto->code, 0);
    kel_memory_resize(state, proto->locals, 0);
    kel_memory_resize(state, proto->strings, 0);
    kel_memory_resize(state, proto->numbers, 0);
    kel_memory_resize(state, proto->nested, 0);
    kel_memory_resize(state, proto->lines, 0);
    kel_memory_resize(state, proto, 0);
}

KelFunction *kel_function_new(KelState *state, int captured_count) {
    auto *closure = static_cast<KelFunction *>(
        kel_memory_resize(state, nullptr, kel_function_charge(captured_count)));
    closure->def = nullptr;
    closure->is_native = 0;
    closure->captured_count = static_cast<uint16_t>(captured_count);
    // A mark equal to the closure itself is what the collector reads as not reached.
    closure->mark = closure;
    closure->next = state->closures;
    state->closures = closure;
    state->bytes_in_use += kel_function_charge(captured_count);
    return closure;
}

void kel_function_free(KelState *state, KelFunction *closure) {
    state->bytes_in_use -= kel_function_charge(closure->captured_count);
    kel_memory_resize(state, closure, 0);
}

KelFunction *kel_function_push_new(KelState *state, int captured_count) {
    KelFunction *closure = kel_function_new(state, captured_count);
    // Example with 2 captured values: the values at top-2 and top-1 become captured[0] and
    // captured[1], and the closure is pushed into the slot top-2 held.
    kel_top_drop(state, captured_count);
    memcpy(kel_function_captured(closure), state->top,
           sizeof(KelValue) * static_cast<size_t>(captured_count));
    KelValue v;
    v.type = KEL_TYPE_FUNCTION;
    v.function = closure;
    kel_value_push(state, v);
    return closure;
}

void kel_native_function_push(KelState *state, KelNativeFunction function, int captured_count) {
    KelFunction *closure = kel_function_push_new(state, captured_count);
    closure->native = function;
    closure->is_native = 1;
}

void kel_script_function_push(KelState *state, KelFunctionDef *proto, int captured_count) {
    KelFunction *closure = kel_function_push_new(state, captured_count);
    closure->def = proto;
    closure->is_native = 0;
}

const char *kel_active_local_name(const KelFunctionDef *proto, int n, int instruction) {
    // Counts, from 1, the locals whose range [start, end) holds the instruction, and stops at the
    // first local that starts after it. Example: a [0,10), b [2,5) and c [6,9) at instruction 7
    // give a for n=1, c for n=2 and NULL for n=3 or n<1.
    for (int i = 0; i < proto->local_count && proto->locals[i].start <= instruction; ++i) {
        if (proto->locals[i].end > instruction && --n == 0) {
            return kel_string_text(proto->locals[i].name);
        }
    }
    return nullptr;
}
