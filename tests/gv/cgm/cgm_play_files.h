// Builders of small metafiles for the player's tests: binary elements byte by byte and
// clear-text files as written, each saved to a temporary file.
#pragma once

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "gv/cgm/gv_cgm_play.h"

struct CgmBin {
    std::string bytes;
    static std::string s16(int v) { return {char((v >> 8) & 255), char(v & 255)}; }
    static std::string u8(int v) { return {char(v & 255)}; }
    static std::string str(const std::string &s) { return u8(int(s.size())) + s; }
    static std::string pts(std::initializer_list<int> v)
    {
        std::string r;
        for (int x : v) r += s16(x);
        return r;
    }
    CgmBin &elem(int cls, int id, const std::string &p = "")
    {
        size_t n = p.size();
        if (n < 31) {
            bytes += s16(cls << 12 | id << 5 | int(n));
            bytes += p;
            if (n % 2) bytes += '\0';
            return *this;
        }
        // Long form: partitions of at most 32766 bytes, each but the last flagged.
        bytes += s16(cls << 12 | id << 5 | 31);
        size_t at = 0;
        do {
            size_t part = std::min<size_t>(n - at, 32766);
            bytes += s16(int(part) | (at + part < n ? 0x8000 : 0));
            bytes += p.substr(at, part);
            if (part % 2) bytes += '\0';
            at += part;
        } while (at < n);
        return *this;
    }
};

// A file in the temporary directory that is removed with the object.
struct CgmTempFile {
    std::string path;
    explicit CgmTempFile(const std::string &content)
    {
        char name[] = "/tmp/cgm_play_XXXXXX";
        int fd = mkstemp(name);
        path = name;
        FILE *f = fdopen(fd, "wb");
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    ~CgmTempFile() { std::remove(path.c_str()); }
};

// The resident memory in kB the work adds at its peak, by the kernel's high-water mark, which
// is reset to the current size first.
inline long cgm_peak_growth_kb(const std::function<void()> &work)
{
    auto status = [](const char *key) {
        std::ifstream in("/proc/self/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
        return -1L;
    };
    std::ofstream("/proc/self/clear_refs") << "5";
    long before = status("VmRSS:");
    work();
    return status("VmHWM:") - before;
}

// A play of the metafile onto the active canvas's [0, w) x [0, h): its result, the memory it
// added at its peak (kB) and the processor time it took (s).
struct CgmPlayCost {
    int result;
    long kb;
    double seconds;
};
inline CgmPlayCost cgm_play_cost(const std::string &path, int w, int h)
{
    CgmPlayCost cost{};
    std::clock_t start = std::clock();
    cost.kb = cgm_peak_growth_kb([&] { cost.result = gv_cgm_play(path.c_str(), 0, w - 1, 0, h - 1); });
    cost.seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    return cost;
}
