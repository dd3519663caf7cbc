// Image elements as device bitmaps, icons and cursors.
//
// The transparent palette entry is painted in the owner's background colour; while the image's
// _MAKE_INACTIVE reads as a non-zero number its bitmaps are a flat silhouette in half that
// colour. Bitmaps, icons and cursors asked for by name are cached on the image (ZANWIN_HBITMAP,
// ZANWIN_HBITMAP_INACTIVE, ZANWIN_HICON_ICON, ZANWIN_HICON_CURSOR) until it is unmapped.
#pragma once

#include <windows.h>

struct ZanElement;

// The "image" element registered under the name, mapped when it was not; NULL when the name
// names no element or one of another type.
ZanElement *zan_win_image_named(const char *name);
// The image named by the element's attribute (own or inherited), as above.
ZanElement *zan_win_image_of(ZanElement *element, const char *attribute);
// While set, the image's bitmaps are made with the inactive look.
void zan_win_image_inactive_mark(ZanElement *image, bool inactive);

// A new bitmap of the image for the device context (the caller deletes it), or NULL. The
// transparent entry takes the owner's BGCOLOR, black without an owner.
HBITMAP zan_win_image_bitmap(ZanElement *image, HDC dc, ZanElement *owner);
// The named image's bitmap for the element's window, made with the element as owner on first
// use and kept on the image; NULL when the name names no image.
HBITMAP zan_win_image_bitmap_cached(const char *name, ZanElement *element);
// A new icon, or a cursor with the image's HOTSPOT ("%d:%d", default 0:0) for the kind
// "CURSOR"; NULL on failure.
HICON zan_win_icon_make(ZanElement *image, HDC dc, const char *kind);
// The module's icon resource of the name, else the named image's cached icon or cursor (kind
// NULL means "ICON"), made on a device context of the window on first use; NULL when none.
HICON zan_win_icon_load(const char *name, HWND window, const char *kind);
// Deletes the cached bitmaps, icon and cursor and removes their attributes.
void zan_win_image_handles_free(ZanElement *image);

// Shows the bitmap of an image toggle's state (pressed, normal or inactive) on its button.
void zan_win_toggle_image_show(ZanElement *toggle);
