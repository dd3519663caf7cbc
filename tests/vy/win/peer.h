// Peer tools (ffmpeg, ffprobe, Python) run from a Win32 test: Wine starts Unix programs
// natively, so a test hands them a shell script and Unix paths, and reads back their output.
#pragma once

#include <string>
#include <vector>

std::string peer_unix_path(const std::string &path);
// Runs the script with /bin/sh in the current directory; the exit status, and its standard
// output and error in out when not null.
int peer_shell(const std::string &script, std::string *out = nullptr);
// The whole file, empty when it cannot be read.
std::vector<unsigned char> peer_file_bytes(const std::string &path);
