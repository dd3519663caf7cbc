// DirectShow declarations that Wine's headers lack, from their documented layouts and
// identifiers: the analog video decoder and DV decoder interfaces, the camera-control
// property numbers, the video-control mode flags and the Video for Windows dialogs.
#pragma once

#include <dshow.h>

enum VyCameraControlProperty : LONG {
    VY_CAMERA_PAN = 0,
    VY_CAMERA_TILT = 1,
    VY_CAMERA_ROLL = 2,
    VY_CAMERA_ZOOM = 3,
    VY_CAMERA_EXPOSURE = 4,
    VY_CAMERA_IRIS = 5,
    VY_CAMERA_FOCUS = 6,
};

// Flags of the property interfaces' Set and GetRange (video amplifier and camera control).
enum : LONG { VY_PROPERTY_AUTO = 0x1, VY_PROPERTY_MANUAL = 0x2 };

// Mode bits of IAMVideoControl.
enum : LONG {
    VY_VIDEO_FLIP_HORIZONTAL = 0x1,
    VY_VIDEO_FLIP_VERTICAL = 0x2,
    VY_VIDEO_EXTERNAL_TRIGGER = 0x4,
    VY_VIDEO_TRIGGER = 0x8,
};

// Dialogs of IAMVfwCaptureDialogs.
enum : int { VY_VFW_DIALOG_SOURCE = 1, VY_VFW_DIALOG_FORMAT = 2, VY_VFW_DIALOG_DISPLAY = 4 };

// Display resolutions of the DV decoder.
enum : int {
    VY_DV_FULL = 1000,    // 720 wide
    VY_DV_HALF = 1001,    // 360
    VY_DV_QUARTER = 1002, // 180
    VY_DV_DC = 1003,      // 88
};

extern "C" const IID IID_IAMAnalogVideoDecoder; // {C6E13350-30AC-11D0-A18C-00A0C9118956}
extern "C" const IID IID_IIPDVDec;              // {B8E8BD60-0BFE-11D0-AF91-00AA00B67A42}

struct IAMAnalogVideoDecoder : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_AvailableTVFormats(LONG *standards) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_TVFormat(LONG standard) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TVFormat(LONG *standard) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HorizontalLocked(LONG *locked) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_VCRHorizontalLocking(LONG locking) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_VCRHorizontalLocking(LONG *locking) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NumberOfLines(LONG *lines) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_OutputEnable(LONG enable) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_OutputEnable(LONG *enable) = 0;
};

struct IIPDVDec : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_IPDisplay(int *display) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IPDisplay(int display) = 0;
};
