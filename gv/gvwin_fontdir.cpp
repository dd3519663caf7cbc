// The user's fonts folder, read from the registry: the last place TrueType files are sought.
#include "gv/gvwin.h"

#include <cstring>

int gv_registry_string_read(HKEY root, const char *key, const char *value, char *out, int size) {
    if (size <= 0) return 0;
    out[0] = '\0';
    HKEY handle;
    if (RegOpenKeyExA(root, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return 0;
    // One byte is kept back: a stored string need not end in a zero.
    DWORD bytes = (DWORD)size - 1, type = 0;
    LONG result = RegQueryValueExA(handle, value, nullptr, &type,
                                   reinterpret_cast<BYTE *>(out), &bytes);
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        out[0] = '\0';
        return 0;
    }
    out[bytes < (DWORD)size ? bytes : (DWORD)size - 1] = '\0';
    return 1;
}

const char *gv_fontdir_system_get() {
    static char folder[512];
    if (!gv_registry_string_read(HKEY_CURRENT_USER,
                                 "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                 "Fonts", folder, sizeof folder))
        return folder;
    for (char *p = folder; *p; p++)
        if (*p == '\\') *p = '/';
    return folder;
}
