/*
 * Fixture code that shows a borderless 200 x 150 toolkit canvas in a dialog, wraps it in an active
 * window canvas, and frees every off-screen image and canvas a test creates. offscreen() makes
 * each image while the window canvas is active and records the image and its canvas for TearDown,
 * which frees them in the same setting. The pixel helpers read a device context's bitmap into a
 * grid of COLORREF values, and the object counter probes every GDI handle slot of the process.
 */
#include "tests/gv/win/gv_win_fixture.h"

#include "tests/support/gdi_pixels.h"

void GvWinTest::SetUp() {
    ZanWinTest::SetUp();
    element = zan_canvas_new(nullptr);
    zan_attr_set(element, "RASTERSIZE", "200x150");
    zan_attr_set(element, "BORDER", "NO");
    dialog = zan_dialog_new(element);
    // The window canvas is created only after the dialog is shown and the message queue is pumped;
    // a failed show stops SetUp through the assertion.
    ASSERT_EQ(zan_dialog_show_at(dialog, 30, 30), 0);
    zan_test_pump();
    window = gv_canvas_create(gv_zan_driver_get(), element);
    ASSERT_NE(window, nullptr);
    gv_canvas_activate(window);
}

// Off-screen canvases are killed with no canvas active, then the window canvas is activated again
// for the images, matching how offscreen() created them, before the window canvas itself is
// killed.
void GvWinTest::TearDown() {
    gv_canvas_activate(nullptr);
    for (GvCanvasHandle c : canvases) gv_canvas_kill(c);
    if (window) gv_canvas_activate(window);
    for (GvOffImage *image : images) gv_offimage_kill(image);
    gv_canvas_activate(nullptr);
    if (window) gv_canvas_kill(window);
    gv_gdi_platform_set(-1);
    ZanWinTest::TearDown();
}

// The image is recorded even if its canvas cannot be made, so TearDown still frees it; a null
// canvas is returned and activated when creation fails.
GvCanvasHandle GvWinTest::offscreen(int w, int h) {
    gv_canvas_activate(window);
    GvOffImage *image = gv_offimage_create(w, h);
    if (!image) return nullptr;
    images.push_back(image);
    GvCanvasHandle c = gv_canvas_create(gv_offimage_driver_get(), image);
    if (c) canvases.push_back(c);
    gv_canvas_activate(c);
    return c;
}

int GvPixels::count(COLORREF c) const {
    int n = 0;
    for (COLORREF p : rgb) n += p == c;
    return n;
}

int GvPixels::count_not(COLORREF c) const { return (int)rgb.size() - count(c); }

GvPixels gv_test_pixels(HDC dc, int width, int height) {
    GvPixels px;
    px.width = width;
    px.height = height;
    // Slots beyond what gdi_pixels_read returns stay 0.
    px.rgb.resize((size_t)width * height);
    std::vector<DWORD> held = gdi_pixels_read(dc, width, height);
    for (size_t i = 0; i < held.size(); i++)
        px.rgb[i] = RGB(held[i] >> 16 & 255, held[i] >> 8 & 255, held[i] & 255);
    return px;
}

GvPixels gv_test_canvas_pixels() {
    int w, h;
    gv_canvas_size_get(&w, &h, nullptr, nullptr);
    return gv_test_pixels(static_cast<HDC>(gv_attrext_get("HDC")), w, h);
}

int gv_test_gdi_object_count() {
    // A handle whose high word is 0 names the slot whatever its generation.
    int n = 0;
    // GetObjectType returns 0 for a value that names no live object, so each nonzero answer counts
    // one object.
    for (unsigned slot = 1; slot < 0x10000; slot++)
        n += GetObjectType(reinterpret_cast<HGDIOBJ>((ULONG_PTR)slot)) != 0;
    return n;
}
