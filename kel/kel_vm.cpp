/*
 * Interprets a scripted closure's bytecode with local copies of the stack top and instruction
 * pointer. Entry makes room for max_stack plus KEL_EXTRA_STACK scratch slots and arranges the
 * arguments. The loop then fetches an instruction, publishes the pointer for the debug interface,
 * runs the line hook and dispatches. The local top is copied into state->top before calls that can
 * raise an error, run the collector or call out, and is read back after calls that change the
 * stack. Operand ranges and depths are not checked here; kel_code_verify is what refuses code that
 * breaks them.
 */
#include "kel/kel_vm.h"

#include "kel/kel_call.h"
#include "kel/kel_compiler.h"
#include "kel/kel_debug.h"
#include "kel/kel_func.h"
#include "kel/kel_gc.h"
#include "kel/kel_opcodes.h"
#include "kel/kel_state.h"
#include "kel/kel_string.h"
#include "kel/kel_table.h"
#include "kel/kel_tag.h"
#include "kel/kel_value.h"

// Slots above a prototype's maximum stack size used by the operations' scratch values.
constexpr int KEL_EXTRA_STACK = 8;

// Key "n" is stored even when no values are given, so an empty call gives {n = 0}; two values a, b
// become {1 = a, 2 = b, n = 2} in the slot where a was.
void kel_varargs_table(KelState *state, KelValue *first) {
    KelTable *table = kel_table_create(state, 0);
    int n = 0;
    for (; first + n < state->top; ++n) *kel_table_slot_int(state, table, n + 1) = first[n];
    kel_table_number_store_by_name(state, table, kel_string_intern_c(state, "n"), n);
    state->top = first;
    KelValue v;
    v.type = KEL_TYPE_TABLE;
    v.table = table;
    kel_value_push(state, v);
}

void kel_extra_args_collect(KelState *state, KelValue *base, int fixed_count) {
    // Missing fixed arguments are filled first, so the extra values always start at base +
    // fixed_count; with none left over the table is empty.
    if (state->top - base < fixed_count) kel_top_fill(state, base, fixed_count);
    kel_varargs_table(state, base + fixed_count);
}

void kel_hook_line_check(KelState *state, KelValue *base, KelValue *top, KelHook hook) {
    KelValue *function = base - 1;
    KelCallRecord *call = function->call;
    const KelFunctionDef *proto = call->function->def;
    // pc has already moved past the fetched instruction, so one is subtracted to get its index.
    int instruction = static_cast<int>(*call->pc - proto->code) - 1;
    // Setting last_instruction to 1 at instruction 0 makes the entry count as a backward jump, so
    // the hook fires for the first line; the cached lookup position restarts too.
    if (instruction == 0) {
        call->last_line = 1;
        call->line_position = 0;
        call->last_instruction = 1;
    }
    int line = kel_line_lookup(proto->lines, instruction, call->last_line, &call->line_position);
    // A new line, or a backward jump (the first instruction included).
    if (line != call->last_line || instruction <= call->last_instruction) {
        call->last_line = line;
        // The hook sees the live stack rather than a stale state->top.
        state->top = top;
        kel_hook_line_call(state, function, line, hook);
    }
    call->last_instruction = instruction;
}

// A number, or a string converted in place into one.
static inline bool number_ensure(KelValue *v) {
    // A failed conversion leaves a non-number, and callers then take the tag-method fallback or
    // raise an error.
    return v->type == KEL_TYPE_NUMBER || kel_value_numeric_convert(v) == 0;
}

[[noreturn]] static void run_error(KelState *state, KelValue *top, const char *message) {
    // Publishes the live top so error handling sees the whole stack.
    state->top = top;
    kel_error_raise(state, message);
}

// The table of a list or record store; only a damaged chunk could put something else there.
static KelTable *stored_table(KelState *state, KelValue *top, KelValue *slot) {
    if (slot->type != KEL_TYPE_TABLE) {
        state->top = top;
        kel_operand_error(state, slot, "index");
    }
    return slot->table;
}

static inline bool loop_done(double index, double limit, double step) {
    // A positive step finishes once the index passes above the limit, any other step once it drops
    // below it: index 1, limit 3, step 1 runs 1, 2, 3 and stops at 4.
    return step > 0 ? limit < index : limit > index;
}

static KelValue string_value(KelString *s) {
    KelValue v;
    v.type = KEL_TYPE_STRING;
    v.string = s;
    return v;
}

static KelValue number_value(double number) {
    KelValue v;
    v.type = KEL_TYPE_NUMBER;
    v.number = number;
    return v;
}

// A binary arithmetic instruction: done inline on two numbers, else by the fallback.
template <typename Operation>
static inline void arith(KelState *state, KelValue *top, int event, Operation operation) {
    // The operands sit at top-2 and top-1 and the result replaces the left one; callers pass top--
    // so the right one is dropped afterwards. Conversion is in place, so a string converted before
    // the other operand fails stays a number on the fallback path.
    if (number_ensure(top - 2) && number_ensure(top - 1)) {
        top[-2].number = operation(top[-2].number, top[-1].number);
    } else {
        kel_arith_fallback(state, top, event);
    }
}

static inline bool less(KelState *state, const KelValue *a, const KelValue *b, KelValue *scratch) {
    // Two numbers compare inline; any other pair goes to kel_value_less with the free slot above
    // both operands as scratch.
    if (a->type == KEL_TYPE_NUMBER && b->type == KEL_TYPE_NUMBER) return a->number < b->number;
    return kel_value_less(state, a, b, scratch);
}

KelValue *kel_script_run(KelState *state, KelFunction *closure, KelValue *base) {
    const KelFunctionDef *proto = closure->def;
    const uint32_t *pc = proto->code;
    KelString *const *strings = proto->strings;
    // The debug interface reads the instruction pointer through the call record; the copy it
    // reads is stored at each fetch, so that pc itself can stay in a register.
    const uint32_t *pc_seen = pc;
    // pc_seen lives in this frame, so the call record's pointer to it is valid only while this run
    // is active.
    base[-1].call->pc = &pc_seen;
    // Made once at entry; the assert in the loop relies on it.
    kel_stack_room_ensure(state, proto->max_stack + KEL_EXTRA_STACK);
    if (proto->is_vararg) {
        kel_extra_args_collect(state, base, proto->parameter_count);
    } else {
        kel_top_fill(state, base, proto->parameter_count);
    }
    // Read once, so a hook set or cleared during this run takes effect only in later runs.
    const KelHook line_hook = state->line_hook;
    KelValue *top = state->top;
    for (;;) {
        const uint32_t i = *pc++;
        pc_seen = pc;
        // Room for the function's whole stack was made at entry.
        assert(top >= base && top <= state->last);
        if (line_hook) kel_hook_line_check(state, base, top, line_hook);
        switch (kel_op(i)) {
        // Each exit returns the first of the function's results, which run up to state->top: HALT
        // returns none, RESULTS the values from local u upward.
        case KEL_OP_HALT: state->top = top; return top;
        case KEL_OP_RESULTS: state->top = top; return base + kel_arg_u(i);
        case KEL_OP_INVOKE: {
            int results = kel_arg_b(i);
            state->top = top;
            // KEL_OPEN_RESULTS becomes -1 to keep every result; state->top then marks where they
            // end, so top is read back.
            kel_function_invoke(state, base + kel_arg_a(i),
                                results == KEL_OPEN_RESULTS ? -1 : results);
            top = state->top;
            break;
        }
        case KEL_OP_INVOKE_RESULTS:
            state->top = top;
            // Every result of the callee is kept, and the values from local b upward, those
            // results included, become this function's results.
            kel_function_invoke(state, base + kel_arg_a(i), -1);
            return base + kel_arg_b(i);
        case KEL_OP_NILS:
            for (int n = kel_arg_u(i); n > 0; --n) *top++ = kel_nil_value;
            break;
        case KEL_OP_DROP: top -= kel_arg_u(i); break;
        // The signed operand itself is the number; no constant is needed.
        case KEL_OP_LOAD_INT: *top++ = number_value(kel_arg_s(i)); break;
        case KEL_OP_LOAD_STRING: *top++ = string_value(strings[kel_arg_u(i)]); break;
        case KEL_OP_LOAD_NUMBER: *top++ = number_value(proto->numbers[kel_arg_u(i)]); break;
        // A negative constant reuses the positive entry of the number table.
        case KEL_OP_LOAD_NUMBER_NEG: *top++ = number_value(-proto->numbers[kel_arg_u(i)]); break;
        case KEL_OP_LOAD_CAPTURED: *top++ = kel_function_captured(closure)[kel_arg_u(i)]; break;
        case KEL_OP_LOAD_LOCAL: *top++ = base[kel_arg_u(i)]; break;
        case KEL_OP_LOAD_GLOBAL:
            // The lookup may run tag methods or raise an error, so it sees the live top; the value
            // it points to is copied at once.
            state->top = top;
            *top = *kel_global_load(state, strings[kel_arg_u(i)]);
            ++top;
            break;
        // Each indexing case puts the key directly above the object and counts it in state->top
        // before calling kel_value_index, which receives only the object; the result overwrites
        // the object and the key slot is dropped.
        case KEL_OP_INDEX:
            state->top = top;
            --top;
            top[-1] = *kel_value_index(state, top - 1);
            break;
        case KEL_OP_INDEX_NAME:
            *top = string_value(strings[kel_arg_u(i)]);
            state->top = top + 1;
            top[-1] = *kel_value_index(state, top - 1);
            break;
        case KEL_OP_INDEX_LOCAL:
            *top = base[kel_arg_u(i)];
            state->top = top + 1;
            top[-1] = *kel_value_index(state, top - 1);
            break;
        case KEL_OP_METHOD_PREPARE: {
            // obj becomes obj[name] followed by obj, so a following call passes obj as its first
            // argument.
            KelValue receiver = top[-1];
            *top++ = string_value(strings[kel_arg_u(i)]);
            state->top = top;
            top[-2] = *kel_value_index(state, top - 2);
            top[-1] = receiver;
            break;
        }
        case KEL_OP_TABLE_NEW:
            // The collector may run before the allocation, with every live stack value counted;
            // the operand is passed on as the new table's size.
            state->top = top;
            kel_gc_maybe_run(state);
            top->table = kel_table_create(state, kel_arg_u(i));
            top->type = KEL_TYPE_TABLE;
            ++top;
            break;
        case KEL_OP_STORE_LOCAL: base[kel_arg_u(i)] = *--top; break;
        case KEL_OP_STORE_GLOBAL:
            state->top = top;
            kel_global_store(state, strings[kel_arg_u(i)]);
            --top;
            break;
        case KEL_OP_STORE_INDEX: {
            // The table sits a slots below the top with its key just above it; after the store, b
            // slots are dropped.
            KelValue *table = top - kel_arg_a(i);
            state->top = top;
            kel_value_index_store(state, table, table + 1);
            top -= kel_arg_b(i);
            break;
        }
        case KEL_OP_STORE_LIST: {
            int n = kel_arg_b(i);
            // The n values above the table fill keys first_key + 1 to first_key + n, last value
            // first: with a = 0 and values x, y, z, z goes to key 3 and x to key 1, leaving the
            // table on top.
            int first_key = kel_arg_a(i) * KEL_LIST_FLUSH;
            KelTable *table = stored_table(state, top, top - n - 1);
            // state->top is set once, above all the values, so they stay counted while the table
            // grows in the loop.
            state->top = top;
            for (; n > 0; --n) *kel_table_slot_int(state, table, first_key + n) = *--top;
            break;
        }
        case KEL_OP_STORE_RECORD: {
            // Each of the u pairs is a key with its value just above it, taken from the top down.
            int n = kel_arg_u(i);
            KelTable *table = stored_table(state, top, top - 2 * n - 1);
            state->top = top;
            for (; n > 0; --n) {
                top -= 2;
                *kel_table_slot(state, table, top) = top[1];
            }
            break;
        }
        case KEL_OP_ARITH_ADD:
            arith(state, top--, KEL_EVENT_ADD, [](double a, double b) { return a + b; });
            break;
        case KEL_OP_ARITH_SUB:
            arith(state, top--, KEL_EVENT_SUB, [](double a, double b) { return a - b; });
            break;
        case KEL_OP_ARITH_MUL:
            arith(state, top--, KEL_EVENT_MUL, [](double a, double b) { return a * b; });
            break;
        case KEL_OP_ARITH_DIV:
            arith(state, top--, KEL_EVENT_DIV, [](double a, double b) { return a / b; });
            break;
        case KEL_OP_ARITH_ADD_INT:
            if (number_ensure(top - 1)) {
                top[-1].number += kel_arg_s(i);
            } else {
                *top = number_value(kel_arg_s(i));
                kel_arith_fallback(state, top + 1, KEL_EVENT_ADD);
            }
            break;
        case KEL_OP_ARITH_POW:
            // Powers have no inline case; only a binary tag method can compute them.
            if (!kel_binary_method_call(state, top, KEL_EVENT_POW)) {
                kel_error_raise(state, "undefined operation");
            }
            --top;
            break;
        case KEL_OP_JOIN: {
            int n = kel_arg_u(i);
            kel_stack_texts_join(state, n, top);
            // The n values become one, so n - 1 slots go; the collector runs only once state->top
            // covers the joined text.
            top -= n - 1;
            state->top = top;
            kel_gc_maybe_run(state);
            break;
        }
        case KEL_OP_ARITH_NEG:
            if (number_ensure(top - 1)) {
                top[-1].number = -top[-1].number;
            } else {
                *top = kel_nil_value;
                kel_arith_fallback(state, top + 1, KEL_EVENT_UNM);
            }
            break;
        case KEL_OP_LOGIC_NOT:
            // Every non-nil value counts as true, so negating nil gives the number 1 and negating
            // anything else gives nil.
            top[-1] = kel_value_is_nil(top - 1) ? number_value(1) : kel_nil_value;
            break;
        case KEL_OP_BRANCH_NE:
            top -= 2;
            // Raw equality consults no tag method; the offset is relative to the instruction after
            // this one.
            if (!kel_value_equal_raw(top, top + 1)) pc += kel_arg_s(i);
            break;
        case KEL_OP_BRANCH_EQ:
            top -= 2;
            if (kel_value_equal_raw(top, top + 1)) pc += kel_arg_s(i);
            break;
        case KEL_OP_BRANCH_LT:
            top -= 2;
            if (less(state, top, top + 1, top + 2)) pc += kel_arg_s(i);
            break;
        // Only less exists, so a <= b is taken as not b < a and a > b as b < a; top + 2, above
        // both popped operands, is the comparison's scratch slot.
        case KEL_OP_BRANCH_LE:
            top -= 2;
            if (!less(state, top + 1, top, top + 2)) pc += kel_arg_s(i);
            break;
        case KEL_OP_BRANCH_GT:
            top -= 2;
            if (less(state, top + 1, top, top + 2)) pc += kel_arg_s(i);
            break;
        case KEL_OP_BRANCH_GE:
            top -= 2;
            if (!less(state, top, top + 1, top + 2)) pc += kel_arg_s(i);
            break;
        case KEL_OP_BRANCH_TRUE:
            if (!kel_value_is_nil(--top)) pc += kel_arg_s(i);
            break;
        case KEL_OP_BRANCH_NIL:
            if (kel_value_is_nil(--top)) pc += kel_arg_s(i);
            break;
        case KEL_OP_BRANCH_TRUE_KEEP:
            // A jump keeps the tested value on the stack as a result; falling through pops it.
            if (kel_value_is_nil(top - 1)) {
                --top;
            } else {
                pc += kel_arg_s(i);
            }
            break;
        case KEL_OP_BRANCH_NIL_KEEP:
            if (!kel_value_is_nil(top - 1)) {
                --top;
            } else {
                pc += kel_arg_s(i);
            }
            break;
        case KEL_OP_BRANCH: pc += kel_arg_s(i); break;
        case KEL_OP_NIL_SKIP:
            *top++ = kel_nil_value;
            ++pc;
            break;
        case KEL_OP_LOOP_ENTER:
            // The three loop slots are index, limit and step from top-3 upward, checked step
            // first, so with all three wrong the step is reported. A loop that cannot start drops
            // them and jumps past its body.
            if (!number_ensure(top - 1)) run_error(state, top, "`for' step must be a number");
            if (!number_ensure(top - 2)) run_error(state, top, "`for' limit must be a number");
            if (!number_ensure(top - 3)) {
                run_error(state, top, "`for' initial value must be a number");
            }
            if (loop_done(top[-3].number, top[-2].number, top[-1].number)) {
                top -= 3;
                pc += kel_arg_s(i);
            }
            break;
        case KEL_OP_LOOP_NEXT:
            // The index is checked again on every round because it is a stack slot the body can
            // overwrite; limit and step were converted at entry.
            if (top[-3].type != KEL_TYPE_NUMBER)
                run_error(state, top, "`for' index must be a number");
            top[-3].number += top[-1].number;
            // Index 1, limit 3, step 1 jumps back with 2 and 3; then 4 passes the limit and the
            // three slots are dropped.
            if (loop_done(top[-3].number, top[-2].number, top[-1].number)) {
                top -= 3;
            } else {
                pc += kel_arg_s(i);
            }
            break;
        case KEL_OP_EACH_ENTER: {
            if (top[-1].type != KEL_TYPE_TABLE)
                run_error(state, top, "`for' table must be a table");
            // Iteration starts from the nil key; an empty table is popped and the body skipped,
            // otherwise the first key and value are pushed above the table.
            KelTableEntry *node = kel_table_next_node(state, top[-1].table, &kel_nil_value);
            if (!node) {
                --top;
                pc += kel_arg_s(i);
            } else {
                top[0] = node->key;
                top[1] = node->value;
                top += 2;
            }
            break;
        }
        case KEL_OP_EACH_NEXT: {
            // Only a damaged chunk could have replaced the table.
            if (top[-3].type != KEL_TYPE_TABLE)
                run_error(state, top, "`for' table must be a table");
            state->top = top;
            // The lookup from the previous key can raise an error, so state->top is published; the
            // next key and value replace the old pair before jumping back.
            KelTableEntry *node = kel_table_next_node(state, top[-3].table, top - 2);
            if (!node) {
                top -= 3;
            } else {
                top[-2] = node->key;
                top[-1] = node->value;
                pc += kel_arg_s(i);
            }
            break;
        }
        case KEL_OP_CLOSURE_MAKE:
            state->top = top;
            // Takes the b captured values from the stack and leaves the new function in their
            // place; the collector runs afterwards, with the function counted.
            kel_script_function_push(state, proto->nested[kel_arg_a(i)], kel_arg_b(i));
            top = state->top;
            kel_gc_maybe_run(state);
            break;
        }
    }
}
