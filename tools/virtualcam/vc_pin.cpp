// The virtual camera's capture pin: connection and allocator, stream configuration, pin
// category, and the streaming thread that delivers the frames.
#include <climits>
#include <cstring>

#include "tools/virtualcam/vc_filter.h"
#include "tools/virtualcam/virtualcam_step.h"

namespace {

// Capability sizes after the current format.
const SIZE cap_sizes[] = {{640, 480}, {320, 240}, {160, 120}, {1280, 720}};
// Number of listed capabilities. With the current format at index 0, type_count is CAP_COUNT + 1,
// here 5.
constexpr int CAP_COUNT = sizeof(cap_sizes) / sizeof(cap_sizes[0]);
// Fewest buffers asked of the allocator. A receiver that wants more gets its own count.
constexpr long BUFFERS = 3;

// A null wanted type matches every type, and a GUID_NULL field in it matches any value. A type
// that sets only the video major type therefore matches all five of the pin's types.
bool type_matches(const AM_MEDIA_TYPE *wanted, const AM_MEDIA_TYPE *offered) {
    if (!wanted) return true;
    auto fits = [](const GUID &want, const GUID &have) {
        return IsEqualGUID(want, GUID_NULL) || IsEqualGUID(want, have);
    };
    return fits(wanted->majortype, offered->majortype) && fits(wanted->subtype, offered->subtype) &&
           fits(wanted->formattype, offered->formattype);
}

// A type with all three GUIDs set (and a format block, checked by the caller) makes Connect try
// that type alone instead of walking the list.
bool type_complete(const AM_MEDIA_TYPE *type) {
    return type && !IsEqualGUID(type->majortype, GUID_NULL) &&
           !IsEqualGUID(type->subtype, GUID_NULL) && !IsEqualGUID(type->formattype, GUID_NULL);
}

// Walks the pin's type_at list from position. Its reference on the pin, which counts on the
// filter, keeps the pin alive as long as the enumerator.
class VcEnumTypes final : public VcSingleInterface<IEnumMediaTypes, IID_IEnumMediaTypes> {
  public:
    VcEnumTypes(VcPin *pin, ULONG position) : pin(pin), position(position) { pin->AddRef(); }
    ~VcEnumTypes() override { pin->Release(); }
    // Each type returned is a fresh allocation that the caller frees. For example, at position 3 a
    // request for 4 gets indices 3 and 4, sets fetched to 2 and returns S_FALSE.
    HRESULT STDMETHODCALLTYPE Next(ULONG count, AM_MEDIA_TYPE **types, ULONG *fetched) override {
        ULONG got = 0;
        while (got < count && int(position) < pin->type_count()) {
            types[got] = pin->type_at(int(position));
            if (!types[got]) break;
            got++;
            position++;
        }
        if (fetched) *fetched = got;
        return got == count ? S_OK : S_FALSE;
    }
    // The position moves even past the end; Next then returns nothing.
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        position += count;
        return int(position) <= pin->type_count() ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        position = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumMediaTypes **out) override {
        *out = new VcEnumTypes(pin, position);
        return S_OK;
    }

  private:
    VcPin *pin;
    ULONG position;
};

// Step mode's requests and the frames taken for them, shared by the module's cameras: a test
// streams one camera at a time.
struct VcStepEvents {
    // Auto-reset events: each SetEvent releases one wait, and a request set while no thread waits
    // stays signalled until a streaming thread takes it.
    HANDLE asked = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE taken = CreateEventA(nullptr, FALSE, FALSE, nullptr);
};

// Built on the first call, and one pair serves every pin in the module.
VcStepEvents &step_events() {
    static VcStepEvents events;
    return events;
}

} // namespace

// Asks for one frame and waits for a streaming thread to deliver it. It returns 1 if the frame was
// taken within timeout_ms and 0 otherwise, in which case the request may still be served later.
extern "C" int WINAPI vc_step_next(DWORD timeout_ms) {
    VcStepEvents &events = step_events();
    SetEvent(events.asked);
    return WaitForSingleObject(events.taken, timeout_ms) == WAIT_OBJECT_0;
}

// Manual-reset, so once set every wait in stream sees it until run resets it.
VcPin::VcPin(VcFilter *filter) : filter(filter) {
    stop_event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

// The thread is joined first, so it no longer reads the format or waits on stop_event when they
// go.
VcPin::~VcPin() {
    thread_end();
    vc_type_free(format);
    CloseHandle(stop_event);
}

// The first size and rate come from the filter. The format stays until SetFormat replaces it.
void VcPin::format_init() {
    format = vc_type_make(filter->first_width, filter->first_height, filter->fps);
}

// Each interface returned adds a reference, and the reference counts on the filter.
HRESULT STDMETHODCALLTYPE VcPin::QueryInterface(REFIID iid, void **out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPin))
        *out = static_cast<IPin *>(this);
    else if (IsEqualIID(iid, IID_IAMStreamConfig))
        *out = static_cast<IAMStreamConfig *>(this);
    else if (IsEqualIID(iid, IID_IKsPropertySet))
        *out = static_cast<IKsPropertySet *>(this);
    else if (IsEqualIID(iid, IID_ISpecifyPropertyPages))
        *out = static_cast<ISpecifyPropertyPages *>(this);
    else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

// The pin has no count of its own: it lives exactly as long as its filter.
ULONG STDMETHODCALLTYPE VcPin::AddRef() {
    return filter->AddRef();
}

ULONG STDMETHODCALLTYPE VcPin::Release() {
    return filter->Release();
}

int VcPin::type_count() {
    return 1 + CAP_COUNT;
}

// Index 0 is a copy of the current format, and indices 1 to CAP_COUNT are the capability sizes at
// the filter's rate (index 2 is 320x240). The caller frees the type with vc_type_free. The result
// is null when the index is out of range or memory runs out.
AM_MEDIA_TYPE *VcPin::type_at(int index) {
    if (index == 0) {
        auto *type = static_cast<AM_MEDIA_TYPE *>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
        if (type && FAILED(vc_type_copy(type, format))) {
            CoTaskMemFree(type);
            type = nullptr;
        }
        return type;
    }
    if (index < 1 || index > CAP_COUNT) return nullptr;
    return vc_type_make(cap_sizes[index - 1].cx, cap_sizes[index - 1].cy, filter->fps);
}

// Runs after the receiver has accepted the type. It takes the receiver's IMemInputPin and uses the
// receiver's allocator, or else a standard memory allocator. It sizes the buffers for one frame
// and tells the receiver which allocator was chosen. On failure it drops both and leaves the peer
// to the caller.
HRESULT VcPin::allocator_decide(IPin *receiver) {
    if (FAILED(receiver->QueryInterface(IID_IMemInputPin, reinterpret_cast<void **>(&peer_input))))
        return VFW_E_NO_TRANSPORT;
    ALLOCATOR_PROPERTIES wanted = {}, actual;
    peer_input->GetAllocatorRequirements(&wanted);
    if (FAILED(peer_input->GetAllocator(&allocator)) &&
        FAILED(CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IMemAllocator, reinterpret_cast<void **>(&allocator))))
        allocator = nullptr;
    HRESULT result = VFW_E_NO_ALLOCATOR;
    if (allocator) {
        int width, height;
        vc_type_size(&connected_type, &width, &height);
        ALLOCATOR_PROPERTIES props = {};
        // A receiver asking for 1 buffer gets 3, and one asking for 5 gets 5.
        props.cBuffers = wanted.cBuffers > BUFFERS ? wanted.cBuffers : BUFFERS;
        // One frame per buffer: 640x480 gives a stride of 1920 and 921600 bytes.
        props.cbBuffer = vc_stride(width) * height;
        props.cbAlign = wanted.cbAlign > 0 ? wanted.cbAlign : 1;
        props.cbPrefix = wanted.cbPrefix;
        result = allocator->SetProperties(&props, &actual);
        // The allocator may settle on smaller buffers, and a frame would not fit in them.
        if (SUCCEEDED(result) && actual.cbBuffer < props.cbBuffer) result = E_FAIL;
        if (SUCCEEDED(result)) result = peer_input->NotifyAllocator(allocator, FALSE);
    }
    if (FAILED(result)) {
        if (allocator) allocator->Release();
        allocator = nullptr;
        peer_input->Release();
        peer_input = nullptr;
    }
    return result;
}

// The type and peer are stored before ReceiveConnection, so ConnectedTo and ConnectionMediaType
// already answer while the receiver handles the connection. Every failure undoes both.
HRESULT VcPin::try_connect(IPin *receiver, const AM_MEDIA_TYPE *type) {
    int width, height;
    if (!vc_type_size(type, &width, &height)) return VFW_E_TYPE_NOT_ACCEPTED;
    if (FAILED(vc_type_copy(&connected_type, type))) return E_OUTOFMEMORY;
    peer = receiver;
    peer->AddRef();
    HRESULT result = receiver->ReceiveConnection(this, type);
    if (SUCCEEDED(result)) {
        result = allocator_decide(receiver);
        // The receiver had accepted the connection, so it is disconnected too, leaving neither
        // side connected.
        if (FAILED(result)) receiver->Disconnect();
    }
    if (FAILED(result)) {
        peer->Release();
        peer = nullptr;
        vc_type_clear(&connected_type);
    }
    return result;
}

// Runs under the filter lock. A complete type with a format block is tried as given. A partial or
// null type is matched against the pin's types in order, and the first that connects wins.
HRESULT STDMETHODCALLTYPE VcPin::Connect(IPin *receiver, const AM_MEDIA_TYPE *type) {
    if (!receiver) return E_POINTER;
    EnterCriticalSection(&filter->lock);
    HRESULT result = VFW_E_NO_ACCEPTABLE_TYPES;
    if (peer) {
        result = VFW_E_ALREADY_CONNECTED;
    } else if (type_complete(type) && type->pbFormat) {
        result = try_connect(receiver, type);
    } else {
        for (int i = 0; i < type_count() && result != S_OK; i++) {
            AM_MEDIA_TYPE *offered = type_at(i);
            if (offered && type_matches(type, offered) && SUCCEEDED(try_connect(receiver, offered)))
                result = S_OK;
            // try_connect kept its own copy, so each offered type is freed on every pass.
            vc_type_free(offered);
        }
    }
    LeaveCriticalSection(&filter->lock);
    return result;
}

HRESULT STDMETHODCALLTYPE VcPin::ReceiveConnection(IPin *connector, const AM_MEDIA_TYPE *type) {
    return E_UNEXPECTED; // an output pin
}

// Refused while a connected filter is not stopped, and S_FALSE when nothing is connected.
// Otherwise it releases the allocator, the receiver's input and the peer, then clears the type.
HRESULT STDMETHODCALLTYPE VcPin::Disconnect() {
    EnterCriticalSection(&filter->lock);
    HRESULT result = S_FALSE;
    if (peer && !filter->stopped()) {
        result = VFW_E_NOT_STOPPED;
    } else if (peer) {
        if (allocator) allocator->Release();
        allocator = nullptr;
        if (peer_input) peer_input->Release();
        peer_input = nullptr;
        peer->Release();
        peer = nullptr;
        vc_type_clear(&connected_type);
        result = S_OK;
    }
    LeaveCriticalSection(&filter->lock);
    return result;
}

HRESULT STDMETHODCALLTYPE VcPin::ConnectedTo(IPin **pin) {
    if (!pin) return E_POINTER;
    EnterCriticalSection(&filter->lock);
    *pin = peer;
    if (peer) peer->AddRef();
    LeaveCriticalSection(&filter->lock);
    return *pin ? S_OK : VFW_E_NOT_CONNECTED;
}

// The copy owns its own format block. When the pin is not connected the caller's structure is
// zeroed.
HRESULT STDMETHODCALLTYPE VcPin::ConnectionMediaType(AM_MEDIA_TYPE *type) {
    EnterCriticalSection(&filter->lock);
    HRESULT result = peer ? vc_type_copy(type, &connected_type) : VFW_E_NOT_CONNECTED;
    LeaveCriticalSection(&filter->lock);
    if (result == VFW_E_NOT_CONNECTED) memset(type, 0, sizeof *type);
    return result;
}

// The caller gets a reference on the filter along with its pointer.
HRESULT STDMETHODCALLTYPE VcPin::QueryPinInfo(PIN_INFO *info) {
    info->pFilter = filter;
    filter->AddRef();
    info->dir = PINDIR_OUTPUT;
    lstrcpyW(info->achName, L"Capture");
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VcPin::QueryDirection(PIN_DIRECTION *direction) {
    *direction = PINDIR_OUTPUT;
    return S_OK;
}

// The caller frees the id with CoTaskMemFree.
HRESULT STDMETHODCALLTYPE VcPin::QueryId(LPWSTR *id) {
    *id = static_cast<LPWSTR>(CoTaskMemAlloc(sizeof L"Capture"));
    if (!*id) return E_OUTOFMEMORY;
    lstrcpyW(*id, L"Capture");
    return S_OK;
}

// Accepts any uncompressed RGB24 size that vc_type_size allows, not only the listed ones.
HRESULT STDMETHODCALLTYPE VcPin::QueryAccept(const AM_MEDIA_TYPE *type) {
    int width, height;
    return vc_type_size(type, &width, &height) ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE VcPin::EnumMediaTypes(IEnumMediaTypes **types) {
    if (!types) return E_POINTER;
    *types = new VcEnumTypes(this, 0);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VcPin::QueryInternalConnections(IPin **pins, ULONG *count) {
    return E_NOTIMPL;
}

// EndOfStream, BeginFlush and EndFlush are input-pin calls, which this output pin refuses.
HRESULT STDMETHODCALLTYPE VcPin::EndOfStream() {
    return E_UNEXPECTED;
}

HRESULT STDMETHODCALLTYPE VcPin::BeginFlush() {
    return E_UNEXPECTED;
}

HRESULT STDMETHODCALLTYPE VcPin::EndFlush() {
    return E_UNEXPECTED;
}

HRESULT STDMETHODCALLTYPE VcPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop,
                                            double rate) {
    return S_OK;
}

// Validates the type and replaces the stored format, but only while the pin is unconnected or the
// filter is stopped. A connected pin is then reconnected through the graph with the new type after
// the lock is left.
HRESULT STDMETHODCALLTYPE VcPin::SetFormat(AM_MEDIA_TYPE *type) {
    int width, height;
    if (!type || !vc_type_size(type, &width, &height)) return VFW_E_INVALIDMEDIATYPE;
    EnterCriticalSection(&filter->lock);
    if (peer && !filter->stopped()) {
        LeaveCriticalSection(&filter->lock);
        return VFW_E_NOT_STOPPED;
    }
    // The copy is made before the old format is freed, so a failed copy leaves the old format in
    // place.
    AM_MEDIA_TYPE *copy = static_cast<AM_MEDIA_TYPE *>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    HRESULT result = copy ? vc_type_copy(copy, type) : E_OUTOFMEMORY;
    if (SUCCEEDED(result)) {
        vc_type_free(format);
        format = copy;
    } else {
        CoTaskMemFree(copy);
    }
    // Its own reference keeps the receiver valid after the lock is left and across both
    // disconnects.
    IPin *receiver = peer;
    if (receiver) receiver->AddRef();
    LeaveCriticalSection(&filter->lock);
    // A connected pin moves to the new format by connecting again with it.
    if (SUCCEEDED(result) && receiver && filter->graph) {
        filter->graph->Disconnect(receiver);
        // This reaches VcPin::Disconnect, which succeeds here because a connected pin only gets
        // this far with the filter stopped.
        filter->graph->Disconnect(this);
        result = filter->graph->ConnectDirect(this, receiver, type);
    }
    if (receiver) receiver->Release();
    return result;
}

// Hands back a copy of the current format that the caller frees, and E_OUTOFMEMORY when the copy
// cannot be made.
HRESULT STDMETHODCALLTYPE VcPin::GetFormat(AM_MEDIA_TYPE **type) {
    if (!type) return E_POINTER;
    EnterCriticalSection(&filter->lock);
    *type = type_at(0);
    LeaveCriticalSection(&filter->lock);
    return *type ? S_OK : E_OUTOFMEMORY;
}

// The count leaves out the current format: capability i is type_at(i + 1).
HRESULT STDMETHODCALLTYPE VcPin::GetNumberOfCapabilities(int *count, int *size) {
    *count = CAP_COUNT;
    *size = sizeof(VIDEO_STREAM_CONFIG_CAPS);
    return S_OK;
}

// caps must point to a buffer of the size reported by GetNumberOfCapabilities. Each capability has
// a fixed input size but allows any output size from VC_SIZE_MIN to VC_SIZE_MAX in steps of 1.
HRESULT STDMETHODCALLTYPE VcPin::GetStreamCaps(int index, AM_MEDIA_TYPE **type, BYTE *caps) {
    if (index < 0 || index >= CAP_COUNT) return S_FALSE;
    *type = type_at(index + 1);
    if (!*type) return E_OUTOFMEMORY;
    auto *config = reinterpret_cast<VIDEO_STREAM_CONFIG_CAPS *>(caps);
    memset(config, 0, sizeof *config);
    config->guid = FORMAT_VideoInfo;
    config->VideoStandard = 0;
    config->InputSize = cap_sizes[index];
    config->MinCroppingSize = config->MaxCroppingSize = cap_sizes[index];
    config->CropGranularityX = config->CropGranularityY = 1;
    config->MinOutputSize = {VC_SIZE_MIN, VC_SIZE_MIN};
    config->MaxOutputSize = {VC_SIZE_MAX, VC_SIZE_MAX};
    config->OutputGranularityX = config->OutputGranularityY = 1;
    config->MinFrameInterval = 10000; // 1000 frames a second
    // 10000000 units of 100 ns is one frame a second.
    config->MaxFrameInterval = 10000000;
    // Bits in one frame, for example 1920 * 480 * 8 = 7372800 at 640x480, which is the rate at one
    // frame a second.
    LONG bits = vc_stride(cap_sizes[index].cx) * cap_sizes[index].cy * 8;
    config->MinBitsPerSecond = bits;
    config->MaxBitsPerSecond = bits * 1000 > 0 ? bits * 1000 : INT_MAX;
    return S_OK;
}

// No property can be written.
HRESULT STDMETHODCALLTYPE VcPin::Set(REFGUID set, DWORD id, void *instance, DWORD instance_size,
                                     void *data, DWORD size) {
    return E_PROP_ID_UNSUPPORTED;
}

// Only the pin category is answered. A null data pointer asks for the size alone, and the answer
// is the capture category.
HRESULT STDMETHODCALLTYPE VcPin::Get(REFGUID set, DWORD id, void *instance, DWORD instance_size,
                                     void *data, DWORD size, DWORD *returned) {
    if (!IsEqualGUID(set, AMPROPSETID_Pin)) return E_PROP_SET_UNSUPPORTED;
    if (id != AMPROPERTY_PIN_CATEGORY) return E_PROP_ID_UNSUPPORTED;
    if (!data) {
        if (returned) *returned = sizeof(GUID);
        return S_OK;
    }
    if (size < sizeof(GUID)) return E_UNEXPECTED;
    *static_cast<GUID *>(data) = PIN_CATEGORY_CAPTURE;
    if (returned) *returned = sizeof(GUID);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VcPin::QuerySupported(REFGUID set, DWORD id, DWORD *support) {
    if (!IsEqualGUID(set, AMPROPSETID_Pin)) return E_PROP_SET_UNSUPPORTED;
    if (id != AMPROPERTY_PIN_CATEGORY) return E_PROP_ID_UNSUPPORTED;
    if (support) *support = KSPROPERTY_SUPPORT_GET;
    return S_OK;
}

// Lists the one property page, and the caller frees pElems.
HRESULT STDMETHODCALLTYPE VcPin::GetPages(CAUUID *pages) {
    pages->pElems = static_cast<GUID *>(CoTaskMemAlloc(sizeof(GUID)));
    if (!pages->pElems) return E_OUTOFMEMORY;
    pages->cElems = 1;
    pages->pElems[0] = CLSID_StelvoVirtualCamPage;
    return S_OK;
}

// Commits the allocator so GetBuffer can hand out samples. An unconnected pin succeeds without
// doing anything.
HRESULT VcPin::active() {
    if (!allocator) return S_OK; // an unconnected pin has nothing to stream
    return allocator->Commit();
}

// Signals the stop, decommits the allocator and joins the thread, which ends before this returns.
void VcPin::inactive() {
    // Decommitting first frees a thread waiting for a buffer.
    SetEvent(stop_event);
    if (allocator) allocator->Decommit();
    thread_end();
}

// Joins any thread a pause told to end, clears the stop signal and starts a new streaming thread.
HRESULT VcPin::run() {
    if (!allocator) return S_OK;
    thread_end(); // a thread told to end by a pause
    ResetEvent(stop_event);
    thread = CreateThread(nullptr, 0, thread_main, this, 0, nullptr);
    return thread ? S_OK : E_FAIL;
}

// The thread handle is kept, and run, inactive or the destructor joins it through thread_end.
void VcPin::pause() {
    // Not waited for: the thread may be inside a paused renderer's Receive, which returns
    // only once the graph stops or runs again.
    SetEvent(stop_event);
}

// Signals the stop and waits without a time limit. Without a thread it does nothing.
void VcPin::thread_end() {
    if (!thread) return;
    SetEvent(stop_event);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    thread = nullptr;
}

DWORD WINAPI VcPin::thread_main(void *pin) {
    static_cast<VcPin *>(pin)->stream();
    return 0;
}

// Runs on the streaming thread until a stop, a failed GetBuffer, a short buffer or an S_FALSE from
// the receiver. It reads the connected size once per run.
void VcPin::stream() {
    int width, height;
    vc_type_size(&connected_type, &width, &height);
    LONG size = vc_stride(width) * height;
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    // Period in 100 ns units: 30 fps gives 333333. At 0 fps frames go out as fast as the receiver
    // takes them, all stamped 0.
    REFERENCE_TIME period = filter->fps > 0 ? 10000000 / filter->fps : 0;
    // Step mode is read once per run.
    bool stepping = filter->step;
    HANDLE step_waits[] = {stop_event, step_events().asked};
    bool asked = false; // stepping: a request taken and not served yet
    // Frame numbers go on across runs, so a counter never goes back.
    for (unsigned long n = 0;; n++) {
        // The n-th frame of this run is due n periods after the start, or stepping, at the
        // next request; a stop ends the wait.
        if (stepping && !asked) {
            // Ends on the stop signal or a failed wait; only the request event lets a frame
            // through.
            if (WaitForMultipleObjects(2, step_waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) break;
            asked = true;
        } else if (!stepping && period > 0) {
            QueryPerformanceCounter(&now);
            // The due time is in counter ticks. With a 10000000 Hz counter at 30 fps, frame 3 is
            // due 1000000 ticks after the start. Multiplying before dividing keeps the rounding
            // from building up.
            LONGLONG due = start.QuadPart + LONGLONG(n) * frequency.QuadPart / filter->fps;
            // The wait is in whole milliseconds, rounded down. A frame already late goes out at
            // once, with no frames skipped to catch up.
            DWORD wait =
                now.QuadPart < due ? DWORD((due - now.QuadPart) * 1000 / frequency.QuadPart) : 0;
            if (WaitForSingleObject(stop_event, wait) == WAIT_OBJECT_0) break;
        } else if (WaitForSingleObject(stop_event, 0) == WAIT_OBJECT_0) {
            break;
        }
        IMediaSample *sample = nullptr;
        // Blocks until a buffer is free and fails once inactive decommits the allocator.
        if (FAILED(allocator->GetBuffer(&sample, nullptr, nullptr, 0))) break;
        BYTE *data = nullptr;
        if (FAILED(sample->GetPointer(&data)) || sample->GetSize() < size) {
            sample->Release();
            break;
        }
        // frame_next is a member, so k keeps rising across runs and picks both the picture and the
        // timestamps.
        unsigned long k = frame_next++;
        vc_source_fill(filter->source, data, width, height, k);
        // Times come from k, not the clock: at 30 fps frame 60 spans 19999980 to 20333313.
        REFERENCE_TIME begin = REFERENCE_TIME(k) * period, end = begin + period;
        sample->SetTime(&begin, &end);
        sample->SetSyncPoint(TRUE);
        sample->SetActualDataLength(size);
        HRESULT result = peer_input->Receive(sample);
        sample->Release();
        if (result == S_FALSE) break; // the downstream filter wants no more
        if (FAILED(result)) {
            // A refused frame is lost and the next may pass: the graph stops the filters
            // downstream first, so a stop may refuse one.
            InterlockedIncrement(&frames_dropped);
            // Stepping, the request is served by the same frame.
            if (stepping) frame_next = k;
            // Without a timed wait before the next frame, the short sleep keeps repeated refusals
            // from spinning the thread.
            if (period == 0 || stepping) Sleep(1);
            continue;
        }
        InterlockedIncrement(&frames_delivered);
        if (stepping) {
            asked = false;
            SetEvent(step_events().taken);
        }
    }
    // A request this run could not serve waits for the next one.
    if (asked) SetEvent(step_events().asked);
}
