// One 640x480 RGB camera frame written and read back as PNG (default level), JPEG
// (quality 75) and TIFF (LZW), in milliseconds per frame: the formats on the system's
// libraries as the program saves and plays frames.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include <unistd.h>

#include "vy/vy.h"

namespace {

constexpr int frame_width = 640;
constexpr int frame_height = 480;
constexpr VyColorMode frame_mode = VY_RGB | VY_PACKED | VY_TOPDOWN;

// A lit scene of soft shapes with sensor noise, as a camera gives it.
std::vector<unsigned char> frame_make() {
    std::vector<unsigned char> frame(size_t(frame_width) * frame_height * 3);
    uint32_t seed = 12345;
    size_t i = 0;
    for (int y = 0; y < frame_height; ++y)
        for (int x = 0; x < frame_width; ++x)
            for (int c = 0; c < 3; ++c) {
                seed = seed * 1664525u + 1013904223u;
                double v = 128 + 80 * std::sin(x / 47.0 + c) * std::cos(y / 31.0) +
                           30 * std::sin((x + y) / 13.0) + double(seed >> 29) - 4;
                frame[i++] = (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v);
            }
    return frame;
}

struct FrameFormat {
    const char *name;
    const char *compression;
    const char *extension;
};

std::string frame_path(const FrameFormat &format) {
    return "/tmp/vy_bench_frame_" + std::to_string(getpid()) + format.extension;
}

VyError frame_write(const std::string &path, const FrameFormat &format,
                    const std::vector<unsigned char> &frame) {
    VyError error;
    VyImageFile *file = vy_file_create(path.c_str(), format.name, &error);
    if (!file) return error;
    vy_file_compression_set(file, format.compression);
    int quality = 75;
    vy_file_attr_set(file, "JPEGQuality", VY_INT, 1, &quality);
    error = vy_file_info_write(file, frame_width, frame_height, frame_mode, VY_BYTE);
    if (!error) error = vy_file_data_write(file, frame.data());
    vy_file_close(file);
    return error;
}

// As the player reads a frame: the bitmap form, RGB bytes.
VyError frame_read(const std::string &path, std::vector<unsigned char> &frame) {
    VyError error;
    VyImageFile *file = vy_file_open(path.c_str(), &error);
    if (!file) return error;
    error = vy_file_info_read(file, 0, nullptr, nullptr, nullptr, nullptr);
    if (!error) error = vy_file_data_read(file, frame.data(), 1, VY_PACKED | VY_TOPDOWN);
    vy_file_close(file);
    return error;
}

void BM_frame_write(benchmark::State &state, FrameFormat format) {
    std::vector<unsigned char> frame = frame_make();
    std::string path = frame_path(format);
    for (auto _ : state)
        if (frame_write(path, format, frame) != VY_ERR_NONE) state.SkipWithError("write failed");
    std::remove(path.c_str());
}

void BM_frame_read(benchmark::State &state, FrameFormat format) {
    std::vector<unsigned char> frame = frame_make();
    std::string path = frame_path(format);
    if (frame_write(path, format, frame) != VY_ERR_NONE) state.SkipWithError("write failed");
    for (auto _ : state)
        if (frame_read(path, frame) != VY_ERR_NONE) state.SkipWithError("read failed");
    std::remove(path.c_str());
}

const FrameFormat png = {"PNG", "DEFLATE", ".png"};
const FrameFormat jpeg = {"JPEG", "JPEG", ".jpg"};
const FrameFormat tiff = {"TIFF", "LZW", ".tif"};

BENCHMARK_CAPTURE(BM_frame_write, png, png)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_frame_read, png, png)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_frame_write, jpeg, jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_frame_read, jpeg, jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_frame_write, tiff, tiff)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_frame_read, tiff, tiff)->Unit(benchmark::kMillisecond);

} // namespace
