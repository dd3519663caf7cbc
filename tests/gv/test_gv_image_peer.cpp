// Images put with zoom on an RGB canvas against PIL's nearest-neighbour resize, and read back.
// Each source pixel's colour names its own column and row, so the peer script can tell which
// source pixel every canvas pixel took.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/gv/peer_script.h"
#include "tests/gv/rgb_canvas.h"

namespace {

constexpr int CANVAS = 64;

struct Case {
    const char *name;
    int iw, ih, x, y, w, h, xmin, xmax, ymin, ymax;
    bool mapped; // drawn as an index image with a colour table
};

const Case cases[] = {
    {"integer", 8, 6, 5, 7, 24, 18, 0, 0, 0, 0, false},
    {"fraction", 7, 5, 3, 4, 23, 17, 0, 0, 0, 0, false},
    {"shrink", 16, 16, 2, 2, 10, 6, 0, 0, 0, 0, false},
    {"offcanvas", 8, 8, -13, 30, 40, 40, 0, 0, 0, 0, false},
    {"region", 10, 10, 10, 10, 18, 12, 2, 7, 3, 8, false},
    {"unzoomed", 9, 4, 50, 60, 9, 4, 0, 0, 0, 0, false},
    {"mapped", 5, 3, 20, 30, 13, 11, 0, 0, 0, 0, true},
};

// Raw planes: red, green, blue, each w x h, row 0 at the bottom.
void planes_write(const std::string &path, int w, int h, const unsigned char *r,
                  const unsigned char *g, const unsigned char *b)
{
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    size_t n = (size_t)w * h;
    EXPECT_EQ(fwrite(r, 1, n, f), n);
    EXPECT_EQ(fwrite(g, 1, n, f), n);
    EXPECT_EQ(fwrite(b, 1, n, f), n);
    fclose(f);
}

TEST(GvImagePeer, ZoomedPutsMatchPil)
{
    if (system("/usr/bin/python3 -c 'import PIL, numpy' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-pil or python3-numpy missing";
    const std::string dir = "peer_image_zoom";
    ASSERT_EQ(system(("mkdir -p " + dir).c_str()), 0);
    FILE *list = fopen((dir + "/cases.txt").c_str(), "w");
    ASSERT_NE(list, nullptr);
    for (const Case &k : cases) {
        size_t n = (size_t)k.iw * k.ih;
        std::vector<unsigned char> r(n), g(n), b(n, 99), index(n);
        std::vector<GvColor> colors(256, 0);
        for (int y = 0; y < k.ih; y++)
            for (int x = 0; x < k.iw; x++) {
                size_t i = (size_t)y * k.iw + x;
                r[i] = (unsigned char)(10 * x);
                g[i] = (unsigned char)(10 * y);
                index[i] = (unsigned char)i;
                colors[i] = gv_color_encode(r[i], g[i], b[i]);
            }
        RgbCanvas c(CANVAS, CANVAS);
        ASSERT_NE(c.canvas, nullptr);
        if (k.mapped)
            gv_image_map_put_rect(k.iw, k.ih, index.data(), colors.data(), k.x, k.y, k.w, k.h,
                                  k.xmin, k.xmax, k.ymin, k.ymax);
        else
            gv_image_rgb_put_rect(k.iw, k.ih, r.data(), g.data(), b.data(), k.x, k.y, k.w, k.h,
                                  k.xmin, k.xmax, k.ymin, k.ymax);
        planes_write(dir + "/" + k.name + ".src", k.iw, k.ih, r.data(), g.data(), b.data());
        planes_write(dir + "/" + k.name + ".out", CANVAS, CANVAS, c.r, c.g, c.b);
        fprintf(list, "%s %d %d %d %d %d %d %d %d %d %d %d\n", k.name, k.iw, k.ih, k.x, k.y, k.w,
                k.h, k.xmin, k.xmax, k.ymin, k.ymax, CANVAS);

        // Reading the target back gives what the canvas holds, off-canvas parts untouched.
        size_t t = (size_t)k.w * k.h;
        std::vector<unsigned char> rr(t, 1), rg(t, 1), rb(t, 1);
        gv_image_rgb_get(rr.data(), rg.data(), rb.data(), k.x, k.y, k.w, k.h);
        for (int j = 0; j < k.h; j++)
            for (int i = 0; i < k.w; i++) {
                int cx = k.x + i, cy = k.y + j;
                size_t s = (size_t)j * k.w + i;
                if (cx < 0 || cy < 0 || cx >= CANVAS || cy >= CANVAS) {
                    EXPECT_EQ(rr[s], 1) << k.name;
                    continue;
                }
                ASSERT_EQ(gv_color_encode(rr[s], rg[s], rb[s]), c.at(cx, cy))
                    << k.name << " " << i << " " << j;
            }
    }
    fclose(list);
    const char *source = getenv("STELVO_SOURCE_DIR");
    gv_peer_script_expect(std::string(source ? source : ".") + "/tests/gv/peer_image_zoom.py " +
                          dir);
}

} // namespace
