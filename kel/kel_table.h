// Tables: one hash part of chained nodes with a free cursor, rebuilt when no free node is left.
#pragma once

#include "kel/kel_object.h"

KelTable *kel_table_create(KelState *state, int size_hint);
void kel_table_free(KelState *state, KelTable *table);
KelTableEntry *kel_table_home_node(KelState *state, const KelTable *table, const KelValue *key);
const KelValue *kel_table_find(KelState *state, const KelTable *table, const KelValue *key);
const KelValue *kel_table_find_number(const KelTable *table, double number);
const KelValue *kel_table_find_string(const KelTable *table, const KelString *string);
const KelValue *kel_table_find_any(KelState *state, const KelTable *table, const KelValue *key);
KelValue *kel_table_slot(KelState *state, KelTable *table, const KelValue *key);
KelValue *kel_table_slot_int(KelState *state, KelTable *table, int n);
void kel_table_number_store_by_name(KelState *state, KelTable *table, KelString *name,
                                    double number);
KelTableEntry *kel_table_next_node(KelState *state, const KelTable *table, const KelValue *key);
const KelValue *kel_global_find(KelState *state, const char *name);
// Dead keys that the collector replaces by numbers so that their objects can go.
bool kel_table_key_retirable(const KelValue *key);
void kel_table_key_retire(KelTable *table, KelTableEntry *node);
int kel_table_list_size(KelState *state, const KelTable *table);
