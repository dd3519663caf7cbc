// A test program ends with its tests' status even when its host side would leave slowly, as
// the libraries' teardown does on a loaded machine: Wine kills a process that is slow to leave.
#include "tests/support/wine_gtest.h"

#include <chrono>
#include <thread>

namespace {

// Stands for a slow teardown: longer than Wine waits for an ended process.
struct SlowTeardown {
    ~SlowTeardown() { std::this_thread::sleep_for(std::chrono::seconds(3)); }
} slow_teardown;

TEST(WineExit, StatusSurvivesASlowTeardown) {
    SUCCEED();
}

} // namespace
