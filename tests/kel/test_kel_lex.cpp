// The lexer: tokens, numerals, strings and escapes, comments and lines, and its errors.
#include <string.h>

#include <string>

#include "kel/kel_lex.h"
#include "kel/kel_stream.h"
#include "kel/kel_string.h"
#include "tests/kel/kel_fixture.h"

namespace {
// Fixture whose one helper lexes a whole text and flattens the token stream into a single
// comparable string, so each test case is one text and one expected line.
class KelLexTest : public KelTest {
  protected:
    // The tokens of a text, one word each: names as n:text, numbers as #value, strings as
    // "text", the others by their text; the line of the last one is appended as @line.
    std::string tokens(const std::string &text) {
        // Words build up here as they are scanned; if the lexer raises, this partial output is
        // dropped and the report is returned instead.
        std::string out;
        // guarded returns a nonzero status when the lambda raises, which is how lexer errors reach
        // the error branch below.
        int status = guarded([&] {
            KelStream stream;
            // The buffer takes an explicit size, so zero bytes inside the text reach the lexer;
            // the "=lex" name shows up in reports as "in lex", without the leading '='.
            kel_stream_buffer_init(&stream, text.data(), text.size(), "=lex");
            KelLexer lexer;
            kel_lexer_init(state, &lexer, &stream, kel_string_intern_c(state, "=lex"));
            for (;;) {
                KelTokenValue value;
                int token = kel_token_scan(&lexer, &value);
                // Appending the lexer's line at end of stream lets cases check line counting, e.g.
                // "\r\t x \n\n" ends at @3 after two newlines.
                if (token == KEL_TOKEN_EOS) {
                    out += "@" + std::to_string(lexer.line);
                    break;
                }
                // snprintf cuts each word to 63 characters, so a 2 MB token yields only a prefix,
                // which is why the timing test compares just the start.
                char word[64];
                if (token == KEL_TOKEN_NAME) {
                    snprintf(word, sizeof word, "n:%s", kel_string_text(value.string));
                } else if (token == KEL_TOKEN_NUMBER) {
                    // %.14g prints numbers in shortest form, so ".5" shows as #0.5 and "5e+3" as
                    // #5000.
                    snprintf(word, sizeof word, "#%.14g", value.number);
                } else if (token == KEL_TOKEN_STRING) {
                    // Built with the record's length rather than as a C string, so embedded zero
                    // bytes survive; each is then shown as '0' so c_str() does not end early.
                    std::string s(kel_string_text(value.string), value.string->length);
                    for (char &c : s) {
                        if (c == '\0') c = '0';
                    }
                    snprintf(word, sizeof word, "\"%s\"", s.c_str());
                } else {
                    // Reserved words and symbols are spelled by kel_token_text, so the keyword
                    // case checks that table too.
                    kel_token_text(token, word);
                }
                out += word;
                out += ' ';
            }
        });
        return status == 0 ? out : "error: " + last_report();
    }
};
} // namespace

// Notable cases: "1.2.3" splits into 1.2 and .3; a decimal escape takes at most three digits, so
// "\0659" is 065 then '9'; a newline right after "[[" is kept; a backslash before a newline keeps
// it and counts the line; a first line starting with '#' is skipped.
TEST_F(KelLexTest, Tokens) {
    struct {
        const char *text, *tokens;
    } cases[] = {
        {"and break do else elseif end for function if local nil not or repeat return then "
         "until while",
         "and break do else elseif end for function if local nil not or repeat return then "
         "until while @1"},
        {"x_1 _ andy If", "n:x_1 n:_ n:andy n:If @1"},
        {"== = <= < >= > ~= ~ .. ... . + - * / ^ % ( ) { } [ ] ; , :",
         "== = <= < >= > ~= ~ .. ... . + - * / ^ % ( ) { } [ ] ; , : @1"},
        {"3 .. 4", "#3 .. #4 @1"},
        {".5 5. 5e+3 1E-2 0.25e2 007", "#0.5 #5 #5000 #0.01 #25 #7 @1"},
        {"x.y x..y 1.2.3", "n:x . n:y n:x .. n:y #1.2 #0.3 @1"},
        {"'\\65' '\\0659' \"a\\0b\" '\\n\\t\\\\\\'\\\"\\z'",
         "\"A\" \"A9\" \"a0b\" \"\n\t\\'\"z\" @1"},
        {"'a\\\nb' 'c'", "\"a\nb\" \"c\" @2"},
        {"[[a[[b]]c]] [[\nx\n]]", "\"a[[b]]c\" \"\nx\n\" @3"},
        {"[[]] '' \"\"", "\"\" \"\" \"\" @1"},
        {"a -- comment\nb --- at the end", "n:a n:b @2"},
        {"x - -y", "n:x - - n:y @1"},
        {"#!/bin/kel\nreturn", "return @2"},
        {"# only a first line", "@1"},
        {"\r\t x \n\n", "n:x @3"},
        {"\xE9", "\xE9 @1"},
    };
    for (auto &c : cases) EXPECT_EQ(tokens(c.text), c.tokens) << c.text;
}

// Each report ends with the token text read so far and its line; for "\256" only the quote has
// been kept, and a bare newline ends a quoted string as unfinished.
TEST_F(KelLexTest, Errors) {
    struct {
        const char *text, *report;
    } cases[] = {
        {"3..4", "ambiguous syntax (decimal point x string concatenation);\n  last token read: "
                 "`3..' at line 1 in lex"},
        {"5e", "malformed number;\n  last token read: `5e' at line 1 in lex"},
        {"1e+", "malformed number;\n  last token read: `1e+' at line 1 in lex"},
        {"'\\256'", "escape sequence too large;\n  last token read: `'' at line 1 in lex"},
        {"'abc\ndef'", "unfinished string;\n  last token read: `'abc' at line 1 in lex"},
        {"'abc\\", "unfinished string;\n  last token read: `'abc' at line 1 in lex"},
        {"\n[[a", "unfinished long string;\n  last token read: `[[a' at line 2 in lex"},
        {"x\fy", "invalid control char;\n  last token read: `0x0C' at line 1 in lex"},
        {"\vy", "invalid control char;\n  last token read: `0x0B' at line 1 in lex"},
        {"$debug", "unexpected `$' (pragmas are no longer supported);\n  last token read: `$' "
                   "at line 1 in lex"},
    };
    for (auto &c : cases) EXPECT_EQ(tokens(c.text), std::string("error: ") + c.report) << c.text;
}

TEST_F(KelLexTest, ZeroBytes) {
    // Inside a string a zero byte is kept; outside one it is a control character.
    EXPECT_EQ(tokens(std::string("'a\0b'", 5)), "\"a0b\" @1");
    // The same zero byte after a name is rejected and shown in hex, like the form feed and
    // vertical tab cases.
    EXPECT_EQ(tokens(std::string("x\0", 2)),
              "error: invalid control char;\n  last token read: `0x00' at line 1 in lex");
}

TEST_F(KelLexTest, LongTokensCostTheirLength) {
    // 2 MB tokens lex within the runtime's 2 s per MB of source. When the scratch buffer grew by
    // 128 bytes at a time, each took 15 s and more in the sanitizer build.
    const size_t n = 2 << 20;
    struct {
        std::string text;
        const char *start;
    } cases[] = {
        {"'" + std::string(n, 'a') + "'", "\"aaa"},
        {"[[" + std::string(n, 'a') + "]]", "\"aaa"},
        {"[[" + std::string(n, '\n') + "]]", "\"\n\n\n"},
        {std::string(n, 'a'), "n:aaa"},
        {"0." + std::string(n, '1'), "#0.11111"},
    };
    for (auto &c : cases) {
        // A fresh state, whose scratch buffer grows from its first size.
        TearDown();
        SetUp();
        std::string words;
        // cpu_seconds times only the lexing, not the building of the 2 MB texts above.
        double seconds = cpu_seconds([&] { words = tokens(c.text); });
        EXPECT_EQ(words.substr(0, strlen(c.start)), c.start) << c.text.substr(0, 8);
        // With n = 2 << 20 bytes the bound is 2.0 * 2 = 4 CPU seconds per case.
        EXPECT_LT(seconds, 2.0 * n / (1 << 20)) << c.text.substr(0, 8);
    }
}

// Single-character tokens are their own code and print as that character; names, numbers and
// strings print as empty text, and end of stream as "<eof>".
TEST(KelTokenText, Codes) {
    struct {
        int token;
        const char *text;
    } cases[] = {{'+', "+"},
                 {KEL_TOKEN_AND, "and"},
                 {KEL_TOKEN_WHILE, "while"},
                 {KEL_TOKEN_NAME, ""},
                 {KEL_TOKEN_CONCAT, ".."},
                 {KEL_TOKEN_DOTS, "..."},
                 {KEL_TOKEN_NE, "~="},
                 {KEL_TOKEN_NUMBER, ""},
                 {KEL_TOKEN_STRING, ""},
                 {KEL_TOKEN_EOS, "<eof>"}};
    for (auto c : cases) {
        char text[KEL_TOKEN_TEXT_SIZE];
        kel_token_text(c.token, text);
        EXPECT_STREQ(text, c.text);
    }
}
