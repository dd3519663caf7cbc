// The capture object: creation and destruction, connecting a device, live state, frame size
// and frame fetch.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "vy/capture/vy_device.h"
#include "vy/capture/vy_grabber_record.h"

namespace {

// How long a single frame without live mode may take to arrive.
constexpr DWORD ONCE_TIMEOUT_MS = 5000;
// Time given to the device to settle after the graph is run or stopped.
constexpr DWORD SETTLE_MS = 200;

template <typename T>
bool com_create(const CLSID &clsid, const IID &iid, T **out) {
    return SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid,
                                      reinterpret_cast<void **>(out)));
}

// Releases everything the graph building made, in the order destruction needs: the sink
// first, the graph's filters and the graph last.
void grabber_release(VyGrabber *grabber) {
    delete grabber->sink;
    grabber->sink = nullptr;
    vy_release(grabber->overlay_mixer);
    vy_release(grabber->overlay_renderer);
    vy_release(grabber->media_control);
    vy_release(grabber->sample_grabber);
    vy_release(grabber->null_renderer);
    vy_release(grabber->grabber_filter);
    vy_release(grabber->graph);
    vy_release(grabber->builder);
}

int grabber_graph_build(VyGrabber *grabber) {
    if (!com_create(CLSID_CaptureGraphBuilder2, IID_ICaptureGraphBuilder2, &grabber->builder) ||
        !com_create(CLSID_FilterGraph, IID_IGraphBuilder, &grabber->graph) ||
        !com_create(CLSID_SampleGrabber, IID_IBaseFilter, &grabber->grabber_filter) ||
        !com_create(CLSID_NullRenderer, IID_IBaseFilter, &grabber->null_renderer))
        return 0;
    grabber->builder->SetFiltergraph(grabber->graph);
    grabber->graph->QueryInterface(IID_IMediaControl,
                                   reinterpret_cast<void **>(&grabber->media_control));
    grabber->grabber_filter->QueryInterface(IID_ISampleGrabber,
                                            reinterpret_cast<void **>(&grabber->sample_grabber));
    if (!grabber->media_control || !grabber->sample_grabber) return 0;

    AM_MEDIA_TYPE type = {};
    type.majortype = MEDIATYPE_Video;
    type.subtype = MEDIASUBTYPE_RGB24;
    type.formattype = FORMAT_VideoInfo;
    grabber->sample_grabber->SetMediaType(&type);
    grabber->sample_grabber->SetOneShot(FALSE);
    grabber->sample_grabber->SetBufferSamples(FALSE);

    grabber->sink = new (std::nothrow) VyGrabberSink;
    if (!grabber->sink || !grabber->sink->frame_event) return 0;
    grabber->graph->AddFilter(grabber->grabber_filter, L"vySampleGrabber");
    grabber->graph->AddFilter(grabber->null_renderer, L"vyNullRenderer");

    // No reference clock: samples pass as fast as the device delivers them.
    IMediaFilter *media_filter = nullptr;
    if (SUCCEEDED(grabber->graph->QueryInterface(IID_IMediaFilter,
                                                 reinterpret_cast<void **>(&media_filter)))) {
        media_filter->SetSyncSource(nullptr);
        media_filter->Release();
    }
    return 1;
}

// The frame size of a bitmap header, or 0 and 0 when it cannot lay out an RGB24 frame
// buffer: a width or height below 1 or a buffer too large for the toolkit's sizes. A
// negative height is a top-down frame of that many lines for uncompressed RGB only.
void frame_size_checked(const BITMAPINFOHEADER &header, int *width, int *height) {
    LONG w = header.biWidth, h = header.biHeight;
    bool rgb = header.biCompression == BI_RGB || header.biCompression == BI_BITFIELDS;
    if (h < 0 && h != LONG(INT_MIN) && rgb) h = -h;
    if (w < 1 || h < 1 || vy_size_mul(vy_size_mul(w, h), 3) < 0) w = h = 0;
    *width = w;
    *height = h;
}

} // namespace

int vy_guid_equal(const GUID &a, const GUID &b) {
    return memcmp(&a, &b, sizeof(GUID)) == 0;
}

VyGrabber *vy_grabber_create() {
    auto *grabber = static_cast<VyGrabber *>(calloc(1, sizeof(VyGrabber)));
    if (!grabber) return nullptr;
    if (vy_device_count() == 0) vy_device_enumerate();
    if (vy_device_count() == 0 || !grabber_graph_build(grabber)) {
        grabber_release(grabber);
        free(grabber);
        return nullptr;
    }
    grabber->device_index = -1;
    return grabber;
}

void vy_grabber_destroy(VyGrabber *grabber) {
    if (!grabber) return;
    // Stops the graph and removes the callback before the sink goes.
    vy_grabber_disconnect(grabber);
    grabber_release(grabber);
    free(grabber);
}

int vy_grabber_connect(VyGrabber *grabber, int index) {
    if (index == -1) return grabber->device_index;
    if (index == grabber->device_index) return 1;
    if (grabber->device_index != -1) vy_grabber_disconnect(grabber);
    grabber->device_filter = vy_device_filter(index);
    if (!grabber->device_filter) return 0;
    grabber->graph->AddFilter(grabber->device_filter, L"vyCaptureSource");
    grabber->device_index = index;
    return vy_grabber_streams_build(grabber);
}

void vy_grabber_disconnect(VyGrabber *grabber) {
    if (grabber->device_index == -1) return;
    vy_grabber_stop(grabber);
    grabber->live = 0;
    vy_grabber_streams_teardown(grabber);
    vy_grabber_device_remove(grabber);
}

int vy_grabber_run(VyGrabber *grabber) {
    if (!grabber->live) return 1;
    if (FAILED(grabber->media_control->Run())) {
        grabber->live = 0;
        return 0;
    }
    Sleep(SETTLE_MS);
    return 1;
}

void vy_grabber_stop(VyGrabber *grabber) {
    if (grabber->live != 1) return;
    grabber->media_control->Stop();
    Sleep(SETTLE_MS);
}

int vy_grabber_live(VyGrabber *grabber, int state) {
    if (grabber->device_index == -1) return 0;
    if (state == grabber->live) return 1;
    if (state == -1) return grabber->live;
    if (state) {
        grabber->live = 1;
        return vy_grabber_run(grabber);
    }
    vy_grabber_stop(grabber);
    grabber->live = 0;
    return 1;
}

void vy_grabber_size_get(VyGrabber *grabber, int *width, int *height) {
    *width = *height = 0;
    AM_MEDIA_TYPE type = {};
    if (!grabber->sample_grabber || FAILED(grabber->sample_grabber->GetConnectedMediaType(&type)))
        return;
    if (vy_guid_equal(type.majortype, MEDIATYPE_Video) &&
        vy_guid_equal(type.formattype, FORMAT_VideoInfo) &&
        type.cbFormat >= sizeof(VIDEOINFOHEADER) && type.pbFormat)
        frame_size_checked(reinterpret_cast<VIDEOINFOHEADER *>(type.pbFormat)->bmiHeader, width,
                           height);
    if (type.pbFormat) CoTaskMemFree(type.pbFormat);
    if (type.pUnk) type.pUnk->Release();
}

void vy_grabber_buffer_fit(VyGrabber *grabber) {
    int width, height;
    vy_grabber_size_get(grabber, &width, &height);
    vy_grabber_sink_resize(grabber->sink, width, height);
}

int vy_grabber_frame(VyGrabber *grabber, unsigned char *buffer, size_t buffer_size,
                     VyColorMode mode, int timeout_ms) {
    return vy_grabber_sink_fetch(grabber->sink, buffer, buffer_size, mode, timeout_ms);
}

int vy_grabber_frame_once(VyGrabber *grabber, unsigned char *buffer, size_t buffer_size,
                          VyColorMode mode) {
    VyGrabberSink *sink = grabber->sink;
    vy_grabber_stop(grabber);
    grabber->live = 0;
    // A frame from before the run must not pass for the one asked for.
    EnterCriticalSection(&sink->lock);
    sink->new_frame = 0;
    LeaveCriticalSection(&sink->lock);
    grabber->sample_grabber->SetOneShot(TRUE);
    grabber->live = 1;
    if (!vy_grabber_run(grabber)) {
        grabber->sample_grabber->SetOneShot(FALSE);
        return 0;
    }
    int fetched = vy_grabber_sink_fetch(sink, buffer, buffer_size, mode, ONCE_TIMEOUT_MS);
    vy_grabber_stop(grabber);
    grabber->live = 0;
    grabber->sample_grabber->SetOneShot(FALSE);
    return fetched;
}
