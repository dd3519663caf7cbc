// Matchers of compiled mask patterns: incremental (all live states advanced together, with the
// forced continuation) and backtracking with reported groups.
#include "zan/controls/zan_pattern.h"

#include <cctype>
#include <cstring>
#include <exception>

namespace {

// Zero stands for the end of the text, so it is never a word character.
bool is_word(int c) {
    return c && (std::isalnum(c) || c == '_');
}

// CLASS_ZERO means a test passed without taking a character; only the word boundary gives it.
enum ClassResult { CLASS_NO, CLASS_CONSUME, CLASS_ZERO };

// row is the index of the class letter in the compiler's list: w, W, d, D, S, s, b, l, L in that
// order. At the end of the text only row 6 can pass. Character 255 counts with tab, newline and
// space.
ClassResult class_test(const unsigned char *text, int p, int length, int row) {
    int c = p < length ? text[p] : 0;
    bool end = p >= length;
    bool ok;
    switch (row) {
    case 0: ok = is_word(c); break;
    case 1: ok = !end && !is_word(c); break;
    case 2: ok = !end && std::isdigit(c); break;
    case 3: ok = !end && !std::isdigit(c); break;
    case 4: ok = !end && c != '\t' && c != '\n' && c != ' ' && c != 255; break;
    case 5: ok = !end && (c == '\t' || c == '\n' || c == ' ' || c == 255); break;
    case 6: {
        // A boundary lies where the word status before p and at p differ, with the end counting as
        // non-word. In "ab" it holds at 0 and at 2, not at 1.
        bool before = p > 0 && is_word(text[p - 1]);
        return before != is_word(end ? 0 : c) ? CLASS_ZERO : CLASS_NO;
    }
    case 7: ok = !end && std::isalpha(c); break;
    case 8: ok = !end && !std::isalpha(c); break;
    default: ok = false;
    }
    return ok ? CLASS_CONSUME : CLASS_NO;
}

int fold(int c, bool caseless) {
    return caseless ? std::tolower(c) : c;
}

// Scans the member states after the set state up to the empty terminator and stops at the first
// hit. The answer is then flipped for a negated set. When caseless is set, the character and both
// bounds are lowered, so "[A-Z]" takes 'q'.
bool set_test(const std::vector<ZanPatternState> &s, int set, int c, bool caseless) {
    bool in = false;
    c = fold(c, caseless);
    for (int i = set + 1; s[i].kind != ZAN_PATTERN_EMPTY && !in; i++) {
        if (s[i].kind == ZAN_PATTERN_MEMBER)
            in = c == fold(s[i].ch, caseless);
        else
            in = c >= fold(s[i].ch, caseless) && c <= fold(s[i].next1, caseless);
    }
    return in != (s[set].next2 != 0);
}

bool is_final(const ZanPatternState &s) {
    return s.kind == ZAN_PATTERN_EMPTY && s.next1 == 0 && s.next2 == 0;
}

// A set of state indices without repeats, in the order added.
struct StateSet {
    std::vector<int> list;
    // clear() raises the generation instead of wiping stamp. A stamp from an earlier round then no
    // longer counts, so clearing costs nothing per state.
    std::vector<int> stamp;
    int generation = 1;
    explicit StateSet(size_t states) : stamp(states, 0) { list.reserve(states); }
    void clear() {
        list.clear();
        generation++;
    }
    void add(int s) {
        if (stamp[s] == generation) return;
        stamp[s] = generation;
        list.push_back(s);
    }
};

// The characters forced after the text: from the one literal state that is live (with empty
// moves around it), along single successors while they are literals or empty moves.
void completion_build(const std::vector<ZanPatternState> &s, const StateSet &live,
                      std::string *completion) {
    int literal = -1;
    int literals = 0;
    // The next character is not forced if any live consuming state is not a literal or if two
    // literals are live; completion then stays empty.
    for (int i : live.list) {
        if (s[i].kind == ZAN_PATTERN_EMPTY) continue;
        if (s[i].kind != ZAN_PATTERN_LITERAL) return;
        literal = i;
        literals++;
    }
    if (literals != 1) return;
    // From the one literal, the walk appends its character and each literal after it, passing
    // empty moves that have a single successor. It stops at the final state, at a fork or at any
    // other kind, and the step count bounds it by the number of states. For "abc" after the text
    // "a" it yields "bc".
    for (size_t steps = 0; steps < s.size(); steps++) {
        const ZanPatternState &st = s[literal];
        if (is_final(st) || st.next1 != st.next2) return;
        if (st.kind == ZAN_PATTERN_LITERAL)
            completion->push_back((char)st.ch);
        else if (st.kind != ZAN_PATTERN_EMPTY)
            return;
        literal = st.next1;
    }
}

// Whether a live state at the end of the text can still take a character to come: consuming
// states, and a word boundary, which the next character may make true. A failed line start
// depends only on what was typed and stays false.
bool can_go_on(const std::vector<ZanPatternState> &s, const StateSet &live) {
    for (int k : live.list) {
        int kind = s[k].kind;
        if (kind == ZAN_PATTERN_LITERAL || kind == ZAN_PATTERN_ANY || kind == ZAN_PATTERN_SET ||
            kind == ZAN_PATTERN_CLASS)
            return true;
    }
    return false;
}

// Advances every live state together, one text character at a time from p0. States that take no
// character are handled within the same round, at the same position; states that take one feed
// next. The result is the longest match seen, a prefix result, or best unchanged.
int match_incremental(const unsigned char *text, int length, const ZanPatternMachine *m, int p0,
                      std::string *completion, bool caseless) {
    const std::vector<ZanPatternState> &s = m->states;
    StateSet current(s.size()), next(s.size());
    current.add(s[0].next1);
    int best = -1;
    for (int p = p0;; p++) {
        bool end = p >= length;
        int c = end ? 0 : text[p];
        // The list grows while it is walked: empty moves and zero-width matches add to it.
        for (size_t i = 0; i < current.list.size(); i++) {
            int k = current.list[i];
            const ZanPatternState &st = s[k];
            // The final state's zero successors put index 0 in the list. Meeting it records the
            // length so far, and a later, longer match overwrites a shorter one.
            if (k == 0) {
                best = p - p0;
                continue;
            }
            switch (st.kind) {
            case ZAN_PATTERN_EMPTY:
            case ZAN_PATTERN_MARK_OPEN:
            case ZAN_PATTERN_MARK_CLOSE:
                // Only an empty state forks; mark states go on by next1 alone.
                if (st.kind == ZAN_PATTERN_EMPTY) current.add(st.next2);
                current.add(st.next1);
                break;
            case ZAN_PATTERN_LINE_START:
                // A line starts at the beginning of the whole text (not at p0) or after a newline.
                if (p == 0 || text[p - 1] == '\n') current.add(st.next1);
                break;
            case ZAN_PATTERN_LINE_END:
                if (end || c == '\n') current.add(st.next1);
                break;
            case ZAN_PATTERN_CLASS: {
                ClassResult r = class_test(text, p, length, st.ch);
                if (r == CLASS_ZERO) current.add(st.next1);
                if (r == CLASS_CONSUME) next.add(st.next1);
                break;
            }
            case ZAN_PATTERN_LITERAL:
                if (!end && fold(c, caseless) == fold(st.ch, caseless)) next.add(st.next1);
                break;
            case ZAN_PATTERN_ANY:
                if (!end && c != '\n') next.add(st.next1);
                break;
            case ZAN_PATTERN_SET:
                if (!end && set_test(s, k, c, caseless)) next.add(st.next1);
                break;
            default: break;
            }
        }
        // At the end of the text, a match of the whole rest wins. Otherwise, if a live state could
        // still take a character, PREFIX is returned, even when a shorter match was found. Pattern
        // "abc" on "ab" gives PREFIX with completion "c", while "a" on "ab" returns 1 before the
        // end is reached.
        if (end) {
            if (best == p - p0) return best;
            if (!can_go_on(s, current)) return best;
            if (completion) completion_build(s, current, completion);
            return ZAN_PATTERN_PREFIX;
        }
        // No state survives this character, so the longest match already seen stands.
        if (next.list.empty()) return best;
        // The swap keeps both allocations, and next is then emptied by a new generation.
        std::swap(current, next);
        next.clear();
    }
}

// ---- Backtracking ----

struct GroupRecord {
    // A close records the last character taken, p - 1, so spans are inclusive, and an empty group
    // closes one position before it opens.
    bool open;
    unsigned char group;
    int position;
};

// Clears the collected spans before calling back, then pairs each close with the latest unmatched
// open. A group that matched nothing has its close before its open and is not passed on. callback
// gets the group number and the first and last positions.
void groups_report(const std::vector<GroupRecord> &records, const char *text,
                   ZanPatternGroupCb callback, void *user) {
    zan_pattern_group_clear();
    std::vector<int> opens;
    for (const GroupRecord &r : records) {
        if (r.open) {
            opens.push_back(r.position);
            continue;
        }
        if (opens.empty()) continue;
        if (r.position >= opens.back()) callback(r.group, opens.back(), r.position, text, user);
        opens.pop_back();
    }
}

// Visited (state, position) pairs beyond this many are not tracked: no match instead.
constexpr size_t visited_max = size_t(1) << 27;

// Depth-first search with an explicit stack of choice points. A (state, position) pair reached
// a second time either failed already or is an empty loop, so each is tried once: time and
// memory stay linear in states times text length.
int match_backtrack(const unsigned char *text, int length, const ZanPatternMachine *m, int p0,
                    ZanPatternGroupCb callback, void *user) {
    const std::vector<ZanPatternState> &s = m->states;
    // One column per position from p0 through the end of the text inclusive, and one bit per state
    // and column.
    size_t columns = size_t(length - p0) + 1;
    if (s.size() * columns > visited_max) return ZAN_PATTERN_NO_MATCH;
    std::vector<bool> visited(s.size() * columns, false);
    struct Choice {
        int state, position;
        size_t records;
    };
    // Each choice remembers how many group records were logged when it was pushed. Resuming it
    // cuts the log back, which drops the records of the abandoned path.
    std::vector<Choice> choices{{s[0].next1, p0, 0}};
    std::vector<GroupRecord> records;
    while (!choices.empty()) {
        Choice ch = choices.back();
        choices.pop_back();
        records.resize(ch.records);
        int k = ch.state;
        int p = ch.position;
        for (;;) {
            size_t cell = size_t(k) * columns + size_t(p - p0);
            if (visited[cell]) break;
            visited[cell] = true;
            const ZanPatternState &st = s[k];
            bool end = p >= length;
            int c = end ? 0 : text[p];
            bool ok = true;
            switch (st.kind) {
            case ZAN_PATTERN_EMPTY:
                if (is_final(st)) {
                    if (callback) groups_report(records, (const char *)text, callback, user);
                    // Returns the length matched from p0; groups are reported for this path only.
                    return p - p0;
                }
                // next2 is followed now and next1 is kept for later. For a repetition fork that
                // means the term first, so repetition is greedy; for an alternation fork it is the
                // branch after the bar. The first path to reach the final state wins, not the
                // longest.
                if (st.next1 != st.next2) choices.push_back({st.next1, p, records.size()});
                k = st.next2;
                continue;
            case ZAN_PATTERN_ANY: ok = !end && c != '\n'; break;
            // Here characters are compared exactly, and no prefix result or completion is
            // produced.
            case ZAN_PATTERN_LITERAL: ok = !end && c == st.ch; break;
            case ZAN_PATTERN_SET: ok = !end && set_test(s, k, c, false); break;
            case ZAN_PATTERN_CLASS: {
                ClassResult r = class_test(text, p, length, st.ch);
                if (r == CLASS_NO)
                    ok = false;
                else if (r == CLASS_ZERO) {
                    k = st.next1;
                    continue;
                }
                break;
            }
            case ZAN_PATTERN_LINE_START:
                if (p != 0 && text[p - 1] != '\n')
                    ok = false;
                else {
                    k = st.next1;
                    continue;
                }
                break;
            case ZAN_PATTERN_LINE_END:
                if (!end && c != '\n')
                    ok = false;
                else {
                    k = st.next1;
                    continue;
                }
                break;
            case ZAN_PATTERN_GROUP_OPEN:
            case ZAN_PATTERN_GROUP_CLOSE: {
                bool open = st.kind == ZAN_PATTERN_GROUP_OPEN;
                records.push_back({open, st.ch, open ? p : p - 1});
                k = st.next1;
                continue;
            }
            case ZAN_PATTERN_MARK_OPEN:
            case ZAN_PATTERN_MARK_CLOSE: k = st.next1; continue;
            default: ok = false;
            }
            // A failed test ends this path, and the outer loop pops the next choice.
            if (!ok) break;
            p++;
            k = st.next1;
        }
    }
    return ZAN_PATTERN_NO_MATCH;
}

} // namespace

// A null text matches as the empty one, and a null machine or a start outside 0 to the text length
// gives NO_MATCH. Machines without groups use the incremental matcher, the only one that fills
// completion. Machines with groups use backtracking, the only one that reports groups.
int zan_pattern_match(const char *text, const ZanPatternMachine *machine, int start,
                      ZanPatternGroupCb callback, void *user, std::string *completion,
                      bool caseless) {
    if (!text) text = "";
    int length = (int)std::strlen(text);
    if (!machine || start < 0 || start > length) return ZAN_PATTERN_NO_MATCH;
    // Emptied first, so any result other than PREFIX leaves it empty.
    if (completion) completion->clear();
    const unsigned char *t = (const unsigned char *)text;
    // The state lists grow with the machine and the text.
    try {
        if (!zan_pattern_has_groups(machine))
            return match_incremental(t, length, machine, start, completion, caseless);
        return match_backtrack(t, length, machine, start, callback, user);
    } catch (const std::exception &) {
        return ZAN_PATTERN_NO_MEMORY;
    }
}
