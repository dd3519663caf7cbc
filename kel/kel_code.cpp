/*
 * Emits bytecode for one function prototype at a time. The parser calls these helpers, which
 * append 32-bit words to proto->code while tracking the compile-time stack level, max_stack and
 * the line table. New instructions are first offered to fold, which may rewrite or remove the
 * previous word, but not when a jump targets the current position (last_target). Unresolved jumps
 * form lists linked through their own offset fields and ended by KEL_NO_JUMP; jumps aimed at the
 * current position wait in fs->pending. Expressions carry true and false exit lists, which
 * kel_code_expression_to_stack turns into a value. Frames nest through lexer->frame, opened and
 * closed in pairs.
 */
#include "kel/kel_code.h"

#include <stdlib.h>

#include "kel/kel_func.h"
#include "kel/kel_memory.h"
#include "kel/kel_state.h"

// Number constants searched for an equal value before a new one is added.
constexpr int KEL_NUMBER_LOOKBACK = 20;

[[noreturn]] static void code_error(KelCompilerFrame *fs, const char *message) {
    kel_compile_error_at_token(fs->lexer, message, fs->lexer->token.code);
}

// Growth of a prototype's arrays; an overflow is a compile error, checked before the memory
// layer would refuse the size itself.
template <typename T>
static T *array_grow(KelCompilerFrame *fs, T *array, int count, int increment, const char *message,
                     int limit) {
    // The check leaves room for the whole increment: with increment 2 and limit 100, a count of 98
    // is already an error.
    if (count >= limit - increment) code_error(fs, message);
    return kel_array_grow(fs->state, array, count, increment, message, limit);
}

template <typename T>
static T *array_trim(KelCompilerFrame *fs, T *array, int count) {
    // Sizes the array to exactly count elements.
    return static_cast<T *>(kel_memory_resize(fs->state, array, sizeof(T) * count));
}

// The instruction that folding may change: none when a jump targets the current position.
static uint32_t *previous_word(KelCompilerFrame *fs) {
    // At pc 0 with last_target 0 there is no previous word either.
    return fs->pc > fs->last_target ? &fs->proto->code[fs->pc - 1] : nullptr;
}

// The last instruction emitted, jump targets or not.
static bool last_is_jump(KelCompilerFrame *fs) {
    return fs->pc > 0 && kel_op_is_jump(kel_op(fs->proto->code[fs->pc - 1]));
}

// level is the compile-time stack depth. max_stack keeps its peak, which may not pass
// KEL_MAX_STACK, and a negative delta never lowers it.
void kel_code_level_change(KelCompilerFrame *fs, int delta) {
    int level = fs->level + delta;
    if (level > fs->proto->max_stack) {
        if (level > KEL_MAX_STACK) code_error(fs, "function or expression too complex");
        fs->proto->max_stack = static_cast<uint16_t>(level);
    }
    fs->level = static_cast<int16_t>(level);
}

void kel_code_line_info(KelCompilerFrame *fs) {
    KelFunctionDef *proto = fs->proto;
    int line = fs->lexer->last_line;
    if (line <= fs->last_line) return;
    proto->lines =
        array_grow(fs, proto->lines, proto->line_count, 2, "line info overflow", KEL_INDEX_LIMIT);
    if (line > fs->last_line + 1) proto->lines[proto->line_count++] = fs->last_line - line + 1;
    proto->lines[proto->line_count++] = fs->pc;
    fs->last_line = line;
}

// The folding rules: the previous instruction p takes the new one in, or the new one is dropped.
// Answers whether the new instruction is done with and adjusts its stack delta.
static bool fold(KelCompilerFrame *fs, int op, int a, int b, int *delta) {
    uint32_t *p = previous_word(fs);
    // Without a previous word the value is KEL_OPCODE_COUNT, which matches none of the cases
    // below.
    int previous = p ? kel_op(*p) : KEL_OPCODE_COUNT;
    bool single_nil = p && *p == kel_word_u(KEL_OP_NILS, 1);
    switch (op) {
    case KEL_OP_RESULTS:
        // An open call followed by RESULTS becomes one INVOKE_RESULTS carrying the call's argument
        // and a.
        if (previous == KEL_OP_INVOKE && kel_arg_b(*p) == KEL_OPEN_RESULTS) {
            *p = kel_word_ab(KEL_OP_INVOKE_RESULTS, kel_arg_a(*p), a);
            return true;
        }
        return false;
    case KEL_OP_NILS:
        *delta = a;
        // Consecutive NILS add up: NILS 2 then NILS 3 give NILS 5.
        if (previous != KEL_OP_NILS) return false;
        *p = kel_word_u(KEL_OP_NILS, kel_arg_u(*p) + a);
        return true;
    case KEL_OP_DROP:
        *delta = -a;
        // A DROP after STORE_INDEX raises that store's b, so one word pops both sets of values;
        // the DROP's delta still counts.
        if (previous != KEL_OP_STORE_INDEX) return false;
        *p = kel_word_ab(KEL_OP_STORE_INDEX, kel_arg_a(*p), kel_arg_b(*p) + a);
        return true;
    case KEL_OP_INDEX:
        // A constant string or local key pushed just before INDEX merges into it, keeping the
        // key's argument.
        if (previous == KEL_OP_LOAD_STRING) {
            *p = kel_word_op_set(*p, KEL_OP_INDEX_NAME);
        } else if (previous == KEL_OP_LOAD_LOCAL) {
            *p = kel_word_op_set(*p, KEL_OP_INDEX_LOCAL);
        } else {
            return false;
        }
        return true;
    // These take their delta from the arguments: b values popped, or a key and a value for each of
    // a pairs in STORE_RECORD.
    case KEL_OP_STORE_INDEX:
    case KEL_OP_STORE_LIST: *delta = -b; return false;
    case KEL_OP_STORE_RECORD: *delta = -2 * a; return false;
    case KEL_OP_ARITH_ADD:
    case KEL_OP_ARITH_SUB:
        // x + 5 becomes ADD_INT 5 and x - 5 becomes ADD_INT -5.
        if (previous != KEL_OP_LOAD_INT) return false;
        *p = kel_word_s(KEL_OP_ARITH_ADD_INT,
                        op == KEL_OP_ARITH_ADD ? kel_arg_s(*p) : -kel_arg_s(*p));
        return true;
    case KEL_OP_JOIN:
        *delta = 1 - a;
        // A JOIN 2 right after a JOIN 2 becomes JOIN 3, three values joined in one step, and the
        // two deltas of -1 add up to -2.
        if (previous != KEL_OP_JOIN) return false;
        *p = kel_word_u(KEL_OP_JOIN, kel_arg_u(*p) + 1);
        return true;
    case KEL_OP_ARITH_NEG:
        // A negated constant folds: LOAD_INT 7 becomes LOAD_INT -7, and a number constant switches
        // to its negating load.
        if (previous == KEL_OP_LOAD_INT) {
            *p = kel_word_s(KEL_OP_LOAD_INT, -kel_arg_s(*p));
        } else if (previous == KEL_OP_LOAD_NUMBER) {
            *p = kel_word_op_set(*p, KEL_OP_LOAD_NUMBER_NEG);
        } else {
            return false;
        }
        return true;
    case KEL_OP_BRANCH_NE:
        // x ~= nil tests x.
        if (!single_nil) return false;
        *p = kel_word_s(KEL_OP_BRANCH_TRUE, KEL_NO_JUMP);
        return true;
    case KEL_OP_BRANCH_EQ:
        // x == nil is not x.
        if (!single_nil) return false;
        *p = kel_word_op_set(0, KEL_OP_LOGIC_NOT);
        *delta = -1;
        // The index this fold returns is that of the LOGIC_NOT, not a jump, so callers find no
        // trailing jump and emit their own.
        return true;
    case KEL_OP_BRANCH_TRUE:
    case KEL_OP_BRANCH_TRUE_KEEP:
        if (single_nil) {
            // Nil never jumps: the nil goes and nothing is emitted.
            --fs->pc;
            return true;
        }
        // A number is true, so branching on it becomes an unconditional BRANCH; the keeping
        // variant is left alone, since it would have to carry the number. Branching on not x
        // becomes branching on x being nil.
        if (previous == KEL_OP_LOAD_INT && op == KEL_OP_BRANCH_TRUE) {
            *p = kel_word_s(KEL_OP_BRANCH, KEL_NO_JUMP);
        } else if (previous == KEL_OP_LOGIC_NOT) {
            *p = kel_word_s(KEL_OP_BRANCH_NIL, KEL_NO_JUMP);
        } else {
            return false;
        }
        return true;
    case KEL_OP_BRANCH_NIL:
    case KEL_OP_BRANCH_NIL_KEEP:
        // Branching on a lone nil is unconditional, and after not x the nil test turns back into
        // BRANCH_TRUE on x.
        if (single_nil) {
            *p = kel_word_s(KEL_OP_BRANCH, KEL_NO_JUMP);
        } else if (previous == KEL_OP_LOAD_INT) {
            // A number never jumps here.
            --fs->pc;
        } else if (previous == KEL_OP_LOGIC_NOT) {
            *p = kel_word_s(KEL_OP_BRANCH_TRUE, KEL_NO_JUMP);
        } else {
            return false;
        }
        return true;
    // A closure takes its b captured values off the stack and pushes itself.
    case KEL_OP_CLOSURE_MAKE: *delta = 1 - b; return false;
    default: return false;
    }
}

// Packs the arguments as the opcode's mode says; any other mode gets a zero argument, and a and b
// are dropped.
static uint32_t word_encode(int op, int a, int b) {
    switch (kel_opcode_properties[op].mode) {
    case KEL_MODE_U: return kel_word_u(op, a);
    case KEL_MODE_S: return kel_word_s(op, a);
    case KEL_MODE_AB: return kel_word_ab(op, a, b);
    default: return kel_word_u(op, 0);
    }
}

// Returns the index of the word that now does the work, or -1 when nothing is in the code for it.
// That happens for a zero-count NILS, DROP, STORE_RECORD or STORE_LIST, or a fold that removed the
// previous word. NILS 1 after NILS 2 returns the index of the merged NILS 3.
int kel_code_emit(KelCompilerFrame *fs, int op, int a, int b) {
    if ((op == KEL_OP_NILS || op == KEL_OP_DROP || op == KEL_OP_STORE_RECORD) && a == 0) return -1;
    if (op == KEL_OP_STORE_LIST && b == 0) return -1;
    const KelOpcodeProperties &properties = kel_opcode_properties[op];
    // Opcodes with KEL_PUSHES_VARY start from 0, and fold sets the delta from the arguments for
    // the ones it knows.
    int delta = properties.pushes == KEL_PUSHES_VARY ? 0 : properties.pushes - properties.pops;
    int before = fs->pc;
    bool folded = fold(fs, op, a, b, &delta);
    // A folded instruction still moves the level, since its pushes and pops now happen in the
    // merged word.
    kel_code_level_change(fs, delta);
    if (folded) return fs->pc < before ? -1 : fs->pc - 1;
    // Line info comes before the write so a new line's entry names this pc; folded words keep the
    // line of the word they merged into.
    kel_code_line_info(fs);
    fs->proto->code =
        array_grow(fs, fs->proto->code, fs->pc, 1, "code size overflow", KEL_INDEX_LIMIT);
    fs->proto->code[fs->pc] = word_encode(op, a, b);
    return fs->pc++;
}

int kel_code_emit_noarg(KelCompilerFrame *fs, int op) {
    return kel_code_emit(fs, op, 0, 0);
}

int kel_code_emit_arg(KelCompilerFrame *fs, int op, int a) {
    return kel_code_emit(fs, op, a, 0);
}

// Positive n drops n values, negative n pushes -n nils, and 0 emits nothing.
void kel_code_adjust(KelCompilerFrame *fs, int n) {
    if (n > 0) {
        kel_code_emit_arg(fs, KEL_OP_DROP, n);
    } else if (n < 0) {
        kel_code_emit_arg(fs, KEL_OP_NILS, -n);
    }
}

// A jump at 10 with offset 4 links to the jump at 15.
int kel_code_jump_next(KelCompilerFrame *fs, int index) {
    int offset = kel_arg_s(fs->proto->code[index]);
    return offset == KEL_NO_JUMP ? KEL_NO_JUMP : index + 1 + offset;
}

// Offsets count from the next instruction: a jump at 10 to target 4 stores -7. KEL_NO_JUMP as
// target ends a list.
void kel_code_jump_target_set(KelCompilerFrame *fs, int index, int target) {
    uint32_t *word = &fs->proto->code[index];
    int offset = KEL_NO_JUMP;
    if (target != KEL_NO_JUMP) {
        offset = target - (index + 1);
        if (abs(offset) > KEL_MAX_ARG_S) code_error(fs, "control structure too long");
    }
    *word = kel_word_s(kel_op(*word), offset);
}

// The shorter list goes first: both are walked in step up to its end, so that a chain of
// "or" or "elseif" that adds one jump at a time to a long list costs one step each. The order
// of a list decides nothing: every jump of it gets its target.
void kel_code_jumps_concat(KelCompilerFrame *fs, int *list, int other) {
    if (other == KEL_NO_JUMP) return;
    if (*list == KEL_NO_JUMP) {
        *list = other;
        return;
    }
    int at = *list, other_at = other;
    for (;;) {
        int next = kel_code_jump_next(fs, at);
        if (next == KEL_NO_JUMP) break;
        int other_next = kel_code_jump_next(fs, other_at);
        if (other_next == KEL_NO_JUMP) {
            // The other list ended first: its tail now leads into *list, and it becomes the head.
            kel_code_jump_target_set(fs, other_at, *list);
            *list = other;
            return;
        }
        at = next;
        other_at = other_next;
    }
    // *list ended first, so its tail leads into other.
    kel_code_jump_target_set(fs, at, other);
}

// A jump that keeps the value it tests becomes one that pops it.
static void jump_value_drop(uint32_t *word) {
    switch (kel_op(*word)) {
    case KEL_OP_BRANCH_TRUE_KEEP: *word = kel_word_op_set(*word, KEL_OP_BRANCH_TRUE); break;
    case KEL_OP_BRANCH_NIL_KEEP: *word = kel_word_op_set(*word, KEL_OP_BRANCH_NIL); break;
    default: break;
    }
}

// Jumps whose op is special_op go to special_target with their op untouched; the rest go to target
// and stop carrying a value. KEL_OPCODE_COUNT as special_op matches none of them.
void kel_code_jumps_resolve(KelCompilerFrame *fs, int list, int target, int special_op,
                            int special_target) {
    uint32_t *code = fs->proto->code;
    while (list != KEL_NO_JUMP) {
        // The link has to be read before setting the target overwrites the offset that holds it.
        int next = kel_code_jump_next(fs, list);
        int op = kel_op(code[list]);
        if (op == special_op) {
            kel_code_jump_target_set(fs, list, special_target);
        } else {
            kel_code_jump_target_set(fs, list, target);
            // No value is needed where the jump goes.
            jump_value_drop(&code[list]);
        }
        list = next;
    }
}

// Jumps to the latest label's position are held in fs->pending rather than set now, so a BRANCH
// emitted there can still take them over; any other target is set at once.
void kel_code_jumps_patch(KelCompilerFrame *fs, int list, int target) {
    if (target == fs->last_target) {
        kel_code_jumps_concat(fs, &fs->pending, list);
    } else {
        kel_code_jumps_resolve(fs, list, target, KEL_OPCODE_COUNT, 0);
    }
}

// Makes the current pc a jump target, which stops fold from touching the word before it. When pc
// has moved past the last label, the jumps pending there are set for good. A second call at the
// same pc changes nothing.
int kel_code_label(KelCompilerFrame *fs) {
    if (fs->pc != fs->last_target) {
        int previous = fs->last_target;
        fs->last_target = fs->pc;
        kel_code_jumps_patch(fs, fs->pending, previous);
        fs->pending = KEL_NO_JUMP;
    }
    return fs->pc;
}

int kel_code_branch_emit(KelCompilerFrame *fs) {
    int jump = kel_code_emit_arg(fs, KEL_OP_BRANCH, KEL_NO_JUMP);
    // fold has no case for BRANCH, so jump is the new word's index. If it sits at the current
    // label, the pending jumps join its list and go wherever it is resolved to.
    if (jump == fs->last_target) {
        // Jumps to this jump follow it to its target.
        kel_code_jumps_concat(fs, &jump, fs->pending);
        fs->pending = KEL_NO_JUMP;
    }
    return jump;
}

// Only the newest KEL_NUMBER_LOOKBACK constants are compared. With 25 constants, indices 24 down
// to 5 are checked, and an equal value at index 3 is added again.
int kel_number_constant_index(KelCompilerFrame *fs, double number) {
    KelFunctionDef *proto = fs->proto;
    int count = proto->number_count;
    int low = count < KEL_NUMBER_LOOKBACK ? 0 : count - KEL_NUMBER_LOOKBACK;
    for (int c = count - 1; c >= low; --c) {
        if (proto->numbers[c] == number) return c;
    }
    proto->numbers =
        array_grow(fs, proto->numbers, count, 1, "constant table overflow", KEL_MAX_ARG_U);
    proto->numbers[count] = number;
    return proto->number_count++;
}

// s->constant_index remembers where s sits in the prototype that added it last. The range check
// and the pointer compare reject an index set by another prototype. In that case s is appended
// again and the index is moved to this prototype.
int kel_string_constant_index(KelCompilerFrame *fs, KelString *s) {
    KelFunctionDef *proto = fs->proto;
    int c = s->constant_index;
    if (c >= 0 && c < proto->string_count && proto->strings[c] == s) return c;
    proto->strings = array_grow(fs, proto->strings, proto->string_count, 1,
                                "constant table overflow", KEL_MAX_ARG_U);
    c = proto->string_count++;
    proto->strings[c] = s;
    s->constant_index = c;
    return c;
}

int kel_nested_index(KelCompilerFrame *fs, KelFunctionDef *nested) {
    KelFunctionDef *proto = fs->proto;
    // Each call appends, with no search for an equal entry, and the count is bounded by the A
    // argument's range.
    proto->nested = array_grow(fs, proto->nested, proto->nested_count, 1, "constant table overflow",
                               KEL_MAX_ARG_A);
    proto->nested[proto->nested_count] = nested;
    return proto->nested_count++;
}

void kel_code_numeral_push(KelCompilerFrame *fs, double number) {
    // Whole numbers in the signed argument range load directly: 3 emits LOAD_INT 3, while 2.5 goes
    // to the constant table. The range test runs first, so the cast only sees values an int can
    // hold.
    if (number <= KEL_MAX_ARG_S && number >= -KEL_MAX_ARG_S &&
        number == static_cast<double>(static_cast<int>(number))) {
        kel_code_emit_arg(fs, KEL_OP_LOAD_INT, static_cast<int>(number));
    } else {
        kel_code_emit_arg(fs, KEL_OP_LOAD_NUMBER, kel_number_constant_index(fs, number));
    }
}

void kel_code_constant_string(KelCompilerFrame *fs, int index) {
    kel_code_emit_arg(fs, KEL_OP_LOAD_STRING, index);
}

void kel_code_stack_value(KelExprState *e) {
    // The value is on the stack and no exit jumps are pending.
    e->kind = KEL_EXPR_STACK;
    e->true_exits = e->false_exits = KEL_NO_JUMP;
}

// Loads a variable; a stack expression needs nothing (false).
static bool variable_discharge(KelCompilerFrame *fs, KelExprState *e) {
    switch (e->kind) {
    case KEL_EXPR_LOCAL: kel_code_emit_arg(fs, KEL_OP_LOAD_LOCAL, e->info); break;
    case KEL_EXPR_GLOBAL: kel_code_emit_arg(fs, KEL_OP_LOAD_GLOBAL, e->info); break;
    // The key was the last value pushed, which lets fold merge a constant or local key into
    // INDEX_NAME or INDEX_LOCAL.
    case KEL_EXPR_INDEXED: kel_code_emit_noarg(fs, KEL_OP_INDEX); break;
    default: return false;
    }
    kel_code_stack_value(e);
    return true;
}

void kel_code_variable_load(KelCompilerFrame *fs, KelExprState *e) {
    variable_discharge(fs, e);
}

void kel_code_variable_load_single(KelCompilerFrame *fs, KelExprState *e) {
    // A trailing open call is also cut to one result, so the expression leaves exactly one value.
    variable_discharge(fs, e);
    // With jumps pending the value is already made.
    if (e->true_exits == KEL_NO_JUMP && e->false_exits == KEL_NO_JUMP) {
        kel_code_call_results_set(fs, 1);
    }
}

// Only an open call that is the previous word changes, and the level gains its n fixed results.
// Anything else, or a call behind a label, is left as it is.
void kel_code_call_results_set(KelCompilerFrame *fs, int n) {
    uint32_t *p = previous_word(fs);
    if (p && kel_op(*p) == KEL_OP_INVOKE && kel_arg_b(*p) == KEL_OPEN_RESULTS) {
        *p = kel_word_ab(KEL_OP_INVOKE, kel_arg_a(*p), n);
        kel_code_level_change(fs, n);
    }
}

bool kel_code_last_is_open_call(KelCompilerFrame *fs) {
    uint32_t *p = previous_word(fs);
    return p && kel_op(*p) == KEL_OP_INVOKE && kel_arg_b(*p) == KEL_OPEN_RESULTS;
}

// Does some jump of the list come without the value the expression needs?
static bool value_needed(KelCompilerFrame *fs, int list, int keeping_op) {
    // An empty list needs nothing.
    for (; list != KEL_NO_JUMP; list = kel_code_jump_next(fs, list)) {
        if (kel_op(fs->proto->code[list]) != keeping_op) return true;
    }
    return false;
}

// Emits an instruction at a jump target of its own.
static int target_emit(KelCompilerFrame *fs, int op, int a) {
    // The label keeps fold from merging the new word into the previous one, so the returned index
    // stays a target of its own.
    kel_code_label(fs);
    return kel_code_emit_arg(fs, op, a);
}

// Leaves the expression's value on the stack. A trailing comparison jump, taken when it holds, and
// the exit lists become a value. Exits that carry a kept value go straight to end; other false
// exits go to NIL_SKIP and other true exits to LOAD_INT 1. For a < b, BRANCH_LT joins the true
// exits and lands on LOAD_INT 1, while falling through reaches NIL_SKIP.
void kel_code_expression_to_stack(KelCompilerFrame *fs, KelExprState *e, bool single) {
    if (variable_discharge(fs, e)) return;
    bool jump_last = last_is_jump(fs);
    if (!jump_last && e->true_exits == KEL_NO_JUMP && e->false_exits == KEL_NO_JUMP) {
        if (single) kel_code_call_results_set(fs, 1);
        return;
    }
    int nil_target = KEL_NO_JUMP, one_target = KEL_NO_JUMP;
    if (jump_last || value_needed(fs, e->false_exits, KEL_OP_BRANCH_NIL_KEEP) ||
        value_needed(fs, e->true_exits, KEL_OP_BRANCH_TRUE_KEEP)) {
        int skip = KEL_NO_JUMP;
        if (jump_last) {
            // The comparison's own jump is a true exit, and its fall-through runs straight into
            // NIL_SKIP, so no skip branch is needed.
            kel_code_jumps_concat(fs, &e->true_exits, fs->pc - 1);
        } else {
            // A plain value on the fall-through path jumps over both targets to end.
            skip = target_emit(fs, KEL_OP_BRANCH, KEL_NO_JUMP);
            // Never run: it keeps the compile-time level and the debug replay right.
            kel_code_adjust(fs, 1);
        }
        nil_target = target_emit(fs, KEL_OP_NIL_SKIP, 0);
        one_target = target_emit(fs, KEL_OP_LOAD_INT, 1);
        kel_code_jumps_patch(fs, skip, kel_code_label(fs));
    }
    int end = kel_code_label(fs);
    // When no targets were emitted, every exit is a keeping jump and goes to end, so KEL_NO_JUMP
    // is never set as a target here.
    kel_code_jumps_resolve(fs, e->false_exits, nil_target, KEL_OP_BRANCH_NIL_KEEP, end);
    kel_code_jumps_resolve(fs, e->true_exits, one_target, KEL_OP_BRANCH_TRUE_KEEP, end);
    e->true_exits = e->false_exits = KEL_NO_JUMP;
}

void kel_code_assign_target(KelCompilerFrame *fs, const KelExprState *e) {
    switch (e->kind) {
    case KEL_EXPR_LOCAL: kel_code_emit_arg(fs, KEL_OP_STORE_LOCAL, e->info); break;
    case KEL_EXPR_GLOBAL: kel_code_emit_arg(fs, KEL_OP_STORE_GLOBAL, e->info); break;
    // A table store takes the table, key and value (STORE_INDEX 3, 3), and a DROP right after can
    // fold into it.
    default: kel_code_emit(fs, KEL_OP_STORE_INDEX, 3, 3); break;
    }
}

static int jump_inverse(int op) {
    // Keeping jumps invert to the plain branches; ops that are not jumps come back unchanged.
    switch (op) {
    case KEL_OP_BRANCH_NE: return KEL_OP_BRANCH_EQ;
    case KEL_OP_BRANCH_EQ: return KEL_OP_BRANCH_NE;
    case KEL_OP_BRANCH_LT: return KEL_OP_BRANCH_GE;
    case KEL_OP_BRANCH_GE: return KEL_OP_BRANCH_LT;
    case KEL_OP_BRANCH_LE: return KEL_OP_BRANCH_GT;
    case KEL_OP_BRANCH_GT: return KEL_OP_BRANCH_LE;
    case KEL_OP_BRANCH_TRUE:
    case KEL_OP_BRANCH_TRUE_KEEP: return KEL_OP_BRANCH_NIL;
    case KEL_OP_BRANCH_NIL:
    case KEL_OP_BRANCH_NIL_KEEP: return KEL_OP_BRANCH_TRUE;
    default: return op;
    }
}

static void last_jump_invert(KelCompilerFrame *fs) {
    uint32_t *last = &fs->proto->code[fs->pc - 1];
    *last = kel_word_op_set(*last, jump_inverse(kel_op(*last)));
}

// Goes on when the condition holds (when_true) or fails; the other case jumps out by exit_op.
static void condition_go(KelCompilerFrame *fs, KelExprState *e, bool when_true, int exit_op) {
    int *go = when_true ? &e->true_exits : &e->false_exits;
    int *exit = when_true ? &e->false_exits : &e->true_exits;
    // An open call is cut to one result first, so a call is tested on its first value.
    kel_code_variable_load_single(fs, e);
    int jump;
    if (last_is_jump(fs)) {
        // The condition's own jump is taken when it holds.
        jump = fs->pc - 1;
        // Inverted so that the reused jump leaves when the condition fails.
        if (when_true) last_jump_invert(fs);
    } else {
        // Otherwise the value is tested here. For jump_if_true exit_op leaves on nil, and for
        // jump_if_false it leaves on a true value.
        jump = kel_code_emit_arg(fs, exit_op, KEL_NO_JUMP);
    }
    kel_code_jumps_concat(fs, exit, jump);
    // Exits that continue land here and are done, while the other list keeps growing for the
    // caller to place.
    kel_code_jumps_patch(fs, *go, kel_code_label(fs));
    *go = KEL_NO_JUMP;
}

void kel_code_jump_if_true(KelCompilerFrame *fs, KelExprState *e, bool keep) {
    // With keep, the exit carries the tested value, so "a and b" yields a's nil when a is nil.
    condition_go(fs, e, true, keep ? KEL_OP_BRANCH_NIL_KEEP : KEL_OP_BRANCH_NIL);
}

void kel_code_jump_if_false(KelCompilerFrame *fs, KelExprState *e, bool keep) {
    // With keep, "a or b" yields a itself when a is not nil.
    condition_go(fs, e, false, keep ? KEL_OP_BRANCH_TRUE_KEEP : KEL_OP_BRANCH_TRUE);
}

// The jumps of a list no longer carry the expression's value.
static void values_unkept(KelCompilerFrame *fs, int list) {
    for (; list != KEL_NO_JUMP; list = kel_code_jump_next(fs, list)) {
        jump_value_drop(&fs->proto->code[list]);
    }
}

void kel_code_unary_op(KelCompilerFrame *fs, int op, KelExprState *e) {
    // Minus needs the value on the stack first, so constant operands can fold into a negated load.
    if (op == KEL_UNARY_MINUS) {
        kel_code_expression_to_stack(fs, e, true);
        kel_code_emit_noarg(fs, KEL_OP_ARITH_NEG);
        return;
    }
    kel_code_variable_load_single(fs, e);
    // Not inverts a trailing comparison rather than emitting LOGIC_NOT, and then swaps the exits.
    if (last_is_jump(fs)) {
        last_jump_invert(fs);
    } else {
        kel_code_emit_noarg(fs, KEL_OP_LOGIC_NOT);
    }
    // The value of a negation is 1 or nil, never a value an "and" or "or" kept: without this,
    // a second negation would hand such a value back as its result (not not (2 or x) gave 2).
    values_unkept(fs, e->true_exits);
    values_unkept(fs, e->false_exits);
    int exits = e->true_exits;
    e->true_exits = e->false_exits;
    e->false_exits = exits;
}

void kel_code_binary_left(KelCompilerFrame *fs, int op, KelExprState *e) {
    // "and" and "or" test their left side now so the right side can be jumped over; other
    // operators need the left side as a value.
    switch (op) {
    case KEL_BINARY_AND: kel_code_jump_if_true(fs, e, true); break;
    case KEL_BINARY_OR: kel_code_jump_if_false(fs, e, true); break;
    default: kel_code_expression_to_stack(fs, e, true); break;
    }
}

void kel_code_binary_right(KelCompilerFrame *fs, int op, KelExprState *e1, KelExprState *e2) {
    // Indexed by op itself, so the entries follow the numbering of the binary operators from
    // addition to >=. Comparisons become branches with no target yet, and JOIN takes two values.
    static const struct {
        int8_t op;
        int8_t argument;
    } codes[] = {{KEL_OP_ARITH_ADD, 0},           {KEL_OP_ARITH_SUB, 0},
                 {KEL_OP_ARITH_MUL, 0},           {KEL_OP_ARITH_DIV, 0},
                 {KEL_OP_ARITH_POW, 0},           {KEL_OP_JOIN, 2},
                 {KEL_OP_BRANCH_NE, KEL_NO_JUMP}, {KEL_OP_BRANCH_EQ, KEL_NO_JUMP},
                 {KEL_OP_BRANCH_LT, KEL_NO_JUMP}, {KEL_OP_BRANCH_LE, KEL_NO_JUMP},
                 {KEL_OP_BRANCH_GT, KEL_NO_JUMP}, {KEL_OP_BRANCH_GE, KEL_NO_JUMP}};
    switch (op) {
    case KEL_BINARY_AND:
        kel_code_variable_load_single(fs, e2);
        // e1's continuing exits were already patched by kel_code_jump_if_true, so e2's true exits
        // take their place and the false exits of both are collected.
        e1->true_exits = e2->true_exits;
        kel_code_jumps_concat(fs, &e1->false_exits, e2->false_exits);
        break;
    case KEL_BINARY_OR:
        kel_code_variable_load_single(fs, e2);
        e1->false_exits = e2->false_exits;
        kel_code_jumps_concat(fs, &e1->true_exits, e2->true_exits);
        break;
    default:
        kel_code_expression_to_stack(fs, e2, true);
        kel_code_emit_arg(fs, codes[op].op, codes[op].argument);
        break;
    }
}

// Appends the local's debug record with its name and the other two fields zero; the returned index
// is what fs->active entries refer to.
int kel_local_register(KelCompilerFrame *fs, KelString *name) {
    KelFunctionDef *proto = fs->proto;
    proto->locals = array_grow(fs, proto->locals, proto->local_count, 1,
                               "local variable information overflow", KEL_INDEX_LIMIT);
    proto->locals[proto->local_count] = {name, 0, 0};
    return proto->local_count++;
}

// Closes the n most recently activated locals, setting their end to the current pc and taking them
// off the active list.
void kel_locals_end(KelCompilerFrame *fs, int n) {
    while (n-- > 0) fs->proto->locals[fs->active[--fs->active_count]].end = fs->pc;
}

// Starts a new prototype and pushes the frame onto the lexer's frame stack;
// kel_compiler_frame_close pops it, one call each per function.
void kel_compiler_frame_open(KelLexer *lexer, KelCompilerFrame *fs) {
    KelFunctionDef *proto = kel_function_def_new(lexer->state);
    proto->source = lexer->source;
    fs->proto = proto;
    fs->enclosing = lexer->frame;
    fs->lexer = lexer;
    fs->state = lexer->state;
    fs->pc = 0;
    fs->last_target = 0;
    fs->pending = KEL_NO_JUMP;
    fs->level = 0;
    fs->active_count = 0;
    fs->upvalue_count = 0;
    fs->last_line = 0;
    fs->loop = nullptr;
    lexer->frame = fs;
}

void kel_compiler_frame_close(KelLexer *lexer) {
    KelCompilerFrame *fs = lexer->frame;
    KelFunctionDef *proto = fs->proto;
    // HALT is the last instruction, and the label after it sets any still-pending jumps before the
    // code array is trimmed.
    kel_code_emit_noarg(fs, KEL_OP_HALT);
    kel_code_label(fs);
    proto->code = array_trim(fs, proto->code, fs->pc);
    proto->strings = array_trim(fs, proto->strings, proto->string_count);
    proto->numbers = array_trim(fs, proto->numbers, proto->number_count);
    proto->nested = array_trim(fs, proto->nested, proto->nested_count);
    // Locals still active end after HALT.
    kel_locals_end(fs, fs->active_count);
    proto->locals = array_trim(fs, proto->locals, proto->local_count);
    // One extra slot holds the KEL_LINE_TABLE_END marker that ends the table.
    proto->lines = array_trim(fs, proto->lines, proto->line_count + 1);
    proto->lines[proto->line_count++] = KEL_LINE_TABLE_END;
    kel_function_def_finish(fs->state, proto, fs->pc);
    // The enclosing frame, if any, is the one being compiled again.
    lexer->frame = fs->enclosing;
}
