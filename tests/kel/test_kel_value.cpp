// Value operations: conversions, string order, concatenation runs.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "kel/kel_memory.h"
#include "kel/kel_state.h"
#include "kel/kel_string.h"
#include "kel/kel_value.h"
#include "tests/kel/kel_fixture.h"

// Decimal text with optional sign, exponent and surrounding whitespace converts; hex, "inf",
// "nan", a bare dot or exponent, and trailing text do not.
TEST(KelTextToNumber, Cases) {
    struct {
        const char *text;
        bool converts;
        double number;
    } cases[] = {
        {"10", true, 10},    {" 10 ", true, 10}, {"\t-2.5e3\n", true, -2500},
        {".5", true, 0.5},   {"5.", true, 5},    {"+7", true, 7},
        {"1E+2", true, 100}, {"", false, 0},     {"  ", false, 0},
        {"10a", false, 0},   {"1e", false, 0},   {"0x10", false, 0},
        {"inf", false, 0},   {"nan", false, 0},  {"-infinity", false, 0},
        {".", false, 0},     {"1 2", false, 0},  {"e5", false, 0},
    };
    for (auto c : cases) {
        double out = -99;
        EXPECT_EQ(kel_text_to_number(c.text, &out), c.converts) << c.text;
        // On failure out keeps its -99, so a refused text never writes a value.
        EXPECT_EQ(out, c.converts ? c.number : -99) << c.text;
    }
}

// Byte for byte the text of "%.16g": edge cases, then integers, powers of ten, and seeded
// random bit patterns over the whole range.
TEST(KelNumberText, MatchesTheFormat) {
    // Signed zeros, the smallest subnormal, the smallest normal, the largest finite value,
    // infinities and NaNs of either sign, and values that fall halfway in the seventeenth digit.
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.1, 1.0 / 3, 2.0 / 3, 1e15, 1e16, 1e17,
                                  9999999999999998.0, 9007199254740993.0, 123456789012345678.0,
                                  0.0001, 0.00001, 1e-5, 123e-7, 5e-324, 2.2250738585072014e-308,
                                  1.7976931348623157e308, HUGE_VAL, -HUGE_VAL, NAN, -NAN,
                                  0.30000000000000004, 100, 1e100, 4.35, 0.5, 9.5, 0.05};
    for (int i = -1000000; i <= 1000000; ++i) values.push_back(i);
    for (int e = -330; e <= 310; ++e) {
        double p = pow(10.0, e);
        // Each power of ten, its neighbours one step toward zero and toward infinity, and its
        // multiples by 5 and 9.5.
        for (double v : {p, nextafter(p, 0.0), nextafter(p, HUGE_VAL), 5 * p, 9.5 * p}) {
            values.push_back(v);
        }
    }
    // A fixed seed repeats the same values on every run. Raw bit patterns reach subnormals,
    // infinities and NaNs; the second value has at most three decimals.
    std::mt19937_64 random(32);
    for (int i = 0; i < 1000000; ++i) {
        uint64_t bits = random();
        double v;
        memcpy(&v, &bits, sizeof v);
        values.push_back(v);
        values.push_back(static_cast<double>(random() % 100000000) / 1000);
    }
    for (double v : values) {
        char expected[64], got[KEL_NUMBER_TEXT_SIZE];
        snprintf(expected, sizeof expected, "%.16g", v);
        size_t length = kel_number_text(v, got);
        // ASSERT stops at the first mismatch instead of reporting a flood of millions.
        ASSERT_EQ(std::string(got, length), expected) << "bits of " << expected;
    }
}

TEST_F(KelTest, SlotConversions) {
    KelValue v;
    v.type = KEL_TYPE_STRING;
    v.string = kel_string_intern_c(state, "12");
    // Conversion answers 0 when it changed the value, 1 when it was already of the wanted type and
    // 2 when it cannot convert, as the calls here show.
    EXPECT_EQ(kel_value_numeric_convert(&v), 0);
    EXPECT_EQ(v.type, KEL_TYPE_NUMBER);
    EXPECT_EQ(kel_value_numeric_convert(&v), 1);
    EXPECT_EQ(kel_value_text_convert(state, &v), 0);
    EXPECT_STREQ(kel_string_text(v.string), "12");
    EXPECT_EQ(kel_value_text_convert(state, &v), 1);
    // v is a string again after the text conversion; "x" has no numeric reading.
    v.string = kel_string_intern_c(state, "x");
    EXPECT_EQ(kel_value_numeric_convert(&v), 2);
}

// Order covers the full length, zero bytes included; a string sorts before any longer string it
// begins.
TEST_F(KelTest, TextOrder) {
    struct {
        std::string a, b;
        int sign;
    } cases[] = {
        {"a", "b", -1},
        {"b", "a", 1},
        {"abc", "abc", 0},
        {"ab", "abc", -1},
        {"", "", 0},
        {"", "a", -1},
        {std::string("a\0b", 3), std::string("a\0c", 3), -1},
        {std::string("a\0c", 3), std::string("a\0b", 3), 1},
        {"a", std::string("a\0", 2), -1},
        {std::string("a\0", 2), "a", 1},
        {std::string("a\0", 2), std::string("a\0", 2), 0},
    };
    for (auto &c : cases) {
        int order = kel_text_order(kel_string_intern(state, c.a.data(), c.a.size()),
                                   kel_string_intern(state, c.b.data(), c.b.size()));
        // Only the sign of the order is checked, mapped to -1, 0 or 1.
        EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.a << " / " << c.b;
    }
}

TEST_F(KelTest, NumberOrder) {
    kel_number_push(state, 1);
    kel_number_push(state, 2);
    kel_number_push(state, NAN);
    EXPECT_TRUE(kel_less_test(state, 1, 2));
    EXPECT_FALSE(kel_less_test(state, 2, 1));
    // NaN is neither less nor greater than 1.
    EXPECT_FALSE(kel_less_test(state, 1, 3));
    EXPECT_FALSE(kel_less_test(state, 3, 1));
    kel_string_push(state, "10");
    kel_string_push(state, "9");
    // "10" sorts before "9" because '1' is below '9', though 10 > 9 as numbers.
    EXPECT_TRUE(kel_less_test(state, 4, 5)); // as texts
}

TEST_F(KelTest, JoiningWithAnEmptyTextCopiesNothing) {
    kel_string_push(state, "first");
    const char *first = kel_string_get(state, -1);
    kel_string_push(state, "");
    kel_values_join(state, 2);
    // The same pointer: with an empty part no new string is made.
    EXPECT_EQ(kel_string_get(state, -1), first);
    kel_number_push(state, 0.1);
    kel_string_push(state, "");
    kel_values_join(state, 2);
    // With an empty string the number is still turned into text.
    EXPECT_STREQ(kel_string_get(state, -1), "0.1");
}

TEST_F(KelTest, JoiningARunCopiesEachByteOnce) {
    const char *parts[] = {"a", "bb", "ccc", "dddd", "eeeee"};
    for (const char *p : parts) kel_string_push(state, p);
    kel_values_join(state, 5);
    EXPECT_STREQ(kel_string_get(state, -1), "abbcccddddeeeee");
    // One run: the scratch buffer holds exactly the result.
    EXPECT_EQ(state->buffer_size, 15u);
    EXPECT_EQ(kel_top_get(state), 1);
}

TEST_F(KelTest, LongJoinsAreInternedLikeShortOnes) {
    std::string a(400, 'a'), b(300, 'b');
    kel_string_push(state, (a + b).c_str());
    const char *whole = kel_string_get(state, -1);
    kel_string_push(state, a.c_str());
    kel_string_push(state, b.c_str());
    kel_values_join(state, 2);
    // The text exists already: the same string, and the buffer kept short.
    EXPECT_EQ(kel_string_get(state, -1), whole);
    // After a 700-byte join the scratch buffer is shrunk back to at most KEL_BUFFER_KEEP.
    EXPECT_LE(state->buffer_size, KEL_BUFFER_KEEP);
    kel_string_push(state, b.c_str());
    kel_number_push(state, 7);
    kel_string_push(state, a.c_str());
    kel_values_join(state, 3);
    EXPECT_EQ(kel_string_get(state, -1), b + "7" + a);
    // 300 + 1 + 400 = 701 bytes.
    EXPECT_EQ(kel_string_length_get(state, -1), 701u);
}

TEST_F(KelTest, JoiningStopsAtAValueThatIsNoText) {
    kel_table_new(state);
    kel_string_push(state, "a");
    kel_number_push(state, 1);
    kel_string_push(state, "b");
    // The run takes "a", 1, "b" and the table is then joined to the result.
    EXPECT_EQ(guarded([&] { kel_values_join(state, 4); }), KEL_STATUS_RUNTIME);
    EXPECT_EQ(last_report(), "attempt to concat a table value");
    kel_top_set(state, 0);
    kel_string_push(state, "x");
    kel_string_push(state, "a");
    kel_number_push(state, 1);
    kel_string_push(state, "b");
    // Joining 3 takes only the top three values and leaves "x" untouched below them.
    kel_values_join(state, 3);
    EXPECT_EQ(kel_top_get(state), 2);
    EXPECT_STREQ(kel_string_get(state, -1), "a1b");
    EXPECT_STREQ(kel_string_get(state, -2), "x");
}
