// KRN kernel files: the exact text written, round trips of int and float kernels, the token
// rules of the reader and the open, read and write-check results.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/vy/formats/format_test.h"

namespace {

// Each value takes four bytes. Integer kernels take the value cast to int32_t, which drops any
// fraction, and float kernels take the float's bytes unchanged.
Image kernel(int width, int height, VyDataType type, std::vector<float> values) {
    Image image = image_make(width, height, VY_GRAY | VY_TOPDOWN, type);
    for (size_t i = 0; i < values.size(); ++i) {
        if (type == VY_INT) {
            int32_t v = int32_t(values[i]);
            std::memcpy(&image.data[4 * i], &v, 4);
        } else {
            std::memcpy(&image.data[4 * i], &values[i], 4);
        }
    }
    return image;
}

TEST(VyKrn, WritesTheTextAndReadsItBack) {
    std::string path = temp_path("int.krn");
    ASSERT_EQ(image_save(path, "KRN", kernel(2, 1, VY_INT, {3, -4})), VY_ERR_NONE);
    Bytes bytes = file_get(path);
    // The magic is followed by the description line (empty here), the width, the height and a flag
    // of 0 for integers. Each value is followed by a space and each row ends with a line feed.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "VYKERNEL\n\n2\n1\n0\n3 -4 \n");

    Reader reader(path);
    Image image;
    ASSERT_EQ(reader.read(0, &image), VY_ERR_NONE);
    EXPECT_EQ(image.mode, VY_GRAY | VY_TOPDOWN);
    EXPECT_EQ(image.type, VY_INT);
    EXPECT_EQ(image.data, kernel(2, 1, VY_INT, {3, -4}).data);
    // An empty description line gives no Description attribute at all.
    EXPECT_FALSE(reader.has("Description"));
    EXPECT_EQ(reader.compression(), "NONE");
}

TEST(VyKrn, FloatsHaveSixDecimalsAndTheDescriptionItsFirstLine) {
    std::string path = temp_path("float.krn");
    {
        Writer writer(path, "KRN");
        // Only the first line of the description is written, and the carriage return before its
        // line feed is dropped.
        writer.text("Description", "smooth\r\nsecond line");
        ASSERT_EQ(writer.write(kernel(3, 2, VY_FLOAT, {0.5f, -1.25f, 2, 0, 1, -0.125f})), 0);
    }
    Bytes bytes = file_get(path);
    // The flag is 1 for reals, and each value is printed with six decimals.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "VYKERNEL\nsmooth\n3\n2\n1\n0.500000 -1.250000 2.000000 \n"
              "0.000000 1.000000 -0.125000 \n");
    Reader reader(path);
    Image image;
    ASSERT_EQ(reader.read(0, &image), VY_ERR_NONE);
    EXPECT_EQ(image.type, VY_FLOAT);
    EXPECT_EQ(image.data, kernel(3, 2, VY_FLOAT, {0.5f, -1.25f, 2, 0, 1, -0.125f}).data);
    EXPECT_EQ(reader.text("Description"), "smooth");
    // The count is the six letters of "smooth" plus a terminating zero.
    EXPECT_EQ(reader.attr_count("Description"), 7);
}

TEST(VyKrn, OpenResults) {
    struct Case {
        const char *text;
        VyError error;
    };
    const Case cases[] = {
        {"VYKERNEL and more\n\n1 1 0 5\n", VY_ERR_NONE},
        {"VYKERNEX\n\n1 1 0 5\n", VY_ERR_FORMAT},
        {"WYKERNEL\n\n1 1 0 5\n", VY_ERR_FORMAT},
        {"VYKERN", VY_ERR_ACCESS},
    };
    for (const Case &c : cases) {
        std::string path = temp_path("open.krn");
        file_put(path, std::string(c.text));
        Reader reader(path);
        EXPECT_EQ(reader.error, c.error) << c.text;
    }
}

TEST(VyKrn, TokensAndTheirFailures) {
    struct Case {
        const char *text;
        VyError error;
        VyDataType type;
        std::vector<float> values;
    };
    const Case cases[] = {
        // Any flag but 0 means reals; a lone '-' is 0; a '-' after digits ends the number;
        // carriage returns in the description are dropped.
        {"VYKERNEL\r\n\r\n2 1 7\n1.5 -.25\n", VY_ERR_NONE, VY_FLOAT, {1.5f, -0.25f}},
        {"VYKERNEL\n\n3 1 0\n- 12-5 x-7,\n", VY_ERR_NONE, VY_INT, {0, 12, -7}},
        // Ten digits are the longest integer, sixteen characters the longest real.
        {"VYKERNEL\n\n1 1 0\n1000000000\n", VY_ERR_NONE, VY_INT, {1000000000}},
        {"VYKERNEL\n\n1 1 0\n-12345678\n", VY_ERR_NONE, VY_INT, {-12345678}},
        {"VYKERNEL\n\n1 1 0\n12345678901\n", VY_ERR_ACCESS, VY_INT, {}},
        // Ten digits past the 32-bit range are no integer either.
        {"VYKERNEL\n\n1 1 0\n9999999999\n", VY_ERR_ACCESS, VY_INT, {}},
        {"VYKERNEL\n\n1 1 1\n1234567890.12345\n", VY_ERR_NONE, VY_FLOAT, {1234567890.12345f}},
        {"VYKERNEL\n\n1 1 1\n1234567890.123456\n", VY_ERR_ACCESS, VY_FLOAT, {}},
        // The last value needs a character after it.
        {"VYKERNEL\n\n2 1 0\n1 2", VY_ERR_ACCESS, VY_INT, {}},
        {"VYKERNEL\n\n2 1 0\n1 ", VY_ERR_ACCESS, VY_INT, {}},
    };
    for (const Case &c : cases) {
        std::string path = temp_path("tokens.krn");
        file_put(path, std::string(c.text));
        Reader reader(path);
        // Every one of these texts passes the open, so each failure comes from reading the values.
        ASSERT_EQ(reader.error, VY_ERR_NONE) << c.text;
        Image image;
        EXPECT_EQ(reader.read(0, &image), c.error) << c.text;
        // No case here has description text, including the one whose line is a lone carriage
        // return.
        EXPECT_FALSE(reader.has("Description"));
        // A nonzero error ends the case before the image is compared.
        if (c.error) continue;
        EXPECT_EQ(image.type, c.type) << c.text;
        EXPECT_EQ(image.data, kernel(int(c.values.size()), 1, c.type, c.values).data) << c.text;
    }
}

TEST(VyKrn, HeaderFailures) {
    const char *const texts[] = {
        "VYKERNEL",                // no line feed after the magic
        "VYKERNEL\nno line feed",  // the description never ends
        "VYKERNEL\n\n2 1",         // the flag is missing
        "VYKERNEL\n\n99999999999", // an 11-digit width
    };
    for (const char *text : texts) {
        std::string path = temp_path("header.krn");
        file_put(path, std::string(text));
        Reader reader(path);
        Image image;
        // Each of these header faults is an access error.
        EXPECT_EQ(reader.read(0, &image), VY_ERR_ACCESS) << text;
    }
}

TEST(VyKrn, ALongDescriptionIsCut) {
    std::string path = temp_path("long.krn");
    file_put(path, "VYKERNEL\n" + std::string(2000, 'd') + "\n1 1 0\n9\n");
    Reader reader(path);
    Image image;
    ASSERT_EQ(reader.read(0, &image), VY_ERR_NONE);
    // The 2000-character line is kept to its first 511 characters. The rest of it is skipped, so
    // the size line after it still parses.
    EXPECT_EQ(reader.text("Description"), std::string(511, 'd'));
}

TEST(VyKrn, WriteChecks) {
    // Only single-channel integer or float images can be written. Byte samples and RGB are
    // refused, and so is any compression but none.
    expect_write_checks("KRN", {
                                   {nullptr, VY_GRAY, VY_BYTE, VY_ERR_DATA},
                                   {nullptr, VY_RGB, VY_INT, VY_ERR_DATA},
                                   {"RLE", VY_GRAY, VY_FLOAT, VY_ERR_COMPRESSION},
                                   {"", VY_GRAY, VY_INT, VY_ERR_NONE},
                                   {"NONE", VY_GRAY | VY_TOPDOWN, VY_FLOAT, VY_ERR_NONE},
                               });
}

} // namespace
