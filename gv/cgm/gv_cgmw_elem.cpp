// One writer per element: header with the binary parameter length, parameters, end; the
// precision and mode writers keep the writer's sizes current for the lengths of later elements.
#include <cstring>

#include "gv/cgm/gv_cgmw.h"

namespace {

// Each keyword table is indexed by the enumeration value an element writer passes to the encoder's
// enumv, so the order of the entries is the order of the values.
const char *const kw_vdc_type[] = {"integer", "real"};
const char *const kw_scale_mode[] = {"abstract", "metric"};
const char *const kw_colr_mode[] = {"indexed", "direct"};
const char *const kw_width_mode[] = {"abstract", "scaled"};
const char *const kw_on_off[] = {"OFF", "ON"};
const char *const kw_final[] = {"NOT_FINAL", "   FINAL"};
const char *const kw_cell_mode[] = {"run lenght", "packed"};
const char *const kw_closure[] = {"pie", "chord"};
const char *const kw_text_prec[] = {"STRING", "CHAR", "STROKE"};
const char *const kw_text_path[] = {"RIGHT", "LEFT", "UP", "DOWN"};
const char *const kw_horizontal[] = {"NORMHORIZ", "LEFT", "CTR", "RIGHT", "CONTHORIZ"};
const char *const kw_vertical[] = {"NORMVERT", "TOP", "CAP", "HALF", "BASE", "BOTTOM",
                                   "CONTVERT"};
const char *const kw_int_style[] = {"HOLLOW", "SOLID", "PAT", "HATCH", "EMPTY"};
const char *const kw_asf_value[] = {"INDIV", "BUNDLED"};
// Position in this table is the type value given to gv_cgmw_asf, so, for example, type 18 selects
// "ALL".
const char *const kw_asf_type[] = {"LINE_TYPE",  "LINE_WIDTH", "LINE_COLR",  "MARKER_TYPE",
                                   "MARKER_SIZE", "MARKER_COLR", "TEXT_FONT_INDEX",
                                   "TEXT_PREC",  "CHAR_EXP",   "CHAR_SPACE", "TEXT_COLR",
                                   "INT_STYLE",  "FILL_COLR",  "HATCH_INDEX", "PAT_INDEX",
                                   "EDGE_TYPE",  "EDGE_WIDTH", "EDGE_COLR",  "ALL",
                                   "ALL_LINE",   "ALL_MARKER", "ALL_TEXT",   "ALL_FILL",
                                   "ALL_EDGE"};
const char *const kw_message[] = {"NOACTION", "ACTION"};

// A parameter length for the header: anything above 30 takes the long form, whose length
// is counted while writing.
int length_of(long long bytes) { return bytes <= 30 ? int(bytes) : 31; }

// Every element writer reaches the output only through this table, so the encoding chosen at open
// decides the bytes of every element.
const GvCgmEncoder &E(GvCgmWriter *w) { return *w->encoder; }

// An enumerated parameter counts as 2 bytes in the header length, whatever the encoding.
void enum_element(GvCgmWriter *w, int cls, int id, int value, const char *const *keywords)
{
    E(w).header(w, cls, id, 2);
    E(w).enumv(w, value, keywords);
    E(w).end(w);
}

// The length is index_size, which gv_cgmw_index_prec sets to bits / 8; for example, 16-bit indexes
// give 2.
void index_element(GvCgmWriter *w, int cls, int id, long value)
{
    E(w).header(w, cls, id, w->index_size);
    E(w).index(w, value);
    E(w).end(w);
}

// The length is one count byte plus the text: "ABC" gives 4, and a 40-byte name gives 41, which
// length_of turns into 31 for the long form.
void string_element(GvCgmWriter *w, int cls, int id, const char *text)
{
    size_t n = std::strlen(text);
    E(w).header(w, cls, id, length_of((long long)n + 1));
    E(w).string(w, text, n);
    E(w).end(w);
}

// An element with no parameters has length 0 and goes straight from header to end.
void empty_element(GvCgmWriter *w, int cls, int id)
{
    E(w).header(w, cls, id, 0);
    E(w).end(w);
}

// colr_size follows the colour selection mode, so the length is colr_index_size when indexed and
// direct_colr_size when direct.
void colr_element(GvCgmWriter *w, int cls, int id, const GvCgmColr *c)
{
    E(w).header(w, cls, id, w->colr_size);
    E(w).colr(w, c);
    E(w).end(w);
}

// Four VDC values take 4 × vdc_size bytes; for example, 2-byte VDC gives 8.
void four_vdc(GvCgmWriter *w, int cls, int id, double a, double b, double c, double d)
{
    E(w).header(w, cls, id, 4 * w->vdc_size);
    E(w).vdc(w, a);
    E(w).vdc(w, b);
    E(w).vdc(w, c);
    E(w).vdc(w, d);
    E(w).end(w);
}

// The length is computed in long long so a large n cannot overflow before length_of clamps it.
// With 2-byte VDC, 4 points give 16 (short form) and 8 points give 32, which becomes 31.
void points_element(GvCgmWriter *w, int cls, int id, int n, const GvCgmwPoint *points)
{
    E(w).header(w, cls, id, length_of(2LL * n * w->vdc_size));
    for (int i = 0; i < n; i++) {
        E(w).newline(w);
        E(w).align(w, 8);
        E(w).point(w, points[i].x, points[i].y);
    }
    E(w).end(w);
}

// These give the signed range of a bits-wide two's-complement integer; 16 gives -32768..32767.
// From 32 bits up they keep the 32-bit limits.
long range_min(int bits) { return bits >= 32 ? -2147483648L : -(1L << (bits - 1)); }
long range_max(int bits) { return bits >= 32 ? 2147483647L : (1L << (bits - 1)) - 1; }

// INTEGER_PREC, INDEX_PREC and VDC_INTEGER_PREC: bits in binary, the range in clear text.
void range_prec(GvCgmWriter *w, int cls, int id, int bits)
{
    // The header uses the integer size that is current before the new precision is stored, because
    // the callers update the size only after this returns. The character encoding writes no
    // parameter at all here.
    E(w).header(w, cls, id, w->integer_size);
    if (w->encoding == GV_CGM_BINARY) {
        E(w).intv(w, bits);
    } else if (w->encoding == GV_CGM_CLEAR_TEXT) {
        E(w).intv(w, range_min(bits));
        E(w).sep(w, ",");
        E(w).intv(w, range_max(bits));
    }
    E(w).end(w);
}

// COLR_PREC and COLR_INDEX_PREC: 2 x maximum + 1 in 32-bit arithmetic (-1 for 32 bits).
void colr_prec_element(GvCgmWriter *w, int id, int bits)
{
    // For example, 8 bits gives range_max 127, so 2 × 127 + 1 = 255, and 16 bits gives 65535.
    E(w).header(w, 1, id, w->integer_size);
    if (w->encoding == GV_CGM_BINARY)
        E(w).intv(w, bits);
    else if (w->encoding == GV_CGM_CLEAR_TEXT)
        E(w).intv(w, int32_t(2u * uint32_t(range_max(bits)) + 1u));
    E(w).end(w);
}

void real_prec_element(GvCgmWriter *w, int cls, int id, int row)
{
    // row indexes the four-row gv_cgm_real_prec table, so it must be 0..3.
    const GvCgmRealPrec &p = gv_cgm_real_prec[row];
    // The length is one enumerated form (2 bytes) plus two integers.
    E(w).header(w, cls, id, 2 * w->integer_size + 2);
    if (w->encoding == GV_CGM_BINARY) {
        // Binary writes the form and the two field widths; clear text writes the minimum, maximum
        // and digits of the row; the character encoding writes no parameter.
        E(w).enumv(w, p.form, nullptr);
        E(w).intv(w, p.first);
        E(w).intv(w, p.second);
    } else if (w->encoding == GV_CGM_CLEAR_TEXT) {
        E(w).real(w, p.minimum);
        E(w).sep(w, ",");
        E(w).real(w, p.maximum);
        E(w).sep(w, ",");
        E(w).intv(w, p.digits);
    }
    E(w).end(w);
}

// A row's byte size is its two field widths summed and divided by 8; for example, widths 16 and 16
// give 4.
int row_size(int row) { return (gv_cgm_real_prec[row].first + gv_cgm_real_prec[row].second) / 8; }

// Mode 1 (scaled) writes widths as reals; any other mode writes them as VDC values.
int width_size(GvCgmWriter *w, int mode) { return mode == 1 ? w->real_size : w->vdc_size; }

// Called whenever the real size or the VDC size changes, so that the width and size elements still
// declare lengths that match what they write.
void sizes_from_modes(GvCgmWriter *w)
{
    w->line_width_size = width_size(w, w->line_width_mode);
    w->marker_size_size = width_size(w, w->marker_size_mode);
    w->edge_width_size = width_size(w, w->edge_width_mode);
}

// size must be the one derived from the same mode, since the mode picks between real and VDC
// output.
void width_element(GvCgmWriter *w, int id, int mode, int size, double value)
{
    E(w).header(w, 5, id, size);
    if (mode == 1)
        E(w).real(w, value);
    else
        E(w).vdc(w, value);
    E(w).end(w);
}

// Clear text writes 2 × maximum + 2, which is 2^bits (8 bits gives 256), while 0 stays 0. The
// character encoding writes a value only when bits is 0.
void local_prec(GvCgmWriter *w, int bits)
{
    if (w->encoding == GV_CGM_BINARY)
        E(w).intv(w, bits);
    else if (w->encoding == GV_CGM_CLEAR_TEXT)
        E(w).intv(w, bits == 0 ? 0 : int32_t(2u * uint32_t(range_max(bits)) + 2u));
    else if (bits == 0)
        E(w).intv(w, 0);
}

// Cells row by row, 5 direct or 12 indexed colours a clear-text line; in binary a cell-array
// row of odd byte length but the last is padded.
void colour_list(GvCgmWriter *w, int nx, int ny, const GvCgmColr *colours, bool pad_rows)
{
    int per_line = w->colr_mode == 1 ? 5 : 12;
    // Odd rows need padding in binary: 3 cells of 1-byte indexed colour make 3 bytes, so each row
    // except the last gets one zero byte.
    bool odd = (long long)nx * w->colr_size % 2 == 1;
    E(w).newline(w);
    E(w).sep(w, "(");
    for (int i = 0; i < ny; i++) {
        if (i > 0) {
            if (pad_rows && odd && w->encoding == GV_CGM_BINARY) {
                // One zero component byte: the writer's byte path keeps the partitions.
                int prec = w->colr_index_prec;
                // The index precision is cleared only around this one call and restored at once,
                // so later indexed colours keep their width.
                w->colr_index_prec = 0;
                E(w).colr_index(w, 0);
                w->colr_index_prec = prec;
            }
            // Each new cell row starts on a new clear-text line at column 3.
            E(w).newline(w);
            E(w).align(w, 3);
        }
        for (int j = 0; j < nx; j++) {
            // Long rows wrap after every per_line cells; with indexed colours that is after cells
            // 12, 24 and so on.
            if (j != 0 && j % per_line == 0) {
                E(w).newline(w);
                E(w).align(w, 3);
            }
            // The index is formed in long long so that i × nx cannot overflow int.
            E(w).colr(w, &colours[(long long)i * nx + j]);
            // A comma follows every cell except the last cell of the last row.
            if (i != ny - 1 || j != nx - 1) E(w).sep(w, ",");
        }
    }
    E(w).sep(w, ")");
}

} // namespace

// The picture delimiters are class 0 elements 3, 4 and 5; only BEGPIC carries a parameter, the
// picture name.
void gv_cgmw_beg_pic(GvCgmWriter *w, const char *name) { string_element(w, 0, 3, name); }
void gv_cgmw_beg_pic_body(GvCgmWriter *w) { empty_element(w, 0, 4); }
void gv_cgmw_end_pic(GvCgmWriter *w) { empty_element(w, 0, 5); }

void gv_cgmw_mf_version(GvCgmWriter *w, int version)
{
    // The version is one integer, so the length is the current integer_size.
    E(w).header(w, 1, 1, w->integer_size);
    E(w).intv(w, version);
    E(w).end(w);
}

void gv_cgmw_mf_desc(GvCgmWriter *w, const char *text) { string_element(w, 1, 2, text); }

// The element is written before the type is stored. The VDC size then comes from the matching
// precision: a real type uses the byte size of vdc_real_prec's row, and an integer type uses
// vdc_integer_prec + 1, since precisions are stored as bytes minus one.
void gv_cgmw_vdc_type(GvCgmWriter *w, int type)
{
    enum_element(w, 1, 3, type, kw_vdc_type);
    w->vdc_type = type;
    w->vdc_size = type == 1 ? row_size(w->vdc_real_prec) : w->vdc_integer_prec + 1;
}

void gv_cgmw_integer_prec(GvCgmWriter *w, int bits)
{
    range_prec(w, 1, 4, bits);
    // Stored as bytes minus one: 16 bits gives integer_prec 1 and integer_size 2.
    w->integer_prec = bits / 8 - 1;
    w->integer_size = bits / 8;
}

void gv_cgmw_real_prec(GvCgmWriter *w, int row)
{
    real_prec_element(w, 1, 5, row);
    // The widths recompute their sizes because scaled widths are written at the real size.
    w->real_prec = row;
    w->real_size = row_size(row);
    sizes_from_modes(w);
}

void gv_cgmw_index_prec(GvCgmWriter *w, int bits)
{
    range_prec(w, 1, 6, bits);
    w->index_prec = bits / 8 - 1;
    w->index_size = bits / 8;
}

void gv_cgmw_colr_prec(GvCgmWriter *w, int bits)
{
    colr_prec_element(w, 7, bits);
    w->colr_prec = bits / 8 - 1;
    // A direct colour is three components, so 8 bits per component gives 3 bytes; colr_size
    // changes only when the mode is already direct.
    w->direct_colr_size = 3 * (bits / 8);
    if (w->colr_mode == 1) w->colr_size = w->direct_colr_size;
}

void gv_cgmw_colr_index_prec(GvCgmWriter *w, int bits)
{
    colr_prec_element(w, 8, bits);
    w->colr_index_prec = bits / 8 - 1;
    w->colr_index_size = bits / 8;
    // The index size becomes the colour size only in indexed mode (0); in direct mode it waits for
    // gv_cgmw_colr_mode.
    if (w->colr_mode == 0) w->colr_size = w->colr_index_size;
}

void gv_cgmw_max_colr_index(GvCgmWriter *w, uint32_t index)
{
    // The header length uses the index precision whatever the colour mode.
    E(w).header(w, 1, 9, w->colr_index_size);
    E(w).colr_index(w, index);
    E(w).end(w);
}

void gv_cgmw_colr_value_ext(GvCgmWriter *w, const double minimum[3], const double maximum[3])
{
    // The two extent colours are each one direct colour.
    E(w).header(w, 1, 10, 2 * w->direct_colr_size);
    E(w).colr_rgb(w, minimum[0], minimum[1], minimum[2]);
    E(w).newline(w);
    E(w).align(w, 15);
    E(w).colr_rgb(w, maximum[0], maximum[1], maximum[2]);
    E(w).end(w);
}

void gv_cgmw_mf_elem_list(GvCgmWriter *w, int n, const int *classes, const int *ids)
{
    // The long form is used because the length is not known in advance. Binary writes the count n
    // followed by each class/id pair as two index values.
    E(w).header(w, 1, 11, 31);
    E(w).sep(w, "\"");
    if (w->encoding == GV_CGM_BINARY) {
        E(w).intv(w, n);
        for (int i = 0; i < n; i++) {
            E(w).index(w, classes[i]);
            E(w).index(w, ids[i]);
        }
    } else {
        // The other encodings list each element by calling header for its class and id inside the
        // quotes, with no end call, so no element is closed.
        for (int i = 0; i < n; i++) {
            E(w).header(w, classes[i], ids[i], 0);
            E(w).sep(w, "");
        }
        E(w).sep(w, "\"");
    }
    E(w).end(w);
}

void gv_cgmw_beg_mf_defaults(GvCgmWriter *w)
{
    // In binary this element is left open, so every element written before gv_cgmw_end_mf_defaults
    // becomes part of its data; the two calls must be paired.
    E(w).header(w, 1, 12, 31);
    if (w->encoding != GV_CGM_BINARY) E(w).end(w);
}

void gv_cgmw_end_mf_defaults(GvCgmWriter *w)
{
    // The other encodings close the defaults with a separate class 1, id 0 element.
    if (w->encoding != GV_CGM_BINARY) E(w).header(w, 1, 0, 0);
    E(w).end(w);
}

void gv_cgmw_font_list(GvCgmWriter *w, const char *const *names)
{
    E(w).header(w, 1, 13, 31);
    // names is a null-terminated array; if the first entry is null, an element with no fonts is
    // written.
    for (; *names; names++) {
        E(w).newline(w);
        E(w).align(w, 10);
        E(w).string(w, *names, std::strlen(*names));
    }
    E(w).end(w);
}

void gv_cgmw_scale_mode(GvCgmWriter *w, int mode, float factor)
{
    // Length 6 is one enumerated value (2) plus a 4-byte float.
    E(w).header(w, 2, 1, 6);
    E(w).enumv(w, mode, kw_scale_mode);
    if (w->encoding == GV_CGM_BINARY) {
        // The factor is always a single-precision float, whatever the real precision.
        int row = w->real_prec;
        w->real_prec = 0;
        E(w).real(w, factor);
        // The real precision is restored so later reals use the metafile's own row.
        w->real_prec = row;
    } else {
        E(w).real(w, factor);
    }
    E(w).end(w);
}

void gv_cgmw_colr_mode(GvCgmWriter *w, int mode)
{
    enum_element(w, 2, 2, mode, kw_colr_mode);
    w->colr_mode = mode;
    // Later colour elements take their length from colr_size, so it must switch with the mode.
    w->colr_size = mode == 1 ? w->direct_colr_size : w->colr_index_size;
}

void gv_cgmw_line_width_mode(GvCgmWriter *w, int mode)
{
    w->line_width_mode = mode;
    // The mode and size are stored first; the element itself is fixed at 2 bytes, so the order
    // does not change its length.
    w->line_width_size = width_size(w, mode);
    enum_element(w, 2, 3, mode, kw_width_mode);
}

void gv_cgmw_marker_size_mode(GvCgmWriter *w, int mode)
{
    w->marker_size_mode = mode;
    w->marker_size_size = width_size(w, mode);
    enum_element(w, 2, 4, mode, kw_width_mode);
}

void gv_cgmw_edge_width_mode(GvCgmWriter *w, int mode)
{
    w->edge_width_mode = mode;
    w->edge_width_size = width_size(w, mode);
    enum_element(w, 2, 5, mode, kw_width_mode);
}

void gv_cgmw_vdc_ext(GvCgmWriter *w, double x1, double y1, double x2, double y2)
{
    four_vdc(w, 2, 6, x1, y1, x2, y2);
}

void gv_cgmw_back_colr(GvCgmWriter *w, double red, double green, double blue)
{
    E(w).header(w, 2, 7, w->direct_colr_size);
    E(w).colr_rgb(w, red, green, blue);
    E(w).end(w);
}

void gv_cgmw_vdc_integer_prec(GvCgmWriter *w, int bits)
{
    range_prec(w, 3, 1, bits);
    w->vdc_integer_prec = bits / 8 - 1;
    // The precision is always kept, but the VDC size changes only while VDC type is integer; for a
    // real type, gv_cgmw_vdc_type uses it after a switch.
    if (w->vdc_type == 0) {
        w->vdc_size = bits / 8;
        sizes_from_modes(w);
    }
}

void gv_cgmw_vdc_real_prec(GvCgmWriter *w, int row)
{
    real_prec_element(w, 3, 2, row);
    w->vdc_real_prec = row;
    // Likewise, the real VDC precision sets the VDC size only while VDC type is real, and the
    // width sizes follow it.
    if (w->vdc_type == 1) {
        w->vdc_size = row_size(row);
        sizes_from_modes(w);
    }
}

void gv_cgmw_aux_colr(GvCgmWriter *w, const GvCgmColr *c) { colr_element(w, 3, 3, c); }
void gv_cgmw_transparency(GvCgmWriter *w, int on) { enum_element(w, 3, 4, on, kw_on_off); }
void gv_cgmw_clip_rect(GvCgmWriter *w, double x1, double y1, double x2, double y2)
{
    four_vdc(w, 3, 5, x1, y1, x2, y2);
}
void gv_cgmw_clip(GvCgmWriter *w, int on) { enum_element(w, 3, 6, on, kw_on_off); }

// Polyline, polymarker and polygon differ only in element id: 1, 3 and 7.
void gv_cgmw_line(GvCgmWriter *w, int n, const GvCgmwPoint *p) { points_element(w, 4, 1, n, p); }
void gv_cgmw_marker(GvCgmWriter *w, int n, const GvCgmwPoint *p) { points_element(w, 4, 3, n, p); }
void gv_cgmw_polygon(GvCgmWriter *w, int n, const GvCgmwPoint *p) { points_element(w, 4, 7, n, p); }

// Clear text splits a text into pieces of 50 bytes, the later ones as APND_TEXT; the other
// encodings write it whole.
void gv_cgmw_text(GvCgmWriter *w, int final_flag, double x, double y, const char *text)
{
    constexpr size_t PIECE = 50;
    size_t n = std::strlen(text);
    // The length is the text, one count byte, a 2-byte enumerated flag and one point.
    E(w).header(w, 4, 4, length_of((long long)n + 2LL * w->vdc_size + 3));
    E(w).point(w, x, y);
    E(w).newline(w);
    E(w).align(w, 10);
    if (w->encoding == GV_CGM_CLEAR_TEXT) {
        // A 120-byte text in clear text is written as TEXT with 50 bytes and NOT_FINAL, then
        // APND_TEXT with 50 bytes and NOT_FINAL, then APND_TEXT with the last 20 bytes and the
        // caller's flag.
        while (n > PIECE) {
            E(w).enumv(w, 0, kw_final);
            E(w).string(w, text, PIECE);
            E(w).end(w);
            text += PIECE;
            n -= PIECE;
            E(w).header(w, 4, 6, length_of((long long)n + 2LL * w->vdc_size + 1));
        }
    }
    E(w).enumv(w, final_flag, kw_final);
    E(w).string(w, text, n);
    E(w).end(w);
}

void gv_cgmw_cell_array(GvCgmWriter *w, const GvCgmwPoint *p, const GvCgmwPoint *q,
                        const GvCgmwPoint *r, int nx, int ny, int local,
                        const GvCgmColr *colours)
{
    // The cell array is written as three corner points, then nx and ny, the local precision, in
    // binary the cell representation mode (value 1), and the colours. Binary rows are padded.
    E(w).header(w, 4, 9, 31);
    E(w).point(w, p->x, p->y);
    E(w).point(w, q->x, q->y);
    E(w).point(w, r->x, r->y);
    E(w).newline(w);
    E(w).intv(w, nx);
    E(w).intv(w, ny);
    local_prec(w, local);
    if (w->encoding == GV_CGM_BINARY) E(w).enumv(w, 1, kw_cell_mode);
    colour_list(w, nx, ny, colours, true);
    E(w).end(w);
}

void gv_cgmw_rect(GvCgmWriter *w, double x1, double y1, double x2, double y2)
{
    // The corners are narrowed to float so the rectangle can reuse the point-list writer; the
    // length is 2 × 2 × vdc_size.
    GvCgmwPoint corners[2] = {{float(x1), float(y1)}, {float(x2), float(y2)}};
    points_element(w, 4, 11, 2, corners);
}

namespace {
// Three points plus four loose VDC values make the 10 VDC values that both arc headers count.
void arc_body(GvCgmWriter *w, double cx, double cy, double d1x, double d1y, double d2x,
              double d2y, double sdx, double sdy, double edx, double edy)
{
    E(w).point(w, cx, cy);
    E(w).point(w, d1x, d1y);
    E(w).point(w, d2x, d2y);
    E(w).vdc(w, sdx);
    E(w).vdc(w, sdy);
    E(w).vdc(w, edx);
    E(w).vdc(w, edy);
}
} // namespace

void gv_cgmw_ellip_arc(GvCgmWriter *w, double cx, double cy, double d1x, double d1y,
                       double d2x, double d2y, double sdx, double sdy, double edx, double edy)
{
    E(w).header(w, 4, 18, length_of(10LL * w->vdc_size));
    arc_body(w, cx, cy, d1x, d1y, d2x, d2y, sdx, sdy, edx, edy);
    E(w).end(w);
}

void gv_cgmw_ellip_arc_close(GvCgmWriter *w, double cx, double cy, double d1x, double d1y,
                             double d2x, double d2y, double sdx, double sdy, double edx,
                             double edy, int closure)
{
    // The closure type adds one 2-byte enumerated value to the arc's length.
    E(w).header(w, 4, 19, length_of(10LL * w->vdc_size + 2));
    arc_body(w, cx, cy, d1x, d1y, d2x, d2y, sdx, sdy, edx, edy);
    E(w).enumv(w, closure, kw_closure);
    E(w).end(w);
}

// Every index attribute shares index_element, so each takes index_size bytes.
void gv_cgmw_line_index(GvCgmWriter *w, int index) { index_element(w, 5, 1, index); }
void gv_cgmw_marker_index(GvCgmWriter *w, int index) { index_element(w, 5, 5, index); }
void gv_cgmw_text_index(GvCgmWriter *w, int index) { index_element(w, 5, 9, index); }
void gv_cgmw_fill_index(GvCgmWriter *w, int index) { index_element(w, 5, 21, index); }
void gv_cgmw_line_type(GvCgmWriter *w, int index) { index_element(w, 5, 2, index); }
void gv_cgmw_marker_type(GvCgmWriter *w, int index) { index_element(w, 5, 6, index); }
void gv_cgmw_text_font_index(GvCgmWriter *w, int index) { index_element(w, 5, 10, index); }
void gv_cgmw_hatch_index(GvCgmWriter *w, int index) { index_element(w, 5, 24, index); }
void gv_cgmw_pat_index(GvCgmWriter *w, int index) { index_element(w, 5, 25, index); }

void gv_cgmw_line_width(GvCgmWriter *w, double v)
{
    // Each width passes its own mode and the size derived from it, so the value and the length
    // match.
    width_element(w, 3, w->line_width_mode, w->line_width_size, v);
}
void gv_cgmw_marker_size(GvCgmWriter *w, double v)
{
    width_element(w, 7, w->marker_size_mode, w->marker_size_size, v);
}
void gv_cgmw_edge_width(GvCgmWriter *w, double v)
{
    width_element(w, 28, w->edge_width_mode, w->edge_width_size, v);
}

// The colour attributes differ only in id; their length follows the current colour mode.
void gv_cgmw_line_colr(GvCgmWriter *w, const GvCgmColr *c) { colr_element(w, 5, 4, c); }
void gv_cgmw_marker_colr(GvCgmWriter *w, const GvCgmColr *c) { colr_element(w, 5, 8, c); }
void gv_cgmw_text_colr(GvCgmWriter *w, const GvCgmColr *c) { colr_element(w, 5, 14, c); }
void gv_cgmw_fill_colr(GvCgmWriter *w, const GvCgmColr *c) { colr_element(w, 5, 23, c); }
void gv_cgmw_edge_colr(GvCgmWriter *w, const GvCgmColr *c) { colr_element(w, 5, 29, c); }

void gv_cgmw_text_prec(GvCgmWriter *w, int p) { enum_element(w, 5, 11, p, kw_text_prec); }

void gv_cgmw_char_expan(GvCgmWriter *w, double v)
{
    // Character expansion and spacing are each one real at the current real size.
    E(w).header(w, 5, 12, w->real_size);
    E(w).real(w, v);
    E(w).end(w);
}
void gv_cgmw_char_space(GvCgmWriter *w, double v)
{
    E(w).header(w, 5, 13, w->real_size);
    E(w).real(w, v);
    E(w).end(w);
}

void gv_cgmw_char_height(GvCgmWriter *w, double height)
{
    // Character height is a single VDC value.
    E(w).header(w, 5, 15, w->vdc_size);
    E(w).vdc(w, height);
    E(w).end(w);
}

namespace {
// CHAR_ORI and PAT_SIZE: two labelled pairs of VDC values on two clear-text lines.
void two_pairs(GvCgmWriter *w, int id, const char *first, const char *second, double a,
               double b, double c, double d)
{
    // The labels go through sep, so in clear text they appear between the values, and the second
    // pair starts its own line at column 8.
    E(w).header(w, 5, id, 4 * w->vdc_size);
    E(w).sep(w, first);
    E(w).vdc(w, a);
    E(w).sep(w, ",");
    E(w).vdc(w, b);
    E(w).newline(w);
    E(w).align(w, 8);
    E(w).sep(w, second);
    E(w).vdc(w, c);
    E(w).sep(w, ",");
    E(w).vdc(w, d);
    E(w).end(w);
}
} // namespace

void gv_cgmw_char_ori(GvCgmWriter *w, double upx, double upy, double basex, double basey)
{
    two_pairs(w, 16, "% char up   %", "% char base %", upx, upy, basex, basey);
}

void gv_cgmw_text_path(GvCgmWriter *w, int path) { enum_element(w, 5, 17, path, kw_text_path); }

void gv_cgmw_text_align(GvCgmWriter *w, int horizontal, int vertical, double ch, double cv)
{
    // Two enumerated alignments take 4 bytes; the two continuous values are reals.
    E(w).header(w, 5, 18, 2 * w->real_size + 4);
    E(w).enumv(w, horizontal, kw_horizontal);
    E(w).enumv(w, vertical, kw_vertical);
    E(w).real(w, ch);
    E(w).real(w, cv);
    E(w).end(w);
}

void gv_cgmw_int_style(GvCgmWriter *w, int style) { enum_element(w, 5, 22, style, kw_int_style); }
void gv_cgmw_edge_vis(GvCgmWriter *w, int on) { enum_element(w, 5, 30, on, kw_on_off); }

void gv_cgmw_fill_ref_pt(GvCgmWriter *w, double x, double y)
{
    // The fill reference point is one point, two VDC values.
    E(w).header(w, 5, 31, 2 * w->vdc_size);
    E(w).point(w, x, y);
    E(w).end(w);
}

void gv_cgmw_pat_table(GvCgmWriter *w, int index, int nx, int ny, int local,
                       const GvCgmColr *colours)
{
    E(w).header(w, 5, 32, 31);
    E(w).index(w, index);
    E(w).intv(w, nx);
    E(w).intv(w, ny);
    local_prec(w, local);
    // Unlike a cell array, pattern rows are never padded.
    colour_list(w, nx, ny, colours, false);
    E(w).end(w);
}

void gv_cgmw_pat_size(GvCgmWriter *w, double hx, double hy, double wx, double wy)
{
    two_pairs(w, 33, "% height %", "% width  %", hx, hy, wx, wy);
}

void gv_cgmw_colr_table(GvCgmWriter *w, uint32_t start, int n, const double (*colours)[3])
{
    // With 1-byte indexes and 3-byte direct colours, 9 colours give 1 + 27 = 28 (short form) and
    // 10 colours give 31 (long form).
    E(w).header(w, 5, 34, length_of(w->colr_index_size + (long long)n * w->direct_colr_size));
    E(w).colr_index(w, start);
    for (int i = 0; i < n; i++) {
        if (i > 0) {
            E(w).newline(w);
            E(w).align(w, 18);
        }
        E(w).colr_rgb(w, colours[i][0], colours[i][1], colours[i][2]);
    }
    E(w).end(w);
}

void gv_cgmw_asf(GvCgmWriter *w, int n, const int *types, const int *values)
{
    // Each pair is two enumerated values (4 bytes), so 7 pairs give 28 and 8 pairs give the long
    // form.
    E(w).header(w, 5, 35, length_of(4LL * n));
    for (int i = 0; i < n; i++) {
        E(w).newline(w);
        E(w).align(w, 4);
        E(w).enumv(w, types[i], kw_asf_type);
        E(w).enumv(w, values[i], kw_asf_value);
    }
    E(w).end(w);
}

void gv_cgmw_message(GvCgmWriter *w, int action, const char *text)
{
    size_t n = std::strlen(text);
    // The length is a 2-byte enumerated action, a count byte and the text.
    E(w).header(w, 7, 1, length_of((long long)n + 3));
    E(w).enumv(w, action, kw_message);
    E(w).string(w, text, n);
    E(w).end(w);
}
