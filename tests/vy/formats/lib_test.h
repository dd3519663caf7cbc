// Test support of the formats on the system's libraries: what a run printed to standard
// error, the steps of the progress counter (and an abort after some), pixel differences.
#pragma once

#include <functional>
#include <string>

#include "tests/vy/formats/format_test.h"

// Runs body and returns what was written to standard error meanwhile.
std::string stderr_of(const std::function<void()> &body);

// While alive, counts the steps of every progress counter begun in its lifetime and answers
// 0 (abort) to the step after abort_after steps (-1: never).
struct ProgressWatch {
    explicit ProgressWatch(int abort_after = -1);
    ~ProgressWatch();
    ProgressWatch(const ProgressWatch &) = delete;
    ProgressWatch &operator=(const ProgressWatch &) = delete;

    int steps = 0;
    int abort_after;
    std::string message; // of the first step of the last phase
};

// The largest difference of two byte sequences of one length; -1 for different lengths.
int max_difference(const Bytes &a, const Bytes &b);

// A load of image 0 in the file's own layout: its result, the processor time it took (s)
// and the resident memory it added at its peak (kB, the kernel's high-water mark reset
// first).
struct LoadCost {
    VyError result;
    double seconds;
    long kb;
};
LoadCost load_cost(const std::string &path, Image *image);
