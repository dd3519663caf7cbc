/*
 * Raises the messages for operations that got an operand of the wrong type. When the debug
 * information can name the slot, the message adds the kind and name of the variable.
 */
#include "kel/kel_call.h"
#include "kel/kel_compiler.h"
#include "kel/kel_debug.h"
#include "kel/kel_state.h"

void kel_operand_error(KelState *state, const KelValue *slot, const char *operation) {
    const char *kind = nullptr;
    const char *name = kel_slot_name_find(state, slot, &kind);
    const char *type = kel_type_name(state, slot->type);
    // kel_error_format does not come back, so the shorter message is reached only when no name was
    // found.
    if (name) {
        kel_error_format(state, "attempt to %.30s %.20s `%.40s' (a %.10s value)", operation, kind,
                         name, type);
    }
    kel_error_format(state, "attempt to %.30s a %.10s value", operation, type);
}

// Blames the second operand when the first already has the expected type. For a number plus a
// table, with KEL_TYPE_NUMBER expected, the table is named.
void kel_operand_pair_error(KelState *state, const KelValue *first, int type,
                            const char *operation) {
    kel_operand_error(state, first->type == type ? first + 1 : first, operation);
}

void kel_comparison_error(KelState *state, const KelValue *first, const KelValue *second) {
    const char *a = kel_type_name(state, first->type);
    const char *b = kel_type_name(state, second->type);
    // Two values of one type get the shorter wording.
    if (first->type == second->type)
        kel_error_format(state, "attempt to compare two %.10s values", a);
    kel_error_format(state, "attempt to compare %.10s with %.10s", a, b);
}
