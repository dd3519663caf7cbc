#include "kel/kel_opcodes.h"

namespace {
constexpr int8_t N = KEL_MODE_NONE, U = KEL_MODE_U, S = KEL_MODE_S, AB = KEL_MODE_AB;
constexpr int8_t V = KEL_PUSHES_VARY;
} // namespace

const KelOpcodeProperties kel_opcode_properties[KEL_OPCODE_COUNT] = {
    {N, 0, 0},  // HALT
    {U, 0, 0},  // RESULTS
    {AB, V, 0}, // INVOKE
    {AB, 0, 0}, // INVOKE_RESULTS
    {U, V, 0},  // NILS
    {U, V, 0},  // DROP
    {S, 1, 0},  // LOAD_INT
    {U, 1, 0},  // LOAD_STRING
    {U, 1, 0},  // LOAD_NUMBER
    {U, 1, 0},  // LOAD_NUMBER_NEG
    {U, 1, 0},  // LOAD_CAPTURED
    {U, 1, 0},  // LOAD_LOCAL
    {U, 1, 0},  // LOAD_GLOBAL
    {N, 1, 2},  // INDEX
    {U, 1, 1},  // INDEX_NAME
    {U, 1, 1},  // INDEX_LOCAL
    {U, 2, 1},  // METHOD_PREPARE
    {U, 1, 0},  // TABLE_NEW
    {U, 0, 1},  // STORE_LOCAL
    {U, 0, 1},  // STORE_GLOBAL
    {AB, V, 0}, // STORE_INDEX
    {AB, V, 0}, // STORE_LIST
    {U, V, 0},  // STORE_RECORD
    {N, 1, 2},  // ARITH_ADD
    {S, 1, 1},  // ARITH_ADD_INT
    {N, 1, 2},  // ARITH_SUB
    {N, 1, 2},  // ARITH_MUL
    {N, 1, 2},  // ARITH_DIV
    {N, 1, 2},  // ARITH_POW
    {U, V, 0},  // JOIN
    {N, 1, 1},  // ARITH_NEG
    {N, 1, 1},  // LOGIC_NOT
    {S, 0, 2},  // BRANCH_NE
    {S, 0, 2},  // BRANCH_EQ
    {S, 0, 2},  // BRANCH_LT
    {S, 0, 2},  // BRANCH_LE
    {S, 0, 2},  // BRANCH_GT
    {S, 0, 2},  // BRANCH_GE
    {S, 0, 1},  // BRANCH_TRUE
    {S, 0, 1},  // BRANCH_NIL
    {S, 0, 1},  // BRANCH_TRUE_KEEP
    {S, 0, 1},  // BRANCH_NIL_KEEP
    {S, 0, 0},  // BRANCH
    {N, 0, 0},  // NIL_SKIP
    {S, 0, 0},  // LOOP_ENTER
    {S, 0, 3},  // LOOP_NEXT
    {S, 2, 0},  // EACH_ENTER
    {S, 0, 3},  // EACH_NEXT
    {AB, V, 0}, // CLOSURE_MAKE
};
