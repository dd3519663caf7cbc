// The binary forms of the elements whose encodings differ: precisions, the scale factor,
// cell lists, colour tables, metafile defaults and the private drawing primitives.
#include <cstdio>
#include <cstdint>

#include "gv/cgm/gv_cgm_bin.h"
#include "gv/cgm/gv_cgm_draw.h"

namespace {

int bytes_of(long bits) { return bits == 8 ? 1 : bits == 16 ? 2 : bits == 24 ? 3 : bits == 32 ? 4 : 0; }

} // namespace

int gv_cgm_bin_precision(GvCgmIn &in, int *code)
{
    long bits;
    if (in.integer(&bits)) return 1;
    if (bytes_of(bits)) *code = bytes_of(bits) - 1;
    return 0;
}

int gv_cgm_bin_real_precision(GvCgmIn &in, int *code)
{
    int form;
    long a, b;
    if (in.enumv(&form, nullptr) || in.integer(&a) || in.integer(&b)) return 1;
    static const long forms[4][3] = {{0, 9, 23}, {0, 12, 52}, {1, 16, 16}, {1, 32, 32}};
    for (int i = 0; i < 4; i++)
        if (form == forms[i][0] && a == forms[i][1] && b == forms[i][2]) *code = i;
    return 0;
}

int gv_cgm_bin_scale_factor(double *factor)
{
    if (gv_cgm_st().real_prec == 1) return gv_cgm_read_real_code(1, factor);
    if (gv_cgm_read_real_code(0, factor)) return 1;
    if (*factor < 1e-20) *factor = 1.0;
    return 0;
}

int gv_cgm_bin_colr_table_more() { return gv_cgm_bin_left() >= size_t(3 * (gv_cgm_st().colr_prec + 1)); }

// Cells at a local precision: 1, 2, 4 packed bits or 8, 16, 24, 32 bits; 0 the file's own.
// Any other precision fails the element. Each row starts on a byte; a cell array's rows are
// 16-bit aligned too (aligned), a pattern table's follow each other. Only the picked cells are
// kept: a packed row is read at their offsets, a run-length row's runs are walked once,
// unexpanded, so a row costs its bytes and the cells kept.
int gv_cgm_bin_cells(long nx, long ny, long local, int packed, bool aligned,
                     const GvCgmCellPick &pick, GvCgmCells *cells)
{
    GvCgmPlayState &s = gv_cgm_st();
    if (nx <= 0 || ny <= 0) return 1;
    bool direct = s.colr_mode == 1;
    long bits = local ? local : 8 * ((direct ? s.colr_prec : s.colr_index_prec) + 1);
    if (bits != 1 && bits != 2 && bits != 4 && !bytes_of(bits)) return 1;
    if (direct && bits < 8) return 1;
    int per_cell = direct ? 3 : 1;
    // A claimed size the element's bytes cannot hold fails before anything is allocated:
    // packed rows start on a byte each, a run-length row holds a count and a colour at least.
    int64_t left = int64_t(gv_cgm_bin_left()), cell_bytes = (int64_t(per_cell) * bits + 7) / 8;
    int64_t row_bytes = packed ? (int64_t(nx) * per_cell * bits + 7) / 8 : s.int_prec + 1 + cell_bytes;
    if (row_bytes > left / ny) return 1;
    if (gv_cgm_cells_init(cells, long(pick.col_count(nx)), long(pick.row_count(ny)), int(bits), per_cell))
        return gv_cgm_limit();
    auto cell = [&](GvCgmColor *c) -> int {
        if (!direct) return gv_cgm_read_bits(int(bits), &c->r);
        return gv_cgm_read_bits(int(bits), &c->r) || gv_cgm_read_bits(int(bits), &c->g) ||
               gv_cgm_read_bits(int(bits), &c->b);
    };
    size_t kept = 0, rows = pick.row_count(ny), cols = pick.col_count(nx); // rows kept so far
    for (long row = 0; row < ny; row++) {
        s.bit_pos = 0;
        size_t row_start = s.pos, out = kept * cols;
        bool keep = kept < rows && pick.row(kept) == row;
        if (packed) {
            if (gv_cgm_bin_left() < size_t(row_bytes)) return 1; // the alignment bytes took it
            for (size_t k = 0; keep && k < cols; k++)
                gv_cgm_cells_put(*cells, out + k,
                                 gv_cgm_cells_at(&s.elem[row_start], uint64_t(pick.col(k)),
                                                 int(bits), per_cell));
            s.pos = row_start + size_t(row_bytes);
        } else {
            size_t k = 0;
            for (long i = 0; i < nx;) {
                long count;
                GvCgmColor c{0, 0, 0};
                if (GvCgmBinIn().integer(&count) || cell(&c)) return 1;
                s.bit_pos = 0;
                if (count <= 0) continue;
                i = count < nx - i ? i + count : nx;
                for (; keep && k < cols && pick.col(k) < i; k++)
                    gv_cgm_cells_put(*cells, out + k, c);
            }
        }
        kept += keep;
        if (aligned && row + 1 < ny && (s.pos - row_start) % 2 && gv_cgm_bin_left()) s.pos++;
        gv_cgm_progress();
    }
    return 0;
}

int gv_cgm_bin_defaults(GvCgmIn &)
{
    GvCgmPlayState &s = gv_cgm_st();
    // Defaults inside defaults would recurse without end.
    if (s.in_defaults) return 1;
    std::vector<unsigned char> copy(s.elem.begin(), s.elem.begin() + long(s.elem_len));
    size_t at = 0;
    int cls, id, stop = 0;
    s.in_defaults = 1;
    while (!stop && at < copy.size() && !gv_cgm_bin_frame_copy(copy, &at, &cls, &id))
        stop = gv_cgm_bin_dispatch(cls, id);
    s.in_defaults = 0;
    return stop ? -1 : 0;
}

namespace {

void text_append(std::string *text, const char *format, double v)
{
    char piece[64];
    std::snprintf(piece, sizeof piece, format, v);
    *text += piece;
    *text += ' ';
}

void text_append_long(std::string *text, long v) { text_append(text, "%.0f", double(v)); }

int gdp_header(std::vector<GvCgmPoint> &p)
{
    GvCgmBinIn in;
    std::string text;
    p.assign(4, GvCgmPoint{0, 0});
    for (GvCgmPoint &q : p)
        if (in.point(&q)) return 1;
    if (gv_cgm_bin_left() < 2) return 1;
    gv_cgm_st().pos += 2;
    long ints[9];
    double reals[8];
    for (int i = 0; i < 6; i++)
        if (in.real(&reals[i])) return 1;
    for (int i = 0; i < 3; i++)
        if (in.integer(&ints[i])) return 1;
    for (int i = 6; i < 8; i++)
        if (in.real(&reals[i])) return 1;
    for (int i = 3; i < 7; i++)
        if (in.integer(&ints[i])) return 1;
    for (int i = 0; i < 6; i++) text_append(&text, "%g", reals[i]);
    for (int i = 0; i < 3; i++) text_append_long(&text, ints[i]);
    text_append(&text, "%g", reals[6]);
    text_append(&text, "%g", reals[7]);
    for (int i = 3; i < 7; i++) text_append_long(&text, ints[i]);
    gv_cgm_play_gdp(-4, p, text);
    return 0;
}

int gdp_samples()
{
    GvCgmTrace &t = gv_cgm_st().trace;
    std::string text;
    static const int bytes[] = {2, 4, 4, 1, 2, 1};
    if (t.count > GV_CGM_MAX_SAMPLES) return gv_cgm_limit();
    if (!t.seen || t.format < 0 || t.format > 5 || t.count <= 0) return 1;
    for (int i = 0; i < t.count; i++) {
        long v;
        if (t.format == 2) {
            double f;
            if (gv_cgm_read_real_code(0, &f)) return 1;
            text_append(&text, "%g", f);
        } else {
            if (gv_cgm_read_sint_bytes(bytes[t.format], &v)) return 1;
            text_append_long(&text, v);
        }
        if (t.format >= 4) {
            if (GvCgmBinIn().colr_index(&v)) return 1;
            text_append_long(&text, v);
        }
    }
    gv_cgm_play_gdp(-5, {}, text);
    return 0;
}

} // namespace

int gv_cgm_bin_gdp(GvCgmIn &in)
{
    long id;
    if (in.integer(&id)) return 1;
    std::vector<GvCgmPoint> p;
    if (id == -4) return gdp_header(p);
    if (id == -5) return gdp_samples();
    return 0;
}
