// The GDI base driver's data: creation, release, activation, slot table and attributes.
#include "gv/gvwin.h"
#include "gv/gv_ttf.h"

#include <cstdlib>
#include <cstring>

// Holds the GDI data of the active canvas, or null. The attribute accessors and gv_gdi_colorref
// read it.
static GvGdiData *gv_gdi_active = nullptr;
// Starts at -1 and is filled by the first call to gv_gdi_platform_get; gv_gdi_platform_set
// overwrites it.
static int gv_gdi_platform = -1;

GvGdiData *gv_gdi_active_get() { return gv_gdi_active; }
void gv_gdi_active_set(GvGdiData *data) { gv_gdi_active = data; }

// The canvas activation slot always returns 0.
int gv_gdi_activate(void *data) {
    gv_gdi_active = static_cast<GvGdiData *>(data);
    return 0;
}

void gv_gdi_deactivate() { gv_gdi_active = nullptr; }

// Returns 2 for the NT family, 1 for the Win32 Windows family and 0 otherwise; the result is
// cached, so GetVersionExA runs at most once.
int gv_gdi_platform_get() {
    if (gv_gdi_platform < 0) {
        OSVERSIONINFOA info = {};
        info.dwOSVersionInfoSize = sizeof info;
        GetVersionExA(&info);
        gv_gdi_platform = info.dwPlatformId == VER_PLATFORM_WIN32_NT        ? 2
                          : info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? 1
                                                                            : 0;
    }
    return gv_gdi_platform;
}

void gv_gdi_platform_set(int platform) { gv_gdi_platform = platform; }

// On an active canvas of 8 bits or fewer, the 0x02000000 flag makes the value palette-relative, as
// PALETTERGB does, so GDI picks the nearest colour of the selected palette.
COLORREF gv_gdi_colorref(GvColor color) {
    unsigned char r, g, b;
    gv_color_decode(color, &r, &g, &b);
    COLORREF ref = RGB(r, g, b);
    if (gv_gdi_active && gv_gdi_active->canvas->bpp <= 8) ref |= 0x02000000;
    return ref;
}

// Driver attributes: the device context, three switches and the two image settings.
static void gv_gdi_switch_set(char *sw, void *value) {
    // Only the first character of value is copied; the terminator set at creation stays, so each
    // switch remains a one-character string. A null value changes nothing.
    if (value) sw[0] = static_cast<const char *>(value)[0];
}

// Each accessor works on the active canvas's data, so a canvas must be active when any of them is
// called.
static void *gv_gdi_get_hdc() { return gv_gdi_active->dc; }
static void gv_gdi_set_pen_fill(void *v) { gv_gdi_switch_set(gv_gdi_active->sim_pen_fill_poly, v); }
// The getter returns the switch buffer itself, so the caller sees later changes.
static void *gv_gdi_get_pen_fill() { return gv_gdi_active->sim_pen_fill_poly; }
static void gv_gdi_set_pattern8(void *v) { gv_gdi_switch_set(gv_gdi_active->sim_pattern_8x8, v); }
static void *gv_gdi_get_pattern8() { return gv_gdi_active->sim_pattern_8x8; }
static void gv_gdi_set_xor_text(void *v) { gv_gdi_switch_set(gv_gdi_active->sim_xor_text, v); }
static void *gv_gdi_get_xor_text() { return gv_gdi_active->sim_xor_text; }

// v points at six ints, three (x, y) pairs. A null value only clears the flag, and the stored
// points stay.
static void gv_gdi_set_image_points(void *v) {
    GvGdiData *d = gv_gdi_active;
    if (!v) {
        d->use_image_points = 0;
        return;
    }
    const int *p = static_cast<const int *>(v);
    for (int i = 0; i < 3; i++) d->image_points[i] = {p[2 * i], p[2 * i + 1]};
    d->use_image_points = 1;
}

// v holds a width int and a height int followed by the mask bytes. The previous mask is deleted in
// every case, so a null value leaves no mask.
static void gv_gdi_set_image_mask(void *v) {
    GvGdiData *d = gv_gdi_active;
    if (d->image_mask) DeleteObject(d->image_mask);
    d->image_mask = nullptr;
    if (!v) return;
    const int *wh = static_cast<const int *>(v);
    d->image_mask = gv_gdi_mask_bitmap(wh[0], wh[1], static_cast<unsigned char *>(v) + 2 * sizeof(int), 1);
}

// Every GDI canvas registers this table at creation. A null setter leaves an attribute read-only,
// and a null getter leaves it write-only.
static GvAttrExt gv_gdi_attrs[] = {
    {"HDC", nullptr, gv_gdi_get_hdc},
    {"SIMPENFILLPOLY", gv_gdi_set_pen_fill, gv_gdi_get_pen_fill},
    {"SIMPATTERN8X8", gv_gdi_set_pattern8, gv_gdi_get_pattern8},
    {"SIMXORTEXT", gv_gdi_set_xor_text, gv_gdi_get_xor_text},
    {"IMAGEPOINTS", gv_gdi_set_image_points, nullptr},
    {"IMAGEMASK", gv_gdi_set_image_mask, nullptr},
};

GvGdiData *gv_gdi_create(GvCanvasRec *canvas, HWND window, HDC dc, int kind) {
    auto *d = static_cast<GvGdiData *>(calloc(1, sizeof(GvGdiData)));
    auto *poly = static_cast<POINT *>(calloc(4, sizeof(POINT)));
    HPEN null_pen = CreatePen(PS_NULL, 1, 0);
    // If any of the three allocations fails, the others are released.
    if (!d || !poly || !null_pen) {
        // Nothing is left behind: the canvas gets no driver data and is not made.
        if (null_pen) DeleteObject(null_pen);
        free(poly);
        free(d);
        return nullptr;
    }
    d->canvas = canvas;
    // From here the canvas reaches its data through driver_data, and invert_y marks device rows as
    // growing downwards.
    canvas->driver_data = d;
    d->window = window;
    d->dc = dc;
    canvas->invert_y = 1;
    d->null_pen = null_pen;
    d->pen_desc = {PS_SOLID, {1, 0}, 0};
    d->brush_desc = {BS_SOLID, 0, HS_DIAGCROSS};
    d->brush_desc.lbHatch = 3;
    d->clip_poly = poly;
    d->clip_poly_count = 4;
    d->kind = kind;
    d->blit_rop = SRCCOPY;
    // COLORONCOLOR drops rows and columns when stretching down instead of blending them.
    SetStretchBltMode(dc, COLORONCOLOR);
    // The three simulation switches start on.
    strcpy(d->sim_pen_fill_poly, "1");
    strcpy(d->sim_pattern_8x8, "1");
    strcpy(d->sim_xor_text, "1");
    for (GvAttrExt &a : gv_gdi_attrs) gv_attrext_register(canvas, &a);
    return d;
}

// Selects the old object back and deletes the current one, once.
template <class H> static void gv_gdi_unselect(HDC dc, HGDIOBJ *old, H *current) {
    // The previous object is selected back before the current one is deleted, since an object
    // still selected into a DC should not be deleted. Both handles are nulled, so a second call
    // does nothing.
    if (*old) SelectObject(dc, *old);
    *old = nullptr;
    if (*current) DeleteObject(*current);
    *current = nullptr;
}

// The result is a memory DC compatible with the active DC, with a w by h bitmap selected. A
// non-positive size or any failure leaves a zeroed tile and returns false.
bool gv_gdi_tile_make(int w, int h, GvGdiTile *tile) {
    HDC dc = gv_gdi_active->dc;
    *tile = {};
    HBITMAP bitmap = w > 0 && h > 0 ? CreateCompatibleBitmap(dc, w, h) : nullptr;
    HDC mem = bitmap ? CreateCompatibleDC(dc) : nullptr;
    if (!mem) {
        if (bitmap) DeleteObject(bitmap);
        return false;
    }
    *tile = {mem, SelectObject(mem, bitmap), bitmap};
    return true;
}

void gv_gdi_tile_free(GvGdiTile *tile) {
    // The original bitmap is selected back before the DC is deleted, and the bitmap is deleted
    // after it. A zeroed tile passes through without effect.
    if (tile->dc) {
        SelectObject(tile->dc, tile->old_bitmap);
        DeleteDC(tile->dc);
    }
    if (tile->bitmap) DeleteObject(tile->bitmap);
    *tile = {};
}

void gv_gdi_kill(void *data) {
    auto *d = static_cast<GvGdiData *>(data);
    // A canvas killed while active is not deactivated first.
    if (gv_gdi_active == d) gv_gdi_active = nullptr;
    free(d->clip_poly);
    d->clip_poly = nullptr;
    free(d->dib_buffer);
    d->dib_buffer = nullptr;
    // The clip region is taken off the DC before it is deleted.
    SelectClipRgn(d->dc, nullptr);
    if (d->clip_region) DeleteObject(d->clip_region);
    d->clip_region = nullptr;
    gv_gdi_tile_free(&d->pattern_tile);
    gv_gdi_tile_free(&d->stipple_tile);
    if (d->image_mask) DeleteObject(d->image_mask);
    d->image_mask = nullptr;
    gv_gdi_unselect(d->dc, &d->old_font, &d->font);
    gv_gdi_unselect(d->dc, &d->old_pen, &d->pen);
    // dc_pen only records the pen that is selected; that pen has just been deleted.
    d->dc_pen = nullptr;
    gv_gdi_unselect(d->dc, &d->old_brush, &d->brush);
    if (d->old_palette) SelectPalette(d->dc, d->old_palette, FALSE);
    d->old_palette = nullptr;
    if (d->palette) DeleteObject(d->palette);
    d->palette = nullptr;
    // null_pen needs no check: creation fails without it. The struct itself and its DC are not
    // released here.
    DeleteObject(d->null_pen);
    if (d->outline_pen) DeleteObject(d->outline_pen);
    if (d->bk_brush) DeleteObject(d->bk_brush);
    d->null_pen = nullptr;
    d->outline_pen = nullptr;
    d->bk_brush = nullptr;
}

// The canvas state is applied to the DC again: the clip region only while clipping is on, colours,
// background mode, the raster operation chosen by combine mode, baseline text alignment, and the
// kept pen, brush and font.
void gv_gdi_dc_restore(GvGdiData *d) {
    GvCanvasRec *c = d->canvas;
    SelectClipRgn(d->dc, c->clip_mode ? d->clip_region : nullptr);
    SetTextColor(d->dc, d->text_color);
    SetBkColor(d->dc, d->bk_color);
    SetBkMode(d->dc, c->bg_opacity == GV_BG_OPAQUE ? OPAQUE : TRANSPARENT);
    SetROP2(d->dc, c->combine_mode == GV_COMBINE_XOR       ? R2_XORPEN
                   : c->combine_mode == GV_COMBINE_NOT_XOR ? R2_NOTXORPEN
                                                           : R2_COPYPEN);
    SetTextAlign(d->dc, TA_BASELINE);
    if (d->pen) {
        SelectObject(d->dc, d->pen);
        d->dc_pen = d->pen;
    }
    if (d->brush) SelectObject(d->dc, d->brush);
    if (d->font) SelectObject(d->dc, d->font);
}

void gv_gdi_init(GvCanvasRec *canvas) {
    // Software-rendered TrueType text searches the user's fonts folder last.
    gv_fontdir_system_hook = gv_fontdir_system_get;
    auto *d = static_cast<GvGdiData *>(canvas->driver_data);
    GvSlots &s = canvas->slots;
    // Only window and bitmap kinds get clearing, RGBA drawing, image reading and off-screen image
    // slots.
    bool full = d->kind == GV_GDI_WINDOW || d->kind == GV_GDI_BITMAP;
    if (full) s.clear = gv_gdi_clear;
    s.set_pixel = gv_gdi_pixel;
    s.draw_line = gv_gdi_line;
    s.draw_vertices = gv_gdi_polygon;
    s.draw_rect = gv_gdi_rect;
    s.fill_box = gv_gdi_box;
    s.draw_arc = gv_gdi_arc;
    s.fill_sector = gv_gdi_sector;
    s.draw_text = gv_gdi_text;
    s.query_font_metrics = gv_gdi_font_metrics;
    s.query_text_extent = gv_gdi_text_extent;
    s.draw_rgb_image = gv_gdi_image_rgb_put;
    s.draw_map_image = gv_gdi_image_map_put;
    s.move_area = gv_gdi_area_scroll;
    s.set_clip_mode = gv_gdi_clip_mode;
    s.set_clip_rect = gv_gdi_clip_rect;
    s.set_bg_opacity = gv_gdi_bg_opacity;
    s.set_combine_mode = gv_gdi_combine_mode;
    s.set_line_type = gv_gdi_line_type;
    s.set_line_width = gv_gdi_line_width;
    s.set_fill_style = gv_gdi_fill_style;
    s.set_hatch = gv_gdi_hatch;
    s.set_stipple = gv_gdi_stipple;
    s.set_pattern = gv_gdi_pattern;
    s.set_font = gv_gdi_font;
    s.set_font_desc = gv_gdi_font_desc;
    s.set_text_align = gv_gdi_text_align;
    s.set_text_angle = gv_gdi_text_angle;
    s.set_palette = gv_gdi_palette;
    s.set_bg_color = gv_gdi_bg_color;
    s.set_fg_color = gv_gdi_fg_color;
    if (full) {
        s.draw_rgba_image = gv_gdi_image_rgba_put;
        s.read_rgb_image = gv_gdi_image_rgb_get;
        s.create_offimage = gv_gdi_offimage_create;
        s.copy_to_offimage = gv_gdi_offimage_get;
        s.draw_offimage = gv_gdi_offimage_put;
        s.release_offimage = gv_gdi_offimage_kill;
    }
    // Drivers that free their own data, such as the off-screen image driver, overwrite this after
    // init.
    s.release = gv_gdi_kill;
    s.on_activate = gv_gdi_activate;
    s.on_deactivate = gv_gdi_deactivate;
}
