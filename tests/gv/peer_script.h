// Runs a peer check written in Python with Debian's /usr/bin/python3 (it sees python3-numpy,
// -pil, -cairo); the check passes when the script exits 0, and its report is printed either way.
#pragma once

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

inline void gv_peer_script_expect(const std::string &script_and_arguments) {
    std::string command = "/usr/bin/python3 " + script_and_arguments + " 2>&1";
    FILE *out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string report;
    char line[512];
    while (std::fgets(line, sizeof line, out)) report += line;
    int status = pclose(out);
    std::printf("%s", report.c_str());
    EXPECT_EQ(status, 0) << report;
}
