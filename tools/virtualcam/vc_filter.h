// The virtual camera's filter and its capture output pin.
#pragma once

#include "tools/virtualcam/virtualcam.h"

// Declared ahead so VcPin and VcControls can keep a pointer to their filter, which is defined
// below them.
class VcFilter;

// The capture pin: stream configuration, pin category and its own streaming thread. Its
// references are the filter's.
class VcPin : public IPin,
              public IAMStreamConfig,
              public IKsPropertySet,
              public ISpecifyPropertyPages {
  public:
    // The pin is a member of the filter it is given, so it is built and destroyed with that
    // filter.
    explicit VcPin(VcFilter *filter);
    ~VcPin();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE Connect(IPin *receiver, const AM_MEDIA_TYPE *type) override;
    HRESULT STDMETHODCALLTYPE ReceiveConnection(IPin *connector,
                                                const AM_MEDIA_TYPE *type) override;
    HRESULT STDMETHODCALLTYPE Disconnect() override;
    HRESULT STDMETHODCALLTYPE ConnectedTo(IPin **pin) override;
    HRESULT STDMETHODCALLTYPE ConnectionMediaType(AM_MEDIA_TYPE *type) override;
    HRESULT STDMETHODCALLTYPE QueryPinInfo(PIN_INFO *info) override;
    HRESULT STDMETHODCALLTYPE QueryDirection(PIN_DIRECTION *direction) override;
    HRESULT STDMETHODCALLTYPE QueryId(LPWSTR *id) override;
    HRESULT STDMETHODCALLTYPE QueryAccept(const AM_MEDIA_TYPE *type) override;
    HRESULT STDMETHODCALLTYPE EnumMediaTypes(IEnumMediaTypes **types) override;
    HRESULT STDMETHODCALLTYPE QueryInternalConnections(IPin **pins, ULONG *count) override;
    HRESULT STDMETHODCALLTYPE EndOfStream() override;
    HRESULT STDMETHODCALLTYPE BeginFlush() override;
    HRESULT STDMETHODCALLTYPE EndFlush() override;
    HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop,
                                         double rate) override;

    HRESULT STDMETHODCALLTYPE SetFormat(AM_MEDIA_TYPE *type) override;
    HRESULT STDMETHODCALLTYPE GetFormat(AM_MEDIA_TYPE **type) override;
    HRESULT STDMETHODCALLTYPE GetNumberOfCapabilities(int *count, int *size) override;
    HRESULT STDMETHODCALLTYPE GetStreamCaps(int index, AM_MEDIA_TYPE **type, BYTE *caps) override;

    HRESULT STDMETHODCALLTYPE Set(REFGUID set, DWORD id, void *instance, DWORD instance_size,
                                  void *data, DWORD size) override;
    HRESULT STDMETHODCALLTYPE Get(REFGUID set, DWORD id, void *instance, DWORD instance_size,
                                  void *data, DWORD size, DWORD *returned) override;
    HRESULT STDMETHODCALLTYPE QuerySupported(REFGUID set, DWORD id, DWORD *support) override;

    HRESULT STDMETHODCALLTYPE GetPages(CAUUID *pages) override;

    // Needs the filter's settings read first, which the filter's constructor does before calling
    // it.
    void format_init(); // the first format, from the filter's settings

    // Graph state changes, from the filter.
    HRESULT active(); // stopped to paused: commits the allocator
    void inactive();  // to stopped: ends the thread, decommits
    HRESULT run();    // starts the streaming thread
    void pause();     // tells the streaming thread to end
    // Read by GetNumNotDropped and GetNumDropped without taking the filter's lock.
    LONG delivered() const { return frames_delivered; }
    LONG dropped() const { return frames_dropped; }

    // Types offered: the current format first, then each capability size.
    AM_MEDIA_TYPE *type_at(int index);
    int type_count();

  private:
    HRESULT allocator_decide(IPin *receiver);
    HRESULT try_connect(IPin *receiver, const AM_MEDIA_TYPE *type);
    void thread_end();
    static DWORD WINAPI thread_main(void *pin);
    void stream();

    // Not reference-counted, since the pin lives inside this filter for its whole life.
    VcFilter *filter;
    IPin *peer = nullptr;
    IMemInputPin *peer_input = nullptr;
    IMemAllocator *allocator = nullptr;
    AM_MEDIA_TYPE connected_type = {};
    AM_MEDIA_TYPE *format = nullptr; // the current format, offered first
    HANDLE thread = nullptr;
    HANDLE stop_event;
    volatile LONG frames_delivered = 0;
    volatile LONG frames_dropped = 0;
    unsigned long frame_next = 0; // number of the next frame made
};

// A device property: its range and current value and flags.
struct VcProperty {
    // When false, find rejects the id, so GetRange, Get and Set all answer E_PROP_ID_UNSUPPORTED
    // for it.
    bool supported;
    // Set rejects values outside min..max and flags not in caps. step and default_value are only
    // reported, by GetRange.
    LONG min, max, step, default_value, caps;
    // The only fields changed after construction, written by Set and read by Get under the owner's
    // lock.
    LONG value, flags;
};

// The video amplifier and the camera control have the same calls on different tables; each
// is an inner object of the filter, whose references it shares.
template <typename Interface>
class VcControls : public Interface {
  public:
    // table is the owner's own array of count rows, copied from the constant defaults, so changes
    // stay with that filter.
    VcControls(VcFilter *owner, VcProperty *table, int count)
        : owner(owner), table(table), count(count) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetRange(LONG property, LONG *min, LONG *max, LONG *step,
                                       LONG *default_value, LONG *caps) override;
    HRESULT STDMETHODCALLTYPE Set(LONG property, LONG value, LONG flags) override;
    HRESULT STDMETHODCALLTYPE Get(LONG property, LONG *value, LONG *flags) override;

  private:
    // Returns the row for an id in 0..count-1 that is supported, else null.
    VcProperty *find(LONG property);
    // Not AddRef'd: each control is a member of its owner, and its AddRef and Release forward to
    // the owner.
    VcFilter *owner;
    VcProperty *table;
    int count;
};

class VcFilter final : public IBaseFilter,
                       public IAMVideoControl,
                       public IAMAnalogVideoDecoder,
                       public IAMDroppedFrames,
                       public ISpecifyPropertyPages {
  public:
    // Starts with one reference, the creator's, since refs begins at 1.
    VcFilter();
    ~VcFilter();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetClassID(CLSID *clsid) override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME start) override;
    HRESULT STDMETHODCALLTYPE GetState(DWORD timeout, FILTER_STATE *state) override;
    HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock *clock) override;
    HRESULT STDMETHODCALLTYPE GetSyncSource(IReferenceClock **clock) override;
    HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins **pins) override;
    HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR id, IPin **pin) override;
    HRESULT STDMETHODCALLTYPE QueryFilterInfo(FILTER_INFO *info) override;
    HRESULT STDMETHODCALLTYPE JoinFilterGraph(IFilterGraph *graph, LPCWSTR name) override;
    HRESULT STDMETHODCALLTYPE QueryVendorInfo(LPWSTR *info) override;

    HRESULT STDMETHODCALLTYPE GetCaps(IPin *pin, LONG *flags) override;
    HRESULT STDMETHODCALLTYPE SetMode(IPin *pin, LONG mode) override;
    HRESULT STDMETHODCALLTYPE GetMode(IPin *pin, LONG *mode) override;
    HRESULT STDMETHODCALLTYPE GetCurrentActualFrameRate(IPin *pin, LONGLONG *rate) override;
    HRESULT STDMETHODCALLTYPE GetMaxAvailableFrameRate(IPin *pin, LONG index, SIZE size,
                                                       LONGLONG *rate) override;
    HRESULT STDMETHODCALLTYPE GetFrameRateList(IPin *pin, LONG index, SIZE size, LONG *count,
                                               LONGLONG **rates) override;

    HRESULT STDMETHODCALLTYPE get_AvailableTVFormats(LONG *standards) override;
    HRESULT STDMETHODCALLTYPE put_TVFormat(LONG standard) override;
    HRESULT STDMETHODCALLTYPE get_TVFormat(LONG *standard) override;
    HRESULT STDMETHODCALLTYPE get_HorizontalLocked(LONG *locked) override;
    HRESULT STDMETHODCALLTYPE put_VCRHorizontalLocking(LONG locking) override;
    HRESULT STDMETHODCALLTYPE get_VCRHorizontalLocking(LONG *locking) override;
    HRESULT STDMETHODCALLTYPE get_NumberOfLines(LONG *lines) override;
    HRESULT STDMETHODCALLTYPE put_OutputEnable(LONG enable) override;
    HRESULT STDMETHODCALLTYPE get_OutputEnable(LONG *enable) override;

    HRESULT STDMETHODCALLTYPE GetNumDropped(LONG *count) override;
    HRESULT STDMETHODCALLTYPE GetNumNotDropped(LONG *count) override;
    HRESULT STDMETHODCALLTYPE GetDroppedInfo(LONG size, LONG *frames, LONG *copied) override;
    HRESULT STDMETHODCALLTYPE GetAverageFrameSize(LONG *size) override;

    HRESULT STDMETHODCALLTYPE GetPages(CAUUID *pages) override;

    // Connections change only while stopped: the streaming thread uses them.
    bool stopped();

    // Filled by vc_source_read in the constructor, together with fps and step, and read nowhere
    // else in this filter's code.
    VcSource source;
    int fps;
    bool step; // frames on request only (STELVO_VIRTUALCAM_STEP)
    // The starting picture size, read once at construction before format_init builds the first
    // format.
    int first_width, first_height;
    IFilterGraph *graph = nullptr; // not held: the graph holds the filter
    CRITICAL_SECTION lock;         // the state, the properties and the mode

  private:
    // Changed only by interlocked increment and decrement; the filter deletes itself when the
    // count reaches 0.
    LONG refs = 1;
    // Written only by Stop, Pause and Run, each while holding lock.
    FILTER_STATE state = State_Stopped;
    // Declared before video_amp and camera so the arrays exist when those members are built with
    // pointers to them.
    VcProperty video_table[10];
    VcProperty camera_table[7];
    VcControls<IAMVideoProcAmp> video_amp;
    VcControls<IAMCameraControl> camera;
    // Built after the tables and controls and destroyed before them. The destructor disconnects it
    // while the lock still exists.
    VcPin pin;
    // Same 128 bound that JoinFilterGraph passes to lstrcpynW, so the stored name always ends with
    // a terminator.
    WCHAR name[128] = {};
    // Holds only the two flip bits that SetMode accepts; 0 means no flip.
    LONG video_mode = 0;
    // Returned by get_TVFormat until put_TVFormat stores a single accepted standard.
    LONG tv_format = 0x1;
};
