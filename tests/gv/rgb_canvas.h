// An RGB image canvas for tests, active while the fixture lives, with pixel access in device
// coordinates (row 0 at the bottom).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "gv/gv.h"
#include "gv/gv_rgb.h"

struct RgbCanvas {
    GvCanvasHandle canvas = nullptr;
    int width, height;
    unsigned char *r = nullptr, *g = nullptr, *b = nullptr;

    RgbCanvas(int w, int h) : width(w), height(h) {
        canvas = gv_canvas_create_fmt(gv_rgb_driver_get(), "%dx%d", w, h);
        if (!canvas) return;
        gv_canvas_activate(canvas);
        r = gv_rgb_red_plane(canvas);
        g = gv_rgb_green_plane(canvas);
        b = gv_rgb_blue_plane(canvas);
    }
    ~RgbCanvas() {
        if (canvas) gv_canvas_kill(canvas);
    }
    RgbCanvas(const RgbCanvas &) = delete;
    RgbCanvas &operator=(const RgbCanvas &) = delete;

    GvColor at(int x, int y) const {
        size_t i = size_t(y) * width + x;
        return GvColor(r[i]) << 16 | GvColor(g[i]) << 8 | b[i];
    }
    // Pixels that are not white.
    int inked() const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) n += at(x, y) != 0xFFFFFF;
        return n;
    }
    // The non-white mask, one byte per pixel, row 0 at the bottom.
    std::vector<unsigned char> mask() const {
        std::vector<unsigned char> m(size_t(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) m[size_t(y) * width + x] = at(x, y) != 0xFFFFFF;
        return m;
    }
    // A row as text, '#' for ink and '.' for white, columns x0 .. x1.
    std::string row(int y, int x0, int x1) const {
        std::string s;
        for (int x = x0; x <= x1; ++x) s += at(x, y) == 0xFFFFFF ? '.' : '#';
        return s;
    }
    void clear() { gv_canvas_clear(); }
};
