// The collector: reclaiming garbage, references, dead keys, finalisation, thresholds.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sanitizer/asan_interface.h>

#include <string>
#include <vector>

#include "kel/kel_gc.h"
#include "kel/kel_memory.h"
#include "kel/kel_state.h"
#include "kel/kel_string.h"
#include "kel/kel_table.h"
#include "tests/kel/kel_fixture.h"

class KelGcTest : public KelTest {
  protected:
    // Every object of the state unmarked, as after a finished collection.
    void expect_no_marks() {
        for (KelTable *t = state->tables; t; t = t->next) EXPECT_EQ(t->mark, t);
        for (KelFunction *f = state->closures; f; f = f->next) EXPECT_EQ(f->mark, f);
        for (const KelInternTable *table : {&state->strings, &state->userdata}) {
            for (uint32_t b = 0; b < table->bucket_count; ++b) {
                for (KelString *s = table->buckets[b]; s; s = s->next) EXPECT_NE(s->mark, 1);
            }
        }
    }
    // Bytes in use without the interning tables' buckets, which shrink by halves.
    size_t object_bytes() {
        return state->bytes_in_use -
               sizeof(KelString *) * (state->strings.bucket_count + state->userdata.bucket_count);
    }
    // A new tag whose "gc" method is method, and an unreachable box of pointer with that tag.
    int tagged_box_drop(KelNativeFunction method, void *pointer) {
        int tag = kel_tag_new(state);
        kel_native_push(state, method, 0);
        kel_tag_method_set(state, tag, "gc");
        kel_userdata_push(state, pointer, tag);
        kel_top_set(state, 0);
        return tag;
    }
    int table_count() {
        int n = 0;
        for (KelTable *t = state->tables; t; t = t->next) ++n;
        return n;
    }
};

TEST_F(KelGcTest, ReturnsToItsBaselineMemory) {
    kel_gc_collect(state);
    size_t baseline = object_bytes();
    int tables = table_count();
    for (int round = 0; round < 20; ++round) {
        kel_table_new(state);
        for (int i = 0; i < 200; ++i) {
            std::string key = "key " + std::to_string(round) + " " + std::to_string(i);
            std::string text(40 + i, 'v');
            kel_string_push(state, key.c_str());
            kel_table_new(state);
            kel_string_push(state, text.c_str());
            kel_string_push(state, text.c_str());
            kel_native_push(
                state, [](KelState *) { return 0; }, 1);
            kel_table_set(state, -3); // inner[text] = closure capturing text
            kel_table_set(state, -3); // outer[key] = inner
        }
        kel_userdata_new(state, 64);
        kel_top_set(state, 0);
    }
    EXPECT_GT(object_bytes(), baseline);
    kel_gc_collect(state);
    EXPECT_EQ(object_bytes(), baseline);
    EXPECT_EQ(table_count(), tables);
    EXPECT_EQ(state->gc_threshold, 2 * state->bytes_in_use);
    expect_no_marks();
}

TEST_F(KelGcTest, ReachableObjectsSurvive) {
    kel_table_new(state);
    kel_string_push(state, "inner");
    kel_table_new(state);
    kel_table_set(state, 1);
    kel_number_push(state, 1);
    kel_global_set(state, std::string(40, 'g').c_str());
    kel_gc_collect(state);
    kel_string_push(state, "inner");
    kel_table_get_raw(state, 1);
    EXPECT_EQ(kel_type_get(state, -1), KEL_TYPE_TABLE);
    kel_global_get(state, std::string(40, 'g').c_str());
    EXPECT_EQ(kel_number_get(state, -1), 1);
    EXPECT_EQ(kel_string_intern_c(state, "function")->mark, 3 + 7); // reserved words stay
    expect_no_marks();
}

TEST_F(KelGcTest, HeldAndLockedReferences) {
    kel_table_new(state);
    int held = kel_ref_new(state, 0);
    kel_table_new(state);
    int locked = kel_ref_new(state, 1);
    kel_number_push(state, 5);
    int number = kel_ref_new(state, 0);
    kel_gc_collect(state);
    EXPECT_EQ(kel_ref_push(state, held), 0);
    EXPECT_EQ(kel_ref_push(state, locked), 1);
    EXPECT_EQ(kel_type_get(state, -1), KEL_TYPE_TABLE);
    EXPECT_EQ(kel_ref_push(state, number), 1);
    // A collected reference is still in use until it is freed.
    kel_ref_free(state, held);
    kel_nil_push(state);
    kel_table_new(state);
    EXPECT_EQ(kel_ref_new(state, 0), held);
}

TEST_F(KelGcTest, DeadKeysOfUnreachableObjectsAreRetired) {
    kel_table_new(state);
    int keeper = kel_ref_new(state, 1);
    kel_ref_push(state, keeper);
    kel_table_new(state);
    kel_number_push(state, 1);
    kel_table_set(state, 1); // keeper[table] = 1
    kel_string_push(state, std::string(31, 'l').c_str());
    kel_number_push(state, 2);
    kel_table_set(state, 1); // keeper[long] = 2
    kel_string_push(state, std::string(30, 's').c_str());
    kel_number_push(state, 3);
    kel_table_set(state, 1); // keeper[short] = 3
    // Clear all three entries, keeping no other hold on the keys.
    kel_nil_push(state);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(kel_table_next(state, 1), 1);
        kel_top_set(state, -2);
        kel_value_push_index(state, -1);
        kel_nil_push(state);
        kel_table_set(state, 1);
    }
    kel_top_set(state, 0);
    int tables = table_count();
    size_t strings = state->strings.entry_count;
    kel_gc_collect(state);
    EXPECT_EQ(table_count(), tables - 1);
    EXPECT_EQ(state->strings.entry_count, strings - 1); // the long one went
    // The short string key is still there.
    kel_ref_push(state, keeper);
    KelTable *t = state->top[-1].table;
    int short_keys = 0, number_keys = 0;
    for (int i = 0; i < t->node_count; ++i) {
        short_keys += t->nodes[i].key.type == KEL_TYPE_STRING;
        number_keys += t->nodes[i].key.type == KEL_TYPE_NUMBER;
    }
    EXPECT_EQ(short_keys, 1);
    EXPECT_EQ(number_keys, 2);
}

TEST_F(KelGcTest, TraversalClearingEntriesSurvivesCollections) {
    // Table keys, cleared one by one during the walk, with a collection at every step: the
    // current key is still reachable from the stack and must stay a valid key.
    kel_table_new(state);
    std::vector<int> keys;
    for (int i = 0; i < 50; ++i) {
        kel_table_new(state);
        kel_number_push(state, i);
        kel_table_set(state, 1);
    }
    int visited = 0;
    kel_nil_push(state);
    while (kel_table_next(state, 1)) {
        kel_top_set(state, -2);
        kel_value_push_index(state, -1);
        kel_nil_push(state);
        kel_table_set(state, 1);
        kel_gc_collect(state);
        ++visited;
    }
    EXPECT_EQ(visited, 50);
    EXPECT_EQ(kel_top_get(state), 1);
}

static std::vector<std::string> finalised;
static int resurrected_calls;

static int finaliser(KelState *state) {
    finalised.push_back(kel_type_name(state, kel_type_get(state, 1)));
    // Objects made while finalising must survive: the sweep is over.
    kel_table_new(state);
    kel_string_push(state, "made in gc");
    kel_string_push(state, "value");
    kel_table_set(state, -3);
    kel_global_set(state, "made");
    // And no collection starts inside this one.
    kel_gc_threshold_set(state, 0);
    return 0;
}

TEST_F(KelGcTest, FinalisersRunOnceAfterTheSweep) {
    finalised.clear();
    int object = 0;
    tagged_box_drop(finaliser, &object);
    kel_native_push(state, finaliser, 0);
    kel_tag_method_set(state, KEL_TYPE_NIL, "gc");
    kel_gc_collect(state);
    EXPECT_EQ(finalised, (std::vector<std::string>{"userdata", "nil"}));
    EXPECT_EQ(state->collecting, 0);
    kel_global_get(state, "made");
    kel_string_push(state, "made in gc");
    kel_table_get(state, -2);
    EXPECT_STREQ(kel_string_get(state, -1), "value");
    kel_top_set(state, 0);
    // The box is gone: pushing the pointer again makes a new one, finalised again later.
    finalised.clear();
    kel_gc_collect(state);
    EXPECT_EQ(finalised, (std::vector<std::string>{"nil"}));
    expect_no_marks();
}

static int failing_finaliser(KelState *state) {
    kel_error_raise(state, "gc failed");
    return 0;
}

TEST_F(KelGcTest, AnErrorInAFinaliserLeavesNoMarks) {
    int tag = kel_tag_new(state);
    kel_native_push(state, failing_finaliser, 0);
    kel_tag_method_set(state, tag, "gc");
    int a = 0, b = 0;
    kel_userdata_push(state, &a, tag);
    kel_userdata_push(state, &b, tag);
    kel_table_new(state);
    kel_global_set(state, "kept");
    kel_top_set(state, 0);
    EXPECT_EQ(guarded([&] { kel_gc_collect(state); }), KEL_STATUS_RUNTIME);
    EXPECT_EQ(last_report(), "gc failed");
    EXPECT_EQ(state->collecting, 0);
    expect_no_marks();
    // The other box waits for the next collection; the state works on.
    kel_nil_push(state);
    kel_tag_method_set(state, tag, "gc");
    kel_gc_collect(state);
    EXPECT_EQ(state->tag_methods[tag].pending, nullptr);
    kel_global_get(state, "kept");
    EXPECT_EQ(kel_type_get(state, -1), KEL_TYPE_TABLE);
}

// Stores its box where the script can reach it again.
static int resurrecting_finaliser(KelState *state) {
    ++resurrected_calls;
    kel_value_push(state, *kel_index_slot(state, 1));
    kel_global_set(state, "kept box");
    return 0;
}

TEST_F(KelGcTest, AFinaliserMayStoreItsBox) {
    resurrected_calls = 0;
    int object = 0;
    int tag = tagged_box_drop(resurrecting_finaliser, &object);
    kel_gc_collect(state);
    EXPECT_EQ(resurrected_calls, 1);
    // Fresh objects must not take the stored box's place.
    for (int i = 0; i < 50; ++i) kel_userdata_new(state, 0);
    kel_top_set(state, 0);
    kel_global_get(state, "kept box");
    EXPECT_EQ(kel_userdata_get(state, -1), &object);
    EXPECT_EQ(kel_tag_get(state, -1), tag);
    kel_top_set(state, 0);
    // Reachable, it survives; unreachable again, it is freed without its method.
    kel_gc_collect(state);
    kel_global_get(state, "kept box");
    EXPECT_EQ(kel_userdata_get(state, -1), &object);
    kel_nil_push(state);
    kel_global_set(state, "kept box");
    kel_top_set(state, 0);
    size_t before = state->bytes_in_use;
    kel_gc_collect(state);
    EXPECT_EQ(resurrected_calls, 1);
    EXPECT_LT(state->bytes_in_use, before);
    EXPECT_EQ(state->finalised, nullptr);
    expect_no_marks();
}

TEST_F(KelGcTest, ClosingFinalisesEveryBox) {
    finalised.clear();
    KelState *other = kel_state_open(0);
    int tag = kel_tag_new(other);
    kel_native_push(other, finaliser, 0);
    kel_tag_method_set(other, tag, "gc");
    int object = 0;
    kel_userdata_push(other, &object, tag);
    kel_global_set(other, "reachable");
    kel_state_close(other);
    EXPECT_EQ(finalised, (std::vector<std::string>{"userdata"}));
}

TEST_F(KelGcTest, Thresholds) {
    EXPECT_EQ(kel_gc_count_get(state), state->bytes_in_use >> 10);
    kel_gc_threshold_set(state, 0);
    EXPECT_EQ(state->gc_threshold, 2 * state->bytes_in_use);
    EXPECT_EQ(kel_gc_threshold_get(state), state->gc_threshold >> 10);
    kel_gc_threshold_set(state, 0x400000);
    EXPECT_EQ(state->gc_threshold, 0xFFFFFFFFu);
    kel_gc_threshold_set(state, 100000);
    EXPECT_EQ(kel_gc_threshold_get(state), 100000u);
    // A collection at the end of a call, once the threshold is reached.
    kel_table_new(state);
    kel_top_set(state, 0);
    int tables = table_count();
    state->gc_threshold = state->bytes_in_use;
    kel_native_push(
        state, [](KelState *) { return 0; }, 0);
    kel_call_unprotected(state, 0, 0);
    EXPECT_EQ(table_count(), tables - 1);
}

TEST_F(KelGcTest, ShrinksTheScratchBufferAndInterningTables) {
    kel_buffer_reserve(state, 4000);
    for (int i = 0; i < 2000; ++i) {
        kel_string_push(state, ("s" + std::to_string(i)).c_str());
        kel_top_set(state, 0);
    }
    uint32_t buckets = state->strings.bucket_count;
    kel_gc_collect(state);
    EXPECT_EQ(state->buffer_size, 2000u);
    EXPECT_EQ(state->strings.bucket_count, buckets / 2);
}

// The nil tag's "gc" method runs at the end of every collection: it counts them, and the times
// the C library's heap was smaller than at the one before. The sanitizer's allocator keeps a
// heap of its own: this is tested in the plain build only.
#if !defined(__SANITIZE_ADDRESS__)
static int heap_collections, heap_shrinks;
static size_t heap_size;

TEST_F(KelGcTest, BuildingALongTextPieceByPieceKeepsTheHeap) {
    heap_collections = heap_shrinks = 0;
    heap_size = mallinfo2().arena;
    kel_native_push(
        state,
        [](KelState *) {
            size_t now = mallinfo2().arena;
            ++heap_collections;
            heap_shrinks += now < heap_size;
            heap_size = now;
            return 0;
        },
        0);
    kel_tag_method_set(state, KEL_TYPE_NIL, "gc");
    // Two dropped texts of this length exceed what the C library keeps free at the top of its
    // heap by default.
    std::string start(70000, 'x');
    kel_string_push_length(state, start.data(), start.size());
    kel_global_set(state, "s");
    ASSERT_EQ(kel_text_run(state, "for i = 1, 4000 do s = s .. 'x' end"), 0);
    EXPECT_GT(heap_collections, 1000);
    EXPECT_LT(heap_shrinks, heap_collections / 100);
}
#endif

TEST_F(KelGcTest, ACollectionKeepsFreedLongTextsForTheNextOnes) {
    // A live text as long: kept blocks hold no more than twice the bytes in use.
    std::string text(20000, 'k');
    kel_string_push_length(state, text.data(), text.size());
    text.assign(20000, 'a');
    kel_string_push_length(state, text.data(), text.size());
    const char *old = kel_string_get(state, -1);
    kel_string_push(state, "short text, freed at once");
    kel_top_set(state, 1);
    kel_gc_collect(state);
    ASSERT_EQ(state->spare.count, 1);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(old));
#endif
    // A shorter text leaves the block; another in the same size class takes it.
    text.assign(10000, 'c');
    kel_string_push_length(state, text.data(), text.size());
    EXPECT_EQ(state->spare.count, 1);
    text.assign(20050, 'b');
    kel_string_push_length(state, text.data(), text.size());
    EXPECT_EQ(kel_string_get(state, -1), old);
    EXPECT_EQ(state->spare.count, 0);
    EXPECT_EQ(kel_string_get(state, -1)[20049], 'b');
    // A longer one grows a kept block of a smaller class: here that of 'b' or 'c'.
    kel_top_set(state, 1);
    kel_gc_collect(state);
    ASSERT_EQ(state->spare.count, 2);
    text.assign(50000, 'd');
    kel_string_push_length(state, text.data(), text.size());
    EXPECT_EQ(state->spare.count, 1);
    EXPECT_EQ(std::string(kel_string_get(state, -1)), text);
}

TEST_F(KelGcTest, KeptBlocksAreBoundedAndLastOneCollection) {
    // More long texts than there are slots, and more bytes than the state holds otherwise.
    for (int i = 0; i < 3 * KEL_SPARE_SLOTS; ++i) {
        std::string text(5000 + 1000 * i, char('a' + i));
        kel_string_push_length(state, text.data(), text.size());
    }
    kel_top_set(state, 0);
    kel_gc_collect(state);
    EXPECT_GT(state->spare.count, 0);
    EXPECT_LE(state->spare.count, KEL_SPARE_SLOTS);
    EXPECT_LE(state->spare.bytes, 2 * state->bytes_in_use);
    kel_gc_collect(state);
    EXPECT_EQ(state->spare.count, 0);
    EXPECT_EQ(state->spare.bytes, 0u);
}
