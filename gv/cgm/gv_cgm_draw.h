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
void gv_cgm_play_cellarray(const GvCgmPoint &P, const GvCgmPoint &Q, const GvCgmPoint &R,
                           const GvCgmCells &cells);

// Circles, arcs and ellipses (gv_cgm_draw_arc.cpp); closure 0 pie, 1 chord as in the file.
void gv_cgm_play_circle(const GvCgmPoint &c, double r);
void gv_cgm_play_arc3pt(const GvCgmPoint *p, int closure, bool closed);
void gv_cgm_play_arcctr(const GvCgmPoint &c, const double *v, double r, int closure, bool closed);
void gv_cgm_play_ellipse(const GvCgmPoint *p, const double *v, int mode);

// The private trace elements (gv_cgm_trace.cpp).
void gv_cgm_play_gdp(long id, const std::vector<GvCgmPoint> &p, const std::string &text);
