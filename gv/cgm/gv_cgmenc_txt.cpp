// The clear-text encoding, and the character slot's variant of it (components as reals,
// commas between them, integer VDC unclamped). Every print adds its width to the column.
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <string>

#include "gv/cgm/gv_cgmw.h"

namespace {

// Prints of names, keywords and numbers: short, but measured first all the same.
void print(GvCgmWriter *w, const char *format, ...)
{
    char text[128];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the full length needed. Output of 128 bytes or more is formatted again
    // into an exact-size string, and va_start is restarted because the first pass used up the
    // arguments.
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) {
        w->error = 1;
        return;
    }
    if (size_t(n) < sizeof text) {
        gv_cgmw_put(w, text, size_t(n));
    } else {
        std::string longer(size_t(n) + 1, '\0');
        va_start(args, format);
        std::vsnprintf(longer.data(), longer.size(), format, args);
        va_end(args);
        gv_cgmw_put(w, longer.data(), size_t(n));
    }
    w->column += n;
}

void put_char(GvCgmWriter *w, char c)
{
    gv_cgmw_put(w, &c, 1);
    w->column++;
}

// The length is not used. Unknown class and id pairs print the empty name.
void txt_header(GvCgmWriter *w, int cls, int id, int) { print(w, "%s", gv_cgm_element_name(cls, id)); }
void txt_int(GvCgmWriter *w, long value) { print(w, " %ld", value); }
void txt_uint(GvCgmWriter *w, unsigned long value) { print(w, " %lu", value); }
void txt_colr_index(GvCgmWriter *w, uint32_t index) { txt_uint(w, index); }
void txt_index(GvCgmWriter *w, long value) { txt_int(w, value); }
void txt_enum(GvCgmWriter *w, int value, const char *const *keywords)
{
    print(w, " %s", keywords[value]);
}
void txt_real(GvCgmWriter *w, double value) { print(w, " %g", value); }
void txt_sep(GvCgmWriter *w, const char *text) { print(w, " %s", text); }
int txt_column(GvCgmWriter *w) { return w->column; }
// Pads with spaces up to the given column, and stops early once the writer has an error.
void txt_align(GvCgmWriter *w, int column)
{
    while (w->column < column && !w->error) put_char(w, ' ');
}
void txt_newline(GvCgmWriter *w)
{
    gv_cgmw_put(w, "\n", 1);
    // The column goes back to 1, and the newline itself is not counted.
    w->column = 1;
}
void txt_end(GvCgmWriter *w)
{
    put_char(w, ';');
    txt_newline(w);
}

void txt_colr_comp(GvCgmWriter *w, double value)
{
    double top = std::ldexp(1.0, 8 * (w->colr_prec + 1)) - 1;
    // Uses the same scaling as the binary form but prints an integer: with colr_prec 0, 1.0 prints
    // 255.
    txt_uint(w, (unsigned long)(uint32_t(int64_t(top * value))));
}
void txt_colr_rgb(GvCgmWriter *w, double red, double green, double blue)
{
    txt_colr_comp(w, red);
    txt_colr_comp(w, green);
    txt_colr_comp(w, blue);
}

void txt_string(GvCgmWriter *w, const char *text, size_t length)
{
    put_char(w, '"');
    for (size_t i = 0; i < length; i++) {
        // A quote inside the text is doubled, so a"b is written as "a""b".
        if (text[i] == '"') put_char(w, '"');
        put_char(w, text[i]);
    }
    put_char(w, '"');
}

void vdc_integer(GvCgmWriter *w, double value, bool clamped)
{
    double v = std::trunc(value);
    double limit = clamped ? 2147483648.0 : 9.2e18;
    if (v < -limit) v = -limit;
    if (v > limit - 1) v = limit - 1;
    txt_int(w, long(v));
}

void txt_vdc(GvCgmWriter *w, double value)
{
    if (w->vdc_type == 1)
        txt_real(w, value);
    else
        vdc_integer(w, value, true);
}

// Coordinates go through the encoder's vdc, so the character variant prints them unclamped. The
// output looks like " ( 10 , 20 )".
void txt_point(GvCgmWriter *w, double x, double y)
{
    txt_sep(w, "(");
    w->encoder->vdc(w, x);
    txt_sep(w, ",");
    w->encoder->vdc(w, y);
    txt_sep(w, ")");
}

void txt_colr(GvCgmWriter *w, const GvCgmColr *c)
{
    // This also goes through the encoder, so the character variant prints the components as reals.
    if (w->colr_mode == 0)
        w->encoder->colr_index(w, c->index);
    else
        w->encoder->colr_rgb(w, c->rgb[0], c->rgb[1], c->rgb[2]);
}

void chr_colr_comp(GvCgmWriter *w, double value) { txt_real(w, value); }
// Prints the raw 0 to 1 values with commas between them, such as " 1 , 0.5 , 0".
void chr_colr_rgb(GvCgmWriter *w, double red, double green, double blue)
{
    chr_colr_comp(w, red);
    txt_sep(w, ",");
    chr_colr_comp(w, green);
    txt_sep(w, ",");
    chr_colr_comp(w, blue);
}
void chr_vdc(GvCgmWriter *w, double value)
{
    if (w->vdc_type == 1)
        txt_real(w, value);
    else
        vdc_integer(w, value, false);
}

} // namespace

const GvCgmEncoder gv_cgmenc_txt = {
    txt_header, txt_colr_index, txt_colr_comp, txt_colr_rgb, txt_index,  txt_enum,
    txt_int,    txt_uint,       txt_real,      txt_string,   txt_vdc,    txt_point,
    txt_colr,   txt_sep,        txt_column,    txt_align,    txt_newline, txt_end,
};

// Differs from gv_cgmenc_txt only in the colour component, colour RGB and VDC entries.
const GvCgmEncoder gv_cgmenc_chr = {
    txt_header, txt_colr_index, chr_colr_comp, chr_colr_rgb, txt_index,  txt_enum,
    txt_int,    txt_uint,       txt_real,      txt_string,   chr_vdc,    txt_point,
    txt_colr,   txt_sep,        txt_column,    txt_align,    txt_newline, txt_end,
};
