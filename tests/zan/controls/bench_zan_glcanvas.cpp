// Frames per second of toolkit GL canvases under Wine, each frame presented to the X screen:
// make current, clear, a 640 x 480 RGB image with glDrawPixels, swap; once every canvas drew,
// the waiting messages are handled, as the program's loop does, and Wine puts the frames on
// the X screen. One canvas, and two drawn alternately; with draw:0 only the presents, the
// canvas's own cost. bench_glut_native draws the same frames in a native freeglut program on
// the same display, for the ratio.
#include "zan/controls/zan_controls.h"
#include "zan/controls/zan_glcanvas.h"
#include "zan/win/zan_win.h"

#include "tests/support/wine_benchmark.h"
#include "tests/zan/controls/bench_glcanvas_frames.h"

static void BM_ZanGlCanvasFrames(benchmark::State &state) {
    std::vector<ZanElement *> canvases((size_t)state.range(0));
    ZanElement *box = zan_vbox_new(nullptr);
    for (ZanElement *&canvas : canvases) {
        canvas = zan_glcanvas_new(nullptr);
        zan_attr_list_set(canvas, "BUFFER=DOUBLE,RASTERSIZE=640x480,BORDER=NO");
        zan_element_append(box, canvas);
    }
    ZanElement *dialog = zan_dialog_new(box);
    zan_attr_set(dialog, "TITLE", "frames");
    zan_dialog_show_at(dialog, 0, 0);
    zan_messages_drain();
    std::vector<unsigned char> image = bench_frame_image();
    bool draw = state.range(1) != 0;
    size_t frame = 0;
    for (auto _ : state) {
        ZanElement *canvas = canvases[frame++ % canvases.size()];
        zan_glcanvas_make_current(canvas);
        if (draw) bench_frame_draw(image);
        zan_glcanvas_swap_buffers(canvas);
        if (frame % canvases.size() == 0) zan_messages_drain();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    zan_element_destroy(dialog);
}
BENCHMARK(BM_ZanGlCanvasFrames)
    ->ArgNames({"canvases", "draw"})
    ->ArgsProduct({{1, 2}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char **argv) {
    if (zan_toolkit_open() != 0) return 1;
    zan_controls_open();
    zan_glcanvas_class_open();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    zan_controls_close();
    zan_toolkit_close();
    return 0;
}
