// Input masks: compiling patterns, matching texts and the forced continuations.
#include "zan/zan_mask.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct ZanMaskDeleter {
    void operator()(ZanMask *mask) const { zan_mask_free(mask); }
};
using ZanMaskPtr = std::unique_ptr<ZanMask, ZanMaskDeleter>;

ZanMaskPtr compiled(const std::string &pattern) {
    return ZanMaskPtr(zan_mask_compile(pattern.c_str()));
}

struct MatchCase {
    std::string pattern, text;
    int result;
    std::string continuation;
};

const std::string long_class = "[abcdefghijklmnopqrstuvwxyz0123456789_]";

const MatchCase match_cases[] = {
    {"###", "", 1, ""},
    {"###", "1", 1, ""},
    {"###", "12", 1, ""},
    {"###", "123", 1, ""},
    {"###", "1234", 0, ""},
    {"###", "a", 0, ""},
    {"\\(2-2)#/\\(2-2)#", "12", 2, "/"},
    {"\\(2-2)#/\\(2-2)#", "12/3", 2, ""},
    {"\\(2-2)#/\\(2-2)#", "12/34", 1, ""},
    {"\\(2-2)#/\\(2-2)#", "12-", 0, ""},
    {"$\\(2-2)#/\\(2-2)#", "12", 2, ""},
    {"[~0-9]", "", 1, ""},
    {"[~0-9]", "x", 1, ""},
    {"[~0-9]", "5", 0, ""},
    {"[~0-9]", "xy", 0, ""},
    {"\\3@", "", 1, ""},
    {"\\3@", "abc", 1, ""},
    {"\\3@", "abcd", 0, ""},
    {"\\(1-3)@", "", 2, ""},
    // The smaller number is the minimum whichever comes first.
    {"\\(3-1)#", "", 2, ""},
    {"\\(3-1)#", "123", 1, ""},
    // A separator after an optional digit is forced once the digit is there.
    {"#-#", "5", 1, "-"},
    {"#-#", "5-", 1, ""},
    // Two ways of going on that differ force nothing.
    {"\\1a\\(1-1)a\\(1-1)c", "a", 2, ""},
    // A count before a class applies to the class.
    {"\\3[abc]", "abc", 1, ""},
    {"\\3[abc]", "abca", 0, ""},
    // Quoted characters, also inside classes; '*' in a class is itself.
    {"\\#", "#", 1, ""},
    {"\\#", "1", 0, ""},
    {"[\\]*]", "]", 1, ""},
    {"[\\]*]", "*", 1, ""},
    {"[\\]*]", "x", 0, ""},
    // A descending pair is no range: its three characters are members.
    {"[z-a]", "-", 1, ""},
    {"[z-a]", "m", 0, ""},
    {"**", "%!", 1, ""},
    // Class texts longer than the old 31-character record.
    {long_class, "_", 1, ""},
    {long_class, "9", 1, ""},
    {long_class, "!", 0, ""},
    // A continuation longer than the old 49-character record comes whole.
    {"#" + std::string(60, 'x'), "5", 1, std::string(60, 'x')},
    {"#\\(60-60)x", "5", 1, std::string(60, 'x')},
    // Repetitions of a fixed count already begun are forced only for the rest.
    {"\\(3-3)0", "0", 1, "00"},
    {"\\(3-3)0", "00", 1, "0"},
    // Any character is never forced.
    {"a\\(1-1)*b", "a", 2, ""},
};

TEST(ZanMask, MatchesTextsAndForcesContinuations) {
    for (const MatchCase &c : match_cases) {
        SCOPED_TRACE("pattern " + c.pattern + " text " + c.text);
        ZanMaskPtr mask = compiled(c.pattern);
        ASSERT_NE(mask, nullptr);
        std::string continuation = "stale";
        EXPECT_EQ(zan_mask_match(mask.get(), c.text.c_str(), &continuation), c.result);
        EXPECT_EQ(continuation, c.continuation);
    }
}

TEST(ZanMask, WithoutABufferNothingIsForced) {
    ZanMaskPtr mask = compiled("\\(2-2)#/\\(2-2)#");
    EXPECT_EQ(zan_mask_match(mask.get(), "12", nullptr), 2);
    EXPECT_EQ(zan_mask_match(mask.get(), nullptr, nullptr), 2);
    std::string continuation = "stale";
    EXPECT_EQ(zan_mask_match(nullptr, "anything", &continuation), 1);
    EXPECT_EQ(continuation, "");
}

TEST(ZanMask, MalformedPatternsDoNotCompile) {
    EXPECT_EQ(zan_mask_compile(nullptr), nullptr);
    for (const char *pattern : {
             "]",
             "\\(2-x)",
             "\\(-2)",
             "\\(12)",
             "\\(1-2",
             "\\(1-",
             "\\(",
             "\\",
             "#\\",
             "\\3\\.",
             "\\3]",
             "[a[b]",
             "[abc",
             "[~",
             "\\3",
             "#\\(1-2)",
             "[ab\\",
             "\\(99999999999-1)",
         })
        EXPECT_EQ(compiled(pattern), nullptr) << pattern;
    for (const char *pattern : {"", "$", "[]", "\\(0-0)x", "\\12345678"})
        EXPECT_NE(compiled(pattern), nullptr) << pattern;
}

TEST(ZanMask, LongPatternsMatchWithoutDeepRecursionOrExponentialSearch) {
    ZanMaskPtr deep = compiled(std::string(200000, '#'));
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(zan_mask_match(deep.get(), "1", nullptr), 1);
    EXPECT_EQ(zan_mask_match(deep.get(), "a", nullptr), 0);
    // Forty optional digits give 2^40 ways to place a too long text.
    ZanMaskPtr wide = compiled(std::string(40, '#'));
    EXPECT_EQ(zan_mask_match(wide.get(), std::string(40, '7').c_str(), nullptr), 1);
    EXPECT_EQ(zan_mask_match(wide.get(), std::string(41, '7').c_str(), nullptr), 0);
}

} // namespace
