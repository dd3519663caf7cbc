// The lexer: turns the bytes of a source chunk, read from an input stream, into tokens for the
// parser, and formats the compile errors of the lexer, the parser and the code generator.
#pragma once

#include "kel/kel_object.h"
#include "kel/kel_reserved.h"

struct KelStream;
struct KelCompilerFrame;

// Tokens other than single characters (which are their own character code).
enum KelToken {
    KEL_TOKEN_AND = KEL_TOKEN_FIRST_RESERVED,
    KEL_TOKEN_BREAK,
    KEL_TOKEN_DO,
    KEL_TOKEN_ELSE,
    KEL_TOKEN_ELSEIF,
    KEL_TOKEN_END,
    KEL_TOKEN_FOR,
    KEL_TOKEN_FUNCTION,
    KEL_TOKEN_IF,
    KEL_TOKEN_LOCAL,
    KEL_TOKEN_NIL,
    KEL_TOKEN_NOT,
    KEL_TOKEN_OR,
    KEL_TOKEN_REPEAT,
    KEL_TOKEN_RETURN,
    KEL_TOKEN_THEN,
    KEL_TOKEN_UNTIL,
    KEL_TOKEN_WHILE,
    KEL_TOKEN_NAME,
    KEL_TOKEN_CONCAT,
    KEL_TOKEN_DOTS,
    KEL_TOKEN_EQ,
    KEL_TOKEN_GE,
    KEL_TOKEN_LE,
    KEL_TOKEN_NE,
    KEL_TOKEN_NUMBER,
    KEL_TOKEN_STRING,
    KEL_TOKEN_EOS,
};

// Room for the text of any token code.
enum { KEL_TOKEN_TEXT_SIZE = 12 };

// A name or string token carries its interned string, a number token its value.
union KelTokenValue {
    double number;
    KelString *string;
};

struct KelLexToken {
    int code;
    KelTokenValue value;
};

struct KelLexer {
    int current; // the current character, KEL_STREAM_END at the end
    KelLexToken token;
    KelLexToken lookahead; // code KEL_TOKEN_EOS: none
    KelCompilerFrame *frame;
    KelState *state;
    KelStream *stream;
    int line;
    int last_line; // the line of the last token consumed
    KelString *source;
    int nesting; // statements and expressions being compiled inside one another
};

void kel_lexer_init(KelState *state, KelLexer *lexer, KelStream *stream, KelString *source);
int kel_token_scan(KelLexer *lexer, KelTokenValue *value);
void kel_line_next(KelLexer *lexer);
void kel_limit_enforce(KelLexer *lexer, int value, int limit, const char *what);
void kel_token_text(int token, char *out);

[[noreturn]] void kel_compile_error_raise(KelLexer *lexer, const char *message,
                                          const char *token_text);
// Names the token by its text, or for names, numbers and strings by the text read for it.
[[noreturn]] void kel_compile_error_at_token(KelLexer *lexer, const char *message, int token);
