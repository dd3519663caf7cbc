// The driver's configuration dialogs of the connected device, and setting the frame size.
#include <olectl.h>

#include "vy/capture/vy_grabber_dialogs.h"

namespace {

// What intelligent connection can be asked about around a filter: the interface from the
// capture builder's search (one reference), or null.
template <typename T>
T *grabber_find(VyGrabber *grabber, const GUID *category, const GUID *type, IBaseFilter *filter,
                const IID &iid) {
    // Returns the interface FindInterface found next to the filter, with the one reference the
    // caller releases; a null filter or a failed search gives null.
    T *found = nullptr;
    if (!filter || FAILED(grabber->builder->FindInterface(category, type, filter, iid,
                                                          reinterpret_cast<void **>(&found))))
        return nullptr;
    return found;
}

IAMStreamConfig *grabber_stream_config(VyGrabber *grabber) {
    return grabber_find<IAMStreamConfig>(grabber, &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video,
                                         grabber->device_filter, IID_IAMStreamConfig);
}

IAMVfwCaptureDialogs *grabber_vfw_dialogs(VyGrabber *grabber) {
    return grabber_find<IAMVfwCaptureDialogs>(grabber, &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video,
                                              grabber->device_filter, IID_IAMVfwCaptureDialogs);
}

// The DV decoder is searched with no pin category, so any video stream of the device can lead to
// it, not only the capture pin.
IIPDVDec *grabber_dv_decoder(VyGrabber *grabber) {
    return grabber_find<IIPDVDec>(grabber, nullptr, &MEDIATYPE_Video, grabber->device_filter,
                                  IID_IIPDVDec);
}

IAMCrossbar *grabber_crossbar(VyGrabber *grabber) {
    return grabber_find<IAMCrossbar>(grabber, &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video,
                                     grabber->device_filter, IID_IAMCrossbar);
}

IAMTVTuner *grabber_tv_tuner(VyGrabber *grabber) {
    return grabber_find<IAMTVTuner>(grabber, &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video,
                                    grabber->device_filter, IID_IAMTVTuner);
}

// The crossbar upstream of the first one, or null.
IAMCrossbar *grabber_crossbar_second(VyGrabber *grabber, IAMCrossbar *crossbar) {
    // The upstream search starts from the first crossbar's own filter, so a second crossbar is one
    // that feeds the first.
    IBaseFilter *filter = nullptr;
    if (crossbar->QueryInterface(IID_IBaseFilter, reinterpret_cast<void **>(&filter)) != S_OK)
        return nullptr;
    auto *second =
        grabber_find<IAMCrossbar>(grabber, &LOOK_UPSTREAM_ONLY, nullptr, filter, IID_IAMCrossbar);
    filter->Release();
    return second;
}

// The first crossbar is released before returning; the second holds its own reference from the
// search.
IUnknown *grabber_crossbar2_object(VyGrabber *grabber) {
    IAMCrossbar *first = grabber_crossbar(grabber);
    if (!first) return nullptr;
    IAMCrossbar *second = grabber_crossbar_second(grabber, first);
    first->Release();
    return second;
}

// Adds a reference so the device filter can pass through grabber_frame_show, which releases
// whatever object it gets.
IUnknown *grabber_source_object(VyGrabber *grabber) {
    if (grabber->device_filter) grabber->device_filter->AddRef();
    return grabber->device_filter;
}

// One property frame for an object found around the device, released afterwards; 0 when
// the object is not there.
int grabber_frame_show(HWND parent, IUnknown *object, const WCHAR *caption) {
    // Takes over the object's reference and releases it whether or not the frame showed.
    if (!object) return 0;
    int shown = vy_property_frame_show(parent, object, caption);
    object->Release();
    return shown;
}

// The size is read before teardown so it can be compared with the size after the rebuild; a change
// is passed to vy_grabber_size_set, which stops and runs the graph again and refits the buffer,
// before the final run. The result is the rebuild's, not the dialog's.
int dialog_format_cb(VyGrabber *grabber, HWND parent) {
    IAMStreamConfig *config = grabber_stream_config(grabber);
    if (!config) return 0;
    vy_grabber_stop(grabber);
    int width, height;
    vy_grabber_size_get(grabber, &width, &height);
    vy_grabber_streams_teardown(grabber);
    grabber_frame_show(parent, config, L"Format");
    int result = vy_grabber_streams_build(grabber);
    if (result) {
        int new_width, new_height;
        vy_grabber_size_get(grabber, &new_width, &new_height);
        if (new_width != width || new_height != height)
            vy_grabber_size_set(grabber, new_width, new_height);
    }
    vy_grabber_run(grabber);
    return result;
}

int dialog_source_cb(VyGrabber *grabber, HWND parent) {
    return grabber_frame_show(parent, grabber_source_object(grabber), L"Source");
}

// Only stops the graph around the frame, without tearing the streams down as the format dialog
// does.
int dialog_dv_cb(VyGrabber *grabber, HWND parent) {
    IIPDVDec *decoder = grabber_dv_decoder(grabber);
    if (!decoder) return 0;
    vy_grabber_stop(grabber);
    int shown = grabber_frame_show(parent, decoder, L"DV Decoder");
    vy_grabber_run(grabber);
    return shown;
}

int dialog_crossbar_cb(VyGrabber *grabber, HWND parent) {
    return grabber_frame_show(parent, grabber_crossbar(grabber), L"Crossbar");
}

int dialog_crossbar2_cb(VyGrabber *grabber, HWND parent) {
    return grabber_frame_show(parent, grabber_crossbar2_object(grabber), L"Second Crossbar");
}

int dialog_tuner_cb(VyGrabber *grabber, HWND parent) {
    return grabber_frame_show(parent, grabber_tv_tuner(grabber), L"TV Turner");
}

// object finds the interface that decides whether the entry is listed, and op runs the entry when
// it is shown by its index.
struct PageEntry {
    const char *name;
    IUnknown *(*object)(VyGrabber *grabber);
    VyDialogOp op;
};

// The lambdas convert each typed finder to the IUnknown signature of object; captureless lambdas
// convert to plain function pointers.
const PageEntry page_entries[] = {
    {"Format...", [](VyGrabber *g) -> IUnknown * { return grabber_stream_config(g); },
     dialog_format_cb},
    {"Source...", grabber_source_object, dialog_source_cb},
    {"DV Decoder...", [](VyGrabber *g) -> IUnknown * { return grabber_dv_decoder(g); },
     dialog_dv_cb},
    {"Crossbar...", [](VyGrabber *g) -> IUnknown * { return grabber_crossbar(g); },
     dialog_crossbar_cb},
    {"Second Crossbar...", grabber_crossbar2_object, dialog_crossbar2_cb},
    {"TV Tuner...", [](VyGrabber *g) -> IUnknown * { return grabber_tv_tuner(g); },
     dialog_tuner_cb},
};

struct VfwEntry {
    const char *name;
    int dialog;
    VyDialogOp op;
};

// VyDialogOp carries no dialog number, so each entry fixes its own in a lambda.
const VfwEntry vfw_entries[] = {
    {"Format... (VFW)", VY_VFW_DIALOG_FORMAT,
     [](VyGrabber *g, HWND p) { return vy_grabber_vfw_dialog_show(g, p, VY_VFW_DIALOG_FORMAT); }},
    {"Source... (VFW)", VY_VFW_DIALOG_SOURCE,
     [](VyGrabber *g, HWND p) { return vy_grabber_vfw_dialog_show(g, p, VY_VFW_DIALOG_SOURCE); }},
    {"Display... (VFW)", VY_VFW_DIALOG_DISPLAY,
     [](VyGrabber *g, HWND p) { return vy_grabber_vfw_dialog_show(g, p, VY_VFW_DIALOG_DISPLAY); }},
};

// Has no bounds check; vy_grabber_dialogs_list adds at most one entry per table row, at most 6 in
// all, which matches VY_DIALOG_MAX.
void dialog_append(VyGrabber *grabber, const char *name, VyDialogOp op) {
    grabber->dialog_names[grabber->dialog_count] = name;
    grabber->dialog_ops[grabber->dialog_count] = op;
    grabber->dialog_count++;
}

// The size of an RGB frame of the bit depth with lines padded to 4 bytes, or -1 when it
// exceeds the toolkit's sizes.
int64_t dib_image_size(int width, int height, int bit_count) {
    // width x bit_count is the line length in bits, rounded up to 32 bits and turned into bytes:
    // 641 pixels at 24 bits give 15384 bits, then (15384 + 31) / 32 x 4 = 1924 bytes.
    int64_t line = vy_size_mul(width, bit_count);
    if (line < 0) return -1;
    return vy_size_mul(height, (line + 31) / 32 * 4);
}

} // namespace

// Keeps the interface only when GetPages succeeds; the list of pages is freed at once because this
// only tests for pages.
IUnknown *vy_filter_pages(IUnknown *object) {
    ISpecifyPropertyPages *pages = nullptr;
    if (FAILED(
            object->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void **>(&pages))))
        return nullptr;
    CAUUID list = {};
    HRESULT result = pages->GetPages(&list);
    CoTaskMemFree(list.pElems);
    if (FAILED(result)) {
        pages->Release();
        return nullptr;
    }
    return pages;
}

int vy_property_frame_show(HWND parent, IUnknown *object, const WCHAR *caption) {
    ISpecifyPropertyPages *pages = nullptr;
    if (FAILED(
            object->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void **>(&pages))))
        return 0;
    CAUUID list = {};
    HRESULT result = pages->GetPages(&list);
    if (SUCCEEDED(result))
        result = OleCreatePropertyFrame(parent, 30, 30, caption, 1, &object, list.cElems,
                                        list.pElems, 0, 0, nullptr);
    CoTaskMemFree(list.pElems);
    pages->Release();
    return SUCCEEDED(result);
}

// Whatever the dialog returns, the streams are built again and the graph run, so the object is not
// left torn down; the result is 1 only when both the dialog and the rebuild succeeded.
int vy_grabber_vfw_dialog_show(VyGrabber *grabber, HWND parent, int dialog) {
    IAMVfwCaptureDialogs *dialogs = grabber_vfw_dialogs(grabber);
    if (!dialogs) return 0;
    if (dialogs->HasDialog(dialog) != S_OK) {
        dialogs->Release();
        return 0;
    }
    vy_grabber_stop(grabber);
    vy_grabber_streams_teardown(grabber);
    int shown = SUCCEEDED(dialogs->ShowDialog(dialog, parent));
    int built = vy_grabber_streams_build(grabber);
    vy_grabber_run(grabber);
    dialogs->Release();
    return shown && built;
}

// When the device offers Video for Windows dialogs, only those are listed and the property-page
// entries are skipped; otherwise an entry is listed only if its object exists and can list its
// pages.
void vy_grabber_dialogs_list(VyGrabber *grabber) {
    grabber->dialog_count = 0;
    if (IAMVfwCaptureDialogs *dialogs = grabber_vfw_dialogs(grabber)) {
        for (const VfwEntry &entry : vfw_entries)
            if (dialogs->HasDialog(entry.dialog) == S_OK)
                dialog_append(grabber, entry.name, entry.op);
        dialogs->Release();
        return;
    }
    for (const PageEntry &entry : page_entries) {
        IUnknown *object = entry.object(grabber);
        if (!object) continue;
        if (IUnknown *pages = vy_filter_pages(object)) {
            pages->Release();
            dialog_append(grabber, entry.name, entry.op);
        }
        object->Release();
    }
}

int vy_grabber_dialog_count(VyGrabber *grabber) {
    return grabber->dialog_count;
}

const char *vy_grabber_dialog_name(VyGrabber *grabber, int i) {
    if (i < 0 || i >= grabber->dialog_count) return nullptr;
    return grabber->dialog_names[i];
}

// An index outside the list gives 0 without calling anything.
int vy_grabber_dialog_show(VyGrabber *grabber, int i, HWND parent) {
    if (i < 0 || i >= grabber->dialog_count) return 0;
    return grabber->dialog_ops[i](grabber, parent);
}

// Releases config on every path, so the caller hands over its reference.
int vy_stream_config_size_set(IAMStreamConfig *config, int width, int height) {
    AM_MEDIA_TYPE *type = nullptr;
    if (FAILED(config->GetFormat(&type)) || !type) {
        config->Release();
        return 0;
    }
    HRESULT result = E_FAIL;
    // Only a video-info block can take the size; a refused size changes nothing.
    auto *info = reinterpret_cast<VIDEOINFOHEADER *>(type->pbFormat);
    // Stays -1 when the format is not a video-info block, the block is too short, the size is not
    // positive or the image size does not fit, and then SetFormat is never called.
    int64_t size = -1;
    if (vy_guid_equal(type->formattype, FORMAT_VideoInfo) &&
        type->cbFormat >= sizeof(VIDEOINFOHEADER) && info && width > 0 && height > 0)
        size = dib_image_size(width, height, info->bmiHeader.biBitCount);
    if (size >= 0) {
        info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info->bmiHeader.biWidth = width;
        info->bmiHeader.biHeight = height;
        info->bmiHeader.biSizeImage = DWORD(size);
        // Bytes a second at 30 frames a second (not bits).
        info->dwBitRate = DWORD(size * 30 > UINT32_MAX ? UINT32_MAX : size * 30);
        // 333333 units of 100 nanoseconds make one thirtieth of a second, matching the 30 frames a
        // second of the byte rate.
        info->AvgTimePerFrame = 333333;
        // The format length is cut to the plain header, so any bytes after VIDEOINFOHEADER are not
        // passed to SetFormat.
        type->cbFormat = sizeof(VIDEOINFOHEADER);
        type->lSampleSize = ULONG(size);
        result = config->SetFormat(type);
    }
    config->Release();
    // Frees the media type the way GetFormat allocated it: the format block, the reference it may
    // hold, then the type itself.
    CoTaskMemFree(type->pbFormat);
    if (type->pUnk) type->pUnk->Release();
    CoTaskMemFree(type);
    return SUCCEEDED(result);
}

int vy_grabber_size_set(VyGrabber *grabber, int width, int height) {
    // A DV decoder takes priority: only the widths 88, 180, 360 and 720 map to its four display
    // resolutions, the height is ignored, and any other width fails without stopping the graph.
    if (IIPDVDec *decoder = grabber_dv_decoder(grabber)) {
        int resolution;
        switch (width) {
        case 88: resolution = VY_DV_DC; break;
        case 180: resolution = VY_DV_QUARTER; break;
        case 360: resolution = VY_DV_HALF; break;
        case 720: resolution = VY_DV_FULL; break;
        default: decoder->Release(); return 0;
        }
        vy_grabber_stop(grabber);
        int done = SUCCEEDED(decoder->put_IPDisplay(resolution));
        vy_grabber_run(grabber);
        // The buffer is refitted only after a change succeeded; the graph runs again either way.
        if (done) vy_grabber_buffer_fit(grabber);
        decoder->Release();
        return done;
    }
    IAMStreamConfig *config = grabber_stream_config(grabber);
    if (!config) return 0;
    vy_grabber_stop(grabber);
    // vy_stream_config_size_set releases config itself, so this path has no Release of its own.
    int done = vy_stream_config_size_set(config, width, height);
    vy_grabber_run(grabber);
    if (done) vy_grabber_buffer_fit(grabber);
    return done;
}
