// A screenshot of a dialog with a split box, tabs, a gauge and a dial in a row, and below them
// one more of each, inactive; kept as an artifact of the run (zan_controls_four.bmp in this
// test's build directory; a PNG is made from it).
#include "tests/zan/controls/zan_controls_fixture.h"

#include "zan/controls/zan_dial.h"
#include "zan/controls/zan_gauge.h"
#include "zan/controls/zan_split.h"
#include "zan/controls/zan_tabs.h"

#include <stdlib.h>
#include <string>

namespace {

ZanElement *page(const char *title, const char *text) {
    ZanElement *label = zan_label_new(text);
    ZanElement *box = zan_vbox_new(label, nullptr);
    zan_attr_list_set(box, "MARGIN=4x4");
    zan_attr_set(box, "TABTITLE", title);
    return box;
}

// One of each control; the inactive row shows the other forms.
ZanElement *row(bool active) {
    ZanElement *split_child = zan_label_new(active ? "Drag the bar" : "Inactive box");
    ZanElement *sbox = zan_sbox_new(split_child);
    ZanElement *off = page("Off", "An inactive page");
    zan_attr_set(off, "ACTIVE", "NO");
    ZanElement *tabs = zan_tabs_new_list(page("First", "The first page"),
                                         page("Second", "The second page"), off, nullptr);
    ZanElement *gauge = zan_gauge_new(), *dial = zan_dial_new(active ? "HORIZONTAL" : "CIRCULAR");
    zan_attr_set(gauge, "VALUE", active ? "0.45" : "0.7");
    if (!active) {
        zan_attr_list_set(tabs, "TABTYPE=LEFT");
        zan_attr_set(gauge, "DASHED", "YES");
        zan_attr_set(dial, "RASTERSIZE", "48x48");
        for (ZanElement *control : {sbox, tabs, gauge, dial}) zan_attr_set(control, "ACTIVE", "NO");
    }
    ZanElement *box = zan_hbox_new(sbox, tabs, zan_vbox_new(gauge, dial, nullptr), nullptr);
    zan_attr_list_set(box, "GAP=10,ALIGNMENT=ACENTER");
    return box;
}

} // namespace

TEST_F(ZanControlsFixture, DialogWithTheFourControlsIsCaptured) {
    ZanElement *box = zan_vbox_new(row(true), row(false), nullptr);
    zan_attr_list_set(box, "MARGIN=8x8,GAP=10");
    ZanElement *dialog = zan_dialog_new(box);
    zan_attr_list_set(dialog, "TITLE=\"Split box, tabs, gauge and dial\",BGCOLOR=\"192 192 192\"");
    ASSERT_EQ(zan_dialog_show_at(dialog, 20, 20), 0);
    SetFocus(nullptr);
    zan_test_settle(400);

    RECT r;
    GetWindowRect(static_cast<HWND>(zan_element_handle_get(dialog)), &r);
    const char *build = getenv("STELVO_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    std::string path = std::string(build) + "/tests/zan/controls/zan_controls_four.bmp";
    ASSERT_TRUE(zan_test_bmp_write(path, r)) << path;
}
