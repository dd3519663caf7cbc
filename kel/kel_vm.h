// The interpreter: runs the code of scripted closures on the value stack (kel_script_run, in
// kel_compiler.h), with the preparation of variable arguments and the line hook's check.
#pragma once

#include "kel/kel_object.h"

// A variable-argument function's missing fixed arguments become nil; the values after them are
// packed into the table of kel_varargs_table.
void kel_extra_args_collect(KelState *state, KelValue *base, int fixed_count);
// Packs the values from first to the top into a table (keys 1, 2, ... and "n"), which replaces
// them as the top value.
void kel_varargs_table(KelState *state, KelValue *first);
// Run before each instruction while a line hook is set.
void kel_hook_line_check(KelState *state, KelValue *base, KelValue *top, KelHook hook);
