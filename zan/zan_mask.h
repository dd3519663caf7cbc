// Input masks of text boxes: a small pattern language compiled into a list of elements with
// repetition counts, and a matcher that tells whether a text is complete, an incomplete beginning
// or impossible, and which characters the pattern forces next.
//
// Pattern: "#" a digit, "@" a letter, "*" any character (each 0 or 1 times); "[...]" a class and
// "[~...]" a negated one (0 or 1 times; inside, "#" and "@" add their ranges, a backslash quotes
// the next character, "a-z" is a range); "\(n-m)" makes the next element occur n to m times and
// "\n" 0 to n times; a backslash before any other character quotes it; any other character
// occurs exactly once. A leading "$" turns forced continuations off.
#pragma once

#include <string>

struct ZanMask;

// The compiled pattern, or NULL for a NULL pattern or one with an error. Free it with
// zan_mask_free.
ZanMask *zan_mask_compile(const char *pattern);
void zan_mask_free(ZanMask *mask);

enum ZanMaskResult {
    ZAN_MASK_NONE = 0,       // no text that begins with this one can match
    ZAN_MASK_COMPLETE = 1,   // the text matches
    ZAN_MASK_INCOMPLETE = 2, // the text is an incomplete beginning of a match
};

// Matches the text (NULL counts as empty); a NULL mask accepts everything. With a continuation
// text given, it receives the characters the pattern forces after the text (the empty text when
// there are none, or when the pattern began with "$").
int zan_mask_match(const ZanMask *mask, const char *text, std::string *continuation);
