// The RGB image driver: creation from data texts, planes given or allocated, pixels under the
// combine modes, images copied and zoomed, read back, areas moved, off-screen images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "tests/gv/rgb_canvas.h"

namespace {

// One data text for the RGB driver, whether a canvas is made from it and, if so, its size in
// pixels and its resolution in pixels per millimetre.
struct CreateCase {
    const char *text;
    bool made;
    int width, height;
    double res;
};

TEST(GvRgb, CreateFromDataText) {
    const CreateCase cases[] = {
        {"100x50", true, 100, 50, 3.78},
        {"100x50 0 0 0", true, 100, 50, 3.78},  // null plane addresses: planes allocated
        {"200x100 -r 5", true, 200, 100, 5.0},
        {"16x8 -r 0", true, 16, 8, 3.78},       // no usable resolution: the default
        {"16x8 -r", true, 16, 8, 3.78},
        {"16x8 -rabc", true, 16, 8, 3.78},
        {"16x8 garbage -r 2.5", true, 16, 8, 2.5},
        {"", false, 0, 0, 0},
        {"abc", false, 0, 0, 0},
        {"0x10", false, 0, 0, 0},
        {"10x0", false, 0, 0, 0},
        {"-5x10", false, 0, 0, 0},
        {"10", false, 0, 0, 0},
        {"70000x70000", false, 0, 0, 0},        // 4.9e9 pixels do not fit the plane indexes
        {"99999999999x2", false, 0, 0, 0},
        {"46341x46341", false, 0, 0, 0},        // just past INT_MAX pixels
    };
    for (const CreateCase &c : cases) {
        SCOPED_TRACE(c.text);
        // The data text goes to the driver as an untyped pointer to the C string.
        GvCanvasHandle canvas = gv_canvas_create(gv_rgb_driver_get(), (void *)c.text);
        ASSERT_EQ(canvas != nullptr, c.made);
        if (!canvas) continue;
        gv_canvas_activate(canvas);
        int w, h;
        double wmm, hmm;
        // The millimetre sizes are pixels divided by resolution: 200 pixels at 5 per millimetre
        // give 40.
        gv_canvas_size_get(&w, &h, &wmm, &hmm);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_NEAR(wmm, c.width / c.res, 1e-4);
        EXPECT_NEAR(hmm, c.height / c.res, 1e-4);
        EXPECT_EQ(gv_color_planes_get(), 24);
        unsigned char *red = gv_rgb_red_plane(canvas);
        ASSERT_NE(red, nullptr);
        // A canvas with its own planes starts white: red is 255 at the first and last pixel.
        EXPECT_EQ(red[0], 255);
        EXPECT_EQ(red[size_t(w) * h - 1], 255);
        // The REDIMAGE, GREENIMAGE and BLUEIMAGE attribute extensions return the same plane
        // pointers as the accessors.
        EXPECT_EQ(gv_attrext_get("REDIMAGE"), red);
        EXPECT_EQ(gv_attrext_get("GREENIMAGE"), gv_rgb_green_plane(canvas));
        EXPECT_EQ(gv_attrext_get("BLUEIMAGE"), gv_rgb_blue_plane(canvas));
        gv_canvas_kill(canvas);
    }
}

TEST(GvRgb, BorrowedPlanesStayTheCallers) {
    std::vector<unsigned char> r(12, 7), g(12, 8), b(12, 9);
    // The %p fields hand the caller's vectors to the driver as the three 4 by 3 planes.
    GvCanvasHandle canvas = gv_canvas_create_fmt(gv_rgb_driver_get(), "4x3 %p %p %p",
                                                 (void *)r.data(), (void *)g.data(), (void *)b.data());
    ASSERT_NE(canvas, nullptr);
    gv_canvas_activate(canvas);
    EXPECT_EQ(gv_rgb_red_plane(canvas), r.data());
    EXPECT_EQ(r[0], 7);  // not whitened
    gv_pixel_draw(1, 2, 0x102030);
    // Pixel (1, 2) lands at index 2 * 4 + 1 = 9 of each plane, row times width plus column.
    EXPECT_EQ(r[2 * 4 + 1], 0x10);
    EXPECT_EQ(g[2 * 4 + 1], 0x20);
    EXPECT_EQ(b[2 * 4 + 1], 0x30);
    gv_bg_color_set(0x445566);
    gv_canvas_clear();
    EXPECT_EQ(r[11], 0x44);
    EXPECT_EQ(b[0], 0x66);
    gv_canvas_kill(canvas);
    // Killing a borrowed-plane canvas leaves the caller's vectors in place, still holding the
    // cleared colour.
    EXPECT_EQ(g[5], 0x55);  // still the caller's memory
}

TEST(GvRgb, SimulationBitsRefused) {
    RgbCanvas c(8, 8);
    // Passing -1 reads the current bits; asking for line and text simulation returns those same
    // bits, and a second read shows they did not change.
    int bits = gv_simulation_set(-1);
    EXPECT_EQ(gv_simulation_set(GV_SIM_LINE | GV_SIM_TEXT), bits);
    EXPECT_EQ(gv_simulation_set(-1), bits);
}

TEST(GvRgb, PixelCombineModes) {
    RgbCanvas c(4, 4);
    struct {
        int mode;
        GvColor color;
        GvColor expect;
    } cases[] = {
        {GV_COMBINE_REPLACE, 0x123456, 0x123456},
        {GV_COMBINE_XOR, 0x0F0F0F, 0x1D3B59},      // 0x123456 ^ 0x0F0F0F
        {GV_COMBINE_NOT_XOR, 0x000000, 0xE2C4A6},  // ~0x1D3B59
    };
    // The cases run in order on one pixel, each combining with the previous result, so NOT_XOR
    // with 0 gives the 24-bit complement of the XOR result.
    for (auto &k : cases) {
        gv_combine_mode_set(k.mode);
        gv_pixel_draw(2, 1, k.color);
        EXPECT_EQ(c.at(2, 1), k.expect) << k.mode;
    }
    gv_combine_mode_set(GV_COMBINE_REPLACE);
    // x = 4 is one past the last column of a width-4 canvas.
    gv_pixel_draw(4, 0, 0);   // off the canvas: nothing
    gv_pixel_draw(-1, 0, 0);
    EXPECT_EQ(c.inked(), 1);
}

// A one-row image whose red component is its column number.
struct Ramp {
    std::vector<unsigned char> r, g, b;
    // Green is 0 and blue a fixed 200, so only red tells source columns apart.
    explicit Ramp(int w) : r(w), g(w, 0), b(w, 200) {
        for (int i = 0; i < w; ++i) r[i] = (unsigned char)i;
    }
};

TEST(GvRgb, ZoomMapsNearestColumns) {
    RgbCanvas c(24, 2);
    Ramp ramp(20);
    // Region columns 5 .. 14 stretched over 20 target columns.
    gv_image_rgb_put_rect(20, 1, ramp.r.data(), ramp.g.data(), ramp.b.data(), 0, 0, 20, 1, 5, 14,
                          0, 0);
    // Ten region columns over twenty target columns: column i shows 5 + trunc(i * 10 / 20 + 0.5),
    // so i = 1 gives 6, and i = 19 gives 15, limited to the last region column 14.
    const int expect[20] = {5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 14};
    for (int x = 0; x < 20; ++x) EXPECT_EQ(c.r[x], expect[x]) << x;
    // Columns past the target width, and row 1, stay white.
    EXPECT_EQ(c.at(20, 0), 0xFFFFFFu);
    EXPECT_EQ(c.at(0, 1), 0xFFFFFFu);
}

TEST(GvRgb, ZoomFactorsFollowTheColumnRule) {
    // Target column i shows source column trunc(i * span / w + 0.5), at most the last one; rows
    // likewise (two target rows per source row when doubled).
    struct {
        int span, w;
    } cases[] = {{64, 128}, {200, 400}, {50, 173}, {100, 37}, {33, 99}, {40, 81}};
    for (auto &k : cases) {
        RgbCanvas c(400, 4);
        Ramp ramp(k.span);
        // Row 1 mirrors row 0's red so each target pixel's value shows which source row it took.
        std::vector<unsigned char> r2(ramp.r), g2(ramp.g), b2(ramp.b);
        r2.insert(r2.end(), ramp.r.rbegin(), ramp.r.rend());  // row 1 mirrored
        g2.insert(g2.end(), ramp.g.begin(), ramp.g.end());
        b2.insert(b2.end(), ramp.b.begin(), ramp.b.end());
        gv_image_rgb_put(k.span, 2, r2.data(), g2.data(), b2.data(), 0, 0, k.w, 4);
        for (int y = 0; y < 4; ++y) {
            int sy = std::min(int(y * 2.0 / 4 + 0.5), 1);
            for (int i = 0; i < k.w; ++i) {
                // For 64 stretched to 128, column 1 gives 0.5 + 0.5 = 1 and column 127 gives 64,
                // limited to 63.
                int sx = std::min(int(i * double(k.span) / k.w + 0.5), k.span - 1);
                int expect = sy ? k.span - 1 - sx : sx;
                ASSERT_EQ(c.r[y * 400 + i], expect) << k.span << "->" << k.w << " at " << i << "," << y;
            }
        }
    }
}

TEST(GvRgb, UnzoomedCopyClippedAndXorTwiceRestores) {
    RgbCanvas c(10, 4);
    Ramp ramp(8);
    // The clip spans columns 2 to 5, so row 1 takes only those columns of the ramp, each at its
    // own column because the image is unzoomed.
    gv_clip_rect_set(2, 5, 0, 3);
    gv_clip_mode_set(GV_CLIP_RECT);
    gv_image_rgb_put(8, 1, ramp.r.data(), ramp.g.data(), ramp.b.data(), 0, 1, 8, 1);
    EXPECT_EQ(c.row(1, 0, 9), "..####....");
    EXPECT_EQ(c.r[1 * 10 + 2], 2);
    EXPECT_EQ(c.r[1 * 10 + 5], 5);
    gv_clip_mode_set(GV_CLIP_OFF);
    // All 40 red bytes of the 10 by 4 canvas, to compare after two XOR puts.
    std::vector<unsigned char> before(c.r, c.r + 40);
    gv_combine_mode_set(GV_COMBINE_XOR);
    // The 8 by 1 image doubled into 16 by 2 at (1, 2) runs past the right edge; putting it twice
    // under XOR cancels, as a ^ s ^ s = a.
    gv_image_rgb_put(8, 1, ramp.r.data(), ramp.g.data(), ramp.b.data(), 1, 2, 16, 2);
    EXPECT_NE(std::vector<unsigned char>(c.r, c.r + 40), before);
    gv_image_rgb_put(8, 1, ramp.r.data(), ramp.g.data(), ramp.b.data(), 1, 2, 16, 2);
    EXPECT_EQ(std::vector<unsigned char>(c.r, c.r + 40), before);
}

TEST(GvRgb, RgbaBlendAndIndexedImages) {
    RgbCanvas c(4, 1);
    unsigned char r[2] = {0, 100}, g[2] = {0, 0}, b[2] = {0, 255}, a[2] = {255, 128};
    gv_image_rgba_put(2, 1, r, g, b, a, 0, 0, 2, 1);
    // Alpha 255 replaces the pixel outright.
    EXPECT_EQ(c.at(0, 0), 0x000000u);
    // v = (s a + d (255 - a)) / 255 with d = 255
    EXPECT_EQ(c.r[1], (100 * 128 + 255 * 127) / 255);
    EXPECT_EQ(c.g[1], (255 * 127) / 255);
    EXPECT_EQ(c.b[1], 255);
    unsigned char index[2] = {1, 0};
    GvColor colors[256] = {0x010203, 0xA0B0C0};
    // At x = 2, index 1 takes colors[1]; at x = 3, index 0 takes colors[0].
    gv_image_map_put(2, 1, index, colors, 2, 0, 2, 1);
    EXPECT_EQ(c.at(2, 0), 0xA0B0C0u);
    EXPECT_EQ(c.at(3, 0), 0x010203u);
}

TEST(GvRgb, ReadBackPartlyOffTheCanvas) {
    RgbCanvas c(4, 4);
    gv_pixel_draw(0, 0, 0x0A0B0C);
    gv_pixel_draw(3, 3, 0x112233);
    std::vector<unsigned char> r(9, 1), g(9, 1), b(9, 1);
    // 3 x 3 at (-1, -1): the canvas's (0, 0) is the caller's (1, 1); row and column 0 stay.
    gv_image_rgb_get(r.data(), g.data(), b.data(), -1, -1, 3, 3);
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r[1 * 3 + 1], 0x0A);
    EXPECT_EQ(b[1 * 3 + 1], 0x0C);
    // Caller cell (2, 2) is canvas (1, 1), never drawn, so still white.
    EXPECT_EQ(r[2 * 3 + 2], 255);
    // At (3, 3) only the caller's first cell lies on the canvas, and it holds the pixel drawn at
    // (3, 3).
    gv_image_rgb_get(r.data(), g.data(), b.data(), 3, 3, 3, 3);
    EXPECT_EQ(r[0], 0x11);
    EXPECT_EQ(g[0], 0x22);
}

TEST(GvRgb, AreaMoveKeepsTheClipWindow) {
    RgbCanvas c(20, 10);
    std::vector<unsigned char> ramp(20 * 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) ramp[y * 20 + x] = (unsigned char)x;
    // Red, green and blue all equal x on every row.
    gv_image_rgb_put(20, 10, ramp.data(), ramp.data(), ramp.data(), 0, 0, 20, 10);
    gv_clip_rect_set(0, 11, 0, 9);
    gv_clip_mode_set(GV_CLIP_RECT);
    // Columns 0 to 9 moved right by 5 would reach 14, but the clip ends at 11: columns 5 to 11
    // take x - 5, columns from 12 keep their values, and columns 0 to 4 are left as they were.
    gv_area_scroll(0, 9, 0, 9, 5, 0);
    for (int y : {0, 9}) {
        for (int x = 0; x < 5; ++x) EXPECT_EQ(c.r[y * 20 + x], x);
        for (int x = 5; x <= 11; ++x) EXPECT_EQ(c.r[y * 20 + x], x - 5) << x;
        for (int x = 12; x < 20; ++x) EXPECT_EQ(c.r[y * 20 + x], x);
    }
    // Overlapping moves the other way and vertically read every source before it changes.
    gv_clip_mode_set(GV_CLIP_OFF);
    gv_image_rgb_put(20, 10, ramp.data(), ramp.data(), ramp.data(), 0, 0, 20, 10);
    // Moves columns 5 to 19 left by 3 onto 2 to 16, overlapping its source; every destination gets
    // x + 3.
    gv_area_scroll(5, 19, 0, 9, -3, 0);
    for (int x = 2; x <= 16; ++x) EXPECT_EQ(c.r[4 * 20 + x], x + 3);
    gv_pixel_draw(7, 0, 0x0102FF);
    gv_combine_mode_set(GV_COMBINE_XOR);
    gv_area_scroll(0, 19, 0, 8, 0, 1);
    // Under XOR the destination combines with what it held: row 1 column 7's blue was 7 + 3 = 10
    // after the leftward move, and row 0's 0xFF is XORed into it.
    EXPECT_EQ(c.b[1 * 20 + 7], 0xFF ^ (7 + 3));
}

TEST(GvRgb, OffscreenImageRoundTrip) {
    RgbCanvas c(8, 8);
    gv_pixel_draw(2, 3, 0x445566);
    GvOffImage *image = gv_offimage_create(3, 3);
    ASSERT_NE(image, nullptr);
    // Captures the 3 by 3 area from (1, 2), which holds the drawn pixel at offset (1, 1); putting
    // it at (5, 5) places that pixel at (6, 6).
    gv_offimage_get(image, 1, 2);
    gv_offimage_put(image, 5, 5);
    EXPECT_EQ(c.at(6, 6), 0x445566u);
    // Only the original and its copy are inked, so the rest of the copied area was white.
    EXPECT_EQ(c.inked(), 2);
    gv_offimage_kill(image);
    EXPECT_EQ(gv_offimage_create(0, 3), nullptr);
    // Zero width and an area of 4.9e9 pixels both give no image.
    EXPECT_EQ(gv_offimage_create(70000, 70000), nullptr);
}

}  // namespace
