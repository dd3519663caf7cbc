// Prototypes (compiled functions) and closures (callable values with their captured values).
#pragma once

#include "kel/kel_object.h"

KelFunctionDef *kel_function_def_new(KelState *state);
void kel_function_def_finish(KelState *state, KelFunctionDef *proto, int code_length);
void kel_function_def_free(KelState *state, KelFunctionDef *proto);
size_t kel_function_def_bytes(const KelFunctionDef *proto);
KelFunction *kel_function_new(KelState *state, int captured_count);
void kel_function_free(KelState *state, KelFunction *closure);
// Pops the top captured_count values into a new closure and pushes the closure in their place.
KelFunction *kel_function_push_new(KelState *state, int captured_count);
void kel_native_function_push(KelState *state, KelNativeFunction function, int captured_count);
void kel_script_function_push(KelState *state, KelFunctionDef *proto, int captured_count);
const char *kel_active_local_name(const KelFunctionDef *proto, int n, int instruction);

// The bytes a closure takes and is charged: the structure plus its captured values, which are
// stored after it. kel_function_new and kel_function_free both use this, so the charge and the
// credit match.
inline size_t kel_function_charge(int captured_count) {
    return sizeof(KelFunction) + sizeof(KelValue) * static_cast<size_t>(captured_count);
}
