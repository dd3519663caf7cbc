/*
 * Interns each reserved word when a state is set up and stores, in the string's mark,
 * KEL_MARK_RESERVED plus the word's position in the array.
 */
#include "kel/kel_reserved.h"

#include "kel/kel_string.h"

const char *const kel_reserved_words[KEL_RESERVED_COUNT] = {
    "and",   "break", "do",  "else", "elseif", "end",    "for",  "function", "if",
    "local", "nil",   "not", "or",   "repeat", "return", "then", "until",    "while"};

void kel_reserved_words_init(KelState *state) {
    for (int i = 0; i < KEL_RESERVED_COUNT; ++i) {
        kel_string_intern_c(state, kel_reserved_words[i])->mark = KEL_MARK_RESERVED + i;
    }
}
