// Builders of small metafiles for the player's tests: binary elements byte by byte and
// clear-text files as written, each saved to a temporary file.
#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>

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
        } else {
            bytes += s16(cls << 12 | id << 5 | 31);
            bytes += s16(int(n));
        }
        bytes += p;
        if (n % 2) bytes += '\0';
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
