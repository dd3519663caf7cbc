// Frames per second delivered by the virtual camera at its fastest and fetched at 640x480,
// and the fetch latency: from the camera stamping a frame to the fetch returning it; and the
// cost of one fetch of a ready frame.
#include <windows.h>

#pragma push_macro("_WIN32")
#pragma push_macro("_WIN64")
#pragma push_macro("WIN32")
#pragma push_macro("WIN64")
#undef _WIN32
#undef _WIN64
#undef WIN32
#undef WIN64
#include <benchmark/benchmark.h>
#pragma pop_macro("WIN64")
#pragma pop_macro("WIN32")
#pragma pop_macro("_WIN64")
#pragma pop_macro("_WIN32")

#include <cstring>
#include <vector>

#include "tests/vy/capture/capture_fixture.h"
#include "vy/capture/vy_grabber_record.h"

namespace {

void fetch_fastest(benchmark::State &state) {
    camera_settings("clock", "0", "640x480");
    VyGrabber *grabber = camera_connect();
    if (!grabber || vy_grabber_live(grabber, 1) != 1) {
        state.SkipWithError("no virtual camera");
        if (grabber) vy_grabber_destroy(grabber);
        return;
    }
    std::vector<unsigned char> frame(640 * 480 * 3);
    LARGE_INTEGER frequency, begin, end, now;
    QueryPerformanceFrequency(&frequency);
    long delivered_before = camera_delivered(grabber);
    QueryPerformanceCounter(&begin);
    double latency_sum = 0;
    long fetched = 0;
    for (auto _ : state) {
        // Planar output leaves the stamp's bytes apart: fetch packed and read it back.
        if (!vy_grabber_frame(grabber, frame.data(), frame.size(), VY_RGB | VY_PACKED, 1000))
            continue;
        QueryPerformanceCounter(&now);
        unsigned char stamp_bytes[8];
        for (int i = 0; i < 8; i += 1) stamp_bytes[i] = frame[(i / 3) * 3 + 2 - i % 3];
        LONGLONG stamp;
        memcpy(&stamp, stamp_bytes, sizeof stamp);
        latency_sum += double(now.QuadPart - stamp) / double(frequency.QuadPart);
        fetched++;
    }
    QueryPerformanceCounter(&end);
    double seconds = double(end.QuadPart - begin.QuadPart) / double(frequency.QuadPart);
    state.counters["delivered_fps"] =
        double(camera_delivered(grabber) - delivered_before) / seconds;
    state.counters["fetched_fps"] = double(fetched) / seconds;
    state.counters["latency_ms"] = fetched ? 1000.0 * latency_sum / double(fetched) : 0.0;
    vy_grabber_destroy(grabber);
}
BENCHMARK(fetch_fastest)->Unit(benchmark::kMillisecond)->Iterations(300);

// One fetch of a frame that is ready, 640x480, by colour mode: the conversion the caller's
// thread does per frame. Wall and CPU time of the fetch alone.
void fetch_ready(benchmark::State &state, VyColorMode mode) {
    const int width = 640, height = 480;
    VyGrabberSink sink;
    if (vy_grabber_sink_resize(&sink, width, height) != 1) {
        state.SkipWithError("no memory");
        return;
    }
    memset(sink.buffer, 0x5A, size_t(width) * height * 3);
    std::vector<unsigned char> frame(vy_grabber_frame_size(width, height, mode));
    for (auto _ : state) {
        EnterCriticalSection(&sink.lock);
        sink.new_frame = 1;
        LeaveCriticalSection(&sink.lock);
        if (!vy_grabber_sink_fetch(&sink, frame.data(), frame.size(), mode, 0))
            state.SkipWithError("no frame");
    }
}
BENCHMARK_CAPTURE(fetch_ready, packed_rgb, VY_RGB | VY_PACKED)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fetch_ready, planar_rgb, VY_RGB)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fetch_ready, gray, VY_GRAY)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    CoInitialize(nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
