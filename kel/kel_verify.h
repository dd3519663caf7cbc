// The checks that a prototype read from a precompiled chunk passes before anything can run it:
// every instruction's opcode and operands, the stack depth along every path of the code against
// the maximum stack size, the line table and the ranges of the locals. A prototype that passes
// cannot make the interpreter, the debug interface or the line hook read or write out of bounds.
#pragma once

#include "kel/kel_object.h"

struct KelCodeProblem {
    const char *what; // NULL when the prototype is sound
    int instruction;  // the instruction concerned, -1 for none
};

// The prototype's code is code_length words (its code length field is not set yet); its nested
// prototypes have passed already.
KelCodeProblem kel_code_verify(const KelFunctionDef *proto, int code_length);
bool kel_line_table_verify(const KelFunctionDef *proto, int code_length);
bool kel_locals_verify(const KelFunctionDef *proto, int code_length);

// How many captured values the code of a finished prototype reads (the highest index + 1).
int kel_captured_needed(const KelFunctionDef *proto);
