/*
 * Implements value equality, number and text conversion, indexing, global access, arithmetic and
 * comparison fallbacks, and concatenation. Each operation tries the built-in behaviour first and
 * otherwise falls back to a tag method found through kel_tag_method. A method is called by writing
 * the function and its arguments at the stack top and invoking it for a fixed number of results.
 * Operands are copied to locals before those slots are written, since they may lie in the part of
 * the stack being overwritten.
 */
#include "kel/kel_value.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <charconv>

#include "kel/kel_call.h"
#include "kel/kel_debug.h"
#include "kel/kel_memory.h"
#include "kel/kel_state.h"
#include "kel/kel_string.h"
#include "kel/kel_table.h"
#include "kel/kel_tag.h"

// Joined texts must stay below this length.
constexpr size_t KEL_JOIN_LIMIT = 0xFFFFFFFE;

// Nil equals nil and numbers compare by value. Every other type compares its pointer, so two
// values are equal only as the same record.
int kel_value_equal_raw(const KelValue *a, const KelValue *b) {
    if (a->type != b->type) return 0;
    switch (a->type) {
    case KEL_TYPE_NIL: return 1;
    case KEL_TYPE_NUMBER: return a->number == b->number;
    default: return a->string == b->string;
    }
}

// The end of the decimal numeral at the start of text, or NULL. The standard conversion alone
// would also take hexadecimal numerals, infinities and NaN.
static const char *numeral_end(const char *text) {
    // Scans an optional sign, digits with an optional fraction, and an exponent only if digits
    // follow it. For "0x10" it stops at 'x', and for "1e" it stops at 'e'.
    auto is_digit = [](char c) { return isdigit(static_cast<unsigned char>(c)) != 0; };
    const char *p = text;
    while (isspace(static_cast<unsigned char>(*p))) ++p;
    if (*p == '+' || *p == '-') ++p;
    bool digits = false;
    for (; is_digit(*p); ++p) digits = true;
    if (*p == '.') {
        for (++p; is_digit(*p); ++p) digits = true;
    }
    if (!digits) return nullptr;
    if (*p == 'e' || *p == 'E') {
        const char *e = p + 1;
        if (*e == '+' || *e == '-') ++e;
        if (is_digit(*e)) {
            while (is_digit(*e)) ++e;
            p = e;
        }
    }
    return p;
}

// strtod must stop exactly where the decimal scan stopped. "0x10" fails because strtod reads past
// the 'x', and "inf" fails because the scan finds no digits. Only trailing spaces may follow the
// numeral.
int kel_text_to_number(const char *text, double *out) {
    const char *expected = numeral_end(text);
    if (!expected) return 0;
    char *end;
    double number = strtod(text, &end);
    if (end != expected) return 0;
    while (isspace(static_cast<unsigned char>(*end))) ++end;
    if (*end != '\0') return 0;
    *out = number;
    return 1;
}

// Answers 1 for any non-string, numbers included, 2 for a string that is not a numeral, and 0
// after converting in place.
int kel_value_numeric_convert(KelValue *slot) {
    if (slot->type != KEL_TYPE_STRING) return 1;
    double number;
    if (!kel_text_to_number(kel_string_text(slot->string), &number)) return 2;
    slot->type = KEL_TYPE_NUMBER;
    slot->number = number;
    return 0;
}

// No zero byte is written; the answer is the length, at most KEL_NUMBER_TEXT_SIZE.
size_t kel_number_text(double number, char *text) {
    // The same text as printf's "%.16g" in the C locale, without the cost of the format.
    return static_cast<size_t>(
        std::to_chars(text, text + KEL_NUMBER_TEXT_SIZE, number, std::chars_format::general, 16)
            .ptr -
        text);
}

// Answers 1 and leaves the value untouched unless it is a number.
int kel_value_text_convert(KelState *state, KelValue *slot) {
    if (slot->type != KEL_TYPE_NUMBER) return 1;
    char text[KEL_NUMBER_TEXT_SIZE];
    slot->string = kel_string_intern(state, text, kel_number_text(slot->number, text));
    slot->type = KEL_TYPE_STRING;
    return 0;
}

static KelValue function_value(KelFunction *function) {
    KelValue v;
    v.type = KEL_TYPE_FUNCTION;
    v.function = function;
    return v;
}

// The key is on the stack top. A table with the default table tag, or with no gettable method, is
// read raw, and a nil result then tries the index method. Any other value needs a gettable method
// or raises an error. The result is written to the key's slot.
const KelValue *kel_value_index(KelState *state, const KelValue *object) {
    KelValue *key = state->top - 1;
    int tag = kel_value_tag(object);
    KelFunction *method = kel_tag_method(state, tag, KEL_EVENT_GETTABLE);
    // For the default table tag, any gettable method is never consulted.
    if (object->type == KEL_TYPE_TABLE && (tag == KEL_TYPE_TABLE || !method)) {
        const KelValue *found = kel_table_find(state, object->table, key);
        if (!kel_value_is_nil(found)) return found;
        method = kel_tag_method(state, tag, KEL_EVENT_INDEX);
        if (!method) return found;
    } else if (!method) {
        kel_operand_error(state, object, "index");
    }
    // method(object, key), its result in the key's slot.
    KelValue o = *object, k = *key;
    kel_stack_room_ensure(state, 2);
    key[0] = function_value(method);
    key[1] = o;
    key[2] = k;
    state->top = key + 3;
    kel_function_invoke(state, key, 1);
    return key;
}

// The value to store is on the stack top. Tables that are not covered by a settable method are
// written raw through kel_table_slot, which creates the key if it is absent.
void kel_value_index_store(KelState *state, const KelValue *object, const KelValue *key) {
    int tag = kel_value_tag(object);
    KelFunction *method = kel_tag_method(state, tag, KEL_EVENT_SETTABLE);
    if (object->type == KEL_TYPE_TABLE && (tag == KEL_TYPE_TABLE || !method)) {
        *kel_table_slot(state, object->table, key) = state->top[-1];
        return;
    }
    if (!method) kel_operand_error(state, object, "index");
    KelValue o = *object, k = *key, v = state->top[-1];
    kel_stack_room_ensure(state, 3);
    KelValue *call = state->top;
    call[0] = function_value(method);
    call[1] = o;
    call[2] = k;
    call[3] = v;
    state->top += 4;
    kel_function_invoke(state, call, 0);
}

// The getglobal method is chosen by the tag of the current value, so a missing global uses the nil
// tag's method. It is called as method(name, value).
const KelValue *kel_global_load(KelState *state, KelString *name) {
    const KelValue *value = kel_table_find_string(state->globals, name);
    KelFunction *method = kel_tag_method(state, kel_value_tag(value), KEL_EVENT_GETGLOBAL);
    if (!method) return value;
    KelValue v = *value;
    kel_stack_room_ensure(state, 3);
    KelValue *call = state->top;
    call[0] = function_value(method);
    call[1].type = KEL_TYPE_STRING;
    call[1].string = name;
    call[2] = v;
    state->top += 3;
    kel_function_invoke(state, call, 1);
    // The result is left just above the top, for the caller to take.
    kel_top_drop(state, 1);
    return call;
}

// Without a method, an existing slot is overwritten in place, and only a missing key goes through
// kel_table_slot. With a method, the call is method(name, old value, new value).
void kel_global_store(KelState *state, KelString *name) {
    const KelValue *old = kel_table_find_string(state->globals, name);
    KelFunction *method = kel_tag_method(state, kel_value_tag(old), KEL_EVENT_SETGLOBAL);
    if (!method) {
        KelValue key;
        key.type = KEL_TYPE_STRING;
        key.string = name;
        // kel_table_find_string answers the shared kel_nil_value when the name is absent.
        KelValue *slot = old == &kel_nil_value ? kel_table_slot(state, state->globals, &key)
                                               : const_cast<KelValue *>(old);
        *slot = state->top[-1];
        return;
    }
    KelValue o = *old, v = state->top[-1];
    kel_stack_room_ensure(state, 4);
    KelValue *call = state->top;
    call[0] = function_value(method);
    call[1].type = KEL_TYPE_STRING;
    call[1].string = name;
    call[2] = o;
    call[3] = v;
    state->top += 4;
    kel_function_invoke(state, call, 0);
}

// Looks for a method on the first operand's tag, then on the second's, and last on the userdata
// tag. It is called with the two operands below top and the event name as a third argument, for
// one result. The answer is 0 if no method was found and nothing was pushed.
int kel_binary_method_call(KelState *state, KelValue *top, int event) {
    state->top = top;
    KelFunction *method = kel_tag_method(state, kel_value_tag(top - 2), event);
    if (!method) method = kel_tag_method(state, kel_value_tag(top - 1), event);
    if (!method) method = kel_tag_method(state, KEL_TYPE_USERDATA, event);
    if (!method) return 0;
    kel_string_value_push(state, kel_string_intern_c(state, kel_event_names[event]));
    kel_call_insert(state, method, 3, 1);
    return 1;
}

void kel_arith_fallback(KelState *state, KelValue *top, int event) {
    if (!kel_binary_method_call(state, top, event)) {
        // The message names the first operand unless it is already a number.
        kel_operand_pair_error(state, top - 2, KEL_TYPE_NUMBER, "perform arithmetic on");
    }
}

// strcoll stops at the first zero byte, so comparison goes segment by segment. For "a\0b" against
// "a\0c", the first segments tie at length 1, both skip two bytes, and "b" is compared with "c".
// Each text must end in a zero byte after its length.
int kel_text_order(const KelString *a, const KelString *b) {
    const char *l = kel_string_text(a);
    size_t ll = a->length;
    const char *r = kel_string_text(b);
    size_t lr = b->length;
    for (;;) {
        int order = strcoll(l, r);
        if (order != 0) return order;
        // Equal up to a zero byte: compare what follows it.
        size_t segment = strlen(l);
        // Text a ended at this zero; it is equal if b ends too, and otherwise it is the shorter
        // one.
        if (segment == ll) return segment == lr ? 0 : -1;
        if (segment == lr) return 1;
        ++segment;
        l += segment;
        ll -= segment;
        r += segment;
        lr -= segment;
    }
}

// Numbers and strings compare directly; any other pair goes to the lt method, whose non-nil result
// means less. The stack is left at scratch_top.
int kel_value_less(KelState *state, const KelValue *a, const KelValue *b, KelValue *scratch_top) {
    if (a->type == KEL_TYPE_NUMBER && b->type == KEL_TYPE_NUMBER) return a->number < b->number;
    if (a->type == KEL_TYPE_STRING && b->type == KEL_TYPE_STRING) {
        return kel_text_order(a->string, b->string) < 0;
    }
    // Copied first, as a or b may lie in the scratch slots.
    KelValue first = *a, second = *b;
    state->top = scratch_top;
    kel_stack_room_ensure(state, 2);
    scratch_top[0] = first;
    scratch_top[1] = second;
    if (!kel_binary_method_call(state, scratch_top + 2, KEL_EVENT_LT)) {
        kel_comparison_error(state, &first, &second);
    }
    state->top = scratch_top;
    return !kel_value_is_nil(scratch_top);
}

// Numbers among the pieces are written as their text in place: a key made as 'k' .. i then
// costs no interned record for the text of i.
static bool text_like(const KelValue *v) {
    return v->type == KEL_TYPE_STRING || v->type == KEL_TYPE_NUMBER;
}

static size_t text_length(const KelValue *v) {
    if (v->type == KEL_TYPE_STRING) return v->string->length;
    char text[KEL_NUMBER_TEXT_SIZE];
    return kel_number_text(v->number, text);
}

// The destination must hold the total that text_length gave for the same values.
static void texts_copy(const KelValue *first, const KelValue *end, char *to) {
    for (const KelValue *v = first; v < end; ++v) {
        if (v->type == KEL_TYPE_NUMBER) {
            char text[KEL_NUMBER_TEXT_SIZE];
            size_t length = kel_number_text(v->number, text);
            memcpy(to, text, length);
            to += length;
        } else {
            memcpy(to, kel_string_text(v->string), v->string->length);
            to += v->string->length;
        }
    }
}

// A short text is built in the scratch buffer, so that one already interned costs no record; a
// long one in its own record, which saves a second copy and keeps the buffer from following it.
static KelString *texts_join(KelState *state, const KelValue *first, const KelValue *end,
                             size_t total) {
    // KEL_BUFFER_KEEP is the threshold between the two ways of building.
    if (total <= KEL_BUFFER_KEEP) {
        char *buffer = kel_buffer_reserve(state, total);
        texts_copy(first, end, buffer);
        return kel_string_intern(state, buffer, total);
    }
    KelString *joined = kel_string_unfinished_new(state, total);
    texts_copy(first, end, kel_string_bytes(joined));
    return kel_string_finish(state, joined);
}

// Joins the count values ending at top, from the right. A run of texts and numbers becomes one
// string in a single pass; any other pair goes to the concat method. For "a", 1, "b", the run
// takes all three values (total 3), giving "a1b" in the lowest slot, after which count is 1 and
// top has moved down by 2.
void kel_stack_texts_join(KelState *state, int count, KelValue *top) {
    state->top = top;
    while (count > 1) {
        KelValue *first = top - 2, *second = top - 1;
        int taken = 2;
        if (!text_like(first) || !text_like(second)) {
            // The method sees a number on the left as its text.
            kel_value_text_convert(state, first);
            // The method's single result replaces the two operands, which is why taken stays 2.
            if (!kel_binary_method_call(state, top, KEL_EVENT_CONCAT)) {
                kel_operand_pair_error(state, first, KEL_TYPE_STRING, "concat");
            }
        } else if (second->type == KEL_TYPE_NUMBER || second->string->length > 0) {
            size_t total = text_length(second);
            // Extends the run leftwards while the values are text-like. Lengths are summed as they
            // go, and the limit is checked after each addition.
            for (taken = 1; taken < count && text_like(top - taken - 1); ++taken) {
                total += text_length(top - taken - 1);
                if (total >= KEL_JOIN_LIMIT) kel_error_raise(state, "string size overflow");
            }
            top[-taken].string = texts_join(state, top - taken, top, total);
            top[-taken].type = KEL_TYPE_STRING;
        } else {
            // x .. '' is the text of x.
            kel_value_text_convert(state, first);
        }
        // taken values became one, so the count and the top each drop by taken - 1.
        count -= taken - 1;
        top -= taken - 1;
        state->top = top;
    }
}
