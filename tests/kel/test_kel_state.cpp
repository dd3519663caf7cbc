// State opening and closing, the value stack and its overflow, the memory layer.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "kel/kel_memory.h"
#include "kel/kel_state.h"
#include "kel/kel_string.h"
#include "kel/kel_table.h"
#include "tests/kel/kel_address_cap.h"
#include "tests/kel/kel_fixture.h"

TEST(KelStateOpen, StackSizes) {
    struct {
        int requested, slots;
    } cases[] = {{0, 1024}, {10, 30}, {1, 21}};
    for (auto c : cases) {
        KelState *state = kel_state_open(c.requested);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->size, c.slots);
        EXPECT_EQ(kel_stack_space_get(state), c.slots - 1);
        EXPECT_EQ(kel_top_get(state), 0);
        kel_state_close(state);
    }
    EXPECT_EQ(kel_state_open(-1), nullptr);
}

// Stacks whose block the memory layer refuses as too big (16 bytes a slot, the slack included):
// the refusal comes while no string table exists yet to name a handler in.
TEST(KelStateOpen, StacksTooBigGiveNoState) {
    for (int slots : {268435396, 300000000, INT_MAX - 20}) {
        EXPECT_EQ(kel_state_open(slots), nullptr) << slots;
    }
}

// Refuses blocks over 256 MB from now on: a plain build by a cap on the address space; the
// sanitizers' allocator, which ignores the cap, by the options this process was started with.
static void allocator_limit() {
#if !defined(__SANITIZE_ADDRESS__)
    kel_test_address_space_cap(size_t(256) << 20);
#endif
}

// A stack the allocator cannot give: the state is given up, cleanly (under the sanitizers the
// child's exit checks for leaks).
TEST(KelStateOpen, AStackTheAllocatorRefusesGivesNoState) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char *inherited = getenv("ASAN_OPTIONS");
    std::string options = inherited ? inherited : "";
    // The child is this program started again, so its sanitizers read these options.
    std::string limited = options + ":allocator_may_return_null=1:max_allocation_size_mb=256";
    setenv("ASAN_OPTIONS", limited.c_str(), 1);
    EXPECT_EXIT(
        {
            allocator_limit();
            exit(kel_state_open(100000000) == nullptr ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
    if (inherited) {
        setenv("ASAN_OPTIONS", options.c_str(), 1);
    } else {
        unsetenv("ASAN_OPTIONS");
    }
}

TEST(KelStateOpen, BuiltState) {
    KelState *state = kel_state_open(0);
    EXPECT_EQ(state->globals->node_count, 16);
    EXPECT_EQ(state->last_tag, 5);
    EXPECT_EQ(state->gc_threshold, 2 * state->bytes_in_use);
    // The registry is reference 0, an empty table.
    ASSERT_EQ(kel_ref_push(state, KEL_REF_REGISTRY), 1);
    EXPECT_EQ(kel_type_get(state, -1), KEL_TYPE_TABLE);
    kel_global_get(state, "_ERRORMESSAGE");
    EXPECT_TRUE(kel_native_test(state, -1));
    EXPECT_EQ(kel_native_get(state, -1), kel_error_message_default);
    // Reserved words are marked with their token - 254.
    EXPECT_EQ(kel_string_intern_c(state, "and")->mark, 3);
    EXPECT_EQ(kel_string_intern_c(state, "while")->mark, 20);
    EXPECT_EQ(kel_tag_new(state), 6);
    kel_state_close(state);
}

TEST(KelMemory, CapacityRound) {
    int cases[][2] = {{0, 4}, {3, 4}, {4, 8}, {7, 8}, {8, 16}, {1000, 1024}};
    for (auto &c : cases) EXPECT_EQ(kel_capacity_round(c[0]), c[1]) << c[0];
}

TEST_F(KelTest, ArrayGrowKeepsTheArrayWhileItHasRoom) {
    int *a = kel_array_grow<int>(state, nullptr, 0, 1, "overflow", 100);
    ASSERT_NE(a, nullptr);
    a[3] = 7; // four elements after the first growth
    EXPECT_EQ(kel_array_grow(state, a, 1, 1, "overflow", 100), a);
    EXPECT_EQ(kel_array_grow(state, a, 2, 1, "overflow", 100), a);
    a = kel_array_grow(state, a, 3, 1, "overflow", 100);
    a[7] = 1; // eight now
    EXPECT_EQ(a[3], 7);
    EXPECT_EQ(guarded([&] { kel_array_grow(state, a, 99, 1, "reference table overflow", 100); }),
              KEL_STATUS_RUNTIME);
    EXPECT_EQ(last_report(), "reference table overflow");
    kel_memory_resize(state, a, 0);
}

TEST_F(KelTest, MemoryRefusesHugeBlocks) {
    EXPECT_EQ(guarded([&] { kel_memory_resize(state, nullptr, 0xFFFFFFFD); }), KEL_STATUS_RUNTIME);
    EXPECT_EQ(last_report(), "memory allocation error: block too big");
    EXPECT_EQ(guarded([&] { kel_userdata_new(state, SIZE_MAX - 8); }), KEL_STATUS_RUNTIME);
    EXPECT_EQ(kel_memory_resize(nullptr, nullptr, 0xFFFFFFFD), nullptr);
}

TEST_F(KelTest, ScratchBufferOnlyGrows) {
    size_t before = state->bytes_in_use;
    char *b = kel_buffer_reserve(state, 100);
    EXPECT_EQ(state->buffer_size, 100u);
    EXPECT_EQ(kel_buffer_reserve(state, 50), b);
    EXPECT_EQ(state->buffer_size, 100u);
    EXPECT_EQ(state->bytes_in_use, before + 100);
}

TEST_F(KelTest, PushesFillTheStackUpToItsLastSlot) {
    int pushed = 0;
    int status = guarded([&] {
        for (;; ++pushed) kel_number_push(state, pushed);
    });
    EXPECT_EQ(status, KEL_STATUS_RUNTIME);
    EXPECT_EQ(pushed, 1023);
    EXPECT_EQ(last_report(), "stack overflow");
    // The run restored the top it started with, and the limit is back in place.
    EXPECT_EQ(kel_top_get(state), 0);
    EXPECT_EQ(state->last, state->stack + 1023);
    for (int i = 0; i < 1023; ++i) kel_number_push(state, i);
    EXPECT_EQ(kel_stack_space_get(state), 0);
}

static int handler_overflowing(KelState *state) {
    for (;;) kel_nil_push(state);
}

TEST_F(KelTest, OverflowWhileReportingAnOverflowEndsWithHandlerStatus) {
    kel_native_push(state, handler_overflowing, 0);
    kel_global_set(state, "_ERRORMESSAGE");
    int status = guarded([&] {
        for (;;) kel_nil_push(state);
    });
    EXPECT_EQ(status, KEL_STATUS_HANDLER);
    EXPECT_EQ(kel_top_get(state), 0);
    EXPECT_EQ(state->last, state->stack + state->size - 1);
}

TEST_F(KelTest, StackRoomForManyValues) {
    EXPECT_EQ(guarded([&] { kel_stack_room_ensure(state, 1022); }), 0);
    EXPECT_EQ(guarded([&] { kel_stack_room_ensure(state, 1023); }), KEL_STATUS_RUNTIME);
    EXPECT_EQ(guarded([&] { kel_top_set(state, 2000); }), KEL_STATUS_RUNTIME);
    EXPECT_EQ(kel_top_get(state), 0);
}

TEST(KelDefaultErrorPrinter, Messages) {
    KelState *state = kel_state_open(0);
    struct {
        void (*push)(KelState *);
        const char *printed;
    } cases[] = {
        {[](KelState *s) { kel_string_push(s, "boom"); }, "error: boom\n"},
        {[](KelState *s) { kel_number_push(s, 2.5); }, "error: 2.5\n"},
        {[](KelState *s) { kel_table_new(s); }, "error: (no message)\n"},
        {[](KelState *) {}, "error: (no message)\n"},
    };
    for (auto &c : cases) {
        kel_global_get(state, "_ERRORMESSAGE");
        c.push(state);
        testing::internal::CaptureStderr();
        kel_call_unprotected(state, kel_top_get(state) - 1, 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
    }
    kel_state_close(state);
}

TEST(KelUnprotectedError, ReportsAndExits) {
    // A static state stays reachable, so that the exit reports no leak.
    auto raise = [] {
        static KelState *state = kel_state_open(0);
        kel_error_raise(state, "deep trouble");
    };
    EXPECT_EXIT(raise(), testing::ExitedWithCode(1),
                "error: deep trouble\nerror: unable to recover; exiting\n");
}

TEST(KelUnprotectedError, SilentWithoutHandler) {
    auto raise = [] {
        static KelState *state = kel_state_open(0);
        kel_nil_push(state);
        kel_global_set(state, "_ERRORMESSAGE");
        fprintf(stderr, "start:");
        kel_error_raise(state, "deep trouble");
    };
    EXPECT_EXIT(raise(), testing::ExitedWithCode(1), "^start:$");
}
