// A test fixture that opens the toolkit core over the driver double.
#pragma once

#include "tests/zan/zan_driver_double.h"
#include "zan/zan.h"

#include <gtest/gtest.h>

class ZanCoreTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(zan_double_core_open(), 0); }
    void TearDown() override { zan_double_core_close(); }
};
