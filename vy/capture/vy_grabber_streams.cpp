// Capture streams behind the connected device: building (device, Sample Grabber, Null
// Renderer and, for a device that needs one, an overlay chain), tearing down, and removing
// the device; with the small pin and filter operations these steps use.
#include "vy/capture/vy_grabber_record.h"

// Walks the filter's pins and returns the first whose direction matches, with its reference passed
// to the caller; pins whose direction can't be read are skipped, and null comes back when none
// matches or the pins can't be enumerated.
IPin *vy_filter_pin(IBaseFilter *filter, PIN_DIRECTION direction) {
    IEnumPins *pins = nullptr;
    if (FAILED(filter->EnumPins(&pins)) || !pins) return nullptr;
    IPin *pin = nullptr;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_DIRECTION pin_direction;
        if (SUCCEEDED(pin->QueryDirection(&pin_direction)) && pin_direction == direction) break;
        pin->Release();
        pin = nullptr;
    }
    pins->Release();
    return pin;
}

// Joins the first output pin of upstream to the first input pin of downstream; direct asks for
// exactly that link, otherwise the graph's Connect may place intermediate filters between them.
// Answers 1 only when the link is made, 0 when either pin is missing.
int vy_graph_filters_connect(IGraphBuilder *graph, IBaseFilter *upstream, IBaseFilter *downstream,
                             int direct) {
    IPin *out = vy_filter_pin(upstream, PINDIR_OUTPUT);
    IPin *in = vy_filter_pin(downstream, PINDIR_INPUT);
    HRESULT result = E_FAIL;
    if (out && in)
        result = direct ? graph->ConnectDirect(out, in, nullptr) : graph->Connect(out, in);
    vy_release(out);
    vy_release(in);
    return SUCCEEDED(result);
}

int vy_graph_pair_disconnect(IGraphBuilder *graph, IBaseFilter *upstream, IBaseFilter *downstream) {
    IPin *out = vy_filter_pin(upstream, PINDIR_OUTPUT);
    IPin *in = vy_filter_pin(downstream, PINDIR_INPUT);
    HRESULT result = E_FAIL;
    // The output end's result is ignored: the answer rests on the input end alone.
    if (out) graph->Disconnect(out);
    if (in) result = graph->Disconnect(in);
    vy_release(out);
    vy_release(in);
    return SUCCEEDED(result);
}

// Disconnects the filter's first pin of the given direction and then its peer, if it has one; 0
// when there is no such pin or either disconnect fails.
int vy_graph_input_disconnect(IGraphBuilder *graph, IBaseFilter *filter, PIN_DIRECTION direction) {
    IPin *pin = vy_filter_pin(filter, direction);
    if (!pin) return 0;
    IPin *peer = nullptr;
    if (FAILED(pin->ConnectedTo(&peer))) peer = nullptr;
    int done = SUCCEEDED(graph->Disconnect(pin));
    if (done && peer) done = SUCCEEDED(graph->Disconnect(peer));
    vy_release(peer);
    pin->Release();
    return done;
}

// Depth first: each filter fed by one of this filter's pins has its own downstream removed before
// it is disconnected and removed itself, so whole chains go, leaves first.
void vy_graph_downstream_remove(IGraphBuilder *graph, IBaseFilter *filter) {
    IEnumPins *pins = nullptr;
    if (FAILED(filter->EnumPins(&pins)) || !pins) return;
    IPin *pin = nullptr;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
        IPin *peer = nullptr;
        if (SUCCEEDED(pin->ConnectedTo(&peer)) && peer) {
            PIN_INFO info = {};
            // Without the peer's direction the walk cannot go on safely, so it stops here,
            // releasing what it holds.
            if (FAILED(peer->QueryPinInfo(&info))) {
                peer->Release();
                pin->Release();
                break;
            }
            if (info.dir == PINDIR_INPUT && info.pFilter) {
                vy_graph_downstream_remove(graph, info.pFilter);
                graph->Disconnect(peer);
                graph->Disconnect(pin);
                graph->RemoveFilter(info.pFilter);
            }
            // The pin information carries a filter reference that has to be released.
            if (info.pFilter) info.pFilter->Release();
            peer->Release();
        }
        pin->Release();
    }
    pins->Release();
}

void vy_grabber_overlay_build(VyGrabber *grabber) {
    ICaptureGraphBuilder2 *builder = grabber->builder;
    IPin *pin = nullptr;
    // A device with a preview pin needs no overlay chain.
    if (SUCCEEDED(builder->FindPin(grabber->device_filter, PINDIR_OUTPUT, &PIN_CATEGORY_PREVIEW,
                                   nullptr, FALSE, 0, &pin))) {
        vy_release(pin);
        return;
    }
    IPin *port = nullptr;
    if (FAILED(builder->FindPin(grabber->device_filter, PINDIR_OUTPUT, &PIN_CATEGORY_VIDEOPORT,
                                nullptr, FALSE, 0, &port)) ||
        !port)
        return;
    if (FAILED(CoCreateInstance(CLSID_OverlayMixer, nullptr,
                                CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IID_IBaseFilter,
                                reinterpret_cast<void **>(&grabber->overlay_mixer)))) {
        grabber->overlay_mixer = nullptr;
        port->Release();
        return;
    }
    // From here a failure keeps what is already built: the mixer stays in the graph even when the
    // renderer that follows can't be made.
    grabber->graph->AddFilter(grabber->overlay_mixer, L"Overlay Mixer");
    IPin *mixer_in = nullptr;
    if (SUCCEEDED(builder->FindPin(grabber->overlay_mixer, PINDIR_INPUT, nullptr, nullptr, TRUE, 0,
                                   &mixer_in)) &&
        mixer_in)
        grabber->graph->Connect(port, mixer_in);
    vy_release(mixer_in);
    port->Release();
    if (FAILED(CoCreateInstance(CLSID_VideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void **>(&grabber->overlay_renderer)))) {
        grabber->overlay_renderer = nullptr;
        return;
    }
    grabber->graph->AddFilter(grabber->overlay_renderer, L"Overlay Renderer");
    vy_graph_filters_connect(grabber->graph, grabber->overlay_mixer, grabber->overlay_renderer, 1);
    IVideoWindow *window = nullptr;
    if (SUCCEEDED(grabber->overlay_renderer->QueryInterface(IID_IVideoWindow,
                                                            reinterpret_cast<void **>(&window)))) {
        // Keeps the renderer's window from showing by itself.
        window->put_AutoShow(OAFALSE);
        window->Release();
    }
}

// Expects an overlay mixer: it takes the mixer's input and its peer off, then the renderer link,
// then both filters.
void vy_grabber_overlay_remove(VyGrabber *grabber) {
    vy_graph_input_disconnect(grabber->graph, grabber->overlay_mixer, PINDIR_INPUT);
    if (grabber->overlay_renderer) {
        vy_graph_pair_disconnect(grabber->graph, grabber->overlay_mixer, grabber->overlay_renderer);
        grabber->graph->RemoveFilter(grabber->overlay_renderer);
    }
    grabber->graph->RemoveFilter(grabber->overlay_mixer);
    vy_release(grabber->overlay_renderer);
    vy_release(grabber->overlay_mixer);
}

int vy_grabber_streams_build(VyGrabber *grabber) {
    vy_grabber_overlay_build(grabber);
    // Connect may insert converters between the device and the grabber; if even that fails, the
    // device is taken out of the graph.
    if (!vy_graph_filters_connect(grabber->graph, grabber->device_filter, grabber->grabber_filter,
                                  0)) {
        vy_grabber_device_remove(grabber);
        return 0;
    }
    vy_graph_filters_connect(grabber->graph, grabber->grabber_filter, grabber->null_renderer, 1);
    vy_grabber_dialogs_list(grabber);
    vy_grabber_buffer_fit(grabber);
    // The callback is attached last, after the other steps; 0 selects SampleCB as the method
    // called, so the sink's BufferCB is never used.
    grabber->sample_grabber->SetCallback(grabber->sink, 0);
    return 1;
}

int vy_grabber_streams_teardown(VyGrabber *grabber) {
    // The callback goes first, so no sample reaches the sink while the stream changes.
    grabber->sample_grabber->SetCallback(nullptr, 0);
    if (grabber->overlay_mixer) vy_grabber_overlay_remove(grabber);
    vy_graph_pair_disconnect(grabber->graph, grabber->grabber_filter, grabber->null_renderer);
    // The grabber's input is freed first, so the downstream walk from the device below no longer
    // reaches the grabber or the null renderer: they stay in the graph, detached, and only filters
    // between the device and the grabber are removed.
    if (!vy_graph_input_disconnect(grabber->graph, grabber->grabber_filter, PINDIR_INPUT)) return 0;
    vy_graph_downstream_remove(grabber->graph, grabber->device_filter);
    return 1;
}

// Takes the device filter out of the graph and releases it with its control interfaces, then
// resets the dialog count, the live flag and the device index to -1.
void vy_grabber_device_remove(VyGrabber *grabber) {
    if (grabber->device_filter) grabber->graph->RemoveFilter(grabber->device_filter);
    vy_release(grabber->device_filter);
    vy_release(grabber->video_amp);
    vy_release(grabber->camera_control);
    vy_release(grabber->video_control);
    grabber->dialog_count = 0;
    grabber->live = 0;
    grabber->device_index = -1;
}
