// The whole frame step on the real main dialog: a 640 x 480 clip of the printed target read,
// processed and tracked, the pose computed, and both canvases drawn (the frame with the lit
// overlay and the teapot, the processed image) on Mesa and presented to the X screen. Items per
// second are frames per second; "off_screen" counts the views' pixels that the X screen, grabbed
// after the run, does not show as presented (0 when every frame reaches it).
#include "tests/app/app_fixture.h"
#include "tests/app/app_screen.h"
#include "tests/support/wine_benchmark.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_data.h"
#include "app/app_process.h"
#include "app/app_source.h"
#include "app/app_step.h"
#include "tests/app/support/target_render.h"

namespace {

void BM_FrameStepDrawn(benchmark::State &state, bool tracking) {
    const char *build = getenv("STELVO_BUILD_DIR");
    std::string clip = std::string(build ? build : ".") + "/tests/app/bench_drawn_clip.tif";
    std::vector<TargetPose> poses;
    for (int k = 0; k < 8; k++)
        poses.push_back(target_pose_aimed(30 + 2 * k, 4, -3 + k, 350, TARGET_AIM_X, TARGET_AIM_Y));
    if (!target_clip_write(clip, "TIFF", TargetScene(), poses).empty()) {
        state.SkipWithError("clip not written");
        return;
    }
    AppData *app = app_record();
    app->user1 = tracking;
    app->value1 = 0.2;
    app_input_open(app_dialog(), clip.c_str());
    // The camera line goes to standard error each left draw, as in the program.
    for (auto _ : state) {
        app_pump();
        app_frame_step();
    }
    state.counters["tracked"] = app_track_trusted(&app_process()->tracker);
    XScreen screen = x_screen_grab();
    state.counters["off_screen"] = screen.width ? differing(screen, view_of(app->left_canvas)) +
                                                      differing(screen, view_of(app->right_canvas))
                                                : -1;
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(BM_FrameStepDrawn, tracking, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameStepDrawn, plain, false)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    app_messages_catch();
    if (!app_start()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    app_stop();
    return 0;
}
