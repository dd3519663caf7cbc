/*
 * Moves one stored line between a format's line buffer and the caller's whole-image buffer, in
 * both directions. vy_line_put flips the line index when the two modes' top-down flags differ and
 * copies the caller's samples into file layout. It then bit-packs the line and applies the
 * representation offset or widening. vy_line_get undoes those two steps first, then copies the
 * samples back, reducing them to bytes or converting to RGB when the type or colour space differs.
 * vy_line_buffer_fit sizes the shared buffer beforehand, and vy_line_total with vy_line_advance
 * drive the line and plane counter.
 */
#include "vy/vy_line.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "vy/vy_color.h"

namespace {

struct Complex {
    float re, im;
};

// The geometry of one line transfer.
struct Transfer {
    int width, height;
    int file_depth, caller_depth;
    bool file_packed;
    // Caller component c of the transfer's line starts at caller_line + c x caller_component
    // and its pixels lie caller_stride samples apart.
    size_t caller_line, caller_component;
    int caller_stride;
    size_t caller_start(int c) const { return caller_line + caller_component * size_t(c); }
};

// y is the caller's line index after the flip.
Transfer transfer_of(const VyImageFile *file, int y) {
    Transfer t;
    t.width = file->width;
    t.height = file->height;
    t.file_depth = vy_mode_depth(file->file_mode);
    t.caller_depth = vy_mode_depth(file->caller_mode);
    t.file_packed = vy_mode_is_packed(file->file_mode);
    // A packed caller with width 10, depth 3 and y 2 gives caller_line 60, component 1 and stride
    // 3. A planar caller with height 4 gives caller_line 20, component 40 and stride 1.
    if (vy_mode_is_packed(file->caller_mode)) {
        t.caller_line = size_t(t.caller_depth) * size_t(t.width) * size_t(y);
        t.caller_component = 1;
        t.caller_stride = t.caller_depth;
    } else {
        t.caller_line = size_t(t.width) * size_t(y);
        t.caller_component = size_t(t.width) * size_t(t.height);
        t.caller_stride = 1;
    }
    return t;
}

int caller_line_of(const VyImageFile *file, int line) {
    bool flip = vy_mode_is_topdown(file->file_mode) != vy_mode_is_topdown(file->caller_mode);
    return flip ? file->height - 1 - line : line;
}

bool same_layout(const VyImageFile *file) {
    // When the low bits of both modes match, the line moves with one byte copy instead of
    // per-sample loops.
    return (file->file_mode & 0x3FF) == (file->caller_mode & 0x3FF);
}

// Write path: caller layout to file layout, same type.
template <class T>
void layout_put(const Transfer &t, int plane, T *line, const T *caller) {
    if (t.file_packed) {
        // Only components both sides have are copied. A 4-component file from a 3-component caller
        // leaves each pixel's fourth sample as the buffer held it.
        int n = t.file_depth < t.caller_depth ? t.file_depth : t.caller_depth;
        for (int c = 0; c < n; ++c) {
            const T *src = caller + t.caller_start(c);
            for (int x = 0; x < t.width; ++x)
                line[size_t(t.file_depth) * x + c] = src[size_t(t.caller_stride) * x];
        }
    } else if (plane < t.caller_depth) {
        const T *src = caller + t.caller_start(plane);
        for (int x = 0; x < t.width; ++x) line[x] = src[size_t(t.caller_stride) * x];
    }
}

unsigned char to_byte(unsigned char v) {
    return v;
}

unsigned char to_byte(uint16_t v) {
    if (v == 0) return 0;
    if (v == 65535) return 255;
    // Maps 0..65535 onto 0..255 with both ends exact: 32768 gives 128 and 257 gives 1.
    return (unsigned char)((v + 0.5) / 65536.0 * 256.0);
}

// Integer samples count as 24-bit quantities.
unsigned char to_byte(int32_t v) {
    if (v <= 0) return 0;
    if (v >= 16777215) return 255;
    // 8388608 gives 128.
    return (unsigned char)((v + 0.5) / 16777216.0 * 256.0);
}

unsigned char to_byte(float v) {
    if (v >= 1.0f) return 255;
    if (!(v > 0.0f)) return 0; // NaN too
    // 0.5 gives 128.
    return (unsigned char)(v * 256.0f);
}

unsigned char to_byte(Complex v) {
    return to_byte(vy_complex_abs(v.re, v.im));
}

// A file sample as a caller sample: unchanged, or reduced to a byte.
template <class U, class T>
U sample_as(T v) {
    if constexpr (std::is_same_v<U, T>)
        return v;
    else
        return to_byte(v);
}

// Read path: file layout to caller layout, in the file's type or as bytes.
template <class T, class U>
void layout_get(const Transfer &t, int plane, const T *line, U *caller) {
    if (t.file_packed) {
        // As in layout_put, components beyond the smaller depth are not written.
        int n = t.file_depth < t.caller_depth ? t.file_depth : t.caller_depth;
        for (int c = 0; c < n; ++c) {
            U *dst = caller + t.caller_start(c);
            for (int x = 0; x < t.width; ++x)
                dst[size_t(t.caller_stride) * x] = sample_as<U>(line[size_t(t.file_depth) * x + c]);
        }
    } else if (plane < t.caller_depth) {
        U *dst = caller + t.caller_start(plane);
        for (int x = 0; x < t.width; ++x) dst[size_t(t.caller_stride) * x] = sample_as<U>(line[x]);
    }
}

template <class T>
void pixel_to_rgb(T *px, int space, VyDataType type) {
    vy_pixel_to_rgb(px, space, type);
}
void pixel_to_rgb(Complex *, int, VyDataType) {} // refused by vy_file_can_convert

// Read path with the caller's samples as bytes, converting the colour space to RGB when
// the spaces differ.
template <class T>
void convert_get(const VyImageFile *file, const Transfer &t, int plane, const T *line,
                 unsigned char *caller) {
    int file_space = vy_color_space(file->file_mode);
    // A planar file, or one whose colour space matches the caller's, needs only layout and byte
    // reduction, with no space conversion.
    if (!t.file_packed || file_space == vy_color_space(file->caller_mode)) {
        layout_get(t, plane, line, caller);
        return;
    }
    // Only conversion to an RGB caller is done. Any other target space leaves the caller's buffer
    // unchanged for this line.
    if (vy_color_space(file->caller_mode) != VY_RGB) return;
    // CMYK takes four colour samples and other spaces three, never more than the file has. px
    // starts zeroed, so a missing component converts as 0.
    int colours = file_space == VY_CMYK ? 4 : 3;
    if (colours > t.file_depth) colours = t.file_depth;
    // Alpha is carried only when both modes have it, the file holds a sample after the colours,
    // and the caller has a fourth component.
    bool alpha = vy_mode_has_alpha(file->file_mode) && vy_mode_has_alpha(file->caller_mode) &&
                 t.file_depth > colours && t.caller_depth > 3;
    unsigned char *dst[4];
    for (int c = 0; c < 4 && c < t.caller_depth; ++c) dst[c] = caller + t.caller_start(c);
    for (int x = 0; x < t.width; ++x) {
        const T *src = line + size_t(t.file_depth) * x;
        T px[4] = {};
        for (int c = 0; c < colours; ++c) px[c] = src[c];
        pixel_to_rgb(px, file_space, file->file_type);
        size_t at = size_t(t.caller_stride) * x;
        for (int c = 0; c < 3 && c < t.caller_depth; ++c) dst[c][at] = to_byte(px[c]);
        if (alpha) dst[3][at] = to_byte(src[colours]);
    }
}

// Sign offsets of integer samples in the file (the int offset is 24-bit).
template <class T, class U>
void offset_add(void *line, int n, U offset) {
    T *p = static_cast<T *>(line);
    // Adds in U and truncates to T: a byte 200 + 128 = 328 wraps to 72. For bytes and ushorts the
    // same offset therefore both sets and removes the bias.
    for (int i = 0; i < n; ++i) p[i] = T(U(p[i]) + offset);
}

void repr_out(const VyImageFile *file) {
    int n = vy_line_samples(file->width, file->file_mode);
    switch (file->file_type) {
    case VY_BYTE: offset_add<unsigned char, unsigned>(file->line_buffer, n, 128u); break;
    case VY_USHORT: offset_add<uint16_t, unsigned>(file->line_buffer, n, 0x8000u); break;
    // The 24-bit offset does not wrap within 32 bits, so repr_in subtracts it instead.
    case VY_INT: offset_add<int32_t, uint32_t>(file->line_buffer, n, 0x800000u); break;
    case VY_CFLOAT: n *= 2; [[fallthrough]];
    case VY_FLOAT: {
        // Widened in place from the last sample down so nothing is overwritten unread.
        unsigned char *p = file->line_buffer;
        // There is room because vy_line_buffer_fit sets extra to the line size when repr is 1. For
        // example, 10 floats take 40 bytes and become 80.
        for (int i = n - 1; i >= 0; --i) {
            float v;
            std::memcpy(&v, p + sizeof(float) * i, sizeof v);
            double w = v;
            std::memcpy(p + sizeof(double) * i, &w, sizeof w);
        }
        break;
    }
    }
}

void repr_in(const VyImageFile *file) {
    int n = vy_line_samples(file->width, file->file_mode);
    switch (file->file_type) {
    case VY_BYTE: offset_add<unsigned char, unsigned>(file->line_buffer, n, 128u); break;
    case VY_USHORT: offset_add<uint16_t, unsigned>(file->line_buffer, n, 0x8000u); break;
    case VY_INT: offset_add<int32_t, uint32_t>(file->line_buffer, n, uint32_t(-0x800000)); break;
    case VY_CFLOAT: n *= 2; [[fallthrough]];
    case VY_FLOAT: {
        unsigned char *p = file->line_buffer;
        // Narrowing runs forward: float i goes to byte 4i, never past double i at byte 8i, which
        // is still to be read.
        for (int i = 0; i < n; ++i) {
            double w;
            std::memcpy(&w, p + sizeof(double) * i, sizeof w);
            float v = float(w);
            std::memcpy(p + sizeof(float) * i, &v, sizeof v);
        }
        break;
    }
    }
}

void bits_pack(const VyImageFile *file) {
    unsigned char *line = file->line_buffer;
    if (file->bit_pack == VY_BITS_1) {
        for (int x = 0; x < file->width; ++x) {
            // Bits go most significant first, so pixel 9 sets 0x40 in byte 1. Writing byte x/8
            // never touches an unread sample, since x/8 <= x. With width 10, the final mask keeps
            // 0xC0 of byte 1.
            unsigned char bit = (unsigned char)(0x80 >> (x % 8));
            if (line[x])
                line[x / 8] |= bit;
            else
                line[x / 8] &= (unsigned char)~bit;
        }
        // The bits past the width would keep the samples that byte held before packing.
        if (file->width % 8) line[file->width / 8] &= (unsigned char)(0xFF00 >> (file->width % 8));
    } else {
        // Other pack modes keep one byte per sample and only saturate nonzero samples to 255.
        for (int x = 0; x < file->width; ++x)
            if (line[x]) line[x] = 255;
    }
}

void bits_unpack(const VyImageFile *file) {
    unsigned char *line = file->line_buffer;
    int mode = file->bit_pack;
    // Runs backward, so the packed byte at x/8, x/4 or x/2 is read before sample x overwrites it.
    // In 2-bit mode, x 5 comes from byte 1 shifted right by 4.
    for (int x = file->width - 1; x >= 0; --x) {
        unsigned char v;
        switch (mode) {
        case VY_BITS_1: v = (line[x / 8] >> (7 - x % 8)) & 1; break;
        case VY_BITS_2: v = (line[x / 4] >> (6 - 2 * (x % 4))) & 3; break;
        case VY_BITS_4: v = x % 2 ? line[x / 2] & 0x0F : line[x / 2] >> 4; break;
        // Modes not listed, including the byte-per-sample ones, keep the value as stored.
        default: v = line[x]; break;
        }
        line[x] = v;
    }
    if (vy_color_space(file->file_mode) != VY_GRAY) return;
    // Grey levels are stretched to full range: a 2-bit 3 times 85 gives 255, and a 4-bit 15 times
    // 17 gives 255. 1-bit samples stay 0 or 1.
    int scale = mode == VY_BITS_2 || mode == VY_BITS_2_BYTES   ? 85
                : mode == VY_BITS_4 || mode == VY_BITS_4_BYTES ? 17
                                                               : 1;
    if (scale == 1) return;
    for (int x = 0; x < file->width; ++x) line[x] = (unsigned char)(line[x] * scale);
}

// Runs Op<T> for the file's data type.
template <template <class> class Op, class... Args>
void by_type(VyDataType type, Args &&...args) {
    switch (type) {
    case VY_BYTE: Op<unsigned char>::run(args...); break;
    case VY_USHORT: Op<uint16_t>::run(args...); break;
    case VY_INT: Op<int32_t>::run(args...); break;
    case VY_FLOAT: Op<float>::run(args...); break;
    case VY_CFLOAT: Op<Complex>::run(args...); break;
    }
}

template <class T>
struct LayoutPut {
    static void run(VyImageFile *file, const Transfer &t, int plane, const void *buffer) {
        layout_put(t, plane, reinterpret_cast<T *>(file->line_buffer),
                   static_cast<const T *>(buffer));
    }
};

template <class T>
struct LayoutGet {
    static void run(VyImageFile *file, const Transfer &t, int plane, void *buffer) {
        layout_get(t, plane, reinterpret_cast<const T *>(file->line_buffer),
                   static_cast<T *>(buffer));
    }
};

template <class T>
struct ConvertGet {
    static void run(VyImageFile *file, const Transfer &t, int plane, void *buffer) {
        convert_get(file, t, plane, reinterpret_cast<const T *>(file->line_buffer),
                    static_cast<unsigned char *>(buffer));
    }
};

} // namespace

int vy_line_samples(int width, VyColorMode mode) {
    // A planar line holds one component, so it has width samples whatever the depth.
    return vy_mode_is_packed(mode) ? width * vy_mode_depth(mode) : width;
}

int vy_line_bytes(int width, VyColorMode mode, VyDataType type) {
    return vy_line_samples(width, mode) * vy_type_size(type);
}

int vy_packed_line_bytes(int width, int bits, int alignment) {
    // Rounds the bit count up to 4-byte or 2-byte units, otherwise to whole bytes: width 10 at 1
    // bit gives 4, 2 and 2 bytes.
    if (alignment == 4) return (width * bits + 31) / 32 * 4;
    if (alignment == 2) return (width * bits + 15) / 16 * 2;
    return (width * bits + 7) / 8;
}

VyError vy_line_buffer_fit(VyImageFile *file) {
    int per_pixel = vy_mode_is_packed(file->file_mode) ? vy_mode_depth(file->file_mode) : 1;
    int64_t line = vy_size_mul(vy_size_mul(file->width, per_pixel), vy_type_size(file->file_type));
    // A negative product is refused.
    if (line < 0) return VY_ERR_DATA;
    bool doubles = file->file_type == VY_FLOAT || file->file_type == VY_CFLOAT;
    // Float data with repr 1 needs a second line's worth of room for the in-place widening to
    // doubles. Otherwise the extra already set on the file is kept.
    int64_t extra = file->repr == 1 && doubles ? line : file->extra;
    // New files are held to VY_SIZE_LIMIT, and files being read to VY_READ_ALLOC_MAX.
    if (line + extra > (file->is_new ? VY_SIZE_LIMIT : VY_READ_ALLOC_MAX)) return VY_ERR_DATA;
    file->line_size = int(line);
    file->extra = int(extra);
    // The buffer only grows; a smaller line reuses the existing allocation.
    if (line + extra > file->allocated) {
        void *grown = std::realloc(file->line_buffer, size_t(line + extra));
        if (!grown) return VY_ERR_MEMORY;
        file->line_buffer = static_cast<unsigned char *>(grown);
        file->allocated = int(line + extra);
    }
    return VY_ERR_NONE;
}

int vy_line_total(const VyImageFile *file) {
    // A packed file needs one transfer per line. A planar one needs one per line and plane,
    // counting the alpha plane only when the caller also takes alpha.
    if (vy_mode_is_packed(file->file_mode)) return file->height;
    bool alpha = vy_mode_has_alpha(file->file_mode) && vy_mode_has_alpha(file->caller_mode);
    int depth = vy_mode_depth(alpha ? (vy_color_space(file->file_mode) | VY_ALPHA)
                                    : vy_color_space(file->file_mode));
    return file->height * depth;
}

void vy_line_advance(const VyImageFile *file, int *line, int *plane) {
    ++*line;
    if (!vy_mode_is_packed(file->file_mode) && *line == file->height) {
        *line = 0;
        ++*plane;
    }
}

void vy_line_put(VyImageFile *file, const void *buffer, int line, int plane) {
    int y = caller_line_of(file, line);
    if (same_layout(file)) {
        // Whole caller planes lie height lines apart: with height 4, line_size 30, y 1 and plane
        // 2, the copy starts at byte 270.
        size_t at = (size_t(y) + size_t(plane) * size_t(file->height)) * size_t(file->line_size);
        std::memcpy(file->line_buffer, static_cast<const unsigned char *>(buffer) + at,
                    size_t(file->line_size));
    } else {
        Transfer t = transfer_of(file, y);
        by_type<LayoutPut>(file->file_type, file, t, plane, buffer);
    }
    // Packing and the representation change act on the filled file-layout line, in that order.
    if (file->bit_pack != VY_BITS_NONE) bits_pack(file);
    if (file->repr == 1) repr_out(file);
}

void vy_line_get(VyImageFile *file, void *buffer, int line, int plane) {
    int y = caller_line_of(file, line);
    // The stored line is first brought back to one value per sample and to the file type's plain
    // form before any copy.
    if (file->bit_pack != VY_BITS_NONE) bits_unpack(file);
    if (file->repr == 1) repr_in(file);
    bool same_type = file->file_type == file->caller_type;
    if (same_layout(file) && same_type) {
        size_t at = (size_t(y) + size_t(plane) * size_t(file->height)) * size_t(file->line_size);
        std::memcpy(static_cast<unsigned char *>(buffer) + at, file->line_buffer,
                    size_t(file->line_size));
        return;
    }
    Transfer t = transfer_of(file, y);
    // A different type or colour space goes through ConvertGet, which writes bytes into the
    // caller's buffer. Otherwise the samples keep the file type.
    if (!same_type || vy_color_space(file->file_mode) != vy_color_space(file->caller_mode))
        by_type<ConvertGet>(file->file_type, file, t, plane, buffer);
    else
        by_type<LayoutGet>(file->file_type, file, t, plane, buffer);
}
