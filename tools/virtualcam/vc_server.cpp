// The virtual camera DLL: class factory, and registration as a video input device.
#include "tools/virtualcam/virtualcam.h"

#include <cstdio>

// Class of the camera filter, served by DllGetClassObject and registered as a video input device.
extern "C" const CLSID CLSID_StelvoVirtualCam = {
    0x5e1b7c2a, 0x3d94, 0x4f6b, {0x9a, 0x21, 0x7c, 0x3e, 0x8d, 0x0f, 0x4b, 0x15}};
extern "C" const CLSID CLSID_StelvoVirtualCamPage = {
    0x5e1b7c2b, 0x3d94, 0x4f6b, {0x9a, 0x21, 0x7c, 0x3e, 0x8d, 0x0f, 0x4b, 0x15}};

namespace {

// Set when the process loads the DLL. class_register takes the DLL's path from it.
HINSTANCE module_instance;
// Counts LockServer calls, and DllCanUnloadNow looks only at this count.
LONG module_locks = 0;

const WCHAR camera_name[] = L"Stelvo Virtual Camera";

// One factory per class, each wrapping that class's create function.
class VcFactory : public IClassFactory {
  public:
    explicit VcFactory(HRESULT (*make)(const IID &, void **)) : make(make) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The factories are static objects.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // Aggregation is refused. out is cleared first, so every failure leaves it null.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *outer, REFIID iid, void **out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return make(iid, out);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        vc_module_lock(lock);
        return S_OK;
    }

  private:
    HRESULT (*make)(const IID &, void **);
};

VcFactory filter_factory(vc_filter_create);
VcFactory page_factory(vc_page_create);

// HKCR\CLSID\{clsid}\InprocServer32 naming this DLL.
bool class_register(const CLSID &clsid, const WCHAR *name) {
    // A braced GUID string takes 39 characters and its terminator, so 40 fits.
    WCHAR path[MAX_PATH], guid[40], key[80];
    if (!GetModuleFileNameW(module_instance, path, MAX_PATH)) return false;
    StringFromGUID2(clsid, guid, 40);
    wsprintfW(key, L"CLSID\\%s\\InprocServer32", guid);
    HKEY server;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_WRITE, nullptr, &server,
                        nullptr) != ERROR_SUCCESS)
        return false;
    // The key's default value is the DLL's full path, and the threading model is Both.
    bool done =
        RegSetValueExW(server, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(path),
                       DWORD((lstrlenW(path) + 1) * sizeof(WCHAR))) == ERROR_SUCCESS &&
        RegSetValueExW(server, L"ThreadingModel", 0, REG_SZ,
                       reinterpret_cast<const BYTE *>(L"Both"), sizeof L"Both") == ERROR_SUCCESS;
    RegCloseKey(server);
    wsprintfW(key, L"CLSID\\%s", guid);
    // The class's display name; its result does not affect the return value.
    RegSetValueW(HKEY_CLASSES_ROOT, key, REG_SZ, name, DWORD(lstrlenW(name) * sizeof(WCHAR)));
    return done;
}

// Deletes the whole class key, InprocServer32 included.
void class_unregister(const CLSID &clsid) {
    WCHAR guid[40], key[80];
    StringFromGUID2(clsid, guid, 40);
    wsprintfW(key, L"CLSID\\%s", guid);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, key);
}

// Creates the filter mapper and runs act with it. CoUninitialize is called only when this call's
// CoInitialize succeeded, and S_FALSE (already initialised on this thread) counts as success and
// needs the matching call.
HRESULT with_mapper(HRESULT (*act)(IFilterMapper2 *mapper)) {
    bool initialised = SUCCEEDED(CoInitialize(nullptr));
    IFilterMapper2 *mapper = nullptr;
    HRESULT result = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IFilterMapper2, reinterpret_cast<void **>(&mapper));
    if (SUCCEEDED(result)) {
        result = act(mapper);
        mapper->Release();
    }
    if (initialised) CoUninitialize();
    return result;
}

// Registers one RGB24 video output pin of the capture category under the video input device
// category, so device enumeration lists the camera. MERIT_DO_NOT_USE keeps automatic graph
// building from picking it.
HRESULT device_register(IFilterMapper2 *mapper) {
    static const REGPINTYPES types = {&MEDIATYPE_Video, &MEDIASUBTYPE_RGB24};
    REGFILTERPINS2 pin = {};
    pin.dwFlags = REG_PINFLAG_B_OUTPUT;
    pin.cInstances = 1;
    pin.nMediaTypes = 1;
    pin.lpMediaType = &types;
    pin.clsPinCategory = &PIN_CATEGORY_CAPTURE;
    REGFILTER2 filter = {};
    filter.dwVersion = 2;
    filter.dwMerit = MERIT_DO_NOT_USE;
    filter.cPins2 = 1;
    filter.rgPins2 = &pin;
    // camera_name is both the friendly name and the instance key, and device_unregister removes it
    // by that same name.
    return mapper->RegisterFilter(CLSID_StelvoVirtualCam, camera_name, nullptr,
                                  &CLSID_VideoInputDeviceCategory, camera_name, &filter);
}

HRESULT device_unregister(IFilterMapper2 *mapper) {
    return mapper->UnregisterFilter(&CLSID_VideoInputDeviceCategory, camera_name,
                                    CLSID_StelvoVirtualCam);
}

} // namespace

void vc_module_lock(bool lock) {
    if (lock)
        InterlockedIncrement(&module_locks);
    else
        InterlockedDecrement(&module_locks);
}

// Only the module handle is kept; thread attach and detach calls are turned off.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void *reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        module_instance = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void **out) {
    if (IsEqualCLSID(clsid, CLSID_StelvoVirtualCam)) return filter_factory.QueryInterface(iid, out);
    if (IsEqualCLSID(clsid, CLSID_StelvoVirtualCamPage))
        return page_factory.QueryInterface(iid, out);
    *out = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT WINAPI DllCanUnloadNow() {
    return module_locks == 0 ? S_OK : S_FALSE;
}

// Both classes must be written before the device entry. If either fails, the device is not
// registered and SELFREG_E_CLASS is returned.
extern "C" HRESULT WINAPI DllRegisterServer() {
    if (!class_register(CLSID_StelvoVirtualCam, camera_name) ||
        !class_register(CLSID_StelvoVirtualCamPage, L"Stelvo Virtual Camera Page"))
        return SELFREG_E_CLASS;
    return with_mapper(device_register);
}

// Failures are ignored, and each removal is tried.
extern "C" HRESULT WINAPI DllUnregisterServer() {
    with_mapper(device_unregister);
    class_unregister(CLSID_StelvoVirtualCam);
    class_unregister(CLSID_StelvoVirtualCamPage);
    return S_OK;
}
