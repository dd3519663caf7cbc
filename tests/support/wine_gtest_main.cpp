// Entry of every Win32 test program.
#include "tests/support/wine_gtest.h"
#include "tests/support/gtest_status.h"

#include <cstdio>

int main(int argc, char **argv) {
    // ctest reads the output through a pipe: keep both streams unbuffered so a crash
    // under Wine still shows what ran before it.
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stderr, nullptr, _IONBF, 0);
    testing::InitGoogleTest(&argc, argv);
    wine_exit_now(gtest_status(RUN_ALL_TESTS()));
}
