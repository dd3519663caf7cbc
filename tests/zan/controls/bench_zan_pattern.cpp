// The mask pattern engine: compiling a date mask, checking a 200-character text, and the check
// of one key (the whole text so far, as the masks do it) while a date is typed.
#include "zan/controls/zan_pattern.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const char date_mask[] = "(0?[1-9]|[12]/d|3[01])/.(0?[1-9]|1[0-2])/./d/d/d/d";

void BM_CompileDateMask(benchmark::State &state) {
    for (auto _ : state) {
        ZanPatternMachine *m = nullptr;
        zan_pattern_compile(date_mask, &m);
        benchmark::DoNotOptimize(m);
        zan_pattern_free(m);
    }
}
BENCHMARK(BM_CompileDateMask);

// A 200-character text of date-like runs under a repeated date mask.
void BM_Check200(benchmark::State &state) {
    ZanPatternMachine *m = nullptr;
    zan_pattern_compile((std::string("(") + date_mask + " )*").c_str(), &m);
    std::string text;
    while (text.size() + 11 <= 200) text += "24.12.2026 ";
    text.resize(200, '2');
    std::string completion;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            zan_pattern_match(text.c_str(), m, 0, nullptr, nullptr, &completion, false));
    state.SetBytesProcessed(state.iterations() * text.size());
    zan_pattern_free(m);
}
BENCHMARK(BM_Check200);

// Per key: the text typed so far is checked with completion after every key of "24.12.2026".
void BM_PerKey(benchmark::State &state) {
    ZanPatternMachine *m = nullptr;
    zan_pattern_compile(date_mask, &m);
    const std::string typed = "24.12.2026";
    std::string completion;
    for (auto _ : state)
        for (size_t k = 1; k <= typed.size(); k++)
            benchmark::DoNotOptimize(zan_pattern_match(typed.substr(0, k).c_str(), m, 0, nullptr,
                                                       nullptr, &completion, false));
    state.SetItemsProcessed(state.iterations() * typed.size());
    zan_pattern_free(m);
}
BENCHMARK(BM_PerKey);

// The same date with reported groups, by backtracking.
void BM_GroupsDate(benchmark::State &state) {
    ZanPatternMachine *m = nullptr;
    zan_pattern_compile("{/d/d?}/.{/d/d?}/.{/d/d/d/d}", &m);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            zan_pattern_match("24.12.2026", m, 0, nullptr, nullptr, nullptr, false));
    zan_pattern_free(m);
}
BENCHMARK(BM_GroupsDate);

} // namespace
