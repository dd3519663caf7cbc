// Nux description files: the tokenizer and the registry of control-class names.
//
// One file is read at a time; the current token, its text and the last error message are
// process-wide. Words that name an element type or a registered class are function names.
#pragma once

struct ZanClassRec;

enum ZanNuxToken {
    ZAN_NUX_EOF = -1,
    ZAN_NUX_OPEN = 1,         // "("
    ZAN_NUX_CLOSE = 2,        // ")"
    ZAN_NUX_BRACKET = 3,      // a bracketed text "[...]"
    ZAN_NUX_STRING = 4,       // in double or single quotes
    ZAN_NUX_IDENT = 5,        // a word that names no type or class
    ZAN_NUX_NUMBER = 6,       // never produced: numbers arrive as identifiers
    ZAN_NUX_EQUALS = 7,       // "="
    ZAN_NUX_COMMA = 8,        // ","
    ZAN_NUX_FUNCTION = 9,     // a word that names an element type or a class
    ZAN_NUX_BRACKET_END = 10, // a lone "]"
};

// Error codes of zan_nux_error.
enum {
    ZAN_NUX_ERR_OPEN = 1,     // no arguments: the file name is the tokenizer's
    ZAN_NUX_ERR_EXPECTED = 2, // the expected kind and the found kind (ints)
    ZAN_NUX_ERR_BRACKET = 3,  // no arguments
    ZAN_NUX_ERR_TEXT = 5,     // a text, of which at most 255 characters are kept
};

void zan_nux_registry_open();
void zan_nux_registry_close();
void zan_nux_name_register(const char *name, ZanClassRec *cls);
// Forgets the name when it still leads to that class.
void zan_nux_name_unregister(const char *name, ZanClassRec *cls);

int zan_nux_open(const char *file_name); // 0, or an error code
void zan_nux_close();
int zan_nux_token();
int zan_nux_is(int kind);
int zan_nux_next();           // 0, or ZAN_NUX_ERR_BRACKET
int zan_nux_expect(int kind); // 0, ZAN_NUX_ERR_EXPECTED or the next token's error
int zan_nux_accept(int kind, int *result);
const char *zan_nux_text();
char *zan_nux_text_dup(); // the caller frees it with free()
int zan_nux_int();
double zan_nux_float();
const char *zan_nux_type();   // the element type of the last function name
ZanClassRec *zan_nux_class(); // the class of the last word that named one
const char *zan_nux_word_type(const char *word);
int zan_nux_error(int code, ...);
const char *zan_nux_error_text();
const char *zan_nux_token_name(int kind);
