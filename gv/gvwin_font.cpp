// GDI fonts: from the canvas's face, style and size, from font descriptions (or the
// system's font dialog), and the text angle that rotates them.
#include "gv/gvwin.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Every font dialog goes through this pointer, so gv_gdi_choose_font_set can replace the dialog
// that gv_gdi_font_dialog opens.
static GvGdiChooseFont gv_gdi_choose_font = ChooseFontA;

// Returns the function in use before the call, so a caller can put it back afterwards; passing
// null restores ChooseFontA.
GvGdiChooseFont gv_gdi_choose_font_set(GvGdiChooseFont choose) {
    GvGdiChooseFont previous = gv_gdi_choose_font;
    gv_gdi_choose_font = choose ? choose : ChooseFontA;
    return previous;
}

// Pixel height of a size: points at 2.84 per millimetre, or already pixels when negative.
static int gv_gdi_font_height(int size) {
    // A negative size is returned unchanged. For any other size, the millimetres (size / 2.84,
    // e.g. 12 gives about 4.23) are converted by gv_mm_to_px and returned negated, which
    // CreateFontA reads as a character height in pixels.
    if (size < 0) return size;
    int px = 0;
    gv_mm_to_px(size / 2.84, 0, &px, nullptr);
    return -px;
}

// Puts the new font in place of the current one and reads its metrics; a font that could
// not be made leaves the current one.
static void gv_gdi_font_select(HFONT font) {
    GvGdiData *d = gv_gdi_active_get();
    if (!font) return;
    // The DC's own font is put back first so the driver's font is out of the DC before it is
    // deleted; the SelectObject below then returns the DC's own font again, so old_font keeps
    // holding it.
    if (d->old_font) SelectObject(d->dc, d->old_font);
    d->old_font = nullptr;
    if (d->font) DeleteObject(d->font);
    d->font = font;
    d->old_font = SelectObject(d->dc, font);
    TEXTMETRICA tm;
    // Metrics change only when GetTextMetricsA succeeds; otherwise the previous font's values
    // stay. The line height includes the external leading.
    if (GetTextMetricsA(d->dc, &tm)) {
        d->max_char_width = tm.tmMaxCharWidth;
        d->line_height = tm.tmHeight + tm.tmExternalLeading;
        d->ascent = tm.tmAscent;
        d->descent = tm.tmDescent;
    }
}

void gv_gdi_font(int *face, int *style, int *size) {
    GvGdiData *d = gv_gdi_active_get();
    static const struct {
        const char *name;
        int family;
    } faces[] = {{"System", FF_DONTCARE},
                 {"Courier New", FF_MODERN},
                 {"Times New Roman", FF_ROMAN},
                 {"Arial", FF_SWISS}};
    // A non-negative size is rewritten in place as its negative pixel height, so the canvas keeps
    // pixels from then on and a later call passes the size through unchanged.
    int height = gv_gdi_font_height(*size);
    if (*size >= 0) *size = height;
    // Faces 1 to 3 pick from the table; every other value falls back to System at index 0.
    int f = *face >= 1 && *face <= 3 ? *face : 0;
    int weight = *style == GV_STYLE_BOLD || *style == GV_STYLE_BOLD_ITALIC ? FW_BOLD : FW_NORMAL;
    int italic = *style == GV_STYLE_ITALIC || *style == GV_STYLE_BOLD_ITALIC;
    // Escapement and orientation both take d->escapement, in tenths of a degree. A null font from
    // CreateFontA leaves the current font and metrics in place.
    gv_gdi_font_select(CreateFontA(height, 0, d->escapement, d->escapement, weight, italic, 0, 0,
                                   DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                                   DEFAULT_QUALITY, faces[f].family, faces[f].name));
}

double gv_gdi_text_angle(double angle) {
    GvGdiData *d = gv_gdi_active_get();
    if (angle == d->escapement) return angle;
    // The angle is kept in tenths of a degree, truncated: 45.67 becomes 456. The font is then
    // rebuilt so the rotation takes effect, and gv_gdi_font may rewrite c->font_size as pixels.
    d->escapement = (int)trunc(angle * 10);
    GvCanvasRec *c = d->canvas;
    gv_gdi_font(&c->font_face, &c->font_style, &c->font_size);
    return angle;
}

int gv_gdi_text_align(int align) {
    GvGdiData *d = gv_gdi_active_get();
    static const UINT table[12] = {
        TA_CENTER | TA_TOP,      TA_CENTER | TA_BOTTOM,   TA_RIGHT | TA_BASELINE,
        TA_LEFT | TA_BASELINE,   TA_RIGHT | TA_TOP,       TA_LEFT | TA_TOP,
        TA_RIGHT | TA_BOTTOM,    TA_LEFT | TA_BOTTOM,     TA_CENTER | TA_BASELINE,
        TA_LEFT | TA_BASELINE,   TA_CENTER | TA_BASELINE, TA_RIGHT | TA_BASELINE};
    // Codes 0 to 11 index the table and any other code gives left-top alignment; the code is
    // returned as passed, even when out of range.
    SetTextAlign(d->dc, align >= 0 && align <= 11 ? table[align] : TA_LEFT | TA_TOP);
    return align;
}

// The font dialog's choice as a font record, and the description rewritten in its form.
static bool gv_gdi_font_dialog(char *text, GvGdiFontSpec *font_spec, HFONT *font) {
    LOGFONTA lf = {};
    CHOOSEFONTA cf = {};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = GetForegroundWindow();
    cf.lpLogFont = &lf;
    // CF_SCREENFONTS lists screen fonts; CF_EFFECTS adds the underline and strikeout choices that
    // are copied below.
    cf.Flags = CF_EFFECTS | CF_SCREENFONTS;
    // A cancelled or failed dialog returns false, leaving the text and the current font unchanged.
    if (!gv_gdi_choose_font(&cf)) return false;
    // The face name is forced to end inside LF_FACESIZE, which keeps the memcpy and the %s below
    // bounded.
    lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    *font = CreateFontIndirectA(&lf);
    if (!*font) return false;
    font_spec->weight = lf.lfWeight;
    font_spec->italic = lf.lfItalic;
    font_spec->underline = lf.lfUnderline;
    font_spec->strikeout = lf.lfStrikeOut;
    // lfHeight is stored as it is; a negative value later passes through gv_gdi_font_height as
    // pixels.
    font_spec->size = lf.lfHeight;
    memcpy(font_spec->face, lf.lfFaceName, LF_FACESIZE);
    // Any weight other than FW_NORMAL adds 1 and italic adds 2, so bold italic gives 3. This is
    // the same code gv_gdi_font_desc_scan reads back from the rewritten text.
    int style = (lf.lfWeight != FW_NORMAL) + (lf.lfItalic ? 2 : 0);
    // The canvas's description buffer holds 512 characters.
    snprintf(text, 512, "%s, %d %d%s%s", font_spec->face, font_spec->size, style,
             font_spec->underline ? " -u" : "", font_spec->strikeout ? " -k" : "");
    return true;
}

void gv_gdi_font_desc(char *text) {
    GvGdiData *d = gv_gdi_active_get();
    GvGdiFontSpec font_spec;
    gv_gdi_font_spec_default(&font_spec);
    HFONT font = nullptr;
    // A text starting with "-d" opens the dialog and is overwritten with the chosen font in the
    // scan form. A text with a colon is read by the colon form; any other text is read by the scan
    // form.
    if (strncmp(text, "-d", 2) == 0) {
        if (!gv_gdi_font_dialog(text, &font_spec, &font)) return;
    } else {
        if (strchr(text, ':')) gv_gdi_font_desc_parse(text, &font_spec);
        else gv_gdi_font_desc_scan(text, &font_spec);
        // The pitch and family are always FF_MODERN, and the escapement follows the current text
        // angle. If the font cannot be made, the current font and the canvas fields stay as they
        // were.
        font = CreateFontA(gv_gdi_font_height(font_spec.size), 0, d->escapement, d->escapement,
                           font_spec.weight, font_spec.italic, font_spec.underline, font_spec.strikeout,
                           DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           FF_MODERN, font_spec.face);
        if (!font) return;
    }
    gv_gdi_font_select(font);
    GvCanvasRec *c = d->canvas;
    // The canvas takes the style, size and face number of the description, so a later gv_gdi_font
    // rebuilds a matching font. A face with no known name keeps the canvas's face number.
    c->font_style = gv_gdi_font_spec_style(&font_spec);
    c->font_size = font_spec.size;
    c->font_face = gv_gdi_face_search(font_spec.face, c->font_face);
}

void gv_gdi_font_metrics(int *max_width, int *height, int *ascent, int *descent) {
    GvGdiData *d = gv_gdi_active_get();
    // These values are cached by gv_gdi_font_select; a null out-pointer is skipped.
    if (max_width) *max_width = d->max_char_width;
    if (height) *height = d->line_height;
    if (ascent) *ascent = d->ascent;
    if (descent) *descent = d->descent;
}

void gv_gdi_text_extent(const char *text, int *width, int *height) {
    GvGdiData *d = gv_gdi_active_get();
    SIZE size = {0, 0};
    // The text is measured with the font selected in the DC; if the call fails, both results stay
    // 0.
    GetTextExtentPointA(d->dc, text, (int)strlen(text), &size);
    if (width) *width = size.cx;
    if (height) *height = size.cy;
}
