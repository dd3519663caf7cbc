// The X screen as a person sees it, for Win32 tests: the root window of the harness's display
// grabbed from outside Wine by ImageMagick's import (an X client of its own), not read back
// through GDI, which answers from Wine's memory whatever reached the screen.
#pragma once

#include "tests/support/gdi_pixels.h"

#include <windows.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct XScreen {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb; // top row first

    bool holds(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Outside the screen: {-1, -1, -1}.
    std::array<int, 3> at(int x, int y) const {
        if (!holds(x, y)) return {-1, -1, -1};
        const unsigned char *p = &rgb[(size_t(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
    // The pixel at (x, y) of a window's client area.
    std::array<int, 3> at_client(HWND window, int x, int y) const {
        POINT p = {x, y};
        ClientToScreen(window, &p);
        return at(p.x, p.y);
    }
};

// Wine puts what this thread's windows drew on the X screen when the thread finds its
// message queue empty: the waiting messages are handled first.
inline void x_screen_flush() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// A binary PPM (P6, 8 bits) from the stream; an empty screen when it is none.
inline XScreen x_screen_read_ppm(FILE *in) {
    XScreen screen;
    int width = 0, height = 0, depth = 0;
    if (fscanf(in, "P6 %d %d %d", &width, &height, &depth) != 3 || depth != 255 || width <= 0 ||
        height <= 0 || width > 16384 || height > 16384 || fgetc(in) == EOF)
        return screen;
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    if (fread(rgb.data(), 1, rgb.size(), in) != rgb.size()) return screen;
    screen.width = width;
    screen.height = height;
    screen.rgb = std::move(rgb);
    return screen;
}

// The whole screen of $DISPLAY after a flush; an empty screen when the grab failed.
inline XScreen x_screen_grab() {
    x_screen_flush();
    const char *display = getenv("DISPLAY");
    if (!display) return {};
    std::string command = "import -window root -display '" + std::string(display) + "' -depth 8 ppm:-";
    FILE *in = popen(command.c_str(), "r");
    if (!in) return {};
    XScreen screen = x_screen_read_ppm(in);
    if (pclose(in) != 0) return {};
    return screen;
}

// Whether the rectangle lies on the screen, every pixel of it: never on a screen not grabbed.
inline bool x_screen_holds(const XScreen &screen, const RECT &r) {
    return r.left < r.right && r.top < r.bottom && screen.holds(r.left, r.top) &&
           screen.holds(r.right - 1, r.bottom - 1);
}

// How many colours the rectangle of the screen shows: 1 for a flat picture, 0 off the screen.
inline size_t x_screen_colour_count(const XScreen &screen, const RECT &r) {
    if (!x_screen_holds(screen, r)) return 0;
    std::vector<bool> seen(1 << 24);
    size_t count = 0;
    for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++) {
            auto [red, green, blue] = screen.at(x, y);
            int colour = red << 16 | green << 8 | blue;
            if (!seen[colour]) seen[colour] = true, count++;
        }
    return count;
}

// How many pixels of the rectangle of the screen have the colour.
inline int x_screen_count_of(const XScreen &screen, const RECT &r, std::array<int, 3> colour) {
    int count = 0;
    for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++) count += screen.at(x, y) == colour;
    return count;
}

// Pixels of the window's rectangle (frame included) whose colour on the X screen differs from
// what its device context holds: what it drew and never reached the screen.
inline int x_screen_differing(const XScreen &screen, HWND window) {
    RECT r;
    if (!GetWindowRect(window, &r) || !x_screen_holds(screen, r)) return -1;
    int width = r.right - r.left, height = r.bottom - r.top;
    HDC dc = GetWindowDC(window);
    std::vector<DWORD> held = gdi_pixels_read(dc, width, height);
    ReleaseDC(window, dc);
    if (held.empty()) return -1;
    int differing = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            DWORD p = held[size_t(y) * width + x];
            std::array<int, 3> drawn = {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)};
            differing += screen.at(r.left + x, r.top + y) != drawn;
        }
    return differing;
}

// The screen once it shows what the window drew: Wine hands a window's drawing to the X server
// when its thread goes idle and the server shows it in its own time, so on a loaded machine a
// grab may come first. The last grab when the window never shows (or an empty screen when the
// grab fails).
inline XScreen x_screen_grab_showing(HWND window) {
    XScreen screen;
    for (int tries = 0; tries < 40; tries++) {
        if (tries) Sleep(100);
        screen = x_screen_grab();
        if (screen.width == 0 || x_screen_differing(screen, window) == 0) break;
    }
    return screen;
}

// A rectangle of the screen as a 24-bit BMP file (bottom-up BGR lines padded to 4 bytes), for
// the pictures a run keeps; false when it could not be written, or when the rectangle does not
// lie on the grabbed screen (a failed grab would otherwise give a black picture).
inline bool x_screen_bmp_write(const std::string &path, const XScreen &screen, const RECT &r) {
    if (!x_screen_holds(screen, r)) return false;
    int width = r.right - r.left, height = r.bottom - r.top;
    size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
    std::vector<unsigned char> bgr(stride * height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            auto [red, green, blue] = screen.at(r.left + x, r.top + y);
            unsigned char *to = &bgr[(height - 1 - y) * stride + 3 * x];
            to[0] = (unsigned char)blue;
            to[1] = (unsigned char)green;
            to[2] = (unsigned char)red;
        }
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = DWORD(file.bfOffBits + bgr.size());
    FILE *out = fopen(path.c_str(), "wb");
    bool written = out && fwrite(&file, sizeof file, 1, out) == 1 &&
                   fwrite(&header, sizeof header, 1, out) == 1 &&
                   fwrite(bgr.data(), bgr.size(), 1, out) == 1;
    if (out) fclose(out);
    return written;
}
inline bool x_screen_bmp_write(const std::string &path, const XScreen &screen, HWND window) {
    RECT r;
    return GetWindowRect(window, &r) && x_screen_bmp_write(path, screen, r);
}
