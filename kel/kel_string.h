// Interned strings and userdata boxes: one record per byte sequence, one box per pointer and tag.
#pragma once

#include "kel/kel_object.h"

struct KelInternTable;

void kel_strings_init(KelState *state);
void kel_strings_free(KelState *state);
uint32_t kel_string_hash(const char *bytes, size_t length);
KelString *kel_string_intern(KelState *state, const char *bytes, size_t length);
// A record of that length whose bytes the caller writes before finishing it, which interns it:
// a text built in place is copied once. The result replaces the record, which may be freed.
KelString *kel_string_unfinished_new(KelState *state, size_t length);
KelString *kel_string_finish(KelState *state, KelString *s);
KelString *kel_string_intern_c(KelState *state, const char *text);
KelString *kel_string_intern_permanent(KelState *state, const char *text);
KelUserdataBox *kel_userdata_box_intern(KelState *state, void *pointer, int tag); // -1: any tag
KelUserdataBox *kel_userdata_box_new(KelState *state, size_t size, void *pointer);
void kel_string_table_resize(KelState *state, KelInternTable *table, uint32_t bucket_count);
// Frees a string or box record; its bytes in use are the caller's to credit.
void kel_string_record_free(KelState *state, KelString *record);

// The bytes charged for a string or box record.
inline size_t kel_string_charge(const KelString *s) {
    return sizeof(KelString) + s->length + 1;
}
