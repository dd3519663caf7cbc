// The toolkit GL canvases' frames (bench_zan_glcanvas) in a native freeglut program: two
// double-buffered 640 x 480 windows drawn alternately on the same display and Mesa.
#include "tests/zan/controls/bench_glcanvas_frames.h"

#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <fstream>
#include <stdlib.h>
#include <string>

static void BM_GlutFrames(benchmark::State &state) {
    int windows[2];
    for (int i = 0; i < 2; i++) {
        glutInitWindowSize(bench_frame_width, bench_frame_height);
        glutInitWindowPosition(0, i * (bench_frame_height + 40));
        windows[i] = glutCreateWindow("frames");
        glutDisplayFunc([] {});
    }
    for (int i = 0; i < 10; i++) glutMainLoopEvent();
    std::vector<unsigned char> image = bench_frame_image();
    int frame = 0;
    for (auto _ : state) {
        glutSetWindow(windows[frame++ & 1]);
        bench_frame_draw(image);
        glutSwapBuffers();
    }
    glFinish();
    state.SetItemsProcessed(state.iterations());
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    for (int window : windows) glutDestroyWindow(window);
    glutMainLoopEvent();
}
BENCHMARK(BM_GlutFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) {
    // The harness's display when none is given, as the Wine programs use it.
    const char *build = getenv("STELVO_BUILD_DIR");
    if (!getenv("DISPLAY") && build) {
        std::string display;
        std::ifstream(std::string(build) + "/xvfb/display") >> display;
        if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    }
    int glut_argc = 1;
    char name[] = "bench_glut_native", *glut_argv[] = {name, nullptr};
    glutInit(&glut_argc, glut_argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
