// Packed colours, alpha, the palette and the grey table.
#include "gv/gv_core.h"

// Red sits in bits 16-23, green in 8-15 and blue in 0-7. The top byte is 0, which gv_alpha_decode
// reads as alpha 255.
GvColor gv_color_encode(unsigned char red, unsigned char green, unsigned char blue)
{
    return (GvColor)red << 16 | (GvColor)green << 8 | blue;
}

void gv_color_decode(GvColor color, unsigned char *red, unsigned char *green, unsigned char *blue)
{
    if (red)
        *red = (unsigned char)(color >> 16);
    if (green)
        *green = (unsigned char)(color >> 8);
    if (blue)
        *blue = (unsigned char)color;
}

// The top byte holds 255 minus alpha, so a colour with a clear top byte decodes as fully opaque.
unsigned char gv_alpha_decode(GvColor color) { return (unsigned char)(255 - (color >> 24)); }

GvColor gv_alpha_encode(GvColor color, unsigned char alpha)
{
    return (color & 0x00FFFFFFu) | (GvColor)(255 - alpha) << 24;
}

int gv_color_planes_get() { return gv_active ? gv_active->bpp : 0; }

// The call is ignored with no active record, an empty or null list, or more than 8 bits per pixel.
void gv_palette_set(int count, const GvColor *colors, int mode)
{
    if (!gv_active || count <= 0 || !colors || gv_active->bpp > 8)
        return;
    gv_active->slots.set_palette(count, colors, mode);
}

// The table is filled on the first call with grey i, red = green = blue = i, at index i.
const GvColor *gv_grey_palette_get()
{
    static GvColor table[256];
    static bool built = false;
    if (!built) {
        for (int i = 0; i < 256; i++)
            table[i] = gv_color_encode(i, i, i);
        built = true;
    }
    return table;
}
