// The main of the extra controls' Winelib benchmarks: the toolkit and the controls open around
// the registered benchmarks.
#include "zan/controls/zan_controls.h"
#include "zan/win/zan_win.h"

#include "tests/support/wine_benchmark.h"

int main(int argc, char **argv) {
    if (zan_toolkit_open() != 0) return 1;
    zan_controls_open();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    zan_controls_close();
    zan_toolkit_close();
    return 0;
}
