// A drawing driver for tests: every slot it fills writes one line into a shared log, so a
// test can see which slot the core called, with which device values, in which order.
#pragma once

#include <string>
#include <vector>

#include "gv/gv_canvas.h"

struct RecConfig {
    const char *name = "A";
    int width = 100;
    int height = 100;
    int invert_y = 0;
    int bpp = 24;
    double res = 4.0;          // pixels per millimetre
    bool world_slots = false;  // fill the world slots 18-25 and 53-55
    bool rgba = true;          // fill draw_rgba_image
    bool readback = true;      // fill read_rgb_image
    bool offimage = true;      // fill 49-52
    int activate_result = 0;   // what on_activate returns
    int reactivate_result = 0; // what on_reactivate returns
    bool create_fails = false; // create leaves the driver data empty
    int font_size_px = 0;      // when non-zero, set_font rewrites a point size to this
};

GvContextCell rec_driver_get();

// The log; the test clears it between steps.
extern std::vector<std::string> rec_log;
std::string rec_log_text(); // the lines joined by "; "
void rec_log_clear();

// The last image given to draw_rgb_image (its planes copied), with its arguments.
struct RecImage {
    int iw, ih, x, y, w, h, xmin, xmax, ymin, ymax;
    std::vector<unsigned char> red, green, blue;
};
extern RecImage rec_last_image;

// Canvas pixels the driver keeps (set_pixel writes them, read_rgb_image reads them), packed
// 0xRRGGBB, row 0 at the bottom of the device.
std::vector<GvColor> &rec_pixels(GvCanvasHandle canvas);
