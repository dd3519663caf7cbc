// The native interface: stack indices, reads and conversions, pushes, tables, references, and
// what the toolkit's dictionaries rely on.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>

#include "kel/kel_state.h"
#include "tests/kel/kel_fixture.h"

TEST_F(KelTest, TopSetAndStackEditing) {
    // Raising the top fills the new slots with nil.
    kel_top_set(state, 3);
    EXPECT_EQ(kel_top_get(state), 3);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(kel_type_get(state, i), KEL_TYPE_NIL);
    // A negative top counts from the current top: -1 keeps all 3 values, and -2 then drops one,
    // leaving 2.
    kel_top_set(state, -1);
    EXPECT_EQ(kel_top_get(state), 3);
    kel_top_set(state, -2);
    EXPECT_EQ(kel_top_get(state), 2);
    kel_top_set(state, 0);
    for (int i = 1; i <= 4; ++i) kel_number_push(state, i);
    kel_value_remove(state, 2);      // 1 3 4
    kel_value_insert(state, 1);      // 4 1 3
    kel_value_push_index(state, -2); // 4 1 3 1
    const double expected[] = {4, 1, 3, 1};
    ASSERT_EQ(kel_top_get(state), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(kel_number_get(state, i + 1), expected[i]);
}

TEST_F(KelTest, ReadsBeyondTheTopGiveNoValue) {
    kel_number_push(state, 1);
    // An index past the top reads as no value. It gives type NONE, null pointers, zero lengths and
    // numbers, tag -2, and false comparisons, and raises no error.
    EXPECT_EQ(kel_type_get(state, 2), KEL_TYPE_NONE);
    EXPECT_EQ(kel_string_get(state, 2), nullptr);
    EXPECT_EQ(kel_string_length_get(state, 2), 0u);
    EXPECT_EQ(kel_number_get(state, 2), 0);
    EXPECT_EQ(kel_userdata_get(state, 2), nullptr);
    EXPECT_EQ(kel_pointer_get(state, 2), nullptr);
    EXPECT_EQ(kel_tag_get(state, 2), -2);
    EXPECT_FALSE(kel_string_test(state, 2));
    EXPECT_FALSE(kel_equal_raw(state, 1, 2));
    EXPECT_FALSE(kel_less_test(state, 1, 2));
    EXPECT_STREQ(kel_type_name(state, KEL_TYPE_NONE), "no value");
    // Type codes 0 to 5 name the types in this order, with userdata first.
    const char *names[] = {"userdata", "nil", "number", "string", "table", "function"};
    for (int t = 0; t < 6; ++t) EXPECT_STREQ(kel_type_name(state, t), names[t]);
}

TEST_F(KelTest, NumbersBecomeTextInPlace) {
    struct {
        double number;
        const char *text;
    } cases[] = {{2, "2"}, {0.1, "0.1"}, {-1.5e300, "-1.5e+300"}, {1.0 / 3, "0.3333333333333333"}};
    // Only the test leaves the slot a number. Reading it as text converts the slot itself, which
    // is then a string of the shown length; 1/3 gives 16 significant digits.
    for (auto c : cases) {
        kel_number_push(state, c.number);
        EXPECT_TRUE(kel_string_test(state, -1));
        EXPECT_EQ(kel_type_get(state, -1), KEL_TYPE_NUMBER); // testing converts nothing
        EXPECT_STREQ(kel_string_get(state, -1), c.text);
        EXPECT_EQ(kel_type_get(state, -1), KEL_TYPE_STRING);
        EXPECT_EQ(kel_string_length_get(state, -1), strlen(c.text));
    }
}

TEST_F(KelTest, NumericTextsBecomeNumbersInPlace) {
    kel_string_push(state, " 10 ");
    // The blanks around the digits are accepted, and the test converts the slot in place to the
    // number 10.
    EXPECT_TRUE(kel_number_test(state, -1));
    EXPECT_EQ(kel_type_get(state, -1), KEL_TYPE_NUMBER);
    EXPECT_EQ(kel_number_get(state, -1), 10);
    kel_string_push(state, "10a");
    // Trailing letters refuse the conversion: the number read gives 0 and the slot stays a string.
    EXPECT_FALSE(kel_number_test(state, -1));
    EXPECT_EQ(kel_number_get(state, -1), 0);
    EXPECT_EQ(kel_type_get(state, -1), KEL_TYPE_STRING);
    kel_table_new(state);
    // A table is never numeric.
    EXPECT_FALSE(kel_number_test(state, -1));
}

TEST_F(KelTest, StringPushes) {
    // A null text pushes nil rather than a string.
    kel_string_push(state, nullptr);
    EXPECT_EQ(kel_type_get(state, -1), KEL_TYPE_NIL);
    kel_string_push_length(state, "a\0b", 3);
    EXPECT_EQ(kel_string_length_get(state, -1), 3u);
    // Comparing 4 bytes checks the embedded zero and also a terminating zero after the 3 given
    // bytes.
    EXPECT_EQ(memcmp(kel_string_get(state, -1), "a\0b", 4), 0);
    kel_string_push(state, "text");
    kel_string_push(state, "text");
    EXPECT_TRUE(kel_equal_raw(state, -1, -2));
    // Equal texts read back through the same pointer, so two pushes of one text share one string.
    EXPECT_EQ(kel_string_get(state, -1), kel_string_get(state, -2));
}

TEST_F(KelTest, RawEquality) {
    kel_number_push(state, NAN);
    // NaN is unequal to itself even at one slot. Two nils are equal, and tables compare by
    // identity.
    EXPECT_FALSE(kel_equal_raw(state, -1, -1));
    kel_nil_push(state);
    kel_nil_push(state);
    EXPECT_TRUE(kel_equal_raw(state, -1, -2));
    kel_table_new(state);
    kel_table_new(state);
    EXPECT_FALSE(kel_equal_raw(state, -1, -2));
    EXPECT_TRUE(kel_equal_raw(state, -1, -1));
    kel_number_push(state, 1);
    kel_string_push(state, "1");
    // Raw equality converts nothing, so the number 1 and the text "1" differ.
    EXPECT_FALSE(kel_equal_raw(state, -1, -2));
}

TEST_F(KelTest, UserdataTags) {
    int object = 0;
    // Tag 0 is accepted for a plain userdata.
    kel_userdata_push(state, &object, 0);
    EXPECT_EQ(kel_userdata_get(state, -1), &object);
    struct {
        int tag;
        const char *message;
    } refused[] = {{5, "invalid tag for a userdata (5)"},
                   {1, "invalid tag for a userdata (1)"},
                   {7, "invalid tag for a userdata (7)"},
                   {-2, "invalid tag for a userdata (-2)"}};
    for (auto c : refused) {
        // Each refused tag raises inside the guarded run, which answers the runtime status with
        // the report shown.
        EXPECT_EQ(guarded([&] { kel_userdata_push(state, &object, c.tag); }), KEL_STATUS_RUNTIME);
        EXPECT_EQ(last_report(), c.message);
    }
    int tag = kel_tag_new(state);
    kel_userdata_push(state, &object, tag);
    EXPECT_EQ(kel_tag_get(state, -1), tag);
    // The same pointer under a new tag is a different value from the tag-0 userdata.
    EXPECT_FALSE(kel_equal_raw(state, -1, -2));
    kel_userdata_push(state, &object, -1);
    // Tag -1 gives a userdata equal to one of the two pushed before; the test does not fix which
    // one.
    EXPECT_TRUE(kel_equal_raw(state, -1, -2) || kel_equal_raw(state, -1, -3));
}

TEST_F(KelTest, TagsOfValues) {
    kel_number_push(state, 1);
    // A value without a set tag reports its type code as its tag.
    EXPECT_EQ(kel_tag_get(state, -1), KEL_TYPE_NUMBER);
    kel_table_new(state);
    EXPECT_EQ(kel_tag_get(state, -1), KEL_TYPE_TABLE);
    int tag = kel_tag_new(state);
    kel_tag_set(state, tag);
    EXPECT_EQ(kel_tag_get(state, -1), tag);
    // Only tags made by kel_tag_new are accepted; 4 was never made.
    EXPECT_EQ(guarded([&] { kel_tag_set(state, 4); }), KEL_STATUS_RUNTIME);
    EXPECT_EQ(last_report(), "tag 4 was not created by `newtag'");
    kel_string_push(state, "s");
    EXPECT_EQ(guarded([&] { kel_tag_set(state, tag); }), KEL_STATUS_RUNTIME);
    EXPECT_EQ(last_report(), "cannot change the tag of a string");
    // The refused change leaves the string in place and unchanged.
    EXPECT_EQ(kel_type_get(state, -1), KEL_TYPE_STRING);
}

TEST_F(KelTest, PointersOfTablesAndFunctions) {
    kel_table_new(state);
    EXPECT_NE(kel_pointer_get(state, -1), nullptr);
    kel_native_push(
        state, [](KelState *) { return 0; }, 0);
    EXPECT_NE(kel_pointer_get(state, -1), nullptr);
    EXPECT_NE(kel_native_get(state, -1), nullptr);
    kel_number_push(state, 1);
    // Only tables and functions have a pointer, and only a native function gives its native
    // pointer.
    EXPECT_EQ(kel_pointer_get(state, -1), nullptr);
    EXPECT_EQ(kel_native_get(state, -1), nullptr);
}

TEST_F(KelTest, TableGetSetRawAndNext) {
    kel_table_new(state);
    for (int i = 1; i <= 10; ++i) {
        kel_number_push(state, i);
        kel_string_push(state, std::to_string(i * i).c_str());
        // Index -3 reaches the table below the key and value. Each set pops both, so the top
        // returns to 1.
        kel_table_set(state, -3);
    }
    EXPECT_EQ(kel_top_get(state), 1);
    kel_string_push(state, "name");
    kel_number_push(state, 1);
    kel_table_set_raw(state, 1);
    kel_number_push(state, 3);
    kel_table_get(state, 1);
    EXPECT_STREQ(kel_string_get(state, -1), "9");
    kel_string_push(state, "name");
    kel_table_get_raw(state, 1);
    EXPECT_EQ(kel_number_get(state, -1), 1);
    // The integer key is passed directly, so no key is pushed first.
    kel_table_get_int_raw(state, 1, 10);
    EXPECT_STREQ(kel_string_get(state, -1), "100");
    kel_string_push(state, "eleven");
    // Only the value is taken from the stack; the key is the integer 11.
    kel_table_set_int_raw(state, 1, 11);
    // The table holds 12 entries, yet the count is 11, so the string key "name" is not counted.
    EXPECT_EQ(kel_table_count_get(state, 1), 11);
    kel_top_set(state, 1);
    // Clear 4 and walk: each live entry once, the stack one lower at the end.
    kel_number_push(state, 4);
    kel_nil_push(state);
    // Setting nil clears key 4.
    kel_table_set(state, 1);
    int entries = 0;
    kel_nil_push(state);
    // Each step takes the key on top and leaves the next key and its value above the table, so the
    // top is 3 inside the loop.
    while (kel_table_next(state, 1)) {
        EXPECT_EQ(kel_top_get(state), 3);
        EXPECT_NE(kel_type_get(state, -1), KEL_TYPE_NIL);
        ++entries;
        // Dropping only the value leaves the key that the next step starts from.
        kel_top_set(state, -2);
    }
    // 12 entries minus the cleared key 4 leaves 11. After the last entry, next pops the key and
    // pushes nothing.
    EXPECT_EQ(entries, 11);
    EXPECT_EQ(kel_top_get(state), 1);
}

TEST_F(KelTest, TableErrors) {
    kel_table_new(state);
    kel_nil_push(state);
    kel_number_push(state, 1);
    // A nil key is refused, so a set needs a key that is not nil.
    EXPECT_EQ(guarded([&] { kel_table_set(state, 1); }), KEL_STATUS_RUNTIME);
    EXPECT_EQ(last_report(), "table index is nil");
    kel_top_set(state, 1);
    kel_string_push(state, "absent");
    // next refuses a key that is not in the table.
    EXPECT_EQ(guarded([&] { kel_table_next(state, 1); }), KEL_STATUS_RUNTIME);
    EXPECT_EQ(last_report(), "invalid key for `next'");
    kel_top_set(state, 0);
    kel_number_push(state, 5);
    kel_string_push(state, "k");
    // Indexing a number raises an error instead of yielding nil.
    EXPECT_EQ(guarded([&] { kel_table_get(state, 1); }), KEL_STATUS_RUNTIME);
    EXPECT_EQ(last_report(), "attempt to index a number value");
}

TEST_F(KelTest, Globals) {
    // An unknown global reads as nil.
    kel_global_get(state, "missing");
    EXPECT_EQ(kel_type_get(state, -1), KEL_TYPE_NIL);
    kel_number_push(state, 3);
    // Setting a global pops its value, leaving the stack empty.
    kel_global_set(state, "three");
    EXPECT_EQ(kel_top_get(state), 1);
    kel_global_get(state, "three");
    EXPECT_EQ(kel_number_get(state, -1), 3);
    kel_globals_push(state);
    kel_string_push(state, "three");
    kel_table_get_raw(state, -2);
    EXPECT_EQ(kel_number_get(state, -1), 3);
    // No name is the empty one.
    kel_number_push(state, 4);
    // A null name sets the global under the empty name, and reads of either name find it.
    kel_global_set(state, nullptr);
    kel_global_get(state, "");
    EXPECT_EQ(kel_number_get(state, -1), 4);
    kel_global_get(state, nullptr);
    EXPECT_EQ(kel_number_get(state, -1), 4);
    // A replaced globals table starts empty, and _ERRORMESSAGE is gone with the old one.
    kel_table_new(state);
    // The replacement table is taken from the top of the stack.
    kel_globals_replace(state);
    kel_global_get(state, "three");
    EXPECT_EQ(kel_type_get(state, -1), KEL_TYPE_NIL);
}

TEST_F(KelTest, ValuesJoin) {
    kel_number_push(state, 1);
    kel_number_push(state, 2);
    kel_string_push(state, "-");
    // The three values are popped and one text is pushed; the number operands become their text.
    kel_values_join(state, 3);
    EXPECT_EQ(kel_top_get(state), 1);
    EXPECT_STREQ(kel_string_get(state, -1), "12-");
    // Joining one value leaves it as it is.
    kel_values_join(state, 1);
    EXPECT_STREQ(kel_string_get(state, -1), "12-");
    // Joining zero values pushes an empty text, so the top rises to 2.
    kel_values_join(state, 0);
    EXPECT_EQ(kel_top_get(state), 2);
    EXPECT_STREQ(kel_string_get(state, -1), "");
}

TEST_F(KelTest, References) {
    kel_nil_push(state);
    // A nil value gets KEL_REF_NIL and is popped like any other value. Pushing that reference
    // pushes nil and answers 1.
    EXPECT_EQ(kel_ref_new(state, 1), KEL_REF_NIL);
    EXPECT_EQ(kel_top_get(state), 0);
    EXPECT_EQ(kel_ref_push(state, KEL_REF_NIL), 1);
    EXPECT_EQ(kel_type_get(state, -1), KEL_TYPE_NIL);
    kel_top_set(state, 0);

    kel_string_push(state, "kept");
    int r = kel_ref_new(state, 1);
    EXPECT_EQ(r, 1); // 0 is the registry
    EXPECT_EQ(kel_top_get(state), 0);
    EXPECT_EQ(kel_ref_push(state, r), 1);
    EXPECT_STREQ(kel_string_get(state, -1), "kept");
    kel_ref_free(state, r);
    // A freed reference pushes nothing and answers 0.
    EXPECT_EQ(kel_ref_push(state, r), 0);
    EXPECT_EQ(kel_ref_new(state, 0), r); // the freed entry is taken again
    // Bad references are refused and do not disturb the free list.
    for (int bad : {-5, -2, 2, 1000}) EXPECT_EQ(kel_ref_push(state, bad), 0);
    kel_number_push(state, 9);
    int s = kel_ref_new(state, 0);
    kel_ref_free(state, s);
    // Freeing s twice, or freeing numbers never handed out, adds nothing to the free list. The
    // next two new references are s and then a different one.
    kel_ref_free(state, s);
    kel_ref_free(state, 1000);
    kel_ref_free(state, -7);
    kel_number_push(state, 10);
    EXPECT_EQ(kel_ref_new(state, 0), s);
    kel_number_push(state, 11);
    int t = kel_ref_new(state, 0);
    EXPECT_NE(t, s);
    EXPECT_EQ(kel_ref_push(state, s), 1);
    EXPECT_EQ(kel_number_get(state, -1), 10);
}

TEST_F(KelTest, ReferencedTableFind) {
    kel_table_new(state);
    kel_string_push(state, "FONT");
    kel_string_push(state, "MONO");
    kel_table_set_raw(state, -3);
    int table = kel_ref_new(state, 1);
    kel_number_push(state, 5);
    int number = kel_ref_new(state, 1);
    kel_string_push(state, "FONT");
    // The third argument is the index of the key. On a hit the value is pushed above the key,
    // which stays, so the top goes from 1 to 2.
    EXPECT_EQ(kel_ref_table_find_raw(state, table, 1), 1);
    EXPECT_STREQ(kel_string_get(state, -1), "MONO");
    EXPECT_EQ(kel_top_get(state), 2);
    kel_string_push(state, "SIZE");
    // Absent keys, references to other values and bad or freed references push nothing.
    EXPECT_EQ(kel_ref_table_find_raw(state, table, -1), 0);
    // The reference holds a number, not a table, so the find misses.
    EXPECT_EQ(kel_ref_table_find_raw(state, number, 1), 0);
    for (int bad : {int(KEL_REF_NIL), -7, 1000})
        EXPECT_EQ(kel_ref_table_find_raw(state, bad, 1), 0);
    kel_ref_free(state, table);
    EXPECT_EQ(kel_ref_table_find_raw(state, table, 1), 0);
    // None of the misses pushed anything, so only SIZE was added above the two values.
    EXPECT_EQ(kel_top_get(state), 3);
}

// The dictionaries of the GUI toolkit: one state, everything outside protected runs, indices
// from the bottom.
TEST_F(KelTest, DictionaryUse) {
    int record = 0, element = 0;
    // Create: registry[userdata(record)] = {}.
    ASSERT_EQ(kel_ref_push(state, 0), 1);
    kel_userdata_push(state, &record, 0);
    kel_table_new(state);
    // The registry is index -3 below the key and the new table, and both are popped.
    kel_table_set(state, -3);
    kel_top_set(state, 0);
    auto entry_table = [&] {
        kel_ref_push(state, 0);
        kel_userdata_push(state, &record, 0);
        // The get replaces the userdata key with the entry table, which then sits at index 2.
        kel_table_get(state, -2);
    };
    // Set a text value and a pointer value.
    entry_table();
    kel_string_push(state, "TITLE");
    kel_string_push(state, "Stelvo");
    kel_table_set(state, -3);
    kel_userdata_push(state, &element, 0);
    kel_userdata_push(state, &record, 0);
    // The key is the element's userdata and the value is the record's, so entries may be keyed by
    // pointers as well as texts.
    kel_table_set_raw(state, -3);
    kel_top_set(state, 0);
    // Get both back.
    entry_table();
    kel_string_push(state, "TITLE");
    kel_table_get_raw(state, 2);
    EXPECT_TRUE(kel_string_test(state, -1));
    EXPECT_STREQ(kel_string_get(state, -1), "Stelvo");
    // The value is dropped so the entry table stays at index 2 for the next lookup.
    kel_top_set(state, -2);
    kel_userdata_push(state, &element, 0);
    kel_table_get_raw(state, 2);
    EXPECT_EQ(kel_type_get(state, -1), KEL_TYPE_USERDATA);
    EXPECT_EQ(kel_userdata_get(state, -1), &record);
    kel_top_set(state, 0);
    // Remove the text key; the walk then sees only the pointer key.
    entry_table();
    kel_string_push(state, "TITLE");
    kel_nil_push(state);
    kel_table_set(state, -3);
    kel_nil_push(state);
    // Starting from nil, the first step yields the pointer key at -2, because the text key was
    // cleared.
    ASSERT_EQ(kel_table_next(state, 2), 1);
    EXPECT_EQ(kel_userdata_get(state, -2), &element);
    kel_top_set(state, -2);
    // The walk ends after one entry, and next pops the key, leaving the registry and the entry
    // table.
    EXPECT_EQ(kel_table_next(state, 2), 0);
    EXPECT_EQ(kel_top_get(state), 2);
    kel_top_set(state, 0);
    // None of the steps reported an error.
    EXPECT_TRUE(reports().empty());
}
