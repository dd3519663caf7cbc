// What the virtual camera shows, and the media types of its frames.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/virtualcam/virtualcam.h"
#include "vy/formats/vy_formats.h"
#include "vy/vy_raster_file.h"

namespace {

// True only when the variable is set, non-empty and fits with its terminator. When the buffer is
// too small GetEnvironmentVariableA returns the size it needs, which is at least size.
bool setting(const char *name, char *value, DWORD size) {
    DWORD length = GetEnvironmentVariableA(name, value, size);
    return length > 0 && length < size;
}

// Pixels held of a file at most: a long video plays its first part only.
constexpr size_t FILE_BYTES_MAX = size_t(512) << 20;

// A bitmap raster (planar RGB, or one plane of palette indices, bottom-up) as a picture.
VcPicture picture_from_raster(const VyRaster &raster) {
    // The result is packed BGR with 3 bytes a pixel, no row padding, and rows in the raster's
    // order.
    VcPicture picture;
    picture.width = raster.width;
    picture.height = raster.height;
    picture.bgr.resize(size_t(raster.pixel_count) * 3);
    unsigned char *pixel = picture.bgr.data();
    for (int i = 0; i < raster.pixel_count; i++, pixel += 3) {
        if (raster.depth >= 3) {
            pixel[0] = raster.planes[2][i];
            pixel[1] = raster.planes[1][i];
            pixel[2] = raster.planes[0][i];
        } else {
            int index = raster.planes[0][i];
            // An index beyond the palette gets colour 0.
            uint32_t colour = index < raster.palette_count ? raster.palette[index] : 0;
            vy_rgb_unpack(&pixel[2], &pixel[1], &pixel[0], colour);
        }
    }
    return picture;
}

// Every image of the file that can be read; an image that cannot is left out.
bool file_read(VcSource *source, const char *path) {
    // The toolkit is used by one thread at a time; cameras may be made on several.
    static SRWLOCK lock = SRWLOCK_INIT;
    static bool avi_registered = false;
    AcquireSRWLockExclusive(&lock);
    // The video format joins the registry before its first use.
    if (!avi_registered) vy_avi_register();
    vy_formats_register();
    avi_registered = true;
    VyError error = VY_ERR_NONE;
    // A file that cannot be opened gives a count of 0, so no pictures are read and the result is
    // false.
    VyImageFile *file = vy_file_open(path, &error);
    int count = 0;
    if (file) vy_file_info(file, nullptr, nullptr, &count);
    size_t held = 0;
    // Reading stops once the held bytes reach the limit, so the last picture may pass it. With
    // 1920x1080 images of 6220800 bytes, 87 are read.
    for (int index = 0; index < count && held < FILE_BYTES_MAX; index++) {
        VyRaster *raster = vy_bitmap_from_file(file, index, &error);
        // A raster that comes with an error is left out but still destroyed.
        if (raster && error == VY_ERR_NONE) {
            source->pictures.push_back(picture_from_raster(*raster));
            held += source->pictures.back().bgr.size();
        }
        vy_raster_destroy(raster);
    }
    if (file) vy_file_close(file);
    ReleaseSRWLockExclusive(&lock);
    return !source->pictures.empty();
}

// Fills every pixel with the low 24 bits of k, blue taking the lowest byte: k = 0x010203 gives
// blue 3, green 2, red 1. Row padding is left as it is.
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

// Accepts "WxH" with up to five digits each and nothing after; %n records how much was read.
// "640x480" passes, while "640x480 " and "640X480" fail. The outputs are written only on success.
bool vc_size_parse(const char *text, int *width, int *height) {
    int w, h, used = 0;
    if (sscanf(text, "%5dx%5d%n", &w, &h, &used) != 2 || text[used] != '\0') return false;
    if (w < VC_SIZE_MIN || w > VC_SIZE_MAX || h < VC_SIZE_MIN || h > VC_SIZE_MAX) return false;
    *width = w;
    *height = h;
    return true;
}

// Starts from 30 fps, 640x480, no step mode and the pattern, and each environment setting
// overrides its default. A bad value keeps the default, and a rate of 0 is allowed.
void vc_source_read(VcSource *source, int *fps, bool *step, int *width, int *height) {
    char value[1024];
    *fps = 30;
    *step = setting("STELVO_VIRTUALCAM_STEP", value, sizeof value) && strcmp(value, "1") == 0;
    *width = 640;
    *height = 480;
    if (setting("STELVO_VIRTUALCAM_FPS", value, sizeof value)) {
        char *end;
        long rate = strtol(value, &end, 10);
        if (*end == '\0' && rate >= 0 && rate <= 1000) *fps = int(rate);
    }
    // A size that does not parse leaves 640x480 in place, because vc_size_parse writes nothing on
    // failure.
    if (setting("STELVO_VIRTUALCAM_SIZE", value, sizeof value)) vc_size_parse(value, width, height);
    source->kind = VcSource::PATTERN;
    if (!setting("STELVO_VIRTUALCAM_SOURCE", value, sizeof value)) return;
    if (strcmp(value, "counter") == 0) source->kind = VcSource::COUNTER;
    if (strcmp(value, "clock") == 0) source->kind = VcSource::CLOCK;
    // A file source is used only when at least one image was read; otherwise the pattern stays.
    if (strncmp(value, "file:", 5) == 0 && file_read(source, value + 5))
        source->kind = VcSource::IMAGES;
}

// frame holds height rows of vc_stride(width) bytes, each pixel 3 bytes in BGR order.
void vc_source_fill(const VcSource &source, unsigned char *frame, int width, int height,
                    unsigned long k) {
    int stride = vc_stride(width);
    switch (source.kind) {
    case VcSource::COUNTER: counter_fill(frame, width, height, k); break;
    case VcSource::CLOCK: {
        counter_fill(frame, width, height, k);
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        // The counter colour is overwritten in the first 8 bytes, the start of the bottom row,
        // with the performance counter value taken as the frame is filled.
        memcpy(frame, &now.QuadPart, sizeof now.QuadPart);
        break;
    }
    case VcSource::PATTERN:
        for (int y = 0; y < height; y++) {
            // Bottom-up: the first line is the picture's last row.
            unsigned char *pixel = frame + size_t(height - 1 - y) * stride;
            for (int x = 0; x < width; x++, pixel += 3) {
                // Blue rises with x and red falls with it, repeating every 256 columns: x = 300
                // gives blue 44 and red 211.
                pixel[0] = x & 0xFF;
                pixel[1] = y & 0xFF;
                pixel[2] = 255 - (x & 0xFF);
            }
        }
        break;
    case VcSource::IMAGES: {
        // Pictures cycle with k: with 3 pictures, frame 7 shows picture 1.
        const VcPicture &picture = source.pictures[k % source.pictures.size()];
        // Both bottom-up: output line y shows the picture's line at the same height.
        for (int y = 0; y < height; y++) {
            // Nearest-row scaling: a 240-row picture in a 480-row frame gives output row 5 the
            // picture's row 5 * 240 / 480 = 2. Columns scale the same way.
            const unsigned char *line =
                picture.bgr.data() + size_t(y) * picture.height / height * picture.width * 3;
            unsigned char *pixel = frame + size_t(y) * stride;
            for (int x = 0; x < width; x++, pixel += 3)
                memcpy(pixel, line + size_t(x) * picture.width / width * 3, 3);
        }
        break;
    }
    }
}

// Bytes per row rounded up to a multiple of 4: width 5 gives 15 rounded to 16, and 640 gives 1920.
int vc_stride(int width) {
    return (width * 3 + 3) & ~3;
}

// Both the type and its VIDEOINFOHEADER are CoTaskMem allocations, freed together by vc_type_free.
// The result is null if either allocation fails.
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
    // A rate of 0 falls back to 30 fps, both here and in the bit rate.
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

// Frees what the type points to but not the type itself, so it suits a structure held by value
// such as the connected type.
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

// Starts with a plain structure copy, then gives to its own format block and its own pUnk
// reference. Whatever to held before is overwritten, not freed.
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

// Only uncompressed 24-bit RGB video described by a VIDEOINFOHEADER, with both sides from
// VC_SIZE_MIN to VC_SIZE_MAX, passes. The outputs are written only when it does.
bool vc_type_size(const AM_MEDIA_TYPE *type, int *width, int *height) {
    if (!IsEqualGUID(type->majortype, MEDIATYPE_Video) ||
        !IsEqualGUID(type->subtype, MEDIASUBTYPE_RGB24) ||
        !IsEqualGUID(type->formattype, FORMAT_VideoInfo) ||
        type->cbFormat < sizeof(VIDEOINFOHEADER) || !type->pbFormat)
        return false;
    const BITMAPINFOHEADER &header =
        reinterpret_cast<const VIDEOINFOHEADER *>(type->pbFormat)->bmiHeader;
    if (header.biBitCount != 24 || header.biCompression != BI_RGB) return false;
    if (header.biWidth < VC_SIZE_MIN || header.biWidth > VC_SIZE_MAX ||
        header.biHeight < VC_SIZE_MIN || header.biHeight > VC_SIZE_MAX)
        return false;
    *width = header.biWidth;
    *height = header.biHeight;
    return true;
}
