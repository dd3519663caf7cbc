// The platform works: an OpenGL context is made current on a window under the harness's
// X display, a clear and a triangle are drawn, the pixels read back, and the swapped frame of
// the top-level window is on the X screen.
#include "tests/support/wine_gtest.h"
#include "tests/support/x_screen.h"

#include <GL/gl.h>

namespace {

// Hands every message to DefWindowProcA, since the test draws through OpenGL and never answers
// WM_PAINT itself.
LRESULT CALLBACK plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(w, m, wp, lp);
}

} // namespace

TEST(Platform, OpenGlDrawsAndReadsBack) {
    HINSTANCE inst = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    // CS_OWNDC gives each window of the class a device context of its own for its whole life, so
    // the pixel format set on dc below stays with the window that the GL context draws to.
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = plain_proc;
    wc.hInstance = inst;
    wc.lpszClassName = "StelvoGlSmoke";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND win = CreateWindowExA(0, wc.lpszClassName, "gl", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                               160, 120, nullptr, nullptr, inst, nullptr);
    ASSERT_NE(win, nullptr);
    HDC dc = GetDC(win);

    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 16;
    // ChoosePixelFormat returns the index of the closest matching format, counted from 1, and 0
    // when none fits.
    int format = ChoosePixelFormat(dc, &pfd);
    ASSERT_GT(format, 0);
    ASSERT_TRUE(SetPixelFormat(dc, format, &pfd));
    HGLRC rc = wglCreateContext(dc);
    ASSERT_NE(rc, nullptr);
    ASSERT_TRUE(wglMakeCurrent(dc, rc));

    // The viewport is the 64x64 pixels from the lower-left corner. The triangle (-1,-1), (1,-1),
    // (-1,1) fills the half of it below the diagonal, and the clear leaves the other half blue.
    glViewport(0, 0, 64, 64);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_TRIANGLES);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    // glFinish waits until the drawing is done, so the reads below see the finished frame.
    glFinish();

    unsigned char corner[3] = {}, far_corner[3] = {};
    // The frame is still in the back buffer because the buffers have not been swapped yet.
    glReadBuffer(GL_BACK);
    // GL counts rows from the bottom. (2,2) lies inside the triangle near its right angle and
    // should be red; (60,60) lies past the diagonal and should be blue.
    glReadPixels(2, 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, corner);
    glReadPixels(60, 60, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, far_corner);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_EQ(corner[0], 255);
    EXPECT_EQ(corner[2], 0);
    EXPECT_EQ(far_corner[0], 0);
    EXPECT_EQ(far_corner[2], 255);
    // Client rows count from the top, so GL row y is client row client.bottom - 1 - y: row 2
    // becomes bottom - 3 and row 60 becomes bottom - 61.
    EXPECT_TRUE(SwapBuffers(dc));
    RECT client;
    GetClientRect(win, &client);
    XScreen screen = x_screen_grab();
    // A width of 0 means x_screen_grab gave an empty screen: no DISPLAY set, or the import command
    // failed.
    ASSERT_GT(screen.width, 0) << "the X screen was not grabbed";
    EXPECT_EQ(screen.at_client(win, 2, client.bottom - 3), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(screen.at_client(win, 60, client.bottom - 61), (std::array<int, 3>{0, 0, 255}));

    // The context stops being current before it is deleted, and the DC is released before its
    // window is destroyed.
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(rc);
    ReleaseDC(win, dc);
    DestroyWindow(win);
}
