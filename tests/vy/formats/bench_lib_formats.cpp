// One 640x480 RGB camera frame written and read back as PNG (default level and level 1),
// JPEG (quality 75) and TIFF (LZW), in milliseconds per frame: the formats on the system's
// libraries as the program saves and plays frames. Beside them, through the same files:
// TurboJPEG decoding to RGB, and OpenCV writing PNG and TIFF (its defaults). The file
// sizes are the "bytes" counters.
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <turbojpeg.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include <unistd.h>

#include "bench_frame_read.h"
#include "vy/vy.h"

namespace {

const bool formats_registered = (vy_formats_register(), true);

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
    int zip_quality; // 0: not set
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
    if (format.zip_quality) vy_file_attr_set(file, "ZIPQuality", VY_INT, 1, &format.zip_quality);
    error = vy_file_info_write(file, frame_width, frame_height, frame_mode, VY_BYTE);
    if (!error) error = vy_file_data_write(file, frame.data());
    vy_file_close(file);
    return error;
}

std::vector<unsigned char> file_bytes(const std::string &path) {
    std::vector<unsigned char> bytes;
    if (std::FILE *f = std::fopen(path.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        bytes.resize(size_t(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
        std::fclose(f);
    }
    return bytes;
}

void BM_frame_write(benchmark::State &state, FrameFormat format) {
    std::vector<unsigned char> frame = frame_make();
    std::string path = frame_path(format);
    for (auto _ : state)
        if (frame_write(path, format, frame) != VY_ERR_NONE) state.SkipWithError("write failed");
    state.counters["bytes"] = double(file_bytes(path).size());
    std::remove(path.c_str());
}

void BM_frame_read(benchmark::State &state, FrameFormat format) {
    std::vector<unsigned char> frame = frame_make();
    std::string path = frame_path(format);
    if (frame_write(path, format, frame) != VY_ERR_NONE) state.SkipWithError("write failed");
    for (auto _ : state)
        if (bench_frame_read(path.c_str(), frame.data())) state.SkipWithError("read failed");
    std::remove(path.c_str());
}

const FrameFormat png = {"PNG", "DEFLATE", ".png", 0};
const FrameFormat png_fast = {"PNG", "DEFLATE", "_1.png", 1};
const FrameFormat jpeg = {"JPEG", "JPEG", ".jpg", 0};
const FrameFormat tiff = {"TIFF", "LZW", ".tif", 0};

BENCHMARK_CAPTURE(BM_frame_write, png, png)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_frame_write, png_level1, png_fast)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_frame_read, png, png)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_frame_write, jpeg, jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_frame_read, jpeg, jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_frame_write, tiff, tiff)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_frame_read, tiff, tiff)->Unit(benchmark::kMillisecond);

// The peer of the JPEG read: the file's bytes read and decoded to RGB.
void BM_turbojpeg_read(benchmark::State &state) {
    std::vector<unsigned char> frame = frame_make();
    std::string path = frame_path(jpeg);
    if (frame_write(path, jpeg, frame) != VY_ERR_NONE) state.SkipWithError("write failed");
    tjhandle tj = tjInitDecompress();
    for (auto _ : state) {
        std::vector<unsigned char> data = file_bytes(path);
        if (tjDecompress2(tj, data.data(), (unsigned long)data.size(), frame.data(), frame_width, 0,
                          frame_height, TJPF_RGB, 0) != 0)
            state.SkipWithError("decode failed");
    }
    tjDestroy(tj);
    std::remove(path.c_str());
}
BENCHMARK(BM_turbojpeg_read)->Unit(benchmark::kMillisecond);

// OpenCV's own PNG and TIFF writers with their defaults (PNG level 1; TIFF LZW with the
// horizontal predictor).
void BM_opencv_write(benchmark::State &state, const char *extension) {
    std::vector<unsigned char> frame = frame_make();
    cv::Mat bgr(frame_height, frame_width, CV_8UC3, frame.data());
    std::string path = "/tmp/vy_bench_cv_" + std::to_string(getpid()) + extension;
    for (auto _ : state)
        if (!cv::imwrite(path, bgr)) state.SkipWithError("write failed");
    state.counters["bytes"] = double(file_bytes(path).size());
    std::remove(path.c_str());
}
BENCHMARK_CAPTURE(BM_opencv_write, png, ".png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_opencv_write, tiff, ".tif")->Unit(benchmark::kMillisecond);

} // namespace
