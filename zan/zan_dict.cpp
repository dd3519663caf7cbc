#include "zan/zan_dict.h"

#include "kel/kel.h"

#include <new>

struct ZanDict {
    KelState *state;
    int key_kind;
    int entries; // locked reference of the entry table: reached without a registry lookup
};

static KelState *zan_dict_engine;

int zan_dict_engine_open() {
    zan_dict_engine = kel_state_open(0);
    return zan_dict_engine ? 0 : 1;
}

KelState *zan_dict_engine_get() {
    return zan_dict_engine;
}

void zan_dict_engine_close() {
    kel_state_close(zan_dict_engine);
    zan_dict_engine = nullptr;
}

void zan_dict_stack_clear(KelState *state) {
    kel_top_set(state, 0);
}

// Stack after the call: [entry table].
static void zan_dict_table_push(const ZanDict *dict) {
    kel_ref_push(dict->state, dict->entries);
}

static void zan_dict_key_push(const ZanDict *dict, const void *key) {
    if (dict->key_kind == ZAN_DICT_TEXT_KEYS)
        kel_string_push(dict->state, static_cast<const char *>(key));
    else
        kel_userdata_push(dict->state, const_cast<void *>(key), 0);
}

// The toolkit's view of the value at index: a pointer for userdata, a text for a string.
static void *zan_dict_value_read(KelState *state, int index) {
    switch (kel_type_get(state, index)) {
    case KEL_TYPE_USERDATA: return kel_userdata_get(state, index);
    case KEL_TYPE_STRING: return const_cast<char *>(kel_string_get(state, index));
    default: return nullptr;
    }
}

ZanDict *zan_dict_new(int key_kind) {
    ZanDict *dict = new (std::nothrow) ZanDict{zan_dict_engine, key_kind, KEL_REF_NIL};
    if (!dict) return nullptr;
    // Freed dictionaries and replaced texts are reclaimed only here and in set, where no text
    // the caller passes can be among them.
    kel_gc_check(dict->state);
    kel_table_new(dict->state);
    dict->entries = kel_ref_new(dict->state, 1);
    zan_dict_stack_clear(dict->state);
    return dict;
}

void zan_dict_free(ZanDict *dict) {
    if (!dict) return;
    kel_ref_free(dict->state, dict->entries);
    dict->state = nullptr;
    delete dict;
}

void zan_dict_set(ZanDict *dict, const void *key, const void *value, int value_kind) {
    if (!dict || !key) return;
    if (!value) {
        zan_dict_remove(dict, key);
        return;
    }
    zan_dict_table_push(dict);
    zan_dict_key_push(dict, key);
    switch (value_kind) {
    case 0:
    case 1:
    case ZAN_DICT_VALUE_TEXT:
        kel_string_push(dict->state, static_cast<const char *>(value));
        // Key and value are copied onto the stack first: either may be a text that only a
        // replaced entry held.
        kel_gc_check(dict->state);
        kel_table_set(dict->state, -3);
        break;
    case ZAN_DICT_VALUE_POINTER:
    case 3:
    case 5:
        kel_userdata_push(dict->state, const_cast<void *>(value), 0);
        kel_gc_check(dict->state);
        kel_table_set_raw(dict->state, -3);
        break;
    default: break;
    }
    zan_dict_stack_clear(dict->state);
}

void zan_dict_remove(ZanDict *dict, const void *key) {
    if (!dict || !key) return;
    zan_dict_table_push(dict);
    zan_dict_key_push(dict, key);
    kel_nil_push(dict->state);
    kel_table_set(dict->state, -3);
    zan_dict_stack_clear(dict->state);
}

// Leaves [entry table, value] on the stack.
static void zan_dict_entry_push(const ZanDict *dict, const void *key) {
    zan_dict_table_push(dict);
    zan_dict_key_push(dict, key);
    kel_table_get_raw(dict->state, -2);
}

void *zan_dict_get(ZanDict *dict, const void *key) {
    if (!dict || !key) return nullptr;
    zan_dict_entry_push(dict, key);
    void *value = zan_dict_value_read(dict->state, -1);
    zan_dict_stack_clear(dict->state);
    return value;
}

// The held key sits at the bottom of the stack, the only value there between lookups.
static int zan_dict_held_kind = -1;

void zan_dict_key_hold(const void *key, int key_kind) {
    ZanDict keys{zan_dict_engine, key_kind, KEL_REF_NIL};
    zan_dict_stack_clear(zan_dict_engine);
    zan_dict_key_push(&keys, key);
    zan_dict_held_kind = key_kind;
}

void *zan_dict_held_get(ZanDict *dict) {
    if (!dict || dict->key_kind != zan_dict_held_kind ||
        !kel_ref_table_find_raw(dict->state, dict->entries, 1))
        return nullptr;
    void *value = zan_dict_value_read(dict->state, -1);
    kel_top_set(dict->state, -2);
    return value;
}

void zan_dict_key_drop() {
    zan_dict_held_kind = -1;
    zan_dict_stack_clear(zan_dict_engine);
}

int zan_dict_kind_get(ZanDict *dict, const void *key) {
    if (!dict || !key) return -1;
    zan_dict_entry_push(dict, key);
    int type = kel_type_get(dict->state, -1);
    zan_dict_stack_clear(dict->state);
    if (type == KEL_TYPE_STRING) return ZAN_DICT_VALUE_TEXT;
    if (type == KEL_TYPE_USERDATA) return ZAN_DICT_VALUE_POINTER;
    return -1;
}

const void *zan_dict_next(ZanDict *dict, const void *key) {
    if (!dict) return nullptr;
    zan_dict_table_push(dict);
    if (key)
        zan_dict_key_push(dict, key);
    else
        kel_nil_push(dict->state);
    const void *next = nullptr;
    if (kel_table_next(dict->state, -2)) next = zan_dict_value_read(dict->state, -2);
    zan_dict_stack_clear(dict->state);
    return next;
}

void *zan_dict_take_first(ZanDict *dict) {
    if (!dict) return nullptr;
    zan_dict_table_push(dict);
    kel_nil_push(dict->state);
    void *value = nullptr;
    if (kel_table_next(dict->state, -2)) {
        value = zan_dict_value_read(dict->state, -1);
        kel_top_set(dict->state, -2);
        kel_nil_push(dict->state);
        kel_table_set(dict->state, -3);
    }
    zan_dict_stack_clear(dict->state);
    return value;
}
