// Camera and video attributes of the connected device by name: video amplifier, camera
// control, video control flip flags and the analog television standard.
#include "vy/capture/vy_grabber_attr.h"

#include <cstring>

#include "vy/capture/vy_grabber_record.h"

namespace {

// Pairs a public attribute name with an id whose range selects the group and whose offset from the
// group base is the property, flag or nothing that the device call takes.
struct AttrName {
    const char *name;
    int id;
};

// In the order the names are listed: 10 video amplifier properties (id = property), 7
// camera controls (id - 20), two flip flags (id - 40 is the mode flag), the analog format.
const AttrName attr_names[VY_ATTR_COUNT] = {
    {"VideoBrightness", 0},  {"VideoContrast", 1},     {"VideoHue", 2},
    {"VideoSaturation", 3},  {"VideoSharpness", 4},    {"VideoGamma", 5},
    {"VideoColorEnable", 6}, {"VideoWhiteBalance", 7}, {"VideoBacklightCompensation", 8},
    {"VideoGain", 9},        {"CameraPanAngle", 20},   {"CameraTiltAngle", 21},
    {"CameraRollAngle", 22}, {"CameraLensZoom", 23},   {"CameraExposure", 24},
    {"CameraIris", 25},      {"CameraFocus", 26},      {"FlipHorizontal", 41},
    {"FlipVertical", 42},    {"AnalogFormat", 60},
};
// The lengths of the first two runs of attr_names; vy_grabber_attr_names slices the table by them,
// so they must match its order.
constexpr int VIDEO_NAMES = 10, CAMERA_NAMES = 7;

// The analog video standards by table index (PAL G is not among them).
const LONG analog_formats[] = {0x1,     0x2,     0x4,     0x10,    0x20,    0x80,   0x100,
                               0x200,   0x400,   0x800,   0x1000,  0x2000,  0x4000, 0x8000,
                               0x10000, 0x20000, 0x40000, 0x80000, 0x100000};
// 19 standards, so AnalogFormat values are table indices 0 to 18.
constexpr int ANALOG_FORMATS = sizeof(analog_formats) / sizeof(analog_formats[0]);

enum AttrGroup { GROUP_VIDEO, GROUP_CAMERA, GROUP_FLIP, GROUP_ANALOG };

// Splits ids at 20, 40 and 60: CameraFocus (26) is camera property 6, and FlipVertical (42) is
// flip flag 2.
AttrGroup attr_group(int id) {
    if (id < 20) return GROUP_VIDEO;
    if (id < 40) return GROUP_CAMERA;
    if (id < 60) return GROUP_FLIP;
    return GROUP_ANALOG;
}

// Queries the device filter only while the field is null and keeps the reference in the grabber's
// field, so callers get a borrowed pointer and must not release it; a failed query leaves the
// field null and is retried on the next call.
template <typename T>
T *cached_interface(VyGrabber *grabber, T *&field, const IID &iid) {
    if (!field && grabber->device_filter &&
        FAILED(grabber->device_filter->QueryInterface(iid, reinterpret_cast<void **>(&field))))
        field = nullptr;
    return field;
}

// The video amplifier and the camera control have the same property calls.
struct PropertyRange {
    // The five values GetRange reports; caps holds the auto and manual bits the property supports.
    LONG min, max, step, default_value, caps;
};

// T is IAMVideoProcAmp or IAMCameraControl, whose GetRange calls take the same arguments.
template <typename T>
bool property_range(T *control, LONG property, PropertyRange *range) {
    return SUCCEEDED(control->GetRange(property, &range->min, &range->max, &range->step,
                                       &range->default_value, &range->caps));
}

// Reads the range on each call and always sets manual mode: for a range 0..255 with step 1, 50
// percent gives int(127.5) = 127.
template <typename T>
int property_set(T *control, LONG property, float percent) {
    PropertyRange range;
    if (!control || !property_range(control, property, &range)) return 0;
    LONG value = vy_percent_to_range(range.min, range.max, range.step, percent);
    return SUCCEEDED(control->Set(property, value, VY_PROPERTY_MANUAL));
}

// Both the range and the current value must be read; the flags from Get are dropped, so a property
// under automatic control still reports its current value.
template <typename T>
int property_get(T *control, LONG property, float *percent) {
    PropertyRange range;
    LONG value, flags;
    if (!control || !property_range(control, property, &range) ||
        FAILED(control->Get(property, &value, &flags)))
        return 0;
    *percent = vy_range_to_percent(range.min, range.max, value);
    return 1;
}

// Writes the device default; automatic mode is used only when the caller asks for it and the caps
// offer it, otherwise the default is set in manual mode.
template <typename T>
int property_reset(T *control, LONG property, int automatic) {
    PropertyRange range;
    if (!control || !property_range(control, property, &range)) return 0;
    LONG flags =
        automatic && (range.caps & VY_PROPERTY_AUTO) ? VY_PROPERTY_AUTO : VY_PROPERTY_MANUAL;
    return SUCCEEDED(control->Set(property, range.default_value, flags));
}

// The video control's mode of the device's first output pin, changed by change (given the
// mode, returns the new one); with no change only read into *mode.
int flip_mode(VyGrabber *grabber, LONG *mode, LONG (*change)(LONG mode, LONG flag), LONG flag) {
    // Builds on the cached video control, so the caller does not release it; the pin is a fresh
    // reference released below.
    IAMVideoControl *control =
        cached_interface(grabber, grabber->video_control, IID_IAMVideoControl);
    if (!control) return 0;
    IPin *pin = vy_filter_pin(grabber->device_filter, PINDIR_OUTPUT);
    if (!pin) return 0;
    // The change works on the mode just read, so only the one flag bit moves and the others are
    // written back as they were.
    int done = SUCCEEDED(control->GetMode(pin, mode));
    if (done && change) done = SUCCEEDED(control->SetMode(pin, change(*mode, flag)));
    pin->Release();
    return done;
}

// The three helpers share the signature of flip_mode's change pointer: with mode 3 and flag 1,
// clear gives 2, set gives 3 and toggle gives 2.
LONG flag_clear(LONG mode, LONG flag) {
    return mode & ~flag;
}
LONG flag_set(LONG mode, LONG flag) {
    return mode | flag;
}
LONG flag_toggle(LONG mode, LONG flag) {
    return mode ^ flag;
}

// Unlike the other interfaces this one is not cached; each call returns a new reference the caller
// releases, and it relies on connected_id having checked device_filter.
IAMAnalogVideoDecoder *analog_decoder(VyGrabber *grabber) {
    IAMAnalogVideoDecoder *decoder = nullptr;
    if (FAILED(grabber->device_filter->QueryInterface(IID_IAMAnalogVideoDecoder,
                                                      reinterpret_cast<void **>(&decoder))))
        return nullptr;
    return decoder;
}

// Returns -1 with no device connected, so every attribute call fails before any group code touches
// the filter.
int connected_id(VyGrabber *grabber, const char *name) {
    if (!grabber->device_filter) return -1;
    return vy_grabber_attr_id(name);
}

// Only probes: the interface is released at once and just the answer is kept.
bool filter_offers(IBaseFilter *filter, const IID &iid) {
    IUnknown *object = nullptr;
    if (FAILED(filter->QueryInterface(iid, reinterpret_cast<void **>(&object))) || !object)
        return false;
    object->Release();
    return true;
}

} // namespace

// The modulo in each step keeps h below 65536, so h x 31 + byte stays within unsigned range: "ab"
// gives 97, then 97 x 31 + 98 = 3105, and 3105 mod 101 = 75.
int vy_grabber_name_hash(const char *text, int n) {
    unsigned h = 0;
    for (const unsigned char *byte = reinterpret_cast<const unsigned char *>(text); *byte; byte++)
        h = (h * 31 + *byte) % 65536;
    return int(h % unsigned(n));
}

// The slot table is filled on the first call, whatever name it is given; a name that hashes to a
// filled slot still has to match that slot's text exactly.
int vy_grabber_attr_id(const char *name) {
    // Each slot holds the table index of its name + 1, 0 for none; the 20 names have 20 slots.
    static int slots[VY_ATTR_SLOTS];
    static bool built = false;
    if (!built) {
        for (int i = 0; i < VY_ATTR_COUNT; i++)
            slots[vy_grabber_name_hash(attr_names[i].name, VY_ATTR_SLOTS)] = i + 1;
        built = true;
    }
    // A null name is checked only after the table is built, so it costs nothing later and returns
    // -1.
    if (!name) return -1;
    int slot = slots[vy_grabber_name_hash(name, VY_ATTR_SLOTS)];
    // Another text of the same slot is no attribute.
    if (slot == 0 || strcmp(attr_names[slot - 1].name, name) != 0) return -1;
    return attr_names[slot - 1].id;
}

int vy_percent_to_range(int min, int max, int step, float percent) {
    // The conversion to int truncates toward zero: range -10..10 at 25 percent gives 0.25 x 20 -
    // 10 = -5.
    int value = int(percent / 100.0f * float(max - min) + float(min));
    // A device that reports no step is taken to have a step of 1.
    if (step <= 1) return value;
    // Counts steps from min and rounds up: min 0, step 10 and value 33 give (33 + 9) / 10 x 10 =
    // 40.
    return min + (value - min + step - 1) / step * step;
}

float vy_range_to_percent(int min, int max, int value) {
    // An empty range would divide by zero, so it reads as 0 percent.
    if (max == min) return 0.0f;
    return float(value - min) * 100.0f / float(max - min);
}

// The percent means something different in each group: a share of the range for video and camera
// properties, off when 0 and on otherwise for flips, and a table index for the analog format.
int vy_grabber_attr_set(VyGrabber *grabber, const char *name, float percent) {
    int id = connected_id(grabber, name);
    if (id < 0) return 0;
    switch (attr_group(id)) {
    case GROUP_VIDEO:
        return property_set(cached_interface(grabber, grabber->video_amp, IID_IAMVideoProcAmp), id,
                            percent);
    case GROUP_CAMERA:
        return property_set(
            cached_interface(grabber, grabber->camera_control, IID_IAMCameraControl), id - 20,
            percent);
    case GROUP_FLIP: {
        LONG mode;
        // Any non-zero percent sets the flag; only exactly 0 clears it.
        return flip_mode(grabber, &mode, percent == 0.0f ? flag_clear : flag_set, id - 40);
    }
    case GROUP_ANALOG: {
        IAMAnalogVideoDecoder *decoder = analog_decoder(grabber);
        if (!decoder) return 0;
        // Truncates the value, so 3.7 selects standard 3; an index outside 0 to 18 fails without a
        // call to the decoder.
        int index = int(percent);
        int done = index >= 0 && index < ANALOG_FORMATS &&
                   SUCCEEDED(decoder->put_TVFormat(analog_formats[index]));
        decoder->Release();
        return done;
    }
    }
    return 0;
}

int vy_grabber_attr_get(VyGrabber *grabber, const char *name, float *percent) {
    int id = connected_id(grabber, name);
    if (id < 0) return 0;
    switch (attr_group(id)) {
    case GROUP_VIDEO:
        return property_get(cached_interface(grabber, grabber->video_amp, IID_IAMVideoProcAmp), id,
                            percent);
    case GROUP_CAMERA:
        return property_get(
            cached_interface(grabber, grabber->camera_control, IID_IAMCameraControl), id - 20,
            percent);
    case GROUP_FLIP: {
        LONG mode;
        if (!flip_mode(grabber, &mode, nullptr, 0)) return 0;
        *percent = mode & (id - 40) ? 100.0f : 0.0f;
        return 1;
    }
    case GROUP_ANALOG: {
        IAMAnalogVideoDecoder *decoder = analog_decoder(grabber);
        if (!decoder) return 0;
        LONG standard;
        int found = 0;
        // Reports the table index of the current standard; a standard that is not in the table
        // returns 0 and leaves percent unchanged.
        if (SUCCEEDED(decoder->get_TVFormat(&standard)))
            for (int i = 0; i < ANALOG_FORMATS && !found; i++)
                if (analog_formats[i] == standard) {
                    *percent = float(i);
                    found = 1;
                }
        decoder->Release();
        return found;
    }
    }
    return 0;
}

int vy_grabber_attr_reset(VyGrabber *grabber, const char *name, int automatic) {
    int id = connected_id(grabber, name);
    if (id < 0) return 0;
    switch (attr_group(id)) {
    case GROUP_VIDEO:
        return property_reset(cached_interface(grabber, grabber->video_amp, IID_IAMVideoProcAmp),
                              id, automatic);
    case GROUP_CAMERA:
        return property_reset(
            cached_interface(grabber, grabber->camera_control, IID_IAMCameraControl), id - 20,
            automatic);
    case GROUP_FLIP: {
        LONG mode;
        // Reset inverts the flip flag rather than restoring a default, and the analog format has
        // no reset at all.
        return flip_mode(grabber, &mode, flag_toggle, id - 40);
    }
    case GROUP_ANALOG: return 0;
    }
    return 0;
}

// The names come in table order, one run for each interface the device offers; the four runs total
// 10 + 7 + 2 + 1 = 20, the size of the static array, so it cannot overflow.
const char **vy_grabber_attr_names(VyGrabber *grabber, int *count) {
    static const char *names[VY_ATTR_COUNT];
    *count = 0;
    IBaseFilter *filter = grabber->device_filter;
    if (!filter) return names;
    // Only count is captured; names is static and attr_names is at namespace scope, so both are
    // reachable without capture.
    auto append = [count](int first, int total) {
        for (int i = first; i < first + total; i++) names[(*count)++] = attr_names[i].name;
    };
    if (filter_offers(filter, IID_IAMVideoProcAmp)) append(0, VIDEO_NAMES);
    if (filter_offers(filter, IID_IAMCameraControl)) append(VIDEO_NAMES, CAMERA_NAMES);
    if (filter_offers(filter, IID_IAMVideoControl)) append(VIDEO_NAMES + CAMERA_NAMES, 2);
    if (filter_offers(filter, IID_IAMAnalogVideoDecoder)) append(VIDEO_NAMES + CAMERA_NAMES + 2, 1);
    return names;
}
