// Scripts through the interpreter: a numeric loop of 10^7 additions, the recursive Fibonacci
// number of 27, 10^6 closures made and called, 10^6 method calls on a table, and building and
// walking a table of 10^6 entries.
#include <benchmark/benchmark.h>

#include "kel/kel.h"

// Like kel_run, the result at index 1 is compared exactly on every iteration, and the stack is
// emptied before the next run of the script in the same state.
static void script_run(benchmark::State &bench, const char *script, double expected) {
    KelState *state = kel_state_open(0);
    for (auto _ : bench) {
        if (kel_text_run(state, script) != 0 || kel_number_get(state, 1) != expected) {
            bench.SkipWithError("wrong result");
            break;
        }
        kel_top_set(state, 0);
    }
    kel_state_close(state);
}

static void BM_KelNumericLoop(benchmark::State &bench) {
    // The expected total is 10^7 × (10^7 + 1) / 2 = 50000005000000.
    script_run(bench, "local s = 0 for i = 1, 10000000 do s = s + i end return s", 50000005000000);
}
BENCHMARK(BM_KelNumericLoop)->Unit(benchmark::kMillisecond);

static void BM_KelFibonacci(benchmark::State &bench) {
    // fib(27) is 196418, reached through exponentially many recursive calls.
    script_run(bench,
               "function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end "
               "return fib(27)",
               196418);
}
BENCHMARK(BM_KelFibonacci)->Unit(benchmark::kMillisecond);

static void BM_KelClosures(benchmark::State &bench) {
    // The expected total is the sum of 1 to 10^6, 500000500000.
    script_run(bench,
               "local s = 0 for i = 1, 1000000 do "
               "local f = function(x) return x + %i end s = f(s) end return s",
               500000500000);
}
BENCHMARK(BM_KelClosures)->Unit(benchmark::kMillisecond);

static void BM_KelMethods(benchmark::State &bench) {
    // Each of the 10^6 calls adds self.step, which is 2, giving 2000000.
    script_run(bench,
               "local o = {step = 2} function o:add(x) return x + self.step end "
               "local s = 0 for i = 1, 1000000 do s = o:add(s) end return s",
               2000000);
}
BENCHMARK(BM_KelMethods)->Unit(benchmark::kMillisecond);

static void BM_KelTableBuildAndWalk(benchmark::State &bench) {
    script_run(bench,
               "local t = {} for i = 1, 1000000 do t[i] = i end "
               "local s = 0 for k, v in t do s = s + v end return s",
               500000500000);
}
BENCHMARK(BM_KelTableBuildAndWalk)->Unit(benchmark::kMillisecond);
