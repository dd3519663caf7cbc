/*
 * Tests the nux reader, which turns a text file into tokens of kinds such as identifiers, function
 * names, strings, bracket lists and punctuation. A test opens a file, reads the current token's
 * kind, text or numbers, and moves on with next, expect or accept. It shares one open file and one
 * error message across calls. The fixture writes each test text to a temporary file before opening
 * it, and closes the reader and deletes the file after each test.
 */
#include "tests/zan/zan_core_fixture.h"

#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class ZanNuxTest : public ZanCoreTest {
  protected:
    std::string path = ::testing::TempDir() + "zan_nux_test.nux";

    // Writes the text as the file and opens it; the result of the open.
    int open_text(const std::string &text) {
        // Binary mode writes the bytes unchanged, so control bytes and line ends reach the reader
        // exactly as given.
        FILE *file = fopen(path.c_str(), "wb");
        fwrite(text.data(), 1, text.size(), file);
        fclose(file);
        return zan_nux_open(path.c_str());
    }

    // The kinds of all tokens up to and including the end of the file.
    std::vector<int> kinds() {
        std::vector<int> seen{zan_nux_token()};
        // The limit of 100 tokens ends the loop even if the end of the file is never reported.
        while (seen.back() != ZAN_NUX_EOF && seen.size() < 100) {
            zan_nux_next();
            seen.push_back(zan_nux_token());
        }
        return seen;
    }

    void TearDown() override {
        // The reader is closed before the file is deleted.
        zan_nux_close();
        unlink(path.c_str());
        ZanCoreTest::TearDown();
    }
};

// Text from '#' or '%' to the end of the line or file counts as blank. A byte 0x1A ends the input
// at once, so the word after it is never read.
TEST_F(ZanNuxTest, BlanksAndCommentsOnlyEndAtOnce) {
    EXPECT_EQ(open_text("  \t\n# a comment\r% another\n\v\f  "), 0);
    EXPECT_EQ(zan_nux_token(), ZAN_NUX_EOF);
    EXPECT_EQ(open_text("# the comment runs to the end"), 0);
    EXPECT_EQ(zan_nux_token(), ZAN_NUX_EOF);
    EXPECT_EQ(open_text("\x1a dialog"), 0);
    EXPECT_EQ(zan_nux_token(), ZAN_NUX_EOF);
}

TEST_F(ZanNuxTest, TokensOfEveryKind) {
    // The whole bracket list is a single token. The byte 27 comes back as its own value, and a
    // stray ']' is its own kind.
    open_text("dlg = Dialog(hbox[EXPAND=YES], 'single', \"double\") ] \x1b name");
    EXPECT_EQ(kinds(),
              (std::vector<int>{ZAN_NUX_IDENT, ZAN_NUX_EQUALS, ZAN_NUX_FUNCTION, ZAN_NUX_OPEN,
                                ZAN_NUX_FUNCTION, ZAN_NUX_BRACKET, ZAN_NUX_COMMA, ZAN_NUX_STRING,
                                ZAN_NUX_COMMA, ZAN_NUX_STRING, ZAN_NUX_CLOSE, ZAN_NUX_BRACKET_END,
                                27, ZAN_NUX_IDENT, ZAN_NUX_EOF}));
}

TEST_F(ZanNuxTest, WordsAreClassifiedWithoutRegardToCase) {
    open_text("Dialog");
    EXPECT_EQ(zan_nux_token(), ZAN_NUX_FUNCTION);
    EXPECT_EQ(zan_nux_type(), zan_type_dialog);
    open_text("HOTKEYS");
    EXPECT_EQ(zan_nux_type(), zan_type_keyaction);
    // Digits alone are read as an identifier here, with integer 12 and float 0.
    open_text("12");
    EXPECT_EQ(zan_nux_token(), ZAN_NUX_IDENT);
    EXPECT_STREQ(zan_nux_text(), "12");
    EXPECT_EQ(zan_nux_int(), 12);
    EXPECT_EQ(zan_nux_float(), 0.0);
    EXPECT_EQ(zan_nux_type(), zan_type_keyaction); // an identifier leaves the type alone
    // A registered class makes its name, in any case, a control function tied to that class.
    ZanClassRec *val = zan_class_new("Val", "s");
    open_text("VAL");
    EXPECT_EQ(zan_nux_token(), ZAN_NUX_FUNCTION);
    EXPECT_EQ(zan_nux_type(), zan_type_control);
    EXPECT_EQ(zan_nux_class(), val);
    zan_class_free(val);
}

TEST_F(ZanNuxTest, TextsOfStringsBracketsAndWords) {
    open_text("[TITLE=\"a]b\", X=1] \"it's\" 'say \"hi\"' word(\"un\\\"q\\nx\" \\q");
    EXPECT_EQ(zan_nux_token(), ZAN_NUX_BRACKET);
    // The bracket text drops the outer brackets but keeps a quoted ']'. Strings keep any quote of
    // the other kind.
    EXPECT_STREQ(zan_nux_text(), "TITLE=\"a]b\", X=1");
    zan_nux_next();
    EXPECT_STREQ(zan_nux_text(), "it's");
    zan_nux_next();
    EXPECT_STREQ(zan_nux_text(), "say \"hi\"");
    zan_nux_next();
    EXPECT_STREQ(zan_nux_text(), "word");
    char *copy = zan_nux_text_dup();
    EXPECT_STREQ(copy, "word");
    free(copy);
    // A successful move returns 0.
    EXPECT_EQ(zan_nux_next(), 0);
    EXPECT_EQ(zan_nux_token(), ZAN_NUX_OPEN);
    zan_nux_next(); // a backslash takes the next character; a backslash before n is a line feed
    EXPECT_STREQ(zan_nux_text(), "un");
    zan_nux_next();
    EXPECT_EQ(zan_nux_token(), ZAN_NUX_IDENT);
    EXPECT_STREQ(zan_nux_text(), "q");
}

TEST_F(ZanNuxTest, LongTokensKeepTheirFirstCharacters) {
    // Only the first 40959 characters are kept, and the rest of the string is skipped, so the
    // following word reads normally.
    open_text("\"" + std::string(50000, 'a') + "\" next");
    EXPECT_EQ(std::string(zan_nux_text()), std::string(40959, 'a'));
    zan_nux_next();
    EXPECT_STREQ(zan_nux_text(), "next");
}

TEST_F(ZanNuxTest, ExpectAndAcceptMoveOnOnlyForTheirKind) {
    // Accept and expect move on only when the kind matches. A failing expect records an error
    // naming the line, counted from 1, where the token was found, and leaves the reader where it
    // was.
    open_text("=\n,\n)");
    int result = -1;
    EXPECT_EQ(zan_nux_accept(ZAN_NUX_COMMA, &result), 0);
    EXPECT_EQ(zan_nux_accept(ZAN_NUX_EQUALS, &result), 1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(zan_nux_expect(ZAN_NUX_COMMA), 0);
    EXPECT_TRUE(zan_nux_is(ZAN_NUX_CLOSE));
    EXPECT_EQ(zan_nux_expect(ZAN_NUX_EQUALS), ZAN_NUX_ERR_EXPECTED);
    EXPECT_EQ(std::string(zan_nux_error_text()),
              "nux(" + path + "): bad input at line 3 - expected = but found )\n");
    EXPECT_TRUE(zan_nux_is(ZAN_NUX_CLOSE));
}

TEST_F(ZanNuxTest, LineFeedsThatEndAWordCountOnce) {
    open_text("a\nb\n\n)");
    zan_nux_next();
    zan_nux_next();
    zan_nux_expect(ZAN_NUX_COMMA);
    EXPECT_EQ(std::string(zan_nux_error_text()),
              "nux(" + path + "): bad input at line 4 - expected , but found )\n");
}

TEST_F(ZanNuxTest, AnUnclosedBracketIsAnError) {
    // A quoted ']' does not close the list, so the open fails and no token is current.
    EXPECT_EQ(open_text("[EXPAND=\"]\" "), ZAN_NUX_ERR_BRACKET);
    EXPECT_EQ(zan_nux_token(), 0);
    EXPECT_EQ(std::string(zan_nux_error_text()),
              "nux(" + path + "): bad input at line 1 - missing ']'\n");
}

TEST_F(ZanNuxTest, AMissingFileIsErrorOneAtLineZero) {
    EXPECT_EQ(zan_nux_open("/nonexistent/dialog.nux"), ZAN_NUX_ERR_OPEN);
    EXPECT_STREQ(zan_nux_error_text(), "nux(/nonexistent/dialog.nux): bad input at line 0 - "
                                       "cannot open file /nonexistent/dialog.nux\n");
    EXPECT_EQ(zan_nux_open(nullptr), ZAN_NUX_ERR_OPEN);
}

TEST_F(ZanNuxTest, ErrorDetailsAreCut) {
    std::string name = "/nonexistent/" + std::string(400, 'n');
    zan_nux_open(name.c_str());
    // The open message's detail keeps 259 characters. Text passed to the error call keeps 255. An
    // error given no text has an empty detail, and the file name is never cut.
    std::string detail = ("cannot open file " + name).substr(0, 259);
    EXPECT_EQ(std::string(zan_nux_error_text()),
              "nux(" + name + "): bad input at line 0 - " + detail + "\n");
    std::string text(300, 't');
    EXPECT_EQ(zan_nux_error(ZAN_NUX_ERR_TEXT, text.c_str()), ZAN_NUX_ERR_TEXT);
    EXPECT_EQ(std::string(zan_nux_error_text()),
              "nux(" + name + "): bad input at line 0 - " + std::string(255, 't') + "\n");
    EXPECT_EQ(zan_nux_error(9), 9);
    EXPECT_EQ(std::string(zan_nux_error_text()), "nux(" + name + "): bad input at line 0 - \n");
}

TEST_F(ZanNuxTest, TokenNamesForMessages) {
    const struct {
        int kind;
        const char *name;
    } cases[] = {{-1, "end of file"}, {1, "("},      {2, ")"}, {3, "["}, {4, "string"},
                 {5, "identifier"},   {6, "number"}, {7, "="}, {8, ","}, {9, "function name"},
                 {10, "]"},           {0, ""},       {27, ""}};
    for (const auto &c : cases) EXPECT_STREQ(zan_nux_token_name(c.kind), c.name) << c.kind;
}

} // namespace
