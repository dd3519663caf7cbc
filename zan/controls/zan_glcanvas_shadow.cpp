// The GL canvas under Wine: a hidden window per canvas carries the pixel format and the
// context, and each present reads the frame back and puts it into the canvas window through
// GDI, which Wine keeps in the top-level window's drawing surface and so on the X screen.
#include "zan/controls/zan_glcanvas_shadow.h"

#include "zan/controls/zan_ctl_class.h"
#include "zan/win/zan_win_util.h"

#include <GL/gl.h>
#include <iterator>

static const char zan_gl_shadow_class[] = "ZanGlShadow";
static const char zan_gl_watch_name[] = "ZanGlCanvas";
static const char zan_gl_below_name[] = "ZanGlCanvasBelow";

bool zan_gl_shadowed() {
    static const bool wine =
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

// A GL drawable needs at least one pixel.
static void zan_gl_client_size(HWND window, int *width, int *height) {
    RECT client = {};
    GetClientRect(window, &client);
    *width = client.right > 0 ? client.right : 1;
    *height = client.bottom > 0 ? client.bottom : 1;
}

// Every hidden window owns its device context: the pixel format and the context stay with it.
static void zan_gl_shadow_class_register() {
    WNDCLASSA info = {};
    if (GetClassInfoA(zan_win_module(), zan_gl_shadow_class, &info)) return;
    info.style = CS_OWNDC;
    info.lpfnWndProc = DefWindowProcA;
    info.hInstance = zan_win_module();
    info.lpszClassName = zan_gl_shadow_class;
    RegisterClassA(&info);
}

static HWND zan_gl_shadow_make(int width, int height) {
    // Never shown: a shown window would be on the screen beside the canvas.
    return CreateWindowExA(WS_EX_TOOLWINDOW, zan_gl_shadow_class, "", WS_POPUP, 0, 0, width,
                           height, nullptr, nullptr, zan_win_module(), nullptr);
}

bool zan_gl_shadow_create(HWND window, ZanGlData *data) {
    if (!IsWindow(window)) return false;
    zan_gl_shadow_class_register();
    zan_gl_client_size(window, &data->shadow_width, &data->shadow_height);
    data->shadow = zan_gl_shadow_make(data->shadow_width, data->shadow_height);
    if (!data->shadow) return false;
    data->window_dc = GetDC(window);
    return true;
}

// Runs fn with the canvas's context current, then makes current again what was.
template <class Fn>
static void zan_gl_with_context(const ZanGlData *data, Fn fn) {
    HGLRC kept = wglGetCurrentContext();
    HDC kept_dc = wglGetCurrentDC();
    if (kept != data->rendering_context)
        wglMakeCurrent(data->device_context, data->rendering_context);
    fn();
    if (kept != data->rendering_context) wglMakeCurrent(kept_dc, kept);
}

// Here a resized window's buffers take its new size only after a swap, and a single-buffered
// window's not even then: a new hidden window of the new size takes over the pixel format, and
// the context moves to it.
void zan_gl_shadow_follow(HWND window, ZanGlData *data) {
    int width, height;
    zan_gl_client_size(window, &width, &height);
    if (width == data->shadow_width && height == data->shadow_height) return;
    HWND shadow = zan_gl_shadow_make(width, height);
    if (!shadow) return;
    HDC dc = GetDC(shadow);
    int format = GetPixelFormat(data->device_context);
    PIXELFORMATDESCRIPTOR pfd = {};
    DescribePixelFormat(data->device_context, format, sizeof pfd, &pfd);
    SetPixelFormat(dc, format, &pfd);
    if (data->palette) SelectPalette(dc, data->palette, FALSE);
    // Off the old window before it goes.
    if (wglGetCurrentContext() == data->rendering_context)
        wglMakeCurrent(dc, data->rendering_context);
    ReleaseDC(data->shadow, data->device_context);
    DestroyWindow(data->shadow);
    data->shadow = shadow;
    data->device_context = dc;
    data->shadow_width = width;
    data->shadow_height = height;
}

// The kept frame into the canvas window, top-left aligned (GL's bottom row is the DIB's first).
static void zan_gl_frame_show(const ZanGlData *data) {
    if (data->frame.empty()) return;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = data->frame_width;
    info.bmiHeader.biHeight = data->frame_height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(data->window_dc, 0, 0, data->frame_width, data->frame_height, 0, 0, 0,
                      data->frame_height, data->frame.data(), &info, DIB_RGB_COLORS);
}

// What a program may have set or bound for read-backs of its own, put aside while the frame is
// read into its buffer of exactly width x height x 4 bytes and given back afterwards: a row
// length or skip would write past that buffer, a bound pack buffer would take the pixels, and
// another read framebuffer would give its own. The read buffer is state of the read
// framebuffer, so it is set only once the window's own is bound.
class ZanGlReadScope {
  public:
    explicit ZanGlReadScope(GLenum buffer) {
        for (size_t i = 0; i < std::size(bindings); i++) {
            bind_[i] = zan_function_cast<Bind>(wglGetProcAddress(bindings[i].function));
            if (!bind_[i]) continue; // too old a context to have that binding
            glGetIntegerv(bindings[i].query, &bound_[i]);
            if (bound_[i]) bind_[i](bindings[i].target, 0);
        }
        for (size_t i = 0; i < std::size(pack); i++) {
            glGetIntegerv(pack[i].name, &packed_[i]);
            glPixelStorei(pack[i].name, pack[i].value);
        }
        glGetIntegerv(GL_READ_BUFFER, &read_buffer_);
        glReadBuffer(buffer);
    }
    ~ZanGlReadScope() {
        glReadBuffer((GLenum)read_buffer_);
        for (size_t i = 0; i < std::size(pack); i++) glPixelStorei(pack[i].name, packed_[i]);
        for (size_t i = std::size(bindings); i-- > 0;)
            if (bound_[i]) bind_[i](bindings[i].target, (GLuint)bound_[i]);
    }
    ZanGlReadScope(const ZanGlReadScope &) = delete;
    ZanGlReadScope &operator=(const ZanGlReadScope &) = delete;

  private:
    using Bind = void(APIENTRY *)(GLenum target, GLuint object);
    struct Binding {
        const char *function;
        GLenum query, target;
    };
    static constexpr Binding bindings[] = {
        {"glBindBuffer", GL_PIXEL_PACK_BUFFER_BINDING, GL_PIXEL_PACK_BUFFER},
        {"glBindFramebuffer", GL_READ_FRAMEBUFFER_BINDING, GL_READ_FRAMEBUFFER}};
    // Every pack parameter a read of pixels obeys, with the value of tightly packed rows.
    struct Parameter {
        GLenum name;
        GLint value;
    };
    static constexpr Parameter pack[] = {
        {GL_PACK_SWAP_BYTES, GL_FALSE}, {GL_PACK_LSB_FIRST, GL_FALSE}, {GL_PACK_ROW_LENGTH, 0},
        {GL_PACK_SKIP_ROWS, 0},         {GL_PACK_SKIP_PIXELS, 0},      {GL_PACK_ALIGNMENT, 4}};
    Bind bind_[std::size(bindings)] = {};
    GLint bound_[std::size(bindings)] = {};
    GLint packed_[std::size(pack)] = {};
    GLint read_buffer_ = GL_BACK;
};

// Both callers are entry points (the application's swap, the window system's paint): what the
// frame's buffer throws stops here.
bool zan_gl_present(ZanGlData *data) {
    return zan_ctl_nothrow(false, [data] {
        int width = data->shadow_width, height = data->shadow_height;
        data->frame.resize((size_t)width * height * 4);
        data->frame_width = width;
        data->frame_height = height;
        zan_gl_with_context(data, [&] {
            // A single-buffered canvas draws into its front buffer; the back buffer is never
            // swapped here, so it keeps the frame until the next one is drawn.
            ZanGlReadScope scope(data->single_buffered ? GL_FRONT : GL_BACK);
            glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, data->frame.data());
        });
        data->presents++;
        zan_gl_frame_show(data);
        return true;
    });
}

// The canvas window's procedure below ours. It is kept on the window, not in the record: a
// subclass put over ours later still calls ours after the record is gone, and ours must hand
// its messages on for as long as the window lives.
static WNDPROC zan_gl_below(HWND window) {
    return reinterpret_cast<WNDPROC>(GetPropA(window, zan_gl_below_name));
}

static LRESULT zan_gl_message(HWND window, UINT message, WPARAM w, LPARAM l) {
    WNDPROC below = zan_gl_below(window);
    if (!below) return DefWindowProcA(window, message, w, l);
    auto *data = static_cast<ZanGlData *>(GetPropA(window, zan_gl_watch_name));
    if (!data || message != WM_PAINT) return CallWindowProcA(below, window, message, w, l);
    unsigned presents = data->presents;
    LRESULT result = CallWindowProcA(below, window, message, w, l);
    // The repaint callback may have unmapped the canvas, or presented a frame itself.
    if (GetPropA(window, zan_gl_watch_name) != data || data->presents != presents) return result;
    // A frame that cannot be presented leaves the kept one on the window.
    if (!data->single_buffered || !zan_gl_present(data)) zan_gl_frame_show(data);
    return result;
}

// Called by the window system: nothing thrown here or below may pass through its dispatch.
// (Under Wine a throw below ends the program before it gets here: it cannot unwind through
// CallWindowProcA.)
static LRESULT CALLBACK zan_gl_window_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return zan_gl_message_guard(window, message,
                                [&] { return zan_gl_message(window, message, w, l); });
}

void zan_gl_paint_watch(HWND window, ZanGlData *data) {
    SetPropA(window, zan_gl_watch_name, data);
    // Once on a window, ours stays in its chain (see zan_gl_below).
    if (zan_gl_below(window)) return;
    SetPropA(window, zan_gl_below_name, (HANDLE)GetWindowLongPtrA(window, GWLP_WNDPROC));
    SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)zan_gl_window_proc);
}

void zan_gl_shadow_release(HWND window, ZanGlData *data) {
    if (IsWindow(window)) {
        RemovePropA(window, zan_gl_watch_name);
        // Only on top can ours leave the chain; under a later subclass it goes on handing on.
        if ((WNDPROC)GetWindowLongPtrA(window, GWLP_WNDPROC) == zan_gl_window_proc) {
            SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)zan_gl_below(window));
            RemovePropA(window, zan_gl_below_name);
        }
    }
    if (data->window_dc) ReleaseDC(window, data->window_dc);
    if (data->shadow) DestroyWindow(data->shadow);
}
