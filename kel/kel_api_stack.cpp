// The native interface: the stack, reads and pushes.
#include "kel/kel.h"

#include <string.h>

#include "kel/kel_call.h"
#include "kel/kel_func.h"
#include "kel/kel_state.h"
#include "kel/kel_string.h"
#include "kel/kel_tag.h"
#include "kel/kel_value.h"

// The value an index names, or NULL when a positive index is at or above the top.
static KelValue *index_value(KelState *state, int index) {
    // Only a positive index is checked against the top, so with three values pushed, 3 resolves
    // and 4 gives NULL. Negative indices are not bounds-checked here.
    KelValue *slot = kel_index_slot(state, index);
    if (index > 0 && slot >= state->top) return nullptr;
    return slot;
}

// Counts the slots from the native base: with two arguments and one push, it answers 3.
int kel_top_get(KelState *state) {
    return static_cast<int>(state->top - state->native_base);
}

void kel_top_set(KelState *state, int index) {
    // A non-negative index sets an absolute height from the native base. A negative one moves the
    // top relative to itself: -1 keeps it, -2 drops one value and -3 drops two.
    if (index >= 0) {
        kel_top_fill(state, state->native_base, index);
    } else {
        state->top += index + 1;
    }
}

// The free slots left between the top and the stack's last slot.
int kel_stack_space_get(KelState *state) {
    return static_cast<int>(state->last - state->top);
}

void kel_value_push_index(KelState *state, int index) {
    // No NULL check: the index must name an existing slot.
    kel_value_push(state, *kel_index_slot(state, index));
}

void kel_value_remove(KelState *state, int index) {
    // Shifts every value above the slot down by one and then drops the top: with a b c, removing 1
    // leaves b c.
    KelValue *slot = kel_index_slot(state, index);
    memmove(slot, slot + 1, sizeof(KelValue) * static_cast<size_t>(state->top - slot - 1));
    kel_top_drop(state, 1);
}

void kel_value_insert(KelState *state, int index) {
    // The top value moves into the slot and the values from the slot up shift by one, so the count
    // is unchanged: with a b c, inserting at 1 gives c a b.
    KelValue *slot = kel_index_slot(state, index);
    KelValue moved = state->top[-1];
    memmove(slot + 1, slot, sizeof(KelValue) * static_cast<size_t>(state->top - 1 - slot));
    *slot = moved;
}

int kel_type_get(KelState *state, int index) {
    const KelValue *v = index_value(state, index);
    return v ? v->type : KEL_TYPE_NONE;
}

const char *kel_type_name(KelState *, int type) {
    // The names are indexed by type code 0 to 5; KEL_TYPE_NONE and any other code answer "no
    // value".
    static const char *const names[] = {"userdata", "nil", "number", "string", "table", "function"};
    return type >= KEL_TYPE_USERDATA && type <= KEL_TYPE_FUNCTION ? names[type] : "no value";
}

int kel_native_test(KelState *state, int index) {
    const KelValue *v = index_value(state, index);
    return v && v->type == KEL_TYPE_FUNCTION && v->function->is_native;
}

int kel_number_test(KelState *state, int index) {
    KelValue *v = index_value(state, index);
    // kel_value_numeric_convert answers 0 on success, so a value that converts also counts as a
    // number.
    return v && (v->type == KEL_TYPE_NUMBER || kel_value_numeric_convert(v) == 0);
}

int kel_string_test(KelState *state, int index) {
    const KelValue *v = index_value(state, index);
    // Numbers count because kel_string_get turns them into text.
    return v && (v->type == KEL_TYPE_STRING || v->type == KEL_TYPE_NUMBER);
}

int kel_tag_get(KelState *state, int index) {
    const KelValue *v = index_value(state, index);
    // A missing value answers -2, apart from -1, which kel_userdata_push accepts as a tag.
    return v ? kel_value_tag(v) : -2;
}

int kel_equal_raw(KelState *state, int index1, int index2) {
    const KelValue *a = index_value(state, index1);
    const KelValue *b = index_value(state, index2);
    return a && b && kel_value_equal_raw(a, b);
}

int kel_less_test(KelState *state, int index1, int index2) {
    const KelValue *a = index_value(state, index1);
    const KelValue *b = index_value(state, index2);
    return a && b && kel_value_less(state, a, b, state->top);
}

double kel_number_get(KelState *state, int index) {
    KelValue *v = index_value(state, index);
    // Answers 0 for a missing or unconvertible value; a real 0 looks the same, so use
    // kel_number_test to tell them apart.
    if (!v || (v->type != KEL_TYPE_NUMBER && kel_value_numeric_convert(v) != 0)) return 0;
    return v->number;
}

// The string in the slot, turning a number into its text first; NULL for other values.
static KelString *slot_string(KelState *state, int index) {
    KelValue *v = index_value(state, index);
    if (!v) return nullptr;
    // The conversion works on the stack slot itself: after a number is read as text, the slot
    // holds a string.
    kel_value_text_convert(state, v);
    return v->type == KEL_TYPE_STRING ? v->string : nullptr;
}

const char *kel_string_get(KelState *state, int index) {
    KelString *s = slot_string(state, index);
    return s ? kel_string_text(s) : nullptr;
}

size_t kel_string_length_get(KelState *state, int index) {
    KelString *s = slot_string(state, index);
    // Answers 0 both for a missing or non-text value and for an empty string.
    return s ? s->length : 0;
}

KelNativeFunction kel_native_get(KelState *state, int index) {
    return kel_native_test(state, index) ? index_value(state, index)->function->native : nullptr;
}

void *kel_userdata_get(KelState *state, int index) {
    const KelValue *v = index_value(state, index);
    return v && v->type == KEL_TYPE_USERDATA ? v->box->pointer : nullptr;
}

const void *kel_pointer_get(KelState *state, int index) {
    const KelValue *v = index_value(state, index);
    if (!v) return nullptr;
    // Only tables and functions give an identity pointer; strings, numbers, nil and userdata
    // answer NULL.
    if (v->type == KEL_TYPE_TABLE) return v->table;
    if (v->type == KEL_TYPE_FUNCTION) return v->function;
    return nullptr;
}

void kel_nil_push(KelState *state) {
    kel_nil_value_push(state);
}

void kel_number_push(KelState *state, double number) {
    KelValue v;
    v.type = KEL_TYPE_NUMBER;
    v.number = number;
    kel_value_push(state, v);
}

void kel_string_push_length(KelState *state, const char *bytes, size_t length) {
    kel_string_value_push(state, kel_string_intern(state, bytes, length));
}

void kel_string_push(KelState *state, const char *text) {
    // A NULL text pushes nil instead of a string.
    if (!text) {
        kel_nil_value_push(state);
        return;
    }
    kel_string_value_push(state, kel_string_intern_c(state, text));
}

void kel_native_push(KelState *state, KelNativeFunction function, int captured_count) {
    kel_native_function_push(state, function, captured_count);
}

static void box_push(KelState *state, KelUserdataBox *box) {
    KelValue v;
    v.type = KEL_TYPE_USERDATA;
    v.box = box;
    kel_value_push(state, v);
}

void kel_userdata_push(KelState *state, void *pointer, int tag) {
    // Tags 0 and -1 are allowed; any other tag must be above the built-in codes and at most
    // last_tag. With last_tag 8, tags 6 to 8 pass, while 5 and 9 raise an error.
    if (tag != 0 && tag != -1 && (tag <= KEL_TYPE_FUNCTION || tag > state->last_tag)) {
        kel_error_format(state, "invalid tag for a userdata (%d)", tag);
    }
    box_push(state, kel_userdata_box_intern(state, pointer, tag));
}

void *kel_userdata_new(KelState *state, size_t size) {
    // A size of 0 is raised to 1 so the box still gets storage; the new userdata is left on top.
    KelUserdataBox *box = kel_userdata_box_new(state, size == 0 ? 1 : size, nullptr);
    box_push(state, box);
    return box->pointer;
}
