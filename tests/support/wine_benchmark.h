// Google Benchmark for Win32 benchmark files: the Windows headers first, with Wine's
// defines, then the library read with those defines hidden, so that it takes its POSIX
// branch and agrees with the Debian library it links against.
#pragma once

#include <windows.h>

#pragma push_macro("_WIN32")
#pragma push_macro("WIN32")
#pragma push_macro("_WIN64")
#pragma push_macro("WIN64")
#undef _WIN32
#undef WIN32
#undef _WIN64
#undef WIN64
#include <benchmark/benchmark.h>
#pragma pop_macro("WIN64")
#pragma pop_macro("_WIN64")
#pragma pop_macro("WIN32")
#pragma pop_macro("_WIN32")
