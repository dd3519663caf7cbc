// A temporary directory for the peer checks: samples are written to it as raw files, and
// a peer script of this directory is run on it by /usr/bin/python3, which reports what
// differs on its output and answers with its exit status.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vy/vy_raster.h"

class PeerDir {
  public:
    PeerDir() {
        char name[] = "/tmp/vy_peer_XXXXXX";
        EXPECT_NE(mkdtemp(name), nullptr);
        path_ = name;
    }
    ~PeerDir() { std::filesystem::remove_all(path_); }
    PeerDir(const PeerDir &) = delete;
    PeerDir &operator=(const PeerDir &) = delete;

    void write(const std::string &name, const void *data, size_t bytes) const {
        std::ofstream out(path_ / name, std::ios::binary);
        out.write(static_cast<const char *>(data), std::streamsize(bytes));
        EXPECT_TRUE(out.good()) << name;
    }
    void write(const std::string &name, const VyRaster *r) const {
        write(name, r->planes[0], size_t(r->total_size));
    }
    template <class T>
    void write(const std::string &name, const std::vector<T> &v) const {
        write(name, v.data(), v.size() * sizeof(T));
    }

    // The exit status of tests/vy/process/<script> DIR args.
    int run(const std::string &script, const std::string &args = "") const {
        const char *src = std::getenv("STELVO_SOURCE_DIR");
        EXPECT_NE(src, nullptr);
        if (!src) return -1;
        std::string cmd = std::string("/usr/bin/python3 ") + src + "/tests/vy/process/" + script +
                          " " + path_.string() + " " + args;
        return std::system(cmd.c_str());
    }

  private:
    std::filesystem::path path_;
};
