// Fixture of the Windows drivers' tests: a dialog with a mapped toolkit canvas, a window
// canvas on it, and an off-screen image of that canvas with a canvas of its own.
#pragma once

#include "tests/zan/win/zan_win_fixture.h"

#include "gv/gv.h"
#include "gv/gv_canvas.h"
#include "gv/gvwdrv.h"
#include "gv/gvwin.h"

#include <vector>

class GvWinTest : public ZanWinTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    // A fresh off-screen canvas of w x h, active, with its image kept for the tear-down.
    GvCanvasHandle offscreen(int w, int h);

    ZanElement *dialog = nullptr;
    ZanElement *element = nullptr;  // the toolkit canvas, 200 x 150 without a border
    GvCanvasHandle window = nullptr;
    std::vector<GvCanvasHandle> canvases;
    std::vector<GvOffImage *> images;
};

// Pixels of a device context's selected bitmap (or a window's client area), top row first.
struct GvPixels {
    int width = 0, height = 0;
    std::vector<COLORREF> rgb;
    COLORREF at(int x, int y) const { return rgb[(size_t)y * width + x]; }  // device coordinates
    int count(COLORREF c) const;
    int count_not(COLORREF c) const;
};
GvPixels gv_test_pixels(HDC dc, int width, int height);
// The active canvas's pixels through its "HDC" attribute.
GvPixels gv_test_canvas_pixels();
// Live GDI objects of the process, counted by asking GetObjectType of every handle slot.
int gv_test_gdi_object_count();
