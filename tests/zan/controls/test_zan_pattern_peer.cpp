// The incremental matcher against python3-regex's partial full matching, over random patterns
// and texts of the language both share (fixed seed).
#include "zan/controls/zan_pattern.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string hex(const std::string &s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}

struct Generator {
    std::mt19937 random{2707};
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    std::string atom(int depth) {
        static const char *atoms[] = {"a",      "b",  "1",  ".",  "/d",   "/w",    "[ab]", "[^a]",
                                      "[a-c1]", "/.", "c",  "/b", "/s",   "/S",    "/l",   "/W",
                                      "$",      "^",  "/D", "/L", "/x61", "/o142", "/049"};
        if (depth < 2 && pick(4) == 0) return "(" + alternative(depth + 1) + ")";
        return atoms[pick(sizeof atoms / sizeof *atoms)];
    }
    std::string term(int depth) {
        static const char *suffixes[] = {"", "", "", "*", "+", "?"};
        return atom(depth) + suffixes[pick(6)];
    }
    std::string sequence(int depth) {
        std::string s;
        for (int i = 1 + pick(3); i > 0; i--) s += term(depth);
        return s;
    }
    std::string alternative(int depth) {
        std::string s = sequence(depth);
        if (pick(4) == 0) s += "|" + sequence(depth);
        return s;
    }
    std::string text() {
        static const char letters[] = "ab1c_. ";
        std::string t;
        for (int i = pick(7); i > 0; i--) t += letters[pick(7)];
        return t;
    }
};

const char *ours(const std::string &pattern, const std::string &text) {
    ZanPatternMachine *m = nullptr;
    if (zan_pattern_compile(pattern.c_str(), &m) != 0) return "error";
    int r = zan_pattern_match(text.c_str(), m, 0, nullptr, nullptr, nullptr, false);
    zan_pattern_free(m);
    return r == (int)text.size() ? "full" : r == ZAN_PATTERN_PREFIX ? "partial" : "none";
}

// The peer's answer for every pattern / text pair.
std::vector<std::string> peer_run(const std::vector<std::pair<std::string, std::string>> &cases) {
    const char *source = std::getenv("STELVO_SOURCE_DIR");
    std::string input = testing::TempDir() + "zan_pattern_peer.txt";
    {
        std::ofstream out(input);
        for (auto &c : cases) out << hex(c.first) << ' ' << hex(c.second) << '\n';
    }
    std::string command = std::string("/usr/bin/python3 ") + (source ? source : ".") +
                          "/tests/zan/controls/pattern_peer.py < " + input;
    std::vector<std::string> peer;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return peer;
    char line[64];
    while (std::fgets(line, sizeof line, pipe)) peer.emplace_back(line, std::strcspn(line, "\n"));
    if (pclose(pipe) != 0) peer.clear();
    return peer;
}

const char continuations[] = "ab1c_. ";

TEST(ZanPatternPeer, PartialMatchAgreesWithRegex) {
    Generator g;
    std::vector<std::pair<std::string, std::string>> cases;
    for (int i = 0; i < 4000; i++) {
        std::string p = g.alternative(0);
        cases.push_back({p, g.text()});
    }
    std::vector<std::string> peer = peer_run(cases);
    ASSERT_EQ(peer.size(), cases.size());

    // Every divergence must have a known cause: a word boundary at the end of the text, which
    // the next character decides. Where the peer itself accepts the text followed by one more
    // character, the text was a beginning after all and the peer's "none" does not let that
    // character satisfy the boundary; otherwise the matcher here called it a beginning too
    // early (it does not look past the boundary for a way to complete).
    std::vector<size_t> diverging;
    std::vector<std::pair<std::string, std::string>> longer;
    for (size_t i = 0; i < cases.size(); i++) {
        if (ours(cases[i].first, cases[i].second) == peer[i]) continue;
        diverging.push_back(i);
        for (const char *c = continuations; *c; c++)
            longer.push_back({cases[i].first, cases[i].second + *c});
    }
    std::vector<std::string> peer_longer = peer_run(longer);
    ASSERT_EQ(peer_longer.size(), longer.size());
    int peer_side = 0, our_side = 0;
    for (size_t d = 0; d < diverging.size(); d++) {
        const auto &[pattern, text] = cases[diverging[d]];
        bool proved = false;
        for (size_t c = 0; c < std::strlen(continuations); c++)
            proved |= peer_longer[d * std::strlen(continuations) + c] != "none";
        (proved ? peer_side : our_side)++;
        std::printf("%s / \"%s\": ours %s, regex %s (%s)\n", pattern.c_str(), text.c_str(),
                    ours(pattern, text), peer[diverging[d]].c_str(),
                    proved ? "regex accepts a longer text" : "no completion exists");
        EXPECT_STREQ(ours(pattern, text), "partial") << pattern;
        EXPECT_EQ(peer[diverging[d]], "none") << pattern;
        EXPECT_NE(pattern.find("/b"), std::string::npos) << pattern;
    }
    std::printf("agreement %zu of %zu (%.2f%%); boundary at the end: %d the peer's, %d ours\n",
                cases.size() - diverging.size(), cases.size(),
                100.0 * (cases.size() - diverging.size()) / cases.size(), peer_side, our_side);
}

} // namespace
