// The virtual camera filter: graph states, its one pin, and the device's picture, camera,
// video-control and analog-standard properties.
#include <cstring>

#include "tools/virtualcam/vc_filter.h"

namespace {

// Indexed by property id through VcControls::find. Each row holds supported, min, max, step,
// default, caps, then the starting value and flags. Every new filter copies the rows, so each
// filter changes only its own settings.
const VcProperty video_properties[10] = {
    {true, 0, 255, 1, 128, VY_PROPERTY_AUTO | VY_PROPERTY_MANUAL, 128, VY_PROPERTY_MANUAL},
    {true, 0, 255, 10, 120, VY_PROPERTY_MANUAL, 120, VY_PROPERTY_MANUAL},
    {true, -10, 10, 1, 0, VY_PROPERTY_AUTO | VY_PROPERTY_MANUAL, 0, VY_PROPERTY_MANUAL},
    {true, 0, 255, 1, 128, VY_PROPERTY_AUTO | VY_PROPERTY_MANUAL, 128, VY_PROPERTY_MANUAL},
    {true, 0, 255, 1, 0, VY_PROPERTY_MANUAL, 0, VY_PROPERTY_MANUAL},
    {false, 0, 0, 0, 0, 0, 0, 0}, // gamma: none, so its range cannot be read
    {true, 0, 1, 1, 1, VY_PROPERTY_MANUAL, 1, VY_PROPERTY_MANUAL},
    {true, 2800, 6500, 100, 4600, VY_PROPERTY_AUTO | VY_PROPERTY_MANUAL, 4600, VY_PROPERTY_AUTO},
    {true, 0, 1, 1, 0, VY_PROPERTY_MANUAL, 0, VY_PROPERTY_MANUAL},
    {true, 50, 50, 0, 50, VY_PROPERTY_MANUAL, 50, VY_PROPERTY_MANUAL}, // fixed gain, no step
};

// Same row layout for the camera control. The unsupported row makes that id answer
// E_PROP_ID_UNSUPPORTED.
const VcProperty camera_properties[7] = {
    {true, -180, 180, 1, 0, VY_PROPERTY_MANUAL, 0, VY_PROPERTY_MANUAL},
    {true, -90, 90, 1, 0, VY_PROPERTY_MANUAL, 0, VY_PROPERTY_MANUAL},
    {false, 0, 0, 0, 0, 0, 0, 0}, // roll
    {true, 10, 100, 10, 10, VY_PROPERTY_MANUAL, 10, VY_PROPERTY_MANUAL},
    {true, -13, 0, 1, -6, VY_PROPERTY_AUTO | VY_PROPERTY_MANUAL, -6, VY_PROPERTY_AUTO},
    {true, 0, 10, 1, 5, VY_PROPERTY_MANUAL, 5, VY_PROPERTY_MANUAL},
    {true, 0, 255, 5, 0, VY_PROPERTY_AUTO | VY_PROPERTY_MANUAL, 0, VY_PROPERTY_AUTO},
};

// Every analog standard bit, PAL G among them.
constexpr LONG TV_FORMATS = 0x1FFFF7;

// Enumerates the filter's single pin. position is 0 before the pin and 1 or more once past it.
class VcEnumPins final : public VcSingleInterface<IEnumPins, IID_IEnumPins> {
  public:
    // Holds a filter reference until its destructor, so the filter and its pin member outlive the
    // enumerator. The pin gets no separate reference because its references are the filter's.
    VcEnumPins(IBaseFilter *filter, IPin *pin, ULONG position)
        : filter(filter), pin(pin), position(position) {
        filter->AddRef();
    }
    ~VcEnumPins() override { filter->Release(); }
    // Hands out the pin at most once, from position 0. A count of 0 returns S_OK with nothing; a
    // count of 3 at position 0 fills one pin and returns S_FALSE; later calls fetch 0.
    HRESULT STDMETHODCALLTYPE Next(ULONG count, IPin **pins, ULONG *fetched) override {
        ULONG got = 0;
        if (count > 0 && position == 0) {
            pins[0] = pin;
            pin->AddRef();
            position = got = 1;
        }
        if (fetched) *fetched = got;
        return got == count ? S_OK : S_FALSE;
    }
    // Skip(1) from 0 reaches 1 and returns S_OK. Skip(2) leaves position 2 and returns S_FALSE,
    // and Next then finds nothing until Reset.
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        position += count;
        return position <= 1 ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        position = 0;
        return S_OK;
    }
    // The copy starts at this enumerator's current position and takes its own filter reference in
    // its constructor.
    HRESULT STDMETHODCALLTYPE Clone(IEnumPins **out) override {
        *out = new VcEnumPins(filter, pin, position);
        return S_OK;
    }

  private:
    IBaseFilter *filter;
    IPin *pin;
    ULONG position;
};

} // namespace

// Forwards to the filter, so any interface asked of a control is the filter's answer, including
// IUnknown.
template <typename Interface>
HRESULT STDMETHODCALLTYPE VcControls<Interface>::QueryInterface(REFIID iid, void **out) {
    return owner->QueryInterface(iid, out);
}

template <typename Interface>
ULONG STDMETHODCALLTYPE VcControls<Interface>::AddRef() {
    return owner->AddRef();
}

// The controls keep no count of their own. The last Release through either one deletes the whole
// filter, the controls with it.
template <typename Interface>
ULONG STDMETHODCALLTYPE VcControls<Interface>::Release() {
    return owner->Release();
}

template <typename Interface>
VcProperty *VcControls<Interface>::find(LONG property) {
    // The bounds test comes before indexing, so negative or too-large ids never read outside the
    // table.
    if (property < 0 || property >= count || !table[property].supported) return nullptr;
    return &table[property];
}

template <typename Interface>
HRESULT STDMETHODCALLTYPE VcControls<Interface>::GetRange(LONG property, LONG *min, LONG *max,
                                                          LONG *step, LONG *default_value,
                                                          LONG *caps) {
    // Reads without the lock because Set writes only value and flags, so the range fields never
    // change after construction.
    VcProperty *found = find(property);
    if (!found) return E_PROP_ID_UNSUPPORTED;
    *min = found->min;
    *max = found->max;
    *step = found->step;
    *default_value = found->default_value;
    *caps = found->caps;
    return S_OK;
}

template <typename Interface>
HRESULT STDMETHODCALLTYPE VcControls<Interface>::Set(LONG property, LONG value, LONG flags) {
    VcProperty *found = find(property);
    if (!found) return E_PROP_ID_UNSUPPORTED;
    // flags must be exactly AUTO or MANUAL, not both, and allowed by caps. A row whose caps is
    // MANUAL alone rejects AUTO, and 256 on a 0..255 row is rejected too, both with E_INVALIDARG.
    bool flags_valid =
        (flags == VY_PROPERTY_AUTO || flags == VY_PROPERTY_MANUAL) && (found->caps & flags);
    if (!flags_valid || value < found->min || value > found->max) return E_INVALIDARG;
    // Value and flags are written under the same lock that Get reads under, so Get never sees one
    // without the other.
    EnterCriticalSection(&owner->lock);
    found->value = value;
    found->flags = flags;
    LeaveCriticalSection(&owner->lock);
    return S_OK;
}

template <typename Interface>
HRESULT STDMETHODCALLTYPE VcControls<Interface>::Get(LONG property, LONG *value, LONG *flags) {
    VcProperty *found = find(property);
    if (!found) return E_PROP_ID_UNSUPPORTED;
    EnterCriticalSection(&owner->lock);
    *value = found->value;
    *flags = found->flags;
    LeaveCriticalSection(&owner->lock);
    return S_OK;
}

// video_amp and camera get pointers to the tables before the body fills them; they read through
// the pointers only on later calls.
VcFilter::VcFilter() : video_amp(this, video_table, 10), camera(this, camera_table, 7), pin(this) {
    InitializeCriticalSection(&lock);
    memcpy(video_table, video_properties, sizeof video_table);
    memcpy(camera_table, camera_properties, sizeof camera_table);
    // The settings come from the environment of the moment the filter is made.
    vc_source_read(&source, &fps, &step, &first_width, &first_height);
    // Runs after vc_source_read because the first format is built from the settings just read.
    pin.format_init();
    // Paired with vc_module_lock(false) at the end of the destructor.
    vc_module_lock(true);
}

VcFilter::~VcFilter() {
    // Stop ends streaming through pin.inactive before the pin is disconnected.
    Stop();
    pin.Disconnect(); // while the lock it takes still exists
    DeleteCriticalSection(&lock);
    vc_module_lock(false);
}

// refs starts at 1. A successful QueryInterface raises it to 2 and Release brings it back to 1,
// the caller's reference. If QueryInterface fails, Release drops it to 0 and deletes the filter.
HRESULT vc_filter_create(const IID &iid, void **out) {
    auto *filter = new VcFilter;
    HRESULT result = filter->QueryInterface(iid, out);
    filter->Release();
    return result;
}

HRESULT STDMETHODCALLTYPE VcFilter::QueryInterface(REFIID iid, void **out) {
    if (!out) return E_POINTER;
    // The four base interfaces share the IBaseFilter pointer. The two controls are separate
    // members whose QueryInterface forwards back here.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPersist) ||
        IsEqualIID(iid, IID_IMediaFilter) || IsEqualIID(iid, IID_IBaseFilter))
        *out = static_cast<IBaseFilter *>(this);
    else if (IsEqualIID(iid, IID_IAMVideoProcAmp))
        *out = static_cast<IAMVideoProcAmp *>(&video_amp);
    else if (IsEqualIID(iid, IID_IAMCameraControl))
        *out = static_cast<IAMCameraControl *>(&camera);
    else if (IsEqualIID(iid, IID_IAMVideoControl))
        *out = static_cast<IAMVideoControl *>(this);
    else if (IsEqualIID(iid, IID_IAMAnalogVideoDecoder))
        *out = static_cast<IAMAnalogVideoDecoder *>(this);
    else if (IsEqualIID(iid, IID_IAMDroppedFrames))
        *out = static_cast<IAMDroppedFrames *>(this);
    else if (IsEqualIID(iid, IID_ISpecifyPropertyPages))
        *out = static_cast<ISpecifyPropertyPages *>(this);
    else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // One count covers every interface handed out, the inner controls included.
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE VcFilter::AddRef() {
    return InterlockedIncrement(&refs);
}

ULONG STDMETHODCALLTYPE VcFilter::Release() {
    LONG left = InterlockedDecrement(&refs);
    // left is a local copy, so returning it after delete touches no freed memory.
    if (!left) delete this;
    return left;
}

HRESULT STDMETHODCALLTYPE VcFilter::GetClassID(CLSID *clsid) {
    *clsid = CLSID_StelvoVirtualCam;
    return S_OK;
}

// Succeeds from any state, and always runs pin.inactive.
HRESULT STDMETHODCALLTYPE VcFilter::Stop() {
    EnterCriticalSection(&lock);
    pin.inactive();
    state = State_Stopped;
    LeaveCriticalSection(&lock);
    return S_OK;
}

// Takes the lock so the answer matches the state set by Stop, Pause or Run.
bool VcFilter::stopped() {
    EnterCriticalSection(&lock);
    bool result = state == State_Stopped;
    LeaveCriticalSection(&lock);
    return result;
}

HRESULT STDMETHODCALLTYPE VcFilter::Pause() {
    EnterCriticalSection(&lock);
    HRESULT result = S_OK;
    // From Stopped the pin commits first, and a failure there keeps the old state and returns that
    // error. From Running the streaming thread is told to end. From Paused only the reply is
    // given.
    if (state == State_Stopped) result = pin.active();
    if (state == State_Running) pin.pause();
    if (SUCCEEDED(result)) state = State_Paused;
    LeaveCriticalSection(&lock);
    // A live source has nothing to show while paused.
    return FAILED(result) ? result : VFW_S_CANT_CUE;
}

// The start time is ignored. From Stopped the pin is activated and then run; from Paused it is
// only run; when already Running nothing happens and S_OK returns.
HRESULT STDMETHODCALLTYPE VcFilter::Run(REFERENCE_TIME start) {
    EnterCriticalSection(&lock);
    HRESULT result = S_OK;
    if (state == State_Stopped) result = pin.active();
    if (SUCCEEDED(result) && state != State_Running) result = pin.run();
    if (SUCCEEDED(result)) state = State_Running;
    LeaveCriticalSection(&lock);
    return result;
}

// The timeout is ignored because state changes finish before Stop, Pause and Run return. Paused
// answers VFW_S_CANT_CUE, as Pause does.
HRESULT STDMETHODCALLTYPE VcFilter::GetState(DWORD timeout, FILTER_STATE *out) {
    EnterCriticalSection(&lock);
    *out = state;
    LeaveCriticalSection(&lock);
    return *out == State_Paused ? VFW_S_CANT_CUE : S_OK;
}

HRESULT STDMETHODCALLTYPE VcFilter::SetSyncSource(IReferenceClock *clock) {
    // The camera paces itself; it needs no clock.
    return S_OK;
}

// No clock is ever stored, so this always hands back null.
HRESULT STDMETHODCALLTYPE VcFilter::GetSyncSource(IReferenceClock **clock) {
    *clock = nullptr;
    return S_OK;
}

// Each call makes a new enumerator positioned before the pin.
HRESULT STDMETHODCALLTYPE VcFilter::EnumPins(IEnumPins **pins) {
    if (!pins) return E_POINTER;
    *pins = new VcEnumPins(this, &pin, 0);
    return S_OK;
}

// Only the id "Capture" matches. AddRef on the pin adds to the filter's count.
HRESULT STDMETHODCALLTYPE VcFilter::FindPin(LPCWSTR id, IPin **out) {
    if (!id || !out) return E_POINTER;
    if (lstrcmpW(id, L"Capture") != 0) {
        *out = nullptr;
        return VFW_E_NOT_FOUND;
    }
    *out = &pin;
    pin.AddRef();
    return S_OK;
}

// The filter does not hold the graph, but the caller gets its own reference, so it is AddRef'd
// here.
HRESULT STDMETHODCALLTYPE VcFilter::QueryFilterInfo(FILTER_INFO *info) {
    lstrcpynW(info->achName, name, MAX_FILTER_NAME);
    info->pGraph = graph;
    if (graph) graph->AddRef();
    return S_OK;
}

// The graph is stored without AddRef. The name is truncated to 127 characters plus a terminator,
// and a null name is stored as empty.
HRESULT STDMETHODCALLTYPE VcFilter::JoinFilterGraph(IFilterGraph *joined, LPCWSTR joined_name) {
    graph = joined;
    lstrcpynW(name, joined_name ? joined_name : L"", 128);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VcFilter::QueryVendorInfo(LPWSTR *info) {
    return E_NOTIMPL;
}

// Only this filter's own pin is accepted, and it offers both flips.
HRESULT STDMETHODCALLTYPE VcFilter::GetCaps(IPin *asked, LONG *flags) {
    if (asked != &pin) return E_INVALIDARG;
    *flags = VY_VIDEO_FLIP_HORIZONTAL | VY_VIDEO_FLIP_VERTICAL;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VcFilter::SetMode(IPin *asked, LONG mode) {
    if (asked != &pin) return E_INVALIDARG;
    // A mode with any bit other than the two flips is rejected before the lock is taken.
    if (mode & ~(VY_VIDEO_FLIP_HORIZONTAL | VY_VIDEO_FLIP_VERTICAL)) return E_INVALIDARG;
    EnterCriticalSection(&lock);
    video_mode = mode;
    LeaveCriticalSection(&lock);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VcFilter::GetMode(IPin *asked, LONG *mode) {
    if (asked != &pin) return E_INVALIDARG;
    EnterCriticalSection(&lock);
    *mode = video_mode;
    LeaveCriticalSection(&lock);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VcFilter::GetCurrentActualFrameRate(IPin *asked, LONGLONG *rate) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE VcFilter::GetMaxAvailableFrameRate(IPin *asked, LONG index, SIZE size,
                                                             LONGLONG *rate) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE VcFilter::GetFrameRateList(IPin *asked, LONG index, SIZE size,
                                                     LONG *count, LONGLONG **rates) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE VcFilter::get_AvailableTVFormats(LONG *standards) {
    *standards = TV_FORMATS;
    return S_OK;
}

// standard & (standard - 1) clears the lowest set bit, so it is nonzero when two or more bits are
// set. 0x3 gives 0x2 and is rejected, while 0x2 gives 0 and passes on to the mask test.
HRESULT STDMETHODCALLTYPE VcFilter::put_TVFormat(LONG standard) {
    // Exactly one standard of those the decoder knows.
    if (!standard || (standard & (standard - 1)) || !(standard & TV_FORMATS)) return E_INVALIDARG;
    EnterCriticalSection(&lock);
    tv_format = standard;
    LeaveCriticalSection(&lock);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VcFilter::get_TVFormat(LONG *standard) {
    EnterCriticalSection(&lock);
    *standard = tv_format;
    LeaveCriticalSection(&lock);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VcFilter::get_HorizontalLocked(LONG *locked) {
    *locked = 1;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VcFilter::put_VCRHorizontalLocking(LONG locking) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE VcFilter::get_VCRHorizontalLocking(LONG *locking) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE VcFilter::get_NumberOfLines(LONG *lines) {
    *lines = 525;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VcFilter::put_OutputEnable(LONG enable) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE VcFilter::get_OutputEnable(LONG *enable) {
    *enable = 1;
    return S_OK;
}

// The pin's counters are read without the filter's lock.
HRESULT STDMETHODCALLTYPE VcFilter::GetNumDropped(LONG *count) {
    *count = pin.dropped();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VcFilter::GetNumNotDropped(LONG *count) {
    *count = pin.delivered();
    return S_OK;
}

// No per-frame drop record is kept: it always reports 0 copied and leaves frames untouched.
HRESULT STDMETHODCALLTYPE VcFilter::GetDroppedInfo(LONG size, LONG *frames, LONG *copied) {
    *copied = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VcFilter::GetAverageFrameSize(LONG *size) {
    return E_NOTIMPL;
}

// The array comes from CoTaskMemAlloc, so the caller frees it with CoTaskMemFree. It lists a
// single page.
HRESULT STDMETHODCALLTYPE VcFilter::GetPages(CAUUID *pages) {
    pages->pElems = static_cast<GUID *>(CoTaskMemAlloc(sizeof(GUID)));
    if (!pages->pElems) return E_OUTOFMEMORY;
    pages->cElems = 1;
    pages->pElems[0] = CLSID_StelvoVirtualCamPage;
    return S_OK;
}
