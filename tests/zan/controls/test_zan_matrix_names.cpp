// The numbers in the matrix's attribute names and values, native: they come from callers, so
// every text either reads as in-range numbers or not at all.
#include "zan/controls/zan_matrix_names.h"

#include <gtest/gtest.h>

#include <climits>

// Each case gives the name, the prefix it must start with exactly and the form for the rest; read
// says whether the scan succeeds, and a and b are then the numbers expected, with b unused where
// the form reads one number.
TEST(ZanMatrixNames, FormsAndNumbers) {
    struct Case {
        const char *name, *prefix, *form;
        bool read;
        int a, b;
    };
    // Numbers beyond the int range are refused rather than wrapped, and so are a leading space or
    // a sign with no digits; a '*' in the form must appear as that character in the name.
    const Case cases[] = {
        {"2:3", "", "%d:%d", true, 2, 3},
        {"0:0", "", "%d:%d", true, 0, 0},
        {"-1:+4", "", "%d:%d", true, -1, 4},
        {"2:3junk", "", "%d:%d", true, 2, 3}, // what follows does not matter, as with sscanf
        {"2147483647:-2147483648", "", "%d:%d", true, INT_MAX, INT_MIN},
        {"2147483648:1", "", "%d:%d", false, 0, 0},
        {"1:99999999999999999999", "", "%d:%d", false, 0, 0},
        {"2", "", "%d:%d", false, 0, 0},
        {"2:", "", "%d:%d", false, 0, 0},
        {":3", "", "%d:%d", false, 0, 0},
        {" 2:3", "", "%d:%d", false, 0, 0},
        {"-:3", "", "%d:%d", false, 0, 0},
        {"WIDTH12", "WIDTH", "%d", true, 12, 0},
        {"WIDTHDEF", "WIDTH", "%d", false, 0, 0},
        {"width1", "WIDTH", "%d", false, 0, 0}, // names are compared exactly
        {"WIDTH", "WIDTH", "%d", false, 0, 0},
        {"BGCOLOR*:7", "BGCOLOR", "*:%d", true, 7, 0},
        {"BGCOLOR7:*", "BGCOLOR", "%d:*", true, 7, 0},
        {"BGCOLOR7:*", "BGCOLOR", "*:%d", false, 0, 0},
        {"BGCOLOR7:8", "BGCOLOR", "%d:*", false, 0, 0},
        {"BGCOLOR*:", "BGCOLOR", "*:%d", false, 0, 0},
        {"FONT1:2", "BGCOLOR", "%d:%d", false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int a = 0, b = 0;
        EXPECT_EQ(zan_matrix_name_scan(c.name, c.prefix, c.form, &a, &b), c.read);
        if (!c.read) continue;
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
    }
    // n starts at 5 so that the check after the failing reads shows they leave the output
    // unchanged.
    int n = 5;
    // A null name fails, and null is passed for the second pointer where the form reads only one
    // number.
    EXPECT_FALSE(zan_matrix_name_scan(nullptr, "", "%d", &n, nullptr));
    EXPECT_FALSE(zan_matrix_int_read(nullptr, &n));
    EXPECT_FALSE(zan_matrix_int_read("", &n));
    EXPECT_FALSE(zan_matrix_int_read("+", &n));
    EXPECT_EQ(n, 5);
    EXPECT_TRUE(zan_matrix_int_read("-7x", &n));
    EXPECT_EQ(n, -7);
}
