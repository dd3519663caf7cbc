// The "glcanvas" class: pixel format, rendering context and palette of a toolkit canvas, and
// its frames' way to the canvas window.
#include "zan/controls/zan_glcanvas.h"

#include "zan/controls/zan_ctl_class.h"
#include "zan/controls/zan_glcanvas_shadow.h"
#include "zan/zan_attr.h"
#include "zan/zan_class.h"
#include "zan/zan_element.h"

#include <GL/gl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Name of the attribute holding the pointer to the element's ZanGlData record; zan_gl_create and
// every accessor here pass this same name.
static const char zan_gl_data_name[] = "_ZAN_GL_INT_DATA";

static ZanGlData *zan_gl_data(ZanElement *element) {
    return zan_ctl_record_get<ZanGlData>(element, zan_gl_data_name);
}

static bool zan_gl_attr_is(ZanElement *element, const char *name, const char *word) {
    return zan_text_is(zan_attr_get(element, name), word);
}

// A size attribute replaces the default only when it reads as a number above 0; the descriptor's
// byte fields keep its low 8 bits.
static void zan_gl_size_read(ZanElement *element, const char *name, BYTE *field) {
    const char *text = zan_attr_get(element, name);
    if (!text) return;
    // Text without leading digits gives 0 and keeps the default; "300" gives 300, stored as 300 &
    // 0xFF = 44.
    long value = strtol(text, nullptr, 10);
    if (value > 0) *field = (BYTE)(value & 0xFF);
}

PIXELFORMATDESCRIPTOR zan_glcanvas_descriptor(ZanElement *element, bool *index_mode) {
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    // Defaults: a 24-bit RGBA window drawable with a 16-bit depth buffer; attributes then add
    // flags or replace sizes.
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 16;
    pfd.iLayerType = PFD_MAIN_PLANE;
    if (zan_gl_attr_is(element, "BUFFER", "DOUBLE")) pfd.dwFlags |= PFD_DOUBLEBUFFER;
    if (zan_gl_attr_is(element, "STEREO", "YES")) pfd.dwFlags |= PFD_STEREO;
    *index_mode = zan_gl_attr_is(element, "COLOR", "INDEX");
    if (*index_mode) {
        pfd.iPixelType = PFD_TYPE_COLORINDEX;
        // Index mode starts from 8 colour bits, which BUFFER_SIZE may replace; the palette made at
        // map time is sized from this value.
        pfd.cColorBits = 8;
        zan_gl_size_read(element, "BUFFER_SIZE", &pfd.cColorBits);
    }
    zan_gl_size_read(element, "RED_SIZE", &pfd.cRedBits);
    // Channels are packed with red lowest: with 8 bits each, green shifts by 8, blue by 16 and
    // alpha by 24.
    pfd.cRedShift = 0;
    zan_gl_size_read(element, "GREEN_SIZE", &pfd.cGreenBits);
    pfd.cGreenShift = pfd.cRedBits;
    zan_gl_size_read(element, "BLUE_SIZE", &pfd.cBlueBits);
    pfd.cBlueShift = (BYTE)(pfd.cRedBits + pfd.cGreenBits);
    zan_gl_size_read(element, "ALPHA_SIZE", &pfd.cAlphaBits);
    pfd.cAlphaShift = (BYTE)(pfd.cRedBits + pfd.cGreenBits + pfd.cBlueBits);
    zan_gl_size_read(element, "DEPTH_SIZE", &pfd.cDepthBits);
    zan_gl_size_read(element, "STENCIL_SIZE", &pfd.cStencilBits);
    zan_gl_size_read(element, "ACCUM_RED_SIZE", &pfd.cAccumRedBits);
    zan_gl_size_read(element, "ACCUM_GREEN_SIZE", &pfd.cAccumGreenBits);
    zan_gl_size_read(element, "ACCUM_BLUE_SIZE", &pfd.cAccumBlueBits);
    zan_gl_size_read(element, "ACCUM_ALPHA_SIZE", &pfd.cAccumAlphaBits);
    // The accumulation total is the sum of the four channel sizes, cut to a byte like the fields
    // themselves.
    pfd.cAccumBits = (BYTE)(pfd.cAccumRedBits + pfd.cAccumGreenBits + pfd.cAccumBlueBits +
                            pfd.cAccumAlphaBits);
    return pfd;
}

// 1 << bits overflows for 32 bits and more; a logical palette has no use for more than 256.
int zan_glcanvas_palette_size(int color_bits) {
    // Example: 4 bits give 16 entries, 8 or more give 256, and 0 or a negative count gives 1.
    if (color_bits <= 0) return 1;
    return color_bits >= 8 ? 256 : 1 << color_bits;
}

// Gives back every handle of the record; the context must not be current on another thread.
static void zan_gl_release(HWND window, ZanGlData *data) {
    if (data->rendering_context) wglDeleteContext(data->rendering_context);
    if (data->palette) DeleteObject(data->palette);
    // The device context goes back to the window it came from, the hidden one under Wine, so this
    // must run before zan_gl_shadow_release destroys that window.
    if (data->device_context) ReleaseDC(data->shadow ? data->shadow : window, data->device_context);
    zan_gl_shadow_release(window, data);
    *data = ZanGlData{};
}

// A failed set-up keeps nothing: the context and the device contexts go back at once.
static int zan_gl_fail(ZanElement *element, HWND window, ZanGlData *data, const char *message) {
    zan_gl_release(window, data);
    zan_attr_set(element, "ERROR", message);
    fprintf(stderr, "%s\n", message);
    fflush(stderr);
    return 0;
}

static HPALETTE zan_gl_palette_make(HDC dc, int color_bits) {
    LOGPALETTE start = {};
    start.palVersion = 0x300;
    start.palNumEntries = 1;
    start.palPalEntry[0] = {255, 255, 255, PC_NOCOLLAPSE};
    // A LOGPALETTE holds one entry, so the palette starts with one white entry and is grown
    // afterwards; zan_glcanvas_palette_set fills entries later.
    HPALETTE palette = CreatePalette(&start);
    if (!palette) return nullptr;
    ResizePalette(palette, (UINT)zan_glcanvas_palette_size(color_bits));
    SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    return palette;
}

int zan_glcanvas_pixel_format_set(ZanElement *element) {
    HWND window = static_cast<HWND>(zan_element_handle_get(element));
    ZanGlData *data = zan_gl_data(element);
    // Without a record there is nowhere to keep handles; 0 is returned and "ERROR" is left unset.
    if (!data) return 0;
    bool index_mode = false;
    PIXELFORMATDESCRIPTOR pfd = zan_glcanvas_descriptor(element, &index_mode);
    // A canvas that is no window has nothing to show a context's frames in.
    if (zan_gl_shadowed() && !zan_gl_shadow_create(window, data))
        return zan_gl_fail(element, window, data, "Could not create a rendering context.");
    // Under Wine the pixel format goes on the hidden window, never on the canvas window.
    data->device_context = GetDC(data->shadow ? data->shadow : window);
    int format = ChoosePixelFormat(data->device_context, &pfd);
    if (format == 0) return zan_gl_fail(element, window, data, "No appropriate pixel format.");
    SetPixelFormat(data->device_context, format, &pfd);
    data->rendering_context = wglCreateContext(data->device_context);
    if (!data->rendering_context)
        return zan_gl_fail(element, window, data, "Could not create a rendering context.");
    // The granted format can differ from the request, so stereo and double buffering are judged
    // from this description, not from pfd.
    PIXELFORMATDESCRIPTOR described = {};
    DescribePixelFormat(data->device_context, format, sizeof described, &described);
    if (zan_gl_attr_is(element, "STEREO", "YES") && !(described.dwFlags & PFD_STEREO))
        return zan_gl_fail(element, window, data, "Stereo not available.");
    if (index_mode) data->palette = zan_gl_palette_make(data->device_context, pfd.cColorBits);
    // Under Wine this chooses which buffer a present reads: the front one when single-buffered.
    data->single_buffered = !(described.dwFlags & PFD_DOUBLEBUFFER);
    // The paint watch is installed only after every step has succeeded, so a failed set-up never
    // subclasses the window.
    if (data->shadow) zan_gl_paint_watch(window, data);
    return 1;
}

void zan_glcanvas_make_current(ZanElement *element) {
    ZanGlData *data = zan_gl_data(element);
    if (!data) return;
    // The hidden window first takes the canvas's client size, so the frames drawn next land in
    // buffers of the right size.
    if (data->shadow)
        zan_gl_shadow_follow(static_cast<HWND>(zan_element_handle_get(element)), data);
    wglMakeCurrent(data->device_context, data->rendering_context);
}

// Under Wine the hidden window's buffers are never swapped: the frame is read from the
// buffer it was drawn in, which saves copying it to an X window no one sees.
void zan_glcanvas_swap_buffers(ZanElement *element) {
    ZanGlData *data = zan_gl_data(element);
    if (!data) return;
    if (!data->shadow) {
        SwapBuffers(data->device_context);
        return;
    }
    if (data->rendering_context) zan_gl_present(data);
}

void zan_glcanvas_palette_set(ZanElement *element, int index, float red, float green, float blue) {
    ZanGlData *data = zan_gl_data(element);
    if (!data || !data->palette) return;
    // Components are scaled by 255 and truncated: 0.5 gives 127.
    PALETTEENTRY entry = {(BYTE)(red * 255), (BYTE)(green * 255), (BYTE)(blue * 255),
                          PC_NOCOLLAPSE};
    SetPaletteEntries(data->palette, (UINT)index, 1, &entry);
    // Unrealizing lets the following RealizePalette map the changed entry anew instead of keeping
    // the earlier mapping.
    UnrealizeObject(data->palette);
    SelectPalette(data->device_context, data->palette, FALSE);
    RealizePalette(data->device_context);
}

// Makes the canvas's context current before glViewport, since the viewport belongs to whichever
// context is current; the viewport covers the whole new size.
static int zan_gl_default_resize(ZanElement *element, int width, int height) {
    zan_glcanvas_make_current(element);
    glViewport(0, 0, width, height);
    return ZAN_CB_DEFAULT;
}

static ZanElement *zan_gl_create(ZanClassRec *, void **params) {
    ZanGlData *data = nullptr;
    ZanElement *canvas = zan_ctl_canvas_new(params ? static_cast<const char *>(params[0]) : nullptr,
                                            zan_gl_data_name, &data);
    if (!canvas) return nullptr;
    zan_attr_set(canvas, "RESIZE_CB", "_ZANGL_defresize");
    // The function is registered under the same name on each create, so the name set in RESIZE_CB
    // always resolves.
    zan_function_set("_ZANGL_defresize", zan_ctl_callback<zan_gl_default_resize>());
    return canvas;
}

static int zan_gl_destroy(ZanElement *element) {
    // The cleanup passed does nothing more: the handles are given back at unmap, not here.
    return zan_ctl_record_destroy<ZanGlData>(element, zan_gl_data_name, [](ZanGlData *) {});
}

static int zan_gl_map(ZanElement *element, ZanElement *parent) {
    // The base mapping comes first so the canvas has a window handle; the map's result is the
    // set-up's 1 or 0.
    zan_base_map(element, parent);
    return zan_glcanvas_pixel_format_set(element);
}

static int zan_gl_unmap(ZanElement *element) {
    ZanGlData *data = zan_gl_data(element);
    if (!data) return zan_base_unmap(element);
    // The context is detached from this thread before zan_gl_release deletes it.
    if (data->rendering_context) wglMakeCurrent(data->device_context, nullptr);
    zan_gl_release(static_cast<HWND>(zan_element_handle_get(element)), data);
    return zan_base_unmap(element);
}

static constexpr ZanCtlMethods zan_gl_methods = {
    .create = zan_gl_create, .destroy = zan_gl_destroy, .map = zan_gl_map, .unmap = zan_gl_unmap};

void zan_glcanvas_class_open() {
    zan_ctl_class_open<zan_gl_methods>("glcanvas", "n");
}

ZanElement *zan_glcanvas_new(const char *action) {
    // action travels as the create parameter, which zan_gl_create reads as params[0].
    return zan_element_new_params("glcanvas", const_cast<char *>(action), nullptr);
}
