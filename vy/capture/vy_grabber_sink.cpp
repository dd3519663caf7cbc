// The sample callback object: the frame buffer shared by the streaming thread and the GUI
// thread's frame fetch.
#include <tmmintrin.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "vy/capture/vy_grabber_record.h"
#include "vy/process/vy_simd.h"
#include "vy/process/vy_stats.h"

VyGrabberSink::VyGrabberSink() {
    InitializeCriticalSection(&lock);
    frame_event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

VyGrabberSink::~VyGrabberSink() {
    // Waits for a callback that is still inside the lock before the event it sets goes (it
    // sets the event inside the lock).
    EnterCriticalSection(&lock);
    LeaveCriticalSection(&lock);
    if (frame_event) CloseHandle(frame_event);
    DeleteCriticalSection(&lock);
    free(buffer);
    free(spare);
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
        SetEvent(frame_event);
    }
    LeaveCriticalSection(&lock);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VyGrabberSink::BufferCB(double time, BYTE *buffer, LONG length) {
    return E_NOTIMPL;
}

// Grows block to size bytes; false (block kept) when there is no memory.
static bool vy_block_grow(unsigned char *&block, size_t size) {
    auto *grown = static_cast<unsigned char *>(realloc(block, size));
    if (grown) block = grown;
    return grown != nullptr;
}

int vy_grabber_sink_resize(VyGrabberSink *sink, int width, int height) {
    size_t size = size_t(width) * size_t(height) * 3;
    int done = 1;
    EnterCriticalSection(&sink->lock);
    if (sink->buffer_size < size || !sink->buffer) {
        size_t bytes = size ? size : 1;
        // Both grow or the old capacity stays: a fetch trades one for the other.
        bool grown = vy_block_grow(sink->buffer, bytes);
        grown = vy_block_grow(sink->spare, bytes) && grown;
        if (grown) sink->buffer_size = size;
    }
    if (sink->buffer_size >= size && sink->buffer) {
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

// Shuffle masks for 16 pixels as three 16-byte blocks: byte k of output block v is byte
// from(v, k) of the 48 BGR bytes; mask[v][s] picks those that lie in input block s (-1, a
// zero, elsewhere).
struct VyBgrMasks {
    alignas(16) signed char mask[3][3][16];
};

template <class From>
constexpr VyBgrMasks vy_bgr_masks(From from) {
    VyBgrMasks m{};
    for (int v = 0; v < 3; v++)
        for (int s = 0; s < 3; s++)
            for (int k = 0; k < 16; k++) {
                int byte = from(v, k);
                m.mask[v][s][k] = static_cast<signed char>(byte / 16 == s ? byte % 16 : -1);
            }
    return m;
}

// Packed RGB: output byte j = 16 v + k is channel 2 - j % 3 of pixel j / 3.
constexpr VyBgrMasks VY_BGR_PACKED = vy_bgr_masks([](int v, int k) {
    int j = 16 * v + k;
    return 3 * (j / 3) + 2 - j % 3;
});
// Planes: block v is plane v (red, green, blue) of the 16 pixels.
constexpr VyBgrMasks VY_BGR_PLANES = vy_bgr_masks([](int v, int k) { return 3 * k + 2 - v; });

// Sixteen pixels a step; output block v of step i goes to out[v] + step * i. Answers the
// pixels done.
VY_TARGET_AVX2 static size_t vy_bgr_blocks(const unsigned char *pixel, size_t n,
                                           unsigned char *const out[3], size_t step,
                                           const VyBgrMasks &masks) {
    __m128i m[3][3];
    for (int v = 0; v < 3; v++)
        for (int s = 0; s < 3; s++)
            m[v][s] = _mm_load_si128(reinterpret_cast<const __m128i *>(masks.mask[v][s]));
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        auto *block = reinterpret_cast<const __m128i *>(pixel + 3 * i);
        __m128i a = _mm_loadu_si128(block), b = _mm_loadu_si128(block + 1),
                c = _mm_loadu_si128(block + 2);
        for (int v = 0; v < 3; v++) {
            __m128i bytes = _mm_or_si128(
                _mm_or_si128(_mm_shuffle_epi8(a, m[v][0]), _mm_shuffle_epi8(b, m[v][1])),
                _mm_shuffle_epi8(c, m[v][2]));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out[v] + step * i), bytes);
        }
    }
    return i;
}

// The byte shuffles come with the AVX2 level (a superset of the set that has them).
static bool vy_bgr_vectors() {
    return vy_simd_level() != VY_SIMD_SSE2;
}

// The frame's n BGR pixels into the caller's layout for the mode.
static void vy_frame_convert(const unsigned char *pixel, size_t n, unsigned char *buffer,
                             VyColorMode mode) {
    if (vy_color_space(mode) != VY_RGB) {
        for (size_t i = 0; i < n; i++, pixel += 3)
            buffer[i] = (unsigned char)vy_luminance(pixel[2], pixel[1], pixel[0]);
    } else if (vy_mode_is_packed(mode)) {
        unsigned char *const blocks[3] = {buffer, buffer + 16, buffer + 32};
        size_t i = vy_bgr_vectors() ? vy_bgr_blocks(pixel, n, blocks, 3, VY_BGR_PACKED) : 0;
        for (; i < n; i++) {
            buffer[3 * i] = pixel[3 * i + 2];
            buffer[3 * i + 1] = pixel[3 * i + 1];
            buffer[3 * i + 2] = pixel[3 * i];
        }
    } else {
        unsigned char *red = buffer, *green = buffer + n, *blue = buffer + 2 * n;
        unsigned char *const planes[3] = {red, green, blue};
        size_t i = vy_bgr_vectors() ? vy_bgr_blocks(pixel, n, planes, 1, VY_BGR_PLANES) : 0;
        for (; i < n; i++) {
            red[i] = pixel[3 * i + 2];
            green[i] = pixel[3 * i + 1];
            blue[i] = pixel[3 * i];
        }
    }
}

enum class VyTake { taken, none, refused };

// Takes the frame marked new into the caller's buffer under the lock. refused: it does not
// fit the buffer (the size changed) and stays marked for a caller that has read the new size.
// waiting: the caller gives time, so a callback copying a frame is waited for; without it
// the lock is only tried.
static VyTake vy_frame_take(VyGrabberSink *sink, unsigned char *buffer, size_t buffer_size,
                            VyColorMode mode, bool waiting) {
    if (waiting)
        EnterCriticalSection(&sink->lock);
    else if (!TryEnterCriticalSection(&sink->lock))
        return VyTake::none;
    VyTake result = sink->new_frame != 1 ? VyTake::none
                    : vy_grabber_frame_size(sink->width, sink->height, mode) > buffer_size
                        ? VyTake::refused
                        : VyTake::taken;
    if (result != VyTake::taken) {
        LeaveCriticalSection(&sink->lock);
        return result;
    }
    std::swap(sink->buffer, sink->spare);
    size_t n = size_t(sink->width) * size_t(sink->height);
    sink->new_frame = 0;
    LeaveCriticalSection(&sink->lock);
    vy_frame_convert(sink->spare, n, buffer, mode);
    return result;
}

int vy_grabber_sink_fetch(VyGrabberSink *sink, unsigned char *buffer, size_t buffer_size,
                          VyColorMode mode, int timeout_ms) {
    if (timeout_ms == 0)
        return vy_frame_take(sink, buffer, buffer_size, mode, false) == VyTake::taken;
    // The event says only that a frame came since the last wait ended: that frame may be
    // taken already (by the fetch before, or one without waiting). The frame flag decides,
    // and a wake without a frame waits on until the time-out has passed (a negative one
    // never passes).
    ULONGLONG deadline = GetTickCount64() + ULONGLONG(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
        VyTake take = vy_frame_take(sink, buffer, buffer_size, mode, true);
        if (take != VyTake::none) return take == VyTake::taken;
        ULONGLONG now = GetTickCount64();
        if (timeout_ms > 0 && now >= deadline) return 0;
        WaitForSingleObject(sink->frame_event, timeout_ms < 0 ? INFINITE : DWORD(deadline - now));
    }
}
