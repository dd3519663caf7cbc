// The visible range of a tabs control.
#include "zan/controls/zan_tabs_range.h"

namespace {

// Room a cut tab at the left end takes at least.
const int zan_tabs_cut = 8;

struct ZanTabsFill {
    ZanTabsRange *range;
    const ZanTabsTab *tabs;
    int count, current;
    int room; // along the side, less the scroll buttons

    int w(int i) const { return tabs[i].length; }

    // Takes tabs from first on while they fit in avail, dropping tabs from the front until the
    // current one is taken; returns the last tab taken.
    int pass(int &avail) {
        int &first = range->first;
        for (;;) {
            while (first < current && w(first) > avail) first++;
            int i = first, taken = 0;
            while (i < count) {
                if (w(i) <= avail) {
                    avail -= w(i);
                    range->current_partial = 0;
                    i++;
                    taken++;
                    continue;
                }
                if (i - 1 >= current) {
                    i--;
                    break;
                }
                // Every dropped tab leaves the count of those taken, so the next drop is the
                // new first tab and never one before it.
                while (taken > 0) {
                    avail += w(first);
                    if (first == 0) {
                        avail -= zan_tabs_cut;
                        range->left_partial = 1;
                    }
                    first++;
                    taken--;
                    if (w(i) <= avail) break;
                }
                if (w(i) > avail) {
                    range->current_partial = 1;
                    break;
                }
                avail -= w(i);
                range->current_partial = 0;
                i++;
                taken++;
            }
            if (i == count) i = count - 1;
            if (i < current) continue;
            // Room is left for the tab before the first: start again one tab earlier.
            if (first > 0 && range->current_partial != 1 && w(first - 1) < avail - zan_tabs_cut) {
                first--;
                avail = room;
                continue;
            }
            return i;
        }
    }
};

} // namespace

void zan_tabs_range_compute(ZanTabsRange *range, const ZanTabsTab *tabs, int count, int current,
                            int length, bool vertical) {
    ZanTabsRange &r = *range;
    if (current < r.first) r.first = current;
    r.left_partial = r.right_partial = r.current_partial = 0;
    r.left_length = r.right_length = 0;
    int total = 0;
    for (int i = 0; i < count; i++) total += tabs[i].length;
    if (total <= length) {
        r.scroll_buttons = 0;
        r.first = 0;
        r.last = count - 1;
        r.leftover = length - total;
        return;
    }
    r.scroll_buttons = 1;
    // The three buttons and the gap before them.
    int room = length - (vertical ? 17 : 51) - 7;
    ZanTabsFill fill{range, tabs, count, current, room};
    int avail = room;
    int i = fill.pass(avail);
    if (r.first > 0) {
        r.left_partial = 1;
        avail = room - zan_tabs_cut;
        i = fill.pass(avail);
    } else {
        r.left_partial = 0;
    }
    r.leftover = avail + (r.left_partial ? zan_tabs_cut : 0);

    if (r.current_partial == 1 && r.first == i) {
        r.last = r.first;
        r.left_partial = r.right_partial = 0;
    } else {
        r.last = i;
        r.current_partial = 0;
        r.right_partial = r.last < count - 1;
        // Too little room for a cut tab on the right: give up a whole tab.
        if (r.right_partial && avail < zan_tabs_cut) {
            if (r.first == r.last) {
                r.current_partial = 1;
                r.left_partial = r.right_partial = 0;
                r.leftover += tabs[r.first].length;
            } else if (current == r.last) {
                r.leftover += tabs[r.first].length;
                r.first++;
                r.left_partial = 1;
            } else {
                r.leftover += tabs[r.last].length;
                r.last--;
            }
        }
    }
    if (r.left_partial && r.right_partial) {
        r.left_length = (r.leftover + 1) / 2;
        r.right_length = r.leftover / 2;
    } else if (r.left_partial) {
        r.left_length = r.leftover;
    } else if (r.right_partial) {
        r.right_length = r.leftover;
    }
    if (r.first == 0) r.left_partial = 0;
}
