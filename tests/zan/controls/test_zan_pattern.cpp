// The mask pattern engine: compiler, incremental and backtracking matchers, search and the
// collected groups, and the engine's limits.
#include "zan/controls/zan_pattern.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Compiles in the constructor and keeps the return code in rc rather than asserting, so each test
// checks it itself; the machine is freed when the object leaves scope.
struct Machine {
    ZanPatternMachine *m = nullptr;
    int rc;
    explicit Machine(const std::string &pattern) : rc(zan_pattern_compile(pattern.c_str(), &m)) {}
    ~Machine() { zan_pattern_free(m); }
};

// P: the whole text is a beginning that more characters could complete; N: no match. Any other
// result is a matched length.
const int P = ZAN_PATTERN_PREFIX;
const int N = ZAN_PATTERN_NO_MATCH;

struct Case {
    const char *pattern;
    const char *text;
    int result;
    const char *completion; // null: no completion buffer passed
    bool caseless;
};

TEST(ZanPattern, IncrementalTable) {
    // A full match of the whole text comes first, then P if the text could still grow into a
    // match, then the longest matching beginning: "/d+" on "12a" gives 2, while "(ab)*" on "aba"
    // gives P rather than 2. The completion holds the characters that must follow, up to the first
    // choice: "/d/d-/d/d" after "12" gives "-", after "1" nothing.
    const Case cases[] = {
        {"/d+", "123", 3, nullptr, false},
        {"/d+", "12a", 2, "", false},
        {"/d+", "", P, nullptr, false},
        {"abc", "a", P, "bc", false},
        {"/d/d-/d/d", "12", P, "-", false},
        {"/d/d-/d/d", "1", P, "", false},
        {"/d/d-/d/d", "12-34", 5, "", false},
        {"/d/d-/d/d", "12-345", 5, nullptr, false},
        {"ABC", "abc", 3, nullptr, true},
        {"ABC", "abc", N, nullptr, false},
        {"abc", "AB", P, "c", true},
        {"[^0-9]", "a", 1, nullptr, false},
        {"[^0-9]", "5", N, nullptr, false},
        {"[a-c-e]", "d", 1, nullptr, false},
        {"[A-C]", "b", 1, nullptr, true},
        {"[/]/-]+", "]-]", 3, nullptr, false},
        {"[a^$]+", "^$a", 3, nullptr, false},
        {"a)b", "a", 1, nullptr, false},
        {"a)b", "ab", 1, nullptr, false},
        {"/x41", "A", 1, nullptr, false},
        {"/o101", "A", 1, nullptr, false},
        {"/065", "A", 1, nullptr, false},
        {"/x4", "\x04", 1, nullptr, false},
        {"/0656", "A6", 2, nullptr, false},
        {"/en/t/n", "\x1bn\t\n", 4, nullptr, false},
        {"/./(//", ".(/", 3, nullptr, false},
        {"a|b", "b", 1, nullptr, false},
        {"a|b|c", "c", 1, nullptr, false},
        {"(ab)*", "abab", 4, nullptr, false},
        {"(ab)*", "aba", P, "b", false},
        {"(ab)*", "", 0, nullptr, false},
        {"x(a|b)*", "x", 1, nullptr, false},
        {"x(a|b)*y", "xy", 2, nullptr, false},
        {"x(a|b)?y", "xy", 2, nullptr, false},
        {"x(a|b)?y", "xaby", N, nullptr, false},
        {"a?b", "b", 1, nullptr, false},
        {"a?b", "ab", 2, nullptr, false},
        {"a+", "aaa", 3, nullptr, false},
        {"a+", "", P, "a", false},
        {"a?", "", 0, nullptr, false},
        {"ab?c", "a", P, nullptr, false},
        {"a.c", "a\nc", N, nullptr, false},
        {"a.c", "abc", 3, nullptr, false},
        {"/w+/W", "a_1!", 4, nullptr, false},
        {"/s/S", "\tx", 2, nullptr, false},
        {"/l+/L", "ab1", 3, nullptr, false},
        {"a?", "b", 0, nullptr, false},
        // Zero-width states are also evaluated at the end of the text.
        {"a$", "a", 1, nullptr, false},
        {"a/b", "a", 1, nullptr, false},
        {"a/bb", "ab", N, nullptr, false},
        {"^a", "a", 1, nullptr, false},
        {"a$", "ab", N, nullptr, false},
        {"a$/nb", "a\nb", 3, nullptr, false},
        {"a/n^b", "a\nb", 3, nullptr, false},
        {"/bab/b", "ab", 2, nullptr, false},
        // The marker matches the marked term as if unmarked.
        {"a~bc", "abc", 3, nullptr, false},
        {"a~(b|c)d", "acd", 3, nullptr, false},
        {"?", "?", 1, nullptr, false},
        {"a*?", "?", 1, nullptr, false},
    };
    // The buffer starts as "junk", so a case expecting "" shows that the matcher clears it.
    for (const Case &c : cases) {
        Machine m(c.pattern);
        ASSERT_EQ(m.rc, 0) << c.pattern;
        std::string completion = "junk";
        // Start 0 and no group callback; the last flag makes letters match in either case, so
        // "ABC" takes "abc".
        int r = zan_pattern_match(c.text, m.m, 0, nullptr, nullptr,
                                  c.completion ? &completion : nullptr, c.caseless);
        EXPECT_EQ(r, c.result) << c.pattern << " / " << c.text;
        if (c.completion) {
            EXPECT_EQ(completion, c.completion) << c.pattern << " / " << c.text;
        }
    }
}

TEST(ZanPattern, SyntaxErrors) {
    // Refused: empty or unbalanced groups and alternatives, a quantifier with nothing or another
    // quantifier before it, unclosed or malformed classes, and escapes that are cut off, have no
    // valid digits or exceed a byte.
    const char *errors[] = {
        "",       "a|",
        "|a",     "a**",
        "a+*",    "a?*",
        "*a",     "+a",
        ")a",     "]a",
        "}a",     "(a",
        "{a",     "(a|b",
        "[-a]",   "[a",
        "[a\nb]", "[a-]",
        "[a-]b]", "a/",
        "[a/",    "/o",
        "/x",     "/xg",
        "/256",   "/o777",
        "a(|b)",  "{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{a}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}",
        "/x4", // fine: see below
    };
    for (const char *p : errors) {
        // "/x4" compiles, since one hex digit is enough, so it is skipped here.
        if (std::string(p) == "/x4") continue;
        ZanPatternMachine *m = nullptr;
        EXPECT_EQ(zan_pattern_compile(p, &m), ZAN_PATTERN_SYNTAX) << p;
        EXPECT_EQ(m, nullptr) << p;
    }
    // 29 nested reported groups are allowed, 30 are not.
    std::string g29 = std::string(29, '{') + "a" + std::string(29, '}');
    Machine ok(g29);
    EXPECT_EQ(ok.rc, 0);
}

// Besides returning ZAN_PATTERN_SYNTAX, an escape above a byte value writes "EE" and a newline to
// standard output, which the capture checks.
TEST(ZanPattern, EscapesAboveByteSayEE) {
    testing::internal::CaptureStdout();
    ZanPatternMachine *m = nullptr;
    EXPECT_EQ(zan_pattern_compile("a/300", &m), ZAN_PATTERN_SYNTAX);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "EE\n");
}

// Escapes at the very end of the pattern stop there and read only the digits present.
TEST(ZanPattern, EscapesAtPatternEnd) {
    // /o reads octal, /x hex and bare digits decimal, so "/12" stands for the byte 12.
    const struct {
        const char *pattern;
        const char *text;
    } cases[] = {{"/o7", "\x07"}, {"/o17", "\x0f"}, {"/xf", "\x0f"},
                 {"/9", "\x09"},  {"/12", "\x0c"},  {"a/x4", "a\x04"}};
    for (const auto &c : cases) {
        // A copy without anything behind the terminating zero, so a read past it is seen.
        std::vector<char> exact(c.pattern, c.pattern + std::strlen(c.pattern) + 1);
        ZanPatternMachine *m = nullptr;
        ASSERT_EQ(zan_pattern_compile(exact.data(), &m), 0) << c.pattern;
        EXPECT_EQ(zan_pattern_match(c.text, m, 0, nullptr, nullptr, nullptr, false),
                  (int)std::strlen(c.text))
            << c.pattern;
        zan_pattern_free(m);
    }
}

// A group as record receives it: its index and its first and last positions, both inclusive.
struct Group {
    int group, start, end;
    bool operator==(const Group &o) const {
        return group == o.group && start == o.start && end == o.end;
    }
};

// Appends each reported group, in the order reported, to the vector that user points at.
void record(int group, int start, int end, const char *, void *user) {
    static_cast<std::vector<Group> *>(user)->push_back({group, start, end});
}

TEST(ZanPattern, BacktrackingGroups) {
    // Groups are numbered in the order their braces open but reported as they close, so "{a{b}c}"
    // lists group 1 first; a repeated group is reported on each pass, and one that covered nothing
    // is not reported.
    const struct {
        const char *pattern;
        const char *text;
        int result;
        std::vector<Group> groups;
    } cases[] = {
        {"{a+}b", "aab", 3, {{0, 0, 1}}},
        {"{a}{b}", "ab", 2, {{0, 0, 0}, {1, 1, 1}}},
        {"{a{b}c}", "abc", 3, {{1, 1, 1}, {0, 0, 2}}},
        {"{a*}b", "b", 1, {}},
        {"{/d+}-{/d+}", "12-345x", 6, {{0, 0, 1}, {1, 3, 5}}},
        {"{a|b}+c", "abac", 4, {{0, 0, 0}, {0, 1, 1}, {0, 2, 2}}},
        {"{x}y", "x", N, {}},
        {"{a}$", "a", 1, {{0, 0, 0}}},
        {"{ab}", "AB", N, {}},
        {"{(a|ab)(c|bcd)}(d*)", "abcd", 4, {{0, 0, 2}}},
        {"{a?a?a?}aaa", "aaa", 3, {}},
        {"{[0-9]+}/b", "12 ", 2, {{0, 0, 1}}},
    };
    for (const auto &c : cases) {
        Machine m(c.pattern);
        ASSERT_EQ(m.rc, 0) << c.pattern;
        std::vector<Group> got;
        EXPECT_EQ(zan_pattern_match(c.text, m.m, 0, record, &got, nullptr, false), c.result)
            << c.pattern;
        // Groups are compared only when a length came back.
        if (c.result >= 0) {
            EXPECT_EQ(got, c.groups) << c.pattern;
        }
    }
}

TEST(ZanPattern, SearchModes) {
    int at = -1;
    // The search tries each start in turn: "b+" in "aabbb" is found at 2 and takes 3.
    EXPECT_EQ(zan_pattern_search(&at, "aabbb", "b+", 0, nullptr, nullptr, nullptr, false), 3);
    EXPECT_EQ(at, 2);
    // A leading "@" ties the match to the start position, so it fails from 0 and succeeds from 2.
    EXPECT_EQ(zan_pattern_search(&at, "aabbb", "@b+", 0, nullptr, nullptr, nullptr, false), N);
    EXPECT_EQ(zan_pattern_search(&at, "aabbb", "@b+", 2, nullptr, nullptr, nullptr, false), 3);
    // On failure at is left at the start position passed in, 1 here.
    EXPECT_EQ(zan_pattern_search(&at, "xyz", "q", 1, nullptr, nullptr, nullptr, false), N);
    EXPECT_EQ(at, 1);
    EXPECT_EQ(zan_pattern_search(&at, "", "a*", 0, nullptr, nullptr, nullptr, false), 0);
    EXPECT_EQ(zan_pattern_search(&at, "a", "(", 0, nullptr, nullptr, nullptr, false),
              ZAN_PATTERN_SYNTAX);

    // Drains the groups kept by the last search; each entry holds group, start and length, unlike
    // record's inclusive end.
    auto collected = [] {
        std::vector<Group> list;
        int g, s, l;
        while (zan_pattern_group_next(&g, &s, &l)) list.push_back({g, s, l});
        return list;
    };
    // A leading "%" asks for every match: the call returns the first one's length and start, and
    // with no braces each match is kept as group 0.
    EXPECT_EQ(zan_pattern_search(&at, "abca", "%a", 0, nullptr, nullptr, nullptr, false), 1);
    EXPECT_EQ(at, 0);
    EXPECT_EQ(collected(), (std::vector<Group>{{0, 0, 1}, {0, 3, 1}}));
    // Adjacent matches are all found.
    EXPECT_EQ(zan_pattern_search(&at, "aab", "%a", 0, nullptr, nullptr, nullptr, false), 1);
    EXPECT_EQ(collected(), (std::vector<Group>{{0, 0, 1}, {0, 1, 1}}));
    // A prefix at the end of the text ends the scan instead of looping.
    EXPECT_EQ(zan_pattern_search(&at, "xab", "%abc", 0, nullptr, nullptr, nullptr, false), P);
    EXPECT_EQ(at, 1);
    // Reported groups of the match, through the collecting callback.
    EXPECT_EQ(zan_pattern_search(&at, "x12-34", "{/d+}-{/d+}", 0, zan_pattern_group_collect,
                                 nullptr, nullptr, false),
              5);
    EXPECT_EQ(at, 1);
    // With zan_pattern_group_collect as the callback, the brace groups are kept instead: "12" at 1
    // and "34" at 4, each two long.
    EXPECT_EQ(collected(), (std::vector<Group>{{0, 1, 2}, {1, 4, 2}}));
    // Once the list is empty the call returns 0, even with null pointers.
    EXPECT_EQ(zan_pattern_group_next(nullptr, nullptr, nullptr), 0);
}

// A search from a group callback compiles its own machine and leaves the outer one intact.
void nested(int, int, int, const char *, void *user) {
    int at;
    *static_cast<int *>(user) =
        zan_pattern_search(&at, "zzq", "q", 0, nullptr, nullptr, nullptr, false);
}

TEST(ZanPattern, NestedSearch) {
    int inner = 0, at = 0;
    EXPECT_EQ(zan_pattern_search(&at, "ab", "{a}b", 0, nested, &inner, nullptr, false), 2);
    // The inner search ran from the callback and found "q", one character long.
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(zan_pattern_search(&at, "ab", "{a}b", 0, nullptr, nullptr, nullptr, false), 2);
}

TEST(ZanPattern, SpecialCharacterReplaced) {
    // With index 9 set to a backslash, the pattern below compiles with backslash escapes; the
    // compiled machine keeps that reading after the index is set back to '/'.
    ASSERT_EQ(zan_pattern_special_set(9, '\\'), 1);
    Machine m("\\d\\.");
    zan_pattern_special_set(9, '/');
    ASSERT_EQ(m.rc, 0);
    EXPECT_EQ(zan_pattern_match("5.", m.m, 0, nullptr, nullptr, nullptr, false), 2);
    EXPECT_EQ(zan_pattern_special_set(17, 'x'), 0);
    EXPECT_EQ(zan_pattern_special_set(-1, 'x'), 0);
}

// Limits: deep nesting is refused, long patterns and texts need no deep recursion, and long
// optional runs take linear time in both matchers.
TEST(ZanPattern, Limits) {
    ZanPatternMachine *m = nullptr;
    EXPECT_EQ(
        zan_pattern_compile((std::string(5000, '(') + "a" + std::string(5000, ')')).c_str(), &m),
        ZAN_PATTERN_SYNTAX);
    EXPECT_EQ(zan_pattern_compile((std::string(3000, '~') + "a").c_str(), &m), ZAN_PATTERN_SYNTAX);

    // A literal pattern of 20000 characters matches the same text in full.
    std::string text(20000, 'a');
    Machine longseq(text);
    ASSERT_EQ(longseq.rc, 0);
    EXPECT_EQ(zan_pattern_match(text.c_str(), longseq.m, 0, nullptr, nullptr, nullptr, false),
              20000);

    std::string optional;
    for (int i = 0; i < 300; i++) optional += "a?";
    // 300 optional terms then 300 fixed 'a's: on 300 characters every optional term has to stay
    // empty.
    Machine inc(optional + std::string(300, 'a'));
    Machine back("{" + optional + "}" + std::string(300, 'a'));
    std::string t(300, 'a');
    EXPECT_EQ(zan_pattern_match(t.c_str(), inc.m, 0, nullptr, nullptr, nullptr, false), 300);
    std::vector<Group> got;
    EXPECT_EQ(zan_pattern_match(t.c_str(), back.m, 0, record, &got, nullptr, false), 300);
    EXPECT_TRUE(got.empty());

    // Nested stars over 5000 'a's with no 'b' must return N, and with the 'b' must take all 5001
    // characters.
    Machine star("{(a*)*}b");
    std::string as(5000, 'a');
    EXPECT_EQ(zan_pattern_match(as.c_str(), star.m, 0, nullptr, nullptr, nullptr, false), N);
    EXPECT_EQ(zan_pattern_match((as + "b").c_str(), star.m, 0, nullptr, nullptr, nullptr, false),
              5001);
}

TEST(ZanPattern, StartPosition) {
    Machine m("/d+");
    // From index 2 "12" gives 2; a start past the end of the four-character text, or below zero,
    // gives N.
    EXPECT_EQ(zan_pattern_match("ab12", m.m, 2, nullptr, nullptr, nullptr, false), 2);
    EXPECT_EQ(zan_pattern_match("ab12", m.m, 5, nullptr, nullptr, nullptr, false), N);
    EXPECT_EQ(zan_pattern_match("ab12", m.m, -1, nullptr, nullptr, nullptr, false), N);
}

} // namespace
