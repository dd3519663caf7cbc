// The DIB record: layout, creation over a movable global block, wrapping, copying and the
// header check.
#include "vy/win/vy_dib.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Bytes per colour-table entry, which are also the bytes per bit-field mask.
constexpr int entry_size = sizeof(RGBQUAD);
constexpr int mask_count = 3;

// Pixels per metre of the screen's logical inch.
void screen_resolution(LONG *x, LONG *y) {
    // 0.0254 metres to the inch: 96 pixels per logical inch gives 3779 pixels per metre.
    HDC screen = GetDC(nullptr);
    *x = LONG(GetDeviceCaps(screen, LOGPIXELSX) / 0.0254);
    *y = LONG(GetDeviceCaps(screen, LOGPIXELSY) / 0.0254);
    ReleaseDC(nullptr, screen);
}

// An owning record over a new locked block of the layout's total size; null without memory.
VyDib *block_own(VyDib layout) {
    // The block stays locked for the record's life; vy_dib_destroy unlocks and frees it.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(layout.total_size));
    if (!memory) return nullptr;
    auto *packed = static_cast<unsigned char *>(GlobalLock(memory));
    // The record starts as a copy of the layout's sizes and colour count.
    VyDib *dib = packed ? new (std::nothrow) VyDib(layout) : nullptr;
    if (!dib) {
        if (packed) GlobalUnlock(memory);
        GlobalFree(memory);
        return nullptr;
    }
    dib->memory = memory;
    dib->wraps = 0;
    vy_dib_pointers_set(dib, packed, nullptr);
    return dib;
}

} // namespace

void vy_dib_pointers_set(VyDib *dib, unsigned char *packed, unsigned char *bits) {
    dib->packed = packed;
    dib->info = reinterpret_cast<BITMAPINFO *>(packed);
    dib->header = reinterpret_cast<BITMAPINFOHEADER *>(packed);
    dib->colors = reinterpret_cast<RGBQUAD *>(packed + VY_DIB_HEADER_SIZE);
    // Example: with 256 colours the lines start 40 + 256 x 4 = 1064 bytes into the block.
    dib->bits = bits ? bits : packed + VY_DIB_HEADER_SIZE + dib->color_count * entry_size;
}

int vy_dib_depth_round(int bits) {
    // Example: 3 rounds to 4, 12 to 16 and 17 to 24.
    if (bits < 1 || bits > 32) return 0;
    if (bits == 1) return 1;
    if (bits <= 4) return 4;
    if (bits <= 8) return 8;
    if (bits <= 16) return 16;
    if (bits <= 24) return 24;
    return 32;
}

int vy_dib_layout(VyDib *dib, int width, int height, int bits, int color_count) {
    // A negative height stands for top-down lines; the row count is taken in 64 bits, so negating
    // INT32_MIN does not overflow.
    int64_t rows = height < 0 ? -int64_t(height) : height;
    if (width < 1 || rows < 1 || bits < 1 || color_count < 0) return 0;
    int64_t line_bits = int64_t(width) * bits;
    // Example: width 3 at 24 bits is 72 bits, so the pitch is (72 + 31) / 32 x 4 = 12 bytes and
    // the padding is 12 - 9 = 3.
    int64_t pitch = (line_bits + 31) / 32 * 4;
    int64_t image_size = pitch * rows;
    int64_t total = VY_DIB_HEADER_SIZE + int64_t(color_count) * entry_size + image_size;
    // The sizes are stored as int, so a total that does not fit refuses the layout.
    if (total > INT32_MAX) return 0;
    dib->pitch = int(pitch);
    dib->padding = int(pitch - (line_bits + 7) / 8);
    dib->image_size = int(image_size);
    dib->color_count = color_count;
    dib->total_size = int(total);
    return 1;
}

void vy_dib_header_init(BITMAPINFOHEADER *header, int width, int height, int bits,
                        int color_count) {
    header->biSize = VY_DIB_HEADER_SIZE;
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = WORD(bits);
    header->biCompression = BI_RGB;
    header->biSizeImage = 0;
    screen_resolution(&header->biXPelsPerMeter, &header->biYPelsPerMeter);
    // The colour count is written as biClrUsed.
    header->biClrUsed = DWORD(color_count);
    header->biClrImportant = 0;
}

int vy_dib_kind(int bits, int *rounded, int *color_count) {
    *rounded = bits < -32 ? 0 : vy_dib_depth_round(std::abs(bits));
    if (*rounded <= 8)
        *color_count = 1 << *rounded;
    else
        *color_count = bits < 0 && (*rounded == 16 || *rounded == 32) ? mask_count : 0;
    return *rounded != 0;
}

VyDib *vy_dib_create(int width, int height, int bits) {
    int rounded, colors;
    VyDib layout{};
    if (!vy_dib_kind(bits, &rounded, &colors) ||
        !vy_dib_layout(&layout, width, height, rounded, colors))
        return nullptr;
    VyDib *dib = block_own(layout);
    // The header keeps the caller's height sign and gets the rounded bit count.
    if (dib) vy_dib_header_init(dib->header, width, height, rounded, dib->color_count);
    return dib;
}

VyDib *vy_dib_wrap(void *packed, void *bits) {
    const auto *header = static_cast<const BITMAPINFOHEADER *>(packed);
    int depth = header->biBitCount;
    int colors;
    // A zero biClrUsed stands for the full table of 2^depth entries.
    if (depth <= 8)
        colors = header->biClrUsed ? int(header->biClrUsed) : 1 << depth;
    else
        colors = header->biCompression == BI_BITFIELDS ? mask_count : 0;
    VyDib layout{};
    // A biClrUsed above INT32_MAX turns negative in the int conversion and is refused.
    if (colors < 0 || !vy_dib_layout(&layout, header->biWidth, header->biHeight, depth, colors))
        return nullptr;
    VyDib *dib = new (std::nothrow) VyDib(layout);
    if (!dib) return nullptr;
    dib->memory = nullptr;
    dib->wraps = 1;
    vy_dib_pointers_set(dib, static_cast<unsigned char *>(packed),
                        static_cast<unsigned char *>(bits));
    return dib;
}

VyDib *vy_dib_copy(const VyDib *source) {
    // The copy takes the source's sizes, but its lines always follow its colour table, even when
    // the source's lines lay elsewhere.
    VyDib *dib = block_own(*source);
    if (!dib) return nullptr;
    // The header and colour table are copied as one run before the lines.
    int head = source->total_size - source->image_size;
    std::memcpy(dib->packed, source->packed, size_t(head));
    std::memcpy(dib->bits, source->bits, size_t(source->image_size));
    return dib;
}

void vy_dib_destroy(VyDib *dib) {
    if (!dib) return;
    // A wrapped block belongs to someone else, so only the record itself is deleted.
    if (!dib->wraps && dib->memory) {
        GlobalUnlock(dib->memory);
        GlobalFree(dib->memory);
    }
    delete dib;
}

int vy_dib_header_check(const BITMAPINFOHEADER *header) {
    int bits = header->biBitCount;
    DWORD compression = header->biCompression;
    if (header->biSize != VY_DIB_HEADER_SIZE || header->biWidth <= 0 || header->biHeight == 0)
        return 0;
    if (vy_dib_depth_round(bits) == 0) return 0;
    if (compression == BI_RLE8 && bits != 8) return 0;
    if (compression == BI_RLE4 && bits != 4) return 0;
    if (compression == BI_BITFIELDS && bits != 16 && bits != 32) return 0;
    bool rle = compression == BI_RLE8 || compression == BI_RLE4;
    // Run-length lines must be stored bottom-up, so a negative height is refused with RLE
    // compression.
    return rle && header->biHeight < 0 ? 0 : 1;
}
