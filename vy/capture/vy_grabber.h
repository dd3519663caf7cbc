// Video capture: the capture object on a DirectShow capture graph (video input device,
// Sample Grabber, Null Renderer), live on and off, frame fetch with a time-out across the
// streaming thread, frame size, the driver's dialogs and camera and video attributes by name.
// Every operation runs on the GUI thread.
#pragma once

#include <windows.h>

#include "vy/vy_mode.h"

struct VyGrabber;

// A capture object with no device connected, or null when there is no video input device
// or the graph cannot be built.
VyGrabber *vy_grabber_create();
void vy_grabber_destroy(VyGrabber *grabber);
// -1: the connected device's index (-1 none); else 1 when device index is connected after.
int vy_grabber_connect(VyGrabber *grabber, int index);
void vy_grabber_disconnect(VyGrabber *grabber);
// state 1 on, 0 off, -1 query; 0 whenever no device is connected.
int vy_grabber_live(VyGrabber *grabber, int state);
// 1 when a new frame was converted into buffer by the colour mode: packed RGB (3 bytes a
// pixel, R G B), planar RGB (R, G and B planes) or any other space (1 byte a pixel, the
// luminance); waits for a new frame at most timeout_ms (0: no waiting, negative: no limit),
// also past frames that another fetch took meanwhile. 0 also (at once) when the frame
// needs more than buffer_size bytes (vy_grabber_frame_size): the size has changed, and the
// frame waits for a caller that has read the new one.
int vy_grabber_frame(VyGrabber *grabber, unsigned char *buffer, size_t buffer_size,
                     VyColorMode mode, int timeout_ms);
// One frame with the graph run just for it; the object is left not live.
int vy_grabber_frame_once(VyGrabber *grabber, unsigned char *buffer, size_t buffer_size,
                          VyColorMode mode);
// The bytes a frame of width x height takes in the colour mode.
size_t vy_grabber_frame_size(int width, int height, VyColorMode mode);
// The connected frame size, or 0 and 0.
void vy_grabber_size_get(VyGrabber *grabber, int *width, int *height);
int vy_grabber_size_set(VyGrabber *grabber, int width, int height);

int vy_grabber_dialog_count(VyGrabber *grabber);
const char *vy_grabber_dialog_name(VyGrabber *grabber, int i);
// Runs dialog i modally with the parent window: its result (1 success), or 0.
int vy_grabber_dialog_show(VyGrabber *grabber, int i, HWND parent);

// Camera and video attributes by name, values in percent of the property's range.
int vy_grabber_attr_set(VyGrabber *grabber, const char *name, float percent);
int vy_grabber_attr_get(VyGrabber *grabber, const char *name, float *percent);
int vy_grabber_attr_reset(VyGrabber *grabber, const char *name, int automatic);
// The names the connected device supports (a static array, overwritten by the next call).
const char **vy_grabber_attr_names(VyGrabber *grabber, int *count);
