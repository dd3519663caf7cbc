/*
 * Test helpers for the format tests that run on system libraries. stderr_of points descriptor 2 at
 * a temporary file while the body runs, then restores it and returns the file's text.
 * ProgressWatch hooks its constructor and destructor to the library's progress callback, which
 * reports to the one live watch through a file-level pointer. load_cost times a single image_load,
 * measuring processor time and the growth of peak resident memory read from /proc.
 */
#include "tests/vy/formats/lib_test.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <unistd.h>

#include "vy/vy_progress.h"

std::string stderr_of(const std::function<void()> &body) {
    std::string path = temp_path("stderr.txt");
    // Flush first so that output already buffered goes to the real stderr and not into the
    // captured text.
    std::fflush(stderr);
    int saved = dup(2);
    std::FILE *sink = std::fopen(path.c_str(), "w");
    dup2(fileno(sink), 2);
    body();
    // Flush again before restoring, or buffered output from the body would land on the restored
    // descriptor.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fclose(sink);
    Bytes text = file_get(path);
    return std::string(text.begin(), text.end());
}

namespace {

// Only one watch at a time: a newer watch replaces the pointer, and either destructor clears it.
ProgressWatch *watch = nullptr;

int progress_cb(int, int, const char *text, int progress) {
    // With no watch, or progress outside 0..1000, the answer is 1 (go on) and nothing is counted.
    if (!watch || progress < 0 || progress > 1000) return 1;
    if (text) watch->message = text;
    ++watch->steps;
    // For example, with abort_after 2, steps 1 and 2 answer 1 and step 3 answers 0.
    return watch->abort_after < 0 || watch->steps <= watch->abort_after;
}

} // namespace

ProgressWatch::ProgressWatch(int abort_after) : abort_after(abort_after) {
    watch = this;
    vy_progress_callback_set(1, progress_cb);
}

ProgressWatch::~ProgressWatch() {
    vy_progress_callback_set(0, nullptr);
    watch = nullptr;
}

int max_difference(const Bytes &a, const Bytes &b) {
    if (a.size() != b.size()) return -1;
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
    return most;
}

LoadCost load_cost(const std::string &path, Image *image) {
    auto status = [](const char *key) {
        std::ifstream in("/proc/self/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
        return -1L;
    };
    // Writing 5 to clear_refs resets the kernel's peak resident size, so VmHWM afterwards counts
    // only this load.
    std::ofstream("/proc/self/clear_refs") << "5";
    long before = status("VmRSS:");
    std::clock_t start = std::clock();
    LoadCost cost{};
    cost.result = image_load(path, image);
    cost.seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    // Both status values are in kB, so the difference is in kB too.
    cost.kb = status("VmHWM:") - before;
    return cost;
}
