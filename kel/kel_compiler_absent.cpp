// Stand-ins for the compiler, the precompiled-chunk loader and the interpreter until they are
// built: loading a chunk fails as a compile error would, and no value names a script's variable.
#include "kel/kel_call.h"
#include "kel/kel_compiler.h"

KelFunctionDef *kel_parse(KelState *state, KelStream *) {
    kel_run_abort(state, KEL_STATUS_SYNTAX);
}

KelFunctionDef *kel_chunk_image_load(KelState *state, KelStream *) {
    kel_run_abort(state, KEL_STATUS_SYNTAX);
}

// Scripted closures come only from loaded chunks, so nothing reaches this.
KelValue *kel_script_run(KelState *state, KelFunction *, KelValue *) {
    kel_run_abort(state, KEL_STATUS_RUNTIME);
}

const char *kel_slot_name_find(KelState *, const KelValue *, const char **) {
    return nullptr;
}

const char *kel_name_of_called(KelState *, const KelValue *, const char **) {
    return nullptr;
}
