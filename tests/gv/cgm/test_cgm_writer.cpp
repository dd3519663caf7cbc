// The writer's encoders and element writers, byte by byte.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gv/cgm/gv_cgmw.h"
#include "tests/gv/cgm/cgm_files.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Writes BEGMF "", the body, ENDMF; returns the bytes between BEGMF and ENDMF.
Bytes binary_body(const std::string &name, const std::function<void(GvCgmWriter *)> &body)
{
    std::string path = cgm_test_path(name);
    GvCgmWriter *w = gv_cgmw_open(path.c_str(), GV_CGM_BINARY, "");
    EXPECT_NE(w, nullptr);
    // On a failed open the expectation above already records the failure, and the empty vector
    // makes the caller's comparison fail rather than passing a null writer to body.
    if (!w) return {};
    body(w);
    // The file is read back only after close, whose 0 means no write failed; the Failures test
    // shows -1 when writes are refused.
    EXPECT_EQ(gv_cgmw_close(w), 0);
    Bytes b = cgm_file_bytes(path);
    // BEGMF with an empty string: header 0x0021, count 0, pad; ENDMF 0x0040.
    EXPECT_GE(b.size(), 6u);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 4), (Bytes{0x00, 0x21, 0x00, 0x00}));
    EXPECT_EQ(Bytes(b.end() - 2, b.end()), (Bytes{0x00, 0x40}));
    // The returned bytes begin at the first element of the body, so each case's expected bytes
    // start with that element's own header word.
    return Bytes(b.begin() + 4, b.end() - 2);
}

// Clear-text counterpart of binary_body, used for both the clear-text and the character encodings:
// it checks the BEGMF line with an empty quoted string and the closing ENDMF line, and returns the
// text between them.
std::string text_body(const std::string &name, int encoding,
                      const std::function<void(GvCgmWriter *)> &body)
{
    std::string path = cgm_test_path(name);
    GvCgmWriter *w = gv_cgmw_open(path.c_str(), encoding, "");
    EXPECT_NE(w, nullptr);
    if (!w) return {};
    body(w);
    EXPECT_EQ(gv_cgmw_close(w), 0);
    std::string t = cgm_file_text(path);
    const std::string head = "BEGMF\"\";\n", tail = "ENDMF;\n";
    EXPECT_EQ(t.substr(0, head.size()), head);
    EXPECT_EQ(t.substr(t.size() - tail.size()), tail);
    return t.substr(head.size(), t.size() - head.size() - tail.size());
}

// Reads a big-endian 16-bit word with b[at] as the high byte, the order of the headers and lengths
// checked here (BEGMF is 0x00, 0x21).
unsigned word(const Bytes &b, size_t at) { return unsigned(b[at]) << 8 | b[at + 1]; }

std::string repeat(size_t n, char c = 'a') { return std::string(n, c); }

// One byte-level case: name labels the trace and the file, body writes elements through the
// writer, and expected is what binary_body returns for it.
struct BinCase {
    const char *name;
    std::function<void(GvCgmWriter *)> body;
    Bytes expected;
};

TEST(CgmBinary, ByteCases)
{
    // A header word holds the class in its top four bits, the id in the next seven and the length
    // in the low five, so 0x5184 is class 5, id 12, 4 bytes. Fixed-point reals are a signed whole
    // part plus an unsigned fraction: -0.25 is -1 (0xFFFF) plus 0xC000/65536 = 0.75. With
    // real_prec 3 and size 8 each half is 32 bits, so -1.5 is 0xFFFFFFFE and 0x80000000. Direct
    // components scale by 255 and truncate, so 0.5 gives 0x7F. VDC integers saturate at the
    // precision's range.
    const BinCase cases[] = {
        {"fixed_2_5", [](GvCgmWriter *w) { gv_cgmw_char_expan(w, 2.5); },
         {0x51, 0x84, 0x00, 0x02, 0x80, 0x00}},
        {"fixed_neg", [](GvCgmWriter *w) { gv_cgmw_char_expan(w, -0.25); },
         {0x51, 0x84, 0xFF, 0xFF, 0xC0, 0x00}},
        {"float_row0", [](GvCgmWriter *w) { w->real_prec = 0; gv_cgmw_char_expan(w, 1.0); },
         {0x51, 0x84, 0x3F, 0x80, 0x00, 0x00}},
        {"float_row1", [](GvCgmWriter *w) { w->real_prec = 1; w->real_size = 8; gv_cgmw_char_expan(w, -2.0); },
         {0x51, 0x88, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"fixed_row3", [](GvCgmWriter *w) { w->real_prec = 3; w->real_size = 8; gv_cgmw_char_expan(w, -1.5); },
         {0x51, 0x88, 0xFF, 0xFF, 0xFF, 0xFE, 0x80, 0x00, 0x00, 0x00}},
        {"colr_comp", [](GvCgmWriter *w) { gv_cgmw_colr_mode(w, 1); gv_cgmw_back_colr(w, 1.0, 0.5, 0.0); },
         {0x20, 0x42, 0x00, 0x01, 0x20, 0xE3, 0xFF, 0x7F, 0x00, 0x00}},
        {"vdc_clamp16", [](GvCgmWriter *w) { gv_cgmw_char_height(w, 40000); gv_cgmw_char_height(w, -1e9); },
         {0x51, 0xE2, 0x7F, 0xFF, 0x51, 0xE2, 0x80, 0x00}},
        {"vdc_clamp32", [](GvCgmWriter *w) { gv_cgmw_vdc_integer_prec(w, 32); gv_cgmw_char_height(w, -3e9); },
         {0x30, 0x22, 0x00, 0x20, 0x51, 0xE4, 0x80, 0x00, 0x00, 0x00}},
        // Indexed LINE_COLR: one byte and a pad not counted in the length.
        {"line_colr_indexed", [](GvCgmWriter *w) { GvCgmColr c = {7, {}}; gv_cgmw_line_colr(w, &c); },
         {0x50, 0x81, 0x07, 0x00}},
        {"line_colr_direct", [](GvCgmWriter *w) { gv_cgmw_colr_mode(w, 1); GvCgmColr c = {0, {1, 0, 1}}; gv_cgmw_line_colr(w, &c); },
         {0x20, 0x42, 0x00, 0x01, 0x50, 0x83, 0xFF, 0x00, 0xFF, 0x00}},
        {"line_width_vdc", [](GvCgmWriter *w) { gv_cgmw_line_width_mode(w, 0); gv_cgmw_vdc_integer_prec(w, 16); gv_cgmw_line_width(w, 3); },
         {0x20, 0x62, 0x00, 0x00, 0x30, 0x22, 0x00, 0x10, 0x50, 0x62, 0x00, 0x03}},
        {"line_width_real", [](GvCgmWriter *w) { gv_cgmw_real_prec(w, 3); gv_cgmw_line_width(w, 2.5); },
         {0x10, 0xA6, 0x00, 0x01, 0x00, 0x20, 0x00, 0x20, 0x50, 0x68, 0x00, 0x00, 0x00, 0x02, 0x80, 0x00, 0x00, 0x00}},
        {"edge_width_absolute", [](GvCgmWriter *w) { gv_cgmw_edge_width_mode(w, 0); gv_cgmw_edge_width(w, 5); },
         {0x20, 0xA2, 0x00, 0x00, 0x53, 0x82, 0x00, 0x05}},
        {"mf_elem_list", [](GvCgmWriter *w) { int c = -1, i = 1; gv_cgmw_mf_elem_list(w, 1, &c, &i); },
         {0x11, 0x7F, 0x00, 0x06, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x01}},
        {"colr_table", [](GvCgmWriter *w) { const double c[2][3] = {{1, 0, 0}, {0, 0, 1}}; gv_cgmw_colr_table(w, 3, 2, c); },
         {0x54, 0x47, 0x03, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00}},
        {"cell_array_3x2", [](GvCgmWriter *w) {
             // Direct colour mode comes first, so each cell is three component bytes rather than
             // one index.
             gv_cgmw_colr_mode(w, 1);
             GvCgmwPoint p = {0, 2}, q = {3, 0}, r = {3, 2};
             std::vector<GvCgmColr> c(6, GvCgmColr{0, {1, 0.5, 0}});
             // The parameters come to 40 bytes but the length says 39 (0x27). Three 16-bit points
             // take 12, nx, ny and precision 8 take 6, mode 1 takes 2, and each row's nine colour
             // bytes are padded to ten. The second row's pad is the element's pad, which is
             // outside the length.
             gv_cgmw_cell_array(w, &p, &q, &r, 3, 2, 8, c.data());
         },
         {0x20, 0x42, 0x00, 0x01, 0x41, 0x3F, 0x00, 0x27, 0x00, 0x00, 0x00, 0x02, 0x00, 0x03,
          0x00, 0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x03, 0x00, 0x02, 0x00, 0x08, 0x00, 0x01,
          0xFF, 0x7F, 0x00, 0xFF, 0x7F, 0x00, 0xFF, 0x7F, 0x00, 0x00,
          0xFF, 0x7F, 0x00, 0xFF, 0x7F, 0x00, 0xFF, 0x7F, 0x00, 0x00}},
    };
    for (const BinCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Mode and precision elements that a case writes before its element are part of its
        // expected bytes, since only BEGMF and ENDMF are stripped.
        EXPECT_EQ(binary_body(std::string("case_") + c.name + ".cgm", c.body), c.expected);
    }
}

// MESSAGE of n text bytes has n + 3 parameter bytes: 27 fits the short form, 28 does not.
TEST(CgmBinary, ShortAndLongForm)
{
    Bytes s = binary_body("short30.cgm", [](GvCgmWriter *w) { gv_cgmw_message(w, 0, repeat(27).c_str()); });
    ASSERT_EQ(s.size(), 32u);
    // 30 is the largest length the five-bit field can hold before 31 marks the long form, so 2
    // header bytes plus 30 give the size of 32, with no pad for an even length.
    EXPECT_EQ(word(s, 0), (7u << 12) | (1u << 5) | 30u);
    Bytes l = binary_body("long31.cgm", [](GvCgmWriter *w) { gv_cgmw_message(w, 0, repeat(28).c_str()); });
    // The long form adds a length word: 2 + 2 + 31 parameter bytes + 1 pad = 36.
    ASSERT_EQ(l.size(), 36u);
    EXPECT_EQ(word(l, 0), (7u << 12) | (1u << 5) | 31u);
    EXPECT_EQ(word(l, 2), 31u);
    EXPECT_EQ(l[35], 0); // pad, outside the length
}

// An element of 32766 parameter bytes at level 0 is one partition; one byte more is two.
TEST(CgmBinary, PartitionsAtTopLevel)
{
    // PAT_TABLE with indexed colours: index 2 + nx 2 + ny 2 + prec 2 + n bytes.
    auto pattern = [](size_t n) {
        return [n](GvCgmWriter *w) {
            // Indexed colours at precision 8 take one byte each, so n sets the parameter size
            // exactly; 0x5A is the byte looked for after the cut.
            std::vector<GvCgmColr> c(n, GvCgmColr{0x5A, {}});
            gv_cgmw_pat_table(w, 1, int(n), 1, 8, c.data());
        };
    };
    // 32758 colour bytes plus the 8 bytes of index, nx, ny and precision make exactly 32766,
    // carried by one length word with no continuation bit.
    Bytes one = binary_body("part_32766.cgm", pattern(32766 - 8));
    ASSERT_EQ(one.size(), 4u + 32766u);
    EXPECT_EQ(word(one, 2), 32766u);
    Bytes two = binary_body("part_32767.cgm", pattern(32767 - 8));
    // With one byte more, the first length word is 0x8000 | 32766 = 0xFFFE, and a second partition
    // carries the last colour byte and a pad.
    ASSERT_EQ(two.size(), 4u + 32766u + 2u + 2u);
    EXPECT_EQ(word(two, 2), 0xFFFEu);
    EXPECT_EQ(word(two, 4 + 32766), 1u);
    EXPECT_EQ(two[4 + 32766 + 2], 0x5A);
    EXPECT_EQ(two.back(), 0);
}

// Nested one deep (inside the defaults element) the inner element is cut every 32764 bytes;
// the outer one counts the inner header, length words and pad, so it is cut first.
TEST(CgmBinary, PartitionsNested)
{
    Bytes b = binary_body("part_nested.cgm", [](GvCgmWriter *w) {
        gv_cgmw_beg_mf_defaults(w);
        // 32757 colours plus 8 bytes make 32765 inner parameter bytes, one more than a nested
        // partition of 32764 holds, so the inner element needs two partitions.
        std::vector<GvCgmColr> c(32765 - 8, GvCgmColr{1, {}});
        gv_cgmw_pat_table(w, 1, int(c.size()), 1, 8, c.data());
        gv_cgmw_end_mf_defaults(w);
    });
    // The outer first partition takes the inner header and length word (4) and 32762 inner bytes,
    // so 2 bytes of the inner first partition spill into the outer second partition.
    ASSERT_EQ(b.size(), 4u + 32766u + 2u + 6u);
    EXPECT_EQ(word(b, 0), (1u << 12) | (12u << 5) | 31u);
    EXPECT_EQ(word(b, 2), 0x8000u | 32766u);            // outer: first partition
    EXPECT_EQ(word(b, 6), 0x8000u | 32764u);            // inner: first partition
    EXPECT_EQ(word(b, 4 + 32766), 6u);                  // outer: two inner bytes, word, byte, pad
    EXPECT_EQ(word(b, 4 + 32766 + 2 + 2), 1u);          // inner: the last byte
    EXPECT_EQ(b.back(), 0);
}

TEST(CgmBinary, LongStringsInPieces)
{
    const size_t n = 70000;
    std::string text = repeat(n, 'q');
    // 70000 bytes exceed a 15-bit length both for the element and for the string itself, so the
    // string is cut at both levels.
    Bytes b = binary_body("long_string.cgm", [&](GvCgmWriter *w) { gv_cgmw_mf_desc(w, text.c_str()); });
    // Walk the partitions back into the parameter bytes.
    Bytes data;
    // Offset 2 skips the element header word; each partition is a length word, with 0x8000 set
    // when another partition follows.
    size_t at = 2;
    for (bool more = true; more;) {
        unsigned len = word(b, at);
        more = len & 0x8000;
        len &= 0x7FFF;
        data.insert(data.end(), b.begin() + at + 2, b.begin() + at + 2 + len);
        at += 2 + len;
    }
    ASSERT_GE(data.size(), n + 3);
    // A count byte of 255 means the string's length follows as words, each carrying the
    // continuation bit the same way.
    EXPECT_EQ(data[0], 255);
    size_t got = 0, p = 1;
    for (bool more = true; more;) {
        unsigned len = word(data, p);
        more = len & 0x8000;
        got += len & 0x7FFF;
        p += 2 + (len & 0x7FFF);
    }
    EXPECT_EQ(got, n);
    // p landing exactly on the end shows that the string pieces account for every counted
    // parameter byte.
    EXPECT_EQ(p, data.size());
}

TEST(CgmClearText, Forms)
{
    struct Case {
        const char *name;
        std::function<void(GvCgmWriter *)> body;
        const char *expected;
    } cases[] = {
        {"version", [](GvCgmWriter *w) { gv_cgmw_mf_version(w, 1); }, "MF_VERSION 1;\n"},
        {"quotes", [](GvCgmWriter *w) {
             gv_cgmw_mf_desc(w, "say \"hi\"");
             // The writer's column is expected to read 1 after the element, which ends with a
             // newline; the quotes inside the text are doubled.
             EXPECT_EQ(w->column, 1);
         }, "MF_DESC\"say \"\"hi\"\"\";\n"},
        {"vdc_unclamped16", [](GvCgmWriter *w) { gv_cgmw_char_height(w, 40000); }, "CHAR_HEIGHT 40000;\n"},
        {"vdc_clamped32", [](GvCgmWriter *w) { gv_cgmw_char_height(w, -3e9); }, "CHAR_HEIGHT -2147483648;\n"},
        {"precisions", [](GvCgmWriter *w) {
             gv_cgmw_integer_prec(w, 16);
             gv_cgmw_colr_prec(w, 32);
             // Clear text writes precisions as ranges, so 16 bits becomes -32768 , 32767.
             gv_cgmw_real_prec(w, 2);
         }, "INTEGER_PREC -32768 , 32767;\nCOLR_PREC -1;\nREAL_PREC -32769 , 32768 , 5;\n"},
        {"elem_list", [](GvCgmWriter *w) { int c = -1, i = 1; gv_cgmw_mf_elem_list(w, 1, &c, &i); },
         "MF_ELEM_LIST \"drawing_plus  \";\n"},
        {"colour", [](GvCgmWriter *w) { gv_cgmw_colr_mode(w, 1); gv_cgmw_back_colr(w, 1.0, 0.5, 0); },
         "COLR_MODE direct;\nBACK_COLR 255 127 0;\n"},
        {"point", [](GvCgmWriter *w) { GvCgmwPoint p = {3, -4}; gv_cgmw_line(w, 1, &p); },
         "LINE\n        ( 3 , -4 );\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text_body(std::string("case_") + c.name + ".txt.cgm", GV_CGM_CLEAR_TEXT, c.body),
                  c.expected);
    }
}

TEST(CgmClearText, TextSplitIn50BytePieces)
{
    // 120 bytes go out as 50, 50 and 20: the first piece in TEXT marked NOT_FINAL, the others in
    // APND_TEXT, and only the last one FINAL.
    std::string text = repeat(50, 'a') + repeat(50, 'b') + repeat(20, 'c');
    std::string t = text_body("text120.txt.cgm", GV_CGM_CLEAR_TEXT,
                              [&](GvCgmWriter *w) { gv_cgmw_text(w, 1, 1, 2, text.c_str()); });
    EXPECT_EQ(t, "TEXT ( 1 , 2 )\n          NOT_FINAL\"" + repeat(50, 'a') + "\";\n" +
                     "APND_TEXT NOT_FINAL\"" + repeat(50, 'b') + "\";\n" +
                     "APND_TEXT    FINAL\"" + repeat(20, 'c') + "\";\n");
    std::string fifty = text_body("text50.txt.cgm", GV_CGM_CLEAR_TEXT,
                                  [&](GvCgmWriter *w) { gv_cgmw_text(w, 0, 0, 0, repeat(50).c_str()); });
    EXPECT_EQ(fifty.find("APND_TEXT"), std::string::npos);
    // A text of any length arrives whole.
    std::string big = repeat(100000, 'z');
    std::string all = text_body("text_big.txt.cgm", GV_CGM_CLEAR_TEXT,
                                [&](GvCgmWriter *w) { gv_cgmw_text(w, 1, 0, 0, big.c_str()); });
    // Counting the 'z' characters checks that no byte is lost, whatever the split into elements.
    size_t z = 0;
    for (char ch : all) z += ch == 'z';
    EXPECT_EQ(z, big.size());
    // The character slot does not split.
    std::string chr = text_body("text120.chr.cgm", GV_CGM_CHARACTER,
                                [&](GvCgmWriter *w) { gv_cgmw_text(w, 1, 1, 2, text.c_str()); });
    EXPECT_EQ(chr.find("APND_TEXT"), std::string::npos);
}

TEST(CgmClearText, CellArrayLines)
{
    std::string t = text_body("cells12x2.txt.cgm", GV_CGM_CLEAR_TEXT, [](GvCgmWriter *w) {
        gv_cgmw_colr_mode(w, 1);
        GvCgmwPoint p = {0, 2}, q = {12, 0}, r = {12, 2};
        std::vector<GvCgmColr> c(24, GvCgmColr{0, {1, 1, 1}});
        gv_cgmw_cell_array(w, &p, &q, &r, 12, 2, 8, c.data());
    });
    std::string cell = " 255 255 255";
    std::string five = cell + " ," + cell + " ," + cell + " ," + cell + " ," + cell + " ,";
    std::string two_last = cell + " ," + cell;
    // Cells go five to a line after a two-space indent. Each 12-cell row fills two lines and
    // starts a third with two cells, each row starts a new line, and only the very last cell has
    // no trailing comma.
    std::string row1 = five + "\n  " + five + "\n  " + cell + " ," + cell + " ,";
    std::string row2 = "\n  " + five + "\n  " + five + "\n  " + two_last;
    // Precision 8 is written as 256, which is 2 to the 8th, and the cells form one parenthesised
    // list closed by " );".
    EXPECT_EQ(t, "COLR_MODE direct;\nCELL_ARRAY ( 0 , 2 ) ( 12 , 0 ) ( 12 , 2 )\n 12 2 256\n (" +
                     row1 + row2 + " );\n");
}

TEST(CgmCharacter, Differences)
{
    std::string t = text_body("chr.chr.cgm", GV_CGM_CHARACTER, [](GvCgmWriter *w) {
        gv_cgmw_colr_mode(w, 1);
        gv_cgmw_back_colr(w, 1.0, 0.5, 0);
        gv_cgmw_char_height(w, 3e9);
        gv_cgmw_integer_prec(w, 16);
    });
    // Unlike clear text, colours stay as the given reals, a CHAR_HEIGHT of 3e9 is not clamped to
    // 32 bits, and INTEGER_PREC carries no parameters.
    EXPECT_EQ(t, "COLR_MODE direct;\nBACK_COLR 1 , 0.5 , 0;\nCHAR_HEIGHT 3000000000;\nINTEGER_PREC;\n");
}

TEST(CgmWriter, Failures)
{
    // open returns null when the file cannot be created.
    EXPECT_EQ(gv_cgmw_open("/nonexistent-dir/x.cgm", GV_CGM_BINARY, "d"), nullptr);
    // A full disk: every byte is lost, and close says so.
    GvCgmWriter *w = gv_cgmw_open("/dev/full", GV_CGM_BINARY, "d");
    ASSERT_NE(w, nullptr);
    std::string text = repeat(10000);
    gv_cgmw_mf_desc(w, text.c_str());
    EXPECT_EQ(gv_cgmw_close(w), -1);
    // Even with no element between open and close, BEGMF and ENDMF still have to be written, and
    // /dev/full refuses them.
    w = gv_cgmw_open("/dev/full", GV_CGM_CLEAR_TEXT, "d");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(gv_cgmw_close(w), -1);
}

} // namespace
