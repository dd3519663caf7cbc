// What a device context holds, read back through GDI, for Win32 tests.
#pragma once

#include <windows.h>

#include <vector>

// The width x height pixels from the device context's origin, as 0x00RRGGBB, top row first;
// empty when they cannot be read.
inline std::vector<DWORD> gdi_pixels_read(HDC dc, int width, int height) {
    std::vector<DWORD> pixels;
    if (width <= 0 || height <= 0) return pixels;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY);
        GdiFlush();
        const DWORD *held = static_cast<const DWORD *>(bits);
        pixels.assign(held, held + size_t(width) * height);
        for (DWORD &p : pixels) p &= 0xFFFFFF;
        SelectObject(memory, old);
    }
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(memory);
    return pixels;
}
