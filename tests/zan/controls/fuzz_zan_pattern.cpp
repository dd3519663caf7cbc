// libFuzzer target of the mask pattern engine. Input: flags byte, then the pattern, a zero byte
// and the text. The pattern is compiled as it is and inside a reported group (so both matchers
// run on it), matched from every start with and without completion, and searched in all modes.
#include "zan/controls/zan_pattern.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void ignore(int, int start, int end, const char *text, void *) {
    // The reported span lies inside the text.
    std::string t(text);
    if (start < 0 || end >= (int)t.size() || end < start) __builtin_trap();
}

void run(const std::string &pattern, const std::string &text, bool caseless) {
    ZanPatternMachine *m = nullptr;
    if (zan_pattern_compile(pattern.c_str(), &m) != 0) return;
    for (int start = 0; start <= (int)text.size(); start++) {
        std::string completion;
        int r = zan_pattern_match(text.c_str(), m, start, ignore, nullptr, &completion, caseless);
        if (r < ZAN_PATTERN_PREFIX || r > (int)text.size() - start || r == ZAN_PATTERN_SYNTAX ||
            r == ZAN_PATTERN_NO_MEMORY)
            __builtin_trap();
        zan_pattern_match(text.c_str(), m, start, nullptr, nullptr, nullptr, caseless);
    }
    zan_pattern_free(m);
    for (const char *mode : {"", "@", "%"}) {
        int at;
        zan_pattern_search(&at, text.c_str(), (mode + pattern).c_str(), 0,
                           zan_pattern_group_collect, nullptr, nullptr, caseless);
        while (zan_pattern_group_next(nullptr, nullptr, nullptr)) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    bool caseless = data[0] & 1;
    std::string rest((const char *)data + 1, size - 1);
    size_t zero = rest.find('\0');
    std::string pattern = rest.substr(0, zero);
    std::string text = zero == std::string::npos ? std::string() : rest.substr(zero + 1);
    text = text.substr(0, text.find('\0'));
    if (text.size() > 256) text.resize(256);
    run(pattern, text, caseless);
    run("{" + pattern + "}", text, caseless);
    return 0;
}
