// The interpreter beyond the golden scripts: collections in the middle of expressions, the
// stack limit, conversions in place and results kept by calls.
#include "tests/kel/kel_script.h"

#include "kel/kel_state.h"

TEST_F(KelScriptTest, CollectionsDuringExpressionsKeepTheirTemporaries) {
    // gc() makes the next threshold check collect: at the end of its own call, in the middle
    // of the constructor, and at the closures, joins and tables that follow.
    kel_native_push(
        state,
        [](KelState *s) {
            kel_gc_threshold_set(s, 0);
            return 0;
        },
        0);
    kel_global_set(state, "gc");
    const char *script =
        "local keep = {}\n"
        "for i = 1, 200 do\n"
        "  local s = 'v' .. i\n"
        "  keep[i] = {i, s .. '!', gc(), {s, gc()}, function() return %s end, gc()}\n"
        "end\n"
        "local ok = 0\n"
        "for k, t in keep do\n"
        "  gc()\n"
        "  if t[1] == k and t[2] == 'v' .. k .. '!' and t[4][1] == 'v' .. k and\n"
        "     t[5]() == 'v' .. k then ok = ok + 1 end\n"
        "end\n"
        "return ok";
    EXPECT_EQ(run(script), "200");
    EXPECT_EQ(run_chunk(chunk_of(script, KelByteOrder::reversed)), "200");
}

TEST_F(KelScriptTest, RecursionEndsInAStackOverflow) {
    EXPECT_EQ(run("function r(n) return r(n + 1) end\nreturn r(1)"), "error 1: stack overflow @1");
    // The stack is usable again afterwards.
    EXPECT_EQ(
        run("function d(n) if n == 0 then return 0 end return 1 + d(n - 1) end return d(100)"),
        "100");
}

// A value stack large enough that only the bound on nested calls stops a deep recursion.
class KelDeepStackTest : public KelScriptTest {
  protected:
    KelDeepStackTest() { stack_slots = 2000000; }
};

TEST_F(KelDeepStackTest, DeepRecursionEndsInAStackOverflow) {
    const char *deep =
        "function f(n) if n == 0 then return 0 end return f(n-1)+1 end return f(100000)";
    EXPECT_EQ(run(deep), "error 1: stack overflow @1");
    EXPECT_EQ(state->call_depth, 0);
    EXPECT_EQ(run("return f(100)"), "100");
    // Again, with the limit back in place after the first report.
    EXPECT_EQ(run(deep), "error 1: stack overflow @1");
}

TEST_F(KelDeepStackTest, AHandlerThatRaisesEndsWithHandlerStatus) {
    kel_native_push(
        state,
        [](KelState *s) {
            kel_error_raise(s, kel_string_get(s, 1));
            return 0;
        },
        0);
    kel_global_set(state, "fail");
    const char *script = "_ERRORMESSAGE = function(m) fail(m) end fail('first')";
    EXPECT_EQ(kel_text_run(state, script), KEL_STATUS_HANDLER);
    EXPECT_EQ(kel_top_get(state), 0);
    EXPECT_EQ(state->call_depth, 0);
    EXPECT_EQ(state->call_limit, KEL_CALL_DEPTH_MAX);
}

TEST_F(KelScriptTest, OperandsConvertOnTheStackOnly) {
    EXPECT_EQ(run("local a = '10' local b = a + 1 local c = -a return a, b, c, a * '2'"),
              "\"10\" 11 -10 20");
    EXPECT_EQ(run("local n = 3 local s = n .. '' return n + 1, s"), "4 \"3\"");
}

TEST_F(KelScriptTest, CallsKeepTheResultsAsked) {
    kel_native_push(
        state,
        [](KelState *s) {
            for (int i = 1; i <= 3; ++i) kel_number_push(s, i);
            return 3;
        },
        0);
    kel_global_set(state, "three");
    EXPECT_EQ(run("local a, b, c, d = three() return a, b, c, d"), "1 2 3 nil");
    EXPECT_EQ(run("local a = three() return a"), "1");
    EXPECT_EQ(run("return three()"), "1 2 3");
    EXPECT_EQ(run("return 0, three()"), "0 1 2 3");
    EXPECT_EQ(run("return three(), 0"), "1 0");
    EXPECT_EQ(run("local t = {three(), three()} return t[1], t[2], t[3]"), "1 1 nil");
    EXPECT_EQ(run("function f(...) return arg.n end return f(three()), f(three(), three())"),
              "3 4");
}
