// The OpenGL canvas on Wine's WGL (Mesa under the harness's display): descriptors from the
// attributes, the set-up failures, two canvases with their own contexts, the default resize,
// and the frames on the window and on the X screen.
#include "tests/support/x_screen.h"
#include "tests/zan/controls/zan_controls_fixture.h"

#include "zan/controls/zan_glcanvas.h"
#include "zan/controls/zan_glcanvas_shadow.h"

#include <GL/gl.h>
#include <functional>
#include <iterator>
#include <new>
#include <stdlib.h>
#include <string.h>
#include <string>

namespace {

class ZanGlTest : public ZanControlsFixture {
  protected:
    void SetUp() override {
        ZanControlsFixture::SetUp();
        zan_glcanvas_class_open();
    }
};

ZanGlData *gl_data(ZanElement *canvas) {
    return zan_ctl_record_get<ZanGlData>(canvas, "_ZAN_GL_INT_DATA");
}

// A shown dialog holding the canvases, each of the given raster size.
ZanElement *gl_dialog(std::initializer_list<ZanElement *> canvases, const char *size = "64x48") {
    ZanElement *box = zan_hbox_new(nullptr);
    for (ZanElement *canvas : canvases) {
        zan_attr_set(canvas, "RASTERSIZE", size);
        zan_element_append(box, canvas);
    }
    ZanElement *dialog = zan_dialog_new(box);
    zan_attr_set(dialog, "TITLE", "gl");
    EXPECT_EQ(zan_dialog_show_at(dialog, 40, 40), 0);
    zan_test_settle();
    return dialog;
}

// The back buffer's pixel at (x, y) of the current context.
std::array<int, 3> gl_back_pixel(int x, int y) {
    unsigned char rgb[3] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

struct DescriptorCase {
    const char *attributes; // NAME=value list
    DWORD flags;
    BYTE pixel_type, color_bits, red, green, blue, alpha, red_shift, green_shift, blue_shift,
        alpha_shift, depth, stencil, accum, accum_red, accum_alpha;
};

const DWORD window_gl = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;

const DescriptorCase descriptor_cases[] = {
    {"", window_gl, PFD_TYPE_RGBA, 24, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0},
    {"BUFFER=DOUBLE", 0x25, PFD_TYPE_RGBA, 24, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0},
    {"BUFFER=double", window_gl, PFD_TYPE_RGBA, 24, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0},
    {"STEREO=YES", window_gl | PFD_STEREO, PFD_TYPE_RGBA, 24, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0,
     0, 0},
    {"STEREO=yes", window_gl, PFD_TYPE_RGBA, 24, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0},
    {"COLOR=INDEX", window_gl, PFD_TYPE_COLORINDEX, 8, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0},
    {"COLOR=index", window_gl, PFD_TYPE_RGBA, 24, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0},
    {"COLOR=INDEX,BUFFER_SIZE=4", window_gl, PFD_TYPE_COLORINDEX, 4, 0, 0, 0, 0, 0, 0, 0, 0, 16,
     0, 0, 0, 0},
    {"BUFFER_SIZE=4", window_gl, PFD_TYPE_RGBA, 24, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0},
    {"RED_SIZE=5,GREEN_SIZE=6,BLUE_SIZE=5", window_gl, PFD_TYPE_RGBA, 24, 5, 6, 5, 0, 0, 5, 11,
     16, 16, 0, 0, 0, 0},
    {"RED_SIZE=8,GREEN_SIZE=8,BLUE_SIZE=8,ALPHA_SIZE=8", window_gl, PFD_TYPE_RGBA, 24, 8, 8, 8,
     8, 0, 8, 16, 24, 16, 0, 0, 0, 0},
    {"DEPTH_SIZE=24", window_gl, PFD_TYPE_RGBA, 24, 0, 0, 0, 0, 0, 0, 0, 0, 24, 0, 0, 0, 0},
    {"DEPTH_SIZE=0", window_gl, PFD_TYPE_RGBA, 24, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0},
    {"DEPTH_SIZE=-8", window_gl, PFD_TYPE_RGBA, 24, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0},
    {"DEPTH_SIZE=deep", window_gl, PFD_TYPE_RGBA, 24, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0},
    {"DEPTH_SIZE=\" 32bits\"", window_gl, PFD_TYPE_RGBA, 24, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0,
     0},
    {"DEPTH_SIZE=280", window_gl, PFD_TYPE_RGBA, 24, 0, 0, 0, 0, 0, 0, 0, 0, 24, 0, 0, 0, 0},
    {"STENCIL_SIZE=8", window_gl, PFD_TYPE_RGBA, 24, 0, 0, 0, 0, 0, 0, 0, 0, 16, 8, 0, 0, 0},
    {"ACCUM_RED_SIZE=16,ACCUM_GREEN_SIZE=16,ACCUM_BLUE_SIZE=16,ACCUM_ALPHA_SIZE=16", window_gl,
     PFD_TYPE_RGBA, 24, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 64, 16, 16},
    {"BUFFER=DOUBLE,STEREO=YES,COLOR=INDEX,BUFFER_SIZE=12,STENCIL_SIZE=1",
     window_gl | PFD_DOUBLEBUFFER | PFD_STEREO, PFD_TYPE_COLORINDEX, 12, 0, 0, 0, 0, 0, 0, 0, 0,
     16, 1, 0, 0, 0},
};

} // namespace

TEST_F(ZanGlTest, DescriptorFollowsTheAttributes) {
    for (const DescriptorCase &c : descriptor_cases) {
        SCOPED_TRACE(c.attributes);
        ZanElement *canvas = zan_glcanvas_new(nullptr);
        ASSERT_NE(canvas, nullptr);
        zan_attr_list_set(canvas, c.attributes);
        bool index_mode = true;
        PIXELFORMATDESCRIPTOR pfd = zan_glcanvas_descriptor(canvas, &index_mode);
        EXPECT_EQ(pfd.nSize, 40);
        EXPECT_EQ(pfd.nVersion, 1);
        EXPECT_EQ(pfd.dwFlags, c.flags);
        EXPECT_EQ(pfd.iPixelType, c.pixel_type);
        EXPECT_EQ(index_mode, c.pixel_type == PFD_TYPE_COLORINDEX);
        EXPECT_EQ(pfd.cColorBits, c.color_bits);
        EXPECT_EQ(pfd.cRedBits, c.red);
        EXPECT_EQ(pfd.cGreenBits, c.green);
        EXPECT_EQ(pfd.cBlueBits, c.blue);
        EXPECT_EQ(pfd.cAlphaBits, c.alpha);
        EXPECT_EQ(pfd.cRedShift, c.red_shift);
        EXPECT_EQ(pfd.cGreenShift, c.green_shift);
        EXPECT_EQ(pfd.cBlueShift, c.blue_shift);
        EXPECT_EQ(pfd.cAlphaShift, c.alpha_shift);
        EXPECT_EQ(pfd.cDepthBits, c.depth);
        EXPECT_EQ(pfd.cStencilBits, c.stencil);
        EXPECT_EQ(pfd.cAccumBits, c.accum);
        EXPECT_EQ(pfd.cAccumRedBits, c.accum_red);
        EXPECT_EQ(pfd.cAccumAlphaBits, c.accum_alpha);
        EXPECT_EQ(pfd.cAuxBuffers, 0);
        EXPECT_EQ(pfd.iLayerType, PFD_MAIN_PLANE);
        zan_element_destroy(canvas);
    }
}

TEST_F(ZanGlTest, AttributesAreInheritedFromTheParent) {
    ZanElement *canvas = zan_glcanvas_new(nullptr);
    ZanElement *box = zan_vbox_new(canvas, nullptr);
    zan_attr_set(box, "BUFFER", "DOUBLE");
    zan_attr_set(box, "DEPTH_SIZE", "24");
    bool index_mode;
    PIXELFORMATDESCRIPTOR pfd = zan_glcanvas_descriptor(canvas, &index_mode);
    EXPECT_EQ(pfd.dwFlags, 0x25u);
    EXPECT_EQ(pfd.cDepthBits, 24);
    zan_element_destroy(box);
}

TEST_F(ZanGlTest, ClassAndCreation) {
    EXPECT_EQ(zan_class_new("glcanvas", "n"), nullptr);
    ZanElement *canvas = zan_glcanvas_new("paint");
    ASSERT_NE(canvas, nullptr);
    EXPECT_STREQ(zan_element_class_name_get(canvas), "glcanvas");
    EXPECT_EQ(canvas->type_name, zan_type_canvas);
    EXPECT_STREQ(zan_attr_get(canvas, "ACTION"), "paint");
    EXPECT_STREQ(zan_attr_get(canvas, "RESIZE_CB"), "_ZANGL_defresize");
    EXPECT_NE(zan_function_get("_ZANGL_defresize"), nullptr);
    ZanGlData *data = gl_data(canvas);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->device_context, nullptr);
    EXPECT_EQ(data->rendering_context, nullptr);
    EXPECT_EQ(data->palette, nullptr);
    zan_element_destroy(canvas);
}

TEST_F(ZanGlTest, MapGivesAContextAndUnmapReleasesIt) {
    ZanElement *canvas = zan_glcanvas_new(nullptr);
    zan_attr_set(canvas, "BUFFER", "DOUBLE");
    ZanElement *dialog = gl_dialog({canvas});
    ZanGlData *data = gl_data(canvas);
    ASSERT_NE(data->device_context, nullptr);
    ASSERT_NE(data->rendering_context, nullptr);
    EXPECT_EQ(data->palette, nullptr);
    EXPECT_EQ(zan_attr_get(canvas, "ERROR"), nullptr);
    PIXELFORMATDESCRIPTOR described = {};
    int format = GetPixelFormat(data->device_context);
    ASSERT_GT(format, 0);
    DescribePixelFormat(data->device_context, format, sizeof described, &described);
    EXPECT_TRUE(described.dwFlags & PFD_DOUBLEBUFFER);
    EXPECT_GE(described.cDepthBits, 16);

    // The canvas window itself never gets one: Wine would keep it off the X screen.
    HWND window = static_cast<HWND>(zan_element_handle_get(canvas));
    HDC window_dc = GetDC(window);
    EXPECT_EQ(GetPixelFormat(window_dc), 0);
    ReleaseDC(window, window_dc);
    HWND shadow = data->shadow;
    ASSERT_TRUE(IsWindow(shadow));
    EXPECT_FALSE(IsWindowVisible(shadow));
    EXPECT_EQ(WindowFromDC(data->device_context), shadow);
    // The toolkit's procedure, which the canvas window's class gives it.
    auto own = (WNDPROC)GetClassLongPtrA(window, GCLP_WNDPROC);
    EXPECT_NE((WNDPROC)GetWindowLongPtrA(window, GWLP_WNDPROC), own);

    zan_glcanvas_make_current(canvas);
    EXPECT_EQ(wglGetCurrentContext(), data->rendering_context);
    zan_method_unmap(canvas);
    // Unmapping leaves no context current, the hidden window gone and the toolkit's procedure
    // on the canvas window.
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_FALSE(IsWindow(shadow));
    EXPECT_EQ(data->device_context, nullptr);
    EXPECT_EQ(data->window_dc, nullptr);
    EXPECT_TRUE(data->frame.empty());
    EXPECT_EQ((WNDPROC)GetWindowLongPtrA(window, GWLP_WNDPROC), own);
    zan_element_destroy(dialog);
}

// The hidden window carries the buffers the attributes ask for (Wine's choice of a format
// passes over accumulation buffers).
TEST_F(ZanGlTest, TheFormatFollowsTheAttributes) {
    struct Case {
        const char *attributes;
        bool doubled;
        int depth, stencil;
    };
    for (const Case &c : {Case{"BUFFER=DOUBLE", true, 16, 0},
                          Case{"DEPTH_SIZE=24,STENCIL_SIZE=8", false, 24, 8}}) {
        SCOPED_TRACE(c.attributes);
        ZanElement *canvas = zan_glcanvas_new(nullptr);
        zan_attr_list_set(canvas, c.attributes);
        ZanElement *dialog = gl_dialog({canvas});
        ZanGlData *data = gl_data(canvas);
        ASSERT_NE(data->rendering_context, nullptr);
        PIXELFORMATDESCRIPTOR described = {};
        DescribePixelFormat(data->device_context, GetPixelFormat(data->device_context),
                            sizeof described, &described);
        EXPECT_EQ((described.dwFlags & PFD_DOUBLEBUFFER) != 0, c.doubled);
        EXPECT_EQ(data->single_buffered, !c.doubled);
        zan_glcanvas_make_current(canvas);
        GLint depth = 0, stencil = 0;
        glGetIntegerv(GL_DEPTH_BITS, &depth);
        glGetIntegerv(GL_STENCIL_BITS, &stencil);
        EXPECT_GE(depth, c.depth);
        EXPECT_GE(stencil, c.stencil);
        zan_element_destroy(dialog);
    }
}

// Each canvas's frame: make current, clear, read back, swap; the other's clear between them
// does not reach it.
TEST_F(ZanGlTest, TwoCanvasesKeepTheirOwnContexts) {
    ZanElement *left = zan_glcanvas_new(nullptr), *right = zan_glcanvas_new(nullptr);
    zan_attr_set(left, "BUFFER", "DOUBLE");
    zan_attr_set(right, "BUFFER", "DOUBLE");
    gl_dialog({left, right});
    ZanGlData *a = gl_data(left), *b = gl_data(right);
    ASSERT_NE(a->rendering_context, nullptr);
    ASSERT_NE(b->rendering_context, nullptr);
    EXPECT_NE(a->rendering_context, b->rendering_context);
    EXPECT_NE(a->device_context, b->device_context);

    zan_glcanvas_make_current(left);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    zan_glcanvas_make_current(right);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    for (int frame = 0; frame < 2; frame++) {
        zan_glcanvas_make_current(left);
        EXPECT_EQ(wglGetCurrentContext(), a->rendering_context);
        EXPECT_EQ(gl_back_pixel(10, 10), (std::array<int, 3>{255, 0, 0}));
        zan_glcanvas_swap_buffers(left);
        zan_glcanvas_make_current(right);
        EXPECT_EQ(wglGetCurrentContext(), b->rendering_context);
        EXPECT_EQ(gl_back_pixel(10, 10), (std::array<int, 3>{0, 255, 0}));
        zan_glcanvas_swap_buffers(right);
        // The clear colour is state of each context: the next frame clears with it again.
        for (ZanElement *canvas : {left, right}) {
            zan_glcanvas_make_current(canvas);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }
}

TEST_F(ZanGlTest, DefaultResizeSetsTheViewportUntilReplaced) {
    ZanElement *canvas = zan_glcanvas_new(nullptr);
    gl_dialog({canvas});
    HWND window = static_cast<HWND>(zan_element_handle_get(canvas));
    auto resized = [window](int width, int height) {
        wglMakeCurrent(nullptr, nullptr);
        MoveWindow(window, 0, 0, width, height, TRUE);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        RECT client;
        GetClientRect(window, &client);
        return std::vector<GLint>{viewport[0], viewport[1], viewport[2] - client.right,
                                  viewport[3] - client.bottom, client.right, client.bottom};
    };
    // Origin 0 0, the client's full size.
    EXPECT_EQ(resized(90, 70), (std::vector<GLint>{0, 0, 0, 0, 88, 68}));
    EXPECT_EQ(wglGetCurrentContext(), gl_data(canvas)->rendering_context);
    EXPECT_EQ(resized(33, 21), (std::vector<GLint>{0, 0, 0, 0, 31, 19}));

    zan_attr_set(canvas, "RESIZE_CB", "no_such_callback");
    wglMakeCurrent(nullptr, nullptr);
    MoveWindow(window, 0, 0, 50, 40, TRUE);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

namespace {

// Each failure prints its line, keeps the message in "ERROR" and gives back what it had.
void expect_failed(ZanElement *canvas, const std::string &printed, const char *message) {
    EXPECT_EQ(printed, std::string(message) + "\n");
    EXPECT_STREQ(zan_attr_get(canvas, "ERROR"), message);
    ZanGlData *data = gl_data(canvas);
    EXPECT_EQ(data->device_context, nullptr);
    EXPECT_EQ(data->rendering_context, nullptr);
    EXPECT_EQ(data->palette, nullptr);
}

} // namespace

// Mesa offers neither colour-index nor stereo formats.
TEST_F(ZanGlTest, MapFailuresLeaveNoContext) {
    struct Case {
        const char *name, *value, *message;
    };
    for (const Case &c : {Case{"COLOR", "INDEX", "No appropriate pixel format."},
                          Case{"STEREO", "YES", "Stereo not available."}}) {
        SCOPED_TRACE(c.message);
        ZanElement *canvas = zan_glcanvas_new(nullptr);
        zan_attr_set(canvas, c.name, c.value);
        testing::internal::CaptureStderr();
        gl_dialog({canvas});
        expect_failed(canvas, testing::internal::GetCapturedStderr(), c.message);
        EXPECT_NE(zan_element_handle_get(canvas), nullptr);
        // Drawing into it is ineffective and leaves no other context current.
        ZanElement *other = zan_glcanvas_new(nullptr);
        gl_dialog({other});
        zan_glcanvas_make_current(other);
        zan_glcanvas_make_current(canvas);
        EXPECT_EQ(wglGetCurrentContext(), nullptr);
        zan_glcanvas_swap_buffers(canvas);
    }
}

// A canvas whose window is gone has nothing a context's frames could be shown in.
TEST_F(ZanGlTest, ContextFailureOnAWindowThatIsGone) {
    ZanElement *canvas = zan_glcanvas_new(nullptr);
    HWND gone = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(gone, nullptr);
    DestroyWindow(gone);
    zan_element_handle_set(canvas, gone);
    testing::internal::CaptureStderr();
    EXPECT_EQ(zan_glcanvas_pixel_format_set(canvas), 0);
    expect_failed(canvas, testing::internal::GetCapturedStderr(),
                  "Could not create a rendering context.");
    zan_element_handle_set(canvas, nullptr);
    zan_element_destroy(canvas);
}

TEST_F(ZanGlTest, PaletteSizeIsCapped) {
    EXPECT_EQ(zan_glcanvas_palette_size(1), 2);
    EXPECT_EQ(zan_glcanvas_palette_size(4), 16);
    EXPECT_EQ(zan_glcanvas_palette_size(8), 256);
    EXPECT_EQ(zan_glcanvas_palette_size(12), 256);
    EXPECT_EQ(zan_glcanvas_palette_size(32), 256);
    EXPECT_EQ(zan_glcanvas_palette_size(255), 256);
}

TEST_F(ZanGlTest, PaletteEntryIsSetTruncated) {
    ZanElement *canvas = zan_glcanvas_new(nullptr);
    ZanGlData *data = gl_data(canvas);
    LOGPALETTE start = {0x300, 1, {{255, 255, 255, PC_NOCOLLAPSE}}};
    data->palette = CreatePalette(&start);
    ResizePalette(data->palette, 16);
    data->device_context = CreateCompatibleDC(nullptr);
    zan_glcanvas_palette_set(canvas, 3, 1.0f, 0.5f, 0.999f);
    PALETTEENTRY entry = {};
    ASSERT_EQ(GetPaletteEntries(data->palette, 3, 1, &entry), 1u);
    EXPECT_EQ(entry.peRed, 255);
    EXPECT_EQ(entry.peGreen, 127);
    EXPECT_EQ(entry.peBlue, 254);
    EXPECT_EQ(entry.peFlags, PC_NOCOLLAPSE);
    SelectPalette(data->device_context, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
    DeleteDC(data->device_context);
    DeleteObject(data->palette);
    *data = ZanGlData{};
    zan_element_destroy(canvas);
}

TEST_F(ZanGlTest, OtherElementsAreLeftAlone) {
    ZanElement *gl = zan_glcanvas_new(nullptr);
    ZanElement *plain = zan_canvas_new(nullptr);
    gl_dialog({gl, plain});
    zan_glcanvas_make_current(gl);
    HGLRC current = wglGetCurrentContext();
    ASSERT_NE(current, nullptr);
    zan_glcanvas_make_current(plain);
    zan_glcanvas_swap_buffers(plain);
    zan_glcanvas_palette_set(plain, 0, 1, 1, 1);
    zan_glcanvas_make_current(nullptr);
    EXPECT_EQ(wglGetCurrentContext(), current);
}

namespace {

// The canvas's pixel at (x, y) (from the top-left), read through the window system from its
// top-level window.
GvColor shown_pixel(ZanElement *canvas, int x, int y) {
    HWND window = static_cast<HWND>(zan_element_handle_get(canvas));
    HWND top = GetAncestor(window, GA_ROOT);
    POINT p = {x, y};
    MapWindowPoints(window, top, &p, 1);
    HDC dc = GetDC(top);
    COLORREF c = GetPixel(dc, p.x, p.y);
    ReleaseDC(top, dc);
    if (c == CLR_INVALID) return GV_COLOR_QUERY;
    return gv_color_encode(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The same pixel on the X screen.
GvColor screen_pixel(const XScreen &screen, ZanElement *canvas, int x, int y) {
    auto [r, g, b] = screen.at_client(static_cast<HWND>(zan_element_handle_get(canvas)), x, y);
    return r < 0 ? GV_COLOR_QUERY : gv_color_encode(r, g, b);
}

RECT client_of(ZanElement *canvas) {
    RECT client = {};
    GetClientRect(static_cast<HWND>(zan_element_handle_get(canvas)), &client);
    return client;
}

// One frame of a single colour, drawn where the canvas draws by default (the back buffer of a
// double-buffered canvas, the front one of a single-buffered one), then shown.
void frame_draw(ZanElement *canvas, float red, float green, float blue, bool swap = true) {
    RECT client = client_of(canvas);
    zan_glcanvas_make_current(canvas);
    glViewport(0, 0, client.right, client.bottom);
    glClearColor(red, green, blue, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (swap) zan_glcanvas_swap_buffers(canvas);
}

// A borderless canvas with that "BUFFER", alone in a shown dialog (in *dialog) of that size.
ZanElement *gl_canvas_shown(const char *buffer, const char *size, ZanElement **dialog) {
    ZanElement *canvas = zan_glcanvas_new(nullptr);
    zan_attr_set(canvas, "BUFFER", buffer);
    zan_attr_set(canvas, "BORDER", "NO");
    *dialog = gl_dialog({canvas}, size);
    return canvas;
}

// What a closing menu leaves: other pixels on the canvas window, and a paint to mend them.
void gl_overdraw_and_paint(ZanElement *canvas) {
    HWND window = static_cast<HWND>(zan_element_handle_get(canvas));
    HDC dc = GetDC(window);
    RECT client = client_of(canvas);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    ReleaseDC(window, dc);
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
}

// The window's pixels and the screen's at the corners and the centre of the client area, once
// the screen shows what the window holds (on a loaded machine the X server shows it late).
void expect_shown(ZanElement *canvas, GvColor color) {
    RECT client = client_of(canvas);
    XScreen screen = x_screen_grab_showing(static_cast<HWND>(zan_element_handle_get(canvas)));
    ASSERT_GT(screen.width, 0) << "the X screen was not grabbed";
    for (auto [x, y] : {std::pair{0L, 0L}, {client.right - 1, client.bottom - 1},
                        {client.right - 1, 0L}, {client.right / 2, client.bottom / 2}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(shown_pixel(canvas, x, y), color);
        EXPECT_EQ(screen_pixel(screen, canvas, x, y), color);
    }
}

int paint_green(ZanElement *canvas) {
    frame_draw(canvas, 0, 1, 0, false);
    return ZAN_CB_DEFAULT;
}

int paint_green_shown(ZanElement *canvas) {
    frame_draw(canvas, 0, 1, 0);
    return ZAN_CB_DEFAULT;
}

} // namespace

// One frame only, drawn right after mapping, is not lost, and it reaches the window's pixels
// and the X screen; a second frame replaces it.
TEST_F(ZanGlTest, FirstFrameIsShownOnTheWindowAndTheScreen) {
    ZanElement *canvas = zan_glcanvas_new(nullptr);
    zan_attr_list_set(canvas, "BUFFER=DOUBLE,BORDER=NO");
    // A plain canvas on the left: the GL canvas does not start at its dialog's origin.
    gl_dialog({zan_canvas_new(nullptr), canvas}, "120x90");
    ASSERT_GT(client_of(canvas).right, 100);
    frame_draw(canvas, 0.2f, 0.4f, 0.6f);
    expect_shown(canvas, gv_color_encode(51, 102, 153));
    frame_draw(canvas, 1, 1, 0);
    expect_shown(canvas, gv_color_encode(255, 255, 0));

    // The X screen kept for a person to look at.
    const char *build = getenv("STELVO_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    std::string shot = "import -window root -display \"$DISPLAY\" '" + std::string(build) +
                       "/tests/zan/controls/zan_glcanvas_screen.png'";
    EXPECT_EQ(system(shot.c_str()), 0);
}

// Single- and double-buffered canvases show their frames, also after the window grew or
// shrank, over its whole new size.
TEST_F(ZanGlTest, FramesFollowTheWindowsSize) {
    for (const char *buffer : {"DOUBLE", "SINGLE"}) {
        SCOPED_TRACE(buffer);
        ZanElement *dialog;
        ZanElement *canvas = gl_canvas_shown(buffer, "100x80", &dialog);
        HWND window = static_cast<HWND>(zan_element_handle_get(canvas));
        frame_draw(canvas, 1, 0, 0);
        expect_shown(canvas, gv_color_encode(255, 0, 0));
        for (auto [width, height] : {std::pair{160, 120}, {70, 50}}) {
            SCOPED_TRACE(testing::Message() << width << "x" << height);
            MoveWindow(GetAncestor(window, GA_ROOT), 40, 40, width + 40, height + 60, TRUE);
            MoveWindow(window, 0, 0, width, height, TRUE);
            ASSERT_EQ(client_of(canvas).right, width);
            frame_draw(canvas, 0, 0, 1);
            expect_shown(canvas, gv_color_encode(0, 0, 255));
            frame_draw(canvas, 1, 1, 1);
            expect_shown(canvas, gv_color_encode(255, 255, 255));
        }
        zan_element_destroy(dialog);
    }
}

// A paint ends with the frame on the window, whatever was drawn over it: the kept frame, or
// the one the repaint callback presented; a single-buffered canvas shows what it drew, a
// double-buffered one nothing that it did not present.
TEST_F(ZanGlTest, PaintsPutTheFrameBack) {
    zan_function_set("gl_paint_green", zan_callback(paint_green));
    zan_function_set("gl_paint_green_shown", zan_callback(paint_green_shown));
    struct Case {
        const char *buffer, *action;
        GvColor shown;
    };
    const GvColor red = gv_color_encode(255, 0, 0), green = gv_color_encode(0, 255, 0);
    for (const Case &c : {Case{"DOUBLE", nullptr, red}, Case{"DOUBLE", "gl_paint_green", red},
                          Case{"DOUBLE", "gl_paint_green_shown", green},
                          Case{"SINGLE", "gl_paint_green", green}}) {
        SCOPED_TRACE(testing::Message() << c.buffer << " " << (c.action ? c.action : "-"));
        ZanElement *dialog;
        ZanElement *canvas = gl_canvas_shown(c.buffer, "90x70", &dialog);
        frame_draw(canvas, 1, 0, 0);
        expect_shown(canvas, red);
        zan_attr_set(canvas, "ACTION", c.action);
        gl_overdraw_and_paint(canvas);
        expect_shown(canvas, c.shown);
        zan_element_destroy(dialog);
    }
}

namespace {

// An OpenGL function beyond 1.1, which only the current context hands out.
template <class Fn>
Fn gl_function(const char *name) {
    auto function = zan_function_cast<Fn>(wglGetProcAddress(name));
    EXPECT_NE(function, nullptr) << name;
    return function;
}

GLint gl_integer(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

} // namespace

// What a program sets for read-backs of its own (pack parameters, a pixel pack buffer, another
// read framebuffer) neither sends the frame elsewhere nor lets it write past its buffer, and
// the program finds it as it left it.
TEST_F(ZanGlTest, PresentIgnoresTheProgramsReadState) {
    ZanElement *dialog;
    ZanElement *canvas = gl_canvas_shown("DOUBLE", "60x40", &dialog);
    ZanGlData *data = gl_data(canvas);
    RECT client = client_of(canvas);
    const GLint width = client.right, height = client.bottom;
    zan_glcanvas_make_current(canvas);
    auto bind_buffer = gl_function<PFNGLBINDBUFFERPROC>("glBindBuffer");
    auto bind_framebuffer = gl_function<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
    ASSERT_TRUE(bind_buffer && bind_framebuffer);
    GLuint pack_buffer = 0, framebuffer = 0;
    gl_function<PFNGLGENBUFFERSPROC>("glGenBuffers")(1, &pack_buffer);
    bind_buffer(GL_PIXEL_PACK_BUFFER, pack_buffer);
    gl_function<PFNGLBUFFERDATAPROC>("glBufferData")(GL_PIXEL_PACK_BUFFER, 1 << 16, nullptr,
                                                     GL_STREAM_READ);
    bind_buffer(GL_PIXEL_PACK_BUFFER, 0);
    gl_function<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers")(1, &framebuffer);

    struct Case {
        const char *name;
        GLenum query;
        GLint value;
        std::function<void(GLint)> set;
    };
    auto pack = [](GLenum name) { return [name](GLint v) { glPixelStorei(name, v); }; };
    const Case cases[] = {
        {"row length", GL_PACK_ROW_LENGTH, 2 * width, pack(GL_PACK_ROW_LENGTH)},
        {"skip rows", GL_PACK_SKIP_ROWS, height, pack(GL_PACK_SKIP_ROWS)},
        {"skip pixels", GL_PACK_SKIP_PIXELS, width / 2, pack(GL_PACK_SKIP_PIXELS)},
        {"pack buffer", GL_PIXEL_PACK_BUFFER_BINDING, (GLint)pack_buffer,
         [&](GLint v) { bind_buffer(GL_PIXEL_PACK_BUFFER, v); }},
        {"read framebuffer", GL_READ_FRAMEBUFFER_BINDING, (GLint)framebuffer,
         [&](GLint v) { bind_framebuffer(GL_READ_FRAMEBUFFER, v); }},
    };
    const float colors[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}};
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        // Room behind the frame, marked: a read past its end lands there, not on the heap.
        const size_t size = size_t(width) * height * 4, room = 4 * size;
        data->frame.assign(room, 0xA5);
        data->frame.resize(size);
        const float *color = colors[i];
        frame_draw(canvas, color[0], color[1], color[2], false);
        c.set(c.value);
        zan_glcanvas_swap_buffers(canvas);
        EXPECT_EQ(gl_integer(c.query), c.value);
        c.set(0);

        ASSERT_EQ(data->frame.size(), size);
        const unsigned char *frame = data->frame.data();
        const unsigned char bgr[3] = {(unsigned char)(color[2] * 255),
                                      (unsigned char)(color[1] * 255),
                                      (unsigned char)(color[0] * 255)};
        size_t wrong = 0, past = 0;
        for (size_t p = 0; p < size; p += 4)
            wrong += memcmp(frame + p, bgr, 3) != 0;
        for (size_t b = size; b < room; b++)
            past += frame[b] != 0xA5;
        EXPECT_EQ(wrong, 0u) << "pixels of the frame not from the canvas";
        EXPECT_EQ(past, 0u) << "bytes written past the frame";
        expect_shown(canvas, gv_color_encode(bgr[2], bgr[1], bgr[0]));
    }
    gl_function<PFNGLDELETEBUFFERSPROC>("glDeleteBuffers")(1, &pack_buffer);
    gl_function<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers")(1, &framebuffer);
    zan_element_destroy(dialog);
}

// A frame too large to hold is dropped where the application and the window system call in;
// the last one stays kept, and the next frame is shown.
TEST_F(ZanGlTest, AFrameThatCannotBeHeldIsDropped) {
    for (const char *buffer : {"DOUBLE", "SINGLE"}) {
        SCOPED_TRACE(buffer);
        ZanElement *dialog;
        ZanElement *canvas = gl_canvas_shown(buffer, "50x40", &dialog);
        ZanGlData *data = gl_data(canvas);
        frame_draw(canvas, 1, 0, 0);
        expect_shown(canvas, gv_color_encode(255, 0, 0));
        frame_draw(canvas, 0, 0, 1, false);
        // As if the hidden window were 2^30 pixels square: no allocator holds 2^62 bytes.
        const int width = data->shadow_width, height = data->shadow_height;
        data->shadow_width = data->shadow_height = 1 << 30;
        // A double-buffered canvas presents when swapped, a single-buffered one when painted:
        // the paint puts the kept frame back.
        if (!data->single_buffered)
            zan_glcanvas_swap_buffers(canvas);
        else
            gl_overdraw_and_paint(canvas);
        data->shadow_width = width;
        data->shadow_height = height;
        EXPECT_EQ(data->frame_width, width);
        EXPECT_EQ(data->frame.size(), size_t(width) * height * 4);
        expect_shown(canvas, gv_color_encode(255, 0, 0));
        frame_draw(canvas, 0, 1, 0);
        expect_shown(canvas, gv_color_encode(0, 255, 0));
        zan_element_destroy(dialog);
    }
}

namespace {

int paints;
int paint_count(ZanElement *) {
    paints++;
    return ZAN_CB_DEFAULT;
}

WNDPROC below_later;
LRESULT CALLBACK later_subclass(HWND window, UINT message, WPARAM w, LPARAM l) {
    return CallWindowProcA(below_later, window, message, w, l);
}

} // namespace

// A subclass the program puts over the canvas window after the GL canvas took it over stays
// when the canvas is unmapped, and the canvas's messages still reach the toolkit's procedure
// through it, also after it leaves again.
TEST_F(ZanGlTest, UnmapKeepsTheChainUnderALaterSubclass) {
    zan_function_set("gl_paint_count", zan_callback(paint_count));
    ZanElement *canvas = zan_glcanvas_new("gl_paint_count");
    zan_attr_set(canvas, "BUFFER", "DOUBLE");
    ZanElement *dialog = gl_dialog({canvas});
    HWND window = static_cast<HWND>(zan_element_handle_get(canvas));
    auto painted = [window] {
        int before = paints;
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        return paints - before;
    };
    below_later = (WNDPROC)SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)later_subclass);
    EXPECT_EQ(painted(), 1);
    zan_method_unmap(canvas);
    EXPECT_EQ((WNDPROC)GetWindowLongPtrA(window, GWLP_WNDPROC), later_subclass);
    EXPECT_EQ(painted(), 1);
    SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)below_later);
    EXPECT_EQ(painted(), 1);
    zan_element_destroy(dialog);
}

namespace {

WNDPROC below_guarded;
int paints_thrown;
// Paints that throw before anything validates the window, under the guard of the GL canvas's
// procedure.
LRESULT CALLBACK paint_throwing(HWND window, UINT message, WPARAM w, LPARAM l) {
    return zan_gl_message_guard(window, message, [&]() -> LRESULT {
        if (message != WM_PAINT) return CallWindowProcA(below_guarded, window, message, w, l);
        paints_thrown++;
        throw std::bad_alloc();
    });
}

} // namespace

// A paint that threw comes once: a window left invalid would be sent it again whenever its
// queue is empty, for ever.
TEST_F(ZanGlTest, APaintThatThrewIsNotSentAgain) {
    ZanElement *dialog;
    ZanElement *canvas = gl_canvas_shown("DOUBLE", "40x30", &dialog);
    HWND window = static_cast<HWND>(zan_element_handle_get(canvas));
    below_guarded = (WNDPROC)SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)paint_throwing);
    paints_thrown = 0;
    InvalidateRect(window, nullptr, FALSE);
    // A bounded number of messages: a paint sent again and again never lets the queue run dry.
    MSG msg;
    for (int i = 0; i < 100 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); i++)
        DispatchMessageA(&msg);
    EXPECT_EQ(paints_thrown, 1);
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
    SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)below_guarded);
    zan_element_destroy(dialog);
}
