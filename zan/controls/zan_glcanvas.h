// The OpenGL canvas: the control class "glcanvas", a toolkit canvas whose window gets a pixel
// format chosen from its attributes, a rendering context and, in colour-index mode, a logical
// palette when it is mapped.
//
// Attributes read at map time (exact texts): "BUFFER" "DOUBLE", "STEREO" "YES", "COLOR" "INDEX",
// "BUFFER_SIZE", "RED_SIZE", "GREEN_SIZE", "BLUE_SIZE", "ALPHA_SIZE", "DEPTH_SIZE",
// "STENCIL_SIZE", "ACCUM_RED_SIZE", "ACCUM_GREEN_SIZE", "ACCUM_BLUE_SIZE", "ACCUM_ALPHA_SIZE".
// A failed set-up leaves "ERROR" with the message (also written on standard error) and no
// device or rendering context in the record.
#pragma once

#include <windows.h>

#include <vector>

struct ZanElement;

// The element's record, kept by pointer in its attribute "_ZAN_GL_INT_DATA".
struct ZanGlData {
    HDC device_context;       // the canvas window's (class) device context, from map to unmap
    HGLRC rendering_context;  // from map to unmap
    HPALETTE palette;         // colour-index mode only
    // Set at map time when each swap must also copy the back buffer to the window itself
    // (see zan_glcanvas_swap_buffers); the copy's pixels, kept at the window's size.
    bool copy_on_swap;
    std::vector<unsigned char> copy_pixels;
    int copy_width, copy_height;
};

// Registers the class "glcanvas" (once; a second call registers nothing).
void zan_glcanvas_class_open();
// A "glcanvas" element whose repaint callback is named by action; NULL without the class.
ZanElement *zan_glcanvas_new(const char *action);

// Makes the canvas's context current on its device context; nothing for other elements.
void zan_glcanvas_make_current(ZanElement *element);
// Shows the back buffer. Under Wine a child window's swap never reaches the screen, so the
// frame of a double-buffered RGBA canvas is copied to the window through the window system.
void zan_glcanvas_swap_buffers(ZanElement *element);
// One entry of an index-colour canvas's palette, components 0 to 1; nothing without a palette.
void zan_glcanvas_palette_set(ZanElement *element, int index, float red, float green, float blue);

// The descriptor the element's attributes ask for; index_mode tells whether "COLOR" is "INDEX".
PIXELFORMATDESCRIPTOR zan_glcanvas_descriptor(ZanElement *element, bool *index_mode);
// Palette entries of an index-colour canvas with that many colour bits (at most 256).
int zan_glcanvas_palette_size(int color_bits);
// Sets up the mapped canvas window: 1 done, 0 failed (with "ERROR" set).
int zan_glcanvas_pixel_format_set(ZanElement *element);
