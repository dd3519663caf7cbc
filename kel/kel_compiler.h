// What the compiler, the precompiled-chunk loader and the interpreter give the runtime core.
#pragma once

#include "kel/kel_object.h"

struct KelStream;

// The main prototype of a source chunk; compile errors end the load (status 3).
KelFunctionDef *kel_parse(KelState *state, KelStream *stream);

// The main prototype of a precompiled chunk.
KelFunctionDef *kel_chunk_image_load(KelState *state, KelStream *stream);

// Runs a scripted closure whose arguments start at base; returns the slot of its first result.
KelValue *kel_script_run(KelState *state, KelFunction *closure, KelValue *base);

// The name by which the running script reached the value of a stack slot, with its kind
// ("global", "local", "field"); NULL when there is none.
const char *kel_slot_name_find(KelState *state, const KelValue *slot, const char **kind);

// The name under which the running script called the function in a slot, with its kind; NULL
// when there is none.
const char *kel_name_of_called(KelState *state, const KelValue *slot, const char **kind);
