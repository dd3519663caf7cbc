// Timers: ticks reach ACTION_CB, -3 ends the loop, 32 slots, and freeing stops a running timer.
#include "tests/zan/win/zan_win_fixture.h"

#include "zan/win/zan_win_timer.h"

// Shared by zan_test_tick and the tests; each test that registers the callback resets both before
// a timer runs.
static int zan_test_ticks, zan_test_close_at;

// Counts every tick and answers ZAN_CB_CLOSE on the one whose count equals zan_test_close_at; with
// -1 that never happens, so the callback only counts.
static int zan_test_tick(ZanElement *) {
    return ++zan_test_ticks == zan_test_close_at ? ZAN_CB_CLOSE : ZAN_CB_DEFAULT;
}

// RUN is set last, after TIME. The cases below show that a timer without a period does not start.
static ZanElement *zan_test_timer(const char *time, const char *run) {
    ZanElement *timer = zan_timer_new();
    zan_attr_set(timer, "ACTION_CB", "zan-test-tick");
    zan_attr_set(timer, "TIME", time);
    zan_attr_set(timer, "RUN", run);
    return timer;
}

TEST_F(ZanWinTest, TimerTicksUntilItsCallbackEndsTheLoop) {
    // The callback is converted through a plain function-pointer type, because its signature
    // differs from ZanCallback.
    zan_function_set("zan-test-tick",
                     reinterpret_cast<ZanCallback>(reinterpret_cast<void (*)()>(zan_test_tick)));
    zan_global_set("LOCKLOOP", "YES");
    zan_test_ticks = 0;
    zan_test_close_at = 3;
    ZanElement *timer = zan_test_timer("30", "YES");
    // The first running timer takes slot 0 as its command_id.
    EXPECT_EQ(timer->command_id, 0);
    DWORD start = GetTickCount();
    zan_loop_run();
    EXPECT_EQ(zan_test_ticks, 3);
    // The third tick cannot come before two full 30 ms periods, so at least 60 ms have passed.
    EXPECT_GE(GetTickCount() - start, 60u);
    zan_attr_set(timer, "RUN", "NO");
    // Stopping gives the slot back and marks the timer with -1.
    EXPECT_EQ(timer->command_id, -1);
    zan_global_set("LOCKLOOP", nullptr);
    zan_element_destroy(timer);
}

TEST_F(ZanWinTest, TimerStartsOnlyWithExactYesAndAPeriod) {
    struct Case {
        const char *time, *run;
    } cases[] = {{"50", "yes"}, {"0", "YES"}, {nullptr, "YES"}, {"50", "ON"}};
    for (const Case &c : cases) {
        ZanElement *timer = zan_test_timer(c.time, c.run);
        EXPECT_EQ(timer->command_id, -1) << (c.time ? c.time : "unset") << " " << c.run;
        zan_element_destroy(timer);
    }
}

TEST_F(ZanWinTest, TheThirtyThirdTimerDoesNotStart) {
    std::vector<ZanElement *> timers;
    for (int i = 0; i < ZAN_TIMER_MAX; i++) timers.push_back(zan_test_timer("1000", "YES"));
    // Slots are handed out in creation order, 0 to ZAN_TIMER_MAX - 1.
    for (int i = 0; i < ZAN_TIMER_MAX; i++) EXPECT_EQ(timers[i]->command_id, i);
    ZanElement *extra = zan_test_timer("1000", "YES");
    EXPECT_EQ(extra->command_id, -1);
    // A freed slot is taken again from the lowest.
    zan_attr_set(timers[5], "RUN", nullptr);
    zan_attr_set(extra, "RUN", "YES");
    EXPECT_EQ(extra->command_id, 5);
    for (ZanElement *timer : timers) zan_element_destroy(timer);
    zan_element_destroy(extra);
}

TEST_F(ZanWinTest, DestroyedRunningTimerNeverTicksAgain) {
    zan_function_set("zan-test-tick",
                     reinterpret_cast<ZanCallback>(reinterpret_cast<void (*)()>(zan_test_tick)));
    zan_test_ticks = 0;
    zan_test_close_at = -1;
    ZanElement *timer = zan_test_timer("10", "YES");
    ASSERT_EQ(timer->command_id, 0);
    zan_element_destroy(timer);
    // The slot is free again: a new timer takes slot 0, and the old system timer is gone.
    ZanElement *next = zan_timer_new();
    zan_attr_set(next, "TIME", "1000");
    zan_attr_set(next, "RUN", "YES");
    EXPECT_EQ(next->command_id, 0);
    zan_attr_set(next, "RUN", "NO");
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 80) zan_test_pump();
    EXPECT_EQ(zan_test_ticks, 0);
    zan_element_destroy(next);
}
