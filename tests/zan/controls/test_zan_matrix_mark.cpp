// The matrix's marks (the text "MARKED", clicks, control- and shift-clicks and drags in each
// mark mode) and its lines and columns added and removed, with the cell texts, titles, colours,
// marks and focus moving with them, on a shown matrix under Wine.
#include "tests/zan/controls/zan_matrix_fixture.h"

#include <string>

namespace {

class ZanMatrixMarkTest : public ZanMatrixTest {};

TEST_F(ZanMatrixMarkTest, MarkedTextSetAndRead) {
    struct Case {
        const char *mode, *set;
        const char *marks;   // the marked bytes after the set
        const char *lines, *columns; // the mark counters
        const char *read;    // "MARKED" read back
    };
    // 3 lines of 2 columns.
    const Case cases[] = {
        {"CELL", "101001", "10|10|01", "000", "00", "101001"},
        // A text shorter than the matrix: the missing cells are unmarked.
        {"CELL", "01", "01|00|00", "000", "00", "010000"},
        {"CELL", "0", "00|00|00", "000", "00", "(null)"},
        {"LIN", "L101", "11|00|11", "101", "00", "L101"},
        {"LIN", "l1", "11|00|00", "100", "00", "L100"},
        {"LIN", "L", "00|00|00", "000", "00", "(null)"},
        {"COL", "C01", "01|01|01", "000", "01", "C01"},
        {"COL", "C", "00|00|00", "000", "00", "(null)"},
        // Marked, but no mode shows or reads it.
        {"NO", "111111", "11|11|11", "000", "00", "(null)"},
        // "LINCOL" reads as the last marking kind, none yet.
        {"LINCOL", "L111", "11|11|11", "111", "00", "(null)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.set);
        shown(3, 2, {{"MARK_MODE", c.mode}});
        zan_attr_set(matrix, "MARKED", c.set);
        EXPECT_EQ(marks(), c.marks);
        EXPECT_EQ(counters(data->lines), c.lines);
        EXPECT_EQ(counters(data->columns), c.columns);
        // Unmarked reads as null (GETATTR then falls back to the stored text).
        const char *read = zan_matrix_marked_get(matrix);
        EXPECT_EQ(read ? read : "(null)", std::string(c.read));
        // Null clears everything.
        zan_attr_set(matrix, "MARKED", nullptr);
        EXPECT_EQ(marks(), "00|00|00");
        EXPECT_EQ(counters(data->lines), "000");
        zan_element_hide(dialog);
    }
}

// Marks given before the matrix is shown are read at its first map.
TEST_F(ZanMatrixMarkTest, MarkedAtTheFirstMap) {
    shown(2, 2, {{"MARK_MODE", "CELL"}, {"MARKED", "0110"}});
    EXPECT_EQ(marks(), "01|10");
    // Changing the mode on a shown matrix clears the marks.
    zan_attr_set(matrix, "MARK_MODE", "LIN");
    EXPECT_EQ(marks(), "00|00");
}

TEST_F(ZanMatrixMarkTest, ClicksInEachMode) {
    struct Click {
        int line, column; // 0-based, -1 the title
        const char *status;
    };
    struct Case {
        const char *name;
        std::vector<std::pair<const char *, const char *>> attributes;
        std::vector<Click> clicks;
        const char *marks, *lines, *columns, *focus;
    };
    const char *plain = "  1  ", *control = " C1  ", *shift = "S 1  ";
    const Case cases[] = {
        {"a click marks one cell", {{"MARK_MODE", "CELL"}}, {{1, 1, plain}}, "000|010|000", "000",
         "000", "2:2"},
        {"control adds cells when AREA allows it",
         {{"MARK_MODE", "CELL"}, {"MULTIPLE", "YES"}, {"AREA", "FREE"}},
         {{1, 0, plain}, {2, 2, control}},
         "000|100|001", "000", "000", "3:3"},
        {"control is ignored with AREA CONTINUOUS",
         {{"MARK_MODE", "CELL"}, {"MULTIPLE", "YES"}},
         {{1, 0, plain}, {2, 2, control}},
         "000|000|001", "000", "000", "3:3"},
        {"MULTIPLE NO ignores control", {{"MARK_MODE", "CELL"}, {"MULTIPLE", "NO"}, {"AREA", "FREE"}},
         {{1, 0, plain}, {2, 2, control}},
         "000|000|001", "000", "000", "3:3"},
        {"a click on the focus cell does nothing", {{"MARK_MODE", "CELL"}}, {{0, 0, plain}},
         "000|000|000", "000", "000", "1:1"},
        {"shift marks the block from the focus",
         {{"MARK_MODE", "CELL"}},
         {{0, 1, plain}, {2, 2, shift}},
         "011|011|011", "000", "000", "1:2"},
        {"a line title marks the line and focuses its first visible column",
         {{"MARK_MODE", "LIN"}}, {{1, -1, plain}}, "000|111|000", "010", "000", "2:1"},
        {"in CELL mode a line title marks only the cell it moves the focus to",
         {{"MARK_MODE", "CELL"}}, {{1, -1, plain}}, "000|100|000", "000", "000", "2:1"},
        {"in LIN mode a cell click marks nothing", {{"MARK_MODE", "LIN"}}, {{2, 2, plain}},
         "000|000|000", "000", "000", "3:3"},
        {"a column title in COL mode", {{"MARK_MODE", "COL"}}, {{-1, 2, plain}}, "001|001|001",
         "000", "001", "1:3"},
        {"LINCOL does not mix lines and columns, control or not",
         {{"MARK_MODE", "LINCOL"}, {"MULTIPLE", "YES"}, {"AREA", "FREE"}},
         {{1, -1, plain}, {-1, 0, control}},
         "100|100|100", "000", "100", "1:1"},
        {"shift extends a line marking", {{"MARK_MODE", "LIN"}},
         {{2, -1, plain}, {0, -1, shift}},
         "111|111|111", "111", "000", "3:1"},
        {"without a mode nothing is marked", {}, {{1, 1, plain}}, "000|000|000", "000", "000",
         "2:2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shown(3, 3, c.attributes);
        for (const Click &k : c.clicks) click(k.line, k.column, k.status);
        EXPECT_EQ(marks(), c.marks);
        EXPECT_EQ(counters(data->lines), c.lines);
        EXPECT_EQ(counters(data->columns), c.columns);
        EXPECT_EQ(focus(), c.focus);
        zan_element_hide(dialog);
    }
}

TEST_F(ZanMatrixMarkTest, DraggingLinesAndBlocks) {
    auto drag = [&](int line, int column) {
        auto [x, y] = point(line, column);
        zan_matrix_move(matrix, x, y, "  1  ");
    };
    auto press = [&](int line, int column) {
        auto [x, y] = point(line, column);
        zan_matrix_botao(matrix, '1', 1, x, y, "  1  ");
    };
    auto release = [&] { zan_matrix_botao(matrix, '1', 0, 0, 0, "  1  "); };

    // From line 2's title to line 5's and back to line 3's.
    shown(6, 2, {{"MARK_MODE", "LIN"}});
    press(1, -1);
    drag(4, -1);
    EXPECT_EQ(counters(data->lines), "011110");
    drag(2, -1);
    EXPECT_EQ(counters(data->lines), "011000");
    EXPECT_EQ(marks(), "00|11|11|00|00|00");
    release();
    EXPECT_EQ(get("MARKED"), "L011000");
    zan_element_hide(dialog);

    // A block grows from the focus cell and shrinks back.
    shown(4, 4, {{"MARK_MODE", "CELL"}});
    press(1, 1);
    drag(3, 2);
    EXPECT_EQ(marks(), "0000|0110|0110|0110");
    drag(2, 1);
    EXPECT_EQ(marks(), "0000|0100|0100|0000");
    release();
    zan_element_hide(dialog);

    // "MULTIPLE" "NO" allows no drag marking.
    shown(4, 4, {{"MARK_MODE", "CELL"}, {"MULTIPLE", "NO"}});
    press(1, 1);
    drag(3, 3);
    release();
    EXPECT_EQ(marks(), "0000|0100|0000|0000");
}

// Keys clear the marks and mark the new focus cell; the delete key empties the marked cells
// but those EDITION_CB keeps.
TEST_F(ZanMatrixMarkTest, KeysMarkTheFocusCellAndDeleteEmptiesMarks) {
    shown(3, 3, {{"MARK_MODE", "CELL"}, {"EDITION_CB", "t_edition"}});
    zan_attr_set(matrix, "MARKED", "110010000");
    key(336); // down
    EXPECT_EQ(marks(), "000|100|000");
    zan_attr_set(matrix, "MARKED", "110010000");
    zan_matrix_log.answers["EDITION 1:2:1"] = ZAN_CB_REFUSE;
    key(339);
    EXPECT_EQ(texts(), "- a2 a3|b1 - b3|c1 c2 c3");
    EXPECT_EQ(zan_matrix_log.calls,
              (std::vector<std::string>{"EDITION 1:1:1", "EDITION 1:2:1", "EDITION 2:2:1"}));
}

// Lines added and removed: texts, line titles and per-line colours move with their lines; the
// heights stay with their places.
TEST_F(ZanMatrixMarkTest, LinesAddedAndRemoved) {
    struct Case {
        const char *attribute, *value;
        int focus_line; // 1-based, before the change
        const char *texts, *titles, *colours, *focus;
    };
    // 4 lines of 2 columns; lines 2, 3 and 4 coloured 1, 2 and 3.
    const Case cases[] = {
        {"ADDLIN", "0", 1, "- -|a1 a2|b1 b2|c1 c2|d1 d2", "- A B C D", "- - 1 2 3 - -", "2:1"},
        {"ADDLIN", "1-2", 2, "a1 a2|- -|- -|b1 b2|c1 c2|d1 d2", "A - - B C D",
         "- - - 1 2 3 - -", "4:1"},
        {"ADDLIN", "4", 4, "a1 a2|b1 b2|c1 c2|d1 d2|e1 -", "A B C D -", "- 1 2 3 - -", "4:1"},
        {"DELLIN", "2", 1, "a1 a2|c1 c2|d1 d2", "A C D", "- 2 3 -", "1:1"},
        {"DELLIN", "2-2", 4, "a1 a2|d1 d2", "A D", "- 3 - -", "2:1"},
        {"DELLIN", "1-10", 1, "", "", "- - - -", "1:1"},
        // The focus on a removed line goes to the line above, or below when it was line 1.
        {"DELLIN", "2-2", 3, "a1 a2|d1 d2", "A D", "- 3 - -", "1:1"},
        {"DELLIN", "1", 1, "b1 b2|c1 c2|d1 d2", "B C D", "1 2 3 -", "1:1"},
        {"NUMLIN", "2", 4, "a1 a2|b1 b2", "A B", "- 1 2 3", "2:1"},
        {"NUMLIN", "6", 1, "a1 a2|b1 b2|c1 c2|d1 d2|e1 -|- -", "A B C D - -",
         "- 1 2 3 - -", "1:1"},
        // Out of range, unreadable or overflowing: nothing happens.
        {"ADDLIN", "5", 1, "a1 a2|b1 b2|c1 c2|d1 d2", "A B C D", "- 1 2 3", "1:1"},
        {"ADDLIN", "-1", 1, "a1 a2|b1 b2|c1 c2|d1 d2", "A B C D", "- 1 2 3", "1:1"},
        {"ADDLIN", "0-0", 1, "a1 a2|b1 b2|c1 c2|d1 d2", "A B C D", "- 1 2 3", "1:1"},
        {"ADDLIN", "2--3", 1, "a1 a2|b1 b2|c1 c2|d1 d2", "A B C D", "- 1 2 3", "1:1"},
        {"ADDLIN", "0-99999999999", 1, "a1 a2|b1 b2|c1 c2|d1 d2", "A B C D", "- 1 2 3", "1:1"},
        {"ADDLIN", "0-2000000", 1, "a1 a2|b1 b2|c1 c2|d1 d2", "A B C D", "- 1 2 3", "1:1"},
        {"ADDLIN", "x", 1, "a1 a2|b1 b2|c1 c2|d1 d2", "A B C D", "- 1 2 3", "1:1"},
        {"DELLIN", "0", 1, "a1 a2|b1 b2|c1 c2|d1 d2", "A B C D", "- 1 2 3", "1:1"},
        {"DELLIN", "5", 1, "a1 a2|b1 b2|c1 c2|d1 d2", "A B C D", "- 1 2 3", "1:1"},
        {"DELLIN", "2-0", 1, "a1 a2|b1 b2|c1 c2|d1 d2", "A B C D", "- 1 2 3", "1:1"},
        {"NUMLIN", "1000000", 1, "a1 a2|b1 b2|c1 c2|d1 d2", "A B C D", "- 1 2 3", "1:1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + " " + c.value);
        shown(4, 2, {{"BGCOLOR2:*", "1"}, {"BGCOLOR3:*", "2"}, {"BGCOLOR4:*", "3"}});
        // A text waiting for line 5.
        zan_env_store(matrix, "5:1", "e1");
        zan_attr_set(matrix, "FOCUS_CELL", zan_matrix_cell_name(c.focus_line, 1).c_str());
        zan_attr_set(matrix, c.attribute, c.value);
        EXPECT_EQ(texts(), c.texts);
        EXPECT_EQ(own("%d:0", data->lines.count), c.titles);
        int n = 0;
        for (const char *p = c.colours; *p; p++) n += *p == ' ';
        EXPECT_EQ(own("BGCOLOR%d:*", n + 1), c.colours);
        EXPECT_EQ(focus(), c.focus);
        EXPECT_EQ(get("NUMLIN"), std::to_string(data->lines.count));
        zan_element_hide(dialog);
    }
}

TEST_F(ZanMatrixMarkTest, MarksAndHeightsWhenLinesMove) {
    shown(4, 2, {{"MARK_MODE", "LIN"}, {"HEIGHT3", "16"}});
    int tall = data->lines.sizes[2], plain = data->lines.sizes[0];
    ASSERT_GT(tall, plain);
    zan_attr_set(matrix, "MARKED", "L0010");
    zan_attr_set(matrix, "ADDLIN", "0");
    // The mark moved with its line; the height stayed at number 3.
    EXPECT_EQ(counters(data->lines), "00010");
    EXPECT_EQ(marks(), "00|00|00|11|00");
    EXPECT_EQ(data->lines.sizes[2], tall);
    EXPECT_EQ(data->lines.sizes[3], plain);
    int total = 0;
    for (int i = 0; i < data->lines.count; i++) total += data->lines.sizes[i];
    EXPECT_EQ(data->lines.total_size, total);
    zan_attr_set(matrix, "DELLIN", "4");
    EXPECT_EQ(counters(data->lines), "0000");
    EXPECT_EQ(zan_matrix_marked_get(matrix), nullptr);
    // A line that goes and comes back is empty and unmarked (a text only in the record is gone).
    zan_attr_set(matrix, "NUMLIN", "5");
    zan_matrix_cell_reserve(&data->cells[4][0], "record only");
    zan_attr_set(matrix, "MARKED", "L00001");
    zan_attr_set(matrix, "NUMLIN", "4");
    zan_attr_set(matrix, "NUMLIN", "5");
    EXPECT_EQ(texts(), "- -|a1 a2|b1 b2|d1 d2|- -");
    EXPECT_EQ(marks(), "00|00|00|00|00");
    EXPECT_EQ(counters(data->lines), "00000");
}

TEST_F(ZanMatrixMarkTest, ColumnsAddedAndRemoved) {
    struct Case {
        const char *attribute, *value;
        int focus_column;
        const char *texts, *titles, *alignments, *focus;
    };
    const Case cases[] = {
        {"ADDCOL", "0", 2, "- a1 a2 a3 a4|- b1 b2 b3 b4", "- 1 2 3 4", "- - ARIGHT - -", "1:3"},
        {"ADDCOL", "4-2", 4, "a1 a2 a3 a4 - -|b1 b2 b3 b4 - -", "1 2 3 4 - -",
         "- ARIGHT - - - -", "1:4"},
        {"DELCOL", "2-10", 3, "a1|b1", "1", "-", "1:1"},
        {"DELCOL", "1", 2, "a2 a3 a4|b2 b3 b4", "2 3 4", "ARIGHT - -", "1:1"},
        {"DELCOL", "3", 4, "a1 a2 a4|b1 b2 b4", "1 2 4", "- ARIGHT -", "1:3"},
        {"NUMCOL", "x", 1, "|", "", "", "1:1"},
        {"DELCOL", "9", 1, "a1 a2 a3 a4|b1 b2 b3 b4", "1 2 3 4", "- ARIGHT - -", "1:1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + " " + c.value);
        shown(2, 4, {{"ALIGNMENT2", "ARIGHT"}, {"WIDTH2", "20"}});
        int narrow = data->columns.sizes[1];
        zan_attr_set(matrix, "FOCUS_CELL", zan_matrix_cell_name(1, c.focus_column).c_str());
        zan_attr_set(matrix, c.attribute, c.value);
        EXPECT_EQ(texts(), c.texts);
        EXPECT_EQ(own("0:%d", data->columns.count), c.titles);
        EXPECT_EQ(own("ALIGNMENT%d", data->columns.count), c.alignments);
        EXPECT_EQ(focus(), c.focus);
        // The narrow width went with column 2, as its alignment did.
        for (int i = 0; i < data->columns.count; i++) {
            char name[32];
            snprintf(name, sizeof name, "ALIGNMENT%d", i + 1);
            bool aligned = zan_dict_get(matrix->attributes, name) != nullptr;
            EXPECT_EQ(data->columns.sizes[i] == narrow, aligned) << i;
        }
        int total = 0;
        for (int i = 0; i < data->columns.count; i++) total += data->columns.sizes[i];
        EXPECT_EQ(data->columns.total_size, total);
        zan_element_hide(dialog);
    }
}

} // namespace
