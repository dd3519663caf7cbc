// The text sample sheet: TrueType faces, styles and sizes, and stroke text at sizes, angles,
// alignments and several lines, on one RGB canvas written as gv_text_sheet.png (an artifact).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gv/vectortext.h"
#include "tests/gv/png_write.h"
#include "tests/gv/rgb_canvas.h"

namespace {

// Sixteen TrueType rows, each 18 pixels below the last from y 580 down to 310. Then a row of
// growing sizes at 270 and one opaque line at 225.
void ttf_rows() {
    const char *faces[] = {"System", "Courier", "Times", "Helvetica"};
    const char *styles[] = {"plain", "bold", "italic", "bold italic"};
    int y = 580;
    gv_fg_color_set(0x000000);
    for (int f = 0; f < 4; ++f)
        for (int s = 0; s < 4; ++s, y -= 18) {
            // The loop indices are passed directly as face and style numbers, all at 11 points.
            gv_font_set(f, s, 11);
            gv_text_draw(10, y, (std::string(faces[f]) + " " + styles[s] + ": The quick brown fox 0123").c_str());
        }
    int x = 10;
    // Each sample starts where the previous label plus two spaces ends; the height output is not
    // wanted, so it is null.
    for (int size : {8, 12, 18, 26, 36}) {
        gv_font_set(GV_FACE_TIMES, GV_STYLE_PLAIN, size);
        gv_text_draw(x, 270, ("Ag" + std::to_string(size)).c_str());
        int w = 0;
        gv_text_extent_get(("Ag" + std::to_string(size) + "  ").c_str(), &w, nullptr);
        x += w;
    }
    gv_bg_opacity_set(GV_BG_OPAQUE);
    gv_bg_color_set(0xFFE080);
    gv_fg_color_set(0x0000A0);
    // A negative size is in pixels. The opaque background fills the text box in pale yellow behind
    // the blue ink.
    gv_font_set(GV_FACE_HELVETICA, GV_STYLE_BOLD, -24);
    gv_text_draw(10, 225, "Opaque 24 px \xC4\xD6\xDC \xE9\xE8\xEA");
    gv_bg_opacity_set(GV_BG_TRANSPARENT);
}

void stroke_rows() {
    gv_fg_color_set(0xA00000);
    gv_vfont_select(nullptr);
    // Size 20 for the title, then 12 for the character rows below.
    gv_vchar_size_set(20);
    gv_vtext_line_draw(420, 560, "Simplex II strokes");
    gv_vchar_size_set(12);
    gv_vtext_line_draw(420, 530, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    gv_vtext_line_draw(420, 510, "abcdefghijklmnopqrstuvwxyz");
    gv_vtext_line_draw(420, 490, "0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
    gv_vtext_line_draw(420, 470, "\xC4\xD6\xDC\xE4\xF6\xFC \xE9\xE8\xEA\xEB \xE7\xC7 \xF1\xD1 \xE5\xC5 \xE3\xF5");
    gv_fg_color_set(0x006000);
    gv_vchar_size_set(16);
    for (int a = 0; a < 360; a += 45) {
        double r = a * M_PI / 180;
        // The direction is scaled by 1000 so integer truncation keeps the angle close. Eight rays
        // share the origin (600, 330); their leading spaces keep the words apart near the centre.
        gv_vtext_direction_set(0, 0, int(1000 * std::cos(r)), int(1000 * std::sin(r)));
        gv_vtext_line_draw(600, 330, "  angle");
    }
    // Horizontal again for the stroke text that follows.
    gv_vtext_direction_set(0, 0, 1, 0);
    gv_fg_color_set(0x000080);
    gv_text_align_set(GV_ALIGN_CENTER);
    gv_vchar_size_set(14);
    // Three lines split at the newlines and centred as a block on (600, 150).
    gv_vtext_draw(600, 150, "three lines\ncentred on\none point");
    gv_text_align_set(GV_ALIGN_BASE_LEFT);
    // Six coefficients; nullptr afterwards removes the transform, so it applies only to the
    // slanted line.
    const double slant[6] = {1, 0.4, 0, 0, 1, 0};
    gv_vtext_transform_set(slant);
    gv_vchar_size_set(24);
    gv_vtext_line_draw(30, 60, "Slanted by a transform");
    gv_vtext_transform_set(nullptr);
}

TEST(GvTextSheet, FacesStylesSizesAndStrokesWrittenAsPng) {
    RgbCanvas c(800, 600);
    ASSERT_NE(c.canvas, nullptr);
    ttf_rows();
    stroke_rows();
    // At least 12000 of the 480000 pixels must be inked.
    EXPECT_GT(c.inked(), 800 * 600 / 40);
    ASSERT_TRUE(png_write("gv_text_sheet.png", c));
}

}  // namespace
