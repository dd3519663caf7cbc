// The debug interface inside the runtime: type errors of operations on values, naming the
// culprit where the running script allows; line lookups, the current instruction and line of an
// active call, and the symbolic replay of a prototype's code that finds names of stack values.
#pragma once

#include "kel/kel_object.h"

[[noreturn]] void kel_operand_error(KelState *state, const KelValue *slot, const char *operation);
[[noreturn]] void kel_operand_pair_error(KelState *state, const KelValue *first, int type,
                                         const char *operation);
[[noreturn]] void kel_comparison_error(KelState *state, const KelValue *first,
                                       const KelValue *second);

// The line of an instruction from a prototype's line table, starting from a known position and
// its line (0 and 1 from scratch); the position reached is stored back. -1 without a table or
// for instruction -1.
int kel_line_lookup(const int32_t *lines, int instruction, int line, int *position);

// The current instruction of an active call, -1 for native calls and call hooks.
int kel_frame_pc(const KelValue *mark);
// The line of the current instruction of an active call, -1 when unknown.
int kel_frame_line(const KelValue *mark);

// The instruction that last wrote a stack position, replaying a prototype's code up to (not
// including) an instruction; -1 when none did.
int kel_code_replay(const KelFunctionDef *proto, int last, int position);
