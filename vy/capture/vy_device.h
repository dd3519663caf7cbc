// The process-wide list of DirectShow video input devices, by friendly name, and the binding
// of a device by its position to a capture filter. GUI thread only.
#pragma once

#include <dshow.h>

constexpr int VY_DEVICE_MAX = 30;        // entries of the list
constexpr int VY_DEVICE_NAME_SIZE = 160; // characters of an entry, terminator included

int vy_device_count();
// Entry k as "%d - %s" (index and friendly name), or null; an empty list is filled first.
const char *vy_device_name(int k);
int vy_device_rescan();
// Appends the devices found to the list (without clearing it); extra devices past the
// list's room are left out.
void vy_device_enumerate();
// The capture filter of the device at position k of a fresh enumeration (one reference,
// owned by the caller), or null.
IBaseFilter *vy_device_filter(int k);
// A newly allocated ANSI copy of a wide text (free it), or null for null.
char *vy_wide_to_ansi(const WCHAR *text);
