// Dictionaries: the one associative table of the toolkit.
//
// Every table the toolkit keeps (attributes, registries, class table, handle maps) is a ZanDict.
// Entries live as tables inside one scripting state opened by zan_dict_engine_open; a dictionary
// is keyed by texts (copied, compared by content) or by pointers (compared by identity), and holds
// copied texts or bare pointers. Setting NULL removes a key.
#pragma once

struct KelState;
struct ZanDict;

enum ZanDictKeyKind {
    ZAN_DICT_POINTER_KEYS = 10,
    ZAN_DICT_TEXT_KEYS = 11,
};

// Value kinds: 0, 1 and 4 store an interned copy of a text; 2, 3 and 5 store the pointer itself;
// any other kind stores nothing.
enum ZanDictValueKind {
    ZAN_DICT_VALUE_POINTER = 2,
    ZAN_DICT_VALUE_TEXT = 4,
};

// 0, or 1 when the engine cannot start (no memory); the toolkit cannot open then.
int zan_dict_engine_open();
void zan_dict_engine_close();
// The shared engine, NULL while it is closed.
KelState *zan_dict_engine_get();

ZanDict *zan_dict_new(int key_kind); // NULL when the record cannot be allocated
void zan_dict_free(ZanDict *dict);   // NULL does nothing

// A NULL value removes the key; a NULL dictionary or key does nothing.
void zan_dict_set(ZanDict *dict, const void *key, const void *value, int value_kind);
void zan_dict_remove(ZanDict *dict, const void *key);
// The stored pointer, or the text of a stored copy; NULL when absent. Stored texts stay valid
// while the entry holds them: the engine's collector reclaims a text once its key is set again
// or removed (at a later set or new), and the entries of freed dictionaries.
void *zan_dict_get(ZanDict *dict, const void *key);
// One key looked up in many dictionaries (an inherited attribute asks every parent): the key is
// copied into the engine once. Between hold and drop nothing else may use the engine; held_get
// answers as zan_dict_get does, NULL for a dictionary of another key kind.
void zan_dict_key_hold(const void *key, int key_kind);
void *zan_dict_held_get(ZanDict *dict);
void zan_dict_key_drop();
// The kind of the stored value (ZAN_DICT_VALUE_TEXT or ZAN_DICT_VALUE_POINTER), -1 when absent.
int zan_dict_kind_get(ZanDict *dict, const void *key);
// NULL asks for the first key; NULL after the last. Keys must not be added during a walk.
const void *zan_dict_next(ZanDict *dict, const void *key);
// Removes the first entry in traversal order and returns its value; NULL when empty.
void *zan_dict_take_first(ZanDict *dict);
void zan_dict_stack_clear(KelState *state);
