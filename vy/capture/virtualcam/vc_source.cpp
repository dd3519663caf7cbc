// What the virtual camera shows, and the media types of its frames.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vy/capture/virtualcam/virtualcam.h"

namespace {

// True only for a set variable whose value fits in size with its terminator;
// GetEnvironmentVariableA returns the needed size instead when the buffer is too small, and 0 when
// the variable is missing.
bool setting(const char *name, char *value, DWORD size) {
    DWORD length = GetEnvironmentVariableA(name, value, size);
    return length > 0 && length < size;
}

// Parses "WxH" with both sides within VC_SIZE_MIN..VC_SIZE_MAX, ending at the text's end or at a
// ':' that begins a path. The sides are stored before the ending is checked, so "640x480q" sets
// them yet returns false.
bool size_parse(const char *text, int *width, int *height) {
    int w, h, used = 0;
    if (sscanf(text, "%dx%d%n", &w, &h, &used) != 2) return false;
    if (w < VC_SIZE_MIN || w > VC_SIZE_MAX || h < VC_SIZE_MIN || h > VC_SIZE_MAX) return false;
    *width = w;
    *height = h;
    return text[used] == '\0' || text[used] == ':';
}

// "WxH:path": the whole file, which must hold at least one frame.
bool raw_read(VcSource *source, const char *spec) {
    int w, h;
    const char *path = strchr(spec, ':');
    if (!path || !size_parse(spec, &w, &h)) return false;
    HANDLE file =
        CreateFileA(path + 1, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    bool done = false;
    // Bytes of one frame of the file, three unpadded bytes a pixel, e.g. 320x240 gives 230400.
    size_t frame = size_t(w) * size_t(h) * 3;
    // The file must hold at least one whole frame, so the fill's frame count is never zero. It
    // must also stay under 2 GB so its size fits the single ReadFile's DWORD.
    if (GetFileSizeEx(file, &size) && size.QuadPart >= LONGLONG(frame) &&
        size.QuadPart < (LONGLONG(1) << 31)) {
        source->raw.resize(size_t(size.QuadPart));
        DWORD got = 0;
        done = ReadFile(file, source->raw.data(), DWORD(size.QuadPart), &got, nullptr) &&
               got == DWORD(size.QuadPart);
    }
    CloseHandle(file);
    // Any failure empties the buffer, so nothing of a half-read file is kept.
    if (!done) {
        source->raw.clear();
        return false;
    }
    source->raw_width = w;
    source->raw_height = h;
    return true;
}

// Sets every pixel to the low three bytes of k, e.g. k = 0x123456 gives blue 0x56, green 0x34 and
// red 0x12. The padding bytes at the line ends are not written.
void counter_fill(unsigned char *frame, int width, int height, unsigned long k) {
    unsigned char b = k & 0xFF, g = (k >> 8) & 0xFF, r = (k >> 16) & 0xFF;
    for (int y = 0; y < height; y++) {
        unsigned char *pixel = frame + size_t(y) * vc_stride(width);
        for (int x = 0; x < width; x++, pixel += 3) {
            pixel[0] = b;
            pixel[1] = g;
            pixel[2] = r;
        }
    }
}

} // namespace

// Defaults are 30 frames a second and 640x480. An FPS value must be a whole number from 0 to 1000
// with nothing after it, or it is ignored.
void vc_source_read(VcSource *source, int *fps, int *width, int *height) {
    char value[1024];
    *fps = 30;
    *width = 640;
    *height = 480;
    if (setting("STELVO_VIRTUALCAM_FPS", value, sizeof value)) {
        char *end;
        long rate = strtol(value, &end, 10);
        if (*end == '\0' && rate >= 0 && rate <= 1000) *fps = int(rate);
    }
    // The parse's result is not checked; size_parse describes when a rejected text still changes
    // the size.
    if (setting("STELVO_VIRTUALCAM_SIZE", value, sizeof value)) size_parse(value, width, height);
    source->kind = VcSource::PATTERN;
    // An unknown source name, or a raw file that cannot be read, leaves the pattern.
    if (!setting("STELVO_VIRTUALCAM_SOURCE", value, sizeof value)) return;
    if (strcmp(value, "counter") == 0) source->kind = VcSource::COUNTER;
    if (strcmp(value, "clock") == 0) source->kind = VcSource::CLOCK;
    if (strncmp(value, "raw:", 4) == 0 && raw_read(source, value + 4)) source->kind = VcSource::RAW;
}

void vc_source_fill(const VcSource &source, unsigned char *frame, int width, int height,
                    unsigned long k) {
    int stride = vc_stride(width);
    switch (source.kind) {
    case VcSource::COUNTER: counter_fill(frame, width, height, k); break;
    case VcSource::CLOCK: {
        counter_fill(frame, width, height, k);
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        // The counter overwrites the first 8 bytes of the buffer, which lie in the bottom line of
        // the bottom-up frame: two pixels and two bytes of a third.
        memcpy(frame, &now.QuadPart, sizeof now.QuadPart);
        break;
    }
    case VcSource::PATTERN:
        for (int y = 0; y < height; y++) {
            // Bottom-up: the first line is the picture's last row.
            unsigned char *pixel = frame + size_t(height - 1 - y) * stride;
            for (int x = 0; x < width; x++, pixel += 3) {
                // Picture row y, column x gets blue x mod 256, green y mod 256 and red 255 minus
                // the blue. At x = 300, blue is 44 and red is 211.
                pixel[0] = x & 0xFF;
                pixel[1] = y & 0xFF;
                pixel[2] = 255 - (x & 0xFF);
            }
        }
        break;
    case VcSource::RAW: {
        size_t frame_size = size_t(source.raw_width) * source.raw_height * 3;
        // Bytes short of a whole frame at the file's end are ignored. Frame k shows file frame k
        // mod frames, so a three-frame file loops 0, 1, 2, 0.
        size_t frames = source.raw.size() / frame_size;
        const unsigned char *picture = source.raw.data() + (k % frames) * frame_size;
        for (int y = 0; y < height; y++) {
            const unsigned char *row =
                picture + size_t(y) * source.raw_height / height * source.raw_width * 3;
            unsigned char *pixel = frame + size_t(height - 1 - y) * stride;
            for (int x = 0; x < width; x++, pixel += 3) {
                // Columns are chosen the same way, and the file's byte order is reversed into the
                // frame's B,G,R.
                const unsigned char *from = row + size_t(x) * source.raw_width / width * 3;
                pixel[0] = from[2];
                pixel[1] = from[1];
                pixel[2] = from[0];
            }
        }
        break;
    }
    }
}

int vc_stride(int width) {
    // Rounds 3 * width up to a multiple of 4, e.g. width 17 gives 51 bytes, rounded to 52.
    return (width * 3 + 3) & ~3;
}

AM_MEDIA_TYPE *vc_type_make(int width, int height, int fps) {
    auto *type = static_cast<AM_MEDIA_TYPE *>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    auto *info = static_cast<VIDEOINFOHEADER *>(CoTaskMemAlloc(sizeof(VIDEOINFOHEADER)));
    if (!type || !info) {
        CoTaskMemFree(type);
        CoTaskMemFree(info);
        return nullptr;
    }
    memset(type, 0, sizeof *type);
    memset(info, 0, sizeof *info);
    DWORD image = DWORD(vc_stride(width)) * DWORD(height);
    // With fps 0 (as fast as it can) the type advertises 333333 units of 100 ns, about 30 frames a
    // second, and the bit rate uses 30 as well.
    info->AvgTimePerFrame = fps > 0 ? 10000000 / fps : 333333;
    info->dwBitRate = image * 8 * DWORD(fps > 0 ? fps : 30);
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 24;
    info->bmiHeader.biCompression = BI_RGB;
    info->bmiHeader.biSizeImage = image;
    type->majortype = MEDIATYPE_Video;
    type->subtype = MEDIASUBTYPE_RGB24;
    type->bFixedSizeSamples = TRUE;
    type->lSampleSize = image;
    type->formattype = FORMAT_VideoInfo;
    type->cbFormat = sizeof(VIDEOINFOHEADER);
    type->pbFormat = reinterpret_cast<BYTE *>(info);
    return type;
}

void vc_type_clear(AM_MEDIA_TYPE *type) {
    CoTaskMemFree(type->pbFormat);
    type->pbFormat = nullptr;
    type->cbFormat = 0;
    if (type->pUnk) type->pUnk->Release();
    type->pUnk = nullptr;
}

void vc_type_free(AM_MEDIA_TYPE *type) {
    if (!type) return;
    vc_type_clear(type);
    CoTaskMemFree(type);
}

HRESULT vc_type_copy(AM_MEDIA_TYPE *to, const AM_MEDIA_TYPE *from) {
    *to = *from;
    if (from->cbFormat) {
        to->pbFormat = static_cast<BYTE *>(CoTaskMemAlloc(from->cbFormat));
        if (!to->pbFormat) {
            to->cbFormat = 0;
            return E_OUTOFMEMORY;
        }
        memcpy(to->pbFormat, from->pbFormat, from->cbFormat);
    }
    if (to->pUnk) to->pUnk->AddRef();
    return S_OK;
}

bool vc_type_size(const AM_MEDIA_TYPE *type, int *width, int *height) {
    if (!IsEqualGUID(type->majortype, MEDIATYPE_Video) ||
        !IsEqualGUID(type->subtype, MEDIASUBTYPE_RGB24) ||
        !IsEqualGUID(type->formattype, FORMAT_VideoInfo) ||
        type->cbFormat < sizeof(VIDEOINFOHEADER) || !type->pbFormat)
        return false;
    const BITMAPINFOHEADER &header =
        reinterpret_cast<const VIDEOINFOHEADER *>(type->pbFormat)->bmiHeader;
    if (header.biBitCount != 24 || header.biCompression != BI_RGB) return false;
    // Negative heights, which mean top-down frames, fail this range, so only bottom-up types
    // within the camera's sizes pass.
    if (header.biWidth < VC_SIZE_MIN || header.biWidth > VC_SIZE_MAX ||
        header.biHeight < VC_SIZE_MIN || header.biHeight > VC_SIZE_MAX)
        return false;
    *width = header.biWidth;
    *height = header.biHeight;
    return true;
}
