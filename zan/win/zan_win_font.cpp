/*
 * Turns font settings into Windows fonts. Toolkit names such as "TIMES_BOLD_12" map, through a
 * table built on first use, to native texts of the form "face:STYLES:size". These texts are parsed
 * and made into HFONTs, kept in a process-wide cache keyed by face, size and four style flags.
 * FONT and WINFONT are kept equal, both holding the native text. Both setters end in
 * zan_win_winfont_set, which creates or reuses the font, gives it to the window and lays out the
 * dialog again; cached fonts live until zan_win_fonts_free.
 */
#include "zan/win/zan_win_font.h"

#include "zan/win/zan_win_color.h"
#include "zan/win/zan_win_layout.h"
#include "zan/win/zan_win_util.h"
#include "zan/zan_attr.h"
#include "zan/zan_element.h"
#include "zan/zan_globals.h"

#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

struct ZanFontTableRow {
    char name[50];
    char native[70];
};

enum { ZAN_WIN_FONT_ROWS = 36 };

// HELVETICA, COURIER and TIMES at 8, 10, 12 and 14 points, each NORMAL, ITALIC and BOLD.
static const ZanFontTableRow *zan_win_font_table() {
    static ZanFontTableRow rows[ZAN_WIN_FONT_ROWS];
    // An empty first name marks a table not yet built; it is filled on the first call and reused
    // by every later one.
    if (rows[0].name[0]) return rows;
    static const char *const faces[][2] = {
        {"HELVETICA", "Helvetica"}, {"COURIER", "Courier"}, {"TIMES", "Times New Roman"}};
    static const char *const styles[][2] = {{"NORMAL", ""}, {"ITALIC", "ITALIC"}, {"BOLD", "BOLD"}};
    static const int sizes[] = {8, 10, 12, 14};
    ZanFontTableRow *row = rows;
    // The loops run face, then size, then style, giving 3 × 4 × 3 = 36 rows. NORMAL has an empty
    // native style, so "HELVETICA_NORMAL_8" maps to "Helvetica::8" and "TIMES_BOLD_12" to "Times
    // New Roman:BOLD:12".
    for (const auto &face : faces)
        for (int size : sizes)
            for (const auto &style : styles) {
                snprintf(row->name, sizeof row->name, "%s_%s_%d", face[0], style[0], size);
                snprintf(row->native, sizeof row->native, "%s:%s:%d", face[1], style[1], size);
                row++;
            }
    return rows;
}

const char *zan_win_font_map(const char *name) {
    if (!name) return nullptr;
    const ZanFontTableRow *rows = zan_win_font_table();
    // An exact, case-sensitive match against each of the 36 names.
    for (int i = 0; i < ZAN_WIN_FONT_ROWS; i++)
        if (strcmp(rows[i].name, name) == 0) return rows[i].native;
    return nullptr;
}

void zan_win_font_attrs_sync(ZanElement *element, const char *text) {
    if (!text) return;
    // A text that is not a toolkit name is stored unchanged, so a native text passes straight
    // through.
    const char *native = zan_win_font_map(text);
    std::string kept = native ? native : text; // text may be the stored value being replaced
    zan_env_store(element, "FONT", kept.c_str());
    zan_env_store(element, "WINFONT", kept.c_str());
}

struct ZanFontCacheEntry {
    char face[36];
    int size, bold, italic, underline, strikeout;
    HFONT font;
};

// Each entry owns its HFONT until zan_win_fonts_free deletes it; a matched entry's font is handed
// to any number of windows.
static std::vector<ZanFontCacheEntry> zan_win_fonts;

void zan_win_font_apply(ZanElement *element, HFONT font) {
    zan_attr_set(element, "HFONT", zan_pointer_value(font));
    // The HFONT attribute is set even when the element has no window; TRUE asks the window to
    // redraw with the new font.
    if (HWND window = zan_win_window(element)) SendMessageA(window, WM_SETFONT, (WPARAM)font, TRUE);
}

void zan_win_font_create(ZanElement *element, const char *face, int size, int bold, int italic,
                         int underline, int strikeout) {
    // Reuse needs all six fields to match, and the face comparison is case-sensitive.
    for (const ZanFontCacheEntry &entry : zan_win_fonts)
        if (strcmp(entry.face, face) == 0 && entry.size == size && entry.bold == bold &&
            entry.italic == italic && entry.underline == underline &&
            entry.strikeout == strikeout) {
            zan_win_font_apply(element, entry.font);
            return;
        }
    HWND window = zan_win_window(element);
    HDC dc = GetDC(window);
    if (!dc) return;
    // A negative height asks for the character height in logical pixels: at 96 dots per inch, a
    // 12-point font gives -MulDiv(12, 96, 72) = -16. A size of 0 gives 0, and no font is made.
    int height = -MulDiv(size, GetDeviceCaps(dc, LOGPIXELSY), 72);
    ReleaseDC(window, dc);
    if (height == 0) return;
    HFONT font = CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, underline,
                             strikeout, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
    if (!font) return;
    ZanFontCacheEntry entry = {};
    // Faces longer than 35 characters would be cut here, but the parser already rejects faces over
    // 33.
    snprintf(entry.face, sizeof entry.face, "%s", face);
    entry.size = size;
    entry.bold = bold;
    entry.italic = italic;
    entry.underline = underline;
    entry.strikeout = strikeout;
    entry.font = font;
    zan_win_fonts.push_back(entry);
    zan_win_font_apply(element, font);
}

static bool zan_win_font_target(ZanElement *element) {
    const char *type = element->type_name;
    return element->native_handle &&
           (type == zan_type_button || type == zan_type_canvas || type == zan_type_dialog ||
            type == zan_type_label || type == zan_type_list || type == zan_type_text ||
            type == zan_type_toggle || type == zan_type_multiline || type == zan_type_frame);
}

enum { ZAN_WIN_FACE_MAX = 33, ZAN_WIN_FONT_REST_MAX = 35 };

// Parses "face:STYLE,STYLE:size"; false for a text that is not of that form.
static bool zan_win_font_parse(const char *text, std::string *face, int *size, int flags[4]) {
    const char *colon = strchr(text, ':');
    if (!colon || colon - text > ZAN_WIN_FACE_MAX) return false;
    *face = std::string(text, colon - text);
    const char *rest = colon + 1;
    if (strlen(rest) > ZAN_WIN_FONT_REST_MAX) return false;
    static const char *const words[] = {"BOLD", "ITALIC", "UNDERLINE", "STRIKEOUT"};
    bool list_ended = false;
    // Walks the comma-separated style words up to the second colon, ignoring unknown words.
    // "Courier:BOLD,ITALIC:10" gives face "Courier", bold and italic, size 10; "Helvetica::8" ends
    // the list on an empty word and gives size 8.
    while (*rest && !list_ended) {
        size_t length = strcspn(rest, ":,");
        std::string word(rest, length);
        for (int i = 0; i < 4; i++)
            if (word == words[i]) flags[i] = 1;
        if (!rest[length]) break;
        list_ended = rest[length] == ':';
        rest += length + 1;
    }
    // A text without a second colon, such as "Arial:BOLD", is rejected.
    if (!list_ended) return false;
    if (!*rest) {
        *size = 9;
        return true;
    }
    return sscanf(rest, "%d", size) == 1;
}

void zan_win_winfont_set(ZanElement *element, const char *name, const char *value) {
    if (!element || !zan_win_font_target(element)) return;
    // The attributes are updated before parsing, so a text that fails to parse is still stored but
    // changes no font.
    zan_win_font_attrs_sync(element, value);
    if (!value) {
        zan_win_font_default(element);
        return;
    }
    std::string face;
    int size = 0, flags[4] = {};
    if (!zan_win_font_parse(value, &face, &size, flags)) return;
    zan_win_font_create(element, face.c_str(), size, flags[0], flags[1], flags[2], flags[3]);
    // Once the element is mapped, the new font may change sizes, so the whole dialog is laid out
    // again; during mapping this is skipped.
    if (!zan_env_get(element, "ZANWIN_IS_MAPPING"))
        zan_win_dialog_relayout(zan_element_dialog_get(element));
}

void zan_win_font_default(ZanElement *element) {
    const char *font = zan_global_get("WIN_DEFAULTFONT");
    if (!font) return; // without a default there is nothing to fall back to
    zan_win_font_attrs_sync(element, font);
    // The value passed is the WINFONT just stored, which zan_win_winfont_set syncs onto itself;
    // zan_win_font_attrs_sync copies its text first for this case.
    zan_win_winfont_set(element, "WINFONT", zan_env_get(element, "WINFONT"));
}

void zan_win_font_set(ZanElement *element, const char *name, const char *value) {
    if (!element) return;
    zan_win_font_attrs_sync(element, value);
    const char *type = element->type_name;
    // The attributes are stored even for elements without a window and for fills and boxes, which
    // never get a font.
    if (!element->native_handle || type == zan_type_fill || type == zan_type_hbox ||
        type == zan_type_vbox)
        return;
    if (!value) {
        zan_win_font_default(element);
        return;
    }
    zan_win_font_attrs_sync(element, value);
    zan_win_winfont_set(element, "WINFONT", zan_env_get(element, "WINFONT"));
}

void zan_win_font_init(ZanElement *element) {
    // Without a FONT value nothing happens here; zan_win_winfont_init applies the default.
    if (const char *font = zan_env_get(element, "FONT")) zan_win_font_set(element, "FONT", font);
}

void zan_win_winfont_init(ZanElement *element) {
    if (const char *font = zan_env_get(element, "WINFONT"))
        zan_win_winfont_set(element, "WINFONT", font);
    else
        zan_win_font_default(element);
}

void zan_win_fonts_free() {
    for (const ZanFontCacheEntry &entry : zan_win_fonts) DeleteObject(entry.font);
    zan_win_fonts.clear();
    // shrink_to_fit also gives back the vector's storage, so nothing of the cache is left after
    // close.
    zan_win_fonts.shrink_to_fit();
    zan_win_brushes_free();
}
