// Recording and playing back uncompressed video: 100 frames of 640 x 480 RGB written then
// read through the AVI format, beside ffmpeg turning the same file into raw video.
#include "tests/support/wine_benchmark.h"

#include <cstdlib>
#include <string>

#include "tests/vy/win/avi_clip.h"
#include "tests/vy/win/peer.h"
#include "vy/formats/vy_avi.h"

namespace {

// The program registers AVI before any other use of the registry.
const bool avi_registered = (vy_avi_register(), vy_formats_register(), true);

constexpr int frames = 100, width = 640, height = 480;
const char *const clip_path = "bench_avi.avi";

const VyClip &bench_clip() {
    static const VyClip clip = vy_clip_make(width, height, VY_RGB | VY_PACKED, frames);
    return clip;
}

// Time per frame, shown in the counter "frame".
void per_frame(benchmark::State &state) {
    state.counters["frame"] = benchmark::Counter(
        frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_AviWriteThenRead(benchmark::State &state) {
    const VyClip &clip = bench_clip(); // made before the clock starts
    for (auto _ : state) {
        if (vy_clip_write(clip_path, clip, nullptr, 25.0f) != 0) state.SkipWithError("write");
        VyClipRead back;
        if (vy_clip_read(clip_path, VY_PACKED, &back) != 0 || back.count != frames)
            state.SkipWithError("read");
        benchmark::DoNotOptimize(back.clip.frames.back().data());
    }
    per_frame(state);
}
BENCHMARK(BM_AviWriteThenRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// ffmpeg's own run time, measured inside the shell so that starting it from Wine is left out.
void BM_FfmpegToRawVideo(benchmark::State &state) {
    if (vy_clip_write(clip_path, bench_clip(), nullptr, 25.0f) != 0) state.SkipWithError("write");
    std::string script = "start=$(date +%s%N); /usr/bin/ffmpeg -v error -y -i '" +
                         peer_unix_path(clip_path) + "' -f rawvideo '" +
                         peer_unix_path("bench_avi.raw") + "' && echo $(( $(date +%s%N) - start ))";
    for (auto _ : state) {
        std::string out;
        if (peer_shell(script, &out) != 0) state.SkipWithError("ffmpeg");
        state.SetIterationTime(std::atof(out.c_str()) / 1e9);
    }
    per_frame(state);
}
BENCHMARK(BM_FfmpegToRawVideo)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
