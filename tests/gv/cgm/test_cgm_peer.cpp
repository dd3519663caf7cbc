// The peer check: LibreOffice opens the binary metafiles the driver writes, as written. Each
// file has a black 200 x 100 ground that locates the picture in the converted PNG. Scenes of
// lines, polygons, rectangles, text and sectors show the right colours at probe points; files
// of one and of two pictures, at 16- and 32-bit VDC, show a first picture whose ink agrees
// with the one the player draws from the same file.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "gv/cgm/gv_cgm_play.h"
#include "gv/cgm/gv_cgmdrv.h"
#include "gv/gv.h"
#include "tests/gv/cgm/cgm_files.h"
#include "tests/gv/rgb_canvas.h"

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

const std::vector<Scene> &scenes()
{
    static const std::vector<Scene> all = {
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
    return all;
}

// The pictures compared by their ink: polygons, boxes, sectors and a solid line, which the
// office places as the player does (its dash lengths and text placement are its own).
void picture_first()
{
    gv_fg_color_set(GREEN);
    gv_poly_begin(GV_POLY_FILL);
    gv_poly_vertex(10, 10);
    gv_poly_vertex(70, 20);
    gv_poly_vertex(40, 90);
    gv_poly_end();
    gv_fg_color_set(BLUE);
    gv_box_fill(80, 120, 60, 90);
    gv_fg_color_set(RED);
    gv_sector_fill(150, 40, 60, 60, 30, 300);
    gv_fg_color_set(YELLOW);
    gv_sector_fill(100, 25, 30, 20, 0, 360);
    gv_fg_color_set(BLUE);
    gv_line_width_set(5);
    gv_line_draw(130, 92, 195, 75);
}

void picture_second()
{
    gv_fg_color_set(RED);
    gv_box_fill(20, 180, 40, 60);
}

struct Pictures {
    const char *name, *options;
    bool two;
};
const Pictures pictures[] = {
    {"peer_one_16", "200x100", false},
    {"peer_two_16", "200x100", true},
    {"peer_one_32", "200x100 -p32", false},
    {"peer_two_32", "200x100 -p32", true},
};

void ground()
{
    gv_fg_color_set(BLACK);
    gv_box_fill(0, 200, 0, 100);
}

// Records one file through the driver; its path.
std::string record(const char *name, const char *options, const std::function<void()> &body)
{
    std::string path = cgm_test_path(std::string(name) + ".cgm");
    std::string data = path + " " + options;
    GvCanvasHandle h = gv_canvas_create(gv_cgm_driver_get(), const_cast<char *>(data.c_str()));
    EXPECT_NE(h, nullptr);
    if (!h) return path;
    gv_canvas_activate(h);
    body();
    gv_canvas_kill(h);
    EXPECT_EQ(gv_cgm_driver_status_get(), 0);
    return path;
}

std::string png_dir() { return cgm_test_path("") + "../peer_png/"; }

bool soffice_found() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

// The black ground's bounding box in the office's picture.
struct Box {
    int x0, y0, x1, y1;
};
Box ground_box(const Image &img)
{
    Box b = {img.w, img.h, -1, -1};
    for (int y = 0; y < img.h; y++)
        for (int x = 0; x < img.w; x++)
            if (near(img.at(x, y), BLACK)) {
                b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
                b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
            }
    return b;
}

class CgmPeer : public ::testing::Test {
protected:
    // Every file is written, then one start of the office converts them all; a private profile
    // keeps it off HOME and off any other run's profile.
    static void SetUpTestSuite()
    {
        if (!soffice_found()) return;
        std::string files;
        for (const Scene &s : scenes())
            files += " '" + record(s.name, "200x100", [&] {
                ground();
                s.draw();
            }) + "'";
        for (const Pictures &p : pictures)
            files += " '" + record(p.name, p.options, [&] {
                ground();
                picture_first();
                if (!p.two) return;
                gv_output_flush();
                ground();
                picture_second();
            }) + "'";
        std::string out = png_dir(), profile = cgm_test_path("") + "../peer_profile";
        mkdir(out.c_str(), 0755);
        for (const Scene &s : scenes()) std::remove((out + s.name + ".png").c_str());
        for (const Pictures &p : pictures) std::remove((out + p.name + ".png").c_str());
        std::string cmd = "HOME='" + profile + "' timeout 240 soffice --headless --norestore "
                          "-env:UserInstallation=file://" + profile +
                          " --convert-to png --outdir '" + out + "'" + files + " >/dev/null 2>&1";
        converted = std::system(cmd.c_str()) == 0;
    }
    void SetUp() override
    {
        if (!soffice_found()) GTEST_SKIP() << "soffice is not installed";
        ASSERT_TRUE(converted);
    }
    static bool converted;
};
bool CgmPeer::converted = false;

TEST_F(CgmPeer, ShowsTheColours)
{
    for (const Scene &s : scenes()) {
        SCOPED_TRACE(s.name);
        Image img;
        ASSERT_TRUE(png_read(png_dir() + s.name + ".png", &img)) << "the office did not open it";
        Box b = ground_box(img);
        ASSERT_GT(b.x1 - b.x0, 50);
        ASSERT_GT(b.y1 - b.y0, 25);
        EXPECT_NEAR(double(b.x1 - b.x0) / (b.y1 - b.y0), 2.0, 0.1);
        auto image_point = [&](double x, double y, int *ix, int *iy) {
            *ix = b.x0 + int(x / 200.0 * (b.x1 - b.x0) + 0.5);
            *iy = b.y1 - int(y / 100.0 * (b.y1 - b.y0) + 0.5);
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

// The player's picture of the file, stopped at the second picture.
int pictures_begun;
int second_picture_stops(GvContextCell, ...) { return ++pictures_begun == 2; }

TEST_F(CgmPeer, FirstPictureInkAgreesWithThePlayer)
{
    for (const Pictures &p : pictures) {
        SCOPED_TRACE(p.name);
        Image img;
        ASSERT_TRUE(png_read(png_dir() + p.name + ".png", &img)) << "the office did not open it";
        Box b = ground_box(img);
        int w = b.x1 - b.x0 + 1, h = b.y1 - b.y0 + 1;
        ASSERT_GT(w, 100);
        ASSERT_GT(h, 50);
        RgbCanvas canvas(w, h);
        ASSERT_NE(canvas.canvas, nullptr);
        canvas.clear();
        pictures_begun = 0;
        gv_context_callback_set(gv_cgm_driver_get(), GV_CGM_CB_BEGIN_PICTURE,
                                second_picture_stops);
        ASSERT_EQ(gv_cgm_play(cgm_test_path(std::string(p.name) + ".cgm").c_str(), 0, w - 1, 0,
                              h - 1),
                  0);
        gv_context_callback_set(gv_cgm_driver_get(), GV_CGM_CB_BEGIN_PICTURE, nullptr);
        // Ink: what is not the black ground, in the office's box and on the player's canvas.
        long both = 0, either = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                bool office = !near(img.at(b.x0 + x, b.y1 - y), BLACK);
                GvColor c = canvas.at(x, y);
                unsigned char own[3] = {(unsigned char)(c >> 16), (unsigned char)(c >> 8),
                                        (unsigned char)c};
                bool player = !near(own, BLACK);
                both += office && player;
                either += office || player;
            }
        ASSERT_GT(either, 0);
        double iou = double(both) / double(either);
        std::printf("%s: ink IoU %.3f over a %d x %d box\n", p.name, iou, w, h);
        EXPECT_GE(iou, 0.85);
    }
}

} // namespace
