// Test helpers: every metafile a test writes goes to one directory, which the framing
// dumper walks afterwards; files are read back whole.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

inline std::string cgm_test_path(const std::string &name)
{
    const char *dir = std::getenv("CGM_OUT_DIR");
    std::string d = dir ? dir : "cgm_out";
    mkdir(d.c_str(), 0755);
    return d + "/" + name;
}

inline std::vector<unsigned char> cgm_file_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string cgm_file_text(const std::string &path)
{
    auto b = cgm_file_bytes(path);
    return {b.begin(), b.end()};
}
