// Pattern search with a one-entry cache of the last compiled pattern, and the process-wide list
// of collected group spans.
#include "zan/controls/zan_pattern.h"

#include <cstring>
#include <exception>
#include <memory>

namespace {

struct Collected {
    unsigned char group;
    int start;
    int length;
};

std::vector<Collected> collected;
size_t iteration = 0;

struct Cache {
    std::string pattern;
    std::unique_ptr<ZanPatternMachine, void (*)(ZanPatternMachine *)> machine{nullptr,
                                                                              zan_pattern_free};
    bool busy = false;
};
Cache cache;

// Patterns this long or longer are compiled for every search.
constexpr size_t cached_length_max = 199;

struct Busy {
    bool outer;
    Busy() : outer(!cache.busy) { cache.busy = true; }
    ~Busy() {
        if (outer) cache.busy = false;
    }
};

} // namespace

void zan_pattern_group_collect(int group, int start, int end, const char *, void *) {
    collected.push_back({(unsigned char)group, start, end - start + 1});
}

int zan_pattern_group_next(int *group, int *start, int *length) {
    if (iteration >= collected.size()) return 0;
    const Collected &c = collected[iteration++];
    if (group) *group = c.group;
    if (start) *start = c.start;
    if (length) *length = c.length;
    return 1;
}

// The list restarts as a whole, so its iteration restarts with it.
void zan_pattern_group_clear() {
    collected.clear();
    iteration = 0;
}

// The search proper; the collected list and the cache may throw when memory is short.
static int zan_pattern_search_run(int *position, const char *text, const char *pattern, int start,
                                  ZanPatternGroupCb callback, void *user, std::string *completion,
                                  bool caseless) {
    if (position) *position = start;
    if (!text) text = "";
    if (!pattern) pattern = "";
    if (start < 0) return ZAN_PATTERN_NO_MATCH;
    Busy busy;
    // Each search lists its own matches.
    if (busy.outer) zan_pattern_group_clear();
    // A nested search (from a group callback) keeps its own machine and leaves the cache, which
    // the outer search is using, alone.
    std::unique_ptr<ZanPatternMachine, void (*)(ZanPatternMachine *)> own{nullptr,
                                                                          zan_pattern_free};
    const ZanPatternMachine *machine = cache.machine.get();
    if (!machine || cache.pattern != pattern) {
        char mode = pattern[0];
        const char *body = (mode == '@' || mode == '%') ? pattern + 1 : pattern;
        ZanPatternMachine *compiled = nullptr;
        int rc = zan_pattern_compile(body, &compiled);
        if (rc != 0) return rc;
        own.reset(compiled);
        machine = compiled;
        if (busy.outer && std::strlen(pattern) <= cached_length_max) {
            // The text first: if it cannot be copied, the cache still pairs the old two.
            cache.pattern = pattern;
            cache.machine = std::move(own);
        }
    }
    int length = (int)std::strlen(text);
    bool groups = zan_pattern_has_groups(machine);
    auto match = [&](int at) {
        return zan_pattern_match(text, machine, at, callback, user, completion, caseless);
    };
    if (pattern[0] == '@') return match(start);
    bool all = pattern[0] == '%';
    int found = ZAN_PATTERN_NO_MATCH;
    // At least one try, also on an empty text.
    for (int at = start; at < length || at == start;) {
        int r = match(at);
        if (r == ZAN_PATTERN_NO_MATCH) {
            at++;
            continue;
        }
        if (!groups && r >= 0) zan_pattern_group_collect(0, at, at + r - 1, text, user);
        if (found == ZAN_PATTERN_NO_MATCH) {
            found = r;
            if (position) *position = at;
        }
        // A prefix took the rest of the text; an empty match moves on by one.
        if (!all || r == ZAN_PATTERN_PREFIX) break;
        at += r > 0 ? r : 1;
    }
    return found;
}

int zan_pattern_search(int *position, const char *text, const char *pattern, int start,
                       ZanPatternGroupCb callback, void *user, std::string *completion,
                       bool caseless) {
    try {
        return zan_pattern_search_run(position, text, pattern, start, callback, user, completion,
                                      caseless);
    } catch (const std::exception &) {
        return ZAN_PATTERN_NO_MEMORY;
    }
}
