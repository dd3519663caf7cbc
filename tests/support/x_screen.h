// The X screen as a person sees it, for Win32 tests: the root window of the harness's display
// grabbed from outside Wine by ImageMagick's import (an X client of its own), not read back
// through GDI, which answers from Wine's memory whatever reached the screen.
#pragma once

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

// A rectangle of the screen as a 24-bit BMP file (bottom-up BGR lines padded to 4 bytes), for
// the pictures a run keeps; false when it could not be written.
inline bool x_screen_bmp_write(const std::string &path, const XScreen &screen, const RECT &r) {
    int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return false;
    size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
    std::vector<unsigned char> bgr(stride * height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            auto [red, green, blue] = screen.at(r.left + x, r.top + y);
            unsigned char *to = &bgr[(height - 1 - y) * stride + 3 * x];
            to[0] = (unsigned char)(blue < 0 ? 0 : blue);
            to[1] = (unsigned char)(green < 0 ? 0 : green);
            to[2] = (unsigned char)(red < 0 ? 0 : red);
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
