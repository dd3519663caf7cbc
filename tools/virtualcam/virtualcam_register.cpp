// Registers the virtual camera beside this program in the Wine prefix as a video input
// device, or with "-u" removes it.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
    bool remove = argc > 1 && strcmp(argv[1], "-u") == 0;
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    char *slash = strrchr(path, '\\');
    // The DLL name replaces everything after the last backslash of this program's own path, so the
    // check keeps room for that name and its terminator within MAX_PATH; a zero length covers a
    // failed path lookup.
    if (!length || !slash || size_t(slash - path) + sizeof "\\virtualcam.dll" > MAX_PATH) {
        fprintf(stderr, "virtualcam_register: cannot tell where the camera is\n");
        return 1;
    }
    strcpy(slash, "\\virtualcam.dll");
    HMODULE camera = LoadLibraryA(path);
    if (!camera) {
        fprintf(stderr, "virtualcam_register: cannot load %s\n", path);
        return 1;
    }
    using Entry = HRESULT(WINAPI *)();
    auto entry = reinterpret_cast<Entry>(reinterpret_cast<void *>(
        GetProcAddress(camera, remove ? "DllUnregisterServer" : "DllRegisterServer")));
    // A DLL without the chosen entry point counts as a failure and is reported as E_FAIL.
    HRESULT result = entry ? entry() : E_FAIL;
    // The library is freed before the result is judged, since only the HRESULT is used afterwards.
    FreeLibrary(camera);
    if (FAILED(result)) {
        fprintf(stderr, "virtualcam_register: failed (0x%08lx)\n", (unsigned long)result);
        return 1;
    }
    printf("virtual camera %s\n", remove ? "unregistered" : "registered");
    return 0;
}
