// GoogleTest for Win32 test files. The Windows headers come first, with Wine's defines;
// GoogleTest is then read with those defines hidden, so it takes its POSIX branch and
// agrees with the Debian library it links against.
#pragma once

#include <windows.h>

#include "tests/support/wine_posix_begin.h"
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include "tests/support/wine_posix_end.h"

#include <cstdio>

// Ends the program at once with its status, its output flushed. Once a Wine process has
// ended, Wine gives its host side a fraction of a second to leave (the libraries' destructors,
// the GL driver's teardown) and then kills it: on a loaded machine a run whose work was done
// would end killed.
[[noreturn]] inline void wine_exit_now(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), UINT(status));
    ExitProcess(UINT(status)); // not reached
}
