// The text metrics estimator, with advance tables (percent of the em) for the two
// proportional faces.
#include <cstring>

#include "gv/gv_core.h"
#include "gv/gv_textest.h"

namespace {

// Holds the current estimated font. em is the point size converted to pixels along x. width
// returns the advance of one code and stays null until a known face is set.
struct Estimate {
    int face, style, size;
    double em; // pixels along x
    int max_width, height, ascent, descent;
    int (*width)(int code);
};
// The one shared estimate: gv_textest_font_set writes it, and every width and metrics query reads
// it.
Estimate est;

// The length of one typographic point (1/72 inch) in millimetres.
constexpr double MM_PER_POINT = 0.35277777777777775;

// Plain advances of the printable codes 32..126, in percent of the em.
const unsigned char helv_plain[95] = {
    30, 30, 35, 55, 55, 90, 65, 20, 35, 35, 40, 60, 30, 35, 30, 30,  // 32-47
    55, 55, 55, 55, 55, 55, 55, 55, 55, 55, 30, 30, 60, 60, 60, 55,  // 48-63
    100, 65, 65, 70, 70, 65, 60, 80, 70, 25, 50, 65, 55, 80, 70, 80, // 64-79
    65, 80, 70, 65, 60, 70, 65, 100, 65, 65, 60, 30, 30, 30, 45, 55, // 80-95
    35, 55, 55, 50, 55, 55, 30, 55, 55, 25, 20, 50, 20, 85, 55, 55,  // 96-111
    55, 55, 35, 50, 30, 55, 50, 75, 50, 50, 50, 35, 25, 35, 60};     // 112-126
const unsigned char times_plain[95] = {
    25, 35, 40, 50, 50, 85, 80, 20, 35, 35, 50, 55, 25, 35, 25, 30,  // 32-47
    50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 30, 30, 55, 55, 55, 45,  // 48-63
    90, 70, 65, 65, 70, 60, 55, 70, 70, 35, 40, 70, 60, 90, 70, 70,  // 64-79
    55, 70, 65, 55, 60, 70, 70, 95, 70, 70, 60, 35, 30, 35, 45, 50,  // 80-95
    35, 45, 50, 45, 50, 45, 35, 50, 50, 25, 30, 50, 30, 75, 50, 50,  // 96-111
    50, 50, 35, 40, 30, 50, 50, 70, 50, 50, 45, 50, 20, 50, 55};     // 112-126

// The ASCII look-alike of each Latin-1 code 160..255 (accented letters as their base letter).
const char latin1_base[97] = "  c#oY|S\"ca<--R-o+23'uP.,1o>MMM?"
                             "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPs"
                             "aaaaaaaceeeeiiiidnooooo/ouuuuypy";

// The rows the tables must hold exactly: code, then plain, bold, italic, bold italic.
struct Row {
    // Columns are plain, bold, italic and bold italic. These rows replace whatever table_build
    // computed for their code.
    int code;
    unsigned char helv[4], times[4];
};
const Row fixed_rows[] = {
    {32, {30, 30, 30, 30}, {25, 25, 25, 25}},   {65, {65, 70, 70, 75}, {70, 70, 60, 70}},
    {73, {25, 30, 30, 30}, {35, 40, 35, 40}},   {77, {80, 85, 85, 90}, {90, 95, 85, 90}},
    {87, {100, 95, 100, 95}, {95, 100, 80, 90}}, {97, {55, 60, 55, 60}, {45, 50, 55, 55}},
    {105, {25, 30, 25, 30}, {25, 30, 30, 30}},  {109, {85, 90, 85, 90}, {75, 85, 75, 80}},
    {119, {75, 80, 70, 80}, {70, 70, 65, 70}},
};

using Table = unsigned char[256][4];

// Bold widens the wider characters a little; italic keeps the plain advance.
void table_build(Table &t, const unsigned char plain[95], int control, bool helv)
{
    // Every code starts at the control advance, except code 0, which adds no width.
    for (int c = 0; c < 256; c++)
        for (int s = 0; s < 4; s++)
            t[c][s] = c == 0 ? 0 : (unsigned char)control;
    for (int c = 32; c < 127; c++) {
        // Bold adds 5 percent to advances of 50 or more: 55 becomes 60, while 30 stays 30. The
        // italic columns copy the plain advances.
        int p = plain[c - 32], b = p >= 50 ? p + 5 : p;
        unsigned char row[4] = {(unsigned char)p, (unsigned char)b, (unsigned char)p,
                                (unsigned char)b};
        memcpy(t[c], row, 4);
    }
    // Digits get one fixed row, overwriting the values from the plain table.
    for (int c = '0'; c <= '9'; c++) {
        const unsigned char digit_helv[4] = {55, 55, 55, 55}, digit_times[4] = {50, 55, 55, 55};
        memcpy(t[c], helv ? digit_helv : digit_times, 4);
    }
    // Applied after the digits and the computed rows, so these rows win.
    for (const Row &r : fixed_rows)
        memcpy(t[r.code], helv ? r.helv : r.times, 4);
    // Must run last: each code from 160 to 255 copies the finished row of its ASCII look-alike.
    for (int c = 160; c < 256; c++)
        memcpy(t[c], t[(unsigned char)latin1_base[c - 160]], 4);
}

const Table &table_get(bool helv)
{
    static Table helv_table, times_table;
    static bool built = false;
    // Both tables are built on the first request and reused after that.
    if (!built) {
        table_build(helv_table, helv_plain, 75, true);
        table_build(times_table, times_plain, 80, false);
        built = true;
    }
    return helv ? helv_table : times_table;
}

// Rounds half up for values of zero or more.
int round_half(double v) { return (int)(v + 0.5); }

int table_width(bool helv, int code)
{
    // A style outside 0 to 3 uses the plain column, and the code is masked into the table's 256
    // rows. Example: em = 20 and Helvetica plain 'A' at 65 gives 13.
    int style = est.style >= 0 && est.style <= 3 ? est.style : 0;
    return round_half(table_get(helv)[code & 0xFF][style] * est.em / 100.0);
}

} // namespace

// Every code gets the same advance: with em = 20, each character is 12 pixels wide.
int gv_textest_width_fixed(int) { return round_half(0.6 * est.em); }
int gv_textest_width_times(int code) { return table_width(false, code); }
int gv_textest_width_helv(int code) { return table_width(true, code); }

void gv_textest_font_set(int face, int style, int size)
{
    double mm_x = 1, mm_y = 1;
    // A negative size is a pixel height. It is converted to millimetres and then, at about 2.84
    // per millimetre, to points.
    if (size < 0) {
        double mm = 0;
        gv_px_to_mm(-size, 0, &mm, nullptr);
        size = (int)(mm * 2.84 + 0.5);
    }
    est.face = face;
    est.style = style;
    est.size = size;
    gv_px_to_mm(1, 1, &mm_x, &mm_y);
    // mm_x is millimetres per pixel, so em = points × mm per point / mm per pixel. Example: size
    // 10 with mm_x = 0.25 gives about 14.1 pixels.
    est.em = size * (MM_PER_POINT / mm_x);
    // Height is 1.2 times the point size in y pixels. Ascent and descent are 75% and 20% of it: a
    // height of 17 gives 13 and 3.
    est.height = round_half((MM_PER_POINT / mm_y) * size * 1.2);
    est.ascent = round_half(est.height * 0.75);
    est.descent = round_half(est.height * 0.2);
    bool bold = style == GV_STYLE_BOLD || style == GV_STYLE_BOLD_ITALIC;
    bool italic = style == GV_STYLE_ITALIC || style == GV_STYLE_BOLD_ITALIC;
    switch (face) {
    case GV_FACE_SYSTEM:
    case GV_FACE_COURIER:
        est.max_width = round_half(est.em * (bold ? 0.8 : 0.65));
        est.width = gv_textest_width_fixed;
        break;
    case GV_FACE_TIMES:
    case GV_FACE_HELVETICA:
        est.max_width = round_half(est.em * (italic ? 1.15 : 1.05));
        est.width = face == GV_FACE_TIMES ? gv_textest_width_times : gv_textest_width_helv;
        break;
    default:
        // An unknown face keeps the previous face's max_width and width function.
        break; // other faces keep the previous face's width and rule
    }
}

void gv_textest_font_metrics(int *max_width, int *height, int *ascent, int *descent)
{
    gv_out4(max_width, height, ascent, descent, est.max_width, est.height, est.ascent,
            est.descent);
}

// Width is the widest line and height is the line count times est.height. Null text gives width 0
// and one line of height. Example: "ab\nc" counts two lines.
void gv_textest_text_extent(const char *text, int *width, int *height)
{
    int lines = 1, line = 0, widest = 0;
    for (const unsigned char *p = (const unsigned char *)text; p && *p; p++) {
        if (*p == '\n') {
            lines++;
            line = 0;
            continue;
        }
        // Until a known face has set a width function, every line width stays 0.
        if (est.width)
            line += est.width(*p);
        // widest is updated after each character, so a trailing newline adds height but no width.
        if (line > widest)
            widest = line;
    }
    if (width)
        *width = widest;
    if (height)
        *height = lines * est.height;
}
