// GDI fonts and text: faces and sizes, descriptions, the font dialog, extents, alignment,
// rotation and xor text.
#include "tests/gv/win/gv_win_fixture.h"

#include <cmath>
#include <string>

static const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);

// gv_test_ink counts every pixel that is not white as ink, so the ink-measuring tests below depend
// on a cleared canvas being white.
class GvWinText : public GvWinTest {
  protected:
    // Each text test draws on a fresh 160×100 off-screen canvas; the ASSERT stops the test before
    // any drawing call if that canvas cannot be made.
    void SetUp() override {
        GvWinTest::SetUp();
        ASSERT_NE(offscreen(160, 100), nullptr);
    }
    // Read through the "HDC" extended attribute on each call rather than cached, so checks compare
    // against what GDI itself holds for the active canvas.
    HDC dc() { return static_cast<HDC>(gv_attrext_get("HDC")); }
    // Returns the LOGFONT of the font currently selected into the DC; lf is zeroed first, so a
    // failed GetObjectA leaves an empty face name and zero height rather than stack garbage.
    LOGFONTA logfont() {
        LOGFONTA lf = {};
        GetObjectA(GetCurrentObject(dc(), OBJ_FONT), sizeof lf, &lf);
        return lf;
    }
};

TEST_F(GvWinText, PointSizesBecomePixelHeightsOfTheFaceTable) {
    int face, style, size;
    gv_font_get(&face, &style, &size);
    EXPECT_EQ(face, GV_FACE_SYSTEM);
    // Negative sizes are pixel heights throughout these tests; before any font is set the canvas
    // already reports its size in that form.
    EXPECT_LT(size, 0);  // the replay's 12 points in pixels
    // xres is pixels per millimetre: 96 dpi gives 96 / 25.4 ≈ 3.78, the case checked at the end of
    // this test.
    double xres = gv_canvas_active_rec()->xres;
    struct Case {
        int face, style, size;
        const char *name;
        int weight, italic;
    } cases[] = {{GV_FACE_HELVETICA, GV_STYLE_PLAIN, 12, "Arial", FW_NORMAL, 0},
                 {GV_FACE_COURIER, GV_STYLE_BOLD, 10, "Courier New", FW_BOLD, 0},
                 {GV_FACE_TIMES, GV_STYLE_BOLD_ITALIC, 20, "Times New Roman", FW_BOLD, 1},
                 {GV_FACE_TIMES, GV_STYLE_ITALIC, -30, "Times New Roman", FW_NORMAL, 1}};
    for (const Case &c : cases) {
        gv_font_set(c.face, c.style, c.size);
        LOGFONTA lf = logfont();
        // A positive size is points: dividing by 2.84 gives millimetres, times xres gives pixels,
        // truncated and negated for a GDI character height; for example, 12 pt at 96 dpi is 12 /
        // 2.84 × 3.78 ≈ 15.97, which becomes -15. Negative sizes pass through unchanged.
        int height = c.size < 0 ? c.size : -(int)trunc(c.size / 2.84 * xres);
        EXPECT_EQ(lf.lfHeight, height) << c.name;
        EXPECT_STREQ(lf.lfFaceName, c.name);
        EXPECT_EQ(lf.lfWeight, c.weight) << c.name;
        EXPECT_EQ(lf.lfItalic, c.italic) << c.name;
        gv_font_get(&face, &style, &size);
        // After a positive size, gv_font_get reports the pixel height it made, not the points that
        // were set.
        EXPECT_EQ(size, height);
        EXPECT_EQ(face, c.face);
    }
    // The exact -15 only holds at 96 dpi, so other resolutions skip it.
    if (fabs(xres - 96 / 25.4) < 1e-9) {
        gv_font_set(GV_FACE_HELVETICA, GV_STYLE_PLAIN, 12);
        EXPECT_EQ(logfont().lfHeight, -15);
    }
}

// Two description forms are accepted: "face:STYLE,STYLE:size", and "face, size style -u -k", where
// the style is a number and -u and -k add underline and strikeout. An empty size gives 9, and
// UNDERLINE is not a style bit, so style stays 0.
TEST_F(GvWinText, DescriptionsSetTheFontAndTheCanvasFields) {
    struct Case {
        const char *desc, *face_name;
        int face, style, size, underline, strikeout;
    } cases[] = {
        {"Times New Roman:BOLD,ITALIC:14", "Times New Roman", GV_FACE_TIMES, 3, 14, 0, 0},
        {"Courier New::10", "Courier New", GV_FACE_COURIER, 0, 10, 0, 0},
        {"Courier New:UNDERLINE:", "Courier New", GV_FACE_COURIER, 0, 9, 1, 0},
        {"Arial, 10 1 -u -k", "Arial", GV_FACE_HELVETICA, 1, 10, 1, 1},
        {"Arial:ITALIC:-25", "Arial", GV_FACE_HELVETICA, 2, -25, 0, 0},
    };
    for (const Case &c : cases) {
        gv_font_desc_set(c.desc);
        int face, style, size;
        gv_font_get(&face, &style, &size);
        EXPECT_EQ(face, c.face) << c.desc;
        EXPECT_EQ(style, c.style) << c.desc;
        EXPECT_EQ(size, c.size) << c.desc;
        LOGFONTA lf = logfont();
        EXPECT_STREQ(lf.lfFaceName, c.face_name);
        EXPECT_EQ(lf.lfUnderline, c.underline) << c.desc;
        EXPECT_EQ(lf.lfStrikeOut, c.strikeout) << c.desc;
    }
    // The angle 0 again keeps the described font; another angle makes it from the fields.
    gv_font_desc_set("Courier New:UNDERLINE:");
    // Angle 0 keeps the font built from the description, underline included; a nonzero angle
    // rebuilds the font from face, style and size, which carry no underline. Escapement and
    // orientation are in tenths of a degree, so 45 becomes 450.
    gv_text_angle_set(0.0);
    EXPECT_EQ(logfont().lfUnderline, 1);
    gv_text_angle_set(45.0);
    EXPECT_EQ(logfont().lfUnderline, 0);
    EXPECT_EQ(logfont().lfEscapement, 450);
    EXPECT_EQ(logfont().lfOrientation, 450);
    // An over-long description and face name are cut, not overrun.
    std::string huge(2000, 'Q');
    // With 2000-character face parts, the face name must end up at LF_FACESIZE - 1 characters plus
    // its terminator.
    gv_font_desc_set((huge + ":BOLD:" + huge).c_str());
    EXPECT_EQ(strlen(logfont().lfFaceName), (size_t)LF_FACESIZE - 1);
}

// Installed in place of the real dialog through gv_gdi_choose_font_set; it checks that gv asks for
// effects and screen fonts, then returns FALSE as a cancelled dialog does.
static BOOL WINAPI gv_test_dialog_cancel(CHOOSEFONTA *cf) {
    EXPECT_EQ(cf->Flags & (CF_EFFECTS | CF_SCREENFONTS), (DWORD)(CF_EFFECTS | CF_SCREENFONTS));
    return FALSE;
}
// Acts as a user's choice by writing straight into the LOGFONT that gv hands to the dialog.
static BOOL WINAPI gv_test_dialog_choose(CHOOSEFONTA *cf) {
    LOGFONTA *lf = cf->lpLogFont;
    lf->lfHeight = -21;
    lf->lfWeight = FW_BOLD;
    lf->lfItalic = 1;
    lf->lfStrikeOut = 1;
    // A face name that fills the buffer without a terminator.
    memset(lf->lfFaceName, 'A', LF_FACESIZE);
    memcpy(lf->lfFaceName, "Times", 5);
    return TRUE;
}

// The description "-d" opens the font dialog. On cancel, the font handle, face and size stay as
// they were. On a choice, the description is rewritten in the "face, size style flags" form.
TEST_F(GvWinText, FontDialogChoiceRewritesTheDescriptionAndCancelKeepsIt) {
    gv_font_desc_set("Arial:BOLD:11");
    HFONT kept = gv_gdi_active_get()->font;
    GvGdiChooseFont previous = gv_gdi_choose_font_set(gv_test_dialog_cancel);
    gv_font_desc_set("-d");
    EXPECT_EQ(gv_gdi_active_get()->font, kept);
    int face, style, size;
    gv_font_get(&face, &style, &size);
    EXPECT_EQ(face, GV_FACE_HELVETICA);
    EXPECT_EQ(size, 11);
    gv_gdi_choose_font_set(gv_test_dialog_choose);
    gv_font_desc_set("-d");
    // Used here only to read back the current description.
    const char *desc = gv_font_desc_set(nullptr);
    // "Times" plus 26 'A's is 31 characters: the unterminated name cut at LF_FACESIZE - 1.
    std::string face_text = "Times" + std::string(LF_FACESIZE - 1 - 5, 'A');
    // -21 is the chosen pixel height, 3 is bold plus italic, and -k comes from lfStrikeOut.
    EXPECT_STREQ(desc, (face_text + ", -21 3 -k").c_str());
    gv_font_get(&face, &style, &size);
    EXPECT_EQ(face, GV_FACE_TIMES);
    EXPECT_EQ(style, 3);
    EXPECT_EQ(size, -21);
    EXPECT_EQ(logfont().lfHeight, -21);
    // Restoring the earlier hook keeps the replacement out of later tests.
    gv_gdi_choose_font_set(previous);
}

TEST_F(GvWinText, ExtentsAndMetricsAreGdiOwn) {
    gv_font_desc_set("Arial:BOLD:14");
    for (const char *text : {"", "W", "Hello, world", "iiii"}) {
        // Starting at -1 reveals an output that gv never writes, including for the empty string,
        // whose GDI extent has zero width.
        int w = -1, h = -1;
        gv_text_extent_get(text, &w, &h);
        SIZE size;
        GetTextExtentPointA(dc(), text, (int)strlen(text), &size);
        EXPECT_EQ(w, size.cx) << text;
        EXPECT_EQ(h, size.cy) << text;
    }
    TEXTMETRICA tm;
    GetTextMetricsA(dc(), &tm);
    int max_width, height, ascent, descent;
    gv_font_metrics_get(&max_width, &height, &ascent, &descent);
    EXPECT_EQ(max_width, tm.tmMaxCharWidth);
    // gv's line height adds the external leading to GDI's tmHeight.
    EXPECT_EQ(height, tm.tmHeight + tm.tmExternalLeading);
    EXPECT_EQ(ascent, tm.tmAscent);
    EXPECT_EQ(descent, tm.tmDescent);
}

// Bounding box of the pixels that are not white, in device coordinates.
static RECT gv_test_ink(const GvPixels &px) {
    // The rectangle starts inverted, so the first ink pixel sets all four edges; with no ink it
    // stays inverted (left > right). Edges are inclusive pixel indices.
    RECT r = {px.width, px.height, -1, -1};
    for (int y = 0; y < px.height; y++)
        for (int x = 0; x < px.width; x++)
            if (px.at(x, y) != white) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x);
                r.bottom = std::max<LONG>(r.bottom, y);
            }
    return r;
}

TEST_F(GvWinText, AlignmentsPlaceTheTextBox) {
    gv_font_desc_set("Arial::20");
    int w, h;
    gv_text_extent_get("HH", &w, &h);
    int descent;
    gv_font_metrics_get(nullptr, nullptr, nullptr, &descent);
    struct Case {
        int align;
        int left_of, top_of;  // expected ink position relative to the point: -1 before, 1 after
    } cases[] = {{GV_ALIGN_BASE_LEFT, 1, -1}, {GV_ALIGN_NORTH_WEST, 1, 1}, {GV_ALIGN_SOUTH_EAST, -1, -1}};
    for (const Case &c : cases) {
        gv_canvas_clear();
        gv_text_align_set(c.align);
        gv_text_draw(80, 50, "HH");
        RECT ink = gv_test_ink(gv_test_canvas_pixels());
        // The point is in canvas coordinates with y upward; on the 100-row canvas, y = 50 is
        // device row 100 - 50 - 1 = 49.
        int px = 80, py = 100 - 50 - 1;
        if (c.left_of > 0) EXPECT_GE(ink.left, px) << c.align;
        else EXPECT_LE(ink.right, px) << c.align;
        if (c.top_of > 0) EXPECT_GE(ink.top, py) << c.align;
        else EXPECT_LE(ink.bottom, py + 1) << c.align;
    }
    // The centre alignment is shifted down by half the height less the descent.
    gv_text_align_set(GV_ALIGN_BASE_CENTER);
    gv_canvas_clear();
    gv_text_draw(80, 50, "HH");
    RECT base = gv_test_ink(gv_test_canvas_pixels());
    gv_text_align_set(GV_ALIGN_CENTER);
    gv_canvas_clear();
    gv_text_draw(80, 50, "HH");
    RECT centre = gv_test_ink(gv_test_canvas_pixels());
    // Only the vertical offset differs between base-centre and centre, and it must equal half the
    // text height less the descent.
    EXPECT_EQ(centre.top - base.top, h / 2 - descent);
    EXPECT_EQ(centre.left, base.left);
}

TEST_F(GvWinText, RotatedTextTurnsItsInk) {
    gv_font_set(GV_FACE_HELVETICA, GV_STYLE_PLAIN, 12);  // the face the angle keeps
    gv_text_align_set(GV_ALIGN_BASE_LEFT);
    gv_text_draw(20, 40, "Rotated");
    RECT flat = gv_test_ink(gv_test_canvas_pixels());
    gv_canvas_clear();
    gv_text_angle_set(90);
    // Drawing starts near the bottom edge, so text turned 90° runs up the canvas and stays within
    // its 100 rows.
    gv_text_draw(80, 5, "Rotated");
    RECT up = gv_test_ink(gv_test_canvas_pixels());
    EXPECT_GT(flat.right - flat.left, 2 * (flat.bottom - flat.top));
    EXPECT_GT(up.bottom - up.top, 2 * (up.right - up.left));
    // Turning the text swaps the ink box's width and height; a 3-pixel tolerance allows for
    // rasterising the turned glyphs.
    EXPECT_NEAR(up.bottom - up.top, flat.right - flat.left, 3);
}

// Xor text through a bitmap: with a transparent background the canvas changes by exactly
// the text's ink (what the same text leaves on black), twice restores, at an angle too.
TEST_F(GvWinText, XorTextChangesOnlyTheTextPixels) {
    gv_font_desc_set("Arial:BOLD:16");
    // Clears the canvas, fills its lower half (device rows 50..99) with fill, and then leaves
    // white foreground with XOR active for the next draw.
    auto background = [](GvColor fill) {
        gv_combine_mode_set(GV_COMBINE_REPLACE);
        gv_canvas_clear();
        gv_fg_color_set(fill);
        gv_box_fill(0, 159, 0, 49);
        gv_fg_color_set(gv_color_encode(255, 255, 255));
        gv_combine_mode_set(GV_COMBINE_XOR);
    };
    for (double angle : {0.0, 30.0}) {
        gv_text_angle_set(angle);
        for (int align : {GV_ALIGN_BASE_LEFT, GV_ALIGN_CENTER, GV_ALIGN_NORTH_EAST}) {
            gv_text_align_set(align);
            background(gv_color_encode(0, 0, 0));
            // XORing white over the cleared upper half makes it black, so the whole canvas is
            // black and the text leaves exactly its own ink pattern.
            gv_box_fill(0, 159, 50, 99);
            gv_text_draw(80, 45, "Xor me");
            GvPixels ink = gv_test_canvas_pixels();
            background(gv_color_encode(30, 200, 90));
            GvPixels before = gv_test_canvas_pixels();
            gv_text_draw(80, 45, "Xor me");
            GvPixels once = gv_test_canvas_pixels();
            int changed = 0;
            // Every byte must equal the background XOR ink, so no pixel outside the text may
            // change.
            for (size_t i = 0; i < once.rgb.size(); i++) {
                changed += once.rgb[i] != before.rgb[i];
                ASSERT_EQ(once.rgb[i], before.rgb[i] ^ ink.rgb[i]) << angle << " " << align << " " << i;
            }
            // The bounds catch text that drew nothing or flooded the canvas.
            EXPECT_GT(changed, 60) << angle << " " << align;
            EXPECT_LT(changed, 2000) << angle << " " << align;
            // A second XOR draw of the same text must restore the canvas byte for byte.
            gv_text_draw(80, 45, "Xor me");
            EXPECT_EQ(gv_test_canvas_pixels().rgb, before.rgb) << angle << " " << align;
        }
    }
    // Switched off, xor text goes straight to TextOutA.
    gv_attrext_set("SIMXORTEXT", (void *)"0");
    EXPECT_STREQ((const char *)gv_attrext_get("SIMXORTEXT"), "0");
    GvPixels before = gv_test_canvas_pixels();
    gv_text_draw(80, 45, "Xor me");
    EXPECT_NE(gv_test_canvas_pixels().rgb, before.rgb);
}
