// The mark-and-sweep collector: roots are the globals, the tag methods, the stack and the locked
// references; unreachable userdata boxes get their tag's "gc" method before they are freed.
#pragma once

#include "kel/kel_object.h"

void kel_gc_maybe_run(KelState *state);
void kel_gc_collect(KelState *state);
void kel_gc_method_call(KelState *state, const KelValue *value);

// Frees the unmarked objects (every object with all set); unreachable boxes go to their tag's
// list of boxes waiting for the "gc" method.
void kel_gc_sweep_all(KelState *state, int all);

// When the state closes: every box gets its "gc" method, then every object is freed.
void kel_gc_close(KelState *state);
