// Helpers of the capture tests and benchmark: settings of the virtual camera and a capture
// object connected to it.
#pragma once

#include <windows.h>

#include <cstdint>

#include "vy/capture/vy_grabber.h"

// The longest wait for a frame that should come: long enough for a fully loaded machine,
// and a frame that comes ends it at once.
constexpr int FRAME_WAIT_MS = 30000;

// Settings for the next camera filter made (null removes a setting).
void camera_settings(const char *source, const char *fps, const char *size = nullptr);
// The virtual camera's index in the device list, or -1.
int camera_index();
// A capture object connected to the virtual camera (made with the current settings), or null.
VyGrabber *camera_connect();
// Frames the connected camera has handed on so far, and frames the filter downstream
// refused (the graph stops the filters downstream of the camera first, so each stop may
// refuse one).
long camera_delivered(VyGrabber *grabber);
long camera_refused(VyGrabber *grabber);
// Registers (or removes) the camera in the prefix through the DLL's own entry points.
bool camera_register(bool add);

// The 24-bit counter value of the virtual camera's "counter" frames at a packed RGB pixel.
inline uint32_t counter_at(const unsigned char *rgb) {
    return uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
}
