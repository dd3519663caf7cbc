/*
 * Stores named, typed attributes in a chained hash table whose nodes own copies of both name and
 * data. Setting an existing name replaces its node in place in the chain; a new name is pushed at
 * the head of its bucket, so count tracks distinct names. The same VyAttrTable also serves as a
 * fixed slot array: count is set to the slot count, and slot i is bucket i, holding one node, with
 * no hashing. VyAttrHolder owns one table and forwards to these functions.
 */
#include "vy/vy_attr.h"

#include <cstdlib>
#include <cstring>

namespace {

void node_free(VyAttrNode *node) {
    std::free(node->name);
    std::free(node->data);
    std::free(node);
}

// A new node holding copies of name and data (zeros when data is null), or null.
VyAttrNode *node_new(const char *name, VyDataType type, int count, const void *data) {
    // A negative byte total is refused along with a zero type size, so only a known type with a
    // representable size gets a node.
    int64_t bytes = vy_size_mul(count, vy_type_size(type));
    if (bytes < 0 || vy_type_size(type) == 0) return nullptr;
    auto *node = static_cast<VyAttrNode *>(std::calloc(1, sizeof(VyAttrNode)));
    if (!node) return nullptr;
    node->type = type;
    node->count = count;
    node->name = strdup(name);
    // At least one byte is allocated, so a zero-count attribute still gets a non-null data
    // pointer; otherwise the failure test below would reject it.
    node->data = std::calloc(1, bytes > 0 ? size_t(bytes) : 1);
    if (!node->name || !node->data) {
        // node_free also handles a half-built node, because std::free ignores whichever pointer is
        // still null.
        node_free(node);
        return nullptr;
    }
    if (data && bytes > 0) std::memcpy(node->data, data, size_t(bytes));
    return node;
}

VyAttrTable *table_new(int bucket_count, int count) {
    auto *table = static_cast<VyAttrTable *>(std::calloc(1, sizeof(VyAttrTable)));
    if (!table) return nullptr;
    table->bucket_count = bucket_count;
    table->count = count;
    table->buckets = static_cast<VyAttrNode **>(std::calloc(size_t(bucket_count), sizeof(void *)));
    if (!table->buckets) {
        std::free(table);
        return nullptr;
    }
    return table;
}

// The link that points at the node of that name in its bucket, or null.
VyAttrNode **find_link(const VyAttrTable *table, const char *name) {
    // Returning the link rather than the node lets callers replace or unlink the node without
    // tracking the previous one.
    VyAttrNode **link = &table->buckets[vy_name_hash(name, table->bucket_count)];
    while (*link && !vy_str_equal((*link)->name, name)) link = &(*link)->next;
    return *link ? link : nullptr;
}

} // namespace

// Rolling hash kept to 16 bits at each step. For example, "ab" gives 97 and then 97 * 31 + 98 =
// 3105, which is bucket 75 of 101. bucket_count must be positive.
int vy_name_hash(const char *name, int bucket_count) {
    uint16_t h = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; ++p)
        h = uint16_t(h * 31 + *p);
    return h % bucket_count;
}

VyAttrTable *vy_attrs_new(int bucket_count) {
    return table_new(bucket_count > 0 ? bucket_count : 101, 0);
}

void vy_attrs_free(VyAttrTable *table) {
    if (!table) return;
    vy_attrs_clear(table);
    std::free(table->buckets);
    std::free(table);
}

int vy_attrs_count(const VyAttrTable *table) {
    return table->count;
}

void vy_attrs_clear(VyAttrTable *table) {
    int freed = 0;
    // The loop stops once count nodes are freed, so it relies on count matching the nodes actually
    // held.
    for (int i = 0; i < table->bucket_count && freed < table->count; ++i) {
        VyAttrNode *node = table->buckets[i];
        while (node) {
            VyAttrNode *next = node->next;
            node_free(node);
            ++freed;
            node = next;
        }
        table->buckets[i] = nullptr;
    }
    table->count = 0;
}

int vy_attrs_set(VyAttrTable *table, const char *name, VyDataType type, int count,
                 const void *data) {
    // The node is built before the lookup, so a failed allocation leaves the table unchanged.
    VyAttrNode *node = node_new(name, type, count, data);
    if (!node) return 0;
    // A replacement keeps its place in the chain and leaves count as it is. Only a new name raises
    // count.
    if (VyAttrNode **link = find_link(table, name)) {
        VyAttrNode *old = *link;
        node->next = old->next;
        *link = node;
        node_free(old);
    } else {
        VyAttrNode **head = &table->buckets[vy_name_hash(name, table->bucket_count)];
        node->next = *head;
        *head = node;
        ++table->count;
    }
    return 1;
}

void vy_attrs_unset(VyAttrTable *table, const char *name) {
    // An empty table returns early, before any hashing.
    if (table->count == 0) return;
    if (VyAttrNode **link = find_link(table, name)) {
        VyAttrNode *old = *link;
        *link = old->next;
        node_free(old);
        --table->count;
    }
}

void *vy_attrs_get(const VyAttrTable *table, const char *name, VyDataType *type, int *count) {
    if (table->count == 0) return nullptr;
    VyAttrNode **link = find_link(table, name);
    if (!link) return nullptr;
    if (type) *type = (*link)->type;
    if (count) *count = (*link)->count;
    return (*link)->data;
}

void vy_attrs_each(const VyAttrTable *table, void *user, VyAttrEachFn fn) {
    int index = 0;
    // index runs across all buckets in bucket order, not per bucket. A callback that answers 0
    // ends the whole walk.
    for (int i = 0; i < table->bucket_count && index < table->count; ++i)
        for (VyAttrNode *node = table->buckets[i]; node; node = node->next)
            if (!fn(user, index++, node->name, node->type, node->count, node->data)) return;
}

void vy_attrs_merge(VyAttrTable *destination, const VyAttrTable *source) {
    // Each source entry is copied in with vy_attrs_set, which replaces names the destination
    // already has. Allocation failures are ignored, and destination entries absent from source
    // stay.
    vy_attrs_each(
        source, destination,
        [](void *user, int, const char *name, VyDataType type, int count, const void *data) {
            vy_attrs_set(static_cast<VyAttrTable *>(user), name, type, count, data);
            return 1;
        });
}

VyAttrTable *vy_attr_slots_new(int slot_count) {
    // count is the slot count, which is what the range checks of the slot functions test. A
    // non-positive count gives null.
    return slot_count > 0 ? table_new(slot_count, slot_count) : nullptr;
}

void vy_attr_slots_set(VyAttrTable *slots, int i, const char *name, VyDataType type, int count,
                       const void *data) {
    // An out-of-range index is ignored. If the new node cannot be made, the old slot content
    // stays.
    if (i < 0 || i >= slots->count) return;
    VyAttrNode *node = node_new(name, type, count, data);
    if (!node) return;
    // Slot nodes come from calloc with a null next, so freeing the one node empties the slot.
    if (slots->buckets[i]) node_free(slots->buckets[i]);
    slots->buckets[i] = node;
}

void *vy_attr_slots_get(const VyAttrTable *slots, int i, const char **name, VyDataType *type,
                        int *count) {
    if (slots->count == 0 || i < 0 || i >= slots->count || !slots->buckets[i]) return nullptr;
    VyAttrNode *node = slots->buckets[i];
    if (name) *name = node->name;
    if (type) *type = node->type;
    if (count) *count = node->count;
    return node->data;
}

// The walk's running index becomes the slot number. Entries beyond the slot count fall outside the
// range check and are dropped.
void vy_attr_slots_fill(VyAttrTable *slots, const VyAttrTable *table) {
    vy_attrs_each(
        table, slots,
        [](void *user, int index, const char *name, VyDataType type, int count, const void *data) {
            vy_attr_slots_set(static_cast<VyAttrTable *>(user), index, name, type, count, data);
            return 1;
        });
}

// Copying is deleted because two holders would free the same table.
VyAttrHolder::VyAttrHolder(int bucket_count) : table(vy_attrs_new(bucket_count)) {}

VyAttrHolder::~VyAttrHolder() {
    vy_attrs_free(table);
    table = nullptr;
}

int VyAttrHolder::set(const char *name, VyDataType type, int count, const void *data) {
    return vy_attrs_set(table, name, type, count, data);
}

void VyAttrHolder::unset(const char *name) {
    vy_attrs_unset(table, name);
}

void *VyAttrHolder::get(const char *name, VyDataType *type, int *count) const {
    return vy_attrs_get(table, name, type, count);
}

int VyAttrHolder::count() const {
    return vy_attrs_count(table);
}

void VyAttrHolder::for_each(void *user, VyAttrEachFn fn) const {
    vy_attrs_each(table, user, fn);
}

// Adds or replaces the other holder's entries; entries of its own that the other lacks are kept.
void VyAttrHolder::copy_from(const VyAttrHolder &other) {
    vy_attrs_merge(table, other.table);
}

// Empties the table but keeps it allocated for reuse.
void vy_format_attrs_clear(VyAttrHolder *holder) {
    vy_attrs_clear(holder->table);
}

void vy_attrs_copy(const VyAttrHolder *source, VyAttrHolder *destination) {
    destination->copy_from(*source);
}

int vy_str_equal(const char *a, const char *b) {
    return std::strcmp(a, b) == 0;
}

int vy_str_bounded_len(const char *text, int maximum) {
    int n = 0;
    while (n < maximum && text[n]) ++n;
    return n;
}

// Reports whether a NUL occurs among the first n bytes, scanning from the end.
int vy_str_terminated(const char *text, int n) {
    for (int i = n - 1; i >= 0; --i)
        if (text[i] == '\0') return 1;
    return 0;
}

// size must be at least 1. With size 12 and a 16-character text, 11 bytes are copied and out[11]
// becomes NUL. memmove allows out and text to overlap.
void vy_str_copy(char *out, int size, const char *text) {
    size_t n = size_t(vy_str_bounded_len(text, size - 1));
    std::memmove(out, text, n);
    out[n] = '\0';
}
