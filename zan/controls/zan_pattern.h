// The pattern engine of the input masks: a small regular-expression language compiled into a
// nondeterministic machine of states, matched either incrementally (which also tells whether the
// text is an unfinished beginning of an acceptable one and which characters are forced next) or,
// for patterns with reported groups "{...}", by backtracking, reporting each group's span.
//
// Special characters (replaceable by position, see zan_pattern_special_set):
//   0 "|" alternative   1 "*" zero or more   2 "+" one or more   3 "(" 4 ")" group
//   5 "[" 6 "]" set     7 "-" range in a set 8 "^" negated set   9 "/" escape
//   10 "." any but newline   11 "?" optional   12 "^" line start   13 "$" line end
//   14 "{" 15 "}" reported group   16 "~" marker (matches the marked term as if unmarked)
// Escapes: /w /W /d /D /s /S /l /L classes, /b word boundary, /e /n /t, /oNNN octal, /xNN hex,
// /NNN decimal, any other character itself.
#pragma once

#include <string>
#include <vector>

enum ZanPatternKind {
    ZAN_PATTERN_EMPTY = 1,
    ZAN_PATTERN_ANY = 2,
    ZAN_PATTERN_LITERAL = 3,
    ZAN_PATTERN_CLASS = 4,
    ZAN_PATTERN_SET = 5,
    ZAN_PATTERN_RANGE = 50,
    ZAN_PATTERN_MEMBER = 51,
    ZAN_PATTERN_LINE_START = 6,
    ZAN_PATTERN_LINE_END = 7,
    ZAN_PATTERN_GROUP_OPEN = 71,
    ZAN_PATTERN_GROUP_CLOSE = 72,
    ZAN_PATTERN_MARK_OPEN = 81,
    ZAN_PATTERN_MARK_CLOSE = 82,
};

struct ZanPatternState {
    unsigned char ch;
    int kind;
    int next1;
    int next2;
};

// State 0 is the header: character 'e' (incremental) or 'd' (reported groups, backtracking),
// next1 the start state. The last state is the final one.
struct ZanPatternMachine {
    std::vector<ZanPatternState> states;
};

enum {
    ZAN_PATTERN_NO_MATCH = -1,
    ZAN_PATTERN_NO_MEMORY = -2,
    ZAN_PATTERN_SYNTAX = -3,
    ZAN_PATTERN_PREFIX = -4,
};

// Called after a successful backtracking match for every reported group, in closing order, with
// the positions of its first and last characters; empty groups are not reported.
typedef void (*ZanPatternGroupCb)(int group, int start, int end, const char *text, void *user);

// Replaces the special character at a position 0 to 16 (1), else 0.
int zan_pattern_special_set(int position, char c);
char zan_pattern_special_get(int position);

// 0 and the machine (free it with zan_pattern_free), or ZAN_PATTERN_SYNTAX. A decimal, octal or
// hexadecimal escape above 255 also prints "EE" on standard output.
int zan_pattern_compile(const char *pattern, ZanPatternMachine **machine);
void zan_pattern_free(ZanPatternMachine *machine);
// Whether the machine has reported groups (matched by backtracking).
bool zan_pattern_has_groups(const ZanPatternMachine *machine);

// Matches from the start position: the length of the match (n >= 0), ZAN_PATTERN_NO_MATCH, or
// (incremental machines only) ZAN_PATTERN_PREFIX when the whole rest of the text is a proper
// beginning of an acceptable text; then the completion, when given, receives the characters the
// pattern forces next (empty when none). An incremental match that cannot go on returns the
// longest accepted prefix. Caseless compares letters without regard to case (incremental only);
// the callback is used by backtracking machines only.
int zan_pattern_match(const char *text, const ZanPatternMachine *machine, int start,
                      ZanPatternGroupCb callback, void *user, std::string *completion,
                      bool caseless);

// ---- Search and collected groups (zan_pattern_search.cpp) ----

// A group callback that appends {group, start, end - start + 1} to the process-wide list.
void zan_pattern_group_collect(int group, int start, int end, const char *text, void *user);
// The next collected entry (1), or 0 at the end of the list; each output may be null.
int zan_pattern_group_next(int *group, int *start, int *length);
// Empties the list (a backtracking report does this before it reports a match's groups).
void zan_pattern_group_clear();

// Finds the pattern in the text from the start: a leading "@" anchors it at the start, a
// leading "%" finds every match (each recorded in the list), anything else the first match.
// Returns the match's result (length or ZAN_PATTERN_PREFIX), ZAN_PATTERN_NO_MATCH, or the
// compiler's error; *position (when not null) gets where the match begins, or the start.
// The last pattern shorter than 200 characters is kept compiled.
int zan_pattern_search(int *position, const char *text, const char *pattern, int start,
                       ZanPatternGroupCb callback, void *user, std::string *completion,
                       bool caseless);
