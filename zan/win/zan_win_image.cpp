// Image elements as device bitmaps, icons and cursors, and the bitmaps of image toggles.
#include "zan/win/zan_win_image.h"

#include "zan/win/zan_win_dib.h"
#include "zan/win/zan_win_sysinfo.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_attr.h"
#include "zan/zan_dict.h"
#include "zan/zan_element.h"
#include "zan/zan_registry.h"

#include <algorithm>
#include <stdio.h>
#include <vector>

ZanElement *zan_win_image_named(const char *name) {
    ZanElement *image = name ? zan_handle_get(name) : nullptr;
    if (!image || image->type_name != zan_type_image) return nullptr;
    // Maps on demand: zan_win_image_dib fills native_handle with the ZanDib that the bitmap and
    // icon makers read.
    if (!image->native_handle) zan_win_image_dib(image);
    return image;
}

ZanElement *zan_win_image_of(ZanElement *element, const char *attribute) {
    return zan_win_image_named(zan_attr_get(element, attribute));
}

void zan_win_image_inactive_mark(ZanElement *image, bool inactive) {
    // A null value removes the setting, so the image's bitmaps are made with the normal look
    // again.
    zan_env_set(image, "_MAKE_INACTIVE", inactive ? "1" : nullptr);
}

static bool zan_win_image_inactive(ZanElement *image) {
    return zan_attr_int_get(image, "_MAKE_INACTIVE") != 0;
}

// The element's BGCOLOR as a palette entry; black when there is none that parses.
static RGBQUAD zan_win_bgcolor_entry(ZanElement *element) {
    unsigned char red = 0, green = 0, blue = 0;
    if (element) zan_attr_color_get(element, "BGCOLOR", &red, &green, &blue);
    return {blue, green, red, 0};
}

// The palette index read from _TRANSP_INDEX; -1, meaning none, when it is unset or does not start
// with a number.
static int zan_win_transparent_index(ZanElement *image) {
    const char *value = zan_env_get(image, "_TRANSP_INDEX");
    int index;
    return value && sscanf(value, "%d", &index) == 1 ? index : -1;
}

HBITMAP zan_win_image_bitmap(ZanElement *image, HDC dc, ZanElement *owner) {
    if (!image || !dc || image->type_name != zan_type_image) return nullptr;
    if (!image->native_handle) zan_win_image_dib(image);
    ZanDib *dib = static_cast<ZanDib *>(image->native_handle);
    if (!dib) return nullptr;
    BITMAPINFO *info = dib->header();
    int width = info->bmiHeader.biWidth, height = info->bmiHeader.biHeight;
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    if (!bitmap) return nullptr;

    // The palette is changed for the copy only; the image keeps its own description.
    RGBQUAD *palette = info->bmiColors;
    int colors = (int)info->bmiHeader.biClrUsed;
    std::vector<RGBQUAD> saved(palette, palette + colors);
    int transparent = zan_win_transparent_index(image);
    if (transparent >= colors) transparent = -1; // a private attribute changed by hand
    if (transparent >= 0) palette[transparent] = zan_win_bgcolor_entry(owner);
    if (zan_win_image_inactive(image)) {
        // The silhouette colour is half of each channel of the owner's BGCOLOR, or of the image's
        // own without an owner: 200,100,50 becomes 100,50,25. Every entry but the transparent one
        // takes it.
        RGBQUAD shade = zan_win_bgcolor_entry(owner ? owner : image);
        shade = {(BYTE)(shade.rgbBlue >> 1), (BYTE)(shade.rgbGreen >> 1), (BYTE)(shade.rgbRed >> 1),
                 0};
        for (int index = 0; index < colors; index++)
            if (index != transparent) palette[index] = shade;
    }
    SetDIBits(dc, bitmap, 0, height, dib->bits.data(), info, DIB_RGB_COLORS);
    // Restores the entries saved above, so the next bitmap starts from the image's own colours.
    std::copy(saved.begin(), saved.end(), palette);
    return bitmap;
}

// A handle kept by pointer in the image's own dictionary.
template <class Handle>
static Handle zan_win_image_cached(ZanElement *image, const char *attribute) {
    return static_cast<Handle>(zan_dict_get(image->attributes, attribute));
}

HBITMAP zan_win_image_bitmap_cached(const char *name, ZanElement *element) {
    ZanElement *image = zan_win_image_named(name);
    if (!image) return nullptr;
    // The cache entry is chosen by the inactive mark at the time of the call, and the bitmap is
    // made once with the first asking element as owner; later callers get that same bitmap
    // whatever their BGCOLOR.
    const char *attribute =
        zan_win_image_inactive(image) ? "ZANWIN_HBITMAP_INACTIVE" : "ZANWIN_HBITMAP";
    if (HBITMAP held = zan_win_image_cached<HBITMAP>(image, attribute)) return held;
    HWND window = zan_win_window(element);
    // GetDC with a null window gives a device context for the whole screen.
    HDC dc = GetDC(window);
    HBITMAP bitmap = zan_win_image_bitmap(image, dc, element);
    ReleaseDC(window, dc);
    if (bitmap) zan_env_set(image, attribute, zan_pointer_value(bitmap));
    return bitmap;
}

HICON zan_win_icon_make(ZanElement *image, HDC dc, const char *kind) {
    HBITMAP color = zan_win_image_bitmap(image, dc, nullptr);
    if (!color) return nullptr;
    ZanDib *dib = static_cast<ZanDib *>(image->native_handle);
    const BITMAPINFOHEADER &header = dib->header()->bmiHeader;
    ICONINFO info = {};
    // Any kind other than "CURSOR" makes an icon.
    info.fIcon = !zan_text_is(kind, "CURSOR");
    if (!info.fIcon) {
        int x = 0, y = 0;
        // A text of "12:5" gives the hotspot 12,5; "12" alone leaves y at 0, and a text that does
        // not parse leaves 0,0.
        if (const char *hotspot = zan_attr_get(image, "HOTSPOT")) sscanf(hotspot, "%d:%d", &x, &y);
        info.xHotspot = (DWORD)x;
        info.yHotspot = (DWORD)y;
    }
    info.hbmColor = color;
    // The one-bit mask comes from the image's mask bytes at the image's size; without it no icon
    // is made.
    info.hbmMask = CreateBitmap(header.biWidth, header.biHeight, 1, 1, dib->mask.data());
    HICON icon = info.hbmMask ? CreateIconIndirect(&info) : nullptr;
    // The icon holds its own copies, so both bitmaps are deleted here whether or not it was made.
    DeleteObject(color);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return icon;
}

HICON zan_win_icon_load(const char *name, HWND window, const char *kind) {
    if (!name) return nullptr;
    // A resource of the module with this name wins over an image element of the same name and is
    // not cached on any image.
    if (HICON resource = LoadIconA(zan_win_module(), name)) return resource;
    ZanElement *image = zan_win_image_named(name);
    if (!image) return nullptr;
    if (!kind) kind = "ICON";
    const char *attribute =
        zan_text_is(kind, "CURSOR") ? "ZANWIN_HICON_CURSOR" : "ZANWIN_HICON_ICON";
    if (HICON held = zan_win_image_cached<HICON>(image, attribute)) return held;
    HDC dc = GetDC(window);
    HICON icon = zan_win_icon_make(image, dc, kind);
    ReleaseDC(window, dc);
    if (icon) zan_env_set(image, attribute, zan_pointer_value(icon));
    return icon;
}

// Removes the attribute and answers the handle it held.
template <class Handle>
static Handle zan_win_image_cached_take(ZanElement *image, const char *attribute) {
    Handle held = zan_win_image_cached<Handle>(image, attribute);
    zan_env_set(image, attribute, nullptr);
    return held;
}

void zan_win_image_handles_free(ZanElement *image) {
    HCURSOR cursor = zan_win_image_cached_take<HCURSOR>(image, "ZANWIN_HICON_CURSOR");
    // On the system named "WinNT" the cached cursor's attribute is removed but the cursor itself
    // is not destroyed.
    if (cursor && !zan_text_is(zan_win_system_name(), "WinNT")) DestroyCursor(cursor);
    if (HICON icon = zan_win_image_cached_take<HICON>(image, "ZANWIN_HICON_ICON"))
        DestroyIcon(icon);
    for (const char *attribute : {"ZANWIN_HBITMAP", "ZANWIN_HBITMAP_INACTIVE"})
        if (HBITMAP bitmap = zan_win_image_cached_take<HBITMAP>(image, attribute))
            DeleteObject(bitmap);
}

static HBITMAP zan_win_toggle_bitmap(ZanElement *toggle, const char *attribute) {
    return zan_win_image_bitmap_cached(zan_attr_get(toggle, attribute), toggle);
}

void zan_win_toggle_image_show(ZanElement *toggle) {
    HWND window = zan_win_window(toggle);
    if (!window) return;
    bool active = zan_attr_bool_get(toggle, "ACTIVE") != 0;
    bool on = zan_attr_bool_get(toggle, "VALUE") != 0;
    HBITMAP bitmap = nullptr;
    // Active: the IMPRESS bitmap when the toggle is on and IMPRESS names an image, else IMAGE.
    // Inactive: IMINACTIVE when it names an image, else IMAGE in the inactive look; with neither,
    // a null bitmap is sent.
    if (active) {
        if (on && zan_win_image_of(toggle, "IMPRESS"))
            bitmap = zan_win_toggle_bitmap(toggle, "IMPRESS");
        else
            bitmap = zan_win_toggle_bitmap(toggle, "IMAGE");
    } else if (zan_win_image_of(toggle, "IMINACTIVE")) {
        bitmap = zan_win_toggle_bitmap(toggle, "IMINACTIVE");
    } else if (ZanElement *image = zan_win_image_of(toggle, "IMAGE")) {
        // The mark is set only around the call, so the inactive bitmap lands in
        // ZANWIN_HBITMAP_INACTIVE and other users of the image keep the normal look.
        zan_win_image_inactive_mark(image, true);
        bitmap = zan_win_toggle_bitmap(toggle, "IMAGE");
        zan_win_image_inactive_mark(image, false);
    }
    SendMessageA(window, BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap);
}
