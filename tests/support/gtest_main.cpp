// Entry of every native test program.
#include "tests/support/gtest_status.h"

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    return gtest_status(RUN_ALL_TESTS());
}
