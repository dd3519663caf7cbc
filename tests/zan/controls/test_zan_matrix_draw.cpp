// The matrix's drawing read back from its window under Wine: titles as raised and sunken boxes,
// the grid in the frame colour, cell backgrounds with and without the mark factor, grey texts of
// an inactive matrix, texts cut before the column's edge, the focus mark, and one-line scrolls
// that leave the same pixels as a full redraw. A screenshot of a 20x10 matrix scrolled and
// marked is kept (zan_matrix_screenshot.bmp, made into a PNG, in this test's build directory).
#include "tests/support/gdi_pixels.h"
#include "tests/zan/controls/zan_controls_fixture.h"

#include "zan/controls/zan_matrix.h"
#include "zan/controls/zan_matrix_ops.h"
#include "zan/zan_element.h"

#include <string>
#include <vector>

namespace {

const GvColor frame = 0x646464, grey = 0x666666, white = 0xFFFFFF, dialog_grey = 0xC0C0C0;

class ZanMatrixDrawTest : public ZanControlsFixture {
  protected:
    void SetUp() override {
        ZanControlsFixture::SetUp();
    }

    ZanElement *shown(const char *attributes) {
        ZanElement *matrix = zan_matrix_new(nullptr);
        EXPECT_NE(matrix, nullptr);
        zan_attr_list_set(matrix, attributes);
        dialog = zan_dialog_new(zan_vbox_new(matrix, nullptr));
        zan_attr_list_set(dialog, "TITLE=matrix,BGCOLOR=\"192 192 192\"");
        EXPECT_EQ(zan_dialog_show_at(dialog, 30, 30), 0);
        SetFocus(nullptr);
        zan_test_settle(300);
        return matrix;
    }

    ZanElement *dialog = nullptr;
};

// The client area of the element's window, top-down rows of packed colours.
struct Picture {
    int width = 0, height = 0;
    std::vector<GvColor> pixels;
    GvColor at(int x, int y) const { return pixels[(size_t)y * width + x]; }
    bool operator==(const Picture &other) const {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
};

Picture capture(ZanElement *element) {
    HWND window = static_cast<HWND>(zan_element_handle_get(element));
    RECT client;
    GetClientRect(window, &client);
    Picture picture;
    picture.width = client.right;
    picture.height = client.bottom;
    HDC dc = GetDC(window);
    std::vector<DWORD> held = gdi_pixels_read(dc, picture.width, picture.height);
    ReleaseDC(window, dc);
    picture.pixels.assign(held.begin(), held.end());
    return picture;
}

// How many pixels of the rectangle (top-down, both ends included) have the colour.
int count_of(const Picture &p, int x1, int x2, int y1, int y2, GvColor color) {
    int n = 0;
    for (int y = std::max(y1, 0); y <= std::min(y2, p.height - 1); ++y)
        for (int x = std::max(x1, 0); x <= std::min(x2, p.width - 1); ++x) n += p.at(x, y) == color;
    return n;
}

ZanMatrixData *data_of(ZanElement *matrix) {
    return zan_matrix_data_get(matrix);
}

int left_of(ZanMatrixData *data, int column) {
    int x = data->columns.title_size;
    for (int c = data->columns.first_visible; c < column; ++c) x += data->columns.sizes[c];
    return x;
}

int top_of(ZanMatrixData *data, int line) {
    int y = data->lines.title_size;
    for (int l = data->lines.first_visible; l < line; ++l) y += data->lines.sizes[l];
    return y;
}

void redraw(ZanElement *matrix) {
    zan_matrix_draw(matrix, ZAN_MATRIX_ALL);
}

} // namespace

TEST_F(ZanMatrixDrawTest, TitlesGridAndCells) {
    ZanElement *matrix = shown("NUMLIN=3,NUMCOL=3,BGCOLOR=\"255 255 255\",1:0=L1,2:0=L2,3:0=L3,"
                               "0:1=C1,0:2=C2,0:3=C3,RASTERSIZE=520x150,SCROLLBAR=NO");
    ZanMatrixData *data = data_of(matrix);
    redraw(matrix);
    Picture p = capture(matrix);
    int TW = data->columns.title_size, TH = data->lines.title_size;
    ASSERT_GT(TW, 2);
    ASSERT_GT(TH, 2);
    int w0 = data->columns.sizes[0], h0 = data->lines.sizes[0];
    // The grid: the right edge of column 1 and the bottom of line 1 in the frame colour.
    EXPECT_EQ(p.at(TW + w0 - 1, TH + h0 / 2), frame);
    EXPECT_EQ(p.at(TW + 2, TH + h0 - 1), frame);
    // The title column's separating line, and the column titles' bottom line.
    EXPECT_EQ(p.at(TW - 1, TH + 3), frame);
    EXPECT_EQ(p.at(TW + 3, TH - 1), frame);
    // A raised line title: white left and top edges, grey bottom, the dialog's colour inside.
    EXPECT_EQ(p.at(0, TH + h0 / 2), white);
    EXPECT_EQ(p.at(3, TH), white);
    EXPECT_EQ(p.at(3, TH + h0 - 1), grey);
    EXPECT_EQ(p.at(2, TH + 2), dialog_grey);
    // The corner box, raised too.
    EXPECT_EQ(p.at(0, 1), white);
    EXPECT_EQ(p.at(1, TH - 1), grey);
    // A cell's background, away from its text.
    EXPECT_EQ(p.at(TW + 1, TH + 1), white);
    // The empty areas right of the last column and below the last line: the dialog's colour.
    int right = left_of(data, 3) , bottom = top_of(data, 3);
    ASSERT_LT(right, p.width - 2);
    EXPECT_EQ(count_of(p, right, p.width - 1, 0, p.height - 1, dialog_grey),
              (p.width - right) * p.height);
    if (bottom < p.height - 1) EXPECT_EQ(p.at(right / 2, p.height - 1), dialog_grey);
    // Some text is drawn, in black, in each title.
    EXPECT_GT(count_of(p, TW, TW + w0 - 1, 0, TH - 1, 0), 0);
    EXPECT_GT(count_of(p, 0, TW - 1, TH, TH + h0 - 1, 0), 0);
}

TEST_F(ZanMatrixDrawTest, MarkedCellsLinesAndTheFactor) {
    struct Case {
        const char *mode;
        GvColor cell, title_inside;
    };
    // 255 x 0.8 truncates to 204, 192 x 0.8 to 153.
    const Case cases[] = {{"CELL", 0xCCCCCC, 0x999999}, {"NO", white, dialog_grey}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        ZanElement *matrix = shown("NUMLIN=3,NUMCOL=3,BGCOLOR=\"255 255 255\",1:0=L1,0:1=C1,"
                                   "RASTERSIZE=300x120,SCROLLBAR=NO");
        zan_attr_set(matrix, "MARK_MODE", c.mode);
        ZanMatrixData *data = data_of(matrix);
        data->cells[1][1].marked = 1;
        data->lines.mark_counters[0] = 1;
        redraw(matrix);
        Picture p = capture(matrix);
        int x = left_of(data, 1), y = top_of(data, 1), TH = data->lines.title_size;
        EXPECT_EQ(p.at(x + 1, y + 1), c.cell);
        EXPECT_EQ(p.at(left_of(data, 0) + 1, y + 1), white);
        // The marked line's title is sunken: grey top edge, the background with the factor.
        int y0 = top_of(data, 0);
        EXPECT_EQ(p.at(3, y0), grey);
        EXPECT_EQ(p.at(2, y0 + 2), c.title_inside);
        EXPECT_EQ(p.at(3, TH), grey);
        zan_element_destroy(dialog);
    }
}

TEST_F(ZanMatrixDrawTest, InactiveTextsAreGreyAndLongTextsAreCut) {
    ZanElement *matrix = shown("NUMLIN=2,NUMCOL=2,BGCOLOR=\"255 255 255\",ALIGNMENT1=ALEFT,"
                               "1:1=WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW,2:2=WWW,"
                               "RASTERSIZE=300x100,SCROLLBAR=NO");
    ZanMatrixData *data = data_of(matrix);
    redraw(matrix);
    Picture p = capture(matrix);
    int x0 = left_of(data, 0), y0 = top_of(data, 0), w = data->columns.sizes[0],
        h = data->lines.sizes[0];
    // Cut at 4 pixels before the column's right edge.
    EXPECT_GT(count_of(p, x0 + 4, x0 + w - 5, y0, y0 + h - 2, 0), 0);
    EXPECT_EQ(count_of(p, x0 + w - 3, x0 + w - 2, y0, y0 + h - 2, white), 2 * (h - 1));
    // Inactive: every text grey, backgrounds unchanged.
    zan_attr_set(matrix, "ACTIVE", "NO");
    redraw(matrix);
    p = capture(matrix);
    int x1 = left_of(data, 1), y1 = top_of(data, 1), w1 = data->columns.sizes[1];
    EXPECT_EQ(count_of(p, x1, x1 + w1 - 2, y1, y1 + h - 2, 0), 0);
    EXPECT_GT(count_of(p, x1, x1 + w1 - 2, y1, y1 + h - 2, grey), 0);
    EXPECT_EQ(p.at(x1 + 1, y1 + 1), white);
    // One inactive line.
    zan_attr_set(matrix, "ACTIVE", "YES");
    zan_attr_set(matrix, "ACTIVELIN1", "no");
    EXPECT_EQ(data->lines.inactive[0], 1);
    p = capture(matrix);
    EXPECT_EQ(count_of(p, x0, x0 + w - 2, y0, y0 + h - 2, 0), 0);
    EXPECT_GT(count_of(p, x1, x1 + w1 - 2, y1, y1 + h - 2, 0), 0);
    zan_attr_set(matrix, "ACTIVELIN1", "On");
    EXPECT_EQ(data->lines.inactive[0], 0);
}

TEST_F(ZanMatrixDrawTest, ColumnTitlesAlignByTheirWidth) {
    ZanElement *matrix = shown("NUMLIN=1,NUMCOL=2,0:1=a,0:2=\"a title much wider than its column\","
                               "ALIGNMENT1=ARIGHT,ALIGNMENT2=ARIGHT,RASTERSIZE=300x80,SCROLLBAR=NO");
    ZanMatrixData *data = data_of(matrix);
    redraw(matrix);
    Picture p = capture(matrix);
    int TH = data->lines.title_size;
    // The narrow title is centred whatever the alignment says: no ink in the left quarter.
    int x = left_of(data, 0), w = data->columns.sizes[0];
    EXPECT_EQ(count_of(p, x + 2, x + w / 4, 2, TH - 3, 0), 0);
    EXPECT_GT(count_of(p, x + w / 4, x + 3 * w / 4, 2, TH - 3, 0), 0);
    // The wide one starts at the left, 4 pixels in.
    int x2 = left_of(data, 1);
    EXPECT_GT(count_of(p, x2 + 4, x2 + 12, 2, TH - 3, 0), 0);
}

TEST_F(ZanMatrixDrawTest, FocusMarkDrawnAndErased) {
    ZanElement *matrix = shown("NUMLIN=2,NUMCOL=2,BGCOLOR=\"255 255 255\",FGCOLOR=\"0 0 255\","
                               "RASTERSIZE=300x100,SCROLLBAR=NO");
    ZanMatrixData *data = data_of(matrix);
    redraw(matrix);
    int x = left_of(data, 1), y = top_of(data, 1), w = data->columns.sizes[1],
        h = data->lines.sizes[1];
    zan_matrix_focus_mark_draw(matrix, 1, 1, 1);
    Picture p = capture(matrix);
    // Outer and inset-by-2 outlines in the text colour, the one between in the background.
    EXPECT_EQ(p.at(x, y + h / 2), 0x0000FF);
    EXPECT_EQ(p.at(x + w - 2, y + h / 2), 0x0000FF);
    EXPECT_EQ(p.at(x + w / 2, y), 0x0000FF);
    EXPECT_EQ(p.at(x + w / 2, y + h - 2), 0x0000FF);
    EXPECT_EQ(p.at(x + 1, y + h / 2), white);
    EXPECT_EQ(p.at(x + 2, y + h / 2), 0x0000FF);
    zan_matrix_focus_mark_draw(matrix, 1, 1, 0);
    p = capture(matrix);
    EXPECT_EQ(count_of(p, x, x + w - 2, y, y + h - 2, 0x0000FF), 0);
    // A cell out of view draws nothing and does not fail.
    zan_matrix_focus_mark_draw(matrix, 5, 5, 1);
}

TEST_F(ZanMatrixDrawTest, OneItemScrollsLeaveWhatAFullRedrawDraws) {
    std::string attributes = "NUMLIN=40,NUMCOL=15,BGCOLOR=\"255 255 255\",RASTERSIZE=420x220,"
                             "MARK_MODE=CELL,WIDTH3=20,HEIGHT2=16";
    for (int l = 1; l <= 40; ++l) attributes += "," + std::to_string(l) + ":0=L" + std::to_string(l);
    for (int c = 1; c <= 15; ++c) attributes += ",0:" + std::to_string(c) + "=C" + std::to_string(c);
    for (int l = 1; l <= 40; l += 3)
        for (int c = 1; c <= 15; c += 2)
            attributes += "," + std::to_string(l) + ":" + std::to_string(c) + "=" +
                          std::to_string(l * 100 + c);
    ZanElement *matrix = shown(attributes.c_str());
    ZanMatrixData *data = data_of(matrix);
    data->cells[4][2].marked = data->cells[5][3].marked = 1;
    redraw(matrix);
    // Forward and back on both axes, several steps (the partly shown last items move too), by
    // the scroll bars' codes and by "ORIGIN" moved one item.
    const char *const steps[] = {"2", "2", "2", "9", "9", "9", "9", "2", "1", "8", "1", "8",
                                 "2", "9", "O4:6", "O5:6", "O5:5", "O5:4", "O4:4"};
    for (const char *step : steps) {
        SCOPED_TRACE(step);
        int first_line = data->lines.first_visible, first_column = data->columns.first_visible;
        if (step[0] == 'O')
            zan_attr_set(matrix, "ORIGIN", step + 1);
        else
            zan_matrix_scrollcb(matrix, atoi(step), 0, 0);
        ASSERT_TRUE(first_line != data->lines.first_visible ||
                    first_column != data->columns.first_visible);
        Picture scrolled = capture(matrix);
        redraw(matrix);
        Picture full = capture(matrix);
        ASSERT_EQ(scrolled.width, full.width);
        int differ = 0;
        for (size_t i = 0; i < full.pixels.size(); ++i) differ += scrolled.pixels[i] != full.pixels[i];
        EXPECT_EQ(differ, 0);
    }
}

TEST_F(ZanMatrixDrawTest, ScreenshotOfAScrolledAndMarkedMatrix) {
    std::string attributes = "NUMLIN=20,NUMCOL=10,RASTERSIZE=480x260,BGCOLOR=\"255 255 255\","
                             "MARK_MODE=CELL,WIDTHDEF=36,WIDTH0=24,ALIGNMENT2=ARIGHT,ALIGNMENT3=ALEFT";
    for (int l = 1; l <= 20; ++l) attributes += "," + std::to_string(l) + ":0=" + std::to_string(l);
    for (int c = 1; c <= 10; ++c)
        attributes += ",0:" + std::to_string(c) + "=" + std::string(1, (char)('A' + c - 1));
    for (int l = 1; l <= 20; ++l)
        for (int c = 1; c <= 10; ++c)
            attributes += "," + std::to_string(l) + ":" + std::to_string(c) + "=" +
                          std::to_string(l * c);
    ZanElement *matrix = shown(attributes.c_str());
    ZanMatrixData *data = data_of(matrix);
    zan_attr_set(matrix, "ORIGIN", "6:3");
    for (int l = 6; l <= 8; ++l)
        for (int c = 3; c <= 4; ++c) data->cells[l][c].marked = 1;
    data->columns.mark_counters[5] = 1;
    for (int l = 0; l < 20; ++l) data->cells[l][5].marked = 1;
    zan_attr_set(matrix, "BGCOLOR7:*", "255 240 200");
    zan_attr_set(matrix, "FGCOLOR*:4", "0 0 160");
    redraw(matrix);
    EXPECT_EQ(data->lines.first_visible, 5);
    EXPECT_EQ(data->columns.first_visible, 2);
    Picture p = capture(matrix);
    EXPECT_GT(count_of(p, 0, p.width - 1, 0, p.height - 1, 0xCCCCCC), 100);
    // What was drawn reaches the screen: line 7's background among it.
    zan_test_settle(300);
    HWND window = static_cast<HWND>(zan_element_handle_get(dialog));
    RECT r;
    GetWindowRect(window, &r);
    const char *build = getenv("STELVO_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    std::string path = std::string(build) + "/tests/zan/controls/zan_matrix_screenshot.bmp";
    XScreen screen = zan_test_screenshot(path, window);
    ASSERT_GT(screen.width, 0) << path;
    zan_test_expect_shown(screen, window);
    EXPECT_GT(x_screen_count_of(screen, r, {255, 240, 200}), 100);
}
