// Names of stack values: the calling function's code is replayed symbolically to find the
// instruction that put a value where it is.
#include <algorithm>

#include "kel/kel_compiler.h"
#include "kel/kel_debug.h"
#include "kel/kel_func.h"
#include "kel/kel_opcodes.h"
#include "kel/kel_state.h"

// Stack positions the replay keeps track of: the compiler's stack limit.
constexpr int KEL_REPLAY_POSITIONS = KEL_MAX_STACK;

// Records n values pushed at level by an instruction; answers the new level.
static int pushes_record(int *written, int instruction, int level, int n) {
    int end = std::min(level + n, KEL_REPLAY_POSITIONS);
    for (int p = std::max(level, 0); p < end; ++p) written[p] = instruction;
    return level + n;
}

int kel_code_replay(const KelFunctionDef *proto, int last, int position) {
    if (position < 0 || position >= KEL_REPLAY_POSITIONS) return -1;
    int written[KEL_REPLAY_POSITIONS];
    for (int &w : written) w = -1;
    const uint32_t *code = proto->code;
    int level = proto->parameter_count + proto->is_vararg;
    int pc = 0;
    while (pc < last) {
        // Only code that never runs this far takes the level out of range.
        if (level < 0 || level > KEL_REPLAY_POSITIONS) return -1;
        const uint32_t i = code[pc++];
        int op = kel_op(i);
        switch (op) {
        case KEL_OP_RESULTS: level = kel_arg_u(i); break;
        case KEL_OP_INVOKE: {
            int results = kel_arg_b(i);
            level = pushes_record(written, pc - 1, kel_arg_a(i),
                                  results == KEL_OPEN_RESULTS ? 1 : results);
            break;
        }
        case KEL_OP_INVOKE_RESULTS: level = kel_arg_b(i); break;
        case KEL_OP_NILS: level = pushes_record(written, pc - 1, level, kel_arg_u(i)); break;
        case KEL_OP_DROP: level -= kel_arg_u(i); break;
        case KEL_OP_STORE_INDEX:
        case KEL_OP_STORE_LIST: level -= kel_arg_b(i); break;
        case KEL_OP_STORE_RECORD: level -= 2 * kel_arg_u(i); break;
        case KEL_OP_JOIN: level = pushes_record(written, pc - 1, level - kel_arg_u(i), 1); break;
        case KEL_OP_CLOSURE_MAKE:
            level = pushes_record(written, pc - 1, level - kel_arg_b(i), 1);
            break;
        case KEL_OP_BRANCH_TRUE_KEEP:
        case KEL_OP_BRANCH_NIL_KEEP: {
            int target = pc + kel_arg_s(i);
            // A forward jump that does not pass the last instruction: the value comes from an
            // "and" or "or".
            if (pc < target && target <= last && level >= 1) {
                written[level - 1] = pc - 1;
                pc = target;
            } else {
                --level;
            }
            break;
        }
        default: {
            const KelOpcodeProperties &properties = kel_opcode_properties[op];
            level = pushes_record(written, pc - 1, level - properties.pops, properties.pushes);
            break;
        }
        }
    }
    return written[position];
}

static const KelValue *mark_below(const KelState *state, const KelValue *slot) {
    for (const KelValue *v = slot - 1; v >= state->stack; --v) {
        if (v->type == KEL_TYPE_MARK) return v;
    }
    return nullptr;
}

// The current instruction of the scripted function whose call owns the mark, or -1.
static int scripted_pc(const KelValue *mark) {
    return mark && !mark->call->function->is_native ? kel_frame_pc(mark) : -1;
}

const char *kel_slot_name_find(KelState *state, const KelValue *slot, const char **kind) {
    const KelValue *mark = mark_below(state, slot);
    int pc = scripted_pc(mark);
    if (pc < 0) return nullptr;
    const KelFunctionDef *proto = mark->call->function->def;
    int at = kel_code_replay(proto, pc, static_cast<int>(slot - (mark + 1)));
    if (at < 0) return nullptr;
    uint32_t i = proto->code[at];
    switch (kel_op(i)) {
    case KEL_OP_LOAD_GLOBAL: *kind = "global"; return kel_string_text(proto->strings[kel_arg_u(i)]);
    case KEL_OP_LOAD_LOCAL: {
        const char *name = kel_active_local_name(proto, kel_arg_u(i) + 1, pc);
        if (name) *kind = "local";
        return name;
    }
    case KEL_OP_INDEX_NAME:
    case KEL_OP_METHOD_PREPARE:
        *kind = "field";
        return kel_string_text(proto->strings[kel_arg_u(i)]);
    default: return nullptr;
    }
}

const char *kel_name_of_called(KelState *state, const KelValue *slot, const char **kind) {
    const KelValue *caller = mark_below(state, slot);
    int pc = scripted_pc(caller);
    if (pc < 0) return nullptr;
    uint32_t i = caller->call->function->def->code[pc];
    if (kel_op(i) != KEL_OP_INVOKE && kel_op(i) != KEL_OP_INVOKE_RESULTS) return nullptr;
    return kel_slot_name_find(state, caller + 1 + kel_arg_a(i), kind);
}
