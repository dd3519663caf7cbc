/*
 * Frees unreachable objects by mark and sweep. Marking starts from the globals, the tag methods,
 * the stack and the locked references. Strings, boxes and prototypes are marked in place, while
 * reached tables and closures are queued on lists threaded through their mark fields and traversed
 * until both lists are empty. Dead table keys and weak references are handled before the sweeps,
 * because the sweeps reset the marks these steps read. Unreached userdata boxes are set aside per
 * tag, and once nothing is marked, those whose tag has a "gc" method get it called.
 */
#include "kel/kel_gc.h"

#include "kel/kel_call.h"
#include "kel/kel_func.h"
#include "kel/kel_memory.h"
#include "kel/kel_state.h"
#include "kel/kel_string.h"
#include "kel/kel_table.h"
#include "kel/kel_tag.h"

// Interning tables with more buckets than this shrink when under a quarter full.
constexpr uint32_t KEL_BUCKETS_KEEP = 10;

namespace {
// Keeps a collection from starting inside another, also when an error leaves one early.
struct Collecting {
    KelState *state;
    explicit Collecting(KelState *s) : state(s) { s->collecting = 1; }
    ~Collecting() { state->collecting = 0; }
    Collecting(const Collecting &) = delete;
    Collecting &operator=(const Collecting &) = delete;
};

// The tables and closures still to visit, threaded through their mark fields.
struct Marker {
    // A table or closure whose mark is itself has not been reached. One waiting on a list has a
    // mark pointing at the next item, and one already traversed has a null mark. Any mark other
    // than itself counts as reached.
    KelTable *tables = nullptr;
    KelFunction *closures = nullptr;
};
} // namespace

static void string_mark(KelString *s) {
    // Strings and boxes need no traversal, so they get no list. This only turns none into live,
    // and any other mark is left as it is.
    if (s && s->mark == KEL_MARK_NONE) s->mark = KEL_MARK_LIVE;
}

static void prototype_mark(KelFunctionDef *proto) {
    // The flag ends the recursion through nested prototypes, so a prototype shared by several
    // others is walked only once.
    if (proto->mark) return;
    proto->mark = 1;
    string_mark(proto->source);
    for (int i = 0; i < proto->string_count; ++i) string_mark(proto->strings[i]);
    for (int i = 0; i < proto->nested_count; ++i) prototype_mark(proto->nested[i]);
    for (int i = 0; i < proto->local_count; ++i) string_mark(proto->locals[i].name);
}

static void table_mark(Marker &marker, KelTable *table) {
    // Only an unreached table is queued, so each table goes on the list at most once and marking
    // ends.
    if (table->mark != table) return;
    table->mark = marker.tables;
    marker.tables = table;
}

static void closure_mark(Marker &marker, KelFunction *closure) {
    if (closure->mark != closure) return;
    // The prototype is marked at once, but the captured values wait until the closure is taken off
    // the list.
    if (!closure->is_native) prototype_mark(closure->def);
    closure->mark = marker.closures;
    marker.closures = closure;
}

static void value_mark(Marker &marker, const KelValue *v) {
    switch (v->type) {
    case KEL_TYPE_STRING:
    case KEL_TYPE_USERDATA: string_mark(v->string); break;
    case KEL_TYPE_TABLE: table_mark(marker, v->table); break;
    case KEL_TYPE_FUNCTION: closure_mark(marker, v->function); break;
    case KEL_TYPE_MARK: closure_mark(marker, v->call->function); break;
    default: break;
    }
}

// Values that hold no object count as marked.
static bool value_marked(const KelValue *v) {
    switch (v->type) {
    case KEL_TYPE_STRING:
    case KEL_TYPE_USERDATA: return v->string->mark != KEL_MARK_NONE;
    case KEL_TYPE_TABLE: return v->table->mark != v->table;
    case KEL_TYPE_FUNCTION: return v->function->mark != v->function;
    default: return true;
    }
}

static void table_traverse(Marker &marker, KelTable *table) {
    for (int i = 0; i < table->node_count; ++i) {
        const KelTableEntry *node = &table->nodes[i];
        if (kel_value_is_nil(&node->key)) continue;
        if (kel_value_is_nil(&node->value)) {
            // A dead entry keeps only keys that are never retired alive.
            if (!kel_table_key_retirable(&node->key)) value_mark(marker, &node->key);
            continue;
        }
        value_mark(marker, &node->key);
        value_mark(marker, &node->value);
    }
}

static void roots_mark(KelState *state, Marker &marker) {
    table_mark(marker, state->globals);
    for (int tag = 0; tag <= state->last_tag; ++tag) {
        for (KelFunction *method : state->tag_methods[tag].methods) {
            if (method) closure_mark(marker, method);
        }
    }
    for (const KelValue *v = state->stack; v < state->top; ++v) value_mark(marker, v);
    for (int i = 0; i < state->reference_count; ++i) {
        // Only locked references are roots; held ones are weak and are checked later in
        // references_check.
        if (state->references[i].status == KEL_REF_LOCKED) {
            value_mark(marker, &state->references[i].value);
        }
    }
    while (marker.closures || marker.tables) {
        if (marker.closures) {
            KelFunction *closure = marker.closures;
            marker.closures = closure->mark;
            // Taking an item off a list sets its mark to null, which ends its place on the list
            // and still leaves it counted as reached.
            closure->mark = nullptr;
            const KelValue *captured = kel_function_captured(closure);
            for (int i = 0; i < closure->captured_count; ++i) value_mark(marker, &captured[i]);
        } else {
            KelTable *table = marker.tables;
            marker.tables = table->mark;
            table->mark = nullptr;
            table_traverse(marker, table);
        }
    }
}

// After marking: the object keys of dead entries that nothing else reaches become numbers. A key
// still reachable stays, so that a traversal that cleared its entry can go on from it.
static void dead_keys_retire(KelState *state) {
    for (KelTable *table = state->tables; table; table = table->next) {
        // An unreached table is about to be freed, so its keys need no change.
        if (table->mark == table) continue;
        for (int i = 0; i < table->node_count; ++i) {
            KelTableEntry *node = &table->nodes[i];
            if (!kel_value_is_nil(&node->key) && kel_value_is_nil(&node->value) &&
                kel_table_key_retirable(&node->key) && !value_marked(&node->key)) {
                kel_table_key_retire(table, node);
            }
        }
    }
}

static void references_check(KelState *state) {
    for (int i = 0; i < state->reference_count; ++i) {
        KelRefEntry *entry = &state->references[i];
        // This must run before the sweeps, which reset the marks that value_marked reads.
        if (entry->status == KEL_REF_HELD && !value_marked(&entry->value)) {
            entry->status = KEL_REF_COLLECTED;
        }
    }
}

static void boxes_sweep(KelState *state, int all) {
    KelInternTable *table = &state->userdata;
    for (uint32_t b = 0; b < table->bucket_count; ++b) {
        KelUserdataBox **link = &table->buckets[b];
        while (KelUserdataBox *box = *link) {
            // A reached box is unmarked and kept. Any other box (every box when all is set) leaves
            // the table, is credited, and goes on its tag's pending list rather than being freed,
            // so pending_finalise can still run its method.
            if (box->mark != KEL_MARK_NONE && !all) {
                box->mark = KEL_MARK_NONE;
                link = &box->next;
                continue;
            }
            *link = box->next;
            --table->entry_count;
            state->bytes_in_use -= kel_string_charge(box);
            KelTagEntry *entry = &state->tag_methods[box->tag];
            box->next = entry->pending;
            entry->pending = box;
        }
    }
}

static void finalised_sweep(KelState *state, int all) {
    KelUserdataBox **link = &state->finalised;
    // Boxes whose method has run wait here until a collection finds them unreached; they are then
    // credited and freed.
    while (KelUserdataBox *box = *link) {
        if (!all && box->mark != KEL_MARK_NONE) {
            box->mark = KEL_MARK_NONE;
            link = &box->next;
            continue;
        }
        *link = box->next;
        state->bytes_in_use -= kel_string_charge(box);
        kel_string_record_free(state, box);
    }
}

static void strings_sweep(KelState *state, int all) {
    KelInternTable *table = &state->strings;
    for (uint32_t b = 0; b < table->bucket_count; ++b) {
        KelString **link = &table->buckets[b];
        while (KelString *s = *link) {
            if (!all && s->mark != KEL_MARK_NONE) {
                // A string marked neither none nor live keeps its mark and stays, so only the all
                // mode frees it.
                if (s->mark == KEL_MARK_LIVE) s->mark = KEL_MARK_NONE;
                link = &s->next;
                continue;
            }
            *link = s->next;
            --table->entry_count;
            state->bytes_in_use -= kel_string_charge(s);
            kel_string_record_free(state, s);
        }
    }
}

// Tables, prototypes and closures have no all mode: when no marking pass has run, none of them is
// reached, so each is freed.
static void tables_sweep(KelState *state) {
    KelTable **link = &state->tables;
    while (KelTable *table = *link) {
        if (table->mark != table) {
            table->mark = table;
            link = &table->next;
            continue;
        }
        *link = table->next;
        kel_table_free(state, table);
    }
}

static void prototypes_sweep(KelState *state) {
    KelFunctionDef **link = &state->prototypes;
    while (KelFunctionDef *proto = *link) {
        if (proto->mark) {
            proto->mark = 0;
            link = &proto->next;
            continue;
        }
        *link = proto->next;
        kel_function_def_free(state, proto);
    }
}

static void closures_sweep(KelState *state) {
    KelFunction **link = &state->closures;
    while (KelFunction *closure = *link) {
        if (closure->mark != closure) {
            closure->mark = closure;
            link = &closure->next;
            continue;
        }
        *link = closure->next;
        kel_function_free(state, closure);
    }
}

void kel_gc_sweep_all(KelState *state, int all) {
    boxes_sweep(state, all);
    finalised_sweep(state, all);
    strings_sweep(state, all);
    tables_sweep(state);
    prototypes_sweep(state);
    closures_sweep(state);
}

static void intern_table_shrink(KelState *state, KelInternTable *table) {
    // Example: 64 buckets holding 15 entries give 15 < 16, so the table drops to 32 buckets. A
    // table of 10 buckets or fewer is never shrunk.
    if (table->entry_count < table->bucket_count / 4 && table->bucket_count > KEL_BUCKETS_KEEP) {
        kel_string_table_resize(state, table, table->bucket_count / 2);
    }
}

void kel_gc_method_call(KelState *state, const KelValue *value) {
    KelFunction *method = kel_tag_method(state, kel_value_tag(value), KEL_EVENT_GC);
    if (!method) return;
    KelValue v = *value;
    int hooks_allowed = state->hooks_allowed;
    // Hooks are off while the method runs. If the method raises, the enclosing protected run
    // restores the value it saved.
    state->hooks_allowed = 0;
    kel_stack_room_ensure(state, 2);
    KelValue m;
    m.type = KEL_TYPE_FUNCTION;
    m.function = method;
    kel_value_push(state, m);
    kel_value_push(state, v);
    kel_function_invoke(state, state->top - 2, 0);
    state->hooks_allowed = hooks_allowed;
}

// Boxes waiting on their tags' lists get the "gc" method (when asked and the tag has one); their
// bytes were credited when they were swept. A box without a method is freed at once; one with a
// method goes to the finalised list before the method runs, so that a method that stores it, or
// raises, leaves no dangling value.
static void pending_finalise(KelState *state, bool call_methods) {
    for (int tag = state->last_tag; tag >= 0; --tag) {
        while (KelUserdataBox *box = state->tag_methods[tag].pending) {
            state->tag_methods[tag].pending = box->next;
            if (!call_methods || !kel_tag_method(state, tag, KEL_EVENT_GC)) {
                kel_string_record_free(state, box);
                continue;
            }
            box->next = state->finalised;
            state->finalised = box;
            // Charged again because finalised_sweep credits the box a second time when it finally
            // frees it.
            state->bytes_in_use += kel_string_charge(box);
            KelValue v;
            v.type = KEL_TYPE_USERDATA;
            v.box = box;
            kel_gc_method_call(state, &v); // may create tags: the entry is looked up each time
        }
    }
}

void kel_gc_collect(KelState *state) {
    // A collection started inside another returns at once. The guard clears the flag even when an
    // allocation or a method raises.
    if (state->collecting) return;
    Collecting busy(state);
    Marker marker;
    roots_mark(state, marker);
    dead_keys_retire(state);
    references_check(state);
    // Blocks kept since the last collection and not taken again go back; this sweep's are kept.
    kel_spare_blocks_trim(state, 0);
    kel_gc_sweep_all(state, 0);
    // No marks are left: what follows may allocate, raise, and run methods safely.
    intern_table_shrink(state, &state->userdata);
    intern_table_shrink(state, &state->strings);
    // Example: a 4096-byte buffer above the keep size becomes 2048 bytes, and 2048 bytes are
    // credited.
    if (state->buffer_size > KEL_BUFFER_KEEP) {
        size_t half = state->buffer_size / 2;
        state->buffer = static_cast<char *>(kel_memory_resize(state, state->buffer, half));
        state->bytes_in_use -= state->buffer_size - half;
        state->buffer_size = half;
    }
    // Example: 300000 bytes in use after the sweep put the next collection at 600000.
    state->gc_threshold = 2 * state->bytes_in_use;
    kel_spare_blocks_trim(state, kel_spare_bytes_limit(state));
    pending_finalise(state, true);
    // Last, the "gc" method of nil's tag runs once per collection, if that tag has one.
    kel_gc_method_call(state, &kel_nil_value);
}

void kel_gc_maybe_run(KelState *state) {
    if (state->bytes_in_use >= state->gc_threshold) kel_gc_collect(state);
}

void kel_gc_close(KelState *state) {
    // No marking runs here, so every object counts as unreached. All boxes are set pending and
    // their methods run first, while the tables and globals the methods may use still exist.
    Collecting busy(state);
    boxes_sweep(state, 1);
    pending_finalise(state, true);
    // Boxes the methods created are freed without methods.
    kel_gc_sweep_all(state, 1);
    pending_finalise(state, false);
}
