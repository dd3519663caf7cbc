// The peer check: LibreOffice opens binary metafiles the driver writes of lines, polygons,
// rectangles, text and sectors, and shows the right colours at probe points. Each file has
// a black 200 x 100 ground that locates the picture in the converted PNG. LibreOffice
// refuses two valid descriptor elements the driver writes (REAL_PREC of 32-bit fixed point,
// MAX_COLR_INDEX at 8-bit index precision): it reads copies without them, made by the
// framing dumper; nothing drawn depends on either.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "gv/gv.h"
#include "tests/gv/cgm/cgm_files.h"

namespace {

struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    const unsigned char *at(int x, int y) const { return &rgb[(size_t(y) * w + x) * 3]; }
};

bool png_read(const std::string &path, Image *img)
{
    png_image p = {};
    p.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&p, path.c_str())) return false;
    p.format = PNG_FORMAT_RGB;
    img->w = int(p.width), img->h = int(p.height);
    img->rgb.resize(PNG_IMAGE_SIZE(p));
    return png_image_finish_read(&p, nullptr, img->rgb.data(), 0, nullptr) != 0;
}

struct Probe {
    double x, y; // canvas pixels
    GvColor colour;
};

// At least one pixel of the colour inside the box (thin outlines, glyphs).
struct Area {
    double x0, y0, x1, y1; // canvas pixels
    GvColor colour;
};

struct Scene {
    const char *name;
    std::function<void()> draw;
    std::vector<Probe> probes;
    std::vector<Area> areas = {};
};

const GvColor RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF, YELLOW = 0xFFFF00,
              BLACK = 0x000000;

bool near(const unsigned char *p, GvColor c)
{
    int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    return std::abs(p[0] - r) < 60 && std::abs(p[1] - g) < 60 && std::abs(p[2] - b) < 60;
}

bool soffice_found() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

TEST(CgmPeer, LibreOfficeShowsTheColours)
{
    if (!soffice_found()) GTEST_SKIP() << "soffice is not installed";
    std::vector<Scene> scenes = {
        {"peer_lines", [] {
             gv_line_width_set(9);
             gv_fg_color_set(RED);
             gv_line_draw(20, 50, 180, 50);
             gv_fg_color_set(GREEN);
             gv_poly_begin(GV_POLY_OPEN);
             gv_poly_vertex(30, 15);
             gv_poly_vertex(170, 15);
             gv_poly_vertex(170, 85);
             gv_poly_end();
         }, {{100, 50, RED}, {100, 15, GREEN}, {170, 70, GREEN}, {100, 30, BLACK}}},
        {"peer_polygons", [] {
             gv_fg_color_set(GREEN);
             gv_poly_begin(GV_POLY_FILL);
             gv_poly_vertex(20, 10);
             gv_poly_vertex(100, 10);
             gv_poly_vertex(60, 90);
             gv_poly_end();
         }, {{60, 30, GREEN}, {25, 80, BLACK}, {150, 50, BLACK}}},
        {"peer_rectangles", [] {
             gv_fg_color_set(BLUE);
             gv_box_fill(20, 90, 20, 80);
             gv_fg_color_set(YELLOW);
             gv_line_width_set(7);
             gv_rect_draw(110, 180, 20, 80);
         },
         // A hollow interior draws its boundary one pixel wide, whatever the line width.
         {{55, 50, BLUE}, {145, 50, BLACK}},
         {{106, 30, 114, 70, YELLOW}, {130, 76, 160, 84, YELLOW}}},
        {"peer_text", [] {
             gv_fg_color_set(YELLOW);
             gv_font_set(GV_FACE_HELVETICA, GV_STYLE_BOLD, -30);
             gv_text_align_set(GV_ALIGN_BASE_LEFT);
             gv_text_draw(20, 25, "HHHH");
         },
         // The office sets text below and left of its reference point (its own placement):
         // only the glyphs' colour is checked.
         {}, {{-50, -50, 250, 150, YELLOW}}},
        {"peer_sectors", [] {
             gv_fg_color_set(RED);
             gv_sector_fill(60, 50, 80, 80, 0, 90);
             gv_fg_color_set(BLUE);
             gv_sector_fill(150, 50, 60, 60, 0, 360);
         }, {{75, 65, RED}, {45, 35, BLACK}, {150, 50, BLUE}, {150, 70, BLUE}}},
    };
    std::string dir = cgm_test_path("");
    std::string out = dir + "../peer_png";
    std::string profile = dir + "../peer_profile";
    std::string copies = dir + "../peer_lo/";
    mkdir(copies.c_str(), 0755);
    std::string dumper = std::string(std::getenv("STELVO_SOURCE_DIR")) + "/tests/gv/cgm/cgm_dump.py";
    std::string files;
    for (const Scene &s : scenes) {
        std::string path = dir + s.name + ".cgm";
        std::string data = path + " 200x100";
        GvCanvasHandle h = gv_canvas_create(gv_cgm_driver_get(), const_cast<char *>(data.c_str()));
        ASSERT_NE(h, nullptr);
        gv_canvas_activate(h);
        gv_fg_color_set(BLACK);
        gv_box_fill(0, 200, 0, 100);
        s.draw();
        gv_canvas_kill(h);
        std::string copy = copies + s.name + ".cgm";
        std::string strip = "/usr/bin/python3 '" + dumper + "' --strip 1/5,1/9 '" + path + "' '" + copy + "'";
        ASSERT_EQ(std::system(strip.c_str()), 0);
        files += " '" + copy + "'";
        std::remove((out + "/" + s.name + ".png").c_str());
    }
    // One start of the office converts every file; a private profile keeps it off HOME.
    std::string cmd = "HOME='" + profile + "' timeout 240 soffice --headless --norestore "
                      "-env:UserInstallation=file://" + profile +
                      " --convert-to png --outdir '" + out + "'" + files + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const Scene &s : scenes) {
        SCOPED_TRACE(s.name);
        Image img;
        ASSERT_TRUE(png_read(out + "/" + s.name + ".png", &img));
        // The black ground's bounding box maps canvas pixels to image pixels.
        int x0 = img.w, x1 = -1, y0 = img.h, y1 = -1;
        for (int y = 0; y < img.h; y++)
            for (int x = 0; x < img.w; x++)
                if (near(img.at(x, y), BLACK)) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        ASSERT_GT(x1 - x0, 50);
        ASSERT_GT(y1 - y0, 25);
        EXPECT_NEAR(double(x1 - x0) / (y1 - y0), 2.0, 0.1);
        auto image_point = [&](double x, double y, int *ix, int *iy) {
            *ix = x0 + int(x / 200.0 * (x1 - x0) + 0.5);
            *iy = y1 - int(y / 100.0 * (y1 - y0) + 0.5);
        };
        for (const Probe &p : s.probes) {
            int ix, iy;
            image_point(p.x, p.y, &ix, &iy);
            const unsigned char *c = img.at(ix, iy);
            EXPECT_TRUE(near(c, p.colour)) << "at (" << p.x << ", " << p.y << ") got " << int(c[0])
                                           << " " << int(c[1]) << " " << int(c[2]);
        }
        for (const Area &a : s.areas) {
            int ix0, iy0, ix1, iy1, found = 0;
            image_point(a.x0, a.y0, &ix0, &iy0);
            image_point(a.x1, a.y1, &ix1, &iy1);
            for (int y = std::max(iy1, 0); y <= std::min(iy0, img.h - 1); y++)
                for (int x = std::max(ix0, 0); x <= std::min(ix1, img.w - 1); x++)
                    found += near(img.at(x, y), a.colour);
            EXPECT_GT(found, 0) << "in (" << a.x0 << ", " << a.y0 << ") - (" << a.x1 << ", " << a.y1 << ")";
        }
    }
}

} // namespace
