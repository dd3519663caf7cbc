// The sample callback object: the frame buffer shared by the streaming thread and the GUI
// thread's frame fetch.
#include <cstdlib>
#include <cstring>

#include "vy/capture/vy_grabber_record.h"
#include "vy/process/vy_stats.h"

VyGrabberSink::VyGrabberSink() {
    InitializeCriticalSection(&lock);
    // Signalled at the start, so the first fetch does not wait even with no frame yet.
    frame_event = CreateEventA(nullptr, FALSE, TRUE, nullptr);
}

VyGrabberSink::~VyGrabberSink() {
    // Waits for a callback that is still inside the lock before the event it sets goes.
    EnterCriticalSection(&lock);
    LeaveCriticalSection(&lock);
    if (frame_event) CloseHandle(frame_event);
    DeleteCriticalSection(&lock);
    free(buffer);
}

HRESULT STDMETHODCALLTYPE VyGrabberSink::QueryInterface(REFIID iid, void **out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_ISampleGrabberCB) || IsEqualIID(iid, IID_IUnknown)) {
        *out = static_cast<ISampleGrabberCB *>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE VyGrabberSink::AddRef() {
    return 2;
}

ULONG STDMETHODCALLTYPE VyGrabberSink::Release() {
    return 1;
}

HRESULT STDMETHODCALLTYPE VyGrabberSink::SampleCB(double time, IMediaSample *sample) {
    // The buffer pointer and size are read under the lock: the GUI thread may be resizing.
    EnterCriticalSection(&lock);
    LONG size = buffer ? sample->GetSize() : 0;
    size_t line = size_t(width) * 3;
    // RGB24 lines are padded to 4 bytes; a sample may also come without the padding. The
    // sample's buffer size, not its data length, tells which.
    size_t stride = size_t(size) == line * size_t(height) ? line : (line + 3) & ~size_t(3);
    BYTE *data = nullptr;
    bool fits = buffer && size > 0 && size_t(size) == stride * size_t(height) &&
                SUCCEEDED(sample->GetPointer(&data)) && data;
    if (fits) {
        for (int y = 0; y < height; y++) memcpy(buffer + y * line, data + y * stride, line);
        new_frame = 1;
    }
    LeaveCriticalSection(&lock);
    // Outside the lock: the fetch it wakes only tries the lock.
    if (fits) SetEvent(frame_event);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VyGrabberSink::BufferCB(double time, BYTE *buffer, LONG length) {
    return E_NOTIMPL;
}

int vy_grabber_sink_resize(VyGrabberSink *sink, int width, int height) {
    size_t size = size_t(width) * size_t(height) * 3;
    int done = 1;
    EnterCriticalSection(&sink->lock);
    if (!sink->buffer) {
        sink->buffer = static_cast<unsigned char *>(calloc(size ? size : 1, 1));
        sink->buffer_size = sink->buffer ? size : 0;
    } else if (sink->buffer_size < size) {
        auto *grown = static_cast<unsigned char *>(realloc(sink->buffer, size));
        if (grown) {
            sink->buffer = grown;
            sink->buffer_size = size;
        }
    }
    if (sink->buffer_size >= size) {
        // A frame laid out for another size is no frame of this one.
        if (width != sink->width || height != sink->height) sink->new_frame = 0;
        sink->width = width;
        sink->height = height;
    } else {
        done = 0;
    }
    LeaveCriticalSection(&sink->lock);
    return done;
}

size_t vy_grabber_frame_size(int width, int height, VyColorMode mode) {
    size_t n = size_t(width) * size_t(height);
    return vy_color_space(mode) == VY_RGB ? 3 * n : n;
}

int vy_grabber_sink_fetch(VyGrabberSink *sink, unsigned char *buffer, size_t buffer_size,
                          VyColorMode mode, int timeout_ms) {
    if (timeout_ms != 0 &&
        WaitForSingleObject(sink->frame_event, DWORD(timeout_ms)) != WAIT_OBJECT_0)
        return 0;
    // Never waits for the streaming thread: a frame being copied is no frame now.
    if (!TryEnterCriticalSection(&sink->lock)) return 0;
    // A frame larger than the buffer (the size changed) stays marked for a caller that has
    // read the new size.
    if (sink->new_frame != 1 ||
        vy_grabber_frame_size(sink->width, sink->height, mode) > buffer_size) {
        LeaveCriticalSection(&sink->lock);
        return 0;
    }
    const unsigned char *pixel = sink->buffer;
    size_t n = size_t(sink->width) * size_t(sink->height);
    if (vy_color_space(mode) != VY_RGB) {
        for (size_t i = 0; i < n; i++, pixel += 3)
            buffer[i] = (unsigned char)vy_luminance(pixel[2], pixel[1], pixel[0]);
    } else if (vy_mode_is_packed(mode)) {
        for (size_t i = 0; i < n; i++, pixel += 3, buffer += 3) {
            buffer[0] = pixel[2];
            buffer[1] = pixel[1];
            buffer[2] = pixel[0];
        }
    } else {
        unsigned char *red = buffer, *green = buffer + n, *blue = buffer + 2 * n;
        for (size_t i = 0; i < n; i++, pixel += 3) {
            red[i] = pixel[2];
            green[i] = pixel[1];
            blue[i] = pixel[0];
        }
    }
    sink->new_frame = 0;
    LeaveCriticalSection(&sink->lock);
    return 1;
}
