// The parser: compiles a source chunk in one pass, without a syntax tree, into its main prototype
// and the nested ones; the code generator emits the instructions.
#include <stdio.h>

#include "kel/kel_code.h"
#include "kel/kel_compiler.h"
#include "kel/kel_stream.h"
#include "kel/kel_string.h"

// Checked in assignment() against the count of targets seen so far, so each target level of its
// recursion is bounded as well.
constexpr int KEL_MAX_ASSIGN_TARGETS = 254;
// An operand of '-' or `not' takes only binary operators whose left priority is above 7; in
// kel_priorities only the {9, 8} row is. With that operator, -a op b groups as -(a op b). With a
// priority-6 operator it groups as (-a) op b.
constexpr int KEL_UNARY_PRIORITY = 7;

// The grammar functions call one another recursively, so these are declared ahead of their
// definitions.
static void statement_list(KelLexer *lexer);
static void block(KelLexer *lexer);
static void expression(KelLexer *lexer, KelExprState *e);
static void function_body(KelLexer *lexer, bool method, int line);
static void table_constructor(KelLexer *lexer);

// The lookahead slot counts as empty while its code is KEL_TOKEN_EOS. A held lookahead is used
// before anything new is scanned. last_line keeps the line reached before this advance.
static void token_next(KelLexer *lexer) {
    lexer->last_line = lexer->line;
    if (lexer->lookahead.code != KEL_TOKEN_EOS) {
        lexer->token = lexer->lookahead;
        lexer->lookahead.code = KEL_TOKEN_EOS;
    } else {
        lexer->token.code = kel_token_scan(lexer, &lexer->token.value);
    }
}

// Fills the single lookahead slot, which the next token_next consumes. A second call before that
// would overwrite the first lookahead.
static void token_lookahead(KelLexer *lexer) {
    lexer->lookahead.code = kel_token_scan(lexer, &lexer->lookahead.value);
}

[[noreturn]] static void error_here(KelLexer *lexer, const char *message) {
    // Never returns, so callers can treat the lines after it as unreachable when the check fails.
    kel_compile_error_at_token(lexer, message, lexer->token.code);
}

[[noreturn]] static void error_expected(KelLexer *lexer, int token) {
    char text[KEL_TOKEN_TEXT_SIZE];
    kel_token_text(token, text);
    char message[100];
    // The token text is cut to 20 characters so the message fits the 100-byte buffer.
    snprintf(message, sizeof message, "`%.20s' expected", text);
    error_here(lexer, message);
}

static void condition_check(KelLexer *lexer, bool holds, const char *message) {
    if (!holds) error_here(lexer, message);
}

static void token_check(KelLexer *lexer, int token) {
    // Consumes the token only once it matches.
    if (lexer->token.code != token) error_expected(lexer, token);
    token_next(lexer);
}

static bool token_optional(KelLexer *lexer, int token) {
    // Answers whether the token was present; it is consumed only then.
    if (lexer->token.code != token) return false;
    token_next(lexer);
    return true;
}

// The closing token of a pair opened by who at line where.
static void kel_token_match(KelLexer *lexer, int what, int who, int where) {
    if (lexer->token.code != what) {
        if (where == lexer->line) error_expected(lexer, what);
        char what_text[KEL_TOKEN_TEXT_SIZE], who_text[KEL_TOKEN_TEXT_SIZE];
        kel_token_text(what, what_text);
        kel_token_text(who, who_text);
        char message[100];
        snprintf(message, sizeof message, "`%.20s' expected (to close `%.20s' at line %d)",
                 what_text, who_text, where);
        error_here(lexer, message);
    }
    token_next(lexer);
}

static void nesting_enter(KelLexer *lexer) {
    // Every call is paired with nesting_leave on the normal path, so the counter measures the
    // present depth only.
    kel_limit_enforce(lexer, ++lexer->nesting, KEL_MAX_NESTING, "nested levels");
}

static void nesting_leave(KelLexer *lexer) {
    --lexer->nesting;
}

static KelString *name_check(KelLexer *lexer) {
    condition_check(lexer, lexer->token.code == KEL_TOKEN_NAME, "<name> expected");
    // Read before token_next, which overwrites token.value.
    KelString *name = lexer->token.value.string;
    token_next(lexer);
    return name;
}

static int name_constant_check(KelLexer *lexer) {
    return kel_string_constant_index(lexer->frame, name_check(lexer));
}

// Locals are declared first and made active after their initial values are compiled.
static void local_declare(KelLexer *lexer, KelString *name, int n) {
    KelCompilerFrame *fs = lexer->frame;
    kel_limit_enforce(lexer, fs->active_count + n + 1, KEL_MAX_LOCALS, "local variables");
    // The limit is checked against the slot just being filled, counted from one.
    fs->active[fs->active_count + n] = kel_local_register(fs, name);
}

static void local_declare_internal(KelLexer *lexer, const char *name, int n) {
    // Used for the hidden loop controls, `arg' and `self'; their names are interned permanently.
    local_declare(lexer, kel_string_intern_permanent(lexer->state, name), n);
}

static void locals_activate(KelLexer *lexer, int n) {
    KelCompilerFrame *fs = lexer->frame;
    while (n-- > 0) fs->proto->locals[fs->active[fs->active_count++]].start = fs->pc;
}

// The level of the function whose active local the name is (0 the current one), or -1 for none.
static int local_search(KelLexer *lexer, KelString *name, KelExprState *e) {
    // Frames are searched innermost first and locals newest first, so the latest declaration
    // shadows older ones. info is the position in the active list, not in proto->locals.
    int level = 0;
    for (KelCompilerFrame *fs = lexer->frame; fs; fs = fs->enclosing, ++level) {
        for (int i = fs->active_count - 1; i >= 0; --i) {
            if (fs->proto->locals[fs->active[i]].name == name) {
                e->kind = KEL_EXPR_LOCAL;
                e->info = i;
                return level;
            }
        }
    }
    // info is left unset here; each caller fills it for its own frame.
    e->kind = KEL_EXPR_GLOBAL;
    return -1;
}

static void variable_single(KelLexer *lexer, KelString *name, KelExprState *e) {
    int level = local_search(lexer, name, e);
    // Locals of enclosing functions can be reached only through the `%name' upvalue syntax.
    if (level >= 1) {
        kel_compile_error_raise(lexer, "cannot access a variable in outer scope",
                                kel_string_text(name));
    }
    // A global is addressed by its name's string-constant index in the current function.
    if (level == -1) e->info = kel_string_constant_index(lexer->frame, name);
}

static int upvalue_index(KelLexer *lexer, const KelExprState &v) {
    KelCompilerFrame *fs = lexer->frame;
    // Equal kind and info give the same slot, so `%x' written twice in one function uses a single
    // upvalue.
    for (int i = 0; i < fs->upvalue_count; ++i) {
        if (fs->upvalues[i].kind == v.kind && fs->upvalues[i].info == v.info) return i;
    }
    kel_limit_enforce(lexer, fs->upvalue_count + 1, KEL_MAX_UPVALUES, "upvalues");
    fs->upvalues[fs->upvalue_count] = {v.kind, v.info};
    return fs->upvalue_count++;
}

static void upvalue_push(KelLexer *lexer, KelString *name) {
    KelCompilerFrame *fs = lexer->frame;
    // The main chunk has no enclosing frame in which to evaluate the captured value.
    condition_check(lexer, fs->enclosing != nullptr, "cannot access upvalue in main");
    KelExprState v;
    int level = local_search(lexer, name, &v);
    // For a global, the string index belongs to the enclosing frame, because closure_push
    // evaluates the upvalue there.
    if (level == -1) {
        v.info = kel_string_constant_index(fs->enclosing, name);
    } else if (level != 1) {
        error_here(lexer, "upvalue must be global or local to immediately outer scope");
    }
    kel_code_emit_arg(fs, KEL_OP_LOAD_CAPTURED, upvalue_index(lexer, v));
}

static void expression_single(KelLexer *lexer) {
    KelExprState e;
    expression(lexer, &e);
    // true asks for exactly one value on the stack, as for every list item but the last.
    kel_code_expression_to_stack(lexer->frame, &e, true);
}

// Every expression but the last gives one value; the last keeps an open call open.
static int expression_list(KelLexer *lexer) {
    KelExprState e;
    int n = 1;
    expression(lexer, &e);
    while (lexer->token.code == ',') {
        kel_code_expression_to_stack(lexer->frame, &e, true);
        token_next(lexer);
        expression(lexer, &e);
        ++n;
    }
    kel_code_expression_to_stack(lexer->frame, &e, false);
    // The count is of expressions, not values; an open call at the end counts as one.
    return n;
}

// Makes an expression list of n_values give exactly n_targets values.
static void values_adjust(KelLexer *lexer, int n_targets, int n_values) {
    KelCompilerFrame *fs = lexer->frame;
    // Examples. For `local a, b, c = f()`: surplus is 1 - 3 = -2, then -3 once the call is taken
    // out, so the call is set to 3 results. For `local a = 1, 2, f()`: surplus 2 becomes 1, the
    // call keeps 0 results and one value is adjusted away. For `local a, b = 1`: surplus -1 goes
    // to kel_code_adjust as it stands.
    int surplus = n_values - n_targets;
    if (n_values > 0 && kel_code_last_is_open_call(fs)) {
        --surplus; // the call itself
        if (surplus <= 0) {
            kel_code_call_results_set(fs, -surplus);
            surplus = 0;
        } else {
            kel_code_call_results_set(fs, 0);
        }
    }
    kel_code_adjust(fs, surplus);
}

static void call_arguments(KelLexer *lexer, int self) {
    KelCompilerFrame *fs = lexer->frame;
    // The function value lies just below the current level, and also below the self value when
    // self is 1. Since it is computed before any argument is pushed, it stays the callee's slot.
    int function_level = fs->level - self - 1;
    switch (lexer->token.code) {
    case '(': {
        int line = lexer->line;
        token_next(lexer);
        if (lexer->token.code != ')') expression_list(lexer);
        kel_token_match(lexer, ')', '(', line);
        break;
    }
    case '{': table_constructor(lexer); break;
    // A single string literal can stand as the whole argument list.
    case KEL_TOKEN_STRING:
        kel_code_constant_string(fs, kel_string_constant_index(fs, lexer->token.value.string));
        token_next(lexer);
        break;
    default: error_here(lexer, "function arguments expected");
    }
    // The call leaves nothing until its result count is known.
    fs->level = static_cast<int16_t>(function_level);
    kel_code_emit(fs, KEL_OP_INVOKE, function_level, KEL_OPEN_RESULTS);
}

static void variable_or_call_tail(KelLexer *lexer, KelExprState *v) {
    KelCompilerFrame *fs = lexer->frame;
    // Suffixes chain left to right; after each one v describes the whole expression so far.
    for (;;) {
        switch (lexer->token.code) {
        case '.':
            token_next(lexer);
            // The prefix is pushed, then the key. The load stays deferred as KEL_EXPR_INDEXED, so
            // the expression can still become an assignment target.
            kel_code_expression_to_stack(fs, v, true);
            kel_code_constant_string(fs, name_constant_check(lexer));
            v->kind = KEL_EXPR_INDEXED;
            break;
        case '[':
            token_next(lexer);
            kel_code_expression_to_stack(fs, v, true);
            v->kind = KEL_EXPR_INDEXED;
            expression_single(lexer);
            token_check(lexer, ']');
            break;
        case ':': {
            token_next(lexer);
            // The method name is read before the object is pushed. The METHOD_PREPARE that follows
            // is what makes call_arguments count a self slot.
            int name = name_constant_check(lexer);
            kel_code_expression_to_stack(fs, v, true);
            kel_code_emit_arg(fs, KEL_OP_METHOD_PREPARE, name);
            call_arguments(lexer, 1);
            // A call result is an ordinary stack value, which can be indexed or called again but
            // cannot be assigned.
            kel_code_stack_value(v);
            break;
        }
        case '(':
        case KEL_TOKEN_STRING:
        case '{':
            kel_code_expression_to_stack(fs, v, true);
            call_arguments(lexer, 0);
            kel_code_stack_value(v);
            break;
        default: return;
        }
    }
}

static void variable_or_call(KelLexer *lexer, KelExprState *v) {
    if (token_optional(lexer, '%')) {
        // A captured value is always a plain stack value, so `%x' cannot be an assignment target.
        upvalue_push(lexer, name_check(lexer));
        kel_code_stack_value(v);
    } else {
        variable_single(lexer, name_check(lexer), v);
    }
    variable_or_call_tail(lexer, v);
}

static void record_field(KelLexer *lexer) {
    KelCompilerFrame *fs = lexer->frame;
    switch (lexer->token.code) {
    // Key and value are both pushed; each STORE_RECORD later consumes its count of pairs.
    case KEL_TOKEN_NAME: kel_code_constant_string(fs, name_constant_check(lexer)); break;
    case '[':
        token_next(lexer);
        expression_single(lexer);
        token_check(lexer, ']');
        break;
    default: error_here(lexer, "<name> or `[' expected");
    }
    token_check(lexer, '=');
    expression_single(lexer);
}

static int record_fields(KelLexer *lexer) {
    KelCompilerFrame *fs = lexer->frame;
    int n = 1;
    record_field(lexer);
    while (lexer->token.code == ',') {
        token_next(lexer);
        // A trailing ',' before ';' or '}' is accepted.
        if (lexer->token.code == ';' || lexer->token.code == '}') break;
        record_field(lexer);
        ++n;
        // Flushes every 31 pairs. With exactly 31, the flush runs at n = 31 and the final
        // instruction stores 31 % 31 = 0 pairs.
        if (n % KEL_RECORD_FLUSH == 0) kel_code_emit_arg(fs, KEL_OP_STORE_RECORD, KEL_RECORD_FLUSH);
    }
    kel_code_emit_arg(fs, KEL_OP_STORE_RECORD, n % KEL_RECORD_FLUSH);
    return n;
}

static int list_fields(KelLexer *lexer) {
    KelCompilerFrame *fs = lexer->frame;
    int n = 1;
    expression_single(lexer);
    while (lexer->token.code == ',') {
        token_next(lexer);
        if (lexer->token.code == ';' || lexer->token.code == '}') break;
        expression_single(lexer);
        ++n;
        // The group number is what lands in A, so it is checked against A's field width.
        kel_limit_enforce(lexer, n / KEL_LIST_FLUSH, KEL_MAX_ARG_A,
                          "`item groups' in a list initializer");
        if (n % KEL_LIST_FLUSH == 0) {
            // A is the group index, B the item count. For 70 items: A=0, B=62 when n reaches 62,
            // then the final A=1, B=8. For 62 items, the final one is A=1, B=0.
            kel_code_emit(fs, KEL_OP_STORE_LIST, n / KEL_LIST_FLUSH - 1, KEL_LIST_FLUSH);
        }
    }
    kel_code_emit(fs, KEL_OP_STORE_LIST, n / KEL_LIST_FLUSH, n % KEL_LIST_FLUSH);
    return n;
}

// One part of a constructor; its kind is 0 for a list, 1 for a record, or the token that ends
// an empty part.
struct ConstructorPart {
    // Number of fields in the part, 0 for an empty part.
    int count;
    // For an empty part this holds the character code of ';' or '}', which never equals 0 or 1.
    int kind;
};

static ConstructorPart constructor_part(KelLexer *lexer) {
    switch (lexer->token.code) {
    case ';':
    case '}': return {0, lexer->token.code};
    case KEL_TOKEN_NAME:
        // A name opens a record only when `=' follows it; otherwise it begins a list expression.
        token_lookahead(lexer);
        if (lexer->lookahead.code != '=') return {list_fields(lexer), 0};
        return {record_fields(lexer), 1};
    case '[': return {record_fields(lexer), 1};
    default: return {list_fields(lexer), 0};
    }
}

static void table_constructor(KelLexer *lexer) {
    KelCompilerFrame *fs = lexer->frame;
    int line = lexer->line;
    // Emitted with 0 before the contents and patched with the real element count once both parts
    // are read.
    int at = kel_code_emit_arg(fs, KEL_OP_TABLE_NEW, 0);
    token_check(lexer, '{');
    ConstructorPart first = constructor_part(lexer);
    int count = first.count;
    if (token_optional(lexer, ';')) {
        ConstructorPart second = constructor_part(lexer);
        // The two parts must differ in kind. {1; x=2} and {; } pass, while {1; 2} and {;;} fail.
        condition_check(lexer, first.kind != second.kind, "invalid constructor syntax");
        count += second.count;
    }
    kel_token_match(lexer, '}', '{', line);
    kel_limit_enforce(lexer, count, KEL_MAX_ARG_U, "elements in a table constructor");
    fs->proto->code[at] = kel_word_u(KEL_OP_TABLE_NEW, count);
}

static void simple_expression(KelLexer *lexer, KelExprState *e) {
    KelCompilerFrame *fs = lexer->frame;
    switch (lexer->token.code) {
    case KEL_TOKEN_NUMBER: {
        double number = lexer->token.value.number;
        token_next(lexer);
        kel_code_numeral_push(fs, number);
        break;
    }
    case KEL_TOKEN_STRING:
        kel_code_constant_string(fs, kel_string_constant_index(fs, lexer->token.value.string));
        token_next(lexer);
        break;
    case KEL_TOKEN_NIL:
        // A nil literal is produced through a negative adjustment of one.
        kel_code_adjust(fs, -1);
        token_next(lexer);
        break;
    case '{': table_constructor(lexer); break;
    case KEL_TOKEN_FUNCTION: {
        int line = lexer->line;
        token_next(lexer);
        function_body(lexer, false, line);
        break;
    }
    case '(':
        nesting_enter(lexer);
        token_next(lexer);
        // The parenthesised expression keeps its own state; unlike the other cases, it does not
        // fall through to kel_code_stack_value.
        expression(lexer, e);
        token_check(lexer, ')');
        nesting_leave(lexer);
        return;
    case KEL_TOKEN_NAME:
    case '%': variable_or_call(lexer, e); return;
    default: error_here(lexer, "<expression> expected");
    }
    kel_code_stack_value(e);
}

static int binary_op_of(int token) {
    // The result indexes kel_priorities, so that table's rows follow the order of these
    // KEL_BINARY_* values.
    switch (token) {
    case '+': return KEL_BINARY_ADD;
    case '-': return KEL_BINARY_SUB;
    case '*': return KEL_BINARY_MUL;
    case '/': return KEL_BINARY_DIV;
    case '^': return KEL_BINARY_POW;
    case KEL_TOKEN_CONCAT: return KEL_BINARY_CONCAT;
    case KEL_TOKEN_NE: return KEL_BINARY_NE;
    case KEL_TOKEN_EQ: return KEL_BINARY_EQ;
    case '<': return KEL_BINARY_LT;
    case KEL_TOKEN_LE: return KEL_BINARY_LE;
    case '>': return KEL_BINARY_GT;
    case KEL_TOKEN_GE: return KEL_BINARY_GE;
    case KEL_TOKEN_AND: return KEL_BINARY_AND;
    case KEL_TOKEN_OR: return KEL_BINARY_OR;
    default: return KEL_BINARY_NONE;
    }
}

// Left and right priority per binary operator; a lower right one makes it right-associative.
static const struct {
    // With equal sides an operator groups left to right. In a {9, 8} row the right operand is read
    // with limit 8, so a following operator of left priority 9 binds into it first: a op b op c
    // groups as a op (b op c).
    int8_t left, right;
} kel_priorities[] = {{5, 5}, {5, 5}, {6, 6}, {6, 6}, {9, 8}, {4, 3}, {2, 2},
                      {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {1, 1}, {1, 1}};

// Reads an operand and the operators whose left priority is above limit; answers the first
// operator left untreated.
static int subexpression(KelLexer *lexer, KelExprState *e, int limit) {
    // Unary operators recurse, so each prefix counts as one nesting level.
    int unary = lexer->token.code == '-'             ? KEL_UNARY_MINUS
                : lexer->token.code == KEL_TOKEN_NOT ? KEL_UNARY_NOT
                                                     : KEL_UNARY_NONE;
    if (unary != KEL_UNARY_NONE) {
        nesting_enter(lexer);
        token_next(lexer);
        subexpression(lexer, e, KEL_UNARY_PRIORITY);
        kel_code_unary_op(lexer->frame, unary, e);
        nesting_leave(lexer);
    } else {
        simple_expression(lexer, e);
    }
    // For `a - b - c` with {5, 5}: b is read with limit 5, and the second '-' (5, not above 5) is
    // handed back. The loop then applies it to (a - b).
    int op = binary_op_of(lexer->token.code);
    while (op != KEL_BINARY_NONE && kel_priorities[op].left > limit) {
        KelExprState right;
        token_next(lexer);
        // The left operand is settled before the right one is compiled, so its code comes first.
        kel_code_binary_left(lexer->frame, op, e);
        int next = subexpression(lexer, &right, kel_priorities[op].right);
        kel_code_binary_right(lexer->frame, op, e, &right);
        op = next;
    }
    return op;
}

static void expression(KelLexer *lexer, KelExprState *e) {
    // With -1 every operator's left priority is above the limit.
    subexpression(lexer, e, -1);
}

static bool block_follow(int token) {
    // The tokens that can end a block; `return' also uses them to see that no values follow.
    switch (token) {
    case KEL_TOKEN_ELSE:
    case KEL_TOKEN_ELSEIF:
    case KEL_TOKEN_END:
    case KEL_TOKEN_UNTIL:
    case KEL_TOKEN_EOS: return true;
    default: return false;
    }
}

static void loop_enter(KelCompilerFrame *fs, KelLoopScope *loop) {
    // The stack level at the loop's start is recorded so a break can drop whatever was pushed
    // since.
    loop->level = fs->level;
    loop->breaks = KEL_NO_JUMP;
    loop->enclosing = fs->loop;
    fs->loop = loop;
}

static void loop_leave(KelCompilerFrame *fs, KelLoopScope *loop) {
    fs->loop = loop->enclosing;
    // Every break of this loop is sent to the instruction that follows it.
    kel_code_jumps_patch(fs, loop->breaks, kel_code_label(fs));
}

// A condition that goes on when true; its false exits are left in e.
static void condition(KelLexer *lexer, KelExprState *e) {
    expression(lexer, e);
    kel_code_jump_if_true(lexer->frame, e, false);
}

static void while_statement(KelLexer *lexer, int line) {
    KelCompilerFrame *fs = lexer->frame;
    // The label is taken before the condition, so each iteration re-evaluates it.
    int start = kel_code_label(fs);
    KelLoopScope loop;
    loop_enter(fs, &loop);
    token_next(lexer);
    KelExprState e;
    condition(lexer, &e);
    token_check(lexer, KEL_TOKEN_DO);
    block(lexer);
    // The body's end branches back to the condition; the false exits then land just past that
    // branch.
    kel_code_jumps_patch(fs, kel_code_branch_emit(fs), start);
    kel_code_jumps_patch(fs, e.false_exits, kel_code_label(fs));
    kel_token_match(lexer, KEL_TOKEN_END, KEL_TOKEN_WHILE, line);
    loop_leave(fs, &loop);
}

static void repeat_statement(KelLexer *lexer, int line) {
    KelCompilerFrame *fs = lexer->frame;
    int start = kel_code_label(fs);
    KelLoopScope loop;
    loop_enter(fs, &loop);
    token_next(lexer);
    // block() ends the body's locals before `until', so the condition cannot see them.
    block(lexer);
    kel_token_match(lexer, KEL_TOKEN_UNTIL, KEL_TOKEN_REPEAT, line);
    KelExprState e;
    condition(lexer, &e);
    kel_code_jumps_patch(fs, e.false_exits, start);
    loop_leave(fs, &loop);
}

// The body of both loops; their three control values are the locals just declared.
static void loop_body(KelLexer *lexer, int enter_op, int next_op) {
    KelCompilerFrame *fs = lexer->frame;
    // Emitted with an unresolved jump and patched to the instruction after next_op, which jumps
    // back to start.
    int enter = kel_code_emit_arg(fs, enter_op, KEL_NO_JUMP);
    int start = kel_code_label(fs);
    token_check(lexer, KEL_TOKEN_DO);
    // The three controls become visible only now, after their initial values are on the stack, so
    // those expressions cannot see the loop variable.
    locals_activate(lexer, 3);
    block(lexer);
    kel_code_jumps_patch(fs, kel_code_emit_arg(fs, next_op, KEL_NO_JUMP), start);
    kel_code_jumps_patch(fs, enter, kel_code_label(fs));
    kel_locals_end(fs, 3);
}

static void for_numeric(KelLexer *lexer, KelString *name) {
    token_check(lexer, '=');
    expression_single(lexer);
    token_check(lexer, ',');
    expression_single(lexer);
    if (token_optional(lexer, ',')) {
        expression_single(lexer);
    } else {
        // Without a step, 1 is loaded in its place.
        kel_code_emit_arg(lexer->frame, KEL_OP_LOAD_INT, 1);
    }
    // The loop variable takes offset 0, then the limit and the step, matching the order their
    // values were pushed.
    local_declare(lexer, name, 0);
    local_declare_internal(lexer, "(limit)", 1);
    local_declare_internal(lexer, "(step)", 2);
    loop_body(lexer, KEL_OP_LOOP_ENTER, KEL_OP_LOOP_NEXT);
}

static void for_table(KelLexer *lexer, KelString *key_name) {
    token_check(lexer, ',');
    KelString *value_name = name_check(lexer);
    condition_check(lexer,
                    lexer->token.code == KEL_TOKEN_NAME &&
                        lexer->token.value.string == kel_string_intern_c(lexer->state, "in"),
                    "`in' expected");
    token_next(lexer);
    expression_single(lexer);
    // The table comes first, then the key and value names, matching the three slots loop_body
    // activates.
    local_declare_internal(lexer, "(table)", 0);
    local_declare(lexer, key_name, 1);
    local_declare(lexer, value_name, 2);
    loop_body(lexer, KEL_OP_EACH_ENTER, KEL_OP_EACH_NEXT);
}

static void for_statement(KelLexer *lexer, int line) {
    KelCompilerFrame *fs = lexer->frame;
    KelLoopScope loop;
    // The loop scope is opened before the control values are pushed, so a break drops them too.
    loop_enter(fs, &loop);
    token_next(lexer);
    KelString *name = name_check(lexer);
    switch (lexer->token.code) {
    case '=': for_numeric(lexer, name); break;
    case ',': for_table(lexer, name); break;
    default: error_here(lexer, "`=' or `,' expected");
    }
    kel_token_match(lexer, KEL_TOKEN_END, KEL_TOKEN_FOR, line);
    loop_leave(fs, &loop);
}

static void condition_and_block(KelLexer *lexer, KelExprState *e) {
    token_next(lexer);
    condition(lexer, e);
    token_check(lexer, KEL_TOKEN_THEN);
    block(lexer);
}

static void if_statement(KelLexer *lexer, int line) {
    KelCompilerFrame *fs = lexer->frame;
    KelExprState e;
    int escapes = KEL_NO_JUMP;
    condition_and_block(lexer, &e);
    while (lexer->token.code == KEL_TOKEN_ELSEIF) {
        // Each arm but the last ends with a branch to the end of the statement. The previous
        // condition's false exits then land on the next condition.
        kel_code_jumps_concat(fs, &escapes, kel_code_branch_emit(fs));
        kel_code_jumps_patch(fs, e.false_exits, kel_code_label(fs));
        condition_and_block(lexer, &e);
    }
    if (lexer->token.code == KEL_TOKEN_ELSE) {
        kel_code_jumps_concat(fs, &escapes, kel_code_branch_emit(fs));
        kel_code_jumps_patch(fs, e.false_exits, kel_code_label(fs));
        token_next(lexer);
        block(lexer);
    } else {
        // Without an else, a false last condition goes straight to the end together with the arm
        // escapes.
        kel_code_jumps_concat(fs, &escapes, e.false_exits);
    }
    kel_code_jumps_patch(fs, escapes, kel_code_label(fs));
    kel_token_match(lexer, KEL_TOKEN_END, KEL_TOKEN_IF, line);
}

static void local_statement(KelLexer *lexer) {
    int names = 0;
    do {
        token_next(lexer);
        local_declare(lexer, name_check(lexer), names++);
    } while (lexer->token.code == ',');
    int values = token_optional(lexer, '=') ? expression_list(lexer) : 0;
    values_adjust(lexer, names, values);
    locals_activate(lexer, names);
}

// A function name of at most one level; answers whether it names a method.
static bool function_name(KelLexer *lexer, KelExprState *v) {
    variable_single(lexer, name_check(lexer), v);
    // Only one `.' or `:' level is allowed after the base name.
    if (lexer->token.code != ':' && lexer->token.code != '.') return false;
    bool method = lexer->token.code == ':';
    token_next(lexer);
    kel_code_expression_to_stack(lexer->frame, v, true);
    kel_code_constant_string(lexer->frame, name_constant_check(lexer));
    v->kind = KEL_EXPR_INDEXED;
    return method;
}

static void function_statement(KelLexer *lexer, int line) {
    KelExprState v;
    token_next(lexer);
    bool method = function_name(lexer, &v);
    // A method body gets `self' as its first local.
    function_body(lexer, method, line);
    // The closure is on the stack by now and is stored into the name just read.
    kel_code_assign_target(lexer->frame, &v);
}

// Targets left to right, then the values, stored from the last target to the first; answers
// the tables and keys of indexed targets still on the stack.
static int assignment(KelLexer *lexer, KelExprState *v, int targets) {
    // targets counts this target and the ones left of it.
    kel_limit_enforce(lexer, targets, KEL_MAX_ASSIGN_TARGETS, "variables in a multiple assignment");
    int left = 0;
    if (lexer->token.code == ',') {
        token_next(lexer);
        KelExprState next;
        variable_or_call(lexer, &next);
        // Call results and `%name' values cannot be assigned to.
        condition_check(lexer, next.kind != KEL_EXPR_STACK, "syntax error");
        left = assignment(lexer, &next, targets + 1);
    } else {
        token_check(lexer, '=');
        values_adjust(lexer, targets, expression_list(lexer));
    }
    if (v->kind != KEL_EXPR_INDEXED) {
        kel_code_assign_target(lexer->frame, v);
    } else {
        // Other targets' tables and keys may lie between this one's and its value.
        kel_code_emit(lexer->frame, KEL_OP_STORE_INDEX, left + targets + 2, 1);
        left += 2;
    }
    return left;
}

static void expression_statement(KelLexer *lexer) {
    KelCompilerFrame *fs = lexer->frame;
    KelExprState v;
    variable_or_call(lexer, &v);
    if (v.kind == KEL_EXPR_STACK) {
        // A call used as a statement keeps none of its results. Any other stack value, such as a
        // bare `%x', is a syntax error.
        condition_check(lexer, kel_code_last_is_open_call(fs), "syntax error");
        kel_code_call_results_set(fs, 0);
    } else {
        kel_code_adjust(fs, assignment(lexer, &v, 1));
    }
}

static void return_statement(KelLexer *lexer) {
    KelCompilerFrame *fs = lexer->frame;
    token_next(lexer);
    // A return with no values is recognised by a following block end or ';'.
    if (!block_follow(lexer->token.code) && lexer->token.code != ';') expression_list(lexer);
    // The values above the active locals are the results; the level then drops back to the locals.
    kel_code_emit_arg(fs, KEL_OP_RESULTS, fs->active_count);
    fs->level = fs->active_count;
}

static void break_statement(KelLexer *lexer) {
    KelCompilerFrame *fs = lexer->frame;
    KelLoopScope *loop = fs->loop;
    // fs->loop is the innermost enclosing loop of this function only, so a break inside a nested
    // function cannot reach an outer function's loop.
    if (!loop) error_here(lexer, "no loop to break");
    int level = fs->level;
    token_next(lexer);
    // Temporaries pushed since the loop began are dropped before the jump.
    kel_code_adjust(fs, level - loop->level);
    kel_code_jumps_concat(fs, &loop->breaks, kel_code_branch_emit(fs));
    // Never run: it keeps the compile-time level and the debug replay right.
    kel_code_adjust(fs, loop->level - level);
}

// Answers whether the statement must be the last of its chunk.
static bool statement(KelLexer *lexer) {
    // The line of the statement's first token, used when reporting an unclosed construct.
    int line = lexer->line;
    switch (lexer->token.code) {
    case KEL_TOKEN_IF: if_statement(lexer, line); return false;
    case KEL_TOKEN_WHILE: while_statement(lexer, line); return false;
    case KEL_TOKEN_DO:
        token_next(lexer);
        block(lexer);
        kel_token_match(lexer, KEL_TOKEN_END, KEL_TOKEN_DO, line);
        return false;
    case KEL_TOKEN_FOR: for_statement(lexer, line); return false;
    case KEL_TOKEN_REPEAT: repeat_statement(lexer, line); return false;
    case KEL_TOKEN_FUNCTION: function_statement(lexer, line); return false;
    case KEL_TOKEN_LOCAL: local_statement(lexer); return false;
    case KEL_TOKEN_NAME:
    case '%': expression_statement(lexer); return false;
    // Only `return' and `break' answer true, so statement_list stops after them. A following token
    // that does not end the block then fails in the caller's match.
    case KEL_TOKEN_RETURN: return_statement(lexer); return true;
    case KEL_TOKEN_BREAK: break_statement(lexer); return true;
    default: error_here(lexer, "<statement> expected");
    }
}

static void statement_list(KelLexer *lexer) {
    bool last = false;
    while (!last && !block_follow(lexer->token.code)) {
        // Each statement adds one nesting level while it is compiled.
        nesting_enter(lexer);
        last = statement(lexer);
        nesting_leave(lexer);
        // A ';' may follow any statement.
        token_optional(lexer, ';');
    }
}

static void block(KelLexer *lexer) {
    KelCompilerFrame *fs = lexer->frame;
    int active = fs->active_count;
    statement_list(lexer);
    // Values of the block's locals are dropped from the stack, then their live ranges are closed.
    kel_code_adjust(fs, fs->active_count - active);
    kel_locals_end(fs, fs->active_count - active);
}

static void parameter_list(KelLexer *lexer) {
    KelCompilerFrame *fs = lexer->frame;
    int count = 0;
    bool dots = false;
    if (lexer->token.code != ')') {
        do {
            switch (lexer->token.code) {
            case KEL_TOKEN_DOTS:
                token_next(lexer);
                dots = true;
                break;
            case KEL_TOKEN_NAME: local_declare(lexer, name_check(lexer), count++); break;
            default: error_here(lexer, "<name> or `...' expected");
            }
        } while (!dots && token_optional(lexer, ','));
    }
    locals_activate(lexer, count);
    // active_count already includes `self' for a method, so self counts toward this limit.
    kel_limit_enforce(lexer, fs->active_count, KEL_MAX_PARAMETERS, "parameters");
    fs->proto->parameter_count = static_cast<uint16_t>(fs->active_count);
    fs->proto->is_vararg = dots;
    if (dots) {
        // `arg' is declared after parameter_count is stored, so it is not counted as a parameter.
        local_declare_internal(lexer, "arg", 0);
        locals_activate(lexer, 1);
    }
    // The code starts with the parameters, `self' and `arg' already on the stack.
    kel_code_level_change(fs, fs->active_count);
}

static void closure_push(KelLexer *lexer, KelCompilerFrame *child) {
    KelCompilerFrame *fs = lexer->frame;
    // Each captured value is evaluated in the enclosing function; lexer->frame is the parent again
    // by the time this runs.
    for (int i = 0; i < child->upvalue_count; ++i) {
        KelExprState e = {child->upvalues[i].kind, {child->upvalues[i].info}, KEL_NO_JUMP};
        kel_code_expression_to_stack(fs, &e, true);
    }
    // A is the nested prototype's index and B the number of pushed captures it consumes.
    kel_code_emit(fs, KEL_OP_CLOSURE_MAKE, kel_nested_index(fs, child->proto),
                  child->upvalue_count);
}

static void function_body(KelLexer *lexer, bool method, int line) {
    KelCompilerFrame child;
    kel_compiler_frame_open(lexer, &child);
    // line is that of the `function' keyword, read by the caller before it was consumed.
    child.proto->line_defined = line;
    token_check(lexer, '(');
    if (method) {
        local_declare_internal(lexer, "self", 0);
        locals_activate(lexer, 1);
    }
    parameter_list(lexer);
    token_check(lexer, ')');
    statement_list(lexer);
    kel_token_match(lexer, KEL_TOKEN_END, KEL_TOKEN_FUNCTION, line);
    // The child frame is closed before closure_push, so the upvalue loads and CLOSURE_MAKE are
    // emitted into the parent.
    kel_compiler_frame_close(lexer);
    closure_push(lexer, &child);
}

KelFunctionDef *kel_parse(KelState *state, KelStream *stream) {
    KelLexer lexer;
    kel_lexer_init(state, &lexer, stream, kel_string_intern_c(state, stream->name));
    KelCompilerFrame main;
    kel_compiler_frame_open(&lexer, &main);
    // Reads the first token; the grammar functions expect lexer->token to hold the current token
    // already.
    token_next(&lexer);
    statement_list(&lexer);
    // A block-ending token left at top level, such as a stray `end', is refused here.
    condition_check(&lexer, lexer.token.code == KEL_TOKEN_EOS, "<eof> expected");
    kel_compiler_frame_close(&lexer);
    return main.proto;
}
