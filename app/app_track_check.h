// Whether the eight tracked corners are still the printed target. A corner follow fails only
// on a flat disc, so after the target moved further than the disc between two frames the
// corners sit wherever the disc was strongest: on an edge, on another corner, or on flat
// ground. Four measures tell such corners from the target's, none of them moved by the
// light (a darker frame, a sheet lit from one side) or by blur:
// - the shape: the four outer corners fix a plane homography, which must put the four inner
//   ones where the target's geometry (app_target.h) has them;
// - the roundness: at a corner both gradient directions are strong (the smaller eigenvalue of
//   the structure tensor is a good part of the larger), on an edge only one is;
// - the fade: each corner keeps some of its own strength of the last frame that passed, which
//   a corner on flat paper or table, the target gone, does not;
// - the edges: the ink's edges run where the corners put them, which they do not when a corner
//   rides the edge of a hand or an object over the target.
#pragma once

#include "app/app_track.h"

struct VyRaster;

// The largest distance in pixels between an inner corner and where the homography of the
// outer corners puts it; infinity when the corners are no view of the target's front at all
// (either rectangle not a convex quadrilateral turning the way the tracker labels its
// corners, an inner corner not inside the outer rectangle, two corners nearer than
// APP_TRACK_SPACING_MIN, or no homography). `system` holds the homography's equations.
double app_corners_residual(const AppCorner corners[APP_TRACK_POINTS], AppHomographySystem *system);

// The corners' strengths (the smaller eigenvalue of app_corner_refine, on the image the
// corners were refined on) into `strengths`, with the least roundness (smaller over larger
// eigenvalue) and the least fade (strength over `reference`'s, for the corners whose
// reference is positive; 1 when none is). -1 when a corner has no gradients to measure, or
// lies within APP_TRACK_WINDOW of the image's border: its window is cut there, and the
// target may go on past it.
int app_corners_strength(const VyRaster *image, const AppCorner corners[APP_TRACK_POINTS],
                         const double reference[APP_TRACK_POINTS],
                         double strengths[APP_TRACK_POINTS], double *roundness, double *fade);

// How far from the sides of the two quadrilaterals the image's edges run: at a quarter, half
// and three quarters of each side, the distance in pixels (up to APP_TRACK_EDGE_REACH) from the
// side to the strongest gradient across it within that reach; infinity for a side of no length.
double app_corners_edge_offset(const VyRaster *image, const AppCorner corners[APP_TRACK_POINTS]);

// Measured on rendered clips at 640 x 480 (clean, noise 3 to 8, optics' blur to 2, motion
// blur at up to twice the hand-held pace, a frame defocused to 2.5 pixels or smeared over three
// to six frame times, exposure from 0.4 to 2 times, a sheet with 30% of the light on one side,
// print on its margin, a cluttered table; jumps between any two frames of a moving clip, a
// looped clip, the target leaving the view, a hand over a corner or the whole sheet):
// - corners on the target fit the shape within 4 pixels; after a loop the corners are 10
//   pixels or more off it;
// - their roundness is at least 0.21, 0.17 with motion blur at 1.5 times the pace (0.125 at
//   twice); corners stuck on an edge after a loop have 0.05 or less;
// - their fade is at least 0.09 (a defocused frame; 0.15 a frame at 0.4 of the exposure);
//   corners on a sheet covered by a hand have 0.002;
// - their sides lie within 3 pixels of the edges (5 on a smeared frame or with a hand beside
//   a corner); a corner dragged along its edge by a hand over it leaves them 7 pixels or more.
constexpr double APP_TRACK_RESIDUAL_MAX = 8.0;
constexpr double APP_TRACK_ROUNDNESS_MIN = 0.1;
constexpr double APP_TRACK_FADE_MIN = 0.03;
constexpr int APP_TRACK_EDGE_REACH = 8;
constexpr double APP_TRACK_EDGE_OFFSET_MAX = 5;
// Nearer than the refinement's window, two corners measure the same image corner.
constexpr int APP_TRACK_SPACING_MIN = 2 * APP_TRACK_WINDOW;

// 0 when the tracker's corners, measured on its corner image, are the target (within the four
// limits; the fade only against a frame that passed), with its strengths set to this frame's;
// else -1 with them unchanged.
int app_corners_check(AppTracker *tracker);
