// The GUI toolkit's hot path: text keys set and read back in one dictionary table through the
// native interface, beside a standard hash map doing the same copies.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "kel/kel.h"

// Keys cycle with a period of kKeys. Only the first 100 pairs add keys; every later pair replaces
// the value of a key already present.
static const int kKeys = 100;
static const int kPairs = 1000000;

static std::vector<std::string> key_texts() {
    std::vector<std::string> keys;
    for (int i = 0; i < kKeys; ++i) keys.push_back("ATTR" + std::to_string(i));
    return keys;
}

static void BM_KelTableSetGet(benchmark::State &bench) {
    std::vector<std::string> keys = key_texts();
    // One table, at stack index 1, is made before timing and reused by all iterations, so its
    // entries persist between them.
    KelState *state = kel_state_open(0);
    kel_table_new(state);
    for (auto _ : bench) {
        size_t total = 0;
        for (int i = 0; i < kPairs; ++i) {
            const std::string &key = keys[i % kKeys];
            kel_string_push(state, key.c_str());
            kel_string_push(state, key.c_str());
            // Key then value were pushed; the set pops both and stores them in the table at index
            // 1.
            kel_table_set(state, 1);
            kel_string_push(state, key.c_str());
            // The raw get replaces the pushed key with the value found, so the length read sees it
            // on top.
            kel_table_get_raw(state, 1);
            total += kel_string_length_get(state, -1);
            // The value is dropped so each pair starts with only the table on the stack. Without
            // this, the stack would grow by one slot per pair.
            kel_top_set(state, 1);
        }
        benchmark::DoNotOptimize(total);
    }
    kel_state_close(state);
    bench.SetItemsProcessed(bench.iterations() * kPairs);
}
BENCHMARK(BM_KelTableSetGet)->Unit(benchmark::kMillisecond);

static void BM_UnorderedMapSetGet(benchmark::State &bench) {
    std::vector<std::string> keys = key_texts();
    std::unordered_map<std::string, std::string> map;
    for (auto _ : bench) {
        size_t total = 0;
        for (int i = 0; i < kPairs; ++i) {
            const char *key = keys[i % kKeys].c_str();
            // The assignment and the find each build a temporary std::string from the C text.
            map[key] = key;
            total += map.find(key)->second.size();
        }
        benchmark::DoNotOptimize(total);
    }
    bench.SetItemsProcessed(bench.iterations() * kPairs);
}
BENCHMARK(BM_UnorderedMapSetGet)->Unit(benchmark::kMillisecond);
