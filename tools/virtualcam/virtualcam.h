// The virtual camera: a DirectShow video input device of the project's own, for tests and
// demonstrations on machines without a camera. One capture output pin delivers RGB24
// bottom-up frames on the filter's own streaming thread at a set frame rate.
//
// Settings, read from the environment when the filter is made:
//   STELVO_VIRTUALCAM_SOURCE  what the frames show:
//       "pattern"  (default) a still pattern: picture row y (0 the top), column x has
//                  red 255 - x mod 256, green y mod 256, blue x mod 256;
//       "counter"  every pixel of frame k holds k as a 24-bit value (blue the low byte);
//       "clock"    as "counter", with the first 8 bytes of each frame the performance
//                  counter read just before the frame is handed on;
//       "file:path"  the images of any image or video file the imaging toolkit reads
//                  (AVI among them), one a frame, played in a loop and scaled to the
//                  output; images past the first 512 MB of pixels are left out.
//   STELVO_VIRTUALCAM_FPS   frames a second, default 30; 0 delivers as fast as it can.
//   STELVO_VIRTUALCAM_SIZE  "WxH" of the first output format, default 640x480.
//   STELVO_VIRTUALCAM_STEP  "1": no clock; a frame goes out only when asked for through
//                  vc_step_next (virtualcam_step.h), and the n-th delivered one is frame n.
#pragma once

#include <vector>

#include <dshow.h>

#include "vy/capture/vy_dshow_extra.h"

extern "C" const CLSID CLSID_StelvoVirtualCam;
extern "C" const CLSID CLSID_StelvoVirtualCamPage;

constexpr int VC_SIZE_MIN = 16;
constexpr int VC_SIZE_MAX = 4096;

// One image of a file: bottom-up B,G,R pixels, lines unpadded.
struct VcPicture {
    int width = 0, height = 0;
    std::vector<unsigned char> bgr;
};

// The frame maker chosen by STELVO_VIRTUALCAM_SOURCE.
struct VcSource {
    enum Kind { PATTERN, COUNTER, CLOCK, IMAGES } kind = PATTERN;
    std::vector<VcPicture> pictures; // IMAGES: the file's, in order
};

// "WxH" with both sides within the camera's sizes.
bool vc_size_parse(const char *text, int *width, int *height);
// Reads the settings; a setting that cannot be used falls back to its default.
void vc_source_read(VcSource *source, int *fps, bool *step, int *width, int *height);
// Fills one bottom-up RGB24 frame of width x height (lines padded to 4 bytes), frame k.
void vc_source_fill(const VcSource &source, unsigned char *frame, int width, int height,
                    unsigned long k);

// Bytes of one padded RGB24 line, and a media type of that size (free with vc_type_free).
int vc_stride(int width);
AM_MEDIA_TYPE *vc_type_make(int width, int height, int fps);
void vc_type_free(AM_MEDIA_TYPE *type);
HRESULT vc_type_copy(AM_MEDIA_TYPE *to, const AM_MEDIA_TYPE *from);
void vc_type_clear(AM_MEDIA_TYPE *type);
// The frame size of an RGB24 bottom-up video-info type the camera can deliver.
bool vc_type_size(const AM_MEDIA_TYPE *type, int *width, int *height);

// Module reference count for DllCanUnloadNow.
void vc_module_lock(bool lock);

// The reference counting of an object with one interface (and IUnknown), holding the module
// while it lives.
template <class Interface, const IID &interface_iid>
class VcSingleInterface : public Interface {
  public:
    VcSingleInterface() { vc_module_lock(true); }
    virtual ~VcSingleInterface() { vc_module_lock(false); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, interface_iid)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = InterlockedDecrement(&refs);
        if (!left) delete this;
        return left;
    }

  private:
    LONG refs = 1;
};

HRESULT vc_filter_create(const IID &iid, void **out);
HRESULT vc_page_create(const IID &iid, void **out);
