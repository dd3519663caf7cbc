// The debug interface: active levels, their locals, and what is known of a function.
#include "kel/kel_debug.h"

#include <string.h>

#include "kel/kel_call.h"
#include "kel/kel_compiler.h"
#include "kel/kel_func.h"
#include "kel/kel_load.h"
#include "kel/kel_state.h"
#include "kel/kel_tag.h"

static bool mark_is_scripted(const KelValue *v) {
    return v->type == KEL_TYPE_MARK && !v->call->function->is_native;
}

int kel_frame_pc(const KelValue *mark) {
    const KelCallRecord *call = mark->call;
    if (call->function->is_native || !call->pc) return -1;
    return static_cast<int>(*call->pc - call->function->def->code) - 1;
}

int kel_frame_line(const KelValue *mark) {
    if (!mark_is_scripted(mark)) return -1;
    return kel_line_lookup(mark->call->function->def->lines, kel_frame_pc(mark), 1, nullptr);
}

int kel_line_lookup(const int32_t *lines, int instruction, int line, int *position) {
    if (!lines || instruction == -1) return -1;
    int at = position ? *position : 0;
    if (lines[at] < 0) line += -lines[at++];
    while (lines[at] > instruction && at > 0) {
        --line;
        --at;
        if (lines[at] < 0) line -= -lines[at--];
    }
    for (;;) {
        int next_line = line + 1;
        int next = at + 1;
        if (lines[next] < 0) next_line += -lines[next++];
        if (lines[next] > instruction) break;
        line = next_line;
        at = next;
    }
    if (position) *position = at;
    return line;
}

KelHook kel_hook_call_set(KelState *state, KelHook hook) {
    KelHook previous = state->call_hook;
    state->call_hook = hook;
    return previous;
}

KelHook kel_hook_line_set(KelState *state, KelHook hook) {
    KelHook previous = state->line_hook;
    state->line_hook = hook;
    return previous;
}

int kel_stack_level_get(KelState *state, int level, KelDebugInfo *info) {
    for (KelValue *slot = state->top - 1; slot >= state->stack; --slot) {
        if (slot->type == KEL_TYPE_MARK && level-- == 0) {
            info->function = slot;
            return 1;
        }
    }
    info->function = nullptr; // a level that is not there describes nothing
    return 0;
}

// The name of the n-th active local of a scripted level, or NULL (also for a record of no
// level). A local whose slot is not on the stack (only a damaged chunk can declare one) has none.
static const char *local_name(const KelState *state, const KelDebugInfo *info, int n) {
    const KelValue *f = info->function;
    if (!f || !mark_is_scripted(f) || n < 1 || f + n >= state->top) return nullptr;
    return kel_active_local_name(f->call->function->def, n, kel_frame_pc(f));
}

const char *kel_local_get(KelState *state, const KelDebugInfo *info, int n) {
    const char *name = local_name(state, info, n);
    if (name) kel_value_push(state, info->function[n]);
    return name;
}

const char *kel_local_set(KelState *state, const KelDebugInfo *info, int n) {
    // The caller's frame holds no value to store: popping would take one of the frame below.
    if (state->top <= state->native_base) return nullptr;
    kel_top_drop(state, 1);
    const char *name = local_name(state, info, n);
    // The compiler's internal locals are not to be changed.
    if (!name || name[0] == '(') return nullptr;
    info->function[n] = *state->top;
    return name;
}

// A global holding the function, else an event under which it is a tag method.
static void function_name_find(KelState *state, const KelFunction *closure, KelDebugInfo *info) {
    const KelTable *globals = state->globals;
    for (int i = 0; i < globals->node_count; ++i) {
        const KelTableEntry *node = &globals->nodes[i];
        if (node->key.type == KEL_TYPE_STRING && node->value.type == KEL_TYPE_FUNCTION &&
            node->value.function == closure) {
            info->name = kel_string_text(node->key.string);
            info->name_kind = "global";
            return;
        }
    }
    for (int tag = 0; tag <= state->last_tag; ++tag) {
        for (int event = 0; event < KEL_EVENT_COUNT; ++event) {
            if (state->tag_methods[tag].methods[event] == closure) {
                info->name = kel_event_names[event];
                info->name_kind = "tag-method";
                return;
            }
        }
    }
}

static KelFunction *value_closure(const KelValue *v) {
    if (v->type == KEL_TYPE_FUNCTION) return v->function;
    if (v->type == KEL_TYPE_MARK) return v->call->function;
    return nullptr;
}

static void source_fill(KelState *state, const KelFunction *closure, KelDebugInfo *info) {
    if (!closure) kel_error_raise(state, "value for `zan_kel_getinfo' is not a function");
    if (closure->is_native) {
        info->source = "=C";
        info->line_defined = -1;
        info->kind = "C";
    } else {
        info->source = kel_string_text(closure->def->source);
        info->line_defined = closure->def->line_defined;
        info->kind = info->line_defined == 0 ? "main" : "Kel";
    }
    kel_source_label_format(info->short_source, info->source, sizeof info->short_source);
}

int kel_info_get(KelState *state, const char *options, KelDebugInfo *info) {
    if (!options) options = ""; // no options are the empty ones, which ask for nothing
    bool on_top = *options == '>';
    // Nothing to describe: no level in the record, or no value of the caller's on the stack.
    if (on_top ? state->top <= state->native_base : !info->function) return 0;
    if (on_top) ++options;
    // An unknown letter is found before any is served, so that it pushes and fills nothing.
    if (options[strspn(options, "Slunf")]) return 0;
    KelValue *function = on_top ? state->top - 1 : info->function;
    KelFunction *closure = value_closure(function);
    for (; *options; ++options) {
        switch (*options) {
        case 'S': source_fill(state, closure, info); break;
        case 'l': info->current_line = kel_frame_line(function); break;
        case 'u': info->upvalue_count = closure ? closure->captured_count : 0; break;
        case 'n':
            info->name = on_top ? nullptr : kel_name_of_called(state, function, &info->name_kind);
            if (!info->name) {
                info->name_kind = "";
                if (closure) function_name_find(state, closure, info);
            }
            break;
        case 'f': {
            KelValue v = *function;
            if (closure) {
                v.type = KEL_TYPE_FUNCTION;
                v.function = closure;
            }
            kel_value_push(state, v);
            break;
        }
        }
    }
    if (on_top) {
        memmove(function, function + 1,
                sizeof(KelValue) * static_cast<size_t>(state->top - function - 1));
        kel_top_drop(state, 1);
    }
    return 1;
}
