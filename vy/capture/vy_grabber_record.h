// Inside the capture object: its record, the sample callback object and the operations the
// capture files share.
#pragma once

#include <dshow.h>
#include <qedit.h>

#include "vy/capture/vy_dshow_extra.h"
#include "vy/capture/vy_grabber.h"

constexpr int VY_DIALOG_MAX = 6;

struct VyGrabber;
using VyDialogOp = int (*)(VyGrabber *grabber, HWND parent);

// The Sample Grabber's callback: copies each sample that fits into the frame buffer and
// signals the frame event, both under the lock; the GUI thread fetches from it. A fetch trades the
// frame buffer for the spare under the lock and converts outside it, so the callback never
// waits for a conversion. It keeps no reference count: only vy_grabber_destroy deletes it.
class VyGrabberSink final : public ISampleGrabberCB {
  public:
    VyGrabberSink();
    ~VyGrabberSink();
    VyGrabberSink(const VyGrabberSink &) = delete;
    VyGrabberSink &operator=(const VyGrabberSink &) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE SampleCB(double time, IMediaSample *sample) override;
    HRESULT STDMETHODCALLTYPE BufferCB(double time, BYTE *buffer, LONG length) override;

    int width = 0;
    int height = 0;
    unsigned char new_frame = 0;
    unsigned char *buffer = nullptr;
    // The last fetched frame: only the fetching thread, the caller of the capture object's
    // operations (resize included), touches it outside the lock.
    unsigned char *spare = nullptr;
    size_t buffer_size = 0; // bytes held by buffer and by spare
    CRITICAL_SECTION lock;
    HANDLE frame_event;
};

// Lays the sink out for width x height; the buffer only grows. 0 when it cannot hold the
// size (no memory), and the sink keeps its old layout.
int vy_grabber_sink_resize(VyGrabberSink *sink, int width, int height);
int vy_grabber_sink_fetch(VyGrabberSink *sink, unsigned char *buffer, size_t buffer_size,
                          VyColorMode mode, int timeout_ms);

struct VyGrabber {
    int live;
    int device_index;
    const char *dialog_names[VY_DIALOG_MAX];
    VyDialogOp dialog_ops[VY_DIALOG_MAX];
    int dialog_count;
    IGraphBuilder *graph;
    ICaptureGraphBuilder2 *builder;
    IBaseFilter *device_filter;
    IBaseFilter *grabber_filter;
    IBaseFilter *null_renderer;
    ISampleGrabber *sample_grabber;
    IMediaControl *media_control;
    IBaseFilter *overlay_renderer;
    IBaseFilter *overlay_mixer;
    IAMVideoProcAmp *video_amp;
    IAMCameraControl *camera_control;
    IAMVideoControl *video_control;
    VyGrabberSink *sink;
};

int vy_grabber_run(VyGrabber *grabber);
void vy_grabber_stop(VyGrabber *grabber);
void vy_grabber_buffer_fit(VyGrabber *grabber);
int vy_guid_equal(const GUID &a, const GUID &b);

// Capture streams behind the connected device.
int vy_grabber_streams_build(VyGrabber *grabber);
int vy_grabber_streams_teardown(VyGrabber *grabber);
void vy_grabber_device_remove(VyGrabber *grabber);
void vy_grabber_overlay_build(VyGrabber *grabber);
void vy_grabber_overlay_remove(VyGrabber *grabber);
// The filter's first pin of the direction (one reference), or null.
IPin *vy_filter_pin(IBaseFilter *filter, PIN_DIRECTION direction);
int vy_graph_filters_connect(IGraphBuilder *graph, IBaseFilter *upstream, IBaseFilter *downstream,
                             int direct);
int vy_graph_pair_disconnect(IGraphBuilder *graph, IBaseFilter *upstream, IBaseFilter *downstream);
int vy_graph_input_disconnect(IGraphBuilder *graph, IBaseFilter *filter, PIN_DIRECTION direction);
void vy_graph_downstream_remove(IGraphBuilder *graph, IBaseFilter *filter);

// Driver dialogs.
void vy_grabber_dialogs_list(VyGrabber *grabber);

// Releases a COM interface held in a field and clears the field.
template <typename T>
void vy_release(T *&object) {
    if (object) object->Release();
    object = nullptr;
}
