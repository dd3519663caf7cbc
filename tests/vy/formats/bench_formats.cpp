// Per-frame cost of the formats' own coders on 640 x 480 frames: GIF LZW encoding and
// decoding of an 8-bit frame (memory streams), BMP and TGA (plain and run-length) writing
// and reading of an RGB frame through the file layer, beside OpenCV writing and reading the
// same frame as BMP through a file (it has no TGA coder; its BMP holds the same bytes).
// Then files played whole, every image in turn as the player reads them: the fuzz corpus'
// GIF of clear codes and TIFF of 1200 pages (from STELVO_SOURCE_DIR, as scripts/bench.sh
// sets it).
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "vy/formats/vy_gif_lzw.h"
#include "bench_frame_read.h"
#include "vy/vy.h"

namespace {

const bool formats_registered = (vy_formats_register(), true);

constexpr int frame_width = 640, frame_height = 480;

// A camera-like frame: smooth shading with sensor noise in the low bits.
std::vector<unsigned char> frame(int depth) {
    std::vector<unsigned char> pixels(size_t(frame_width) * frame_height * depth);
    std::mt19937 random(1);
    for (int y = 0; y < frame_height; ++y)
        for (int x = 0; x < frame_width; ++x)
            for (int c = 0; c < depth; ++c)
                pixels[(size_t(y) * frame_width + x) * depth + c] =
                    (unsigned char)((x / 5 + y / 3 + 40 * c) / 2 + random() % 4);
    return pixels;
}

std::string frame_path(const char *name) {
    return "/tmp/vy_bench_" + std::to_string(::getpid()) + name;
}

// Encodes the frame line by line into a memory block; returns the data.
std::vector<unsigned char> lzw_encode(VyGifLzw *lzw, const std::vector<unsigned char> &pixels) {
    VyMemoryBlock block = {nullptr, 1 << 20, 1.0f};
    VyStreamHandle *stream = vy_stream_create(&block);
    vy_gif_encoder_start(lzw, stream);
    for (int y = 0; y < frame_height; ++y)
        vy_gif_lzw_encode(lzw, stream, &pixels[size_t(y) * frame_width], frame_width);
    vy_gif_lzw_finish(lzw, stream);
    int size = vy_stream_size(stream);
    vy_stream_close(stream);
    auto *data = static_cast<unsigned char *>(block.data);
    std::vector<unsigned char> out(data, data + size);
    std::free(block.data);
    return out;
}

void BM_GifLzwEncode(benchmark::State &state) {
    int previous = vy_stream_module_select(VY_STREAM_MEMORY);
    auto lzw = std::make_unique<VyGifLzw>();
    std::vector<unsigned char> pixels = frame(1);
    for (auto _ : state) benchmark::DoNotOptimize(lzw_encode(lzw.get(), pixels));
    vy_stream_module_select(previous);
}
BENCHMARK(BM_GifLzwEncode)->Unit(benchmark::kMillisecond);

void BM_GifLzwDecode(benchmark::State &state) {
    int previous = vy_stream_module_select(VY_STREAM_MEMORY);
    auto lzw = std::make_unique<VyGifLzw>();
    std::vector<unsigned char> data = lzw_encode(lzw.get(), frame(1));
    std::vector<unsigned char> line(frame_width);
    for (auto _ : state) {
        VyMemoryBlock block = {data.data(), int(data.size()), 0};
        VyStreamHandle *stream = vy_stream_open(&block);
        vy_gif_decoder_start(lzw.get(), 8);
        for (int y = 0; y < frame_height; ++y)
            if (vy_gif_lzw_decode(lzw.get(), stream, line.data(), frame_width))
                state.SkipWithError("decode failed");
        vy_stream_close(stream);
        benchmark::DoNotOptimize(line.data());
    }
    vy_stream_module_select(previous);
}
BENCHMARK(BM_GifLzwDecode)->Unit(benchmark::kMillisecond);

void frame_write(const std::string &path, const char *format, const char *compression,
                 const std::vector<unsigned char> &pixels, benchmark::State &state) {
    VyError error;
    VyImageFile *file = vy_file_create(path.c_str(), format, &error);
    if (!file) return state.SkipWithError("create failed");
    vy_file_compression_set(file, compression);
    if (vy_file_info_write(file, frame_width, frame_height, VY_RGB | VY_PACKED | VY_TOPDOWN,
                           VY_BYTE) ||
        vy_file_data_write(file, pixels.data()))
        state.SkipWithError("write failed");
    vy_file_close(file);
}

void BM_Write(benchmark::State &state, const char *format, const char *compression,
              const char *name) {
    std::vector<unsigned char> pixels = frame(3);
    std::string path = frame_path(name);
    for (auto _ : state) frame_write(path, format, compression, pixels, state);
    std::remove(path.c_str());
}

void BM_Read(benchmark::State &state, const char *format, const char *compression,
             const char *name) {
    std::vector<unsigned char> pixels = frame(3);
    std::string path = frame_path(name);
    frame_write(path, format, compression, pixels, state);
    for (auto _ : state)
        if (bench_frame_read(path.c_str(), pixels.data())) state.SkipWithError("read failed");
    std::remove(path.c_str());
}

BENCHMARK_CAPTURE(BM_Write, Bmp, "BMP", "NONE", ".bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, Bmp, "BMP", "NONE", ".bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, Tga, "TGA", "NONE", ".tga")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, Tga, "TGA", "NONE", ".tga")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, TgaRle, "TGA", "RLE", ".tga")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, TgaRle, "TGA", "RLE", ".tga")->Unit(benchmark::kMillisecond);

// The peer: OpenCV keeps its frames blue, green, red, as BMP stores them.
cv::Mat cv_frame() {
    std::vector<unsigned char> pixels = frame(3);
    cv::Mat rgb(frame_height, frame_width, CV_8UC3, pixels.data()), bgr;
    cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

void BM_CvWriteBmp(benchmark::State &state) {
    cv::Mat bgr = cv_frame();
    std::string path = frame_path("_cv.bmp");
    for (auto _ : state)
        if (!cv::imwrite(path, bgr)) state.SkipWithError("write failed");
    std::remove(path.c_str());
}
BENCHMARK(BM_CvWriteBmp)->Unit(benchmark::kMillisecond);

void BM_CvReadBmp(benchmark::State &state) {
    std::string path = frame_path("_cv.bmp");
    cv::imwrite(path, cv_frame());
    for (auto _ : state) {
        cv::Mat bgr = cv::imread(path, cv::IMREAD_COLOR);
        if (bgr.empty()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(bgr.data);
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_CvReadBmp)->Unit(benchmark::kMillisecond);

// Every image in turn, header then pixels; the GIF's clears end in no pixels, which is
// refused as the program refuses it.
void BM_Play(benchmark::State &state, const char *name) {
    const char *source = std::getenv("STELVO_SOURCE_DIR");
    std::string path = std::string(source ? source : ".") + "/tests/vy/formats/fuzz_corpus/" + name;
    std::vector<unsigned char> pixels(16 * 16 * 4);
    for (auto _ : state) {
        VyError error;
        VyImageFile *file = vy_file_open(path.c_str(), &error);
        if (!file) return state.SkipWithError("open failed");
        int images = 0;
        vy_file_info(file, nullptr, nullptr, &images);
        for (int i = 0; i < images; ++i) {
            int width, height;
            if (vy_file_info_read(file, i, &width, &height, nullptr, nullptr) == VY_ERR_NONE &&
                width * height <= 16 * 16)
                vy_file_data_read(file, pixels.data(), 1, VY_PACKED | VY_TOPDOWN);
        }
        vy_file_close(file);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK_CAPTURE(BM_Play, GifClearCodes, "gif_clear_codes_64k.gif")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Play, TiffPages, "tiff_chain_1200_pages.tif")->Unit(benchmark::kMillisecond);

} // namespace
