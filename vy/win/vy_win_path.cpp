// Windows paths for the host's C library. A Win32 program on Wine gets Windows paths from its
// dialogs ("Z:\home\me\left1.png", or a name relative to the Windows current directory),
// while the portable stdio stream opens files with the host's fopen, which would take such a
// path as a file name of its own. Wine's kernel32 has the conversion; it is looked up at run
// time, so on Windows itself (where the C library takes Windows paths) paths stay as they are.
#include <windows.h>

#include <string>
#include <vector>

#include "vy/vy_stream.h"

namespace {

using UnixFileName = char *(CDECL *)(const WCHAR *);

UnixFileName unix_file_name() {
    static const UnixFileName call = [] {
        HMODULE kernel = GetModuleHandleA("kernel32.dll");
        return kernel ? reinterpret_cast<UnixFileName>(reinterpret_cast<void *>(
                            GetProcAddress(kernel, "wine_get_unix_file_name")))
                      : nullptr;
    }();
    return call;
}

} // namespace

bool vy_win_path_host(const char *path, std::string *host) {
    UnixFileName convert = unix_file_name();
    // An absolute host name (from the command line, the environment or a test) is already
    // the host's; a Windows path never starts with a slash.
    if (!convert || path[0] == '/') {
        *host = path;
        return true;
    }
    int count = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    if (count <= 0) return false;
    std::vector<WCHAR> wide(size_t(count), 0);
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), count) != count) return false;
    // Relative and drive-relative names resolve against the Windows current directory.
    char *unix = convert(wide.data());
    if (!unix) return false;
    *host = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return true;
}
