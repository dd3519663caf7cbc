/*
 * Tests the dictionaries that back element attributes, each created for text keys compared by
 * content or for pointer keys compared by identity. An entry holds a value kind: text values are
 * copied, pointer values are kept as given, and a null value removes the entry. Beyond the basic
 * calls, the tests walk and drain tables. They measure the kilobytes held by the kel engine to
 * show that replaced texts and freed dictionaries are reclaimed, and they check that the core
 * fails to open when memory is gone.
 */
#include "tests/zan/zan_core_fixture.h"

#include "kel/kel.h"
#include "tests/kel/kel_address_cap.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

using ZanDictTest = ZanCoreTest;

// Reads a value as text; gives null when the key is absent.
const char *text_of(ZanDict *dict, const void *key) {
    return static_cast<const char *>(zan_dict_get(dict, key));
}

TEST_F(ZanDictTest, TextValuesAreCopiedPointerValuesAreShared) {
    ZanDict *dict = zan_dict_new(ZAN_DICT_TEXT_KEYS);
    char copied[] = "first", shared[] = "first";
    zan_dict_set(dict, "copy", copied, ZAN_DICT_VALUE_TEXT);
    zan_dict_set(dict, "pointer", shared, ZAN_DICT_VALUE_POINTER);
    copied[0] = shared[0] = 'F';
    // The text entry kept its own copy, while the pointer entry is the caller's array.
    EXPECT_STREQ(text_of(dict, "copy"), "first");
    EXPECT_EQ(text_of(dict, "pointer"), shared);
    EXPECT_EQ(zan_dict_kind_get(dict, "copy"), ZAN_DICT_VALUE_TEXT);
    EXPECT_EQ(zan_dict_kind_get(dict, "pointer"), ZAN_DICT_VALUE_POINTER);
    // An absent key reports kind -1.
    EXPECT_EQ(zan_dict_kind_get(dict, "absent"), -1);
    zan_dict_free(dict);
}

TEST_F(ZanDictTest, ValueKindsZeroToFiveStoreOthersChangeNothing) {
    ZanDict *dict = zan_dict_new(ZAN_DICT_TEXT_KEYS);
    static char value[] = "v";
    // Kinds 0, 1 and 4 store a copied text, and 2, 3 and 5 keep the pointer. Any other kind leaves
    // the entry as it was, here the pointer from the second loop.
    for (int kind : {0, 1, 4}) {
        zan_dict_set(dict, "k", value, kind);
        EXPECT_EQ(zan_dict_kind_get(dict, "k"), ZAN_DICT_VALUE_TEXT) << kind;
    }
    for (int kind : {2, 3, 5}) {
        zan_dict_set(dict, "k", value, kind);
        EXPECT_EQ(zan_dict_get(dict, "k"), value) << kind;
    }
    for (int kind : {-1, 6, 99}) {
        zan_dict_set(dict, "k", "other", kind);
        EXPECT_EQ(zan_dict_get(dict, "k"), value) << kind;
    }
    zan_dict_free(dict);
}

TEST_F(ZanDictTest, NullValueRemovesTheKeyFromGetAndWalk) {
    ZanDict *dict = zan_dict_new(ZAN_DICT_TEXT_KEYS);
    zan_dict_set(dict, "a", "1", ZAN_DICT_VALUE_TEXT);
    zan_dict_set(dict, "b", "2", ZAN_DICT_VALUE_TEXT);
    zan_dict_set(dict, "a", nullptr, ZAN_DICT_VALUE_TEXT);
    EXPECT_EQ(zan_dict_get(dict, "a"), nullptr);
    // Walking starts from null and returns keys; the removed a is skipped, so b is both first and
    // last.
    const void *first = zan_dict_next(dict, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(static_cast<const char *>(first), "b");
    EXPECT_EQ(zan_dict_next(dict, first), nullptr);
    zan_dict_remove(dict, "b");
    // Removing a key that was never set is harmless.
    zan_dict_remove(dict, "never there");
    EXPECT_EQ(zan_dict_next(dict, nullptr), nullptr);
    zan_dict_free(dict);
}

TEST_F(ZanDictTest, TextKeysCompareByContentPointerKeysByIdentity) {
    ZanDict *texts = zan_dict_new(ZAN_DICT_TEXT_KEYS);
    ZanDict *pointers = zan_dict_new(ZAN_DICT_POINTER_KEYS);
    char one[] = "same", two[] = "same";
    zan_dict_set(texts, one, "1", ZAN_DICT_VALUE_TEXT);
    zan_dict_set(texts, two, "2", ZAN_DICT_VALUE_TEXT);
    zan_dict_set(pointers, one, "1", ZAN_DICT_VALUE_TEXT);
    zan_dict_set(pointers, two, "2", ZAN_DICT_VALUE_TEXT);
    // The two arrays hold equal text, so the text-keyed table replaces the first value, while the
    // pointer-keyed one keeps two entries.
    EXPECT_STREQ(text_of(texts, one), "2");
    EXPECT_STREQ(text_of(pointers, one), "1");
    EXPECT_STREQ(text_of(pointers, two), "2");
    const void *first = zan_dict_next(pointers, nullptr);
    EXPECT_TRUE(first == one || first == two);
    EXPECT_NE(zan_dict_next(pointers, first), nullptr);
    zan_dict_free(texts);
    zan_dict_free(pointers);
}

TEST_F(ZanDictTest, DictionariesNeverShareEntriesAndFreeingOneKeepsOthers) {
    ZanDict *a = zan_dict_new(ZAN_DICT_TEXT_KEYS);
    ZanDict *b = zan_dict_new(ZAN_DICT_TEXT_KEYS);
    // A new table starts empty. The next checks show that freeing a leaves b's entry under the
    // same key in place, and that c does not see it.
    EXPECT_EQ(zan_dict_next(a, nullptr), nullptr);
    zan_dict_set(a, "key", "in a", ZAN_DICT_VALUE_TEXT);
    zan_dict_set(b, "key", "in b", ZAN_DICT_VALUE_TEXT);
    EXPECT_STREQ(text_of(a, "key"), "in a");
    zan_dict_free(a);
    EXPECT_STREQ(text_of(b, "key"), "in b");
    ZanDict *c = zan_dict_new(ZAN_DICT_TEXT_KEYS);
    EXPECT_EQ(zan_dict_get(c, "key"), nullptr);
    zan_dict_free(b);
    zan_dict_free(c);
}

TEST_F(ZanDictTest, WalkVisitsEveryEntryOnceAndTakeFirstEmptiesTheTable) {
    ZanDict *dict = zan_dict_new(ZAN_DICT_TEXT_KEYS);
    std::set<std::string> keys;
    for (int i = 0; i < 40; i++) {
        std::string key = "k" + std::to_string(i);
        keys.insert(key);
        zan_dict_set(dict, key.c_str(), key.c_str(), ZAN_DICT_VALUE_TEXT);
    }
    std::set<std::string> walked;
    for (const void *key = zan_dict_next(dict, nullptr); key; key = zan_dict_next(dict, key))
        EXPECT_TRUE(walked.insert(static_cast<const char *>(key)).second);
    EXPECT_EQ(walked, keys);
    std::set<std::string> taken;
    // zan_dict_take_first returns a value and removes its entry. Here values equal keys, so the
    // drained set must match and the table ends empty.
    while (const char *value = static_cast<const char *>(zan_dict_take_first(dict)))
        taken.insert(value);
    EXPECT_EQ(taken, keys);
    EXPECT_EQ(zan_dict_next(dict, nullptr), nullptr);
    zan_dict_free(dict);
}

TEST_F(ZanDictTest, NullDictionaryOrKeyIsHarmless) {
    ZanDict *dict = zan_dict_new(ZAN_DICT_POINTER_KEYS);
    // A null table or null key in set, get or free does nothing, and get gives null.
    zan_dict_set(nullptr, "k", "v", ZAN_DICT_VALUE_TEXT);
    zan_dict_set(dict, nullptr, "v", ZAN_DICT_VALUE_TEXT);
    EXPECT_EQ(zan_dict_get(nullptr, "k"), nullptr);
    EXPECT_EQ(zan_dict_get(dict, nullptr), nullptr);
    EXPECT_EQ(zan_dict_next(dict, nullptr), nullptr);
    zan_dict_free(nullptr);
    zan_dict_free(dict);
}

// Kilobytes the engine holds.
size_t engine_kilobytes() {
    return kel_gc_count_get(zan_dict_engine_get());
}

TEST_F(ZanDictTest, MemoryStaysFlatOverAMillionReplacements) {
    ZanDict *dict = zan_dict_new(ZAN_DICT_TEXT_KEYS);
    zan_dict_set(dict, "KEPT", "kept value", ZAN_DICT_VALUE_TEXT);
    const char *kept = text_of(dict, "KEPT");
    size_t early_peak = 0, late_peak = 0;
    char title[32];
    for (int i = 0; i < 1000000; i++) {
        snprintf(title, sizeof title, "%d frames a second", i);
        zan_dict_set(dict, "TITLE", title, ZAN_DICT_VALUE_TEXT);
        // Iterations 10000 to 99999 feed the early peak and later ones the late peak. The late
        // peak may not exceed the early one, which must stay under 256 kilobytes.
        size_t &peak = i < 100000 ? early_peak : late_peak;
        if (i >= 10000) peak = std::max(peak, engine_kilobytes());
    }
    EXPECT_LE(late_peak, early_peak);
    EXPECT_LT(early_peak, 256u);
    EXPECT_STREQ(text_of(dict, "TITLE"), "999999 frames a second");
    // A text its entry still holds stays where it was.
    EXPECT_EQ(text_of(dict, "KEPT"), kept);
    EXPECT_STREQ(kept, "kept value");
    zan_dict_free(dict);
}

TEST_F(ZanDictTest, AReplacedTextCanStillBeStoredAtOnce) {
    ZanDict *dict = zan_dict_new(ZAN_DICT_TEXT_KEYS);
    zan_dict_set(dict, "VALUE", "0", ZAN_DICT_VALUE_TEXT);
    int wrong = 0;
    for (int i = 1; i < 100000; i++) {
        // The pointer read here is the previous text, given back to set after VALUE has been
        // replaced.
        const char *old = text_of(dict, "VALUE");
        zan_dict_set(dict, "VALUE", std::to_string(i).c_str(), ZAN_DICT_VALUE_TEXT);
        // Collections fall on some of these sets: the old text is copied before one runs.
        zan_dict_set(dict, "PREVIOUS", old, ZAN_DICT_VALUE_TEXT);
        if (std::to_string(i - 1) != text_of(dict, "PREVIOUS")) wrong++;
    }
    EXPECT_EQ(wrong, 0);
    zan_dict_free(dict);
}

TEST_F(ZanDictTest, FreedDictionariesAreReclaimed) {
    size_t round_peak[3] = {};
    // Three rounds of 100000 create-set-free cycles alternate the key kinds; the third round's
    // peak may not exceed the first's.
    for (size_t &peak : round_peak) {
        for (int i = 0; i < 100000; i++) {
            ZanDict *dict = zan_dict_new(i % 2 ? ZAN_DICT_TEXT_KEYS : ZAN_DICT_POINTER_KEYS);
            std::string value = "value " + std::to_string(i);
            zan_dict_set(dict, "NAME", value.c_str(), ZAN_DICT_VALUE_TEXT);
            zan_dict_free(dict);
            peak = std::max(peak, engine_kilobytes());
        }
    }
    EXPECT_LE(round_peak[2], round_peak[0]);
    EXPECT_LT(round_peak[0], 256u);
}

// The sanitizers' allocator ignores an address-space cap: the engine's failure to start is
// tested in the plain build only.
#if !defined(__SANITIZE_ADDRESS__)
// Keeps the taken blocks reachable: an optimiser removes allocations nobody reads, with their
// malloc calls.
void *volatile exhausted_blocks;

// Caps the address space at what is mapped now and takes every block the allocator still has.
void memory_exhaust() {
    kel_test_address_space_cap(0);
    void *taken = nullptr;
    auto take = [&taken](size_t size) {
        while (void *block = malloc(size)) {
            *static_cast<void **>(block) = taken;
            taken = block;
        }
    };
    // Sizes halve from 1 MiB down to just above 4096 before the small classes are taken.
    for (size_t size = size_t(1) << 20; size > 4096; size /= 2) take(size);
    // Every small size class, cached free blocks included.
    for (size_t size = 4096; size >= sizeof(void *); size -= sizeof(void *)) take(size);
    exhausted_blocks = taken;
}

TEST(ZanCoreOpenTest, FailsCleanlyWhenTheEngineCannotStart) {
    // A death test runs the block in a child process, so the exhausted heap never reaches the rest
    // of the tests.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The child exits with 0 only when opening returned 1 and left no engine.
    EXPECT_EXIT(
        {
            memory_exhaust();
            int opened = zan_double_core_open();
            _exit(opened == 1 && zan_dict_engine_get() == nullptr ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
}
#endif

} // namespace
