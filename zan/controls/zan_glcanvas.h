// The OpenGL canvas: the control class "glcanvas", a toolkit canvas that, when mapped, gets a
// pixel format chosen from its attributes, a rendering context and, in colour-index mode, a
// logical palette.
//
// Attributes read at map time (exact texts): "BUFFER" "DOUBLE", "STEREO" "YES", "COLOR" "INDEX",
// "BUFFER_SIZE", "RED_SIZE", "GREEN_SIZE", "BLUE_SIZE", "ALPHA_SIZE", "DEPTH_SIZE",
// "STENCIL_SIZE", "ACCUM_RED_SIZE", "ACCUM_GREEN_SIZE", "ACCUM_BLUE_SIZE", "ACCUM_ALPHA_SIZE".
// A failed set-up leaves "ERROR" with the message (also written on standard error) and no
// device or rendering context in the record.
//
// Under Wine the canvas window itself never gets a pixel format (Wine would cut it out of its
// top-level window's drawing surface, and nothing drawn there would reach the X screen): a
// hidden window of the canvas's size carries the format and the context, and each present
// copies the frame into the canvas window. The canvas keeps that frame and puts it back
// whenever the window is painted.
#pragma once

#include <windows.h>

#include <vector>

struct ZanElement;

// The element's record, kept by pointer in its attribute "_ZAN_GL_INT_DATA".
struct ZanGlData {
    HDC device_context;       // where the context draws, from map to unmap (see above)
    HGLRC rendering_context;  // from map to unmap
    HPALETTE palette;         // colour-index mode only
    // Under Wine, from map to unmap: the hidden window with the pixel format (device_context
    // is its own), the size its buffers have, and the canvas window's device context.
    HWND shadow;
    int shadow_width, shadow_height;
    HDC window_dc;
    bool single_buffered;
    // The last frame presented, bottom-up BGRA rows of frame_width pixels, and a count of
    // presents (a paint that presented nothing puts the kept frame back).
    std::vector<unsigned char> frame;
    int frame_width, frame_height;
    unsigned presents;
};

// Registers the class "glcanvas" (once; a second call registers nothing).
void zan_glcanvas_class_open();
// A "glcanvas" element whose repaint callback is named by action; NULL without the class.
ZanElement *zan_glcanvas_new(const char *action);

// Makes the canvas's context current on its device context; nothing for other elements.
// Under Wine the hidden window first takes the canvas window's size.
void zan_glcanvas_make_current(ZanElement *element);
// Ends a frame and shows it: swaps the buffers; under Wine presents the back buffer (the front
// one after a flush, when single-buffered) in the canvas window, or drops a frame too large to
// hold (the window keeps the last one).
void zan_glcanvas_swap_buffers(ZanElement *element);
// One entry of an index-colour canvas's palette, components 0 to 1; nothing without a palette.
void zan_glcanvas_palette_set(ZanElement *element, int index, float red, float green, float blue);

// The descriptor the element's attributes ask for; index_mode tells whether "COLOR" is "INDEX".
PIXELFORMATDESCRIPTOR zan_glcanvas_descriptor(ZanElement *element, bool *index_mode);
// Palette entries of an index-colour canvas with that many colour bits (at most 256).
int zan_glcanvas_palette_size(int color_bits);
// Sets up the mapped canvas window: 1 done, 0 failed (with "ERROR" set).
int zan_glcanvas_pixel_format_set(ZanElement *element);
