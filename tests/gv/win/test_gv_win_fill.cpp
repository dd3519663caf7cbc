// Fill styles of the GDI base driver: patterns, stipples and hatches, as brushes and tiled
// (the branch of platforms whose pattern brushes are only 8 x 8).
#include "tests/gv/win/gv_win_fixture.h"

static const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);

class GvWinFill : public GvWinTest {
  protected:
    void SetUp() override {
        GvWinTest::SetUp();
        ASSERT_NE(offscreen(64, 64), nullptr);
    }
    // A checker-free pattern: colour of cell (j, i) is unique, row 0 at the bottom.
    std::vector<GvColor> pattern(int w, int h) {
        std::vector<GvColor> p((size_t)w * h);
        for (int i = 0; i < h; i++)
            for (int j = 0; j < w; j++) p[(size_t)i * w + j] = gv_color_encode((unsigned char)(10 * j), (unsigned char)(10 * i), 77);
        return p;
    }
    GvPixels fill_all() {
        gv_canvas_clear();
        gv_box_fill(3, 60, 5, 58);
        return gv_test_canvas_pixels();
    }
};

TEST_F(GvWinFill, PatternRowZeroIsAtTheBottomAlignedToTheDevice) {
    std::vector<GvColor> p = pattern(4, 2);
    gv_pattern_set(4, 2, p.data());
    gv_fill_style_set(GV_FILL_PATTERN);
    GvPixels px = fill_all();
    // Device row 63 (caller row 0 ... bottom) is pattern row h-1-(63 mod 2) from the top.
    for (int y = 64 - 59; y < 64 - 5; y++)
        for (int x = 3; x <= 60; x++) {
            int row_from_top = y % 2, cell_row = 2 - 1 - row_from_top;
            COLORREF want = RGB(10 * (x % 4), 10 * cell_row, 77);
            ASSERT_EQ(px.at(x, y), want) << x << "," << y;
        }
    EXPECT_EQ(px.at(2, 30), white);
}

// On the NT family a pattern of any size is a brush; elsewhere one that is not 8 x 8 is
// tiled. Boxes and polygons give the same pixels, also through a clip rectangle; a sector's
// region differs from Pie's only along its edge.
TEST_F(GvWinFill, TiledPatternsAndStipplesMatchTheirBrushes) {
    struct Case {
        int style, w, h;
    } cases[] = {{GV_FILL_PATTERN, 16, 16}, {GV_FILL_PATTERN, 3, 5}, {GV_FILL_STIPPLE, 3, 5},
                 {GV_FILL_STIPPLE, 8, 8}, {GV_FILL_PATTERN, 8, 8}};
    auto boxes = [this] {
        gv_canvas_clear();
        gv_box_fill(3, 30, 5, 58);
        gv_poly_begin(GV_POLY_FILL);
        gv_poly_vertex(35, 40); gv_poly_vertex(62, 45); gv_poly_vertex(50, 63);
        gv_poly_end();
        gv_clip_rect_set(0, 20, 0, 63);
        gv_clip_mode_set(GV_CLIP_RECT);
        gv_box_fill(0, 63, 60, 63);
        gv_clip_mode_set(GV_CLIP_OFF);
        return gv_test_canvas_pixels();
    };
    auto sector = [] {
        gv_canvas_clear();
        gv_sector_fill(32, 32, 40, 40, 30, 250);
        return gv_test_canvas_pixels();
    };
    for (const Case &c : cases) {
        std::vector<GvColor> p = pattern(c.w, c.h);
        std::vector<unsigned char> cells((size_t)c.w * c.h);
        for (size_t k = 0; k < cells.size(); k++) cells[k] = (k * 7 + k / 3) % 3 == 0;
        GvGdiData *d = gv_gdi_active_get();
        const GvGdiTile &tile = c.style == GV_FILL_PATTERN ? d->pattern_tile : d->stipple_tile;
        gv_gdi_platform_set(2);
        HBITMAP kept = tile.bitmap;
        if (c.style == GV_FILL_PATTERN) gv_pattern_set(c.w, c.h, p.data());
        else gv_stipple_set(c.w, c.h, cells.data());
        gv_fill_style_set(GV_FILL_HOLLOW);
        gv_fill_style_set(c.style);
        EXPECT_EQ(tile.bitmap, kept);  // no tile on NT
        GvPixels brush = boxes(), brush_sector = sector();
        gv_gdi_platform_set(1);
        gv_fill_style_set(GV_FILL_HOLLOW);
        gv_fill_style_set(c.style);
        bool tiled = c.w != 8 || c.h != 8;
        EXPECT_EQ(tile.bitmap != kept, tiled) << c.w << "x" << c.h;
        GvPixels tiles = boxes(), tiles_sector = sector();
        EXPECT_EQ(brush.rgb, tiles.rgb) << c.style << " " << c.w << "x" << c.h;
        EXPECT_GT(brush.count_not(white), 500);
        int differ = 0;
        for (size_t i = 0; i < brush_sector.rgb.size(); i++) differ += brush_sector.rgb[i] != tiles_sector.rgb[i];
        EXPECT_LT(differ, 2 * 3.1416 * 20 * 1.5) << c.style << " " << c.w << "x" << c.h;
        // Switched off, the tiling is not used.
        gv_attrext_set("SIMPATTERN8X8", (void *)"0");
        EXPECT_EQ(gv_gdi_tile_needed(c.style), 0);
        gv_attrext_set("SIMPATTERN8X8", (void *)"1");
    }
}

TEST_F(GvWinFill, StippleCellsPaintForegroundOthersBackground) {
    const unsigned char cells[4] = {1, 0, 0, 1};  // row 0 (bottom): 1 0, row 1: 0 1
    gv_fg_color_set(gv_color_encode(255, 0, 0));
    gv_bg_color_set(gv_color_encode(0, 255, 0));
    gv_stipple_set(2, 2, cells);
    gv_fill_style_set(GV_FILL_STIPPLE);
    gv_canvas_clear();
    gv_box_fill(0, 63, 0, 63);
    GvPixels px = gv_test_canvas_pixels();
    EXPECT_EQ(px.count(RGB(255, 0, 0)), 64 * 32);
    EXPECT_EQ(px.count(RGB(0, 255, 0)), 64 * 32);
    // Device row 63 is the bottom cell row: its column 0 is set.
    EXPECT_EQ(px.at(0, 63), RGB(255, 0, 0));
    EXPECT_EQ(px.at(1, 63), RGB(0, 255, 0));
}

TEST_F(GvWinFill, MaskBitmapRowsAreTopDownAndWordPadded) {
    const unsigned char cells[3 * 2] = {1, 0, 0, 0, 0, 1};  // 3 wide, 2 high
    HBITMAP mask = gv_gdi_mask_bitmap(3, 2, cells, 0);
    ASSERT_NE(mask, nullptr);
    unsigned char bits[4] = {};
    ASSERT_EQ(GetBitmapBits(mask, sizeof bits, bits), 4);
    EXPECT_EQ(bits[0] & 0xE0, 0xC0);  // top row is cell row 1: its third cell clears bit 5
    EXPECT_EQ(bits[2] & 0xE0, 0x60);  // bottom row is cell row 0: its first cell clears bit 7
    DeleteObject(mask);
    HBITMAP inverted = gv_gdi_mask_bitmap(3, 2, cells, 1);
    GetBitmapBits(inverted, sizeof bits, bits);
    EXPECT_EQ(bits[0] & 0xE0, 0x20);
    DeleteObject(inverted);
    EXPECT_EQ(gv_gdi_mask_bitmap(0, 2, cells, 0), nullptr);
}

TEST_F(GvWinFill, HatchesFollowTheirDirection) {
    gv_fill_style_set(GV_FILL_HATCH);
    struct Case {
        int hatch;
        bool rows_uniform, cols_uniform;
    } cases[] = {{GV_HATCH_HORIZONTAL, true, false}, {GV_HATCH_VERTICAL, false, true},
                 {GV_HATCH_CROSS, false, false}, {GV_HATCH_FDIAGONAL, false, false}};
    for (const Case &c : cases) {
        gv_hatch_set(c.hatch);
        gv_canvas_clear();
        gv_box_fill(0, 63, 0, 63);
        GvPixels px = gv_test_canvas_pixels();
        int lines = px.count(black);
        EXPECT_GT(lines, 64 * 4) << c.hatch;
        EXPECT_LT(lines, 64 * 64 / 2) << c.hatch;
        bool rows = true, cols = true;
        for (int i = 0; i < 64; i++)
            for (int j = 1; j < 64; j++) {
                rows &= px.at(j, i) == px.at(0, i);
                cols &= px.at(i, j) == px.at(i, 0);
            }
        EXPECT_EQ(rows, c.rows_uniform) << c.hatch;
        EXPECT_EQ(cols, c.cols_uniform) << c.hatch;
    }
    // The hatch colour follows the foreground at the next fill.
    gv_fg_color_set(gv_color_encode(0, 0, 255));
    gv_box_fill(0, 63, 0, 63);
    EXPECT_EQ(gv_test_canvas_pixels().count(black), 0);
}

TEST_F(GvWinFill, SectorPointsLieOnTheBoxSides) {
    POINT p;
    EXPECT_EQ(gv_gdi_sector_point(0, 0, 100, 100, 0, &p), 3);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 50);
    EXPECT_EQ(gv_gdi_sector_point(0, 0, 100, 100, 90, &p), 0);
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(gv_gdi_sector_point(0, 0, 100, 100, 180, &p), 1);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(gv_gdi_sector_point(0, 0, 100, 100, 270, &p), 2);
    EXPECT_EQ(p.y, 100);
    EXPECT_EQ(gv_gdi_sector_point(0, 0, 100, 100, 405, &p), 0);  // 45 after the remainder
    EXPECT_EQ(gv_gdi_sector_point(0, 0, 100, 100, -90, &p), 2);
}
