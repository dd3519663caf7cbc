// Colours, client images, off-screen images, image buffers and the zoom helpers.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "gv/gv_canvas.h"
#include "tests/gv/rec_canvas.h"

namespace {

struct GvImage : RecCanvas {
    template <typename F> std::string calls(F f)
    {
        // Clearing first so only the slot lines of the call under test are returned.
        rec_log_clear();
        f();
        return rec_log_text();
    }
};

TEST(GvColor, EncodeDecodeAndAlpha)
{
    struct Case {
        unsigned char r, g, b;
        GvColor packed;
    } cases[] = {{255, 0, 0, 0xFF0000}, {0, 255, 0, 0x00FF00}, {0, 0, 255, 0x0000FF},
                 {1, 2, 3, 0x010203}, {255, 255, 255, 0xFFFFFF}};
    for (const Case &k : cases) {
        GvColor c = gv_color_encode(k.r, k.g, k.b);
        EXPECT_EQ(c, k.packed);
        unsigned char r, g, b;
        gv_color_decode(c, &r, &g, &b);
        EXPECT_EQ(r, k.r);
        EXPECT_EQ(g, k.g);
        EXPECT_EQ(b, k.b);
        // A colour built from three channels reads as alpha 255, opaque. Encoding alpha 0 sets the
        // top byte to FF, so alpha is stored inverted in the top byte.
        EXPECT_EQ(gv_alpha_decode(c), 255); // built from red, green and blue: opaque
        EXPECT_EQ(gv_alpha_encode(c, 0), 0xFF000000u | k.packed);
        EXPECT_EQ(gv_alpha_decode(gv_alpha_encode(c, 77)), 77);
    }
    // Grey entry i repeats i in all three channels, so entry 128 is 0x808080.
    const GvColor *grey = gv_grey_palette_get();
    EXPECT_EQ(grey[0], 0u);
    EXPECT_EQ(grey[128], 0x808080u);
    EXPECT_EQ(grey[255], 0xFFFFFFu);
}

TEST_F(GvImage, PaletteOnlyOnFewBitsPerPixel)
{
    const GvColor colors[2] = {0, 0xFFFFFF};
    // At 24 planes the palette call is ignored; at 8 bits per pixel a zero count is ignored, while
    // two colours are sent.
    EXPECT_EQ(gv_color_planes_get(), 24);
    EXPECT_EQ(calls([&] { gv_palette_set(2, colors, 1); }), "");
    config.bpp = 8;
    open();
    EXPECT_EQ(calls([&] { gv_palette_set(0, colors, 1); }), "");
    EXPECT_EQ(calls([&] { gv_palette_set(2, colors, 1); }), "palette 2 1");
}

// A small RGB image: 4 x 3, values by position.
struct Planes {
    int w, h;
    std::vector<unsigned char> r, g, b, a;
    // Pixel i has red 10 * i, green alternating 0 and 255, blue 7 and opaque alpha 255.
    Planes(int w_, int h_) : w(w_), h(h_), r(w * h), g(w * h), b(w * h), a(w * h, 255)
    {
        for (int i = 0; i < w * h; i++) {
            r[i] = (unsigned char)(10 * i);
            g[i] = (unsigned char)(i & 1 ? 255 : 0);
            b[i] = 7;
        }
    }
};

TEST_F(GvImage, RgbPutDefaultsClampAndRefusals)
{
    Planes p(4, 3);
    auto put = [&](int iw, int ih, int w, int h, int xmin, int xmax, int ymin, int ymax) {
        return calls([&] {
            gv_image_rgb_put_rect(iw, ih, p.r.data(), p.g.data(), p.b.data(), 1, 2, w, h, xmin,
                                  xmax, ymin, ymax);
        });
    };
    // A zero target size takes the image's 4 x 3, and the region becomes the whole image, 0..3 by
    // 0..2.
    EXPECT_EQ(calls([&] { gv_image_rgb_put(4, 3, p.r.data(), p.g.data(), p.b.data(), 1, 2, 0, 0); }),
              "rgb 4 3 1 2 4 3 0 3 0 2");
    struct Case {
        int w, h, xmin, xmax, ymin, ymax;
        const char *expect;
    } cases[] = {
        {8, 6, 2, 100, -3, 0, "rgb 4 3 1 2 8 6 2 3 0 2"},
        {8, 6, 1, 1, 1, 1, "rgb 4 3 1 2 8 6 1 1 1 1"},
        // Empty or inverted once clamped: nothing is drawn (the zoom would divide by zero).
        {8, 6, 3, 1, 0, 0, ""},
        {8, 6, 9, 2, 0, 0, ""},
        {8, 6, 0, 0, 2, 1, ""},
        {8, 6, 0, INT_MAX, 0, INT_MIN, ""},
    };
    for (const Case &k : cases)
        EXPECT_EQ(put(4, 3, k.w, k.h, k.xmin, k.xmax, k.ymin, k.ymax), k.expect) << k.xmin;
    // Image sizes that cannot describe planes are refused.
    for (auto size : {std::pair{0, 3}, std::pair{4, -1}, std::pair{70000, 70000}})
        EXPECT_EQ(put(size.first, size.second, 0, 0, 0, 0, 0, 0), "") << size.first;
}

TEST_F(GvImage, RgbPutOnEightBitCanvasGoesThroughAnIndexImage)
{
    config.bpp = 8;
    config.invert_y = 1;
    open();
    Planes p(4, 3);
    // On an 8-bit canvas the two selected rows 1..2 become a 4 x 2 index image, and under
    // inversion y = 2 is placed at 99 - 2 = 97.
    EXPECT_EQ(calls([&] {
                  gv_image_rgb_put_rect(4, 3, p.r.data(), p.g.data(), p.b.data(), 1, 2, 0, 0, 0,
                                        0, 1, 2);
              }),
              "map 4 2 1 97 4 3 0 3 0 1 000000");
}

TEST_F(GvImage, MapPutUsesTheGreyTableForNoColours)
{
    std::vector<unsigned char> index(6, 1);
    // A null colour list with count 0 still yields a map call.
    EXPECT_EQ(calls([&] { gv_image_map_put(3, 2, index.data(), nullptr, 0, 0, 0, 0); }),
              "map 3 2 0 0 3 2 0 2 0 1 FFFFFF");
}

TEST_F(GvImage, RgbaPutByWhatTheDriverHas)
{
    Planes p(3, 1);
    auto put = [&](int w, int h) {
        return calls([&] {
            gv_image_rgba_put(3, 1, p.r.data(), p.g.data(), p.b.data(), p.a.data(), 0, 0, w, h);
        });
    };
    // A driver with RGBA takes the planes directly; without RGBA or readback the alpha plane is
    // dropped and the RGB slot is used.
    EXPECT_EQ(put(0, 0), "rgba 3 1 0 0 3 1 0 2 0 0");
    config.rgba = false;
    config.readback = false;
    open();
    EXPECT_EQ(put(0, 0), "rgb 3 1 0 0 3 1 0 2 0 0");
    // Blending by the core: read back, mix, put the mixed planes unzoomed.
    config.readback = true;
    open();
    p.r = {200, 200, 200};
    p.a = {0, 255, 128};
    EXPECT_EQ(put(0, 0), "read 0 0 3 1; rgb 3 1 0 0 3 1 0 2 0 0");
    // The white read back is mixed by alpha. Alpha 0 keeps 255, alpha 255 takes 200, and alpha 128
    // gives 200 * 128 / 255 + 255 * 127 / 255, about 227.
    EXPECT_EQ(rec_last_image.red, (std::vector<unsigned char>{255, 200, 227}));
    // Zoomed: each target pixel takes its source pixel through the index maps.
    EXPECT_EQ(put(6, 2), "read 0 0 6 2; rgb 6 2 0 0 6 2 0 5 0 1");
    // At 6 x 2 each source pixel is repeated twice across and once more down.
    EXPECT_EQ(rec_last_image.red,
              (std::vector<unsigned char>{255, 255, 200, 200, 227, 227, 255, 255, 200, 200, 227, 227}));
    EXPECT_EQ(put(-6, 2), ""); // a target the core cannot read back into
}

TEST(GvZoom, IndexMap)
{
    struct Case {
        int n, m;
        std::vector<int> map;
    } cases[] = {
        {5, 2, {0, 0, 0, 1, 1}}, {4, 2, {0, 0, 1, 1}}, {3, 3, {0, 1, 2}},
        {2, 4, {0, 2}},          {7, 3, {0, 0, 1, 1, 1, 2, 2}},
    };
    // Each case fills n entries with source indices from 0 to m - 1; for example, 5 targets over 2
    // sources give 0, 0, 0, 1, 1.
    for (const Case &k : cases) {
        std::vector<int> map(k.n, -1);
        gv_zoom_index_map(k.n, k.m, map.data());
        EXPECT_EQ(map, k.map) << k.n << " " << k.m;
    }
    // A zero source or target count writes nothing.
    int untouched = -1;
    gv_zoom_index_map(1, 0, &untouched);
    gv_zoom_index_map(0, 3, &untouched);
    EXPECT_EQ(untouched, -1);
}

TEST(GvZoom, Clip)
{
    struct Case {
        int b, c, keep, visible, start, size, sstart, ssize;
    } cases[] = {
        {10, 50, 1, 1, 10, 50, 0, 25},  {-10, 50, 1, 1, 0, 40, 5, 20},
        {-10, 50, 0, 1, 0, 40, 0, 20},  {80, 50, 0, 1, 80, 20, 15, 10},
        {80, 50, 1, 1, 80, 20, 0, 10},  {100, 50, 1, 0, 0, 0, 0, 0},
        {-60, 50, 1, 0, 0, 0, 0, 0},    {50, -20, 1, 1, 50, -20, 0, 25},
        {50, 0, 1, 0, 0, 0, 0, 0},
    };
    // The canvas is 100 wide and the source 25, so 50 target pixels are a 2:1 zoom. From -10, 10
    // target pixels fall off the front, leaving 40 target and 20 source pixels. With keep 1 the
    // source start moves by 10 / 2 = 5; with keep 0 it stays 0. From 80 the overflow is at the far
    // end: keep 1 starts the source at 0, keep 0 at 25 - 10 = 15. A size of 0, or a span wholly
    // off the canvas, is invisible.
    for (const Case &k : cases) {
        int start = 0, size = 0, sstart = 0, ssize = 0;
        int visible = gv_zoom_clip(100, k.b, k.c, &start, &size, 0, 25, &sstart, &ssize, k.keep);
        EXPECT_EQ(visible, k.visible) << k.b << " " << k.c;
        if (!visible)
            continue;
        EXPECT_EQ(start, k.start) << k.b << " " << k.c;
        EXPECT_EQ(size, k.size) << k.b << " " << k.c;
        EXPECT_EQ(sstart, k.sstart) << k.b << " " << k.c << " " << k.keep;
        EXPECT_EQ(ssize, k.ssize) << k.b << " " << k.c;
    }
}

TEST_F(GvImage, OffscreenImages)
{
    config.invert_y = 1;
    open();
    GvOffImage *image = nullptr;
    EXPECT_EQ(calls([&] { image = gv_offimage_create(5, 6); }), "off_create 5 6");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 5);
    // Under inversion, y 2 becomes 97 for both the copy and the draw. A full put sends the image's
    // whole region, 0..4 by 0..5.
    EXPECT_EQ(calls([&] { gv_offimage_get(image, 1, 2); }), "off_copy 1 97");
    EXPECT_EQ(calls([&] { gv_offimage_put(image, 1, 2); }), "off_draw 1 97 0 4 0 5");
    // An xmax of 9 past the image's 0..4 is cut to 4; the sent y range is 2..5.
    EXPECT_EQ(calls([&] { gv_offimage_put_rect(image, 1, 2, 1, 9, 2, 0); }), "off_draw 1 97 1 4 2 5");
    // An x range running from 4 down to 1 draws nothing.
    EXPECT_EQ(calls([&] { gv_offimage_put_rect(image, 1, 2, 4, 1, 0, 0); }), "");
    EXPECT_EQ(calls([&] { gv_offimage_kill(image); }), "off_release");
    EXPECT_EQ(calls([] { EXPECT_EQ(gv_offimage_create(0, 6), nullptr); }), "");
    // A zero width, or a size whose pixel count exceeds int, gives no image.
    EXPECT_EQ(gv_offimage_create(70000, 70000), nullptr);
    // The default slot makes no image.
    config.offimage = false;
    open();
    // Without the off-screen slot no image is made.
    EXPECT_EQ(gv_offimage_create(5, 6), nullptr);
}

TEST_F(GvImage, ImageBuffers)
{
    struct Size {
        int w, h;
    } refused[] = {{0, 4}, {4, 0}, {-2, 4}, {70000, 70000}, {INT_MAX, INT_MAX}};
    for (const Size &s : refused) {
        EXPECT_EQ(gv_imagebuf_create(s.w, s.h, GV_IMAGE_RGB), nullptr) << s.w;
        EXPECT_EQ(gv_imagebuf_wrap(s.w, s.h, GV_IMAGE_RGB, nullptr, nullptr, nullptr, nullptr),
                  nullptr);
    }
    GvImageBuf *map = gv_imagebuf_create(4, 3, 7);
    ASSERT_NE(map, nullptr);
    // Kind 7 is stored as 256. Its data is available for planes 4 and 5 only.
    EXPECT_EQ(map->kind, 256);
    EXPECT_NE(gv_imagebuf_data_get(map, 4), nullptr);
    EXPECT_NE(gv_imagebuf_data_get(map, 5), nullptr);
    EXPECT_EQ(gv_imagebuf_data_get(map, 0), nullptr);
    EXPECT_EQ(gv_imagebuf_data_get(map, 7), nullptr);

    GvImageBuf *rgba = gv_imagebuf_create(4, 3, GV_IMAGE_RGBA);
    ASSERT_NE(rgba, nullptr);
    for (int which = 0; which < 4; which++)
        EXPECT_NE(gv_imagebuf_data_get(rgba, which), nullptr) << which;
    // The stored extents are the last indices, 3 and 2, for a 4 x 3 buffer.
    EXPECT_EQ(rgba->data->xmax, 3);
    EXPECT_EQ(rgba->data->ymax, 2);

    Planes p(4, 3);
    GvImageBuf *rgb = gv_imagebuf_wrap(4, 3, GV_IMAGE_RGB, p.r.data(), p.g.data(), p.b.data(), nullptr);
    ASSERT_NE(rgb, nullptr);
    // The region set here, 1..2 by 0..1, is passed along unchanged in the put.
    gv_imagebuf_region_set(rgb, 1, 2, 0, 1);
    EXPECT_EQ(calls([&] { gv_imagebuf_put(rgb, 5, 6, 8, 8); }), "rgb 4 3 5 6 8 8 1 2 0 1");
    EXPECT_EQ(calls([&] { gv_imagebuf_read(rgb, 0, 0); }), "read 0 0 4 3");
    gv_imagebuf_rgb_to_map(rgb, map);
    const GvColor *colors = (const GvColor *)gv_imagebuf_data_get(map, 5);
    // The two entries differ, so the conversion filled the map buffer's colour table from the
    // image.
    EXPECT_NE(colors[0], colors[1]); // the image's distinct colours, sorted

    GvImageBuf *off = gv_imagebuf_create(2, 2, GV_IMAGE_OFFSCREEN);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(calls([&] { gv_imagebuf_put(off, 1, 1, 0, 0); }), "off_draw 1 1 0 1 0 1");
    // Of the four releases, only the off-screen buffer calls a slot.
    EXPECT_EQ(calls([&] {
                  gv_imagebuf_kill(off);
                  gv_imagebuf_kill(rgb); // wrapped planes stay the caller's
                  gv_imagebuf_kill(rgba);
                  gv_imagebuf_kill(map);
              }),
              "off_release");
}

} // namespace
