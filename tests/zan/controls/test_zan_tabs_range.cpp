// Which tabs a tabs control shows when they don't all fit: the worked cases, and a seeded
// sweep over many configurations for the loop that drops tabs from the front.
#include "zan/controls/zan_tabs_range.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::vector<ZanTabsTab> tabs_of(const std::vector<int> &lengths) {
    std::vector<ZanTabsTab> tabs;
    for (int length : lengths) tabs.push_back({nullptr, length});
    return tabs;
}

ZanTabsRange range_of(const std::vector<int> &lengths, int current, int length, int first = 0,
                      bool vertical = false) {
    std::vector<ZanTabsTab> tabs = tabs_of(lengths);
    ZanTabsRange range = {};
    range.first = first;
    zan_tabs_range_compute(&range, tabs.data(), (int)tabs.size(), current, length, vertical);
    return range;
}

// first..last whole, then the flags and the cut lengths.
std::string shown(const ZanTabsRange &r) {
    char text[96];
    snprintf(text, sizeof text, "%d..%d buttons %d left %d:%d right %d:%d current %d:%d", r.first,
             r.last, r.scroll_buttons, r.left_partial, r.left_length, r.right_partial,
             r.right_length, r.current_partial, r.leftover);
    return text;
}

// The current tab is shown, and every tab drawn (whole or cut) is in the table.
void expect_sound(const ZanTabsRange &r, int count, int current) {
    ASSERT_GE(r.first, 0);
    ASSERT_LT(r.last, count);
    ASSERT_LE(r.first, r.last);
    if (r.current_partial) {
        EXPECT_EQ(r.first, current);
        EXPECT_EQ(r.last, current);
    } else {
        EXPECT_LE(r.first, current);
        EXPECT_GE(r.last, current);
    }
    EXPECT_TRUE(!r.left_partial || r.first >= 1);
    EXPECT_TRUE(!r.right_partial || r.last + 1 < count);
}

} // namespace

TEST(ZanTabsRange, WorkedCases) {
    struct Case {
        std::vector<int> lengths;
        int current, length, first;
        bool vertical;
        const char *expected;
    };
    const std::vector<int> five(5, 60), seven(7, 60);
    const Case cases[] = {
        {five, 0, 250, 0, false, "0..2 buttons 1 left 0:0 right 1:12 current 0:12"},
        {five, 4, 250, 0, false, "2..4 buttons 1 left 1:12 right 0:0 current 0:12"},
        {seven, 3, 250, 0, false, "2..3 buttons 1 left 1:36 right 1:36 current 0:72"},
        // Alone and cut to the room the buttons leave.
        {{200, 50}, 0, 200, 0, false, "0..0 buttons 1 left 0:0 right 0:0 current 1:142"},
        // Everything fits: from the first tab whatever came before.
        {{40, 50, 60}, 1, 150, 2, false, "0..2 buttons 0 left 0:0 right 0:0 current 0:0"},
        // Side tabs leave 17 + 7 for the buttons.
        {five, 0, 200, 0, true, "0..1 buttons 1 left 0:0 right 1:56 current 0:56"},
        // The failing example: dropping tab 0 then tab 1 must not add tab 0 twice.
        {{32, 46, 93, 106, 75},
         3,
         199,
         0,
         false,
         "3..3 buttons 1 left 1:18 right 1:17 current 0:35"},
    };
    for (const Case &c : cases) {
        ZanTabsRange r = range_of(c.lengths, c.current, c.length, c.first, c.vertical);
        EXPECT_EQ(shown(r), c.expected) << c.current << " in " << c.length;
        expect_sound(r, (int)c.lengths.size(), c.current);
    }
}

// Many seeded configurations, each selected tab after tab as a user would, with the first
// visible tab carried from one computation to the next.
TEST(ZanTabsRange, CurrentTabAlwaysShownAndInTheTable) {
    std::mt19937 random(2501);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    int cut_alone = 0, both_cut = 0;
    for (int config = 0; config < 20000; config++) {
        int count = pick(1, 12);
        std::vector<int> lengths(count);
        for (int &length : lengths) length = pick(1, 5) == 1 ? pick(1, 300) : pick(22, 120);
        int side = pick(40, 700);
        bool vertical = pick(0, 1) == 1;
        ZanTabsRange range = {};
        range.first = pick(0, count - 1);
        std::vector<ZanTabsTab> tabs = tabs_of(lengths);
        for (int step = 0; step < 2 * count; step++) {
            int current = step < count ? step : pick(0, count - 1);
            zan_tabs_range_compute(&range, tabs.data(), count, current, side, vertical);
            SCOPED_TRACE("config " + std::to_string(config) + " current " +
                         std::to_string(current) + ": " + shown(range));
            expect_sound(range, count, current);
            if (HasFailure()) return;
            cut_alone += range.current_partial;
            both_cut += range.left_partial && range.right_partial;
        }
    }
    // The sweep reaches the rare shapes too.
    EXPECT_GT(cut_alone, 100);
    EXPECT_GT(both_cut, 100);
}
