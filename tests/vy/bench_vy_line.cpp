// Line transfers of a 640x480 RGB byte frame between packed and planar layouts, beside a
// plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "vy/vy_line.h"

namespace {

// One frame holds 640*480*3 = 921600 bytes.
constexpr int width = 640, height = 480;
constexpr size_t frame_bytes = size_t(width) * height * 3;

// Holds the VyImageFile description together with the caller's pixel bytes; the destructor
// releases file.line_buffer with std::free.
struct Frame {
    Frame(VyColorMode file_mode, VyColorMode caller_mode) : pixels(frame_bytes) {
        // i*7 truncated to a byte gives varying data, for example 0, 7, 14, and then i=37 gives
        // 259, which becomes 3.
        for (size_t i = 0; i < frame_bytes; ++i) pixels[i] = (unsigned char)(i * 7);
        file.width = width;
        file.height = height;
        file.file_mode = file_mode;
        file.caller_mode = caller_mode;
        // Called only after the size and both modes are stored in file.
        vy_line_buffer_fit(&file);
    }
    ~Frame() { std::free(file.line_buffer); }
    VyImageFile file;
    std::vector<unsigned char> pixels;
};

// Each iteration transfers one frame: vy_line_total steps, with vy_line_advance moving line and
// plane after each one. put chooses vy_line_put over vy_line_get.
void run(benchmark::State &state, VyColorMode file_mode, VyColorMode caller_mode, bool put) {
    Frame f(file_mode, caller_mode);
    int total = vy_line_total(&f.file);
    for (auto _ : state) {
        // line and plane restart at 0 each iteration, so every pass covers the frame from its
        // start.
        int line = 0, plane = 0;
        for (int i = 0; i < total; ++i) {
            if (put)
                vy_line_put(&f.file, f.pixels.data(), line, plane);
            else
                vy_line_get(&f.file, f.pixels.data(), line, plane);
            // DoNotOptimize on line_buffer and ClobberMemory below keep the transfers from being
            // optimized away.
            benchmark::DoNotOptimize(f.file.line_buffer);
            vy_line_advance(&f.file, &line, &plane);
        }
        benchmark::ClobberMemory();
    }
    // Counting a full frame of bytes per iteration makes the rates directly comparable with
    // BM_memcpy_frame.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame_bytes));
}

// Each pair passes the file mode first and the caller mode second; put goes from the caller's
// layout to the file's, and get goes the other way.
void BM_put_planar_to_packed(benchmark::State &s) {
    run(s, VY_RGB | VY_PACKED, VY_RGB, true);
}
void BM_get_packed_to_planar(benchmark::State &s) {
    run(s, VY_RGB | VY_PACKED, VY_RGB, false);
}
void BM_put_packed_to_planar(benchmark::State &s) {
    run(s, VY_RGB, VY_RGB | VY_PACKED, true);
}
void BM_get_planar_to_packed(benchmark::State &s) {
    run(s, VY_RGB, VY_RGB | VY_PACKED, false);
}
// Both sides are packed, so no change of layout is needed: the case closest to a plain copy.
void BM_put_same_layout(benchmark::State &s) {
    run(s, VY_RGB | VY_PACKED, VY_RGB | VY_PACKED, true);
}

// A baseline: one memcpy of the same number of bytes per iteration.
void BM_memcpy_frame(benchmark::State &state) {
    std::vector<unsigned char> from(frame_bytes, 1), to(frame_bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), frame_bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame_bytes));
}

// Each registered benchmark runs under Google Benchmark's own choice of iteration counts.
BENCHMARK(BM_put_planar_to_packed);
BENCHMARK(BM_get_packed_to_planar);
BENCHMARK(BM_put_packed_to_planar);
BENCHMARK(BM_get_planar_to_packed);
BENCHMARK(BM_put_same_layout);
BENCHMARK(BM_memcpy_frame);

} // namespace
