// DIBs through the clipboard: CF_DIB blocks, or CF_BITMAP with its palette.
#include "vy/win/vy_dib.h"

#include <cstddef>

namespace {

// A copy of a CF_DIB block, or null when the block does not hold the DIB its header
// describes.
VyDib *block_copy(HGLOBAL block) {
    void *packed = GlobalLock(block);
    if (!packed) return nullptr;
    SIZE_T size = GlobalSize(block);
    VyDib *copy = nullptr;
    if (size >= VY_DIB_HEADER_SIZE &&
        vy_dib_header_check(static_cast<const BITMAPINFOHEADER *>(packed))) {
        VyDib *wrapper = vy_dib_wrap(packed, nullptr);
        if (wrapper && SIZE_T(wrapper->total_size) <= size) copy = vy_dib_copy(wrapper);
        vy_dib_destroy(wrapper);
    }
    GlobalUnlock(block);
    return copy;
}

VyDib *bitmap_copy(HBITMAP bitmap) {
    auto palette = static_cast<HPALETTE>(GetClipboardData(CF_PALETTE));
    if (!palette) palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    return vy_dib_from_hbitmap(bitmap, palette);
}

} // namespace

int vy_clipboard_has_dib() {
    return IsClipboardFormatAvailable(CF_DIB) || IsClipboardFormatAvailable(CF_BITMAP);
}

VyDib *vy_dib_paste() {
    UINT format = IsClipboardFormatAvailable(CF_DIB)      ? CF_DIB
                  : IsClipboardFormatAvailable(CF_BITMAP) ? CF_BITMAP
                                                          : 0;
    if (format == 0 || !OpenClipboard(nullptr)) return nullptr;
    HANDLE data = GetClipboardData(format);
    VyDib *dib = nullptr;
    if (data)
        dib = format == CF_DIB ? block_copy(static_cast<HGLOBAL>(data))
                               : bitmap_copy(static_cast<HBITMAP>(data));
    CloseClipboard();
    return dib;
}

int vy_dib_to_clipboard(VyDib *dib) {
    // Only a block of the record's own can be handed over.
    if (dib->wraps || !dib->memory || !OpenClipboard(nullptr)) return 0;
    EmptyClipboard();
    ptrdiff_t bits_at = dib->bits - dib->packed;
    GlobalUnlock(dib->memory);
    if (!SetClipboardData(CF_DIB, dib->memory)) {
        CloseClipboard();
        // Still the record's: lock it again, wherever the block now lies.
        auto *packed = static_cast<unsigned char *>(GlobalLock(dib->memory));
        vy_dib_pointers_set(dib, packed, packed + bits_at);
        return 0;
    }
    CloseClipboard();
    dib->packed = nullptr;
    dib->wraps = 1;
    vy_dib_destroy(dib);
    return 1;
}
