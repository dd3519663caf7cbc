/*
 * Checks a prototype's bytecode before it can run, by a forward pass over the stack depth. First,
 * every instruction has its stack-independent operands checked. Then a worklist starts at
 * instruction 0 with the parameters on the stack and passes the depth each instruction leaves on
 * to its fall-through and jump targets. It refuses a target reached with two different depths, or
 * any depth above max_stack. A call that keeps all its results leaves an open depth, after which
 * only a call or a return may follow; only the first problem found is reported.
 */
#include "kel/kel_verify.h"

#include <algorithm>
#include <vector>

#include "kel/kel_opcodes.h"

namespace {
// The stack depth before an instruction: unknown, a known depth, or the depth after a call
// that keeps every result, known only to be above the call's function slot.
constexpr int KEL_DEPTH_UNKNOWN = -1;

// An open depth is encoded below KEL_DEPTH_UNKNOWN so one int per instruction holds all three
// states: function slot 0 becomes -2, slot 3 becomes -5, and open_function_slot maps them back.
inline int open_depth(int function_slot) {
    return -2 - function_slot;
}
inline bool depth_is_open(int depth) {
    return depth < KEL_DEPTH_UNKNOWN;
}
inline int open_function_slot(int depth) {
    return -2 - depth;
}

// depth holds each instruction's entry depth once some path reaches it; pending holds instructions
// whose depth is known but whose successors are not yet followed; problem keeps the first refusal.
struct Flow {
    const KelFunctionDef *proto;
    int code_length;
    std::vector<int> depth;
    std::vector<int> pending;
    std::vector<int> captured_needed; // per nested prototype
    KelCodeProblem problem = {nullptr, -1};
};
} // namespace

// Only the first problem is kept, so later refusals on the way out of a failed walk don't
// overwrite it; returning false lets callers return its result directly.
static bool refuse(Flow &flow, const char *what, int instruction) {
    if (!flow.problem.what) flow.problem = {what, instruction};
    return false;
}

// The instruction at target is reached with the given depth.
static bool reach(Flow &flow, int from, int target, int depth) {
    if (target < 0 || target >= flow.code_length) return refuse(flow, "jump out of the code", from);
    if (!depth_is_open(depth) && depth > flow.proto->max_stack) {
        return refuse(flow, "stack deeper than its maximum size", from);
    }
    // A target is queued only on its first visit, so each instruction is followed once. Open
    // depths are compared like any other, so two paths must also agree on the open call's function
    // slot.
    int &known = flow.depth[static_cast<size_t>(target)];
    if (known == KEL_DEPTH_UNKNOWN) {
        known = depth;
        flow.pending.push_back(target);
    } else if (known != depth) {
        return refuse(flow, "stack depth differs between paths", target);
    }
    return true;
}

// Operands that do not depend on the stack, checked on every instruction, reachable or not:
// the debug replay walks unreachable code too.
static bool operands_check(Flow &flow, int k) {
    const KelFunctionDef *proto = flow.proto;
    uint32_t i = proto->code[k];
    int op = kel_op(i), u = kel_arg_u(i), a = kel_arg_a(i), b = kel_arg_b(i);
    // Refusing opcodes past the count here lets instruction_follow index kel_opcode_properties
    // with any reachable opcode.
    if (op >= KEL_OPCODE_COUNT) return refuse(flow, "invalid opcode", k);
    switch (op) {
    case KEL_OP_LOAD_STRING:
    case KEL_OP_LOAD_GLOBAL:
    case KEL_OP_STORE_GLOBAL:
    case KEL_OP_INDEX_NAME:
    case KEL_OP_METHOD_PREPARE:
        if (u >= proto->string_count) return refuse(flow, "string constant out of range", k);
        break;
    case KEL_OP_LOAD_NUMBER:
    case KEL_OP_LOAD_NUMBER_NEG:
        if (u >= proto->number_count) return refuse(flow, "number constant out of range", k);
        break;
    case KEL_OP_NILS:
        if (u < 1) return refuse(flow, "no nils to push", k);
        break;
    case KEL_OP_TABLE_NEW:
        // Each item of a constructor takes an instruction of its own.
        if (u > flow.code_length) return refuse(flow, "table size out of range", k);
        break;
    case KEL_OP_STORE_LIST:
        if (b > KEL_LIST_FLUSH) return refuse(flow, "too many list items", k);
        break;
    case KEL_OP_STORE_RECORD:
        if (u > KEL_RECORD_FLUSH) return refuse(flow, "too many record fields", k);
        break;
    case KEL_OP_STORE_INDEX:
        if (a < 2) return refuse(flow, "table and key out of place", k);
        break;
    case KEL_OP_JOIN:
        if (u < 2) return refuse(flow, "too few values to join", k);
        break;
    case KEL_OP_INVOKE_RESULTS:
        if (b > a) return refuse(flow, "results above the call", k);
        break;
    case KEL_OP_NIL_SKIP:
        // The skip jumps over the next instruction, so its target k + 2 must also lie in the code.
        if (k + 2 >= flow.code_length) return refuse(flow, "jump out of the code", k);
        break;
    case KEL_OP_CLOSURE_MAKE:
        if (a >= proto->nested_count) return refuse(flow, "nested function out of range", k);
        if (b > KEL_MAX_UPVALUES) return refuse(flow, "too many captured values", k);
        // The nested prototype's highest captured read must fall inside the b values it is given:
        // a function that reads captured index 2 needs b of at least 3.
        if (flow.captured_needed[static_cast<size_t>(a)] > b) {
            return refuse(flow, "too few captured values for the function", k);
        }
        break;
    default: break;
    }
    return true;
}

// Successors of a call whose results are all kept: only another call taking them as its last
// arguments, or a return of them.
static bool after_open_call(Flow &flow, int k, int function_slot) {
    uint32_t i = flow.proto->code[k];
    int a = kel_arg_a(i), b = kel_arg_b(i);
    switch (kel_op(i)) {
    case KEL_OP_INVOKE:
        // The new call's function slot must lie below the open call's, so the open results become
        // its last arguments; its own kept results then give the next depth, as in
        // instruction_follow.
        if (a >= function_slot) return refuse(flow, "call below its function", k);
        return reach(flow, k, k + 1, b == KEL_OPEN_RESULTS ? open_depth(a) : a + b);
    case KEL_OP_INVOKE_RESULTS:
        if (a >= function_slot) return refuse(flow, "call below its function", k);
        return true;
    case KEL_OP_RESULTS:
        // A return from slot u takes the open results along only if u is at or below their
        // function slot.
        if (kel_arg_u(i) > function_slot) return refuse(flow, "results above the stack", k);
        return true;
    default: return refuse(flow, "results of a call left open", k);
    }
}

static bool instruction_follow(Flow &flow, int k) {
    int d = flow.depth[static_cast<size_t>(k)];
    // After an open call, whatever the opcode, only the successors allowed by after_open_call can
    // follow.
    if (depth_is_open(d)) return after_open_call(flow, k, open_function_slot(d));
    uint32_t i = flow.proto->code[k];
    int op = kel_op(i), u = kel_arg_u(i), a = kel_arg_a(i), b = kel_arg_b(i);
    // Jump targets are relative to the following instruction: a jump at 10 with offset -4 goes to
    // 7.
    int target = k + 1 + kel_arg_s(i);
    // The depth the instruction needs, and its effect on the next one and on its jump target.
    int need = 0, next = d, jumped = d;
    bool falls = true, jumps = false;
    switch (op) {
    case KEL_OP_HALT: falls = false; break;
    case KEL_OP_RESULTS:
        need = u;
        falls = false;
        break;
    case KEL_OP_INVOKE:
        need = a + 1;
        // need is compared first, so an open call on too shallow a stack falls through to the
        // underflow refusal below.
        if (d >= need && b == KEL_OPEN_RESULTS) return reach(flow, k, k + 1, open_depth(a));
        next = a + b;
        break;
    case KEL_OP_INVOKE_RESULTS:
        need = a + 1;
        falls = false;
        break;
    case KEL_OP_NILS: next = d + u; break;
    case KEL_OP_DROP:
        need = u;
        next = d - u;
        break;
    case KEL_OP_LOAD_LOCAL:
    case KEL_OP_INDEX_LOCAL:
        // A local is any slot below the current depth; INDEX_LOCAL uses it as the key and replaces
        // the indexed value, so the depth stays the same.
        if (u >= d) return refuse(flow, "local out of range", k);
        need = op == KEL_OP_INDEX_LOCAL ? 1 : 0;
        next = op == KEL_OP_INDEX_LOCAL ? d : d + 1;
        break;
    case KEL_OP_STORE_LOCAL:
        // The popped value is the top slot, so the local must lie below it: with depth 3, only
        // locals 0 and 1 can be stored.
        if (u + 1 >= d) return refuse(flow, "local out of range", k);
        next = d - 1;
        break;
    case KEL_OP_STORE_INDEX:
        // The table sits a slots down and b slots are dropped, so the deeper of the two is needed.
        need = std::max(a, b);
        next = d - b;
        break;
    case KEL_OP_STORE_LIST:
        need = b + 1;
        next = d - b;
        break;
    case KEL_OP_STORE_RECORD:
        need = 2 * u + 1;
        next = d - 2 * u;
        break;
    case KEL_OP_JOIN:
        need = u;
        next = d - u + 1;
        break;
    case KEL_OP_BRANCH_TRUE_KEEP:
    case KEL_OP_BRANCH_NIL_KEEP:
        // The value stays where the jump goes.
        need = 1;
        next = d - 1;
        jumps = true;
        break;
    case KEL_OP_BRANCH:
        falls = false;
        jumps = true;
        break;
    case KEL_OP_NIL_SKIP: return reach(flow, k, k + 2, d + 1);
    // LOOP_ENTER falls into the body keeping index, limit and step, and jumps past the loop
    // without them; LOOP_NEXT and EACH_NEXT jump back keeping their three slots and fall out
    // without them.
    case KEL_OP_LOOP_ENTER:
        need = 3;
        jumped = d - 3;
        jumps = true;
        break;
    case KEL_OP_LOOP_NEXT:
    case KEL_OP_EACH_NEXT:
        need = 3;
        next = d - 3;
        jumps = true;
        break;
    // EACH_ENTER falls into the body with key and value pushed above the table, and jumps past the
    // loop after popping the table.
    case KEL_OP_EACH_ENTER:
        need = 1;
        next = d + 2;
        jumped = d - 1;
        jumps = true;
        break;
    case KEL_OP_CLOSURE_MAKE:
        need = b;
        next = d - b + 1;
        break;
    default: {
        // Every other opcode takes its effect from the properties table, with the same depth on
        // both of its paths.
        const KelOpcodeProperties &properties = kel_opcode_properties[op];
        need = properties.pops;
        next = jumped = d - properties.pops + properties.pushes;
        jumps = kel_op_is_jump(op);
        break;
    }
    }
    if (d < need) return refuse(flow, "stack underflow", k);
    if (falls && !reach(flow, k, k + 1, next)) return false;
    return !jumps || reach(flow, k, target, jumped);
}

int kel_captured_needed(const KelFunctionDef *proto) {
    int needed = 0;
    // Every instruction is scanned, reachable or not.
    for (int k = 0; k < proto->code_length; ++k) {
        uint32_t i = proto->code[k];
        if (kel_op(i) == KEL_OP_LOAD_CAPTURED) needed = std::max(needed, kel_arg_u(i) + 1);
    }
    return needed;
}

KelCodeProblem kel_code_verify(const KelFunctionDef *proto, int code_length) {
    Flow flow;
    flow.proto = proto;
    flow.code_length = code_length;
    for (int n = 0; n < proto->nested_count; ++n) {
        flow.captured_needed.push_back(kel_captured_needed(proto->nested[n]));
    }
    for (int k = 0; k < code_length; ++k) {
        if (!operands_check(flow, k)) return flow.problem;
    }
    // Depths are assigned only after the operand pass, so instruction_follow never meets an
    // invalid opcode or constant index.
    flow.depth.assign(static_cast<size_t>(code_length), KEL_DEPTH_UNKNOWN);
    // A variable-argument function gets one slot more, for the table kel_extra_args_collect
    // leaves.
    int entry = proto->parameter_count + proto->is_vararg;
    if (!reach(flow, -1, 0, entry)) return flow.problem;
    // Taking from the back walks depth-first; the order does not change the result because a
    // second visit must agree with the first.
    while (!flow.pending.empty()) {
        int k = flow.pending.back();
        flow.pending.pop_back();
        if (!instruction_follow(flow, k)) return flow.problem;
    }
    return flow.problem;
}

bool kel_line_table_verify(const KelFunctionDef *proto, int code_length) {
    int n = proto->line_count;
    const int32_t *lines = proto->lines;
    // The last entry is the end marker, so a valid table has at least one entry before it.
    if (n < 2 || lines[n - 1] != KEL_LINE_TABLE_END) return false;
    // Each index entry, after an optional negative one, advances the line; the first is
    // instruction 0, the others follow in order, and no line goes beyond the limit.
    long long line = 0;
    // Kept as long long so that many large negated entries can't overflow before the limit check.
    // With {0, -3, 4, end}, line goes to 1, then 4, then 5.
    int previous = 0;
    bool any = false;
    for (int k = 0; k < n - 1; ++k) {
        int32_t entry = lines[k];
        if (entry < 0) {
            // A negative entry must be followed by an instruction entry, not by another negative
            // one or by the end marker.
            if (lines[k + 1] < 0 || k + 1 == n - 1) return false;
            line -= entry;
        } else {
            if (entry >= code_length || entry < previous || (!any && entry != 0)) return false;
            previous = entry;
            any = true;
            ++line;
        }
        if (line > KEL_LINE_TABLE_END) return false;
    }
    return any;
}

bool kel_locals_verify(const KelFunctionDef *proto, int code_length) {
    int previous_start = 0;
    // Locals must be listed in order of their start; each range must lie inside the code, and an
    // end equal to code_length reaches the end of the function.
    for (int n = 0; n < proto->local_count; ++n) {
        const KelLocalInfo &local = proto->locals[n];
        if (local.start < previous_start || local.end < local.start || local.end > code_length) {
            return false;
        }
        previous_start = local.start;
    }
    return true;
}
