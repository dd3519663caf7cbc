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

struct GvCgmPattern {
    int index, nx, ny;
    std::vector<GvCgmColor> cells;
};

struct GvCgmPoint {
    double x, y;
};

// Largest colour table and cell counts a metafile may ask for: beyond them the element fails.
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

    std::vector<GvCgmPoint> points;

    // Mapping.
    int txmin, txmax, tymin, tymax;
    int vxmin, vymin, vxmax, vymax;
    GvCgmFit fit;

    // Metafile descriptor.
    int vdc_type = 0;
    int int_prec = 1, real_prec = 2, index_prec = 1, colr_prec = 0, colr_index_prec = 0;
    long max_colr_index = 63;
    GvCgmColor ext_min{0, 0, 0}, ext_max{255, 255, 255};
    std::vector<GvCgmColor> colors;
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
// Resets the colour table to max + 1 entries, 0 white, 1 black, the rest black.
void gv_cgm_colors_reset(long max);
