// Playback: the VDC-to-pixel mapping, attribute maps and the drawing of each primitive.
#pragma once

#include <string>
#include <vector>

#include "gv/cgm/gv_cgm_play_state.h"

// Pixels of a coordinate, bounded so that any value a file holds converts safely.
int gv_cgm_round(double v);
// VDC to canvas pixels and back: the fitted scales, or while the metric flag is set the canvas's
// pixels per millimetre times the scale factor.
int gv_cgm_x_map(double x);
int gv_cgm_y_map(double y);
int gv_cgm_dist_map(double d);
double gv_cgm_x_unmap(int px);
double gv_cgm_y_unmap(int py);

void gv_cgm_play_vdcext(double x1, double y1, double x2, double y2);
void gv_cgm_visible_window();
// 1 when the box lies wholly outside the visible window.
int gv_cgm_culled(double xmin, double xmax, double ymin, double ymax);
int gv_cgm_points_culled(const GvCgmPoint *p, size_t n);

GvColor gv_cgm_color_map(const GvCgmColor &c);
// The colour table entry of an index; entry 1 for an index outside the table.
const GvCgmColor &gv_cgm_color_entry(long index);
void gv_cgm_color_apply(const GvCgmColor &c);
void gv_cgm_line_type_map(int type);
void gv_cgm_line_width_map(double w, int mode);
void gv_cgm_line_apply();
int gv_cgm_fill_apply();
void gv_cgm_char_height_apply();
void gv_cgm_play_textalign();
void gv_cgm_vertex(const GvCgmPoint &p);

// Incremental forms are accumulated in place first.
void gv_cgm_points_accumulate(std::vector<GvCgmPoint> &p);
void gv_cgm_play_line(const std::vector<GvCgmPoint> &p);
void gv_cgm_play_disjtline(const std::vector<GvCgmPoint> &p);
void gv_cgm_play_marker(const std::vector<GvCgmPoint> &p);
void gv_cgm_play_text(const GvCgmPoint &p, const std::string &text);
void gv_cgm_play_polygon(const std::vector<GvCgmPoint> &p);
void gv_cgm_play_incrpolygon(const std::vector<GvCgmPoint> &p);
void gv_cgm_play_polygonset(const std::vector<GvCgmPoint> &p, const std::vector<int> &flags);
void gv_cgm_play_rect(const GvCgmPoint &a, const GvCgmPoint &b);
// How a cell array of nx x ny cells at P, Q, R reaches the canvas. Along each axis of the
// image handed to the canvas, the cells as they are when there are no more of them than the
// visible pixels of that axis (the canvas zooms them), else one sample per visible pixel,
// taken as the canvas's own zoom takes it: the image never holds more than the pixels it
// fills, and the pick names the cells it reads.
struct GvCgmCellAxis {
    int start = 0, size = 0;   // the target pixels handed for this image axis
    std::vector<long> source;  // each image position's cell along the axis (row or column index)
    std::vector<size_t> kept;  // each image position's place among the picked rows or columns
};
struct GvCgmCellPlan {
    bool rows = true; // image columns run along the cell rows (else along the columns)
    GvCgmCellAxis x, y;
    GvCgmCellPick pick;
};
// 1 when some of the array reaches the canvas, 0 when none does (culled, degenerate or off
// the canvas), -1 when memory is short.
int gv_cgm_cellarray_plan(const GvCgmPoint &P, const GvCgmPoint &Q, const GvCgmPoint &R, long nx,
                          long ny, GvCgmCellPlan *plan);
void gv_cgm_play_cellarray(const GvCgmCellPlan &plan, const GvCgmCells &cells);

// Circles, arcs and ellipses (gv_cgm_draw_arc.cpp); closure 0 pie, 1 chord as in the file.
void gv_cgm_play_circle(const GvCgmPoint &c, double r);
void gv_cgm_play_arc3pt(const GvCgmPoint *p, int closure, bool closed);
void gv_cgm_play_arcctr(const GvCgmPoint &c, const double *v, double r, int closure, bool closed);
void gv_cgm_play_ellipse(const GvCgmPoint *p, const double *v, int mode);

// The private trace elements (gv_cgm_trace.cpp).
void gv_cgm_play_gdp(long id, const std::vector<GvCgmPoint> &p, const std::string &text);
