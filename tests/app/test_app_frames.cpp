// Frames arrive in the frame buffer upright, as packed R, G, B bytes with the bottom row
// first, whatever layout the file stores: every format, colour mode and sample width.
#include "tests/support/wine_gtest.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_data.h"
#include "app/app_step.h"
#include "tests/app/app_fixture.h"
#include "vy/vy.h"

namespace {

constexpr int W = 6, H = 4;

// The fixtures' picture (make_layouts.py); y = 0 is the top row.
struct Rgb {
    int r, g, b;
};
Rgb picture_rgb(int x, int y) {
    return {40 * x + 10, 60 * y + 20, 200 - 30 * x};
}
Rgb picture_grey(int x, int y) {
    int v = 20 * x + 40 * y + 10;
    return {v, v, v};
}
Rgb picture_palette(int x, int y) {
    int i = (x + 2 * y) % 8;
    return {i * 30, 255 - i * 30, (i * 70) % 256};
}

struct Layout {
    const char *file;
    Rgb (*picture)(int, int);
};

// Reads image 0 of the file as the frame step does and compares every pixel.
void expect_upright(AppData *app, Rgb (*picture)(int, int), const std::string &what) {
    ASSERT_EQ(app_frame_read(app), APP_FRAME_READ) << what;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            // Buffer line 0 is the picture's bottom row.
            const unsigned char *p = app->rgb + 3 * ((H - 1 - y) * W + x);
            Rgb want = picture(x, y);
            ASSERT_EQ(p[0], want.r) << what << " at " << x << "," << y;
            ASSERT_EQ(p[1], want.g) << what << " at " << x << "," << y;
            ASSERT_EQ(p[2], want.b) << what << " at " << x << "," << y;
        }
}

struct FrameReader {
    AppData app = {};
    std::vector<unsigned char> buffer = std::vector<unsigned char>(W * H * 3);
    explicit FrameReader(const std::string &path) {
        app.input = vy_file_open(path.c_str(), nullptr);
        app.rgb = buffer.data();
        app.frame_width = W;
        app.frame_height = H;
        app.source_sized = 1;
    }
    ~FrameReader() {
        if (app.input) vy_file_close(app.input);
    }
};

class AppFrames : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        vy_avi_register();
        vy_formats_register();
    }
};

} // namespace

TEST_F(AppFrames, EveryLayoutArrivesUpright) {
    const Layout layouts[] = {
        {"png_rgb.png", picture_rgb},         {"png_rgba.png", picture_rgb},
        {"png_16.png", picture_rgb},          {"png_grey.png", picture_grey},
        {"png_palette.png", picture_palette}, {"tif_rgb.tif", picture_rgb},
        {"tif_rgba.tif", picture_rgb},        {"tif_16.tif", picture_rgb},
        {"tif_grey.tif", picture_grey},       {"tif_palette.tif", picture_palette},
        {"tif_cmyk.tif", picture_rgb},        {"gif_palette.gif", picture_palette},
    };
    for (const Layout &layout : layouts) {
        FrameReader reader(app_fixture_dir() + layout.file);
        ASSERT_NE(reader.app.input, nullptr) << layout.file;
        expect_upright(&reader.app, layout.picture, layout.file);
    }
}

// AVI frames are stored bottom row first: they must not be turned over either. The clips are
// written by the imaging toolkit's AVI writer, in RGB and with a palette.
TEST_F(AppFrames, AviFramesArriveUpright) {
    std::string dir = app_fixture_dir();
    struct Clip {
        std::string path;
        VyColorMode mode;
        Rgb (*picture)(int, int);
    } clips[] = {{dir + "avi_rgb.avi", VY_RGB | VY_PACKED | VY_TOPDOWN, picture_rgb},
                 {dir + "avi_map.avi", VY_MAP | VY_TOPDOWN, picture_palette}};
    for (const Clip &clip : clips) {
        VyImageFile *file = vy_file_create(clip.path.c_str(), "AVI", nullptr);
        ASSERT_NE(file, nullptr) << clip.path;
        std::vector<unsigned char> pixels;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                if (clip.mode & VY_MAP) {
                    pixels.push_back((unsigned char)((x + 2 * y) % 8));
                    continue;
                }
                Rgb c = clip.picture(x, y);
                pixels.insert(pixels.end(), {(unsigned char)c.r, (unsigned char)c.g,
                                             (unsigned char)c.b});
            }
        if (clip.mode & VY_MAP) {
            uint32_t palette[8];
            for (int i = 0; i < 8; i++) {
                Rgb c = picture_palette(i, 0);
                palette[i] = vy_rgb_pack(c.r, c.g, c.b);
            }
            vy_file_palette_set(file, palette, 8);
        }
        ASSERT_EQ(vy_file_info_write(file, W, H, clip.mode, VY_BYTE), VY_ERR_NONE) << clip.path;
        ASSERT_EQ(vy_file_data_write(file, pixels.data()), VY_ERR_NONE) << clip.path;
        vy_file_close(file);
        FrameReader reader(clip.path);
        ASSERT_NE(reader.app.input, nullptr) << clip.path;
        expect_upright(&reader.app, clip.picture, clip.path);
    }
}

// An image of another size than the buffer is not read at all (the buffer keeps its bytes).
TEST_F(AppFrames, ImageOfAnotherSizeIsNotRead) {
    FrameReader reader(app_fixture_dir() + "mixed.tif");
    reader.app.frame_index = 2;
    std::fill(reader.buffer.begin(), reader.buffer.end(), 7);
    EXPECT_EQ(app_frame_read(&reader.app), APP_FRAME_OTHER_SIZE);
    for (unsigned char byte : reader.buffer) ASSERT_EQ(byte, 7);
}

TEST(AppPalette, ExpandsInPlaceWithGreyPastThePalette) {
    const uint32_t palette[2] = {0x102030, 0xA0B0C0};
    unsigned char buffer[4 * 3] = {1, 0, 2, 255};
    app_palette_expand(buffer, 4, 3, palette, 2);
    const unsigned char want[] = {0xA0, 0xB0, 0xC0, 0x10, 0x20, 0x30, 2, 2, 2, 255, 255, 255};
    for (int i = 0; i < 12; i++) EXPECT_EQ(buffer[i], want[i]) << i;
}
