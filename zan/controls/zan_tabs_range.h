// Which tabs of a tabs control are shown when they don't all fit along its side: the tabs drawn
// whole, cut tabs at either end, or the current tab alone cut to the room, beside the strip of
// scroll buttons. Portable: it only counts pixels.
#pragma once

struct ZanElement;

// One entry of a tabs control's tab table.
struct ZanTabsTab {
    ZanElement *page;
    int length; // along the tab side, in pixels
};

struct ZanTabsRange {
    int first, last;     // the tabs drawn whole; first is where the next computation starts
    int scroll_buttons;  // the tabs don't fit: the scroll buttons are shown
    int left_partial;    // a cut tab (first - 1) is drawn before the first
    int right_partial;   // a cut tab (last + 1) is drawn after the last
    int current_partial; // the current tab alone, cut to the leftover
    int leftover;        // room the whole tabs leave (the current tab's length when it is cut)
    int left_length, right_length; // of the cut tabs
};

// Updates the range for count tabs (count > 0, 0 <= current < count) along a side of the given
// length; vertical for tabs on the left or right. The range's first is the starting point.
void zan_tabs_range_compute(ZanTabsRange *range, const ZanTabsTab *tabs, int count, int current,
                            int length, bool vertical);
