// The sample sheet: every primitive and attribute of the software renderer drawn on one RGB
// canvas, written as gv_sample_sheet.png in the test's directory (an artifact of the run) and
// read back to check the file holds the canvas.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "tests/gv/png_write.h"
#include "tests/gv/rgb_canvas.h"

namespace {

// Draws on whichever canvas is active. Most groups put back the attribute they changed before the
// next group starts: line type, line width, fill style, background, clip mode and write mode. The
// foreground colour and the marker settings are left as they were last set.
void sheet_draw() {
    // Line types and widths.
    for (int t = 0; t < 5; ++t) {
        // Types 0 to 4, each on its own row 8 pixels lower: rows 470, 462, 454, 446 and 438.
        gv_line_type_set(t);
        gv_line_draw(10, 470 - 8 * t, 200, 470 - 8 * t);
    }
    gv_line_type_set(GV_LINE_CONTINUOUS);
    for (int w = 1; w <= 6; ++w) {
        gv_line_width_set(w);
        // Red grows with the width, from 40 at width 1 to 240 at width 6, so it always fits in a
        // byte.
        gv_fg_color_set(gv_color_encode((unsigned char)(40 * w), 0, 0));
        gv_line_draw(10 + 30 * w, 320, 30 + 30 * w, 420);
    }
    // Back to width 1, so the outlines and polygons below are one pixel wide.
    gv_line_width_set(1);
    // Markers, all nine types.
    gv_fg_color_set(0x0000A0);
    gv_marker_size_set(11);
    for (int m = 0; m < 9; ++m) {
        gv_marker_type_set(m);
        gv_marker_draw(230 + 20 * m, 460);
    }
    // Outline, box, polygons and a polyline.
    gv_fg_color_set(0x008000);
    // Box arguments are x0, x1, y0, y1, so this outline spans x 230..300 and y 360..430.
    gv_rect_draw(230, 300, 360, 430);
    // The filled box sits 10 pixels inside the outline on every side.
    gv_box_fill(240, 290, 370, 420);
    gv_fg_color_set(0x804000);
    // Five (x, y) pairs, joined in the listed order, which is every other point of a five-pointed
    // outline, so the filled polygon crosses itself.
    const int star[10] = {360, 440, 380, 360, 320, 410, 400, 410, 340, 360};
    gv_poly_begin(GV_POLY_FILL);
    for (int i = 0; i < 5; ++i) gv_poly_vertex(star[2 * i], star[2 * i + 1]);
    gv_poly_end();
    gv_fg_color_set(0x000000);
    // Four vertices, drawn as an outline instead of filled.
    gv_poly_begin(GV_POLY_CLOSED);
    gv_poly_vertex(420, 360);
    gv_poly_vertex(480, 440);
    gv_poly_vertex(520, 370);
    gv_poly_vertex(470, 400);
    gv_poly_end();
    // Arcs and sectors.
    gv_fg_color_set(0x6000A0);
    // A full 80 x 60 ellipse, then a 30..200 degree arc of a taller ellipse with the same centre.
    gv_arc_draw(590, 400, 80, 60, 0, 360);
    gv_arc_draw(590, 400, 50, 80, 30, 200);
    // The 30..300 wedge leaves a 90-degree gap; the second sector, 0..360, is a whole filled
    // ellipse.
    gv_sector_fill(70, 240, 100, 100, 30, 300);
    gv_sector_fill(190, 240, 120, 70, 0, 360);
    // Hatches, stipple and pattern.
    gv_fg_color_set(0x000000);
    gv_fill_style_set(GV_FILL_HATCH);
    for (int h = 0; h < 6; ++h) {
        gv_hatch_set(h);
        // Six boxes, one per hatch index, each 50 wide and 10 apart: x 270..320 up to 570..620,
        // all in rows 200..280.
        gv_box_fill(270 + 60 * h, 320 + 60 * h, 200, 280);
    }
    const unsigned char stipple[16] = {1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1};
    // A 4 x 4 stipple; with the background opaque, its zero cells are painted yellow instead of
    // being left alone.
    gv_stipple_set(4, 4, stipple);
    gv_fill_style_set(GV_FILL_STIPPLE);
    gv_bg_opacity_set(GV_BG_OPAQUE);
    gv_bg_color_set(0xFFD000);
    gv_sector_fill(70, 110, 110, 110, 0, 360);
    // Transparent white again, so later fills leave their gaps untouched.
    gv_bg_opacity_set(GV_BG_TRANSPARENT);
    gv_bg_color_set(0xFFFFFF);
    const GvColor pattern[6] = {0xFF0000, 0x00C000, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
    gv_pattern_set(3, 2, pattern);
    gv_fill_style_set(GV_FILL_PATTERN);
    gv_box_fill(140, 230, 60, 160);
    gv_fill_style_set(GV_FILL_SOLID);
    // Clip rectangle and clip polygon.
    gv_clip_rect_set(260, 340, 60, 150);
    gv_clip_mode_set(GV_CLIP_RECT);
    gv_fg_color_set(0xA00000);
    gv_sector_fill(300, 105, 140, 140, 0, 360);
    // The star shifted 60 right and 300 down (x 320..400, y 60..140) is recorded as the clip
    // polygon. The box 370..510 x 50..150 then paints only where it overlaps the star.
    gv_poly_begin(GV_POLY_CLIP);
    for (int i = 0; i < 5; ++i) gv_poly_vertex(star[2 * i] + 60, star[2 * i + 1] - 300);
    gv_poly_end();
    gv_clip_mode_set(GV_CLIP_POLYGON);
    gv_fg_color_set(0x0060C0);
    gv_box_fill(370, 510, 50, 150);
    gv_clip_mode_set(GV_CLIP_OFF);
    // Write modes over a client image drawn zoomed.
    std::vector<unsigned char> r(32 * 16), g(32 * 16), b(32 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            // Red rises from 0 to 248 across the image, green from 0 to 240 up it, and blue stays
            // at 128.
            r[y * 32 + x] = (unsigned char)(x * 8);
            g[y * 32 + x] = (unsigned char)(y * 16);
            b[y * 32 + x] = 128;
        }
    // The 96 x 48 size is three times the 32 x 16 source in each direction.
    gv_image_rgb_put(32, 16, r.data(), g.data(), b.data(), 530, 40, 96, 48);
    gv_combine_mode_set(GV_COMBINE_XOR);
    gv_fg_color_set(0xFFFFFF);
    // XOR with white inverts every channel of what lies below, including the image it crosses.
    gv_box_fill(545, 610, 20, 120);
    gv_combine_mode_set(GV_COMBINE_NOT_XOR);
    gv_fg_color_set(0x00FF00);
    gv_sector_fill(560, 150, 60, 40, 0, 360);
    gv_combine_mode_set(GV_COMBINE_REPLACE);
}

TEST(GvSheet, EveryPrimitiveWrittenAsPng) {
    RgbCanvas c(640, 480);
    ASSERT_NE(c.canvas, nullptr);
    sheet_draw();
    // More than 61440 of the 307200 pixels must be inked.
    EXPECT_GT(c.inked(), 640 * 480 / 5);
    ASSERT_TRUE(png_write("gv_sample_sheet.png", c));
    png_image image{};
    // The simplified libpng reader needs the version set on a zeroed struct before the header is
    // read.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, "gv_sample_sheet.png"));
    // Ask libpng for 3-byte RGB pixels, whatever format the file stores.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows; no background colour and no colormap are
    // passed.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    ASSERT_EQ(image.width, 640u);
    ASSERT_EQ(image.height, 480u);
    size_t differ = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // Rows are stored flipped: canvas row y is file row 479 - y, so y 0 is the file's last
            // row.
            const png_byte *p = &pixels[(size_t(479 - y) * 640 + x) * 3];
            // Pack the bytes as 0xRRGGBB so they compare directly with the canvas colour.
            differ += (GvColor(p[0]) << 16 | GvColor(p[1]) << 8 | p[2]) != c.at(x, y);
        }
    EXPECT_EQ(differ, 0u);
}

}  // namespace
