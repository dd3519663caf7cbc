// The split box, tabs, gauge and dial brought to (almost) no size and back, and their dialog
// minimised and restored: every redraw ends (ctest gives this program a time limit) and the
// controls come back whole.
#include "tests/zan/controls/zan_controls_fixture.h"

#include "zan/controls/zan_dial.h"
#include "zan/controls/zan_gauge.h"
#include "zan/controls/zan_split.h"
#include "zan/controls/zan_tabs.h"
#include "zan/win/zan_win_layout.h"

#include <string>
#include <vector>

namespace {

HWND window_of(ZanElement *element) {
    return static_cast<HWND>(zan_element_handle_get(element));
}

// Calls the control's repaint action the way a paint message does.
void repaint(ZanElement *element) {
    const char *action = zan_attr_get(element, "ACTION");
    if (ZanCallback function = action ? zan_function_get(action) : nullptr)
        zan_function_cast<int (*)(ZanElement *)>(function)(element);
}

RECT client_of(ZanElement *element) {
    RECT r;
    GetClientRect(window_of(element), &r);
    return r;
}

} // namespace

TEST_F(ZanControlsFixture, NoSizeAndMinimisingNeverHang) {
    ZanElement *tabs = zan_tabs_new_list(zan_canvas_new(""), zan_canvas_new(""), nullptr);
    ZanElement *gauge = zan_gauge_new(), *dial = zan_dial_new("HORIZONTAL");
    ZanElement *sbox = zan_sbox_new(zan_label_new("split"));
    zan_attr_list_set(gauge, "DASHED=YES,VALUE=0.6");
    zan_attr_set(dial, "DENSITY", "0.5");
    std::vector<ZanElement *> controls = {sbox, tabs, gauge, dial};
    ZanElement *dialog = zan_dialog_new(zan_hbox_new(sbox, tabs, gauge, dial, nullptr));
    zan_attr_set(dialog, "TITLE", "no size");
    ASSERT_EQ(zan_dialog_show_at(dialog, 40, 40), 0);
    zan_test_settle();
    std::vector<RECT> sizes;
    for (ZanElement *control : controls) sizes.push_back(client_of(control));

    for (int round = 0; round < 2; round++) {
        for (size_t i = 0; i < controls.size(); i++) {
            SCOPED_TRACE(zan_element_class_name_get(controls[i]));
            HWND window = window_of(controls[i]);
            // The window itself, then the layout's size, to nothing and to less than the
            // controls' own margins.
            for (int size : {0, 2, 5}) {
                MoveWindow(window, 0, 0, size, size, TRUE);
                repaint(controls[i]);
                zan_method_setcurrentsize(controls[i], size, size);
                repaint(controls[i]);
                zan_test_settle(20);
            }
            zan_win_dialog_relayout(dialog);
            repaint(controls[i]);
            zan_test_settle(50);
            RECT back = client_of(controls[i]);
            EXPECT_EQ(back.right, sizes[i].right);
            EXPECT_EQ(back.bottom, sizes[i].bottom);
        }
        HWND top = window_of(dialog);
        ShowWindow(top, SW_MINIMIZE);
        zan_test_settle();
        for (ZanElement *control : controls) repaint(control);
        ShowWindow(top, SW_RESTORE);
        zan_test_settle();
    }
    // Whole again: the buffers have the windows' sizes and the gauge shows its blocks.
    auto *tabs_data = zan_ctl_record_get<ZanTabsData>(tabs, "TABS_DATA");
    ASSERT_NE(tabs_data->buffer_canvas, nullptr);
    EXPECT_EQ(tabs_data->width, client_of(tabs).right);
    auto *gauge_data = zan_ctl_record_get<ZanGaugeData>(gauge, "GAUGE_DATA");
    ASSERT_NE(gauge_data->buffer_canvas, nullptr);
    EXPECT_EQ(gauge_data->width, client_of(gauge).right);
    repaint(gauge);
    EXPECT_EQ(zan_test_window_pixel(gauge, 6, gauge_data->height / 2), gauge_data->bar);
}
