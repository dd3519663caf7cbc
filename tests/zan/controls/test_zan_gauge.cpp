// The gauge "gauge" under Wine: attributes, the solid bar's end and its text, the dashed
// blocks, and its drawing read back from its window.
#include "tests/zan/controls/zan_controls_fixture.h"

#include "zan/controls/zan_gauge.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// The fixture shows a fresh gauge per call; records are read through gauge_data.
class ZanGaugeTest : public ZanControlsFixture {
  protected:
    // A shown gauge with the attributes, on a grey background.
    ZanElement *shown(const char *attributes) {
        ZanElement *gauge = zan_gauge_new();
        EXPECT_NE(gauge, nullptr);
        zan_attr_list_set(gauge, "BGCOLOR=\"192 192 192\"");
        zan_attr_list_set(gauge, attributes);
        ZanElement *dialog = zan_dialog_new(zan_vbox_new(gauge, nullptr));
        zan_attr_set(dialog, "TITLE", "gauge");
        EXPECT_EQ(zan_dialog_show_at(dialog, 50, 50), 0);
        zan_test_settle();
        return gauge;
    }
};

// The record is stored under "GAUGE_DATA"; it is read here without going through attributes.
ZanGaugeData *gauge_data(ZanElement *gauge) {
    return zan_ctl_record_get<ZanGaugeData>(gauge, "GAUGE_DATA");
}

// Collects every (start, end) pair that zan_gauge_blocks reports for a span of s, in the order
// reported.
std::vector<std::pair<int, int>> blocks(const ZanGaugeData &data, int s) {
    std::vector<std::pair<int, int>> found;
    zan_gauge_blocks(&data, s, [&](int a, int b) { found.emplace_back(a, b); });
    return found;
}

// bar is the default FGCOLOR "64 96 192", and grey is the background shown() sets.
const GvColor bar = gv_color_encode(64, 96, 192), grey = gv_color_encode(192, 192, 192);

} // namespace

TEST_F(ZanGaugeTest, CreationDefaults) {
    ZanElement *gauge = zan_gauge_new();
    ASSERT_NE(gauge, nullptr);
    EXPECT_STREQ(zan_element_class_name_get(gauge), "gauge");
    // These are the attributes a new gauge carries before anything is set; the callbacks are named
    // by string, as registered functions.
    for (auto [name, value] : {std::pair{"RESIZE_CB", "zangaugeresize"}, {"MAP_CB", "zangaugemap"},
                               {"ACTION", "zangaugeredraw"}, {"FGCOLOR", "64 96 192"},
                               {"SIZE", "180x20"}, {"EXPAND", "NO"}, {"VALUE", "0"},
                               {"MARGIN", "1"}, {"SHOW_TEXT", "YES"}, {"DASHED", "NO"}})
        EXPECT_STREQ(zan_attr_get(gauge, name), value) << name;
    ZanGaugeData *data = gauge_data(gauge);
    EXPECT_EQ(data->max, 1);
    EXPECT_EQ(data->text, nullptr);
    zan_element_destroy(gauge);
}

TEST_F(ZanGaugeTest, AttributeTable) {
    struct Case {
        const char *set, *name, *read;
    };
    // Each set list applies left to right, so a later MIN or MAX still clamps an earlier VALUE:
    // 0.25 then MIN=0.5 reads 0.5. SHOW_TEXT and DASHED read back as YES or NO in capitals, and an
    // unrecognised word such as "maybe" leaves the previous value.
    const Case cases[] = {
        {"VALUE=2", "VALUE", "1"},
        {"VALUE=0.25,MIN=0.5", "VALUE", "0.5"},
        {"VALUE=0.75,MAX=0.5", "VALUE", "0.5"},
        {"VALUE=-3", "VALUE", "0"},
        {"SHOW_TEXT=NO", "SHOW_TEXT", "NO"},
        {"SHOW_TEXT=NO,SHOW_TEXT=no", "SHOW_TEXT", "NO"},
        {"SHOW_TEXT=NO,SHOW_TEXT=maybe", "SHOW_TEXT", "NO"},
        {"DASHED=YES", "DASHED", "YES"},
        {"DASHED=YES,DASHED=Yes", "DASHED", "YES"},
        {"MARGIN=4", "MARGIN", "4"},
        {"TEXT=busy", "TEXT", "busy"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set);
        ZanElement *gauge = zan_gauge_new();
        zan_attr_list_set(gauge, c.set);
        EXPECT_STREQ(zan_attr_get(gauge, c.name), c.read);
        zan_element_destroy(gauge);
    }
    ZanElement *gauge = zan_gauge_new();
    zan_attr_set(gauge, "TEXT", "busy");
    // Setting TEXT to null clears the record's text rather than storing an empty string.
    zan_attr_set(gauge, "TEXT", nullptr);
    EXPECT_EQ(gauge_data(gauge)->text, nullptr);
    // WIN_FONT is copied into the record, where the drawing reads it.
    zan_attr_set(gauge, "WIN_FONT", "Courier, 10");
    EXPECT_STREQ(gauge_data(gauge)->font, "Courier, 10");
    zan_element_destroy(gauge);
}

TEST_F(ZanGaugeTest, BarEnd) {
    ZanGaugeData data = {};
    data.max = 1;
    struct Case {
        double value, min, max;
        int d, s, end;
    };
    // The end is d plus the value's fraction of the range times s: 3 + 0.5 × 94 = 50, and 1 gives
    // 97. Value 0.25 in [0, 0.5] is also half, giving 50. When MIN equals MAX, the end stays at d,
    // 3.
    for (const Case &c : {Case{0.5, 0, 1, 3, 94, 50}, Case{1, 0, 1, 3, 94, 97},
                          Case{0, 0, 1, 3, 94, 3}, Case{0.25, 0, 0.5, 3, 94, 50},
                          Case{1, 1, 1, 3, 94, 3}}) {
        data.value = c.value;
        data.min = c.min;
        data.max = c.max;
        EXPECT_EQ(zan_gauge_bar_end(&data, c.d, c.s), c.end) << c.value << " " << c.max;
    }
}

// Step 4.7 and blocks 1.7 wide over a span of 94: 20 blocks at value 1, 10 at 0.5; none at the
// minimum, nor when the span leaves no room (a step of 0 or less once looped for ever).
TEST_F(ZanGaugeTest, DashedBlocks) {
    ZanGaugeData data = {};
    data.max = 1;
    data.value = 1;
    auto full = blocks(data, 94);
    ASSERT_EQ(full.size(), 20u);
    // Each pair is a block's first and last pixel: 19 steps of 4.7 put the last block at 89.
    EXPECT_EQ(full[0], (std::pair{0, 1}));
    EXPECT_EQ(full[1], (std::pair{5, 5}));
    EXPECT_EQ(full[19], (std::pair{89, 90}));
    data.value = 0.5;
    EXPECT_EQ(blocks(data, 94).size(), 10u);
    data.value = 0;
    EXPECT_TRUE(blocks(data, 94).empty());
    data.value = 1;
    for (int s : {0, -2, -1000}) EXPECT_TRUE(blocks(data, s).empty()) << s;
}

TEST_F(ZanGaugeTest, SolidBarIsDrawnToItsEnd) {
    ZanElement *gauge = shown("RASTERSIZE=100x20,VALUE=0.5,SHOW_TEXT=NO");
    ZanGaugeData *data = gauge_data(gauge);
    // With 0.5, pixels 3 to 50 carry the bar and 51 to 96 the background, the same bounds as
    // BarEnd's case with d 3 and span 94.
    ASSERT_EQ(data->width, 100);
    for (int x : {3, 30, 50}) EXPECT_EQ(zan_test_window_pixel(gauge, x, 10), bar) << x;
    for (int x : {51, 70, 96}) EXPECT_EQ(zan_test_window_pixel(gauge, x, 10), grey) << x;
    // The frame's dark inner edge on the left, light outer edge at the bottom.
    EXPECT_EQ(zan_test_window_pixel(gauge, 5, 0), gv_color_encode(255, 255, 255));
    // Setting VALUE redraws, and 1 fills the bar out to x 96.
    zan_attr_set(gauge, "VALUE", "1");
    EXPECT_EQ(zan_test_window_pixel(gauge, 96, 10), bar);
}

// The percentage is centred; at 0 it is in the bar colour on the background, at 1 in the
// background colour on the bar.
TEST_F(ZanGaugeTest, PercentageTextInTwoColours) {
    ZanElement *gauge = shown("RASTERSIZE=100x20");
    // Only the centre box, x 30 to 69 and y 4 to 15, is counted, where the centred percentage
    // lies.
    auto count = [gauge](GvColor color) {
        int n = 0;
        for (int y = 4; y < 16; y++)
            for (int x = 30; x < 70; x++) n += zan_test_window_pixel(gauge, x, y) == color;
        return n;
    };
    EXPECT_GT(count(bar), 10);
    zan_attr_set(gauge, "VALUE", "1");
    EXPECT_GT(count(grey), 10);
    // At value 1 the bar fills the box, so with the text hidden no background colour is left
    // there.
    zan_attr_set(gauge, "SHOW_TEXT", "NO");
    EXPECT_EQ(count(grey), 0);
}

TEST_F(ZanGaugeTest, DashedDrawsBlocksAndANarrowGaugeEnds) {
    ZanElement *gauge = shown("RASTERSIZE=100x20,DASHED=YES,VALUE=1");
    // x 3 and x 8 fall in blocks and x 6 in the gap between them.
    EXPECT_EQ(zan_test_window_pixel(gauge, 3, 10), bar);
    EXPECT_EQ(zan_test_window_pixel(gauge, 6, 10), grey);
    EXPECT_EQ(zan_test_window_pixel(gauge, 8, 10), bar);
    // A 4-pixel gauge leaves the blocks no room; reaching the width check means its drawing ended.
    ZanElement *narrow = shown("RASTERSIZE=4x20,DASHED=YES,VALUE=1");
    EXPECT_EQ(gauge_data(narrow)->width, 4);
}
