/*
 * Keeps two chained hash tables in the state, built from the same KelString records: one of
 * strings keyed by their bytes and one of userdata boxes keyed by their pointer. Interning looks a
 * text up first and builds a record only when nothing matches. Building in place instead allocates
 * an unfinished record, which kel_string_finish hashes, deduplicates and links. Any insertion can
 * double a table's bucket count once entries outnumber buckets. Records and bucket arrays are
 * charged to bytes_in_use.
 */
#include "kel/kel_string.h"

#include <stdint.h>
#include <string.h>

#include <initializer_list>

#include "kel/kel_memory.h"
#include "kel/kel_state.h"

// Bucket counts stop doubling here.
constexpr uint32_t KEL_BUCKETS_MAX = 0x3FFFFFFE;

// The block of a record of that many bytes; lengths past 32 bits ask for more than the memory
// layer grants, which refuses them.
static size_t record_bytes(size_t length) {
    // The extra byte holds the terminating zero; e.g. length 5 takes sizeof(KelString) + 6 bytes.
    return length >= UINT32_MAX - sizeof(KelString) ? SIZE_MAX : sizeof(KelString) + length + 1;
}

static KelString *record_new(KelState *state, size_t length) {
    return static_cast<KelString *>(kel_block_new(state, record_bytes(length)));
}

void kel_string_record_free(KelState *state, KelString *record) {
    kel_block_free(state, record, record_bytes(record->length));
}

static uint32_t box_bucket(const void *pointer, uint32_t bucket_count) {
    // The low three bits of the pointer are dropped before masking; the mask picks a bucket only
    // because bucket_count is a power of two.
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer) >> 3) & (bucket_count - 1);
}

// Strings hash by their bytes, boxes by their pointer.
static uint32_t record_bucket(const KelState *state, const KelInternTable *table,
                              const KelString *record, uint32_t bucket_count) {
    if (table == &state->strings) return record->hash & (bucket_count - 1);
    return box_bucket(record->pointer, bucket_count);
}

static KelString **buckets_new(KelState *state, uint32_t bucket_count) {
    size_t bytes = sizeof(KelString *) * bucket_count;
    auto *buckets = static_cast<KelString **>(kel_memory_resize(state, nullptr, bytes));
    memset(buckets, 0, bytes);
    state->bytes_in_use += bytes;
    return buckets;
}

void kel_string_table_resize(KelState *state, KelInternTable *table, uint32_t bucket_count) {
    KelString **buckets = buckets_new(state, bucket_count);
    for (uint32_t i = 0; i < table->bucket_count; ++i) {
        KelString *record = table->buckets[i];
        while (record) {
            KelString *next = record->next;
            // Each record is rebucketed by the same rule used to insert it, so lookups still find
            // it after the resize.
            uint32_t b = record_bucket(state, table, record, bucket_count);
            record->next = buckets[b];
            buckets[b] = record;
            record = next;
        }
    }
    kel_memory_resize(state, table->buckets, 0);
    state->bytes_in_use -= sizeof(KelString *) * table->bucket_count;
    table->buckets = buckets;
    table->bucket_count = bucket_count;
}

void kel_strings_init(KelState *state) {
    for (KelInternTable *table : {&state->strings, &state->userdata}) {
        // One bucket makes the mask zero, so all records share it until the first doubling.
        table->buckets = buckets_new(state, 1);
        table->bucket_count = 1;
        table->entry_count = 0;
    }
}

void kel_strings_free(KelState *state) {
    for (KelInternTable *table : {&state->strings, &state->userdata}) {
        kel_memory_resize(state, table->buckets, 0);
        state->bytes_in_use -= sizeof(KelString *) * table->bucket_count;
        table->buckets = nullptr;
        table->bucket_count = 0;
    }
}

uint32_t kel_string_hash(const char *bytes, size_t length) {
    uint32_t h = static_cast<uint32_t>(length);
    // Long texts are sampled. The step is length / 32, forced odd; e.g. length 100 gives step 3,
    // so 33 bytes are mixed in. Below 32 bytes, every byte is used.
    size_t step = (length >> 5) | 1;
    for (size_t l = length; l >= step; l -= step) {
        h ^= (h << 5) + (h >> 2) + static_cast<unsigned char>(*bytes++);
    }
    return h;
}

static void record_insert(KelState *state, KelInternTable *table, KelString *record,
                          uint32_t bucket) {
    record->next = table->buckets[bucket];
    table->buckets[bucket] = record;
    ++table->entry_count;
    // Growth starts once entries outnumber buckets; e.g. a second entry in a one-bucket table
    // doubles it to two.
    if (table->entry_count > table->bucket_count && table->bucket_count < KEL_BUCKETS_MAX) {
        kel_string_table_resize(state, table, table->bucket_count * 2);
    }
}

static KelString *string_find(KelState *state, const char *bytes, size_t length, uint32_t hash) {
    for (KelString *s = state->strings.buckets[hash & (state->strings.bucket_count - 1)]; s;
         s = s->next) {
        if (s->length == length && memcmp(kel_string_text(s), bytes, length) == 0) return s;
    }
    return nullptr;
}

KelString *kel_string_unfinished_new(KelState *state, size_t length) {
    KelString *s = record_new(state, length);
    s->length = static_cast<uint32_t>(length);
    return s;
}

KelString *kel_string_finish(KelState *state, KelString *s) {
    const char *bytes = kel_string_text(s);
    uint32_t hash = kel_string_hash(bytes, s->length);
    // On a match, the unfinished record is freed without any credit, since it has not been charged
    // yet; the charge comes only on the path below.
    if (KelString *found = string_find(state, bytes, s->length, hash)) {
        kel_string_record_free(state, s);
        return found;
    }
    s->hash = hash;
    // New records start with no constant index and no mark; reserved and fixed marks are set
    // afterwards by the callers.
    s->constant_index = 0;
    s->mark = KEL_MARK_NONE;
    kel_string_bytes(s)[s->length] = '\0';
    state->bytes_in_use += kel_string_charge(s);
    record_insert(state, &state->strings, s, hash & (state->strings.bucket_count - 1));
    return s;
}

KelString *kel_string_intern(KelState *state, const char *bytes, size_t length) {
    if (!bytes) bytes = "", length = 0; // no bytes are the empty text
    // A text too long for a block is refused before any of its bytes is read.
    kel_block_size_check(state, record_bytes(length));
    uint32_t hash = kel_string_hash(bytes, length);
    if (KelString *found = string_find(state, bytes, length, hash)) return found;
    KelString *s = kel_string_unfinished_new(state, length);
    memcpy(kel_string_bytes(s), bytes, length);
    return kel_string_finish(state, s);
}

KelString *kel_string_intern_c(KelState *state, const char *text) {
    return kel_string_intern(state, text, text ? strlen(text) : 0);
}

KelString *kel_string_intern_permanent(KelState *state, const char *text) {
    KelString *s = kel_string_intern_c(state, text);
    // Only an unmarked string becomes fixed, so a reserved word keeps its reserved mark.
    if (s->mark == KEL_MARK_NONE) s->mark = KEL_MARK_FIXED;
    return s;
}

KelUserdataBox *kel_userdata_box_intern(KelState *state, void *pointer, int tag) {
    uint32_t bucket = box_bucket(pointer, state->userdata.bucket_count);
    for (KelUserdataBox *box = state->userdata.buckets[bucket]; box; box = box->next) {
        // With tag -1, the first box of that pointer found in the chain matches, whatever its tag.
        if (box->pointer == pointer && (tag == -1 || box->tag == tag)) return box;
    }
    // With no match, a box of size zero is made around the given pointer, with tag 0 unless a tag
    // was asked for.
    KelUserdataBox *box = kel_userdata_box_new(state, 0, pointer);
    if (tag != -1) box->tag = tag;
    return box;
}

KelUserdataBox *kel_userdata_box_new(KelState *state, size_t size, void *pointer) {
    KelUserdataBox *box = record_new(state, size);
    box->tag = 0;
    box->length = static_cast<uint32_t>(size);
    // A sized box carries its own bytes after the record and points at them; a box of size zero
    // keeps the caller's pointer.
    box->pointer = size > 0 ? kel_string_bytes(box) : pointer;
    box->mark = KEL_MARK_NONE;
    state->bytes_in_use += kel_string_charge(box);
    record_insert(state, &state->userdata, box,
                  box_bucket(box->pointer, state->userdata.bucket_count));
    return box;
}
