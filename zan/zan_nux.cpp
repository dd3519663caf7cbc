/*
 * Reads a nux description file one token at a time through process-wide state. zan_nux_open opens
 * the file and lexes the first token, zan_nux_next advances, and zan_nux_token, zan_nux_text and
 * the typed getters read the current token until the next advance overwrites it. Characters come
 * through zan_nux_getc, which resolves backslashes and counts lines, with room for one put-back
 * character. A word is looked up first in a fixed table of element types and then in the registry
 * of lower-cased class names, and a hit in either makes it a function name. Errors build one
 * message from the file name and the current line, and return their code for callers to pass on.
 */
#include "zan/zan_nux.h"

#include "zan/zan_attr.h"
#include "zan/zan_dict.h"
#include "zan/zan_element.h"
#include "zan/zan_text.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>

// These are the sizes of the token buffer, of a lower-cased name (longer names are cut before
// lookup) and of an error detail. NOTHING_PUSHED differs from every fgetc result, EOF included.
enum {
    ZAN_NUX_TEXT_SIZE = 40960,
    ZAN_NUX_NAME_SIZE = 84,
    ZAN_NUX_DETAIL_SIZE = 260,
    ZAN_NUX_NOTHING_PUSHED = -2,
};

static ZanDict *zan_nux_names;
static std::string zan_nux_file_name;
static FILE *zan_nux_file;
static int zan_nux_line;
static int zan_nux_pushed = ZAN_NUX_NOTHING_PUSHED;
static int zan_nux_current;
static char zan_nux_buffer[ZAN_NUX_TEXT_SIZE];
static size_t zan_nux_length;
static const char *zan_nux_element_type;
// Set only when a word hits the class registry, so it keeps the last such class while other words
// are read.
static ZanClassRec *zan_nux_current_class;
static std::string zan_nux_message;

void zan_nux_registry_open() {
    zan_nux_names = zan_dict_new(ZAN_DICT_TEXT_KEYS);
}

void zan_nux_registry_close() {
    zan_dict_free(zan_nux_names);
    zan_nux_names = nullptr;
}

void zan_nux_name_register(const char *name, ZanClassRec *cls) {
    if (!name || !cls) return;
    char lower[ZAN_NUX_NAME_SIZE];
    zan_text_lower(name, lower, sizeof lower);
    // The name is stored lower-cased, and zan_nux_word_type lowers each word the same way before
    // looking it up.
    zan_dict_set(zan_nux_names, lower, cls, ZAN_DICT_VALUE_POINTER);
}

void zan_nux_name_unregister(const char *name, ZanClassRec *cls) {
    if (!name) return;
    char lower[ZAN_NUX_NAME_SIZE];
    zan_text_lower(name, lower, sizeof lower);
    if (zan_dict_get(zan_nux_names, lower) == cls) zan_dict_remove(zan_nux_names, lower);
}

const char *zan_nux_word_type(const char *word) {
    static const struct {
        const char *word;
        const char *type;
    } words[] = {{"user", zan_type_user},           {"color", zan_type_color},
                 {"image", zan_type_image},         {"button", zan_type_button},
                 {"canvas", zan_type_canvas},       {"dialog", zan_type_dialog},
                 {"fill", zan_type_fill},           {"frame", zan_type_frame},
                 {"hbox", zan_type_hbox},           {"item", zan_type_item},
                 {"hotkeys", zan_type_keyaction},   {"label", zan_type_label},
                 {"list", zan_type_list},           {"menu", zan_type_menu},
                 {"radio", zan_type_radio},         {"separator", zan_type_separator},
                 {"submenu", zan_type_submenu},     {"text", zan_type_text},
                 {"multiline", zan_type_multiline}, {"toggle", zan_type_toggle},
                 {"vbox", zan_type_vbox},           {"zbox", zan_type_zbox}};
    // The built-in words are tried before the registry, so a class registered under one of these
    // names is never reached.
    for (const auto &entry : words)
        if (zan_name_compare(word, entry.word) == 0) return entry.type;
    char lower[ZAN_NUX_NAME_SIZE];
    zan_text_lower(word, lower, sizeof lower);
    ZanClassRec *cls = static_cast<ZanClassRec *>(zan_dict_get(zan_nux_names, lower));
    if (!cls) return zan_type_unknown;
    zan_nux_current_class = cls;
    return zan_type_control;
}

// One character of the file: a backslash takes the next character as it is ("\n" is a line
// feed). Line feeds of the file are counted once, also when a character is put back.
static int zan_nux_getc() {
    // A put-back character is returned as it is: its line feed was already counted and its
    // backslash already resolved.
    if (zan_nux_pushed != ZAN_NUX_NOTHING_PUSHED) {
        int c = zan_nux_pushed;
        zan_nux_pushed = ZAN_NUX_NOTHING_PUSHED;
        return c;
    }
    if (!zan_nux_file) return EOF;
    int c = fgetc(zan_nux_file);
    if (c == '\n') zan_nux_line++;
    // After a backslash the next character is taken literally, except that n becomes a line feed;
    // a backslash at the end of the file yields EOF.
    if (c != '\\') return c;
    c = fgetc(zan_nux_file);
    if (c == '\n') zan_nux_line++;
    return c == 'n' ? '\n' : c;
}

static void zan_nux_ungetc(int c) {
    zan_nux_pushed = c;
}

static void zan_nux_text_add(int c) {
    // Characters beyond the buffer's capacity are dropped, and the text stays terminated after
    // each call.
    if (zan_nux_length + 1 < sizeof zan_nux_buffer) zan_nux_buffer[zan_nux_length++] = (char)c;
    zan_nux_buffer[zan_nux_length] = '\0';
}

static bool zan_nux_blank(int c) {
    // The 0 test is needed because strchr finds the terminator when asked for 0.
    return c != 0 && c != EOF && strchr(" \t\n\v\f\r", c);
}

static bool zan_nux_word_end(int c) {
    return c == EOF || (c != 0 && strchr("=[](), \t\n\r\f\v", c));
}

// The next token's kind; *unclosed tells a bracketed text that the file ended inside.
static int zan_nux_lex(bool *unclosed) {
    *unclosed = false;
    zan_nux_length = 0;
    zan_nux_buffer[0] = '\0';
    int c;
    // Skips blanks and comments: a # or % runs to the end of the line, and the loop then starts
    // again on the line feed.
    for (;;) {
        c = zan_nux_getc();
        if (zan_nux_blank(c)) continue;
        if (c != '#' && c != '%') break;
        do c = zan_nux_getc();
        while (c != '\n' && c != '\r' && c != EOF);
    }
    // Character 26 ends the input just as EOF does.
    if (c == EOF || c == 26) return ZAN_NUX_EOF;
    if (c == '"' || c == '\'') {
        // Quoted text has no escapes beyond those of zan_nux_getc, and a missing closing quote
        // takes the rest of the file without an error.
        for (int quote = c; (c = zan_nux_getc()) != EOF && c != quote;) zan_nux_text_add(c);
        return ZAN_NUX_STRING;
    }
    switch (c) {
    case '(': return ZAN_NUX_OPEN;
    case ')': return ZAN_NUX_CLOSE;
    case ',': return ZAN_NUX_COMMA;
    case '=': return ZAN_NUX_EQUALS;
    case ']': return ZAN_NUX_BRACKET_END;
    case '[':
        // A ] ends the text only outside double quotes, so [a="x]y"] yields the text a="x]y"; the
        // closing ] is not kept.
        for (int quotes = 0; (c = zan_nux_getc()) != EOF;) {
            if (c == ']' && quotes % 2 == 0) return ZAN_NUX_BRACKET;
            if (c == '"') quotes++;
            zan_nux_text_add(c);
        }
        *unclosed = true;
        return 0;
    default: break;
    }
    // Control characters that are not blanks, such as 0, come back as their own code.
    if (c <= 32) return c;
    // A word runs up to a delimiter, which is put back for the next token. Digits form words too,
    // so numbers come out as identifiers.
    for (; !zan_nux_word_end(c); c = zan_nux_getc()) zan_nux_text_add(c);
    zan_nux_ungetc(c);
    const char *type = zan_nux_word_type(zan_nux_buffer);
    if (type == zan_type_unknown) return ZAN_NUX_IDENT;
    zan_nux_element_type = type;
    return ZAN_NUX_FUNCTION;
}

int zan_nux_next() {
    bool unclosed;
    zan_nux_current = zan_nux_lex(&unclosed);
    // Only an unclosed bracket is an error here, and the current token is 0 then.
    return unclosed ? zan_nux_error(ZAN_NUX_ERR_BRACKET) : 0;
}

void zan_nux_close() {
    if (zan_nux_file) fclose(zan_nux_file);
    zan_nux_file = nullptr;
}

int zan_nux_open(const char *file_name) {
    zan_nux_close();
    zan_nux_file_name = file_name ? file_name : "";
    zan_nux_file = file_name ? fopen(file_name, "r") : nullptr;
    zan_nux_pushed = ZAN_NUX_NOTHING_PUSHED;
    if (!zan_nux_file) {
        zan_nux_line = 0;
        return zan_nux_error(ZAN_NUX_ERR_OPEN);
    }
    zan_nux_line = 1;
    return zan_nux_next();
}

int zan_nux_token() {
    return zan_nux_current;
}
int zan_nux_is(int kind) {
    return zan_nux_current == kind;
}

int zan_nux_expect(int kind) {
    if (zan_nux_current == kind) return zan_nux_next();
    return zan_nux_error(ZAN_NUX_ERR_EXPECTED, kind, zan_nux_current);
}

// Unlike zan_nux_expect, a mismatch is no error: it returns 0 and leaves the token. On a match it
// returns 1 and stores the advance's error code in *result.
int zan_nux_accept(int kind, int *result) {
    if (zan_nux_current != kind) return 0;
    int next = zan_nux_next();
    if (result) *result = next;
    return 1;
}

const char *zan_nux_text() {
    return zan_nux_buffer;
}
char *zan_nux_text_dup() {
    return strdup(zan_nux_buffer);
}

int zan_nux_int() {
    int number = 0;
    // Yields 0 when the text does not begin with a number, because sscanf then leaves the value
    // untouched.
    sscanf(zan_nux_buffer, "%d", &number);
    return number;
}

double zan_nux_float() {
    return 0.0;
}
const char *zan_nux_type() {
    return zan_nux_element_type;
}
ZanClassRec *zan_nux_class() {
    return zan_nux_current_class;
}

const char *zan_nux_token_name(int kind) {
    switch (kind) {
    case ZAN_NUX_EOF: return "end of file";
    case ZAN_NUX_OPEN: return "(";
    case ZAN_NUX_CLOSE: return ")";
    case ZAN_NUX_BRACKET: return "[";
    case ZAN_NUX_STRING: return "string";
    case ZAN_NUX_IDENT: return "identifier";
    case ZAN_NUX_NUMBER: return "number";
    case ZAN_NUX_EQUALS: return "=";
    case ZAN_NUX_COMMA: return ",";
    case ZAN_NUX_FUNCTION: return "function name";
    case ZAN_NUX_BRACKET_END: return "]";
    default: return "";
    }
}

// Returns its code so that callers can return zan_nux_error(...) directly. The arguments after the
// code depend on it, and an unknown code gives an empty detail. The message replaces the previous
// one and uses the line the tokenizer has reached.
int zan_nux_error(int code, ...) {
    char detail[ZAN_NUX_DETAIL_SIZE] = "";
    va_list args;
    va_start(args, code);
    if (code == ZAN_NUX_ERR_OPEN) {
        snprintf(detail, sizeof detail, "cannot open file %s", zan_nux_file_name.c_str());
    } else if (code == ZAN_NUX_ERR_EXPECTED) {
        int expected = va_arg(args, int);
        int found = va_arg(args, int);
        snprintf(detail, sizeof detail, "expected %s but found %s", zan_nux_token_name(expected),
                 zan_nux_token_name(found));
    } else if (code == ZAN_NUX_ERR_BRACKET) {
        snprintf(detail, sizeof detail, "missing ']'");
    } else if (code == ZAN_NUX_ERR_TEXT) {
        const char *text = va_arg(args, const char *);
        snprintf(detail, sizeof detail, "%.*s", 255, text ? text : "");
    }
    va_end(args);
    zan_nux_message = "nux(" + zan_nux_file_name + "): bad input at line " +
                      std::to_string(zan_nux_line) + " - " + detail + "\n";
    return code;
}

const char *zan_nux_error_text() {
    return zan_nux_message.c_str();
}
