// The native interface: tables, globals, references, calls, the collector and hooks.
#include "kel/kel.h"

#include "kel/kel_call.h"
#include "kel/kel_gc.h"
#include "kel/kel_memory.h"
#include "kel/kel_state.h"
#include "kel/kel_string.h"
#include "kel/kel_table.h"
#include "kel/kel_value.h"

// Thresholds of more kilobytes than this never trigger a collection.
constexpr size_t KEL_THRESHOLD_KB_MAX = 0x3FFFFF;
// KEL_THRESHOLD_KB_MAX << 10 is 0xFFFFFC00, so every allowed request stays below this byte count,
// and larger requests are set to it.
constexpr size_t KEL_THRESHOLD_NEVER = 0xFFFFFFFF;

static KelTable *index_table(KelState *state, int index) {
    // The slot's table member is read without a type check, so the index must name a table.
    return kel_index_slot(state, index)->table;
}

static void table_push(KelState *state, KelTable *table) {
    KelValue v;
    v.type = KEL_TYPE_TABLE;
    v.table = table;
    kel_value_push(state, v);
}

void kel_table_new(KelState *state) {
    table_push(state, kel_table_create(state, 0));
}

void kel_table_get(KelState *state, int index) {
    // The key on top is replaced by the value, so the stack height does not change.
    const KelValue *v = kel_value_index(state, kel_index_slot(state, index));
    state->top[-1] = *v;
}

void kel_table_get_raw(KelState *state, int index) {
    // Like kel_table_get, but the key is looked up directly in the table through kel_table_find.
    state->top[-1] = *kel_table_find(state, index_table(state, index), state->top - 1);
}

void kel_table_get_int_raw(KelState *state, int index, int n) {
    // The key n is given as an argument, so nothing is popped and the stack grows by one.
    kel_value_push(state, *kel_table_find_number(index_table(state, index), n));
}

void kel_table_set(KelState *state, int index) {
    // The key is at -2 and the value at -1; both are popped after the store.
    kel_value_index_store(state, kel_index_slot(state, index), state->top - 2);
    kel_top_drop(state, 2);
}

// The table slot for the key at -2 is written with the value at -1, and then both are popped.
void kel_table_set_raw(KelState *state, int index) {
    *kel_table_slot(state, index_table(state, index), state->top - 2) = state->top[-1];
    kel_top_drop(state, 2);
}

void kel_table_set_int_raw(KelState *state, int index, int n) {
    *kel_table_slot_int(state, index_table(state, index), n) = state->top[-1];
    // Only the value is popped, since the key n is an argument.
    kel_top_drop(state, 1);
}

int kel_table_next(KelState *state, int index) {
    // Replaces the key on top with the next key and pushes its value, a net growth of one. At the
    // end it pops the key and answers 0, so a finished loop leaves the stack as it was before the
    // first key was pushed.
    KelTableEntry *node = kel_table_next_node(state, index_table(state, index), state->top - 1);
    if (!node) {
        kel_top_drop(state, 1);
        return 0;
    }
    state->top[-1] = node->key;
    kel_value_push(state, node->value);
    return 1;
}

int kel_table_count_get(KelState *state, int index) {
    return kel_table_list_size(state, index_table(state, index));
}

void kel_global_get(KelState *state, const char *name) {
    // The name is interned and the global's value is pushed.
    kel_value_push(state, *kel_global_load(state, kel_string_intern_c(state, name)));
}

void kel_global_set(KelState *state, const char *name) {
    // Stores the top value under the name, then pops it.
    kel_global_store(state, kel_string_intern_c(state, name));
    kel_top_drop(state, 1);
}

void kel_globals_push(KelState *state) {
    table_push(state, state->globals);
}

void kel_globals_replace(KelState *state) {
    // The top value's table member is taken without a type check, so the value must be a table.
    state->globals = state->top[-1].table;
    kel_top_drop(state, 1);
}

void kel_values_join(KelState *state, int count) {
    // The join of no values is the empty text.
    if (count == 0) {
        // The join of no values is the empty text.
        kel_string_push_length(state, "", 0);
        return;
    }
    // Joins the top count values as text; the join may allocate, so a collection check follows.
    kel_stack_texts_join(state, count, state->top);
    kel_gc_maybe_run(state);
}

int kel_ref_new(KelState *state, int lock) {
    KelValue *v = state->top - 1;
    // Nil uses no entry: it answers KEL_REF_NIL, and the value is popped on this path as on the
    // others.
    if (kel_value_is_nil(v)) {
        kel_top_drop(state, 1);
        return KEL_REF_NIL;
    }
    int reference = state->free_reference;
    // Free entries form a list linked through their status fields, ending at -1. After freeing 3
    // and then 5, free_reference is 5 and entry 5's status is 3.
    if (reference != -1) {
        state->free_reference = state->references[reference].status;
    } else {
        // The table grows by one entry, up to KEL_INDEX_LIMIT entries before the overflow error.
        // bytes_in_use counts each new entry.
        state->references =
            kel_array_grow(state, state->references, state->reference_count, 1,
                           "reference table overflow", static_cast<int>(KEL_INDEX_LIMIT));
        reference = state->reference_count++;
        state->bytes_in_use += sizeof(KelRefEntry);
    }
    state->references[reference].value = *v;
    // The lock flag chooses between the KEL_REF_LOCKED and KEL_REF_HELD statuses.
    state->references[reference].status = lock ? KEL_REF_LOCKED : KEL_REF_HELD;
    kel_top_drop(state, 1);
    return reference;
}

// An entry that holds a value: locked, held or collected.
static bool reference_in_use(const KelState *state, int reference) {
    // Free entries keep a list link in their status, so only a status at most KEL_REF_HELD counts
    // as in use.
    return reference >= 0 && reference < state->reference_count &&
           state->references[reference].status <= KEL_REF_HELD;
}

int kel_ref_push(KelState *state, int reference) {
    // KEL_REF_NIL always succeeds and pushes nil.
    if (reference == KEL_REF_NIL) {
        kel_nil_value_push(state);
        return 1;
    }
    // A collected entry still counts as in use but has no value, so it answers 0 and pushes
    // nothing.
    if (!reference_in_use(state, reference) ||
        state->references[reference].status == KEL_REF_COLLECTED) {
        return 0;
    }
    kel_value_push(state, state->references[reference].value);
    return 1;
}

int kel_ref_table_find_raw(KelState *state, int reference, int key_index) {
    if (!reference_in_use(state, reference) ||
        state->references[reference].status == KEL_REF_COLLECTED)
        return 0;
    const KelValue &held = state->references[reference].value;
    if (held.type != KEL_TYPE_TABLE) return 0;
    // The key stays where it is; the stack grows only when a non-nil value is found.
    const KelValue *v = kel_table_find(state, held.table, kel_index_slot(state, key_index));
    if (kel_value_is_nil(v)) return 0;
    kel_value_push(state, *v);
    return 1;
}

void kel_ref_free(KelState *state, int reference) {
    // A reference that is out of range or already free would corrupt the free list.
    if (!reference_in_use(state, reference)) return;
    // The freed entry becomes the head of the free list, its status linking to the previous head.
    state->references[reference].status = state->free_reference;
    state->free_reference = reference;
}

void kel_call_unprotected(KelState *state, int argument_count, int result_count) {
    // The function sits just below its arguments: with two arguments it is at top - 3.
    kel_function_invoke(state, state->top - argument_count - 1, result_count);
}

struct ProtectedCall {
    KelValue *function;
    int result_count;
};

static void protected_call(KelState *state, void *data) {
    auto *call = static_cast<ProtectedCall *>(data);
    kel_function_invoke(state, call->function, call->result_count);
}

int kel_call_protected(KelState *state, int argument_count, int result_count) {
    // The function's slot is recorded before the run. On failure the top returns to it, removing
    // the function, its arguments and anything pushed during the failed run.
    ProtectedCall call = {state->top - argument_count - 1, result_count};
    int status = kel_guarded_run(state, protected_call, &call);
    if (status != 0) state->top = call.function;
    return status;
}

size_t kel_gc_threshold_get(KelState *state) {
    // Bytes to kilobytes, truncated: 1500 bytes answers 1.
    return state->gc_threshold >> 10;
}

size_t kel_gc_count_get(KelState *state) {
    return state->bytes_in_use >> 10;
}

void kel_gc_check(KelState *state) {
    kel_gc_maybe_run(state);
}

void kel_gc_threshold_set(KelState *state, size_t kilobytes) {
    // 64 kilobytes becomes 65536 bytes, and 0x400000 becomes KEL_THRESHOLD_NEVER. The check right
    // after means a threshold set below the bytes in use triggers a collection at once.
    state->gc_threshold = kilobytes > KEL_THRESHOLD_KB_MAX ? KEL_THRESHOLD_NEVER : kilobytes << 10;
    kel_gc_maybe_run(state);
}
