// Google Benchmark for Win32 benchmark files, read as tests/support/wine_gtest.h reads
// GoogleTest.
#pragma once

#include <windows.h>

#include "tests/support/wine_posix_begin.h"
#include <benchmark/benchmark.h>
#include "tests/support/wine_posix_end.h"
