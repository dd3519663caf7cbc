#include "vy/formats/vy_avi.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "vy/vy_line.h"
#include "vy/vy_progress.h"

namespace {

constexpr const char *compression_names[] = {"NONE", "RLE",  "CINEPACK", "MSVC", "M261",
                                             "M263", "I420", "IV32",     "IV41", "IV50",
                                             "IYUV", "MPG4", "MP42",     "DIVX", "CUSTOM"};
constexpr int compression_count = 15;
constexpr int custom_index = 14;
// Compressor FourCCs of the names above ("NONE" and "CUSTOM" have none of their own).
constexpr const char *compression_fourccs[] = {"DIB ", "MRLE", "cvid", "MSVC", "M261",
                                               "M263", "I420", "IV32", "IV41", "IV50",
                                               "IYUV", "MPG4", "MP42", "DIVX"};

constexpr int line_slack = 4; // a DIB line is padded to 4 bytes beyond the file line
// Room kept for the library: before the first frame its headers (padded to 2 KiB) beside the
// stream format; after the last frame the index, 16 bytes a frame, and what it pads with.
constexpr uint64_t head_room = 4096;
constexpr uint64_t tail_room = 1024;
constexpr uint64_t index_entry = 16;
// Room is set aside this far ahead of the frames, so that it is asked for once in many frames.
constexpr uint64_t room_step = uint64_t(16) << 20;
constexpr UINT mode_create = OF_WRITE | OF_CREATE;
constexpr UINT choose_flags = ICMF_CHOOSE_KEYFRAME | ICMF_CHOOSE_DATARATE;

DWORD fourcc_of(const char *text) {
    DWORD code = 0;
    for (int i = 0; i < 4 && text[i]; ++i) code |= DWORD((unsigned char)text[i]) << (8 * i);
    return code;
}

DWORD fourcc_of_compression(const char *name) {
    for (int i = 0; i < custom_index; ++i)
        if (std::strcmp(name, compression_names[i]) == 0) return fourcc_of(compression_fourccs[i]);
    return fourcc_of(name);
}

void compression_of_handler(DWORD handler, char *name) {
    if (handler == fourcc_of("DIB "))
        std::strcpy(name, "NONE");
    else if (handler == fourcc_of("MRLE"))
        std::strcpy(name, "RLE");
    else if (handler == fourcc_of("cvid"))
        std::strcpy(name, "CINEPACK");
    else {
        for (int i = 0; i < 4; ++i) name[i] = char(handler >> (8 * i));
        name[4] = '\0';
    }
}

// 3 lets the registry's search go on to the other formats. The platform's AVI library may
// report a file it does not recognise as a read failure, whatever its extension: that
// too must not end the search.
VyError open_error(HRESULT hr) {
    if (hr == AVIERR_FILEOPEN) return VY_ERR_OPEN;
    if (hr == AVIERR_BADFORMAT || hr == REGDB_E_CLASSNOTREG || hr == AVIERR_FILEREAD)
        return VY_ERR_FORMAT;
    return VY_ERR_ACCESS;
}

int zero_bits_below(uint32_t mask) {
    if (mask == 0) return 0;
    int n = 0;
    for (; !(mask & 1); mask >>= 1) ++n;
    return n;
}

// One value of the listed type from an attribute's data, whatever type it was stored as;
// none when the attribute is absent or its data is shorter than one value.
template <typename T>
std::optional<T> attr_value(VyFormat *format, const char *name) {
    VyDataType type;
    int count;
    void *data = vy_format_attrs(format)->get(name, &type, &count);
    if (!data || int64_t(count) * vy_type_size(type) < int64_t(sizeof(T))) return std::nullopt;
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

void masks_set(VyAviFormat *f, uint32_t red, uint32_t green, uint32_t blue) {
    f->red_mask = red;
    f->green_mask = green;
    f->blue_mask = blue;
    f->red_shift = zero_bits_below(red);
    f->green_shift = zero_bits_below(green);
    f->blue_shift = zero_bits_below(blue);
}

// The masks of a 16- or 32-bit frame: its bit fields, else the default layouts.
void vy_avi_masks_set(VyAviFormat *f, const VyDib *dib) {
    if (dib->header->biCompression == BI_BITFIELDS) {
        const auto *fields = reinterpret_cast<const uint32_t *>(dib->colors);
        masks_set(f, fields[0], fields[1], fields[2]);
    } else if (dib->header->biBitCount == 16) {
        masks_set(f, 0x7C00, 0x03E0, 0x001F);
    } else {
        masks_set(f, 0xFF0000, 0xFF00, 0xFF);
    }
}

unsigned char scaled(uint32_t v, uint32_t mask, int shift) {
    uint32_t top = mask >> shift;
    return top ? (unsigned char)(((v & mask) >> shift) * 255 / top) : 0;
}

// In place on the file line: DIB pixels (blue, green, red) to red-green-blue samples on
// reading; the same exchange with the writer's masks on writing.
void vy_avi_line_convert(VyAviFormat *f, int bits) {
    unsigned char *line = f->line_buffer;
    int width = f->width;
    if (bits == 16) {
        // The line grows from 2 to 3 bytes a pixel: last pixel first.
        for (int x = width - 1; x >= 0; --x) {
            uint32_t v = line[2 * x] | line[2 * x + 1] << 8;
            unsigned char *p = line + 3 * size_t(x);
            p[0] = scaled(v, f->red_mask, f->red_shift);
            p[1] = scaled(v, f->green_mask, f->green_shift);
            p[2] = scaled(v, f->blue_mask, f->blue_shift);
        }
    } else if (bits == 32) {
        for (int x = 0; x < width; ++x) {
            unsigned char *p = line + 4 * size_t(x);
            uint32_t v = p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
            p[0] = (unsigned char)((v & f->red_mask) >> f->red_shift);
            p[1] = (unsigned char)((v & f->green_mask) >> f->green_shift);
            p[2] = (unsigned char)((v & f->blue_mask) >> f->blue_shift);
            p[3] = (unsigned char)(v >> 24);
        }
    } else {
        for (int x = 0; x < width; ++x) std::swap(line[3 * x], line[3 * x + 2]);
    }
}

// Palette of an 8-bit or smaller frame from its colour table; at most a file palette's room.
void palette_read(VyAviFormat *f, const RGBQUAD *table, int count) {
    if (count > VY_PALETTE_SIZE) count = VY_PALETTE_SIZE;
    f->palette_count = count;
    for (int i = 0; i < count; ++i)
        f->palette[i] = vy_rgb_pack(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
}

void palette_write(VyAviFormat *f) {
    int count = f->palette_count < VY_PALETTE_SIZE ? f->palette_count : VY_PALETTE_SIZE;
    for (int i = 0; i < count; ++i) {
        RGBQUAD &entry = f->frame->colors[i];
        vy_rgb_unpack(&entry.rgbRed, &entry.rgbGreen, &entry.rgbBlue, f->palette[i]);
        entry.rgbReserved = 0;
    }
}

int frame_head_size(const VyDib *dib) {
    return dib->total_size - dib->image_size;
}

// The frame buffer takes images of the first image's size and colour space only.
bool frame_fits(const VyAviFormat *f) {
    return f->frame->header->biWidth == f->width && f->frame->header->biHeight == f->height &&
           vy_color_space(f->file_mode) == vy_color_space(f->caller_mode);
}

// Undoes a first header write that failed, so that the writer is back before its first image.
void first_image_undo(VyAviFormat *f) {
    if (f->compressing) ICCompressorFree(&f->options);
    f->compressing = 0;
    if (f->stream) AVIStreamRelease(f->stream);
    f->stream = nullptr;
    vy_dib_destroy(f->frame);
    f->frame = nullptr;
}

// Opens the compressor the file's compression name asks for; 5 when "CUSTOM" is cancelled.
// Without a compressor the stream is written raw.
VyError compressor_open(VyAviFormat *f) {
    std::memset(&f->options, 0, sizeof f->options);
    f->options.cbSize = sizeof f->options;
    if (std::strcmp(f->compression, compression_names[custom_index]) == 0) {
        char title[] = "Choose Compression";
        if (!ICCompressorChoose(nullptr, choose_flags, f->frame->info, nullptr, &f->options, title))
            return VY_ERR_COMPRESSION;
    } else {
        f->options.dwFlags = ICMF_COMPVARS_VALID;
        f->options.fccType = ICTYPE_VIDEO;
        f->options.lKey = attr_value<int32_t>(f, "KeyFrameRate").value_or(15);
        std::optional<int32_t> rate = attr_value<int32_t>(f, "DataRate");
        f->options.lDataRate = rate ? *rate / 8 : 300;
        f->options.lQ = attr_value<int32_t>(f, "AVIQuality").value_or(-1);
        f->options.fccHandler = fourcc_of_compression(f->compression);
        f->options.hic = ICOpen(ICTYPE_VIDEO, f->options.fccHandler, ICMODE_COMPRESS);
    }
    if (!f->options.hic) {
        ICCompressorFree(&f->options);
        f->compressing = 0;
    }
    return VY_ERR_NONE;
}

// The stream of the first image, and its format; 0, 2 or 5.
VyError stream_start(VyAviFormat *f) {
    f->rate = vy_avi_rate(f->fps);
    if (!f->rate.rate) return VY_ERR_DATA;
    AVISTREAMINFOA info = {};
    info.fccType = streamtypeVIDEO;
    info.fccHandler = f->compressing ? f->options.fccHandler : fourcc_of("DIB ");
    info.dwScale = f->rate.scale;
    info.dwRate = f->rate.rate;
    info.dwQuality = f->compressing ? DWORD(f->options.lQ) : DWORD(-1);
    SetRect(&info.rcFrame, 0, 0, f->width, f->height);
    if (AVIFileCreateStreamA(f->file, &f->stream, &info) != 0) {
        f->stream = nullptr;
        return VY_ERR_ACCESS;
    }
    HRESULT hr;
    if (f->compressing) {
        if (!ICSeqCompressFrameStart(&f->options, f->frame->info)) return VY_ERR_COMPRESSION;
        LONG size = LONG(ICCompressGetFormatSize(f->options.hic, f->frame->info));
        hr = AVIStreamSetFormat(f->stream, 0, f->options.lpbiOut, size);
        if (hr != 0) ICSeqCompressFrameEnd(&f->options);
        f->frames_end = head_room + uint64_t(size);
    } else {
        hr = AVIStreamSetFormat(f->stream, 0, f->frame->info, frame_head_size(f->frame));
        f->frames_end = head_room + uint64_t(frame_head_size(f->frame));
    }
    return hr == 0 ? VY_ERR_NONE : VY_ERR_ACCESS;
}

// Checks a decoded frame against the lines the file was sized for.
bool frame_readable(const VyAviFormat *f, const VyDib *dib) {
    int64_t rows = dib->header->biHeight;
    if (rows < 0) rows = -rows;
    return dib->header->biBitCount <= f->stream_bits && rows >= f->height &&
           dib->pitch <= f->allocated;
}

} // namespace

VyAviFormat::VyAviFormat()
    : VyFormat("AVI", "Windows Audio-Video Interleaved RIFF", "*.avi;", compression_names,
               compression_count, 1) {}

VyError VyAviFormat::open_read(const char *path) {
    AVIFileInit();
    HRESULT hr = AVIFileOpenA(&file, path, OF_READ, nullptr);
    if (hr != 0) {
        file = nullptr;
        AVIFileExit();
        return open_error(hr);
    }
    hr = AVIFileGetStream(file, &stream, streamtypeVIDEO, 0);
    AVISTREAMINFOA info = {};
    if (hr == 0) hr = AVIStreamInfoA(stream, &info, sizeof info);
    if (hr != 0) {
        if (stream) AVIStreamRelease(stream);
        stream = nullptr;
        AVIFileRelease(file);
        file = nullptr;
        AVIFileExit();
        return hr == AVIERR_NODATA ? VY_ERR_DATA : VY_ERR_ACCESS;
    }
    image_count = int(info.dwLength);
    fps = info.dwScale ? float(double(info.dwRate) / double(info.dwScale)) : 0.0f;
    compression_of_handler(info.fccHandler, compression);
    decompressor = nullptr;
    compressing = 0;
    frame = nullptr;
    current_frame = 0;
    return VY_ERR_NONE;
}

VyError VyAviFormat::create_write(const char *path) {
    AVIFileInit();
    HRESULT hr = AVIFileOpenA(&file, path, mode_create, nullptr);
    if (hr != 0) {
        file = nullptr;
        AVIFileExit();
        return open_error(hr);
    }
    // The file just created: whatever its name comes to name later, this is the one written.
    written = CreateFileA(path, GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (written == INVALID_HANDLE_VALUE) {
        AVIFileRelease(file);
        file = nullptr;
        AVIFileExit();
        return VY_ERR_OPEN;
    }
    decompressor = nullptr;
    stream = nullptr;
    compressing = 0;
    frame = nullptr;
    reserved = 0;
    return VY_ERR_NONE;
}

VyError VyAviFormat::close() {
    vy_dib_destroy(frame);
    frame = nullptr;
    if (compressing) {
        ICSeqCompressFrameEnd(&options);
        ICCompressorFree(&options);
    }
    if (decompressor) AVIStreamGetFrameClose(decompressor);
    bool streamed = stream != nullptr;
    if (stream) AVIStreamRelease(stream);
    AVIFileRelease(file);
    AVIFileExit();
    VyError result = VY_ERR_NONE;
    if (written != INVALID_HANDLE_VALUE) {
        // The file is complete once released; its rate is the one "FPS" holds now (a live
        // source's is known only at the end), else the one it started with.
        VyAviRate last = vy_avi_rate(attr_value<float>(this, "FPS").value_or(0.0f));
        if (streamed && !vy_avi_headers_fix(written, last.rate ? last : rate))
            result = VY_ERR_ACCESS;
        CloseHandle(written);
    }
    written = INVALID_HANDLE_VALUE;
    decompressor = nullptr;
    stream = nullptr;
    file = nullptr;
    return result;
}

void *VyAviFormat::native_handle() {
    return file;
}

VyError VyAviFormat::read_info(int index) {
    current_frame = index;
    if (decompressor) {
        if (stream_bits < 8) bit_pack = stream_bits;
        return VY_ERR_NONE;
    }
    LONG size = 0;
    if (AVIStreamReadFormat(stream, 0, nullptr, &size) != 0 || size < VY_DIB_HEADER_SIZE)
        return VY_ERR_ACCESS;
    std::vector<unsigned char> format(size_t(size), 0);
    if (AVIStreamReadFormat(stream, 0, format.data(), &size) != 0) return VY_ERR_ACCESS;
    BITMAPINFOHEADER header;
    std::memcpy(&header, format.data(), sizeof header);
    int64_t rows = header.biHeight;
    file_mode = 0;
    if (rows < 0) {
        rows = -rows;
        file_mode = VY_TOPDOWN;
    }
    if (rows > INT32_MAX) return VY_ERR_DATA;
    width = header.biWidth;
    height = int(rows);
    vy_format_attrs(this)->set("FPS", VY_FLOAT, 1, &fps);
    file_type = VY_BYTE;
    stream_bits = header.biBitCount;
    if (stream_bits > 8) {
        file_mode |= VY_RGB | VY_PACKED | (stream_bits == 32 ? VY_ALPHA : 0);
    } else {
        file_mode |= VY_MAP;
        int count = 1 << stream_bits;
        if (header.biClrUsed != 0 && header.biClrUsed < DWORD(count)) count = int(header.biClrUsed);
        // Only the entries the format holds.
        int held = (size - VY_DIB_HEADER_SIZE) / int(sizeof(RGBQUAD));
        palette_read(this, reinterpret_cast<const RGBQUAD *>(format.data() + VY_DIB_HEADER_SIZE),
                     count < held ? count : held);
    }
    if (stream_bits < 8) bit_pack = stream_bits;
    extra = line_slack;
    decompressor = AVIStreamGetFrameOpen(stream, nullptr);
    return decompressor ? VY_ERR_NONE : VY_ERR_ACCESS;
}

VyError VyAviFormat::read_data(void *buffer) {
    vy_progress_total(progress, height, "Reading AVI Frame...");
    void *packed = decompressor ? AVIStreamGetFrame(decompressor, current_frame) : nullptr;
    if (!packed) return VY_ERR_ACCESS;
    std::unique_ptr<VyDib, void (*)(VyDib *)> wrapper(vy_dib_wrap(packed, nullptr), vy_dib_destroy);
    if (!wrapper || !frame_readable(this, wrapper.get())) return VY_ERR_ACCESS;
    const VyDib *dib = wrapper.get();
    int bits = dib->header->biBitCount;
    if (bits == 16 || bits == 32) vy_avi_masks_set(this, dib);
    if (bits <= 8) palette_read(this, dib->colors, dib->color_count);
    for (int y = 0; y < height; ++y) {
        std::memcpy(line_buffer, dib->bits + size_t(y) * size_t(dib->pitch), size_t(dib->pitch));
        if (bits > 8) vy_avi_line_convert(this, bits);
        vy_line_get(this, buffer, y, 0);
        if (!vy_progress_step(progress)) return VY_ERR_ABORTED;
    }
    ++current_frame;
    return VY_ERR_NONE;
}

VyError VyAviFormat::check_write(const char *, VyColorMode mode, VyDataType type) const {
    // RGB, Map, Gray and Binary are what a DIB holds.
    if (vy_color_space(mode) > VY_BINARY || type != VY_BYTE) return VY_ERR_DATA;
    return VY_ERR_NONE;
}

VyError VyAviFormat::write_info() {
    if (frame) return frame_fits(this) ? VY_ERR_NONE : VY_ERR_DATA;
    file_type = VY_BYTE;
    file_mode = vy_color_space(caller_mode);
    int bits = 8;
    if (file_mode == VY_RGB) {
        file_mode |= VY_PACKED;
        bits = 24;
        if (vy_mode_has_alpha(caller_mode)) {
            file_mode |= VY_ALPHA;
            bits = 32;
            masks_set(this, 0xFF0000, 0xFF00, 0xFF);
        }
    }
    extra = line_slack;
    fps = attr_value<float>(this, "FPS").value_or(15.0f);
    compressing = compression[0] != '\0' && std::strcmp(compression, "NONE") != 0;
    frame = vy_dib_create(width, height, bits);
    if (!frame) return VY_ERR_MEMORY;
    // Nothing of the new block may reach the file unset: the colour table beyond the
    // palette, and the padding of the lines.
    std::memset(frame->colors, 0, size_t(frame->total_size - VY_DIB_HEADER_SIZE));
    if (bits <= 8) palette_write(this);
    VyError result = compressing ? compressor_open(this) : VY_ERR_NONE;
    if (result == VY_ERR_NONE) result = stream_start(this);
    if (result != VY_ERR_NONE) first_image_undo(this);
    return result;
}

VyError VyAviFormat::write_data(const void *buffer) {
    if (!frame || !stream) return VY_ERR_ACCESS;
    if (!frame_fits(this)) return VY_ERR_DATA;
    vy_progress_total(progress, height, "Writing AVI Frame...");
    int bits = frame->header->biBitCount;
    if (bits <= 8) {
        palette_write(this);
        AVIStreamSetFormat(stream, 0, frame->info, frame_head_size(frame));
    }
    size_t used = size_t(frame->pitch - frame->padding);
    for (int y = 0; y < height; ++y) {
        vy_line_put(this, buffer, y, 0);
        if (bits > 8) vy_avi_line_convert(this, bits);
        std::memcpy(frame->bits + size_t(y) * size_t(frame->pitch), line_buffer, used);
        if (!vy_progress_step(progress)) return VY_ERR_ABORTED;
    }
    void *data = frame->bits;
    LONG size = frame->image_size;
    // A raw frame stands alone: it is a key frame, so that readers can seek to it.
    DWORD flags = compressing ? 0 : AVIIF_KEYFRAME;
    if (compressing) {
        BOOL key = FALSE;
        LONG packed_size = size;
        void *packed = ICSeqCompressFrame(&options, 0, frame->bits, &key, &packed_size);
        if (key) flags = AVIIF_KEYFRAME;
        if (packed) {
            data = packed;
            size = packed_size;
        }
    }
    // The library would take a frame past its offsets and a refused write without a word:
    // the room for the frame and for the index that follows is set aside first.
    uint64_t chunk = 8 + uint64_t(size) + uint64_t(size & 1);
    uint64_t needed = frames_end + chunk + tail_room + index_entry * uint64_t(image_count + 1);
    if (!vy_avi_reserve(written, &reserved, needed, std::min(size_limit, needed + room_step)) ||
        AVIStreamWrite(stream, image_count, 1, data, size, flags, nullptr, nullptr) != 0)
        return VY_ERR_ACCESS;
    frames_end += chunk;
    ++image_count;
    return VY_ERR_NONE;
}

VyFormat *vy_avi_make() {
    return new (std::nothrow) VyAviFormat();
}

void vy_avi_register() {
    vy_format_register(vy_avi_make);
}
