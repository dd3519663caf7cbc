// GoogleTest for Win32 test files. The Windows headers come first, with Wine's defines;
// GoogleTest is then read with those defines hidden, so it takes its POSIX branch and
// agrees with the Debian library it links against.
#pragma once

#include <windows.h>

#include "tests/support/wine_posix_begin.h"
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include "tests/support/wine_posix_end.h"
