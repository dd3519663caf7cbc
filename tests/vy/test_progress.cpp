// Progress counters: inert without a callback, the notice sequence, sharing and abort.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vy/vy_progress.h"

namespace {

// Drives the vy_progress counters through a recording callback and checks what it receives. record
// stores each notice as a Call in the shared calls vector and answers 1, or 0 on the call whose
// index equals abort_at_call. This lets tests check both the notice sequence and how an abort
// answer comes back through vy_progress_step. The fixture resets both globals and installs record
// before each test, then removes the callback afterwards. Expected results compare whole Call
// vectors, so the text field turns a null message into a printable marker.
struct Call {
    int id, user;
    std::string text; // "<null>" for a null text
    int progress;
    bool operator==(const Call &o) const {
        return id == o.id && user == o.user && text == o.text && progress == o.progress;
    }
};

std::vector<Call> calls;
// The default -1 matches no call index, so every call answers 1.
int abort_at_call = -1; // answer 0 to that call (counted from 0)

int record(int id, int user, const char *text, int progress) {
    calls.push_back({id, user, text ? text : "<null>", progress});
    // After the push, the new call's index is size minus one, so with abort_at_call 2 the third
    // notice is the one answered with 0.
    return int(calls.size()) - 1 == abort_at_call ? 0 : 1;
}

class VyProgressTest : public testing::Test {
  protected:
    void SetUp() override {
        calls.clear();
        abort_at_call = -1;
        vy_progress_callback_set(0, record);
    }
    void TearDown() override { vy_progress_callback_set(0, nullptr); }
};

TEST(VyProgressInert, WithoutCallback) {
    vy_progress_callback_set(0, nullptr);
    // With no callback, begin hands out no counter, and step answers 1 (carry on) whether given a
    // real id or -1.
    EXPECT_EQ(vy_progress_begin("t"), -1);
    vy_progress_total(0, 4, "m");
    EXPECT_EQ(vy_progress_step(0), 1);
    EXPECT_EQ(vy_progress_step(-1), 1);
    vy_progress_end(0);
}

TEST_F(VyProgressTest, NoticeSequence) {
    vy_progress_callback_set(7, record);
    int id = vy_progress_begin("t");
    ASSERT_EQ(id, 0);
    vy_progress_total(id, 4, "m");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(vy_progress_step(id), 1);
    vy_progress_end(id);
    // begin sends the title with -1 and total sends nothing itself. The first step carries the
    // message with 250 per mille, and later steps send a null text at 500, 750 and 1000. end sends
    // 1001.
    const std::vector<Call> expected = {{0, 7, "t", -1},        {0, 7, "m", 250},
                                        {0, 7, "<null>", 500},  {0, 7, "<null>", 750},
                                        {0, 7, "<null>", 1000}, {0, 7, "<null>", 1001}};
    EXPECT_EQ(calls, expected);
    // 0 keeps the user value.
    vy_progress_callback_set(0, record);
    calls.clear();
    // A begin and end pair is enough to produce notices; their user field still shows the earlier
    // 7.
    vy_progress_end(vy_progress_begin("again"));
    EXPECT_EQ(calls[0].user, 7);
}

TEST_F(VyProgressTest, ThirdsAndMessageAgainAfterTheTotal) {
    int id = vy_progress_begin("t");
    vy_progress_total(id, 3, "m");
    // Four steps on a total of 3 give 333, 666 and 1000, then the fourth step starts the count
    // again, reporting 333 and resending the message.
    for (int i = 0; i < 4; ++i) vy_progress_step(id);
    vy_progress_end(id);
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[1].progress, 333);
    EXPECT_EQ(calls[2].progress, 666);
    EXPECT_EQ(calls[3].progress, 1000);
    EXPECT_EQ(calls[4].text, "m"); // current went back to 0
    EXPECT_EQ(calls[4].progress, 333);
}

TEST_F(VyProgressTest, AbortAnswerIsPassedOn) {
    // Call 0 is begin and call 1 the first step, so call 2 is the second step: only its answer is
    // 0, and the third step answers 1 again.
    abort_at_call = 2;
    int id = vy_progress_begin("t");
    vy_progress_total(id, 5, "m");
    EXPECT_EQ(vy_progress_step(id), 1);
    EXPECT_EQ(vy_progress_step(id), 0);
    EXPECT_EQ(vy_progress_step(id), 1);
    vy_progress_end(id);
}

TEST_F(VyProgressTest, NestedBeginSharesTheSlot) {
    int outer = vy_progress_begin("outer");
    // A begin while another is open returns the same id and sends no notice; only the outer end
    // sends the 1001 finish.
    int inner = vy_progress_begin("inner");
    EXPECT_EQ(outer, 0);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(calls.size(), 1u);
    vy_progress_end(inner);
    EXPECT_EQ(calls.size(), 1u);
    vy_progress_end(outer);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].progress, 1001);
}

TEST_F(VyProgressTest, EleventhBusyCounterGetsNone) {
    // Every slot gets a counter that is begun, given a total and stepped, so none is free and one
    // more begin returns -1. After all end, slot 0 is handed out again.
    int ids[VY_PROGRESS_SLOTS];
    for (int i = 0; i < VY_PROGRESS_SLOTS; ++i) {
        ids[i] = vy_progress_begin("busy");
        ASSERT_EQ(ids[i], i);
        vy_progress_total(ids[i], 10, "m");
        vy_progress_step(ids[i]);
    }
    EXPECT_EQ(vy_progress_begin("one more"), -1);
    for (int id : ids) vy_progress_end(id);
    EXPECT_EQ(vy_progress_begin("free again"), 0);
    vy_progress_end(0);
}

} // namespace
