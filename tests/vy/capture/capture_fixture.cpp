/*
 * Helpers that point the virtual camera at a source, rate and size through environment variables,
 * find it in the device list, connect a capture object to it, read its delivered and dropped frame
 * counts, and register or unregister its DLL. The settings are read when the next camera filter is
 * made, so camera_settings must come before camera_connect.
 */
#include "tests/vy/capture/capture_fixture.h"

#include <cstring>

#include "vy/capture/vy_device.h"
#include "vy/capture/vy_grabber_record.h"

void camera_settings(const char *source, const char *fps, const char *size) {
    SetEnvironmentVariableA("STELVO_VIRTUALCAM_SOURCE", source);
    SetEnvironmentVariableA("STELVO_VIRTUALCAM_FPS", fps);
    SetEnvironmentVariableA("STELVO_VIRTUALCAM_SIZE", size);
}

int camera_index() {
    // The loop ends at the first index whose name is null; a substring match is used because
    // listed names carry an index prefix.
    for (int i = 0; const char *name = vy_device_name(i); i++)
        if (strstr(name, "Stelvo Virtual Camera")) return i;
    return -1;
}

VyGrabber *camera_connect() {
    int index = camera_index();
    if (index < 0) return nullptr;
    VyGrabber *grabber = vy_grabber_create();
    if (grabber && vy_grabber_connect(grabber, index) != 1) {
        vy_grabber_destroy(grabber);
        grabber = nullptr;
    }
    return grabber;
}

namespace {

// Returns -1 when there is no device filter or it lacks IAMDroppedFrames; if the count call fails,
// count keeps its -1.
long camera_frames(VyGrabber *grabber, bool refused) {
    IAMDroppedFrames *frames = nullptr;
    if (!grabber->device_filter || FAILED(grabber->device_filter->QueryInterface(
                                       IID_IAMDroppedFrames, reinterpret_cast<void **>(&frames))))
        return -1;
    LONG count = -1;
    if (refused)
        frames->GetNumDropped(&count);
    else
        frames->GetNumNotDropped(&count);
    frames->Release();
    return count;
}

} // namespace

long camera_delivered(VyGrabber *grabber) {
    return camera_frames(grabber, false);
}

long camera_refused(VyGrabber *grabber) {
    return camera_frames(grabber, true);
}

bool camera_register(bool add) {
    // Where the camera was registered from, kept for registering it again.
    static char path[MAX_PATH];
    LONG size = sizeof path;
    // The path is read once and kept, so after unregistering removes the key, registering again
    // still finds the DLL; a failed read leaves the path empty and the function returns false.
    if (!path[0] && RegQueryValueA(HKEY_CLASSES_ROOT,
                                   "CLSID\\{5E1B7C2A-3D94-4F6B-9A21-7C3E8D0F4B15}\\InprocServer32",
                                   path, &size) != ERROR_SUCCESS)
        path[0] = '\0';
    HMODULE camera = path[0] ? LoadLibraryA(path) : nullptr;
    if (!camera) return false;
    using Entry = HRESULT(WINAPI *)();
    auto entry = reinterpret_cast<Entry>(reinterpret_cast<void *>(
        GetProcAddress(camera, add ? "DllRegisterServer" : "DllUnregisterServer")));
    bool done = entry && SUCCEEDED(entry());
    FreeLibrary(camera);
    return done;
}
