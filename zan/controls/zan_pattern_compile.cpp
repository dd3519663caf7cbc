// Compiler of mask patterns: recursive descent, one state per construct, successors by index.
#include "zan/controls/zan_pattern.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

// Characters for each syntax role, indexed by the enum below, so "|" is ALT at 0 and "~" is MARK
// at 16. zan_pattern_special_set may replace any of the seventeen, and index 17 stays the
// terminator. A role whose character is set to zero never matches, because at() refuses the end of
// the pattern.
char special[18] = "|*+()[]-^/.?^${}~";

// Role numbers, used only as indexes into special. LINE_START and NEGATE share "^" by default:
// term() reads it as negation only directly after a set opens, and as a line start everywhere
// else.
enum {
    ALT,
    STAR,
    PLUS,
    OPEN,
    CLOSE,
    SET_OPEN,
    SET_CLOSE,
    RANGE,
    NEGATE,
    ESCAPE,
    ANY,
    OPTION,
    LINE_START,
    LINE_END,
    GROUP_OPEN,
    GROUP_CLOSE,
    MARK
};

// Nesting of reported groups and of the descent: beyond these the pattern is refused rather
// than a stack overrun.
constexpr int group_depth_max = 29;
constexpr int descent_depth_max = 1000;

// Thrown from any depth of the descent and caught only in zan_pattern_compile, which turns it into
// ZAN_PATTERN_SYNTAX.
struct SyntaxError {};

struct Compiler {
    const char *pattern;
    int pos = 0;
    // Next free state. State 0 is kept for the header that zan_pattern_compile writes last.
    int n = 1;
    // Grows 30 at a time. allocate() keeps at least two slots past n, so writes to states[n] and
    // states[n + 1] stay in range.
    std::vector<ZanPatternState> states = std::vector<ZanPatternState>(30);
    int group_depth = 0;
    // Numbers groups in the order their openers appear, and a group's opener and closer carry the
    // same number.
    unsigned char group_counter = 0;
    // Becomes 'd' once any group is compiled. zan_pattern_compile stores it in state 0, where
    // zan_pattern_has_groups reads it.
    unsigned char header = 'e';
    int depth = 0;

    char cur() const { return pattern[pos]; }
    bool at(int role) const { return cur() != 0 && cur() == special[role]; }
    void skip() {
        if (cur()) pos++;
    }
    void allocate() {
        n++;
        if (states.size() <= size_t(n) + 1) states.resize(states.size() + 30);
    }
    // Writes state n with both successors at n + 1, so states built in turn run straight on. Forks
    // and loops are made afterwards by redirecting these successors.
    void build(unsigned char c, int kind) {
        states[n] = {c, kind, n + 1, n + 1};
        allocate();
    }
    // Retargets only those successors of s that equal from, so a fork's other branch is left as it
    // is.
    void redirect(int s, int from, int to) {
        if (states[s].next1 == from) states[s].next1 = to;
        if (states[s].next2 == from) states[s].next2 = to;
    }
    // The characters that end a sequence, and those no term may start with.
    bool sequence_end() const {
        return !cur() || at(ALT) || at(CLOSE) || at(STAR) || at(SET_CLOSE) || at(GROUP_CLOSE) ||
               at(PLUS);
    }

    int alternative();
    int sequence();
    int term();
    int suffix(int k, int r);
    void set_members();
    int escape();
};

struct Depth {
    Compiler &c;
    explicit Depth(Compiler &compiler) : c(compiler) {
        if (++c.depth > descent_depth_max) throw SyntaxError{};
    }
    ~Depth() { c.depth--; }
};

// Compiles the left branch, then the rest of the alternation by recursion, so "a|b|c" nests as
// a|(b|c). Trace of "a|b": 'a' goes to 1, the fork slot is 2 and 'b' goes to 3. State 0 is then
// sent to fork 2, which leads to 1 or 3. State 1 is sent to join 4, which runs on to the final
// state 5.
int Compiler::alternative() {
    Depth guard(*this);
    int k = n;
    int r = sequence();
    if (!at(ALT)) return r;
    int a = n;
    skip();
    allocate();
    int b = alternative();
    // The state before the left branch still points at that branch's entry; it must enter through
    // the fork, or the right branch could never be reached. The left branch's last state ran on
    // into the fork's slot, so it is sent to the join instead.
    redirect(k - 1, r, a);
    redirect(a - 1, a, n);
    states[a] = {0, ZAN_PATTERN_EMPTY, r, b};
    states[n] = {0, ZAN_PATTERN_EMPTY, n + 1, n + 1};
    allocate();
    return a;
}

// Terms one after another (a loop, so a long pattern needs no deep recursion).
int Compiler::sequence() {
    int r = term();
    while (!sequence_end()) term();
    // A sequence may end only at the end of the pattern or at a character its caller consumes. A
    // stray "]" or a second quantifier, as in "a*+", lands here.
    if (cur() && !at(ALT) && !at(CLOSE) && !at(GROUP_CLOSE)) throw SyntaxError{};
    return r;
}

int Compiler::term() {
    Depth guard(*this);
    int k = n;
    int r;
    // Plain parentheses build no state of their own; the inner alternation's entry becomes the
    // term's entry.
    if (at(OPEN)) {
        skip();
        r = alternative();
        if (!at(CLOSE)) throw SyntaxError{};
        skip();
    } else if (at(GROUP_OPEN)) {
        // group_depth counts the groups open now, so a thirtieth nested group is refused.
        if (group_depth == group_depth_max) throw SyntaxError{};
        header = 'd';
        r = n;
        unsigned char g = group_counter++;
        build(g, ZAN_PATTERN_GROUP_OPEN);
        group_depth++;
        skip();
        // The result is not needed: the opener runs on to n + 1, and alternative() redirects the
        // state before it (here the opener) to its fork.
        alternative();
        if (!at(GROUP_CLOSE)) throw SyntaxError{};
        group_depth--;
        build(g, ZAN_PATTERN_GROUP_CLOSE);
        skip();
    } else if (at(ANY)) {
        r = n;
        build(1, ZAN_PATTERN_ANY);
        skip();
    } else if (at(MARK)) {
        r = n;
        skip();
        allocate();
        int t = term();
        // The marked term, with any suffix, sits between an opener reserved at r and a closer. The
        // opener's first successor is the term's entry and its second is the closer.
        states[r] = {1, ZAN_PATTERN_MARK_OPEN, t, n};
        build(1, ZAN_PATTERN_MARK_CLOSE);
    } else if (at(LINE_START) || at(LINE_END)) {
        r = n;
        build(1, at(LINE_START) ? ZAN_PATTERN_LINE_START : ZAN_PATTERN_LINE_END);
        skip();
    } else if (at(SET_OPEN)) {
        skip();
        r = n;
        // A set is one state, followed by its members as consecutive states and then an empty
        // terminator. next1 points to that terminator, which runs on past the set, and next2 is 1
        // for a negated set. "[]" compiles with no members and so matches no character.
        states[n] = {0, ZAN_PATTERN_SET, 0, 0};
        if (at(NEGATE)) {
            states[n].next2 = 1;
            skip();
        }
        allocate();
        // A range needs a lower bound, so "-" cannot come first in a set.
        if (at(RANGE)) throw SyntaxError{};
        set_members();
        int end = n;
        build(0, ZAN_PATTERN_EMPTY);
        states[r].next1 = end;
        skip();
    } else if (at(ESCAPE)) {
        skip();
        r = escape();
    } else if (cur() && !sequence_end() && !at(SET_OPEN)) {
        r = n;
        build(cur(), ZAN_PATTERN_LITERAL);
        skip();
    } else {
        throw SyntaxError{};
    }
    return suffix(k, r);
}

// At most one of "*", "?", "+" after a term that began at state k with its entry r.
int Compiler::suffix(int k, int r) {
    if (!at(STAR) && !at(OPTION) && !at(PLUS)) return r;
    int s = n;
    // State s forks to s + 1, past the term, or back to the entry r. For "+" the fork just follows
    // the term, so the term runs once before the first choice. Trace of "a*": 'a' is at 1 and the
    // fork at 2 leads to 3 or 1. State 0 is redirected to 2, and 'a' already runs on to 2.
    states[s] = {0, ZAN_PATTERN_EMPTY, s + 1, r};
    if (at(PLUS)) {
        allocate();
        skip();
        return r;
    }
    // The state before the term now enters the loop; it may already lead to the term's entry
    // through an alternative in a group, so zero repetitions are allowed there too.
    redirect(k - 1, k, s);
    redirect(k - 1, r, s);
    allocate();
    if (at(OPTION)) {
        // For "?" the term's last state skips the fork and goes on to the empty state built below,
        // so the term is taken at most once. For "a?", fork 2 leads to 3 or 1, and 'a' leads to 3.
        redirect(s - 1, s, s + 1);
        skip();
        build(0, ZAN_PATTERN_EMPTY);
        return s;
    }
    skip();
    return s;
}

// Escaped character inside a set or a term: "e" escape, "n" newline, "t" tab, else itself.
unsigned char escaped_char(char c) {
    switch (c) {
    case 'e': return 27;
    case 'n': return '\n';
    case 't': return '\t';
    default: return (unsigned char)c;
    }
}

// Each member adds one state after the set state. A "-" turns the state before it into a range,
// with the low bound in ch and the high bound in next1. A second "-" raises the high bound, so
// "a-c-e" covers a to e. Escapes here give only the characters of escaped_char, so class letters
// stand for themselves.
void Compiler::set_members() {
    while (!at(SET_CLOSE)) {
        // A set may not run past the end of the pattern or of the line.
        if (!cur() || cur() == '\n') throw SyntaxError{};
        if (at(ESCAPE)) {
            skip();
            if (!cur()) throw SyntaxError{};
            build(escaped_char(cur()), ZAN_PATTERN_MEMBER);
            skip();
        } else if (at(RANGE)) {
            skip();
            if (!cur() || cur() == '\n' || at(SET_CLOSE)) throw SyntaxError{};
            bool escaped = at(ESCAPE);
            if (escaped) {
                skip();
                if (!cur()) throw SyntaxError{};
            }
            unsigned char high = escaped ? escaped_char(cur()) : (unsigned char)cur();
            ZanPatternState &prev = states[n - 1];
            if (prev.kind == ZAN_PATTERN_MEMBER)
                prev = {prev.ch, ZAN_PATTERN_RANGE, high, 0};
            else if (prev.kind == ZAN_PATTERN_RANGE)
                prev.next1 = high;
            else
                throw SyntaxError{};
            skip();
        } else {
            // "^" after the first position and "$" are plain members, as in most such languages.
            build((unsigned char)cur(), ZAN_PATTERN_MEMBER);
            skip();
        }
        // build() gave each member n + 1 successors. Clearing them keeps members from reading as
        // moves, while a range keeps its high bound in next1.
        states[n - 1].next2 = 0;
        if (states[n - 1].kind == ZAN_PATTERN_MEMBER) states[n - 1].next1 = 0;
    }
}

// Up to `digits` digits of the base from the read position; -1 when there is none.
int read_number(const char *p, int base, int digits, int *count) {
    // Letters are valued from 10 up and any other character as 99, so the first character outside
    // the base ends the number. For example, "41z" in base 16 with two digits gives 65 with count
    // 2.
    int value = 0;
    *count = 0;
    while (*count < digits && p[*count]) {
        int c = (unsigned char)p[*count];
        int d = std::isdigit(c) ? c - '0' : std::isxdigit(c) ? std::tolower(c) - 'a' + 10 : 99;
        if (d >= base) break;
        value = value * base + d;
        ++*count;
    }
    return *count ? value : -1;
}

// Class names, in the row order that class_test in the matcher uses.
const char class_letters[] = "wWdDSsblL";

// Starts at the character just after the escape character. A class letter gives a CLASS state
// carrying its row. "o" takes up to three octal digits and "x" up to two hex digits, with at least
// one required. A leading decimal digit starts up to three decimal digits, so "/65" is 'A' and
// "/1234" is 123 followed by the literal '4'. Values above 255, such as "/o777" or "/300", are
// refused.
int Compiler::escape() {
    int r = n;
    char c = cur();
    if (!c) throw SyntaxError{};
    if (const char *row = std::strchr(class_letters, c)) {
        build((unsigned char)(row - class_letters), ZAN_PATTERN_CLASS);
        skip();
        return r;
    }
    int value;
    int count = 0;
    if (c == 'o' || c == 'x') {
        value = read_number(pattern + pos + 1, c == 'o' ? 8 : 16, c == 'o' ? 3 : 2, &count);
        if (value < 0) throw SyntaxError{};
        pos += 1 + count;
    } else if (std::isdigit((unsigned char)c)) {
        value = read_number(pattern + pos, 10, 3, &count);
        pos += count;
    } else {
        value = escaped_char(c);
        skip();
    }
    if (value > 255) {
        std::fputs("EE\n", stdout);
        std::fflush(stdout);
        throw SyntaxError{};
    }
    build((unsigned char)value, ZAN_PATTERN_LITERAL);
    return r;
}

} // namespace

// Changes the table that every later compile reads. For a position outside 0 to 16 it returns 0
// and changes nothing, so the terminator at 17 cannot be replaced.
int zan_pattern_special_set(int position, char c) {
    if (position < 0 || position > 16) return 0;
    special[position] = c;
    return 1;
}

// Returns 0 for a position outside the table.
char zan_pattern_special_get(int position) {
    return position >= 0 && position <= 16 ? special[position] : 0;
}

// On success *machine receives a new machine that the caller frees with zan_pattern_free, and 0 is
// returned; on failure *machine is left untouched. A null pattern is compiled as the empty one,
// which has no term and is refused.
int zan_pattern_compile(const char *pattern, ZanPatternMachine **machine) {
    try {
        Compiler c;
        c.pattern = pattern ? pattern : "";
        int s = c.alternative();
        // State 0 holds the header character and enters the pattern at s. The last state gets zero
        // successors, which the matchers take as the final state, and the spare slots are cut off.
        c.states[0] = {c.header, ZAN_PATTERN_EMPTY, s, c.n + 1};
        c.states[c.n] = {0, ZAN_PATTERN_EMPTY, 0, 0};
        c.states.resize(c.n + 1);
        *machine = new ZanPatternMachine{std::move(c.states)};
    } catch (const SyntaxError &) {
        return ZAN_PATTERN_SYNTAX;
    } catch (const std::exception &) {
        return ZAN_PATTERN_NO_MEMORY;
    }
    return 0;
}

void zan_pattern_free(ZanPatternMachine *machine) {
    delete machine;
}

bool zan_pattern_has_groups(const ZanPatternMachine *machine) {
    return machine->states[0].ch != 'e';
}
