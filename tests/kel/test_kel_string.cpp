// Interned strings, the string hash and interned userdata boxes.
#include <gtest/gtest.h>

#include <string>

#include "kel/kel_state.h"
#include "kel/kel_string.h"
#include "tests/kel/kel_fixture.h"
#include "tests/kel/kel_mapping.h"

// Pins the hash values, so any change to the hash function shows here.
TEST(KelStringHash, KnownValues) {
    EXPECT_EQ(kel_string_hash("abc", 3), 200823u);
    EXPECT_EQ(kel_string_hash("", 0), 0u);
}

TEST(KelStringHash, LongTextsAreSampled) {
    // Under 64 bytes every byte counts; a 64-byte text is hashed over its first 21 bytes.
    std::string forty(40, 'a');
    std::string changed = forty;
    changed[39] = 'b';
    // Changing only the last byte of a 40-byte text changes the hash, so short texts are hashed in
    // full.
    EXPECT_NE(kel_string_hash(forty.data(), 40), kel_string_hash(changed.data(), 40));
    std::string sixty_four(64, 'a');
    std::string skipped = sixty_four, sampled = sixty_four;
    skipped[21] = 'b';
    skipped[63] = 'b';
    sampled[20] = 'b';
    // In the 64-byte text, bytes 21 and 63 lie outside the sample, while byte 20 lies inside it.
    EXPECT_EQ(kel_string_hash(sixty_four.data(), 64), kel_string_hash(skipped.data(), 64));
    EXPECT_NE(kel_string_hash(sixty_four.data(), 64), kel_string_hash(sampled.data(), 64));
}

// Interning keys on the exact bytes and length: embedded zeros count, and a prefix of a longer
// text gets its own record.
TEST_F(KelTest, InterningGivesOneRecordPerByteSequence) {
    KelString *a = kel_string_intern(state, "a\0b", 3);
    size_t bytes = state->bytes_in_use;
    EXPECT_EQ(kel_string_intern(state, "a\0b", 3), a);
    // The second intern of the same bytes allocates nothing, showing it found the existing record.
    EXPECT_EQ(state->bytes_in_use, bytes);
    KelString *c = kel_string_intern(state, "a\0c", 3);
    EXPECT_NE(c, a);
    EXPECT_NE(kel_string_intern(state, "a", 1), a);
    KelString *empty = kel_string_intern(state, "", 0);
    EXPECT_EQ(empty->length, 0u);
    EXPECT_EQ(kel_string_text(empty)[0], '\0');
    // No bytes are the empty text.
    EXPECT_EQ(kel_string_intern(state, nullptr, 0), empty);
    // Pushing a null pointer with zero length yields the empty string, like interning it.
    kel_string_push_length(state, nullptr, 0);
    EXPECT_STREQ(kel_string_get(state, -1), "");
    // Records keep a terminating zero after their length, here after the third byte.
    EXPECT_EQ(kel_string_text(a)[3], '\0');
    EXPECT_EQ(kel_string_intern_c(state, "a"), kel_string_intern(state, "a", 1));
}

// A text too long for a block is refused before any of its bytes is read: these all fault.
TEST_F(KelTest, TextsTooLongAreRefusedUnread) {
    size_t longest = size_t(5) << 30;
    // Every page of this 5 GiB mapping faults on access, so a passing case proves the length check
    // comes before any read.
    KelMapping block(longest, PROT_NONE);
    ASSERT_NE(block.bytes(), nullptr);
    // The shortest refused: its record, terminating zero included, needs 0xFFFFFFFD bytes.
    for (size_t length : {0xFFFFFFFC - sizeof(KelString), longest}) {
        // 0xFFFFFFFD is the first size the memory layer refuses as too big (see
        // MemoryRefusesHugeBlocks).
        EXPECT_EQ(guarded([&] { kel_string_push_length(state, block.bytes(), length); }),
                  KEL_STATUS_RUNTIME)
            << length;
        EXPECT_EQ(last_report(), "memory allocation error: block too big");
        // Nothing is left on the stack after the refusal.
        EXPECT_EQ(kel_top_get(state), 0);
    }
}

TEST_F(KelTest, StringTableDoublesWhenEntriesPassBuckets) {
    KelInternTable *table = &state->strings;
    for (int i = 0; i < 300; ++i) {
        kel_string_intern_c(state, ("key" + std::to_string(i)).c_str());
        // After each insert the entry count stays above half the buckets and at most all of them,
        // e.g. 300 entries allow only 512 buckets; the bucket count stays a power of two.
        EXPECT_GE(table->bucket_count, table->entry_count);
        EXPECT_LT(table->bucket_count / 2, table->entry_count);
        EXPECT_EQ(table->bucket_count & (table->bucket_count - 1), 0u);
    }
}

TEST_F(KelTest, PermanentStringsAreFixed) {
    KelString *s = kel_string_intern_permanent(state, "(limit)");
    // A newly interned permanent string gets mark 2, but a reserved word keeps its token mark of
    // 20.
    EXPECT_EQ(s->mark, 2);
    EXPECT_EQ(kel_string_intern_permanent(state, "while")->mark, 20);
}

TEST_F(KelTest, UserdataBoxesByPointerAndTag) {
    int object = 0;
    int tag = kel_tag_new(state);
    KelUserdataBox *plain = kel_userdata_box_intern(state, &object, 0);
    EXPECT_EQ(kel_userdata_box_intern(state, &object, 0), plain);
    KelUserdataBox *tagged = kel_userdata_box_intern(state, &object, tag);
    EXPECT_NE(tagged, plain);
    EXPECT_EQ(tagged->tag, tag);
    // Tag -1 accepts an existing box for the pointer with any tag; for a pointer with no box it
    // creates one with tag 0 and no length.
    KelUserdataBox *any = kel_userdata_box_intern(state, &object, -1);
    EXPECT_TRUE(any == plain || any == tagged);
    int other = 0;
    KelUserdataBox *fresh = kel_userdata_box_intern(state, &other, -1);
    EXPECT_EQ(fresh->tag, 0);
    EXPECT_EQ(fresh->pointer, &other);
    EXPECT_EQ(fresh->length, 0u);
}

TEST_F(KelTest, OwnedUserdataBlocks) {
    auto *block = static_cast<double *>(kel_userdata_new(state, sizeof(double) * 4));
    // Owned blocks are aligned for doubles.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
    block[3] = 1.5;
    EXPECT_EQ(kel_userdata_get(state, -1), block);
    EXPECT_EQ(kel_tag_get(state, -1), 0);
    // A zero-byte request still gives a distinct block.
    void *tiny = kel_userdata_new(state, 0);
    EXPECT_NE(tiny, nullptr);
    EXPECT_NE(tiny, block);
    kel_userdata_push(state, block, 0);
    // The stack holds block, tiny, then the plain push; raw equality of -1 and -3 shows that
    // pushing an owned block's pointer with tag 0 matches the owned value.
    EXPECT_TRUE(kel_equal_raw(state, -1, -3));
}
