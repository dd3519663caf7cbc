// The player's state, shared by the two readers, the element handlers and the drawing code.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gv/cgm/gv_cgm_play.h"
#include "gv/cgm/gv_cgmdrv.h"
#include "gv/gv.h"

// In indexed mode the index is in r.
struct GvCgmColor {
    uint32_t r, g, b;
};

// Cells as read: nx x ny cells of per_cell components (1 indexed, 3 direct) of `bits` bits
// each (1, 2, 4, 8, 16, 24 or 32; clear text 32), packed row by row without padding. A cell
// array keeps only the cells its pick names, in the pick's order.
struct GvCgmCells {
    long nx = 0, ny = 0;
    int bits = 32, per_cell = 1;
    std::vector<unsigned char> data;
};
// 1 when memory is short.
int gv_cgm_cells_init(GvCgmCells *c, long nx, long ny, int bits, int per_cell);
void gv_cgm_cells_put(GvCgmCells &c, size_t k, const GvCgmColor &v);
GvCgmColor gv_cgm_cells_get(const GvCgmCells &c, size_t k);
// Cell k of cells packed as GvCgmCells holds them, from data.
GvCgmColor gv_cgm_cells_at(const unsigned char *data, uint64_t k, int bits, int per_cell);

// The rows and columns of an element's cells that are kept, ascending and distinct: those
// whose pixels reach the canvas for a cell array, all of them for a pattern table.
struct GvCgmCellPick {
    bool all = false; // every cell; else those of the rows and columns listed
    std::vector<long> rows, cols;
    size_t row_count(long ny) const { return all ? size_t(ny) : rows.size(); }
    size_t col_count(long nx) const { return all ? size_t(nx) : cols.size(); }
    long row(size_t k) const { return all ? long(k) : rows[k]; }
    long col(size_t k) const { return all ? long(k) : cols[k]; }
};

struct GvCgmPattern {
    int index;
    GvCgmCells cells;
    long serial; // the table entry's number in the play, to know the pattern set on the canvas
};

// What a pattern's colours on the canvas were made from: the table entry's serial, the
// colour table's version, the colour mode and extent, and the part of the table handed over.
struct GvCgmPatternKey {
    long serial = -1, colors = -1;
    int mode = -1;
    GvCgmColor ext{0, 0, 0};
    long w = 0, h = 0, first = 0;
    bool operator==(const GvCgmPatternKey &o) const
    {
        return serial == o.serial && colors == o.colors && mode == o.mode && ext.r == o.ext.r &&
               ext.g == o.ext.g && ext.b == o.ext.b && w == o.w && h == o.h && first == o.first;
    }
};
struct GvCgmPatternColors {
    GvCgmPatternKey key;
    std::vector<GvColor> colors;
};
// The patterns' colours kept, the last used first: up to this many cells beside the last.
constexpr size_t GV_CGM_PATTERN_KEPT_CELLS = size_t(1) << 22;

struct GvCgmPoint {
    double x, y;
};

// Largest colour table and pattern table a metafile may ask for: beyond them the element is
// dropped and the play reports it. A pattern table is kept whole (a metafile being written gets
// all of it), so its cells are bounded; a cell array keeps only the cells that reach the canvas
// and is bounded by the canvas, whatever it claims.
constexpr long GV_CGM_MAX_COLORS = 65536;
constexpr long GV_CGM_MAX_CELLS = 1L << 24;
constexpr long GV_CGM_MAX_SAMPLES = 1L << 20;

struct GvCgmTrace {
    GvCgmPoint p[4];
    double f[6];          // F1..F6
    int mode, format, count; // F7, F8, F9
    double cell_a, cell_b;   // F10, F11
    int number;
    int seen; // a header has been read
};

// The extent's fit into the target and the visible window it gives, in VDC.
struct GvCgmFit {
    double X1 = 0, X2 = 1, Y1 = 0, Y2 = 1;
    double sx = 1, sy = 1, ppmm_x = 1, ppmm_y = 1;
    double win_left = 0, win_right = 0, win_bottom = 0, win_top = 0;
};

struct GvCgmPlayState {
    FILE *file = nullptr;
    long file_size = 0;
    int encoding = 1; // 1 binary, 2 clear text

    // Binary element.
    std::vector<unsigned char> elem;
    size_t elem_len = 0, pos = 0;
    int bit_pos = 0;
    int in_defaults = 0;
    int limited = 0; // an element was dropped for a limit: the play reports it

    std::vector<GvCgmPoint> points;
    // A cell array's kept cells and the planes of its image: grown, never shrunk, in a play.
    GvCgmCells cells;
    std::vector<unsigned char> planes;

    // Mapping.
    int txmin, txmax, tymin, tymax;
    int vxmin, vymin, vxmax, vymax;
    GvCgmFit fit;

    // Metafile descriptor.
    int vdc_type = 0;
    int int_prec = 1, real_prec = 2, index_prec = 1, colr_prec = 0, colr_index_prec = 0;
    long max_colr_index = 63;
    GvCgmColor ext_min{0, 0, 0}, ext_max{255, 255, 255};
    // The colour table of max_colr_index + 1 entries: an entry not set since the last reset
    // (its colors_set older than colors_table, or past the vector) is black.
    std::vector<GvCgmColor> colors;
    std::vector<long> colors_set;
    long colors_table = 0;
    std::vector<std::string> fonts;

    // Picture descriptor and control.
    int scale_mode = 0;
    double scale_factor = 1.0;
    short metric = 0;
    int colr_mode = 0;
    int line_width_mode = 1, marker_size_mode = 1, edge_width_mode = 1;
    double ext[4] = {0, 0, 32767, 32767};
    int extent_fitted = 0; // an extent has been fitted into the target
    double ext_declared[4] = {0, 0, 32767, 32767}; // the last extent before its callback
    int vdc_int_prec = 1, vdc_real_prec = 2;
    int first_picture = 1;
    // The picture descriptor and fit every picture begins with: as they stood at the first
    // BEGIN PICTURE, so the defaults with what the metafile defaults replaced.
    struct PictureStart {
        int scale_mode;
        double scale_factor;
        short metric;
        int colr_mode, line_width_mode, marker_size_mode, edge_width_mode;
        int extent_given; // an extent was declared before the first picture: ext
        double ext[4];
        GvColor back_colr;
        GvCgmFit fit;
        int clip[4]; // the canvas's clip rectangle: xmin, xmax, ymin, ymax
    } picture_start{};

    // Attributes.
    int line_type = 1;
    double line_width = 1;
    GvCgmColor line_colr{1, 0, 0};
    int marker_type = 1;
    double marker_size = 1;
    GvCgmColor marker_colr{1, 0, 0};
    int font_index = 1, face = GV_FACE_SYSTEM, style = GV_STYLE_PLAIN;
    GvCgmColor text_colr{1, 0, 0};
    double char_height = 1;
    int align_h = 0, align_v = 0;
    int int_style = 0;
    GvCgmColor fill_colr{1, 0, 0};
    int hatch_index = 1, pat_index = 1;
    std::vector<GvCgmPattern> patterns;
    long pattern_serial = 0;  // table entries read so far
    // The pattern the canvas holds (serial -1 none): a fill with it sets nothing again. The
    // colours of the patterns used last are kept, so that switching between patterns converts
    // none again until its table or the colours change.
    GvCgmPatternKey pattern_held;
    std::vector<GvCgmPatternColors> pattern_colors;
    long colors_version = 0;  // bumped on every change of the colour table or its mapping
    int edge_type = 1;
    double edge_width = 1;
    GvCgmColor edge_colr{1, 0, 0};
    int edge_vis = 0;

    GvCgmTrace trace{};
};

extern GvCgmPlayState *gv_cgm_state;
// The state of the running player; valid only while a play runs.
inline GvCgmPlayState &gv_cgm_st() { return *gv_cgm_state; }

// Calls a registered callback with the driver context first; 1 when it asks to stop.
template <class... A> int gv_cgm_callback(int id, A... args)
{
    GvCallbackFunc f = gv_cgm_callback_get(id);
    return f && f(gv_cgm_driver_get(), args...) == 1;
}
void gv_cgm_progress();
// Drops the element for a limit: marks the play and returns 1, the element's failure.
int gv_cgm_limit();
// Resets the colour table to max + 1 entries, 0 white, 1 black, the rest black.
void gv_cgm_colors_reset(long max);
// Sets entry index (0 to the maximum colour index).
void gv_cgm_color_set(long index, const GvCgmColor &c);
