// Reading font description texts: "face:STYLE,WORDS:size" and "face, size style -u -k".
#include "gv/gvwin.h"

#include <cstdio>
#include <cstring>

void gv_gdi_font_spec_default(GvGdiFontSpec *font_spec) {
    // The defaults are an empty face, size 12, normal weight, and no italic, underline or
    // strikeout.
    memset(font_spec, 0, sizeof *font_spec);
    font_spec->size = 12;
    font_spec->weight = FW_NORMAL;
}

// Copies at most the first n characters of text, bounded by the face buffer.
static void gv_gdi_face_copy(char *face, const char *text, size_t n) {
    // The face is cut to LF_FACESIZE - 1 characters so the zero fits; a 40-character face keeps
    // 31.
    if (n > LF_FACESIZE - 1) n = LF_FACESIZE - 1;
    memcpy(face, text, n);
    face[n] = '\0';
}

static void gv_gdi_style_word(GvGdiFontSpec *font_spec, const char *word, size_t n) {
    // A word must match exactly in length and case, so "bold" or "BOLDER" does nothing; unknown
    // words are ignored.
    auto is = [&](const char *name) { return strlen(name) == n && strncmp(word, name, n) == 0; };
    if (is("BOLD")) font_spec->weight = FW_BOLD;
    else if (is("ITALIC")) font_spec->italic = 1;
    else if (is("UNDERLINE")) font_spec->underline = 1;
    else if (is("STRIKEOUT")) font_spec->strikeout = 1;
}

void gv_gdi_font_desc_parse(const char *text, GvGdiFontSpec *font_spec) {
    const char *colon = strchr(text, ':');
    if (!colon) return;
    // The face is everything before the first colon. For example, "Arial:BOLD,ITALIC:10" gives
    // Arial, bold, italic and size 10.
    gv_gdi_face_copy(font_spec->face, text, (size_t)(colon - text));
    const char *p = colon + 1;
    const char *size_part = "";
    if (*p == ':') {
        size_part = p + 1;
    } else {
        for (;;) {
            size_t n = strcspn(p, ",:");
            gv_gdi_style_word(font_spec, p, n);
            p += n;
            if (*p == ':') {
                size_part = p + 1;
                break;
            }
            if (*p == '\0') break;
            p++;  // a comma
        }
    }
    int size;
    // An empty size part gives 9: for "Arial::" or "Arial:BOLD" with no second colon. A size part
    // that does not start with a number leaves the earlier size.
    if (*size_part == '\0') font_spec->size = 9;
    else if (sscanf(size_part, "%d", &size) == 1) font_spec->size = size;
}

void gv_gdi_font_desc_scan(const char *text, GvGdiFontSpec *font_spec) {
    char a = 0, b = 0;
    int style = 0;
    // The face is read no further than the system keeps face names.
    sscanf(text, "%31[^,], %d %d -%c -%c", font_spec->face, &font_spec->size, &style, &a, &b);
    if (a == 'k' || b == 'k') font_spec->strikeout = 1;
    if (a == 'u' || b == 'u') font_spec->underline = 1;
    if (style == 1 || style == 3) font_spec->weight = FW_BOLD;
    if (style == 2 || style == 3) font_spec->italic = 1;
}

int gv_gdi_font_spec_style(const GvGdiFontSpec *font_spec) {
    // Gives the style code back from weight and italic (0 plain, 1 bold, 2 italic, 3 both); any
    // weight other than FW_NORMAL counts as bold.
    if (font_spec->weight == FW_NORMAL) return font_spec->italic ? 2 : 0;
    return font_spec->italic ? 3 : 1;
}

int gv_gdi_face_search(const char *face, int current) {
    static const struct {
        const char *name;
        int face;
    } order[] = {{"Times", 2}, {"Courier", 1}, {"Arial", 3}, {"Helv", 3}, {"System", 0}};
    // Every entry is tested and the last match wins, so "Helvetica" gives 3 and "Times New Roman"
    // gives 2. The match is a case-sensitive substring test; with no match, the current face is
    // returned.
    for (const auto &o : order)
        if (strstr(face, o.name)) current = o.face;
    return current;
}
