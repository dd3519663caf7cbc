// DIBs to and from GDI: DIB sections, device-dependent bitmaps, logical palettes and the
// screen.
#include "vy/win/vy_dib.h"

#include <cstdlib>
#include <vector>

namespace {

// Mask entries of a 16- or 32-bit section header when masks are asked for; the compression
// stays BI_RGB, so GDI itself keeps to its default component layout.
constexpr DWORD section_masks[3] = {0x1F, 0x3E0, 0x7C00};

} // namespace

// Makes a DIB section of the given size and bit count. vy_dib_kind rounds the bit count and gives
// the colour-table length, and vy_dib_layout checks the size in a scratch VyDib. A calloc'd header
// plus table then goes to CreateDIBSection. On success the header and GDI's pixel memory are
// wrapped. On any failure the section and the header are both released and *section is null.
VyDib *vy_dib_section_create(HDC dc, HBITMAP *section, int width, int height, int bits) {
    int rounded, colors;
    VyDib layout{};
    if (!vy_dib_kind(bits, &rounded, &colors) ||
        !vy_dib_layout(&layout, width, height, rounded, colors))
        return nullptr;
    // Masks are written only for kinds above 8 bits with a nonzero table length, into the three
    // DWORD entries that follow the header.
    bool masks = rounded > 8 && colors != 0;
    size_t head = VY_DIB_HEADER_SIZE + size_t(colors) * sizeof(RGBQUAD);
    // calloc zeroes the colour table, so palette entries start black.
    auto *header = static_cast<BITMAPINFOHEADER *>(std::calloc(1, head));
    if (!header) return nullptr;
    vy_dib_header_init(header, width, height, rounded, colors);
    if (masks) {
        auto *entries = reinterpret_cast<DWORD *>(header + 1);
        for (int i = 0; i < 3; ++i) entries[i] = section_masks[i];
    }
    void *pixels = nullptr;
    *section = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO *>(header), DIB_RGB_COLORS, &pixels,
                                nullptr, 0);
    // The wrapped DIB keeps the header block; vy_dib_section_destroy frees it through dib->packed.
    VyDib *dib = *section ? vy_dib_wrap(header, pixels) : nullptr;
    if (!dib) {
        if (*section) DeleteObject(*section);
        *section = nullptr;
        std::free(header);
    }
    return dib;
}

// Frees the header block and the wrapper made by vy_dib_section_create, not the pixels, which
// belong to the section; the HBITMAP is not deleted here.
void vy_dib_section_destroy(VyDib *dib) {
    if (!dib) return;
    std::free(dib->packed);
    delete dib;
}

VyDib *vy_dib_from_hbitmap(HBITMAP bitmap, HPALETTE palette) {
    BITMAP desc;
    if (!GetObjectA(bitmap, sizeof desc, &desc)) return nullptr;
    // The DIB takes the bitmap's total bits per pixel, planes times bits, e.g. 1 plane of 24 bits
    // gives a 24-bit DIB.
    VyDib *dib = vy_dib_create(desc.bmWidth, desc.bmHeight, desc.bmPlanes * desc.bmBitsPixel);
    if (!dib) return nullptr;
    HDC screen = GetDC(nullptr);
    HPALETTE previous = nullptr;
    // With the palette selected and realized in the screen DC, GetDIBits maps the bitmap's colours
    // through it; the previous palette goes back before the DC is released.
    if (palette) {
        previous = SelectPalette(screen, palette, FALSE);
        RealizePalette(screen);
    }
    int lines =
        GetDIBits(screen, bitmap, 0, UINT(desc.bmHeight), dib->bits, dib->info, DIB_RGB_COLORS);
    if (palette) SelectPalette(screen, previous, FALSE);
    ReleaseDC(nullptr, screen);
    // GetDIBits returns the lines copied; zero means failure, and the DIB made for it is freed.
    if (lines == 0) {
        vy_dib_destroy(dib);
        return nullptr;
    }
    return dib;
}

// Returns a screen-compatible device-dependent bitmap initialised from the DIB's bits, or null
// when GDI fails.
HBITMAP vy_dib_to_hbitmap(const VyDib *dib) {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap =
        CreateDIBitmap(screen, dib->header, CBM_INIT, dib->bits, dib->info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

HPALETTE vy_dib_palette_create(const VyDib *dib) {
    int count = dib->color_count;
    // sizeof(LOGPALETTE) already holds one entry, so count more entries always fit; with count 0
    // the palette is empty.
    std::vector<unsigned char> block(sizeof(LOGPALETTE) + size_t(count) * sizeof(PALETTEENTRY));
    auto *logical = reinterpret_cast<LOGPALETTE *>(block.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = WORD(count);
    for (int i = 0; i < count; ++i) {
        logical->palPalEntry[i].peRed = dib->colors[i].rgbRed;
        logical->palPalEntry[i].peGreen = dib->colors[i].rgbGreen;
        logical->palPalEntry[i].peBlue = dib->colors[i].rgbBlue;
        // PC_NOCOLLAPSE asks GDI to give each entry its own system-palette slot instead of
        // matching it to an existing one.
        logical->palPalEntry[i].peFlags = PC_NOCOLLAPSE;
    }
    return CreatePalette(logical);
}

// A width or height of 0 takes the full screen's; the area at (x, y) is copied through a
// compatible bitmap into a new DIB, null if a GDI object can't be made.
VyDib *vy_dib_screen_grab(int x, int y, int width, int height) {
    if (width == 0) width = GetSystemMetrics(SM_CXSCREEN);
    if (height == 0) height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    VyDib *dib = nullptr;
    if (bitmap && memory) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, x, y, SRCCOPY);
        // The bitmap is deselected before vy_dib_from_hbitmap because GetDIBits needs a bitmap
        // that is not selected into a DC.
        SelectObject(memory, previous);
        dib = vy_dib_from_hbitmap(bitmap, nullptr);
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return dib;
}
