// Redraws per second of the split box, tabs, gauge and dial at 400 x 300 under Wine: each
// iteration repaints the control's window (and its children) at once, as an uncovered window is.
#include "zan/controls/zan_dial.h"
#include "zan/controls/zan_gauge.h"
#include "zan/controls/zan_split.h"
#include "zan/controls/zan_tabs.h"
#include "zan/win/zan_win.h"

#include "tests/support/wine_benchmark.h"

namespace {

// The split box holds one borderless canvas, 395 x 300, as its only child.
ZanElement *split_made() {
    ZanElement *child = zan_canvas_new("");
    zan_attr_list_set(child, "RASTERSIZE=395x300,BORDER=NO");
    return zan_sbox_new(child);
}

ZanElement *tabs_made() {
    // Four slots for three pages: the fourth stays null after them, closing the list given to
    // zan_tabs_new.
    ZanElement *pages[4] = {};
    const char *titles[] = {"First page", "Second page", "Third page"};
    for (int i = 0; i < 3; i++) {
        pages[i] = zan_canvas_new("");
        zan_attr_list_set(pages[i], "BORDER=NO");
        zan_attr_set(pages[i], "TABTITLE", titles[i]);
    }
    return zan_tabs_new(pages);
}

ZanElement *gauge_made() {
    ZanElement *gauge = zan_gauge_new();
    zan_attr_list_set(gauge, "RASTERSIZE=400x300,VALUE=0.6");
    return gauge;
}

ZanElement *dial_made() {
    ZanElement *dial = zan_dial_new("CIRCULAR");
    zan_attr_set(dial, "RASTERSIZE", "400x300");
    return dial;
}

// made builds the control before the dialog wraps it; each capture below passes one of the four
// builders.
void BM_ControlRedraw(benchmark::State &state, ZanElement *(*made)()) {
    ZanElement *control = made();
    ZanElement *dialog = zan_dialog_new(zan_vbox_new(control, nullptr));
    // The tabs fill the dialog; the others have their own size.
    zan_attr_list_set(dialog, "TITLE=redraw,RASTERSIZE=400x300");
    zan_dialog_show_at(dialog, 0, 0);
    // Showing the dialog queues its first paint; draining it here keeps that paint out of the
    // timed loop.
    zan_messages_drain();
    HWND window = static_cast<HWND>(zan_element_handle_get(control));
    RECT client;
    GetClientRect(window, &client);
    for (auto _ : state) {
        // RDW_UPDATENOW paints inside this call rather than on a later message, and
        // RDW_ALLCHILDREN takes the split box's canvas and the tabs' pages with it.
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        // Batched GDI calls are pushed out so each iteration's drawing is finished within its own
        // time.
        GdiFlush();
    }
    state.counters["redraws/s"] =
        benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    // GetClientRect gives left and top as 0, so right and bottom are the repainted width and
    // height.
    state.counters["width"] = client.right;
    state.counters["height"] = client.bottom;
    zan_element_destroy(dialog);
}

} // namespace

// Real time, since the drawing's cost is not all in this process's CPU time.
BENCHMARK_CAPTURE(BM_ControlRedraw, split, split_made)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ControlRedraw, tabs, tabs_made)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ControlRedraw, gauge, gauge_made)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ControlRedraw, dial, dial_made)->Unit(benchmark::kMicrosecond)->UseRealTime();
