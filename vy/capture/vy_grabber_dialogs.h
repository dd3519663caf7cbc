// Inside the driver dialogs: property pages and property frames of the objects around the
// device, the Video for Windows capture dialogs and the frame size of a stream configuration.
#pragma once

#include "vy/capture/vy_grabber_record.h"

// The object's ISpecifyPropertyPages when it can list its pages (one reference), else null.
IUnknown *vy_filter_pages(IUnknown *object);
// The object's pages in one modal property frame owned by parent; 1 when that succeeded.
int vy_property_frame_show(HWND parent, IUnknown *object, const WCHAR *caption);
int vy_grabber_vfw_dialog_show(VyGrabber *grabber, HWND parent, int dialog);
// Applies width x height to the configuration's current format (30 frames a second) and
// releases the configuration; 1 when the configuration took it.
int vy_stream_config_size_set(IAMStreamConfig *config, int width, int height);
