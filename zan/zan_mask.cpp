#include "zan/zan_mask.h"

#include <ctype.h>
#include <limits.h>
#include <map>
#include <utility>
#include <vector>

enum ZanMaskKind {
    ZAN_MASK_CLASS = 0,     // a character class
    ZAN_MASK_CHARACTER = 1, // one character; 0 stands for any character
    ZAN_MASK_COLLECT = 2,   // head: forced continuations are collected
    ZAN_MASK_QUIET = 3,     // head: they are not
};

// One node of the list; the first is a head that carries only its kind. Class texts and
// continuations live in strings, so that no pattern is too long for its record.
struct ZanMask {
    int min_count = 0, max_count = 0;
    int kind = ZAN_MASK_CHARACTER;
    std::string class_text;
    bool negated = false;
    char character = 0;
    ZanMask *next = nullptr;
};

void zan_mask_free(ZanMask *mask) {
    while (mask) {
        ZanMask *next = mask->next;
        delete mask;
        mask = next;
    }
}

// Decimal digits at p (at most max_digits of them when it is not 0); false without a digit or
// when the number does not fit an int.
static bool zan_mask_number(const char *&p, int max_digits, int *value) {
    if (!isdigit((unsigned char)*p)) return false;
    long long number = 0;
    for (int digits = 0; isdigit((unsigned char)*p) && (max_digits == 0 || digits < max_digits);
         digits++) {
        number = number * 10 + (*p++ - '0');
        if (number > INT_MAX) return false;
    }
    *value = (int)number;
    return true;
}

static bool zan_mask_expect(const char *&p, char c) {
    if (*p != c) return false;
    p++;
    return true;
}

namespace {

// The compiler's state: the list so far, the count waiting for the next element, the open class.
struct ZanMaskCompiler {
    ZanMask *head = new ZanMask;
    ZanMask *last = head;
    bool pending = false;
    int pending_min = 0, pending_max = 0;
    ZanMask *open_class = nullptr;

    // Appends an element with its own count, or with the pending one.
    ZanMask *append(int kind, int min_count, int max_count) {
        ZanMask *node = new ZanMask;
        node->kind = kind;
        node->min_count = pending ? pending_min : min_count;
        node->max_count = pending ? pending_max : max_count;
        pending = false;
        last->next = node;
        last = node;
        return node;
    }
    void count_pend(int a, int b) {
        pending = true;
        pending_min = a < b ? a : b;
        pending_max = a < b ? b : a;
    }
    // One character inside a class; false on an error.
    bool class_step(const char *&p) {
        char c = *p++;
        switch (c) {
        case '#': open_class->class_text += "0-9"; return true;
        case '@': open_class->class_text += "a-zA-Z"; return true;
        case '\\':
            if (!*p) return false;
            open_class->class_text += *p++;
            return true;
        case '[': return false;
        case ']': open_class = nullptr; return true;
        default: open_class->class_text += c; return true;
        }
    }
    // What follows a backslash outside a class; false on an error.
    bool escape_step(const char *&p) {
        if (pending || !*p) return false;
        if (zan_mask_expect(p, '(')) {
            int a, b;
            if (!zan_mask_number(p, 0, &a) || !zan_mask_expect(p, '-') ||
                !zan_mask_number(p, 0, &b) || !zan_mask_expect(p, ')'))
                return false;
            count_pend(a, b);
        } else if (int n; isdigit((unsigned char)*p)) {
            zan_mask_number(p, 7, &n);
            count_pend(0, n);
        } else {
            append(ZAN_MASK_CHARACTER, 1, 1)->character = *p++;
        }
        return true;
    }
    // One element outside a class; false on an error.
    bool step(const char *&p) {
        char c = *p++;
        switch (c) {
        case '#': append(ZAN_MASK_CLASS, 0, 1)->class_text = "0-9"; return true;
        case '@': append(ZAN_MASK_CLASS, 0, 1)->class_text = "a-zA-Z"; return true;
        case '*': append(ZAN_MASK_CHARACTER, 0, 1)->character = 0; return true;
        case '[':
            open_class = append(ZAN_MASK_CLASS, 0, 1);
            open_class->negated = zan_mask_expect(p, '~');
            return true;
        case ']': return false;
        case '\\': return escape_step(p);
        default: append(ZAN_MASK_CHARACTER, 1, 1)->character = c; return true;
        }
    }
};

} // namespace

ZanMask *zan_mask_compile(const char *pattern) {
    if (!pattern) return nullptr;
    ZanMaskCompiler compiler;
    const char *p = pattern;
    compiler.head->kind = zan_mask_expect(p, '$') ? ZAN_MASK_QUIET : ZAN_MASK_COLLECT;
    bool ok = true;
    while (ok && *p) ok = compiler.open_class ? compiler.class_step(p) : compiler.step(p);
    // A pattern must not end inside a class or with a count that has no element.
    if (!ok || compiler.open_class || compiler.pending) {
        zan_mask_free(compiler.head);
        return nullptr;
    }
    return compiler.head;
}

// Class members are ranges (a character, '-', a character not below it) and single characters.
static bool zan_mask_member(const std::string &members, unsigned char c) {
    for (size_t i = 0; i < members.size();) {
        unsigned char first = members[i];
        if (i + 2 < members.size() && members[i + 1] == '-' &&
            (unsigned char)members[i + 2] >= first) {
            if (c >= first && c <= (unsigned char)members[i + 2]) return true;
            i += 3;
        } else {
            if (c == first) return true;
            i++;
        }
    }
    return false;
}

// The end of the text (0) never matches.
static bool zan_mask_test(const ZanMask *node, char c) {
    if (!c) return false;
    if (node->kind == ZAN_MASK_CHARACTER) return node->character == 0 || node->character == c;
    return zan_mask_member(node->class_text, (unsigned char)c) != node->negated;
}

// True when some node from this one on must occur at least once.
static bool zan_mask_required(const ZanMask *node) {
    for (; node; node = node->next)
        if (node->min_count > 0) return true;
    return false;
}

namespace {

struct ZanMaskRun {
    const char *text = "";
    bool collecting = false;
    int continuations = 0; // distinct continuations met
    std::string last;      // the latest one
    const ZanMask *after = nullptr;
    std::map<std::pair<const ZanMask *, size_t>, int> known; // answers of nodes at positions

    // The characters forced from the node on, when the text already holds `taken` of the
    // node's repetitions: single characters of fixed count, up to the first other node.
    void record(const ZanMask *node, int taken) {
        std::string forced;
        for (; node && node->kind == ZAN_MASK_CHARACTER && node->character &&
               node->min_count == node->max_count;
             node = node->next, taken = 0)
            forced.append((size_t)(node->max_count - taken), node->character);
        if (continuations == 0 || forced != last) continuations++;
        last = forced;
        after = node;
    }
};

// A node being matched from `start`; `position` is after its `taken` repetitions so far.
struct ZanMaskFrame {
    const ZanMask *node;
    size_t start, position;
    int taken;
    int last;     // the latest answer of the rest of the list, 0 before any
    bool final;   // the rest is matched after the maximum count
    bool waiting; // for the answer of the rest
};

} // namespace

// The answer for matching from the node at the position when no repetitions need trying
// (>= 0); otherwise -1 with the frame that tries them.
static int zan_mask_enter(ZanMaskRun &run, const ZanMask *node, size_t p, ZanMaskFrame *frame) {
    const char *text = run.text;
    if (!text[p]) {
        if (!node) return ZAN_MASK_COMPLETE;
        if (run.collecting) run.record(node, 0);
        return zan_mask_required(node) ? ZAN_MASK_INCOMPLETE : ZAN_MASK_COMPLETE;
    }
    if (!node) return ZAN_MASK_NONE;
    if (auto known = run.known.find({node, p}); known != run.known.end()) return known->second;
    size_t start = p;
    for (int k = 0; k < node->min_count; k++, p++) {
        if (!text[p]) {
            if (run.collecting) run.record(node, k);
            return ZAN_MASK_INCOMPLETE;
        }
        if (!zan_mask_test(node, text[p])) return ZAN_MASK_NONE;
    }
    *frame = {node, start, p, node->min_count, ZAN_MASK_NONE, false, false};
    return -1;
}

// Matches the list from the node at the start of the text; shorter repetitions are tried
// first. The frames live on the heap, so that long patterns do not exhaust the stack, and the
// answer of each node at each position is kept, so that optional elements in a row do not make
// the search exponential.
static int zan_mask_visit(ZanMaskRun &run, const ZanMask *first) {
    std::vector<ZanMaskFrame> stack;
    ZanMaskFrame frame;
    int result = zan_mask_enter(run, first, 0, &frame);
    if (result < 0) stack.push_back(frame);
    while (!stack.empty()) {
        ZanMaskFrame &top = stack.back();
        int answer = -1;
        if (top.waiting) {
            top.waiting = false;
            if (top.final) {
                bool matched = result == ZAN_MASK_COMPLETE || result == ZAN_MASK_INCOMPLETE;
                answer = matched ? result : top.last;
            } else if (result == ZAN_MASK_COMPLETE) {
                answer = result;
            } else if (top.last = result; !zan_mask_test(top.node, run.text[top.position])) {
                answer = top.last;
            } else {
                top.position++;
                top.taken++;
            }
        }
        if (answer >= 0) {
            run.known[{top.node, top.start}] = answer;
            result = answer;
            stack.pop_back();
            continue;
        }
        top.final = top.taken >= top.node->max_count;
        top.waiting = true;
        const ZanMask *rest = top.node->next;
        size_t position = top.position;
        result = zan_mask_enter(run, rest, position, &frame);
        if (result < 0) stack.push_back(frame);
    }
    return result;
}

int zan_mask_match(const ZanMask *mask, const char *text, std::string *continuation) {
    if (continuation) continuation->clear();
    if (!mask) return ZAN_MASK_COMPLETE;
    ZanMaskRun run;
    if (text) run.text = text;
    run.collecting = continuation && mask->kind == ZAN_MASK_COLLECT;
    int result = zan_mask_visit(run, mask->next);
    // Only a continuation that every way of matching agrees on is forced.
    if (run.collecting && run.continuations == 1 && !run.last.empty()) {
        *continuation = run.last;
        return zan_mask_required(run.after) ? ZAN_MASK_INCOMPLETE : ZAN_MASK_COMPLETE;
    }
    return result;
}
