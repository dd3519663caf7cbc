// Tables: sizes, growth and shrinking, collisions, NaN keys, traversal, list size.
#include <gtest/gtest.h>

#include <math.h>

#include <set>
#include <string>

#include "kel/kel_state.h"
#include "kel/kel_string.h"
#include "kel/kel_table.h"
#include "tests/kel/kel_fixture.h"

static KelValue number(double n) {
    KelValue v;
    v.type = KEL_TYPE_NUMBER;
    v.number = n;
    return v;
}

// kel_table_slot inserts the key when it is absent, possibly rebuilding the table, and returns the
// value slot to write.
static void store(KelState *state, KelTable *t, double key, double value) {
    KelValue k = number(key);
    *kel_table_slot(state, t, &k) = number(value);
}

// Writing nil leaves the key in its node, so the node stays taken until a rebuild, as
// ClearedTableShrinksOnlyAtTheNextRebuild relies on.
static void clear(KelState *state, KelTable *t, double key) {
    KelValue k = number(key);
    *kel_table_slot(state, t, &k) = kel_nil_value;
}

// Every key reachable from its main position, in no other chain.
static void expect_chains_valid(KelState *state, const KelTable *t) {
    for (int i = 0; i < t->node_count; ++i) {
        const KelTableEntry *node = &t->nodes[i];
        // A nil key marks a free node, which belongs to no chain.
        if (kel_value_is_nil(&node->key)) continue;
        bool found = false;
        // Walks the chain from the key's main position; the node must be on it.
        for (const KelTableEntry *n = kel_table_home_node(state, t, &node->key); n; n = n->next) {
            found = found || n == node;
        }
        EXPECT_TRUE(found) << "node " << i;
    }
}

// Requested sizes round up to a power of two of at least 4 nodes, e.g. 5 gives 8 and 10 gives 16;
// an impossible size raises instead of allocating.
TEST_F(KelTest, TableSizes) {
    EXPECT_EQ(kel_table_create(state, 0)->node_count, 4);
    EXPECT_EQ(kel_table_create(state, 5)->node_count, 8);
    EXPECT_EQ(kel_table_create(state, 10)->node_count, 16);
    EXPECT_EQ(kel_table_create(state, 0)->tag, KEL_TYPE_TABLE);
    EXPECT_EQ(guarded([&] { kel_table_create(state, 0x7FFFFFFF); }), KEL_STATUS_RUNTIME);
    EXPECT_EQ(last_report(), "table overflow");
}

TEST_F(KelTest, FourthInsertionDoublesAFourNodeTable) {
    KelTable *t = kel_table_create(state, 0);
    size_t bytes = state->bytes_in_use;
    for (int i = 1; i <= 3; ++i) store(state, t, i, i * 10);
    EXPECT_EQ(t->node_count, 4);
    store(state, t, 4, 40);
    EXPECT_EQ(t->node_count, 8);
    // Growing from 4 to 8 nodes frees the old array, so the net cost is exactly four more entries.
    EXPECT_EQ(state->bytes_in_use, bytes + 4 * sizeof(KelTableEntry));
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(kel_table_find_number(t, i)->number, i * 10);
    expect_chains_valid(state, t);
}

TEST_F(KelTest, ClearedTableShrinksOnlyAtTheNextRebuild) {
    KelTable *t = kel_table_create(state, 10);
    for (int i = 0; i < 15; ++i) store(state, t, i, i);
    for (int i = 0; i < 15; ++i) clear(state, t, i);
    // Clearing values frees no nodes, so the size stays at 16.
    EXPECT_EQ(t->node_count, 16);
    // The next key takes the last free node; the rebuild finds nothing live and halves.
    store(state, t, 100, 1);
    EXPECT_EQ(t->node_count, 8);
    // The rebuild drops the dead keys, so key 0 is gone rather than left with a nil value.
    EXPECT_EQ(kel_table_find_number(t, 0), &kel_nil_value);
    EXPECT_EQ(kel_table_find_number(t, 100)->number, 1);
    expect_chains_valid(state, t);
}

TEST_F(KelTest, ManyKeysKeepTheirChains) {
    KelTable *t = kel_table_create(state, 0);
    // Multiples of 7.25 mix fractional and integer keys; removing every other one must leave the
    // other chains intact.
    for (int i = 0; i < 1000; ++i) store(state, t, i * 7.25, i);
    for (int i = 0; i < 1000; i += 2) clear(state, t, i * 7.25);
    for (int i = 0; i < 1000; ++i) {
        const KelValue *v = kel_table_find_number(t, i * 7.25);
        if (i % 2) {
            EXPECT_EQ(v->number, i);
        } else {
            EXPECT_TRUE(kel_value_is_nil(v));
        }
    }
    expect_chains_valid(state, t);
}

TEST_F(KelTest, FractionalAndIntegerKeysShareAMainPosition) {
    KelTable *t = kel_table_create(state, 0);
    KelValue a = number(1.5), b = number(1);
    // In a 4-node table 1.5 and 1 map to the same node, so the second insert must chain off the
    // first without losing it.
    EXPECT_EQ(kel_table_home_node(state, t, &a), kel_table_home_node(state, t, &b));
    store(state, t, 1.5, 15);
    store(state, t, 1, 10);
    EXPECT_EQ(kel_table_find_number(t, 1.5)->number, 15);
    EXPECT_EQ(kel_table_find_number(t, 1)->number, 10);
}

TEST_F(KelTest, OutOfRangeNumberKeys) {
    KelTable *t = kel_table_create(state, 0);
    // Infinities and values beyond 32-bit integer range still hash to some node and are found
    // again.
    const double keys[] = {INFINITY, -INFINITY, 1e300, -1e300, 4294967296.0, -2147483649.0};
    for (double k : keys) store(state, t, k, k);
    for (double k : keys) EXPECT_EQ(kel_table_find_number(t, k)->number, k);
    expect_chains_valid(state, t);
}

TEST_F(KelTest, NanKeysAreNeverFoundAgain) {
    KelTable *t = kel_table_create(state, 0);
    store(state, t, NAN, 1);
    // NaN equals nothing, so the second store adds a new entry instead of overwriting the first,
    // and no lookup finds either.
    store(state, t, NAN, 2);
    EXPECT_EQ(kel_table_find_number(t, NAN), &kel_nil_value);
    int entries = 0;
    for (int i = 0; i < t->node_count; ++i) entries += !kel_value_is_nil(&t->nodes[i].value);
    EXPECT_EQ(entries, 2);
}

TEST_F(KelTest, NilKeysAreRefused) {
    KelTable *t = kel_table_create(state, 0);
    EXPECT_EQ(guarded([&] { kel_table_slot(state, t, &kel_nil_value); }), KEL_STATUS_RUNTIME);
    EXPECT_EQ(last_report(), "table index is nil");
    // Clearing the recorded reports lets the next check see only the second raise.
    reports().clear();
    EXPECT_EQ(guarded([&] { kel_table_find(state, t, &kel_nil_value); }), KEL_STATUS_RUNTIME);
    EXPECT_EQ(last_report(), "table index is nil");
    // Looking up a number in an empty table gives the shared nil value rather than a null pointer.
    EXPECT_EQ(kel_table_find_number(t, 3), &kel_nil_value);
}

TEST_F(KelTest, ObjectKeysCompareByIdentity) {
    KelTable *t = kel_table_create(state, 0);
    KelValue k1, k2;
    k1.type = k2.type = KEL_TYPE_TABLE;
    k1.table = kel_table_create(state, 0);
    k2.table = kel_table_create(state, 0);
    *kel_table_slot(state, t, &k1) = number(1);
    EXPECT_EQ(kel_table_find(state, t, &k1)->number, 1);
    // A different table with the same contents is a different key.
    EXPECT_EQ(kel_table_find(state, t, &k2), &kel_nil_value);
    KelString *s = kel_string_intern_c(state, "name");
    kel_table_number_store_by_name(state, t, s, 5);
    EXPECT_EQ(kel_table_find_string(t, s)->number, 5);
}

TEST_F(KelTest, TraversalVisitsEachLiveEntryOnce) {
    KelTable *t = kel_table_create(state, 0);
    KelValue key = kel_nil_value;
    // A nil key starts a traversal; in an empty table there is no first node.
    EXPECT_EQ(kel_table_next_node(state, t, &key), nullptr);
    for (int i = 0; i < 20; ++i) store(state, t, i, i);
    clear(state, t, 5);
    std::set<double> seen;
    // Each call returns the live node after the given key, skipping cleared ones such as key 5.
    for (KelTableEntry *n = kel_table_next_node(state, t, &key); n;
         n = kel_table_next_node(state, t, &key)) {
        EXPECT_TRUE(seen.insert(n->key.number).second);
        key = n->key;
    }
    EXPECT_EQ(seen.size(), 19u);
    EXPECT_EQ(seen.count(5), 0u);
}

TEST_F(KelTest, TraversalWhileClearingEveryEntry) {
    KelTable *t = kel_table_create(state, 0);
    for (int i = 0; i < 20; ++i) store(state, t, i, i);
    KelValue key = kel_nil_value;
    int visited = 0;
    for (KelTableEntry *n = kel_table_next_node(state, t, &key); n;
         n = kel_table_next_node(state, t, &key)) {
        key = n->key;
        // Clearing the visited entry's value must not lose the traversal's place, so all 20 are
        // still reached.
        n->value = kel_nil_value;
        ++visited;
    }
    EXPECT_EQ(visited, 20);
    key = kel_nil_value;
    EXPECT_EQ(kel_table_next_node(state, t, &key), nullptr);
}

TEST_F(KelTest, TraversalFromAnAbsentKey) {
    KelTable *t = kel_table_create(state, 0);
    KelValue key = number(42);
    // Continuing from a key the table does not hold is an error, not an end of traversal.
    EXPECT_EQ(guarded([&] { kel_table_next_node(state, t, &key); }), KEL_STATUS_RUNTIME);
    EXPECT_EQ(last_report(), "invalid key for `next'");
}

TEST_F(KelTest, ListSize) {
    KelTable *t = kel_table_create(state, 0);
    EXPECT_EQ(kel_table_list_size(state, t), 0);
    store(state, t, 3, 1);
    store(state, t, 7.9, 1);
    store(state, t, 9, 1);
    clear(state, t, 9);
    store(state, t, -20, 1);
    // With no "n" field, the size comes from the largest live number key: 7.9 counts as 7, the
    // cleared 9 is skipped and -20 is ignored.
    EXPECT_EQ(kel_table_list_size(state, t), 7);
    kel_table_number_store_by_name(state, t, kel_string_intern_c(state, "n"), 2.5);
    // An "n" field overrides that, truncated like the keys: 2.5 gives 2, and NaN gives 0.
    EXPECT_EQ(kel_table_list_size(state, t), 2);
    kel_table_number_store_by_name(state, t, kel_string_intern_c(state, "n"), NAN);
    EXPECT_EQ(kel_table_list_size(state, t), 0);
}

TEST_F(KelTest, RetiringADeadKey) {
    KelTable *t = kel_table_create(state, 0);
    KelValue k;
    k.type = KEL_TYPE_STRING;
    // A 31-byte string key is retirable; the 30-byte one below is not.
    k.string = kel_string_intern_c(state, std::string(31, 'x').c_str());
    *kel_table_slot(state, t, &k) = number(1);
    store(state, t, 0, 0);
    store(state, t, 1, 1);
    KelTableEntry *node = nullptr;
    for (int i = 0; i < t->node_count; ++i) {
        if (t->nodes[i].key.type == KEL_TYPE_STRING) node = &t->nodes[i];
    }
    ASSERT_NE(node, nullptr);
    // The key counts as dead only once its value is nil.
    node->value = kel_nil_value;
    int home = static_cast<int>(kel_table_home_node(state, t, &k) - t->nodes);
    kel_table_key_retire(t, node);
    ASSERT_EQ(node->key.type, KEL_TYPE_NUMBER);
    // The first number of the same main position not yet a key.
    double expected = home;
    while (expected == 0 || expected == 1) expected += t->node_count;
    EXPECT_EQ(node->key.number, expected);
    expect_chains_valid(state, t);
    // Short strings and numbers stay.
    KelValue short_key;
    short_key.type = KEL_TYPE_STRING;
    short_key.string = kel_string_intern_c(state, std::string(30, 'y').c_str());
    EXPECT_FALSE(kel_table_key_retirable(&short_key));
    EXPECT_FALSE(kel_table_key_retirable(&node->key));
}

// Builds with the debug checks (the sanitizer build keeps them) stop at a chain that leaves its
// table and at a pop below the stack's bottom.
#ifndef NDEBUG
TEST_F(KelTest, DebugChecksStopBrokenChainsAndStacks) {
    // Threadsafe death tests rerun the test binary for the child rather than forking the current
    // threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    KelTable *t = kel_table_create(state, 4);
    store(state, t, 1, 10);
    // A zeroed entry outside the table's node array, so a chain reaching it has left the table.
    KelTableEntry stray = {};
    EXPECT_DEATH(
        {
            t->nodes[1 & (t->node_count - 1)].next = &stray;
            kel_table_find_number(t, 1 + t->node_count);
        },
        "node");
    // Dropping one more value than the top holds would go below the stack's bottom.
    EXPECT_DEATH(kel_top_drop(state, kel_top_get(state) + 1), "top");
}
#endif
