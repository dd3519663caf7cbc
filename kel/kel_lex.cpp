/*
 * Scans source bytes one at a time from the stream into tokens. kel_token_scan skips blanks and
 * comments, then hands names, numbers and strings to readers that copy their bytes into the
 * state's shared scratch buffer through char_save before converting or interning them. The lexer
 * always holds one character of lookahead in current, so each reader starts on the token's first
 * byte and leaves current on the byte after it. Every newline passes through kel_line_next, which
 * keeps the line count used in errors. Errors carry the last token's text and the chunk label, and
 * do not return.
 */
#include "kel/kel_lex.h"

#include <ctype.h>
#include <stdio.h>

#include "kel/kel_call.h"
#include "kel/kel_load.h"
#include "kel/kel_memory.h"
#include "kel/kel_state.h"
#include "kel/kel_stream.h"
#include "kel/kel_string.h"
#include "kel/kel_value.h"

// Free bytes kept ahead of the text in the scratch buffer, and its first size. When the room runs
// short the buffer doubles, so that a token of n bytes costs O(n) in copies.
constexpr size_t KEL_LEX_ROOM = 10;
constexpr size_t KEL_LEX_FIRST_SIZE = 138;

// Texts of the tokens from KEL_TOKEN_NAME on, in enum order; name, number and string are empty
// because their text is whatever was read, which the error path then takes from the scratch
// buffer.
static const char *const kel_token_texts[] = {
    "", "..", "...", "==", ">=", "<=", "~=", "", "", "<eof>"};

// Writes a token's text into out, which needs KEL_TOKEN_TEXT_SIZE bytes: a code below 256 is its
// own character, e.g. '+' gives "+"; reserved words come from kel_reserved_words and the rest from
// kel_token_texts, e.g. KEL_TOKEN_DOTS gives "...".
void kel_token_text(int token, char *out) {
    if (token < 256) {
        out[0] = static_cast<char>(token);
        out[1] = '\0';
    } else if (token < KEL_TOKEN_NAME) {
        snprintf(out, KEL_TOKEN_TEXT_SIZE, "%s", kel_reserved_words[token - KEL_TOKEN_AND]);
    } else {
        snprintf(out, KEL_TOKEN_TEXT_SIZE, "%s", kel_token_texts[token - KEL_TOKEN_NAME]);
    }
}

// The message, token text and chunk label are each capped by the precisions in the format (99, 30
// and 80 bytes), and the label buffer is 80 bytes, so the text stays bounded whatever the length
// of the source name.
void kel_compile_error_raise(KelLexer *lexer, const char *message, const char *token_text) {
    char label[80];
    kel_source_label_format(label, kel_string_text(lexer->source), sizeof label);
    kel_error_format(lexer->state, "%.99s;\n  last token read: `%.30s' at line %d in %.80s",
                     message, token_text, lexer->line, label);
}

void kel_compile_error_at_token(KelLexer *lexer, const char *message, int token) {
    char text[KEL_TOKEN_TEXT_SIZE];
    kel_token_text(token, text);
    // The scratch buffer always holds the text read last, terminated.
    kel_compile_error_raise(lexer, message, text[0] ? text : lexer->state->buffer);
}

// A value equal to the limit is still accepted; only one past it raises, naming the current token,
// e.g. a chunk of KEL_INDEX_LIMIT + 1 lines.
void kel_limit_enforce(KelLexer *lexer, int value, int limit, const char *what) {
    if (value <= limit) return;
    char message[100];
    snprintf(message, sizeof message, "too many %.50s (limit=%d)", what, limit);
    kel_compile_error_at_token(lexer, message, lexer->token.code);
}

// Advances the one-character lookahead without saving the byte, so readers call char_save first
// when the byte belongs to the token.
static void char_next(KelLexer *lexer) {
    lexer->current = kel_stream_byte_get(lexer->stream);
}

// Stores a character at length and keeps the text terminated, so that an error can show it.
static void char_save(KelLexer *lexer, size_t &length, int c) {
    KelState *state = lexer->state;
    // The check keeps KEL_LEX_ROOM bytes free past the write, which also leaves room for the
    // terminator. E.g. with the first size 138, a save at length 128 fits (128 + 10 is not above
    // 138), but at 129 the buffer grows to 2 * 139 = 278.
    if (length + KEL_LEX_ROOM > state->buffer_size) {
        kel_buffer_reserve(state, 2 * (length + KEL_LEX_ROOM));
    }
    state->buffer[length++] = static_cast<char>(c);
    state->buffer[length] = '\0';
}

static void char_save_next(KelLexer *lexer, size_t &length) {
    char_save(lexer, length, lexer->current);
    char_next(lexer);
}

// Called with current on a newline: consumes it, counts the line and raises once the count passes
// KEL_INDEX_LIMIT.
void kel_line_next(KelLexer *lexer) {
    char_next(lexer);
    ++lexer->line;
    kel_limit_enforce(lexer, lexer->line, KEL_INDEX_LIMIT, "lines in a chunk");
}

void kel_lexer_init(KelState *state, KelLexer *lexer, KelStream *stream, KelString *source) {
    lexer->state = state;
    lexer->stream = stream;
    lexer->source = source;
    lexer->frame = nullptr;
    // EOS in lookahead means no token is waiting; token is EOS before anything is scanned.
    lexer->token.code = KEL_TOKEN_EOS;
    lexer->lookahead.code = KEL_TOKEN_EOS;
    lexer->line = 1;
    lexer->last_line = 1;
    lexer->nesting = 0;
    // The buffer is terminated at once, so an error before any token is read shows empty text
    // rather than stale bytes.
    kel_buffer_reserve(state, KEL_LEX_FIRST_SIZE)[0] = '\0';
    char_next(lexer);
    // A first line starting with '#' is skipped up to, but not including, its newline; the scanner
    // then counts that newline, so line numbers stay right.
    if (lexer->current == '#') {
        while (lexer->current != '\n' && lexer->current != KEL_STREAM_END) char_next(lexer);
    }
}

static bool is_digit(int c) {
    // The end marker is ruled out before isdigit sees it, so it never counts as a digit whatever
    // its value.
    return c != KEL_STREAM_END && isdigit(c);
}

static void digits_read(KelLexer *lexer, size_t &length) {
    while (is_digit(lexer->current)) char_save_next(lexer, length);
}

// Collects digits, an optional point and fraction and an optional exponent into the scratch
// buffer, then converts the whole text at once. point_read is set when the caller has already
// consumed a point followed by a digit, as for ".5", so the point is saved first. E.g. "3.5e-2" is
// collected whole; "1e" is collected too and left for kel_text_to_number to reject.
static void numeral_read(KelLexer *lexer, bool point_read, KelTokenValue *value) {
    size_t length = 0;
    if (point_read) char_save(lexer, length, '.');
    digits_read(lexer, length);
    if (lexer->current == '.') {
        char_save_next(lexer, length);
        // A second point straight after the first, as in "1..x", could be a numeral followed by
        // concatenation; the form is refused outright.
        if (lexer->current == '.') {
            char_save_next(lexer, length);
            kel_compile_error_at_token(
                lexer, "ambiguous syntax (decimal point x string concatenation)", KEL_TOKEN_NUMBER);
        }
    }
    digits_read(lexer, length);
    if (lexer->current == 'e' || lexer->current == 'E') {
        char_save_next(lexer, length);
        if (lexer->current == '+' || lexer->current == '-') char_save_next(lexer, length);
        digits_read(lexer, length);
    }
    if (!kel_text_to_number(lexer->state->buffer, &value->number)) {
        kel_compile_error_at_token(lexer, "malformed number", KEL_TOKEN_NUMBER);
    }
}

// Any other character stands for itself, so an escaped quote gives the quote and a doubled
// backslash one backslash.
static int escape_byte(int c) {
    switch (c) {
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    default: return c;
    }
}

// The opening quote is saved at buffer[0] and the closing one at the end, so the string is
// interned from buffer + 1 with length - 2 bytes. Only the same quote character closes it; the
// other one is ordinary text.
static void quoted_string_read(KelLexer *lexer, KelTokenValue *value) {
    int quote = lexer->current;
    size_t length = 0;
    char_save_next(lexer, length);
    while (lexer->current != quote) {
        switch (lexer->current) {
        case KEL_STREAM_END:
        // kel_compile_error_at_token does not return, so this case never falls into the escape
        // case below.
        case '\n': kel_compile_error_at_token(lexer, "unfinished string", KEL_TOKEN_STRING);
        case '\\':
            char_next(lexer);
            if (lexer->current == '\n') {
                char_save(lexer, length, '\n');
                kel_line_next(lexer);
            } else if (is_digit(lexer->current)) {
                // A decimal escape takes at most three digits: "\0659" gives byte 65 followed by
                // the character 9, and "\300" is refused as above 255.
                int c = 0;
                for (int i = 0; i < 3 && is_digit(lexer->current); ++i) {
                    c = 10 * c + (lexer->current - '0');
                    char_next(lexer);
                }
                if (c > 255) {
                    kel_compile_error_at_token(lexer, "escape sequence too large",
                                               KEL_TOKEN_STRING);
                }
                char_save(lexer, length, c);
            } else if (lexer->current != KEL_STREAM_END) {
                // The end of the stream is left for the loop to report.
                char_save(lexer, length, escape_byte(lexer->current));
                char_next(lexer);
            }
            break;
        default: char_save_next(lexer, length);
        }
    }
    char_save_next(lexer, length);
    value->string = kel_string_intern(lexer->state, lexer->state->buffer + 1, length - 2);
}

// After the first "[", which the caller has read.
static void long_string_read(KelLexer *lexer, KelTokenValue *value) {
    size_t length = 0;
    int level = 0;
    // The first "[" was consumed by the caller, so it is saved by hand and the second from
    // current; the buffer then starts with "[[" and the text is interned from buffer + 2 with
    // length - 4. E.g. "[[a]]" leaves length 5 and a one-byte string.
    char_save(lexer, length, '[');
    char_save_next(lexer, length);
    for (;;) {
        switch (lexer->current) {
        case KEL_STREAM_END:
            kel_compile_error_at_token(lexer, "unfinished long string", KEL_TOKEN_STRING);
        // Inner "[[" pairs are counted, so "[[x[[y]]z]]" ends only at its last "]]" and holds
        // "x[[y]]z".
        case '[':
            char_save_next(lexer, length);
            if (lexer->current == '[') {
                ++level;
                char_save_next(lexer, length);
            }
            continue;
        case ']':
            char_save_next(lexer, length);
            if (lexer->current == ']') {
                // This break leaves only the switch; the break after it ends the loop, with the
                // second "]" still in current for the save below.
                if (level == 0) break;
                --level;
                char_save_next(lexer, length);
            }
            continue;
        case '\n':
            char_save(lexer, length, '\n');
            kel_line_next(lexer);
            continue;
        default: char_save_next(lexer, length); continue;
        }
        break;
    }
    char_save_next(lexer, length);
    value->string = kel_string_intern(lexer->state, lexer->state->buffer + 2, length - 4);
}

// Called on a letter or underscore. Reserved words are told apart by their interned string's mark:
// KEL_MARK_RESERVED maps to KEL_TOKEN_FIRST_RESERVED and each higher mark to the next token, with
// value left unset.
static int name_read(KelLexer *lexer, KelTokenValue *value) {
    size_t length = 0;
    do {
        char_save_next(lexer, length);
    } while (lexer->current != KEL_STREAM_END &&
             (isalnum(lexer->current) || lexer->current == '_'));
    KelString *s = kel_string_intern(lexer->state, lexer->state->buffer, length);
    if (s->mark >= KEL_MARK_RESERVED) return s->mark - KEL_MARK_RESERVED + KEL_TOKEN_FIRST_RESERVED;
    value->string = s;
    return KEL_TOKEN_NAME;
}

// The two-character token when the next character is c2, else the single one.
static int pair_read(KelLexer *lexer, int c2, int pair, int single) {
    char_next(lexer);
    if (lexer->current != c2) return single;
    char_next(lexer);
    return pair;
}

// Returns the next token code and fills value for names, numbers and strings; blanks and comments
// loop back instead of returning, and a character that starts no other token is consumed and
// returned as its own code.
int kel_token_scan(KelLexer *lexer, KelTokenValue *value) {
    for (;;) {
        int c = lexer->current;
        switch (c) {
        case ' ':
        case '\t':
        case '\r': char_next(lexer); continue;
        case '\n': kel_line_next(lexer); continue;
        // A "--" comment runs to the end of the line; the newline is left for the next pass so
        // that it is counted.
        case '-':
            char_next(lexer);
            if (lexer->current != '-') return '-';
            while (lexer->current != '\n' && lexer->current != KEL_STREAM_END) char_next(lexer);
            continue;
        case '[':
            char_next(lexer);
            if (lexer->current != '[') return '[';
            long_string_read(lexer, value);
            return KEL_TOKEN_STRING;
        case '=': return pair_read(lexer, '=', KEL_TOKEN_EQ, '=');
        case '<': return pair_read(lexer, '=', KEL_TOKEN_LE, '<');
        case '>': return pair_read(lexer, '=', KEL_TOKEN_GE, '>');
        case '~': return pair_read(lexer, '=', KEL_TOKEN_NE, '~');
        case '"':
        case '\'': quoted_string_read(lexer, value); return KEL_TOKEN_STRING;
        // A point may start "..", "..." or a numeral such as ".5"; any other following character
        // leaves the point as its own token.
        case '.':
            char_next(lexer);
            if (lexer->current == '.') {
                char_next(lexer);
                if (lexer->current != '.') return KEL_TOKEN_CONCAT;
                char_next(lexer);
                return KEL_TOKEN_DOTS;
            }
            if (!is_digit(lexer->current)) return '.';
            numeral_read(lexer, true, value);
            return KEL_TOKEN_NUMBER;
        // The error does not return, so this case never falls into the end case below it.
        case '$':
            kel_compile_error_at_token(lexer, "unexpected `$' (pragmas are no longer supported)",
                                       '$');
        case KEL_STREAM_END: return KEL_TOKEN_EOS;
        default:
            if (is_digit(c)) {
                numeral_read(lexer, false, value);
                return KEL_TOKEN_NUMBER;
            }
            if (isalpha(c) || c == '_') return name_read(lexer, value);
            // Control characters other than the blanks handled above are refused and shown in hex,
            // e.g. byte 1 as "0x01", since their raw text would not print.
            if (iscntrl(c)) {
                char text[8];
                snprintf(text, sizeof text, "0x%02X", c);
                kel_compile_error_raise(lexer, "invalid control char", text);
            }
            char_next(lexer);
            return c;
        }
    }
}
