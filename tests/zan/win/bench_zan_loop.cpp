// Idle calls per second of the toolkit's message loop with an idle function that does nothing,
// beside a bare PeekMessage loop on the same thread with the same dialog shown.
#include "zan/win/zan_win.h"

#include "tests/support/wine_benchmark.h"

static benchmark::State *zan_bench_state;

// One benchmark iteration per idle call; the last one ends the loop.
static int zan_bench_idle() {
    return zan_bench_state->KeepRunning() ? ZAN_CB_DEFAULT : ZAN_CB_CLOSE;
}

static ZanElement *zan_bench_dialog() {
    static ZanElement *dialog;
    if (!dialog) {
        dialog = zan_dialog_new(zan_vbox_new(zan_label_new("idle"), nullptr));
        zan_attr_set(dialog, "TITLE", "bench");
    }
    zan_dialog_show(dialog);
    return dialog;
}

static void BM_ZanLoopIdle(benchmark::State &state) {
    zan_bench_dialog();
    zan_bench_state = &state;
    zan_function_set("zan-idle", zan_bench_idle);
    zan_loop_run();
    zan_function_set("zan-idle", nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZanLoopIdle);

static void BM_BarePeekMessageLoop(benchmark::State &state) {
    zan_bench_dialog();
    for (;;) {
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }
        if (!state.KeepRunning()) break;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BarePeekMessageLoop);

int main(int argc, char **argv) {
    if (zan_toolkit_open() != 0) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    zan_toolkit_close();
    return 0;
}
