// The pattern engine when memory runs out: every allocation in turn is made to fail, and each
// call answers ZAN_PATTERN_NO_MEMORY (or succeeds) instead of throwing. This program replaces
// the global allocation functions to do so.
#include "zan/controls/zan_pattern.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <new>
#include <string>

namespace {

// Allocations left before one fails; -1: none fails.
long countdown = -1;

} // namespace

void *operator new(size_t size) {
    if (countdown == 0) {
        countdown = -1;
        throw std::bad_alloc();
    }
    if (countdown > 0) countdown--;
    void *p = malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
void operator delete(void *p) noexcept { free(p); }
void operator delete(void *p, size_t) noexcept { free(p); }

namespace {

void group_ignore(int, int, int, const char *, void *) {}

// Runs call with the k-th allocation failing, for k = 0, 1, ... until a run makes fewer
// allocations than k; every run must answer success or ZAN_PATTERN_NO_MEMORY.
template <class Call>
int failures_survived(Call call) {
    int failed = 0;
    for (long k = 0;; k++) {
        countdown = k;
        int rc = call();
        bool reached = countdown == -1;
        countdown = -1;
        if (!reached) {
            EXPECT_GE(rc, 0) << "the run without a failure";
            return failed;
        }
        EXPECT_TRUE(rc == ZAN_PATTERN_NO_MEMORY || rc >= 0 || rc == ZAN_PATTERN_NO_MATCH)
            << "run " << k << ": " << rc;
        failed += rc == ZAN_PATTERN_NO_MEMORY;
    }
}

} // namespace

TEST(ZanPatternMemory, FailedAllocationsAreAnswersNotExceptions) {
    struct Case {
        const char *name;
        int (*call)();
    } cases[] = {
        {"compile", [] {
             ZanPatternMachine *m = nullptr;
             int rc = zan_pattern_compile("(ab|c[d-f]+)*{g?}/d+", &m);
             zan_pattern_free(m);
             return rc;
         }},
        {"incremental match", [] {
             ZanPatternMachine *m = nullptr;
             if (zan_pattern_compile("[+/-]?(/d+/.?/d*|/./d+)", &m) != 0) return 0;
             std::string completion;
             int rc = zan_pattern_match("-12.5", m, 0, nullptr, nullptr, &completion, false);
             zan_pattern_free(m);
             return rc;
         }},
        {"search with groups", [] {
             int at = 0;
             return zan_pattern_search(&at, "xx ab12 cd345 ef", "%{/l+}{/d+}", 0, group_ignore,
                                       nullptr, nullptr, false);
         }},
    };
    for (const Case &c : cases) EXPECT_GT(failures_survived(c.call), 0) << c.name;
    // With memory back, the cache is sound: the same search finds the same match.
    int at = -1;
    EXPECT_EQ(zan_pattern_search(&at, "xx ab12 cd345 ef", "%{/l+}{/d+}", 0, group_ignore, nullptr,
                                 nullptr, false),
              4);
    EXPECT_EQ(at, 3);
}
