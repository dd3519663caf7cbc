// GoogleTest for Win32 test files. The Windows headers come first, with Wine's defines;
// GoogleTest is then read with those defines hidden, so it takes its POSIX branch and
// agrees with the Debian library it links against.
#pragma once

#include <windows.h>

#pragma push_macro("_WIN32")
#pragma push_macro("WIN32")
#pragma push_macro("__WIN32")
#pragma push_macro("__WIN32__")
#pragma push_macro("_WIN64")
#pragma push_macro("WIN64")
#pragma push_macro("__WIN64")
#pragma push_macro("__WIN64__")
#pragma push_macro("__WINNT")
#pragma push_macro("__WINNT__")
#pragma push_macro("__cdecl")
#undef _WIN32
#undef WIN32
#undef __WIN32
#undef __WIN32__
#undef _WIN64
#undef WIN64
#undef __WIN64
#undef __WIN64__
#undef __WINNT
#undef __WINNT__
#undef __cdecl
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#pragma pop_macro("__cdecl")
#pragma pop_macro("__WINNT__")
#pragma pop_macro("__WINNT")
#pragma pop_macro("__WIN64__")
#pragma pop_macro("__WIN64")
#pragma pop_macro("WIN64")
#pragma pop_macro("_WIN64")
#pragma pop_macro("__WIN32__")
#pragma pop_macro("__WIN32")
#pragma pop_macro("WIN32")
#pragma pop_macro("_WIN32")
