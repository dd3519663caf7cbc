/*
 * Converts an image element's palette-index pixels into a device-independent bitmap with a palette
 * and a 1-bit transparency mask, kept as the element's native handle. zan_win_image_dib counts the
 * palette entries, has zan_win_image_palette fill them and find the transparent index, stores that
 * index as _TRANSP_INDEX, then packs the pixels into bottom-up rows and the mask into top-down
 * rows. zan_win_image_free deletes that record and the handles built from it.
 */
#include "zan/win/zan_win_dib.h"

#include "zan/win/zan_win_image.h"
#include "zan/zan_attr.h"
#include "zan/zan_dict.h"
#include "zan/zan_element.h"

#include <stdio.h>
#include <string.h>

static const unsigned char zan_win_default_palette[16][3] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

static const char *zan_win_palette_entry(ZanElement *image, int index) {
    char name[12];
    snprintf(name, sizeof name, "%d", index);
    return zan_attr_get(image, name);
}

// Counts 16, plus each consecutive numbered attribute from "16" upward, stopping at 256 or the
// first gap. For example, "16" and "17" without "18" give 18.
static int zan_win_palette_size(ZanElement *image) {
    int size = 16;
    while (size < 256 && zan_win_palette_entry(image, size)) size++;
    return size;
}

int zan_win_image_palette(ZanElement *image, RGBQUAD *palette, int size) {
    int transparent = -1;
    for (int index = 0; index < size; index++) {
        const char *value = zan_win_palette_entry(image, index);
        // Only entries 0 to 15 may name BGCOLOR. Such an entry takes the BGCOLOR attribute's
        // colour, and the first one becomes transparent.
        if (index < 16 && value && strcmp(value, "BGCOLOR") == 0) {
            value = zan_attr_get(image, "BGCOLOR");
            if (transparent < 0) transparent = index;
        }
        int red, green, blue;
        if (!value || sscanf(value, "%d %d %d", &red, &green, &blue) != 3) {
            // Entries from 16 up have no default colour: black.
            const unsigned char *fallback =
                index < 16 ? zan_win_default_palette[index] : zan_win_default_palette[0];
            red = fallback[0];
            green = fallback[1];
            blue = fallback[2];
        }
        // RGBQUAD holds blue, green, red and a reserved byte, in that order.
        palette[index] = {(BYTE)blue, (BYTE)green, (BYTE)red, 0};
    }
    // With a HOTSPOT and no BGCOLOR entry, entry 0 becomes the transparent index and turns black.
    if (zan_attr_get(image, "HOTSPOT") && transparent < 0) {
        transparent = 0;
        palette[0] = {0, 0, 0, 0};
    }
    return transparent;
}

void zan_win_image_dib(ZanElement *image) {
    int width = zan_attr_int_get(image, "WIDTH"), height = zan_attr_int_get(image, "HEIGHT");
    if (width <= 0 || height <= 0 || !image->type_data) return;
    const unsigned char *pixels = static_cast<const unsigned char *>(image->type_data);
    int colors = zan_win_palette_size(image);
    // Exactly 16 colours give 4 bits per pixel; more give 8.
    int bit_count = colors == 16 ? 4 : 8;

    ZanDib *dib = new ZanDib;
    // The header and the palette share one zeroed buffer.
    dib->info.assign(sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD), 0);
    BITMAPINFOHEADER &header = dib->header()->bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    // A positive height means a bottom-up bitmap, so source row 0 is written to the last row of
    // bits.
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = (WORD)bit_count;
    header.biCompression = BI_RGB;
    header.biClrUsed = colors;
    int transparent = zan_win_image_palette(image, dib->header()->bmiColors, colors);
    zan_attr_format_store(image, "_TRANSP_INDEX", "%d", transparent);

    // Pixel rows are padded to 32 bits and mask rows to 16 bits. For example, width 5 at 4 bits
    // gives (20+31)/32*4 = 4 bytes, and the mask gives (5+15)/16*2 = 2 bytes.
    size_t row_bytes = ((size_t)width * bit_count + 31) / 32 * 4;
    size_t mask_bytes = ((size_t)width + 15) / 16 * 2;
    dib->bits.assign(row_bytes * height, 0);
    dib->mask.assign(mask_bytes * height, 0);
    for (int row = 0; row < height; row++) {
        unsigned char *out = &dib->bits[row_bytes * (height - 1 - row)];
        unsigned char *mask = &dib->mask[mask_bytes * row];
        for (int x = 0; x < width; x++) {
            unsigned char pixel = pixels[(size_t)row * width + x];
            // At 4 bits, even x fills the high nibble and odd x the low one, so pixels 3 and 7
            // make 0x37; bits above the low four are dropped.
            if (bit_count == 8)
                out[x] = pixel;
            else if (x % 2 == 0)
                out[x / 2] = (unsigned char)((pixel & 0x0F) << 4);
            else
                out[x / 2] |= pixel & 0x0F;
            // A transparent pixel sets its mask bit, leftmost pixel in the highest bit; with index
            // -1, no pixel matches.
            if (pixel == transparent) mask[x / 8] |= (unsigned char)(0x80 >> (x % 8));
        }
    }
    image->native_handle = dib;
}

void zan_win_image_free(ZanElement *image) {
    delete static_cast<ZanDib *>(image->native_handle);
    image->native_handle = nullptr;
    zan_win_image_handles_free(image);
}
