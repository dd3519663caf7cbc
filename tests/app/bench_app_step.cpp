// Frame steps per second reading a 640 x 480 clip (AVI and TIFF), without the canvases'
// drawing, beside reading the same frames with the imaging toolkit alone, and beside reading
// them and processing them as the step does: the step's own overhead is its difference to
// the last.
#include "tests/support/wine_benchmark.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_data.h"
#include "app/app_process.h"
#include "app/app_source.h"
#include "app/app_step.h"
#include "vy/vy.h"
#include "zan/win/zan_win.h"
#include "zan/zan_cast.h"

namespace {

constexpr int W = 640, H = 480, FRAMES = 8;

std::string clip_path(const char *format) {
    const char *build = getenv("STELVO_BUILD_DIR");
    return std::string(build ? build : ".") + "/tests/app/bench_clip." +
           (std::string(format) == "AVI" ? "avi" : "tif");
}

// A clip of moving gradients, written once per format.
std::string clip(const char *format) {
    std::string path = clip_path(format);
    VyImageFile *file = vy_file_create(path.c_str(), format, nullptr);
    std::vector<unsigned char> rgb(size_t(W) * H * 3);
    for (int k = 0; k < FRAMES; k++) {
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                unsigned char *p = &rgb[3 * (size_t(y) * W + x)];
                p[0] = (unsigned char)(x + 9 * k);
                p[1] = (unsigned char)(y + 5 * k);
                p[2] = (unsigned char)(x ^ y);
            }
        vy_file_info_write(file, W, H, VY_RGB | VY_PACKED, VY_BYTE);
        vy_file_data_write(file, rgb.data());
    }
    vy_file_close(file);
    return path;
}

void BM_FrameStep(benchmark::State &state, const char *format) {
    std::string path = clip(format);
    AppData app = {};
    app.input = vy_file_open(path.c_str(), nullptr);
    vy_file_info(app.input, nullptr, nullptr, &app.image_count);
    app.frame_index = 0;
    if (!app_source_init(&app)) state.SkipWithError("no buffer");
    zan_global_set("APP_DATA", zan_pointer_value(&app));
    for (auto _ : state) app_frame_step();
    zan_global_set("APP_DATA", nullptr);
    app_images_destroy();
    vy_file_close(app.input);
    free(app.rgb);
    state.SetItemsProcessed(state.iterations());
}

// Reading alone, or reading and then the frame processing with the options off, as the
// step runs them.
void vy_read(benchmark::State &state, const char *format, bool process) {
    std::string path = clip(format);
    VyImageFile *file = vy_file_open(path.c_str(), nullptr);
    int count = 0;
    vy_file_info(file, nullptr, nullptr, &count);
    std::vector<unsigned char> rgb(size_t(W) * H * 3);
    if (process) app_images_create(W, H);
    const int options[3] = {0, 0, 0};
    int index = 0;
    for (auto _ : state) {
        vy_file_info_read(file, index, nullptr, nullptr, nullptr, nullptr);
        vy_file_data_read(file, rgb.data(), 1, VY_PACKED);
        if (process) benchmark::DoNotOptimize(app_frame_process(rgb.data(), options, 0.0));
        if (++index == count) index = 0;
    }
    if (process) app_images_destroy();
    vy_file_close(file);
    state.SetItemsProcessed(state.iterations());
}

void BM_VyReadProcess(benchmark::State &state, const char *format) {
    vy_read(state, format, true);
}

void BM_VyRead(benchmark::State &state, const char *format) {
    vy_read(state, format, false);
}

BENCHMARK_CAPTURE(BM_FrameStep, AVI, "AVI");
BENCHMARK_CAPTURE(BM_VyReadProcess, AVI, "AVI");
BENCHMARK_CAPTURE(BM_VyRead, AVI, "AVI");
BENCHMARK_CAPTURE(BM_FrameStep, TIFF, "TIFF");
BENCHMARK_CAPTURE(BM_VyReadProcess, TIFF, "TIFF");
BENCHMARK_CAPTURE(BM_VyRead, TIFF, "TIFF");

} // namespace

int main(int argc, char **argv) {
    if (zan_toolkit_open() != 0) return 1;
    vy_avi_register();
    vy_formats_register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    zan_toolkit_close();
    return 0;
}
