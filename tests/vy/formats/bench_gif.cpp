// Reading a GIF file whole (open, header, LZW data into the pixel buffer) beside the Python
// imaging library reading the same file in the same process (open and load, through the
// embedded interpreter): grey camera-like frames of 640 x 480 and 1920 x 1080, and a
// 640 x 480 colour frame of a 256-entry palette. Both read the file from the page cache;
// before timing, each case checks that both give the same indexes.
#include <Python.h>
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench_frame_read.h"
#include "vy/vy.h"

namespace {

const bool formats_registered = (vy_formats_register(), true);

struct Frame {
    int width, height;
    bool colour;
};

// Smooth shading with sensor noise in the low bits; the colour frame keeps 3 bits of red and
// green and 2 of blue in each index, its palette the matching colours.
std::vector<unsigned char> frame_pixels(const Frame &f) {
    std::vector<unsigned char> pixels(size_t(f.width) * f.height);
    std::mt19937 random(1);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            unsigned grey = (x / 5 + y / 3) / 2 + random() % 4;
            unsigned red = (x * 8 / f.width + random() % 2) & 7;
            unsigned green = (y * 8 / f.height + random() % 2) & 7;
            unsigned blue = ((x + y) / 200) & 3;
            pixels[size_t(y) * f.width + x] =
                (unsigned char)(f.colour ? red << 5 | green << 2 | blue : grey & 255);
        }
    return pixels;
}

std::string frame_path(const Frame &f) {
    return "/tmp/vy_bench_" + std::to_string(::getpid()) + "_" + std::to_string(f.width) +
           (f.colour ? "_colour.gif" : "_grey.gif");
}

bool frame_write(const Frame &f, const std::string &path) {
    std::vector<unsigned char> pixels = frame_pixels(f);
    VyError error;
    VyImageFile *file = vy_file_create(path.c_str(), "GIF", &error);
    if (!file) return false;
    if (f.colour) {
        uint32_t palette[256];
        for (unsigned i = 0; i < 256; ++i)
            palette[i] = vy_rgb_pack((i >> 5) * 255 / 7, (i >> 2 & 7) * 255 / 7, (i & 3) * 85);
        vy_file_palette_set(file, palette, 256);
    }
    bool done = vy_file_info_write(file, f.width, f.height, f.colour ? VY_MAP : VY_GRAY, VY_BYTE) ==
                    VY_ERR_NONE &&
                vy_file_data_write(file, pixels.data()) == VY_ERR_NONE;
    vy_file_close(file);
    return done;
}

// The peer's reader: open, load, and the indexes as bytes when asked for.
PyObject *pil_reader() {
    static PyObject *read = [] {
        Py_Initialize();
        PyObject *globals = PyDict_New();
        PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
        PyObject *done = PyRun_String("from PIL import Image\n"
                                      "def read(path, pixels):\n"
                                      "    image = Image.open(path)\n"
                                      "    image.load()\n"
                                      "    return image.tobytes() if pixels else None\n",
                                      Py_file_input, globals, globals);
        if (!done) PyErr_Print();
        Py_XDECREF(done);
        PyObject *function = PyDict_GetItemString(globals, "read");
        Py_XINCREF(function);
        return function;
    }();
    return read;
}

PyObject *pil_read(const std::string &path, bool pixels) {
    PyObject *result = PyObject_CallFunction(pil_reader(), "si", path.c_str(), int(pixels));
    if (!result) PyErr_Clear();
    return result;
}

// The file of a frame, written once and checked against the peer; empty when either fails.
std::string frame_file(const Frame &f) {
    static std::vector<std::pair<std::string, std::string>> files;
    std::string path = frame_path(f);
    for (auto &entry : files)
        if (entry.first == path) return entry.second;
    std::string checked;
    std::vector<unsigned char> ours(size_t(f.width) * f.height);
    if (pil_reader() && frame_write(f, path) &&
        bench_frame_read(path.c_str(), ours.data()) == VY_ERR_NONE) {
        PyObject *theirs = pil_read(path, true);
        if (theirs && PyBytes_Check(theirs) && size_t(PyBytes_Size(theirs)) == ours.size() &&
            std::equal(ours.begin(), ours.end(),
                       reinterpret_cast<unsigned char *>(PyBytes_AsString(theirs))))
            checked = path;
        Py_XDECREF(theirs);
    }
    files.emplace_back(path, checked);
    return checked;
}

const struct NamedFrame {
    const char *name;
    Frame frame;
} frames[] = {{"Grey640x480", {640, 480, false}},
              {"Grey1920x1080", {1920, 1080, false}},
              {"Colour640x480", {640, 480, true}}};

struct FilesRemoved {
    ~FilesRemoved() {
        for (const NamedFrame &named : frames) std::remove(frame_path(named.frame).c_str());
    }
} files_removed;

void BM_VyGifRead(benchmark::State &state, Frame f) {
    const std::string path = frame_file(f);
    if (path.empty()) return state.SkipWithError("file not written or not as the peer reads it");
    std::vector<unsigned char> pixels(size_t(f.width) * f.height);
    for (auto _ : state) {
        if (bench_frame_read(path.c_str(), pixels.data()))
            return state.SkipWithError("read failed");
        benchmark::DoNotOptimize(pixels.data());
    }
}

void BM_PilGifRead(benchmark::State &state, Frame f) {
    const std::string path = frame_file(f);
    if (path.empty()) return state.SkipWithError("file not written or not as the peer reads it");
    for (auto _ : state) {
        PyObject *result = pil_read(path, false);
        if (!result) return state.SkipWithError("read failed");
        Py_DECREF(result);
    }
}

// Ours beside the peer's, frame by frame.
const bool registered = [] {
    using Reader = void (*)(benchmark::State &, Frame);
    for (const NamedFrame &named : frames)
        for (auto [prefix, reader] :
             {std::pair<const char *, Reader>{"BM_VyGifRead/", BM_VyGifRead},
              {"BM_PilGifRead/", BM_PilGifRead}})
            benchmark::RegisterBenchmark((prefix + std::string(named.name)).c_str(), reader,
                                         named.frame)
                ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
