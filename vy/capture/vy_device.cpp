// Video input devices through the system device enumerator.
#include "vy/capture/vy_device.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Fixed-size list of "%d - %s" entries filled by vy_device_enumerate; device_total counts the
// entries in use.
char device_names[VY_DEVICE_MAX][VY_DEVICE_NAME_SIZE];
int device_total = 0;

// The moniker enumerator of the video input category, or null when there is none (the
// category is empty or the enumerator cannot be made); *devices holds the device
// enumerator to release whenever it was made.
IEnumMoniker *video_input_monikers(ICreateDevEnum **devices) {
    *devices = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                                IID_ICreateDevEnum, reinterpret_cast<void **>(devices))))
        return nullptr;
    IEnumMoniker *monikers = nullptr;
    // Anything but S_OK gives null, including S_FALSE for an empty category; *devices stays set so
    // the caller still releases it.
    if ((*devices)->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &monikers, 0xC0) != S_OK)
        return nullptr;
    return monikers;
}

void device_entry_add(IMoniker *moniker) {
    IPropertyBag *bag = nullptr;
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag,
                                      reinterpret_cast<void **>(&bag))))
        return;
    VARIANT name;
    VariantInit(&name);
    if (SUCCEEDED(bag->Read(L"FriendlyName", &name, nullptr))) {
        // The list has fixed room: devices past it are left out and long names are cut.
        if (device_total < VY_DEVICE_MAX && V_VT(&name) == VT_BSTR) {
            // A failed conversion still adds an entry, with an empty name.
            char *text = vy_wide_to_ansi(V_BSTR(&name));
            snprintf(device_names[device_total], VY_DEVICE_NAME_SIZE, "%d - %s", device_total,
                     text ? text : "");
            free(text);
            device_total++;
        }
        VariantClear(&name);
    }
    bag->Release();
}

} // namespace

int vy_device_count() {
    return device_total;
}

const char *vy_device_name(int k) {
    // An empty list is filled on first use, so on a machine with no devices every call enumerates
    // again.
    if (device_total == 0) vy_device_enumerate();
    if (k < 0 || k >= device_total) return nullptr;
    return device_names[k];
}

int vy_device_rescan() {
    // Clearing the count first makes the enumeration replace the list instead of appending to it.
    device_total = 0;
    vy_device_enumerate();
    return device_total;
}

void vy_device_enumerate() {
    // COM is initialised on the calling thread before the enumerator is made.
    CoInitialize(nullptr);
    ICreateDevEnum *devices;
    IEnumMoniker *monikers = video_input_monikers(&devices);
    if (monikers) {
        IMoniker *moniker = nullptr;
        while (monikers->Next(1, &moniker, nullptr) == S_OK) {
            device_entry_add(moniker);
            moniker->Release();
        }
        monikers->Release();
    }
    if (devices) devices->Release();
}

IBaseFilter *vy_device_filter(int k) {
    ICreateDevEnum *devices;
    IEnumMoniker *monikers = video_input_monikers(&devices);
    IBaseFilter *filter = nullptr;
    if (monikers) {
        IMoniker *moniker = nullptr;
        // Positions follow this fresh enumeration's order, so position k matches list entry k only
        // while the devices and their order stay unchanged.
        for (int position = 0; monikers->Next(1, &moniker, nullptr) == S_OK; position++) {
            if (position == k) {
                if (FAILED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter,
                                                 reinterpret_cast<void **>(&filter))))
                    filter = nullptr;
                // The moniker is released on both paths; the bound filter holds its own reference
                // for the caller.
                moniker->Release();
                break;
            }
            moniker->Release();
        }
        monikers->Release();
    }
    if (devices) devices->Release();
    return filter;
}

char *vy_wide_to_ansi(const WCHAR *text) {
    if (!text) return nullptr;
    // The first call measures the needed size, terminator included, and the second converts into a
    // buffer of exactly that size.
    int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return nullptr;
    char *ansi = static_cast<char *>(malloc(size));
    if (ansi) WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, size, nullptr, nullptr);
    return ansi;
}
