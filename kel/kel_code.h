// The code generator: emits instructions for the parser, folding each into the previous one
// where a rule allows, keeps the compile-time stack level and the maximum stack size, threads
// conditions through jump lists, and builds a prototype's constants, locals and line table.
#pragma once

#include "kel/kel_lex.h"
#include "kel/kel_opcodes.h"

enum KelExprKind {
    KEL_EXPR_GLOBAL,  // info: the name's string-constant index
    KEL_EXPR_LOCAL,   // info: the local's stack index
    KEL_EXPR_INDEXED, // table and key on the stack
    KEL_EXPR_STACK,   // a value on the stack, or a condition: its last instruction and two lists
};

struct KelExprState {
    int kind;
    union {
        int info;
        int true_exits;
    };
    int false_exits;
};

// A captured value: a local of the enclosing function or a global it reads.
struct KelUpvalueDesc {
    int kind;
    int info;
};

struct KelLoopScope {
    KelLoopScope *enclosing;
    int breaks;
    int level;
};

struct KelCompilerFrame {
    KelFunctionDef *proto;
    KelCompilerFrame *enclosing;
    KelLexer *lexer;
    KelState *state;
    int pc;
    int last_target;
    int pending; // jumps to the last target, fixed when the position moves on
    int16_t level;
    int16_t active_count;
    int16_t upvalue_count;
    int last_line;
    KelLoopScope *loop;
    KelUpvalueDesc upvalues[KEL_MAX_UPVALUES];
    int active[KEL_MAX_LOCALS]; // indices into the prototype's local information
};

enum KelBinaryOp {
    KEL_BINARY_ADD,
    KEL_BINARY_SUB,
    KEL_BINARY_MUL,
    KEL_BINARY_DIV,
    KEL_BINARY_POW,
    KEL_BINARY_CONCAT,
    KEL_BINARY_NE,
    KEL_BINARY_EQ,
    KEL_BINARY_LT,
    KEL_BINARY_LE,
    KEL_BINARY_GT,
    KEL_BINARY_GE,
    KEL_BINARY_AND,
    KEL_BINARY_OR,
    KEL_BINARY_NONE
};

enum KelUnaryOp { KEL_UNARY_MINUS, KEL_UNARY_NOT, KEL_UNARY_NONE };

// The index of the emitted (or folded) instruction, or -1 when nothing was emitted.
int kel_code_emit(KelCompilerFrame *fs, int op, int a, int b);
int kel_code_emit_noarg(KelCompilerFrame *fs, int op);
int kel_code_emit_arg(KelCompilerFrame *fs, int op, int a);
void kel_code_level_change(KelCompilerFrame *fs, int delta);
void kel_code_adjust(KelCompilerFrame *fs, int n); // n > 0 pops, n < 0 pushes nils

int kel_code_branch_emit(KelCompilerFrame *fs);
int kel_code_label(KelCompilerFrame *fs);
void kel_code_jumps_patch(KelCompilerFrame *fs, int list, int target);
// Joins other into *list; other is no list of its own afterwards.
void kel_code_jumps_concat(KelCompilerFrame *fs, int *list, int other);
void kel_code_jump_target_set(KelCompilerFrame *fs, int index, int target);
int kel_code_jump_next(KelCompilerFrame *fs, int index);
void kel_code_jumps_resolve(KelCompilerFrame *fs, int list, int target, int special_op,
                            int special_target);

void kel_code_numeral_push(KelCompilerFrame *fs, double number);
void kel_code_constant_string(KelCompilerFrame *fs, int index);
int kel_string_constant_index(KelCompilerFrame *fs, KelString *s);
int kel_number_constant_index(KelCompilerFrame *fs, double number);
int kel_nested_index(KelCompilerFrame *fs, KelFunctionDef *nested); // adds a nested prototype

// Makes e a value on the stack, with no jumps pending.
void kel_code_stack_value(KelExprState *e);
void kel_code_variable_load(KelCompilerFrame *fs, KelExprState *e);
void kel_code_variable_load_single(KelCompilerFrame *fs, KelExprState *e);
void kel_code_expression_to_stack(KelCompilerFrame *fs, KelExprState *e, bool single);
void kel_code_assign_target(KelCompilerFrame *fs, const KelExprState *e);
void kel_code_call_results_set(KelCompilerFrame *fs, int n);
bool kel_code_last_is_open_call(KelCompilerFrame *fs);

void kel_code_jump_if_true(KelCompilerFrame *fs, KelExprState *e, bool keep);
void kel_code_jump_if_false(KelCompilerFrame *fs, KelExprState *e, bool keep);
void kel_code_unary_op(KelCompilerFrame *fs, int op, KelExprState *e);
void kel_code_binary_left(KelCompilerFrame *fs, int op, KelExprState *e);
void kel_code_binary_right(KelCompilerFrame *fs, int op, KelExprState *e1, KelExprState *e2);

// Locals: registered in the prototype's information, and ended (their scope closed) last first.
int kel_local_register(KelCompilerFrame *fs, KelString *name);
void kel_locals_end(KelCompilerFrame *fs, int n);

void kel_compiler_frame_open(KelLexer *lexer, KelCompilerFrame *fs);
void kel_compiler_frame_close(KelLexer *lexer);
void kel_code_line_info(KelCompilerFrame *fs);
