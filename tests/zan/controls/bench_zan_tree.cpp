// The tree under Wine on the harness's display, with 10,001 nodes (a root, 100 branches of 99
// leaves): a full repaint of the window, and K_UP, which moves the cursor one visible node up,
// marks it alone and repaints; K_UP within the rows shown (from a row in the middle of the
// window, a K_DOWN back after each, untimed) and K_UP that scrolls a row each time (from the
// last node up to the root, where the cursor goes back to the last node, untimed).
#include "zan/controls/zan_tree.h"
#include "zan/win/zan_win.h"

#include "tests/support/wine_benchmark.h"

#include <string>

namespace {

const int bench_branches = 100, bench_leaves = 99;

ZanElement *bench_tree(ZanElement **dialog) {
    ZanElement *tree = zan_tree_new();
    int last = 0;
    for (int b = 0; b < bench_branches; b++) {
        zan_attr_store(tree, ("ADDBRANCH" + std::to_string(last)).c_str(),
                       ("branch " + std::to_string(b)).c_str());
        zan_attr_store(tree, ("DEPTH" + std::to_string(++last)).c_str(), "1");
        for (int l = 0; l < bench_leaves; l++)
            zan_attr_store(tree, ("ADDLEAF" + std::to_string(last++)).c_str(),
                           ("leaf " + std::to_string(l)).c_str());
    }
    zan_attr_list_set(tree, "RASTERSIZE=300x400,BORDER=NO");
    *dialog = zan_dialog_new(zan_vbox_new(tree, nullptr));
    zan_attr_set(*dialog, "TITLE", "tree");
    zan_dialog_show_at(*dialog, 0, 0);
    zan_messages_drain();
    // The cursor at the end of the list, scrolled into view.
    zan_attr_store(tree, "VALUE", "LAST");
    zan_tree_repaint(tree);
    return tree;
}

void BM_TreeRepaint(benchmark::State &state) {
    ZanElement *dialog;
    ZanElement *tree = bench_tree(&dialog);
    for (auto _ : state) {
        zan_tree_repaint(tree);
        GdiFlush();
    }
    state.counters["nodes"] = zan_tree_node_count(zan_tree_data(tree)->first);
    zan_element_destroy(dialog);
}
BENCHMARK(BM_TreeRepaint)->Unit(benchmark::kMicrosecond);

void BM_TreeKeyUp(benchmark::State &state) {
    ZanElement *dialog;
    ZanElement *tree = bench_tree(&dialog);
    ZanTreeData *data = zan_tree_data(tree);
    int up = zan_key_code("K_UP"), down = zan_key_code("K_DOWN");
    bool scrolling = state.range(0) == 1;
    for (int i = 0; i < (scrolling ? 30 : 10); i++) zan_tree_key(tree, up);
    for (auto _ : state) {
        if (data->current == data->first) {
            state.PauseTiming();
            zan_attr_store(tree, "VALUE", "LAST");
            zan_tree_repaint(tree);
            state.ResumeTiming();
        }
        zan_tree_key(tree, up);
        GdiFlush();
        if (!scrolling) {
            state.PauseTiming();
            zan_tree_key(tree, down);
            GdiFlush();
            state.ResumeTiming();
        }
    }
    state.counters["nodes"] = zan_tree_node_count(data->first);
    zan_element_destroy(dialog);
}
BENCHMARK(BM_TreeKeyUp)->ArgName("scrolling")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
