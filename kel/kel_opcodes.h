// The instruction set shared by the code generator, the interpreter, the chunk loader and the
// debug interface: the opcodes, the fields of an instruction word, the per-opcode property table
// and the limits the instruction fields impose.
#pragma once

#include <stdint.h>

enum KelOpcode {
    KEL_OP_HALT,
    KEL_OP_RESULTS,
    KEL_OP_INVOKE,
    KEL_OP_INVOKE_RESULTS,
    KEL_OP_NILS,
    KEL_OP_DROP,
    KEL_OP_LOAD_INT,
    KEL_OP_LOAD_STRING,
    KEL_OP_LOAD_NUMBER,
    KEL_OP_LOAD_NUMBER_NEG,
    KEL_OP_LOAD_CAPTURED,
    KEL_OP_LOAD_LOCAL,
    KEL_OP_LOAD_GLOBAL,
    KEL_OP_INDEX,
    KEL_OP_INDEX_NAME,
    KEL_OP_INDEX_LOCAL,
    KEL_OP_METHOD_PREPARE,
    KEL_OP_TABLE_NEW,
    KEL_OP_STORE_LOCAL,
    KEL_OP_STORE_GLOBAL,
    KEL_OP_STORE_INDEX,
    KEL_OP_STORE_LIST,
    KEL_OP_STORE_RECORD,
    KEL_OP_ARITH_ADD,
    KEL_OP_ARITH_ADD_INT,
    KEL_OP_ARITH_SUB,
    KEL_OP_ARITH_MUL,
    KEL_OP_ARITH_DIV,
    KEL_OP_ARITH_POW,
    KEL_OP_JOIN,
    KEL_OP_ARITH_NEG,
    KEL_OP_LOGIC_NOT,
    KEL_OP_BRANCH_NE,
    KEL_OP_BRANCH_EQ,
    KEL_OP_BRANCH_LT,
    KEL_OP_BRANCH_LE,
    KEL_OP_BRANCH_GT,
    KEL_OP_BRANCH_GE,
    KEL_OP_BRANCH_TRUE,
    KEL_OP_BRANCH_NIL,
    KEL_OP_BRANCH_TRUE_KEEP,
    KEL_OP_BRANCH_NIL_KEEP,
    KEL_OP_BRANCH,
    KEL_OP_NIL_SKIP,
    KEL_OP_LOOP_ENTER,
    KEL_OP_LOOP_NEXT,
    KEL_OP_EACH_ENTER,
    KEL_OP_EACH_NEXT,
    KEL_OP_CLOSURE_MAKE,
    KEL_OPCODE_COUNT
};

// How an opcode uses the 26 bits above its own 6.
enum KelArgumentMode { KEL_MODE_NONE, KEL_MODE_U, KEL_MODE_S, KEL_MODE_AB };

// The push count of the instructions whose effect on the stack depends on their arguments.
constexpr int KEL_PUSHES_VARY = -1;

struct KelOpcodeProperties {
    int8_t mode;
    int8_t pushes; // as the code generator counts them; KEL_PUSHES_VARY where it depends
    int8_t pops;
};

extern const KelOpcodeProperties kel_opcode_properties[KEL_OPCODE_COUNT];

constexpr int KEL_MAX_ARG_U = 0x3FFFFFF;
constexpr int KEL_MAX_ARG_S = 0x1FFFFFF;
constexpr int KEL_MAX_ARG_A = 0x1FFFF;
constexpr int KEL_MAX_ARG_B = 0x1FF;

// The end of a jump list, and the offset of a jump not yet resolved.
constexpr int KEL_NO_JUMP = -1;
// The B of a call that keeps every result.
constexpr int KEL_OPEN_RESULTS = 255;
// List items per KEL_OP_STORE_LIST, record pairs per KEL_OP_STORE_RECORD.
constexpr int KEL_LIST_FLUSH = 62;
constexpr int KEL_RECORD_FLUSH = 31;

// Limits of a compiled function.
constexpr int KEL_MAX_STACK = 250;
constexpr int KEL_MAX_LOCALS = 200;
constexpr int KEL_MAX_UPVALUES = 32;
constexpr int KEL_MAX_PARAMETERS = 100;
// Functions nested in one another, and the nesting of statements and parenthesised or unary
// expressions, bounded so that compiling and loading cannot exhaust the native stack.
constexpr int KEL_MAX_NESTING = 200;
// The last entry of every line table.
constexpr int32_t KEL_LINE_TABLE_END = 0x7FFFFFFD;

inline int kel_op(uint32_t i) {
    return static_cast<int>(i & 0x3F);
}
inline int kel_arg_u(uint32_t i) {
    return static_cast<int>(i >> 6);
}
inline int kel_arg_s(uint32_t i) {
    return static_cast<int>(i >> 6) - KEL_MAX_ARG_S;
}
inline int kel_arg_a(uint32_t i) {
    return static_cast<int>(i >> 15);
}
inline int kel_arg_b(uint32_t i) {
    return static_cast<int>((i >> 6) & KEL_MAX_ARG_B);
}

inline uint32_t kel_word_u(int op, int u) {
    return static_cast<uint32_t>(op) | static_cast<uint32_t>(u) << 6;
}
inline uint32_t kel_word_s(int op, int s) {
    return kel_word_u(op, s + KEL_MAX_ARG_S);
}
inline uint32_t kel_word_ab(int op, int a, int b) {
    return static_cast<uint32_t>(op) | static_cast<uint32_t>(a) << 15 |
           static_cast<uint32_t>(b) << 6;
}
inline uint32_t kel_word_op_set(uint32_t i, int op) {
    return (i & ~0x3Fu) | static_cast<uint32_t>(op);
}

// The opcodes that jump: the comparisons, the tests and the plain jump.
inline bool kel_op_is_jump(int op) {
    return op >= KEL_OP_BRANCH_NE && op <= KEL_OP_BRANCH;
}
