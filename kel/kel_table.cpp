/*
 * Implements hash tables as one node array whose size is masked as a power of two. Each key has a
 * main position from its hash. Colliding keys go to free nodes, which free_cursor hands out
 * downward, and are chained from the main position. Lookups walk the chain from the main position.
 * kel_table_slot finds or inserts a key and returns its value slot, rebuilding the array at a new
 * size when no free node remains. Entries whose value is nil keep their key until a rebuild drops
 * them, and kel_table_key_retire swaps some of those dead keys for unused numbers.
 */
#include "kel/kel_table.h"

#include <assert.h>
#include <stddef.h>
#include <stdint.h>

#include "kel/kel_call.h"
#include "kel/kel_memory.h"
#include "kel/kel_state.h"
#include "kel/kel_string.h"

const KelValue kel_nil_value = {KEL_TYPE_NIL, {0}};

// Dead keys of strings up to this length stay; longer ones are retired like object keys.
constexpr uint32_t KEL_SHORT_KEY = 30;

static size_t nodes_bytes(int64_t count) {
    return sizeof(KelTableEntry) * static_cast<size_t>(count);
}

static void nodes_alloc(KelState *state, KelTable *table, int64_t count) {
    // Counts above KEL_INDEX_LIMIT raise before anything is allocated; the int64_t parameter lets
    // a doubled count be checked without overflowing int.
    if (count > KEL_INDEX_LIMIT) kel_error_raise(state, "table overflow");
    auto *nodes =
        static_cast<KelTableEntry *>(kel_memory_resize(state, nullptr, nodes_bytes(count)));
    for (int64_t i = 0; i < count; ++i) {
        nodes[i].key = kel_nil_value;
        nodes[i].value = kel_nil_value;
        nodes[i].next = nullptr;
    }
    table->nodes = nodes;
    table->node_count = static_cast<int>(count);
    // The free cursor starts at the last node and only moves down until the next rebuild.
    table->free_cursor = &nodes[count - 1];
}

KelTable *kel_table_create(KelState *state, int size_hint) {
    auto *table = static_cast<KelTable *>(kel_memory_resize(state, nullptr, sizeof(KelTable)));
    table->nodes = nullptr;
    table->node_count = 0;
    table->tag = KEL_TYPE_TABLE;
    table->mark = table;
    // Linked first, so that a failed node allocation leaves nothing unowned.
    table->next = state->tables;
    state->tables = table;
    state->bytes_in_use += sizeof(KelTable);
    int count = kel_capacity_round(size_hint);
    nodes_alloc(state, table, count);
    state->bytes_in_use += nodes_bytes(count);
    return table;
}

void kel_table_free(KelState *state, KelTable *table) {
    state->bytes_in_use -= sizeof(KelTable) + nodes_bytes(table->node_count);
    kel_memory_resize(state, table->nodes, 0);
    kel_memory_resize(state, table, 0);
}

// Debug builds check every node a chain walk reaches: one of the table's own nodes.
static inline void chain_check([[maybe_unused]] const KelTable *table,
                               [[maybe_unused]] const KelTableEntry *node) {
    assert(node >= table->nodes && node < table->nodes + table->node_count);
}

static uint32_t number_hash(double number) {
    // Numbers hash through kel_number_to_int, so numbers that convert to the same int share a main
    // position.
    return static_cast<uint32_t>(kel_number_to_int(number));
}

static uint32_t pointer_hash(const void *pointer) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer) >> 3);
}

// The hash of a key that has a main position.
static uint32_t key_hash(const KelValue *key) {
    switch (key->type) {
    case KEL_TYPE_NUMBER: return number_hash(key->number);
    case KEL_TYPE_STRING: return key->string->hash;
    // Any other type hashes its object pointer, read through the union's string member.
    default: return pointer_hash(key->string);
    }
}

KelTableEntry *kel_table_home_node(KelState *state, const KelTable *table, const KelValue *key) {
    // Nil and mark keys have no main position, so asking for one raises.
    if (key->type == KEL_TYPE_NIL || key->type == KEL_TYPE_MARK) {
        kel_error_raise(state, "table index is nil");
    }
    return &table->nodes[key_hash(key) & static_cast<uint32_t>(table->node_count - 1)];
}

const KelValue *kel_table_find_number(const KelTable *table, double number) {
    const KelTableEntry *n =
        &table->nodes[number_hash(number) & static_cast<uint32_t>(table->node_count - 1)];
    for (; n; n = n->next) {
        chain_check(table, n);
        // A miss returns the shared nil value, and callers tell a miss from a stored nil by
        // comparing against its address.
        if (n->key.type == KEL_TYPE_NUMBER && n->key.number == number) return &n->value;
    }
    return &kel_nil_value;
}

const KelValue *kel_table_find_string(const KelTable *table, const KelString *string) {
    const KelTableEntry *n =
        &table->nodes[string->hash & static_cast<uint32_t>(table->node_count - 1)];
    for (; n; n = n->next) {
        chain_check(table, n);
        if (n->key.type == KEL_TYPE_STRING && n->key.string == string) return &n->value;
    }
    return &kel_nil_value;
}

// Same type and same object: tables, functions and userdata compare by identity.
static bool key_is(const KelValue *a, const KelValue *b) {
    return a->type == b->type && a->string == b->string;
}

const KelValue *kel_table_find_any(KelState *state, const KelTable *table, const KelValue *key) {
    for (const KelTableEntry *n = kel_table_home_node(state, table, key); n; n = n->next) {
        chain_check(table, n);
        if (key_is(&n->key, key)) return &n->value;
    }
    return &kel_nil_value;
}

const KelValue *kel_table_find(KelState *state, const KelTable *table, const KelValue *key) {
    switch (key->type) {
    case KEL_TYPE_NUMBER: return kel_table_find_number(table, key->number);
    case KEL_TYPE_STRING: return kel_table_find_string(table, key->string);
    default: return kel_table_find_any(state, table, key);
    }
}

static void table_rebuild(KelState *state, KelTable *table) {
    int old_count = table->node_count;
    KelTableEntry *old_nodes = table->nodes;
    int live = 0;
    // Only nodes with non-nil values count as live; keys left holding nil are dropped by the
    // rebuild.
    for (int i = 0; i < old_count; ++i) {
        if (!kel_value_is_nil(&old_nodes[i].value)) ++live;
    }
    int64_t count = old_count;
    // At least three quarters live doubles the array; at most a quarter live halves it when it has
    // more than 4 nodes; anything else keeps the size. E.g. 8 nodes with 6 live grow to 16, and
    // with 2 live shrink to 4.
    if (live >= old_count - old_count / 4) {
        count = int64_t{old_count} * 2;
    } else if (live <= old_count / 4 && old_count > 4) {
        count = old_count / 2;
    }
    nodes_alloc(state, table, count);
    state->bytes_in_use += nodes_bytes(table->node_count);
    state->bytes_in_use -= nodes_bytes(old_count);
    for (int i = 0; i < old_count; ++i) {
        // Inserting again through kel_table_slot puts each live key in its main position within
        // the new array.
        if (!kel_value_is_nil(&old_nodes[i].value)) {
            *kel_table_slot(state, table, &old_nodes[i].key) = old_nodes[i].value;
        }
    }
    kel_memory_resize(state, old_nodes, 0);
}

KelValue *kel_table_slot(KelState *state, KelTable *table, const KelValue *key) {
    KelTableEntry *mp = kel_table_home_node(state, table, key);
    for (KelTableEntry *n = mp; n; n = n->next) {
        chain_check(table, n);
        // Types are compared first; numbers then compare by value, and other keys by object
        // identity.
        if (n->key.type != key->type) continue;
        if (key->type == KEL_TYPE_NUMBER ? n->key.number == key->number : key_is(&n->key, key)) {
            return &n->value;
        }
    }
    // An empty main position takes the key directly; an occupied one brings the free node into
    // play.
    if (!kel_value_is_nil(&mp->key)) {
        KelTableEntry *f = table->free_cursor;
        KelTableEntry *other;
        if (mp > f && (other = kel_table_home_node(state, table, &mp->key)) != mp) {
            // The colliding node is out of its main position: move it to the free node.
            while (other->next != mp) {
                other = other->next;
                chain_check(table, other);
            }
            other->next = f;
            *f = *mp;
            // mp now starts an empty chain of its own, ready for the new key.
            mp->next = nullptr;
        } else {
            // Otherwise the new key takes the free node, linked right after its main position in
            // that chain.
            f->next = mp->next;
            mp->next = f;
            mp = f;
        }
    }
    mp->key = *key;
    // No value yet: a rebuild below must not count the key as a live entry.
    mp->value = kel_nil_value;
    for (;;) {
        // The cursor moves down to the next node with a nil key, ready for the next collision. If
        // node 0 is reached with no nil key left, the table is rebuilt.
        if (kel_value_is_nil(&table->free_cursor->key)) return &mp->value;
        if (table->free_cursor == table->nodes) break;
        --table->free_cursor;
    }
    table_rebuild(state, table);
    // The key is inserted again into the new array, since mp pointed into the freed one.
    return kel_table_slot(state, table, key);
}

KelValue *kel_table_slot_int(KelState *state, KelTable *table, int n) {
    KelValue key;
    key.type = KEL_TYPE_NUMBER;
    key.number = n;
    return kel_table_slot(state, table, &key);
}

void kel_table_number_store_by_name(KelState *state, KelTable *table, KelString *name,
                                    double number) {
    KelValue key;
    key.type = KEL_TYPE_STRING;
    key.string = name;
    KelValue *slot = kel_table_slot(state, table, &key);
    slot->type = KEL_TYPE_NUMBER;
    slot->number = number;
}

KelTableEntry *kel_table_next_node(KelState *state, const KelTable *table, const KelValue *key) {
    int i = 0;
    if (!kel_value_is_nil(key)) {
        const KelValue *v = kel_table_find(state, table, key);
        // The test is by address, so a present key whose value is nil still yields its node and
        // the walk can go on past it.
        if (v == &kel_nil_value) kel_error_raise(state, "invalid key for `next'");
        // The node is recovered from its value slot's address by stepping back over the value
        // member's offset within KelTableEntry.
        auto *node = reinterpret_cast<const KelTableEntry *>(reinterpret_cast<const char *>(v) -
                                                             offsetof(KelTableEntry, value));
        i = static_cast<int>(node - table->nodes) + 1;
    }
    // Nodes with nil values are skipped; null means no entry follows.
    for (; i < table->node_count; ++i) {
        if (!kel_value_is_nil(&table->nodes[i].value)) return &table->nodes[i];
    }
    return nullptr;
}

const KelValue *kel_global_find(KelState *state, const char *name) {
    // The name is interned only to look it up, so a name never seen before becomes a new string
    // record.
    return kel_table_find_string(state->globals, kel_string_intern_c(state, name));
}

bool kel_table_key_retirable(const KelValue *key) {
    switch (key->type) {
    case KEL_TYPE_NUMBER: return false;
    case KEL_TYPE_STRING: return key->string->length > KEL_SHORT_KEY;
    default: return true;
    }
}

void kel_table_key_retire(KelTable *table, KelTableEntry *node) {
    // Numbers and short strings keep their dead key; e.g. a 31-byte string key is retired, a
    // 30-byte one is not.
    if (!kel_table_key_retirable(&node->key)) return;
    // Numbers k + i x node count share the old key's main position, so the chain stays valid.
    uint32_t mask = static_cast<uint32_t>(table->node_count - 1);
    // Candidates stay below KEL_INDEX_LIMIT minus one array length; if all of them are taken, the
    // key is left as it is.
    uint32_t bound = KEL_INDEX_LIMIT - static_cast<uint32_t>(table->node_count);
    for (uint32_t k = key_hash(&node->key) & mask; k < bound;
         k += static_cast<uint32_t>(table->node_count)) {
        // A number is used only if no node already holds it, so every key stays unique.
        if (kel_table_find_number(table, k) == &kel_nil_value) {
            node->key.type = KEL_TYPE_NUMBER;
            node->key.number = k;
            return;
        }
    }
}

int kel_table_list_size(KelState *state, const KelTable *table) {
    const KelValue *n = kel_table_find_string(table, kel_string_intern_c(state, "n"));
    // A numeric field n gives the size directly. Otherwise the largest positive number key with a
    // non-nil value gives it, and 0 is the result when there is none.
    if (n->type == KEL_TYPE_NUMBER) return kel_number_to_int(n->number);
    double largest = 0;
    for (int i = 0; i < table->node_count; ++i) {
        const KelTableEntry *node = &table->nodes[i];
        if (node->key.type == KEL_TYPE_NUMBER && !kel_value_is_nil(&node->value) &&
            node->key.number > largest) {
            largest = node->key.number;
        }
    }
    return kel_number_to_int(largest);
}
