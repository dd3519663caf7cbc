// The Windows file stream passes the file stream tests, and is module 0 of a program
// linked with it.
#include "tests/support/wine_gtest.h"

#include <typeinfo>

#include "tests/vy/stream_file_cases.h"

INSTANTIATE_TEST_SUITE_P(Windows, VyFileStreamTest, testing::Values(VY_STREAM_WIN));
INSTANTIATE_TEST_SUITE_P(Stdio, VyFileStreamTest, testing::Values(VY_STREAM_STDIO));

TEST(VyWinStream, IsTheDefaultModule) {
    VyByteStream *made = vy_win_stream_make();
    VyByteStream *stdio = vy_stdio_stream_make();
    EXPECT_NE(typeid(*made), typeid(*stdio));
    VyStreamHandle *h = vy_stream_create("vy_stream_default.bin");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(typeid(*vy_stream_object(h)), typeid(*made));
    vy_stream_close(h);
    std::remove("vy_stream_default.bin");
    delete made;
    delete stdio;
}
