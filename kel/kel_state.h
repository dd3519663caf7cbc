// The state record and its value stack: opening, closing, stack checks and pushes.
#pragma once

#include "kel/kel_memory.h"
#include "kel/kel_object.h"

#include <assert.h>

// One chained hash table of interned strings or userdata boxes.
struct KelInternTable {
    uint32_t bucket_count; // a power of two
    uint32_t entry_count;
    KelString **buckets;
};

// One protected run, innermost first; an error unwinds to the innermost one.
struct KelErrorJump {
    KelValue *native_base;
    KelValue *top;
    int hooks_allowed;
    KelErrorJump *enclosing;
    int status;
};

enum { KEL_EVENT_COUNT = 15 };

struct KelTagEntry {
    KelFunction *methods[KEL_EVENT_COUNT];
    KelUserdataBox *pending; // unreachable boxes of this tag waiting for their "gc" method
};

// Reference statuses; a free entry holds the index of the next free one (-1 ends the list).
enum { KEL_REF_LOCKED = -4, KEL_REF_COLLECTED = -3, KEL_REF_HELD = -2 };

struct KelRefEntry {
    KelValue value;
    int32_t status;
};

struct KelState {
    KelValue *top;
    KelValue *stack;
    KelValue *last; // last usable slot; 40 slots higher while an overflow is reported
    int size;       // slots, not counting the slack
    KelValue *native_base;
    KelErrorJump *error_jump;
    char *buffer;
    size_t buffer_size;
    KelSpareBlocks spare; // freed record blocks kept for reuse, not counted in bytes_in_use
    KelFunctionDef *prototypes;
    KelFunction *closures;
    KelTable *tables;
    KelInternTable strings;
    KelInternTable userdata;
    KelTable *globals;
    KelTagEntry *tag_methods;
    int last_tag;
    // Boxes whose "gc" method ran: a method may have stored its box, so each is freed only by a
    // later collection that finds it unreachable, without its method again.
    KelUserdataBox *finalised;
    KelRefEntry *references;
    int reference_count;
    int free_reference;
    size_t gc_threshold;
    size_t bytes_in_use;
    KelHook call_hook;
    KelHook line_hook;
    int hooks_allowed;
    int collecting; // a collection is running: another one must not start
    int call_depth; // calls nested on the native stack
    int call_limit; // KEL_CALL_DEPTH_MAX, or more by the slack while an overflow is reported
};

// Slots above the stack size, for reporting a stack overflow.
enum { KEL_STACK_SLACK = 40 };

// Every call nests on the native stack (about 250 bytes a call, 1 KB with sanitizers), whatever
// the value stack's size: deeper calls raise "stack overflow" before the native stack runs out,
// with a few more calls for the report.
enum { KEL_CALL_DEPTH_MAX = 1000, KEL_CALL_DEPTH_SLACK = 20 };

void kel_stack_init(KelState *state, int slots);
void kel_stack_room_ensure(KelState *state, int n);
void kel_top_fill(KelState *state, KelValue *base, int n);
void kel_stack_limit_reset(KelState *state);
// Counts one more nested call, raising "stack overflow" (or, while reporting one, aborting with
// KEL_STATUS_HANDLER) when there are too many.
void kel_call_depth_enter(KelState *state);

// Debug builds check that the top stays within the stack's usable slots.
inline void kel_top_check([[maybe_unused]] const KelState *state) {
    assert(state->top >= state->stack && state->top <= state->last + 1);
}

// Advances the top over a value just stored there.
inline void kel_top_increment(KelState *state) {
    if (state->top == state->last) kel_stack_room_ensure(state, 1);
    ++state->top;
    kel_top_check(state);
}

inline void kel_value_push(KelState *state, const KelValue &v) {
    assert(state->top >= state->stack && state->top <= state->last);
    *state->top = v;
    kel_top_increment(state);
}

// Takes the n topmost values off the stack.
inline void kel_top_drop(KelState *state, int n) {
    assert(n >= 0 && state->top - state->stack >= n);
    state->top -= n;
}

// The slot a stack index names, counted from the native base (positive) or the top (negative);
// whether it exists is the caller's concern.
inline KelValue *kel_index_slot(KelState *state, int index) {
    return index > 0 ? state->native_base + (index - 1) : state->top + index;
}

inline void kel_nil_value_push(KelState *state) {
    kel_value_push(state, kel_nil_value);
}

inline void kel_string_value_push(KelState *state, KelString *s) {
    KelValue v;
    v.type = KEL_TYPE_STRING;
    v.string = s;
    kel_value_push(state, v);
}

int kel_error_message_default(KelState *state);
