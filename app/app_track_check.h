// Whether the eight tracked corners are still the printed target. A corner follow fails only
// on a flat disc, so after the target moved further than the disc between two frames the
// corners sit wherever the disc was strongest: on an edge, or on another corner. Two
// measures tell such corners from the target's:
// - the shape: the four outer corners fix a plane homography, which must put the four inner
//   ones where the target's geometry (app_target.h) has them;
// - the strength: a corner that slid along an edge is far weaker than the target's others.
#pragma once

#include "app/app_track.h"

struct VyRaster;

// The largest distance in pixels between an inner corner and where the homography of the
// outer corners puts it; infinity when the corners are no view of the target's front at all
// (either rectangle not a convex quadrilateral turning the way the tracker labels its
// corners, an inner corner not inside the outer rectangle, two corners nearer than
// APP_TRACK_SPACING_MIN, or no homography).
double app_corners_residual(const AppCorner corners[APP_TRACK_POINTS]);
// The weakest corner's strength (the smaller eigenvalue of app_corner_refine, on the image
// the corners were refined on) over the strongest's, or over `reference` when that is larger:
// 0 to 1. With the strongest corner of the last frame that passed as the reference, a frame
// whose corners all sit on flat paper or table (the target gone) fails too.
double app_corners_contrast(const VyRaster *image, const AppCorner corners[APP_TRACK_POINTS],
                            double reference, double *strongest);

// Measured on rendered clips (clean, noisy, blurred up to 3 pixels, far, near, steep, and
// jumps between any two frames of a moving clip): corners on the target stay within 7.4
// pixels and above a contrast of 0.40; after a jump that took them off it the contrast is
// at most 0.035, and corners that left the view or snapped to other corners have residuals
// of 11 pixels or more.
constexpr double APP_TRACK_RESIDUAL_MAX = 8.0;
constexpr double APP_TRACK_CONTRAST_MIN = 0.12;
// Nearer than the refinement's window, two corners measure the same image corner.
constexpr int APP_TRACK_SPACING_MIN = 2 * APP_TRACK_WINDOW;

// 0 when the corners are the target (within both limits), with `strength` (the reference of
// app_corners_contrast, 0 for a first frame) set to this frame's strongest corner; else -1
// with it unchanged.
int app_corners_check(const VyRaster *image, const AppCorner corners[APP_TRACK_POINTS],
                      double *strength);
