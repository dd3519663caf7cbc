// A fresh state per test, whose error reports are collected instead of printed.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "kel/kel.h"
#include "kel/kel_call.h"

class KelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        state = kel_state_open(stack_slots);
        ASSERT_NE(state, nullptr);
        reports().clear();
        kel_native_push(state, report_collect, 0);
        kel_global_set(state, "_ERRORMESSAGE");
    }
    void TearDown() override { kel_state_close(state); }

    // The messages reported since the test began.
    static std::vector<std::string> &reports() {
        static std::vector<std::string> messages;
        return messages;
    }

    // Runs body as a protected run of the runtime and answers its status.
    int guarded(const std::function<void()> &body) {
        return kel_guarded_run(
            state, [](KelState *, void *data) { (*static_cast<std::function<void()> *>(data))(); },
            const_cast<std::function<void()> *>(&body));
    }

    std::string last_report() const { return reports().empty() ? "" : reports().back(); }

    // The processor time body takes, for the bounds on what a compile may cost.
    static double cpu_seconds(const std::function<void()> &body) {
        std::clock_t start = std::clock();
        body();
        return double(std::clock() - start) / CLOCKS_PER_SEC;
    }

    KelState *state = nullptr;
    int stack_slots = 0; // the size asked when the state opens; 0 for the default

  private:
    static int report_collect(KelState *s) {
        const char *message = kel_string_get(s, 1);
        reports().push_back(message ? message : "(none)");
        return 0;
    }
};
