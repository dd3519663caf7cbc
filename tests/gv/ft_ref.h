// FreeType's own answers for the TrueType text tests: faces opened at a size and resolution,
// hinted advances, horizontal-header metrics and 1-bit renderings of strings.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_OUTLINE_H

#include <cstdlib>
#include <string>
#include <vector>

struct FtRef {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;

    FtRef(const std::string &path, int points, int dpi) {
        if (FT_Init_FreeType(&lib) || FT_New_Face(lib, path.c_str(), 0, &face)) return;
        FT_Set_Char_Size(face, 0, points * 64, FT_UInt(dpi), FT_UInt(dpi));
    }
    ~FtRef() {
        if (lib) FT_Done_FreeType(lib);
    }
    FtRef(const FtRef &) = delete;
    FtRef &operator=(const FtRef &) = delete;

    FT_UInt index(int code) const { return FT_Get_Char_Index(face, FT_ULong(code)); }
    // Hinted advance in whole pixels, or -1 when the glyph does not load.
    int advance_of_index(FT_UInt gi) const {
        if (FT_Load_Glyph(face, gi, FT_LOAD_DEFAULT)) return -1;
        return int(face->glyph->advance.x >> 6);
    }
    int advance(int code) const { return advance_of_index(index(code)); }
    // The horizontal header's line height, ascent and descent in pixels, as the cache derives them.
    void header(int *line, int *ascent, int *descent) const {
        auto *h = static_cast<TT_HoriHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
        long upem = face->units_per_EM, yp = face->size->metrics.y_ppem;
        *line = int((h->Ascender - h->Descender + h->Line_Gap) * yp / upem);
        *ascent = int(double(h->Ascender) * yp / upem + 0.5);
        *descent = int(double(h->Descender) * yp / upem + 0.5);
    }
    // The ink of text rendered 1-bit by FreeType with its baseline at row y from pen x, on a
    // mask w x h (row 0 at the bottom), cut to the mask.
    std::vector<unsigned char> ink(const std::string &text, int x, int y, int w, int h) const {
        std::vector<unsigned char> m(size_t(w) * h);
        int pen = x;
        for (unsigned char c : text) {
            if (FT_Load_Glyph(face, index(c), FT_LOAD_DEFAULT)) continue;
            FT_GlyphSlot s = face->glyph;
            int adv = int(s->advance.x >> 6);
            if (!FT_Render_Glyph(s, FT_RENDER_MODE_MONO)) {
                const FT_Bitmap &bm = s->bitmap;
                for (unsigned row = 0; row < bm.rows; ++row)
                    for (unsigned col = 0; col < bm.width; ++col) {
                        const unsigned char *line = bm.buffer + long(row) * bm.pitch;
                        if (!(line[col >> 3] & (0x80 >> (col & 7)))) continue;
                        int px = pen + s->bitmap_left + int(col), py = y + s->bitmap_top - 1 - int(row);
                        if (px >= 0 && px < w && py >= 0 && py < h) m[size_t(py) * w + px] = 1;
                    }
            }
            pen += adv;
        }
        return m;
    }
};

inline std::string gv_test_fonts() {
    const char *d = std::getenv("GV_TEST_FONTS");
    return d ? d : ".";
}
