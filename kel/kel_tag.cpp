/*
 * Keeps, for each tag, one function per event, with null meaning no method. The entries sit in a
 * growable array indexed by tag. kel_tags_init must run before any lookup; it fills the entries
 * for the built-in types, and kel_tag_new adds one entry for each created tag. Event names are
 * turned into event numbers by lookup; the get, set and copy operations check the tag and then
 * consult the fixed permission table. kel_tag_set re-tags the userdata or table on the stack top.
 */
#include "kel/kel_tag.h"

#include <string.h>

#include "kel/kel_call.h"
#include "kel/kel_memory.h"
#include "kel/kel_state.h"

// The event names, then the names refused as deprecated.
const char *const kel_event_names[] = {
    "gettable", "settable", "index", "getglobal", "setglobal", "add",      "sub", "mul", "div",
    "pow",      "unm",      "lt",    "concat",    "gc",        "function", "le",  "gt",  "ge"};
// Counts every name, the deprecated ones included, so that lookup still finds a deprecated name
// and kel_event_lookup_checked can refuse it by its index.
constexpr int KEL_EVENT_NAME_COUNT = sizeof kel_event_names / sizeof kel_event_names[0];

// Events allowed per built-in tag, in event order; created tags allow every event.
static const char kel_event_table[KEL_TYPE_FUNCTION + 1][KEL_EVENT_COUNT + 1] = {
    "110001111111101", // userdata
    "111111111111111", // nil
    "110000000100001", // number
    "110000000000001", // string
    "001001111111101", // table
    "110011111111100", // function
};

// Tags above KEL_TYPE_FUNCTION were made by kel_tag_new and allow every event; a built-in tag
// reads the character at the event's position in its row.
bool kel_event_allowed(int tag, int event) {
    if (tag > KEL_TYPE_FUNCTION) return true;
    return kel_event_table[tag][event] == '1';
}

// The array is grown so that index count exists, and the new entry is zeroed so that all its
// methods start null. Its size is added to bytes_in_use, and kel_tags_free takes it back.
static KelTagEntry *tag_entries_grow(KelState *state, int count) {
    state->tag_methods =
        kel_array_grow(state, state->tag_methods, count, 1, "tag table overflow", KEL_INDEX_LIMIT);
    KelTagEntry *entry = &state->tag_methods[count];
    memset(entry, 0, sizeof *entry);
    state->bytes_in_use += sizeof(KelTagEntry);
    return entry;
}

// One entry per built-in type; last_tag ends at KEL_TYPE_FUNCTION, so the first created tag is the
// one just above it.
void kel_tags_init(KelState *state) {
    for (int tag = 0; tag <= KEL_TYPE_FUNCTION; ++tag) {
        tag_entries_grow(state, tag);
        state->last_tag = tag;
    }
}

// Takes back one entry's size for each of the last_tag + 1 entries that were added. A last_tag of
// -1 makes every tag fail kel_tag_check_valid.
void kel_tags_free(KelState *state) {
    kel_memory_resize(state, state->tag_methods, 0);
    state->bytes_in_use -= sizeof(KelTagEntry) * static_cast<size_t>(state->last_tag + 1);
    state->tag_methods = nullptr;
    state->last_tag = -1;
}

// Userdata and tables carry their own tag, which may be a created one; every other value's tag is
// its type number.
int kel_value_tag(const KelValue *value) {
    switch (value->type) {
    case KEL_TYPE_USERDATA: return value->box->tag;
    case KEL_TYPE_TABLE: return value->table->tag;
    default: return value->type;
    }
}

// Neither the tag nor the event is checked here, so the caller must pass a tag no greater than
// last_tag and an event below KEL_EVENT_COUNT.
KelFunction *kel_tag_method(const KelState *state, int tag, int event) {
    return state->tag_methods[tag].methods[event];
}

// The answer is the index in kel_event_names, which may be a deprecated index at or above
// KEL_EVENT_COUNT; -1 means the name is unknown.
int kel_event_lookup(const char *name) {
    for (int event = 0; event < KEL_EVENT_NAME_COUNT; ++event) {
        if (strcmp(name, kel_event_names[event]) == 0) return event;
    }
    return -1;
}

// Deprecated names are refused first, then gc for the table tag, then unknown names. The event
// that comes back is therefore always an index below KEL_EVENT_COUNT.
int kel_event_lookup_checked(KelState *state, const char *name, int tag) {
    if (!name) name = ""; // no name is the empty one, which names no event
    int event = kel_event_lookup(name);
    if (event >= KEL_EVENT_COUNT) kel_error_format(state, "event `%.50s' is deprecated", name);
    if (event == KEL_EVENT_GC && tag == KEL_TYPE_TABLE) {
        kel_error_raise(state, "event `gc' for tables is deprecated");
    }
    if (event == -1) kel_error_format(state, "`%.50s' is not a valid event name", name);
    return event;
}

void kel_tag_check_valid(KelState *state, int tag) {
    if (tag < 0 || tag > state->last_tag) kel_error_format(state, "%d is not a valid tag", tag);
}

// A tag counts as created only if it lies above the built-in tags and no higher than last_tag.
void kel_tag_check_created(KelState *state, int tag) {
    if (tag <= KEL_TYPE_FUNCTION || tag > state->last_tag) {
        kel_error_format(state, "tag %d was not created by `newtag'", tag);
    }
}

// The entry is allocated before last_tag moves, so a failed growth leaves last_tag unchanged.
int kel_tag_new(KelState *state) {
    tag_entries_grow(state, state->last_tag + 1);
    return ++state->last_tag;
}

// Events that the destination does not allow are skipped, so those methods keep their current
// value there. Both tags are checked before any method is copied.
int kel_tag_copy_methods(KelState *state, int tag_to, int tag_from) {
    kel_tag_check_valid(state, tag_to);
    kel_tag_check_valid(state, tag_from);
    for (int event = 0; event < KEL_EVENT_COUNT; ++event) {
        if (kel_event_allowed(tag_to, event)) {
            state->tag_methods[tag_to].methods[event] = state->tag_methods[tag_from].methods[event];
        }
    }
    return tag_to;
}

// An event that the tag does not allow pushes nil rather than raising an error.
void kel_tag_method_get(KelState *state, int tag, const char *event_name) {
    int event = kel_event_lookup_checked(state, event_name, tag);
    kel_tag_check_valid(state, tag);
    KelFunction *method =
        kel_event_allowed(tag, event) ? kel_tag_method(state, tag, event) : nullptr;
    if (!method) {
        kel_nil_value_push(state);
        return;
    }
    KelValue v;
    v.type = KEL_TYPE_FUNCTION;
    v.function = method;
    kel_value_push(state, v);
}

// The method is taken from the stack top and popped only after every check has passed; nil clears
// the method.
void kel_tag_method_set(KelState *state, int tag, const char *event_name) {
    int event = kel_event_lookup_checked(state, event_name, tag);
    kel_tag_check_valid(state, tag);
    if (!kel_event_allowed(tag, event)) {
        kel_error_format(state, "cannot change `%.20s' tag method for type `%.20s'%.20s",
                         kel_event_names[event], kel_type_name(state, tag),
                         tag == KEL_TYPE_USERDATA || tag == KEL_TYPE_TABLE ? " with default tag"
                                                                           : "");
    }
    const KelValue *method = state->top - 1;
    if (method->type != KEL_TYPE_NIL && method->type != KEL_TYPE_FUNCTION) {
        kel_error_raise(state, "tag method must be a function (or nil)");
    }
    state->tag_methods[tag].methods[event] =
        method->type == KEL_TYPE_FUNCTION ? method->function : nullptr;
    kel_top_drop(state, 1);
}

// The value stays on the stack. Only userdata and tables can take a created tag.
void kel_tag_set(KelState *state, int tag) {
    kel_tag_check_created(state, tag);
    KelValue *v = state->top - 1;
    switch (v->type) {
    case KEL_TYPE_USERDATA: v->box->tag = tag; break;
    case KEL_TYPE_TABLE: v->table->tag = tag; break;
    default:
        kel_error_format(state, "cannot change the tag of a %.20s", kel_type_name(state, v->type));
    }
}
