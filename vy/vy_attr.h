// Named, typed attributes of rasters, image files and formats: a hash table of arrays of
// one data type each, and the holder object through which their owners reach it. All data
// handed in is copied.
#pragma once

#include "vy/vy_mode.h"

struct VyAttrNode {
    VyDataType type;
    int count;        // elements of the type
    void *data;       // count x type size bytes owned by the node
    char *name;       // the node's own copy
    VyAttrNode *next; // next node of the same bucket
};

struct VyAttrTable {
    int count;
    int bucket_count;
    VyAttrNode **buckets;
};

// Called for each attribute with a running index; returning 0 stops the walk.
using VyAttrEachFn = int (*)(void *user, int index, const char *name, VyDataType type, int count,
                             const void *data);

int vy_name_hash(const char *name, int bucket_count);

VyAttrTable *vy_attrs_new(int bucket_count); // 0 asks for 101
void vy_attrs_free(VyAttrTable *table);
int vy_attrs_count(const VyAttrTable *table);
void vy_attrs_clear(VyAttrTable *table);
// Sets (or replaces) a copy of count x type size bytes, zeros when data is null. Returns 0
// and changes nothing for a negative or oversized count, an unknown type or no memory.
int vy_attrs_set(VyAttrTable *table, const char *name, VyDataType type, int count,
                 const void *data);
void vy_attrs_unset(VyAttrTable *table, const char *name);
// The attribute's data (owned by the table) or null; the outputs are written when found.
void *vy_attrs_get(const VyAttrTable *table, const char *name, VyDataType *type, int *count);
void vy_attrs_each(const VyAttrTable *table, void *user, VyAttrEachFn fn);
void vy_attrs_merge(VyAttrTable *destination, const VyAttrTable *source);

// Fixed-slot form: slot i holds at most one attribute.
VyAttrTable *vy_attr_slots_new(int slot_count);
void vy_attr_slots_set(VyAttrTable *slots, int i, const char *name, VyDataType type, int count,
                       const void *data);
// name (when not null) receives a pointer to the slot's own copy of the name.
void *vy_attr_slots_get(const VyAttrTable *slots, int i, const char **name, VyDataType *type,
                        int *count);
void vy_attr_slots_fill(VyAttrTable *slots, const VyAttrTable *table);

// Owner of one table; rasters, image files and formats hold one each.
class VyAttrHolder {
  public:
    explicit VyAttrHolder(int bucket_count);
    ~VyAttrHolder();
    VyAttrHolder(const VyAttrHolder &) = delete;
    VyAttrHolder &operator=(const VyAttrHolder &) = delete;

    int set(const char *name, VyDataType type, int count, const void *data);
    void unset(const char *name);
    void *get(const char *name, VyDataType *type, int *count) const;
    int count() const;
    void for_each(void *user, VyAttrEachFn fn) const;
    void copy_from(const VyAttrHolder &other);

    VyAttrTable *table;
};

void vy_format_attrs_clear(VyAttrHolder *holder);
void vy_attrs_copy(const VyAttrHolder *source, VyAttrHolder *destination);

int vy_str_equal(const char *a, const char *b);
int vy_str_bounded_len(const char *text, int maximum);
int vy_str_terminated(const char *text, int n);
// Copies at most size - 1 bytes of text into out and ends it with a NUL.
void vy_str_copy(char *out, int size, const char *text);
