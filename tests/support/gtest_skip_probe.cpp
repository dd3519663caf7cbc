// A test program with a test that skips itself, for the check of its exit status beside it
// (tests/support/CMakeLists.txt); SKIP_PROBE_FAIL makes its other test fail.
#include <gtest/gtest.h>

#include <cstdlib>

TEST(SkipProbe, SkipsItself) {
    GTEST_SKIP() << "as a test without its peer does";
}

TEST(SkipProbe, FailsWhenAsked) {
    EXPECT_EQ(std::getenv("SKIP_PROBE_FAIL"), nullptr);
}
