// Prototypes and closures.
#include <gtest/gtest.h>

#include "kel/kel_func.h"
#include "kel/kel_memory.h"
#include "kel/kel_state.h"
#include "kel/kel_string.h"
#include "tests/kel/kel_fixture.h"

// Two strings are pushed, then a closure capturing 2 values. The top two values move into its
// captured array in push order, "a" at 0 and "b" at 1. Only the closure is left on the stack, so
// the top is 1.
TEST_F(KelTest, ClosureCapturesTheTopValuesInOrder) {
    kel_string_push(state, "a");
    kel_string_push(state, "b");
    KelFunction *closure = kel_function_push_new(state, 2);
    EXPECT_EQ(kel_top_get(state), 1);
    EXPECT_STREQ(kel_string_text(kel_function_captured(closure)[0].string), "a");
    EXPECT_STREQ(kel_string_text(kel_function_captured(closure)[1].string), "b");
    // A native with no captured values; kel_native_test on index -1 must report it as native.
    kel_native_push(
        state, [](KelState *) { return 0; }, 0);
    EXPECT_TRUE(kel_native_test(state, -1));
}

// Each local holds a name and the instruction range in which it is active, and case n asks for the
// n-th active local at an instruction. Traced from the cases: at 5, "b" (2 to 5) has ended and "c"
// (5 to 8) has begun, so the second is "c" and there is no third. At 10, "a" (0 to 10) has ended
// too.
TEST_F(KelTest, ActiveLocalNames) {
    KelFunctionDef *proto = kel_function_def_new(state);
    KelLocalInfo locals[] = {{kel_string_intern_c(state, "a"), 0, 10},
                             {kel_string_intern_c(state, "b"), 2, 5},
                             {kel_string_intern_c(state, "c"), 5, 8}};
    proto->locals = locals;
    proto->local_count = 3;
    struct {
        int n, instruction;
        const char *name;
    } cases[] = {{1, 0, "a"},     {2, 0, nullptr},  {2, 3, "b"}, {2, 5, "c"},
                 {3, 5, nullptr}, {1, 10, nullptr}, {2, 4, "b"}, {3, 4, nullptr}};
    for (auto c : cases) {
        const char *name = kel_active_local_name(proto, c.n, c.instruction);
        if (c.name) {
            EXPECT_STREQ(name, c.name) << c.n << "@" << c.instruction;
        } else {
            EXPECT_EQ(name, nullptr) << c.n << "@" << c.instruction;
        }
    }
    // The locals array lives on this test's stack, so the prototype is left pointing at nothing
    // once the test returns.
    proto->locals = nullptr;
    proto->local_count = 0;
}

// A prototype is charged nothing until it is finished. It is unlinked from the head of
// state->prototypes before it is freed.
TEST_F(KelTest, PrototypesAreChargedWhenFinished) {
    size_t before = state->bytes_in_use;
    KelFunctionDef *abandoned = kel_function_def_new(state);
    EXPECT_EQ(state->bytes_in_use, before);
    state->prototypes = abandoned->next;
    kel_function_def_free(state, abandoned);
    EXPECT_EQ(state->bytes_in_use, before);

    KelFunctionDef *proto = kel_function_def_new(state);
    proto->code = static_cast<uint32_t *>(kel_memory_resize(state, nullptr, 3 * sizeof(uint32_t)));
    kel_function_def_finish(state, proto, 3);
    EXPECT_EQ(state->bytes_in_use, before + sizeof(KelFunctionDef) + 3 * sizeof(uint32_t));
    state->prototypes = proto->next;
    kel_function_def_free(state, proto);
    EXPECT_EQ(state->bytes_in_use, before);
}
