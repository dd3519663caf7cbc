// The exit status of a GoogleTest program, for ctest: a run in which a test skipped itself and
// none failed ends with gtest_skipped_status, which ctest reports as skipped (SKIP_RETURN_CODE,
// set in cmake/stelvo.cmake), not as passed.
#pragma once

#include <gtest/gtest.h>

constexpr int gtest_skipped_status = 77;

inline int gtest_status(int result) {
    if (result == 0 && testing::UnitTest::GetInstance()->skipped_test_count() > 0)
        return gtest_skipped_status;
    return result;
}
