// Included after <windows.h> and before a Debian library's header: hides Wine's Windows
// defines so the library's header takes its POSIX branch and agrees with the library.
// tests/support/wine_posix_end.h puts them back.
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
