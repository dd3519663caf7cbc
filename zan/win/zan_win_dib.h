// Image elements as device-independent bitmaps with a palette and a transparency mask.
#pragma once

#include <windows.h>

#include <vector>

struct ZanElement;

// The native object of a mapped "image" element.
struct ZanDib {
    std::vector<unsigned char> info; // BITMAPINFOHEADER, then the palette
    std::vector<unsigned char> bits; // rows bottom-up, each padded to 4 bytes
    std::vector<unsigned char>
        mask; // 1 bit per pixel, 1 = transparent, rows top-down, 2-byte padded
    BITMAPINFO *header() { return reinterpret_cast<BITMAPINFO *>(info.data()); }
};

// Builds the image's record and keeps it as its native handle.
void zan_win_image_dib(ZanElement *image);
// Fills size palette entries from the image's attributes; answers the transparent index or -1.
int zan_win_image_palette(ZanElement *image, RGBQUAD *palette, int size);
// Frees the record, clears the native handle and frees the bitmaps, icons and cursors made
// from it.
void zan_win_image_free(ZanElement *image);
