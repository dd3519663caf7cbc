// The reserved words of the language, recognised by the lexer through their strings' marks.
#pragma once

struct KelState;

enum { KEL_RESERVED_COUNT = 18, KEL_TOKEN_FIRST_RESERVED = 257 };

extern const char *const kel_reserved_words[KEL_RESERVED_COUNT];

// Interns the words in token order and marks word i with i + 3, which also fixes it.
void kel_reserved_words_init(KelState *state);
