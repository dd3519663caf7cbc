// Attribute tables: hashing, chain order on replace, removal, walks, merge and the holder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vy/vy_attr.h"

namespace {

struct TableFree {
    // This deleter lets unique_ptr free each table with vy_attrs_free when a test ends, including
    // after a failed ASSERT.
    void operator()(VyAttrTable *t) const { vy_attrs_free(t); }
};
using TablePtr = std::unique_ptr<VyAttrTable, TableFree>;

std::vector<std::string> names_in_order(const VyAttrTable *table) {
    std::vector<std::string> names;
    // The walk must hand out indexes 0, 1, 2 in visiting order. Returning 1 continues the walk,
    // while returning 0 stops it, as WalkStopsAndMergeReplaces shows.
    vy_attrs_each(table, &names,
                  [](void *user, int index, const char *name, VyDataType, int, const void *) {
                      auto *out = static_cast<std::vector<std::string> *>(user);
                      EXPECT_EQ(index, int(out->size()));
                      out->push_back(name);
                      return 1;
                  });
    return names;
}

TEST(VyAttr, Hash) {
    // A bucket count of 0 gives the default of 101.
    TablePtr table(vy_attrs_new(0));
    EXPECT_EQ(table->bucket_count, 101);
    EXPECT_EQ(vy_name_hash("", 101), 0);
    EXPECT_EQ(vy_name_hash("A", 599), 65);
    // 97 × 31 + 98 = 3105, below the modulus, so it comes back unchanged.
    EXPECT_EQ(vy_name_hash("ab", 10007), 97 * 31 + 98);
    // The hash is kept to 16 bits while it runs: 31^4 x 'z' overflows them.
    unsigned h = 0;
    // This mirrors the hash, masking to 16 bits after each step, so overflow of the running value
    // matches the library's.
    for (char c : std::string("zzzzzz")) h = (h * 31 + unsigned(c)) & 0xFFFF;
    EXPECT_EQ(vy_name_hash("zzzzzz", 599), int(h % 599));
}

TEST(VyAttr, ReplaceKeepsThePlaceInTheChain) {
    TablePtr table(vy_attrs_new(1)); // one bucket: every name in one chain
    const int a = 1, b = 2, c = 3, b2 = 20;
    vy_attrs_set(table.get(), "A", VY_INT, 1, &a);
    vy_attrs_set(table.get(), "B", VY_INT, 1, &b);
    vy_attrs_set(table.get(), "C", VY_INT, 1, &c);
    vy_attrs_set(table.get(), "B", VY_INT, 1, &b2);
    EXPECT_EQ(vy_attrs_count(table.get()), 3);
    EXPECT_EQ(*static_cast<int *>(vy_attrs_get(table.get(), "B", nullptr, nullptr)), 20);
    // New names go to the head of the chain, so the order is newest first. Replacing B changed its
    // data but not its place.
    EXPECT_EQ(names_in_order(table.get()), (std::vector<std::string>{"C", "B", "A"}));

    vy_attrs_unset(table.get(), "B");
    // Removing a name that is not present changes nothing.
    vy_attrs_unset(table.get(), "missing");
    EXPECT_EQ(names_in_order(table.get()), (std::vector<std::string>{"C", "A"}));
    vy_attrs_unset(table.get(), "C");
    vy_attrs_unset(table.get(), "A");
    // Once every entry is removed, the single bucket's chain head is null.
    EXPECT_EQ(table->buckets[0], nullptr);
    EXPECT_EQ(vy_attrs_count(table.get()), 0);
}

TEST(VyAttr, DataIsCopiedOrZeroed) {
    TablePtr table(vy_attrs_new(599));
    int values[3] = {7, 8, 9};
    vy_attrs_set(table.get(), "V", VY_INT, 3, values);
    // The table keeps its own copy, so changing the caller's array afterwards does not change the
    // stored 7.
    values[0] = 0;
    VyDataType type = -1;
    int count = -1;
    auto *got = static_cast<int *>(vy_attrs_get(table.get(), "V", &type, &count));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(type, VY_INT);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(got[0], 7);

    vy_attrs_set(table.get(), "Z", VY_CFLOAT, 2, nullptr);
    auto *zeros = static_cast<unsigned char *>(vy_attrs_get(table.get(), "Z", nullptr, nullptr));
    // Null data gives zero-filled storage; 2 VY_CFLOAT items span 16 bytes here.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(zeros[i], 0);

    type = -1;
    EXPECT_EQ(vy_attrs_get(table.get(), "none", &type, &count), nullptr);
    // A missing name returns null and leaves the type output untouched.
    EXPECT_EQ(type, -1);
    // Counts from files are refused, not allocated, when negative or too large.
    EXPECT_FALSE(vy_attrs_set(table.get(), "N", VY_BYTE, -5, nullptr));
    EXPECT_FALSE(vy_attrs_set(table.get(), "N", VY_CFLOAT, 1 << 30, nullptr));
    EXPECT_FALSE(vy_attrs_set(table.get(), "N", 9, 1, values));
    // The three refused sets add nothing: only V and Z remain.
    EXPECT_EQ(vy_attrs_count(table.get()), 2);
}

TEST(VyAttr, WalkStopsAndMergeReplaces) {
    TablePtr table(vy_attrs_new(7));
    for (const char *n : {"a", "b", "c", "d"}) vy_attrs_set(table.get(), n, VY_BYTE, 1, "x");
    int calls = 0;
    vy_attrs_each(table.get(), &calls,
                  [](void *user, int, const char *, VyDataType, int, const void *) {
                      ++*static_cast<int *>(user);
                      return 0;
                  });
    // The callback returned 0 on its first call, so the walk stopped after one entry.
    EXPECT_EQ(calls, 1);

    TablePtr other(vy_attrs_new(101));
    vy_attrs_set(other.get(), "a", VY_BYTE, 1, "y");
    vy_attrs_set(other.get(), "e", VY_BYTE, 1, "y");
    vy_attrs_merge(table.get(), other.get());
    EXPECT_EQ(vy_attrs_count(table.get()), 5);
    // The merge takes other's value for a name both tables have and adds e, giving 5 entries.
    EXPECT_EQ(*static_cast<char *>(vy_attrs_get(table.get(), "a", nullptr, nullptr)), 'y');
    EXPECT_EQ(*static_cast<char *>(vy_attrs_get(table.get(), "b", nullptr, nullptr)), 'x');

    vy_attrs_clear(table.get());
    EXPECT_EQ(vy_attrs_count(table.get()), 0);
    EXPECT_EQ(names_in_order(table.get()).size(), 0u);
}

TEST(VyAttr, FixedSlots) {
    TablePtr slots(vy_attr_slots_new(3));
    vy_attr_slots_set(slots.get(), 1, "one", VY_BYTE, 2, "ab");
    // Setting a slot again replaces both its name and its data.
    vy_attr_slots_set(slots.get(), 1, "uno", VY_BYTE, 2, "cd");
    vy_attr_slots_set(slots.get(), 3, "out", VY_BYTE, 1, "x");
    const char *name = nullptr;
    int count = 0;
    auto *data = static_cast<char *>(vy_attr_slots_get(slots.get(), 1, &name, nullptr, &count));
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(name, "uno");
    EXPECT_EQ(data[0], 'c');
    // Slot 0 was never set, so it returns null.
    EXPECT_EQ(vy_attr_slots_get(slots.get(), 0, nullptr, nullptr, nullptr), nullptr);

    TablePtr table(vy_attrs_new(1));
    vy_attrs_set(table.get(), "p", VY_BYTE, 1, "1");
    vy_attrs_set(table.get(), "q", VY_BYTE, 1, "2");
    vy_attr_slots_fill(slots.get(), table.get());
    vy_attr_slots_get(slots.get(), 0, &name, nullptr, nullptr);
    // The fill puts "q", the name added last, into slot 0, matching the newest-first chain order
    // of a one-bucket table.
    EXPECT_STREQ(name, "q");
}

TEST(VyAttr, HolderAndText) {
    VyAttrHolder a(599), b(101);
    a.set("k", VY_BYTE, 1, "a");
    b.set("k", VY_BYTE, 1, "b");
    b.set("only", VY_BYTE, 1, "b");
    // b is copied into a, so a's k is overwritten with 'b' and "only" is added, giving 2 entries.
    vy_attrs_copy(&b, &a);
    EXPECT_EQ(a.count(), 2);
    EXPECT_EQ(*static_cast<char *>(a.get("k", nullptr, nullptr)), 'b');
    vy_format_attrs_clear(&a);
    EXPECT_EQ(a.count(), 0);

    EXPECT_TRUE(vy_str_equal("Abc", "Abc"));
    // The comparison is case-sensitive.
    EXPECT_FALSE(vy_str_equal("Abc", "abc"));
    EXPECT_EQ(vy_str_bounded_len("hello", 3), 3);
    EXPECT_EQ(vy_str_bounded_len("hi", 9), 2);
    // "ab\0cd" has its NUL at index 2, within the 3 bytes checked, while "abcdef" has none in its
    // first 4.
    EXPECT_TRUE(vy_str_terminated("ab\0cd", 3));
    EXPECT_FALSE(vy_str_terminated("abcdef", 4));
}

} // namespace
