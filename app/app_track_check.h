// Whether the eight tracked corners are still the printed target. A corner follow fails only
// on a flat disc, so after the target moved further than the disc between two frames the
// corners sit wherever the disc was strongest: on an edge, on another corner, or on flat
// ground. Four measures tell such corners from the target's. The shape and the sides are
// geometry, which light does not move; the roundness and the fade are ratios of corner
// strengths, so a darker frame or a sheet lit from one side moves them little, but blur and a
// bad frame lower them a good deal, which their loose limits below allow for:
// - the shape: the four outer corners fix a plane homography, which must put the four inner
//   ones where the target's geometry (app_target.h) has them;
// - the roundness: at a corner both gradient directions are strong (the smaller eigenvalue of
//   the structure tensor is a good part of the larger), on an edge only one is;
// - the fade: each corner keeps some of its own strength of the last frame that passed, which
//   a corner on flat paper or table, the target gone, does not;
// - the sides: the ink's edges run from corner to corner, straight or bowed by a lens, which
//   they do not when a corner rides the edge of a hand or an object over the target.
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
// lies within APP_TRACK_WINDOW of the image's border: where the target goes on past the
// border, the border cuts its ink, and the refinement takes the cut for a corner.
int app_corners_strength(const VyRaster *image, const AppCorner corners[APP_TRACK_POINTS],
                         const double reference[APP_TRACK_POINTS],
                         double strengths[APP_TRACK_POINTS], double *roundness, double *fade);

// How the image's edges run along the sides of the two quadrilaterals: at
// APP_TRACK_SIDE_SAMPLES places spread along each side, the offset across it (within
// APP_TRACK_EDGE_REACH, in sub-pixels) of the strongest gradient, fitted by a line from corner
// to corner with a bow, o(t) = a (1 - t) + b t + c t (1 - t). A lens bows straight sides but
// keeps them ending at their corners; a corner off the ink's corner leaves its side's edge
// away from it. The worst over the sides: `end`, the fit's offset at a corner (|a|, |b|);
// `bow`, the bow's height at the middle (|c| / 4); `spread`, the samples' distance from the
// fit; and `width`, the median over the samples of the gradient's width across the edge at
// half its height (how soft the image is); `band`, the narrowest gap between an outer side and
// the inner one beside it (how wide a blur the target shows before its edges run together);
// `ink_x`, `ink_y`, where each corner's two fitted edges meet; `found`, every end within its
// side's search. Every part is infinite (the band 0) for a side of no length.
AppSidesFit app_corners_sides(const VyRaster *image, const AppCorner corners[APP_TRACK_POINTS]);

// How far a blur whose edges are `width` pixels wide (app_corners_sides) may have pulled the
// refined corners, beyond what it does on a sharp image: APP_TRACK_PULL_RATE per pixel past
// APP_TRACK_SHARP_WIDTH.
double app_blur_pull(double width);

// How far the pose of the corners may lie from the truth, as a share of the camera's
// distance from the target: the larger distance from the pose of the ink's corners that the
// sides' edges give (`sides`) and from the pose of the corners moved back by the pull the blur
// allows, plus the spread that rounding the corners to whole pixels gives the pose (each
// coordinate's slope times the deviation of a uniform error over a pixel, summed in squares);
// infinite when an edge was not found or a pose fails. Corners pulled into the ink by a blur,
// or off the ink's corners for any other reason, give a pose as far off as the first part; on
// a far target, where a pixel moves the pose a long way, the second part is most of it.
double app_corners_pose_shift(const AppCorner corners[APP_TRACK_POINTS], const AppSidesFit &sides,
                              int centre_x, int centre_y);
// Whether the tracker's corners are the target's in this frame (app_track_trusted) and carry
// a pose: their pose shift within APP_TRACK_POSE_SHIFT_MAX. Such a frame shows its overlay.
bool app_track_drawn(const AppTracker *tracker);

// The corner whose seven others fit the target best: for each corner, the homography of the
// target's other corners to theirs; the one whose seven it fits most closely (their largest
// distance from it in `fit`), with where the other rectangle's homography puts it, moved by
// the growth or shrink its own rectangle's three others show, in (x, y): within a few pixels
// of the refinement's place for an inner corner, up to about 11 for an outer one, which the
// smaller rectangle reaches out to. -1 when no seven have a homography.
int app_corners_odd(const AppCorner corners[APP_TRACK_POINTS], AppHomographySystem *system,
                    double *x, double *y, double *fit);

// Every measure of the tracker's corners on its corner image, and the first that refuses them.
void app_corners_measure(AppTracker *tracker, AppCornersMeasures *measures);
// Every measure whose limit the view does not keep, a bit (1 << AppCheckRefusal) each, and the
// first of them in the order of AppCheckRefusal.
unsigned app_corners_refusals(const AppCornersMeasures &measures);
AppCheckRefusal app_corners_judge(const AppCornersMeasures &measures);
// "passed", "shape", "border", "roundness", "fade", "end", "spread".
const char *app_check_refusal_name(AppCheckRefusal refusal);

// Measured on rendered clips at 640 x 480 (clean, noise 3 to 8, optics' blur to 2, motion
// blur at up to three times the hand-held pace, a frame defocused to 2.5 pixels or smeared
// over three to six frame times, exposure from 0.4 to 2 times, a sheet with 30% of the light on
// one side, print on its margin, a cluttered table, a wide lens (barrel distortion k1 -0.2 and
// -0.3 on the radius over 520 pixels, vignetting to 0.6) with the target at 22 to 30 cm, JPEG
// frames at quality 40 to 80, focus hunting and a lens out of focus rendered in linear light
// under a tone curve of 2.2 (a Gaussian to 4 pixels, a disc to a radius of 5); jumps between
// any two frames of a moving clip, a looped clip, the target leaving the view, a hand over a
// corner or the whole sheet, frames turned, mirrored or of another scene):
// - a blur pulls the refined corners into the ink and moves the sides' ends and the shape with
//   them (soft frames kept: end to 10.7, shape to 15.3). The pull is what the soft limits
//   allow for: on clean views the sides' end grows by 0.74 pixels per pixel of edge width
//   under a Gaussian and by 1.25 under a disc (2.5 to 9.3 pixels from sharp to a disc of
//   radius 6), the shape residual by up to 1.2, so both limits grow by APP_TRACK_PULL_RATE per
//   pixel of width past a sharp image's (3.4 to 3.85; 10.4 at a Gaussian of 3.5, 11.8 at 4, 8
//   at a disc of 5). The kept clips need at most 0.84 pixels of it a pixel, a disc of 6
//   through the lens with JPEG at 40 0.93. A soft view still refuses what stands out of its
//   blur: a hand's corner 0.2 past the end's limit at a blur of 2, a sheet printed with
//   another target 1.3 past the shape's (1.6 through the lens, whose bow it allows for). The
//   true target through the -0.2 lens, out of focus by a disc of 7 and JPEG at 60, comes
//   within 0.21 of the shape's limit, which a pull of 1.1 a pixel, or one only past a width
//   of 5, would take below it;
// - corners on the target fit the shape, beyond the common growth or shrink, within 2.6
//   pixels on sharp frames and through the -0.3 lens (7.6 before that part was taken out),
//   6.6 soft (a Gaussian of 6), 9.6 on a hunt's softest frame; another target's print, its
//   inner rectangle 5 units off, gives 8.6 sharp, 7 units 12.3 to 15.6 under a Gaussian of 2
//   to 8, and 4.5 units through the lens 11.9; after a loop the corners are 10 pixels or more
//   off it;
// - their roundness is at least 0.21, 0.17 with motion blur at 1.5 times the pace (0.125 at
//   twice), 0.11 with a disc of 5 held close; corners stuck on an edge after a loop have 0.05
//   or less, a corner with a faint second edge 0.072;
// - their fade is at least 0.09 (a defocused frame; 0.15 a frame at 0.4 of the exposure, 0.18
//   a smeared one); corners on a sheet covered by a hand have 0.002;
// - their sides end within 4.4 pixels of the corners on sharp frames (the refinement puts a
//   corner about 3 pixels inside the ink's corner; 5.7 with JPEG frames through the lens at
//   -0.3 and 23.5 cm), the samples within 1.1 pixels of the fit (1.8 soft); a corner dragged
//   along its edge by a hand over it leaves its side ending 7.8 pixels from it in the first
//   frame refused (5.5 in the one before, its corner 5.6 pixels off), a frame of another
//   picture 11 or more with the samples 11 or more off the fit. A hard shadow (0.1 of the
//   light) whose edge runs over the paper beside a side has its edge up to 20 pixels off the
//   ink's and stronger than the ink's in the shadow: the ink's edge rises from ink to paper,
//   and is the nearest of the edges above half the strongest (only the strongest: the target
//   lost at that shadow; a quarter: a darker shadow lost sooner);
// - with one corner 13 pixels off, the seven others fit their homography within 3 to 6.5
//   pixels; the repair takes seven that fit within a quarter of the ink's band (an eighth
//   loses the shadow's target, a half repairs a jump's corners into passing);
// - the pose shift follows the pose's true error within a few percent where the sides' edges
//   are found (a Gaussian of 2: 0.152 against 0.136, of 4 0.163 against 0.165, a disc of 10
//   0.43 against 0.61); rounding the corners spreads the pose by 0.01 to 0.02 of the distance
//   on a near target, 0.04 to 0.21 on a far one (bands 19 pixels), whose sharp frames showed
//   poses 25 and 30% off without it where the true corners' rounded pose is 9 and 5%. No
//   frame shown is more than 14.1% off held close out of focus and on hunts to 4 pixels, 16%
//   on a far target's hunts (about a third of its frames shown);
// - soft frames: a far target's corners run together from an edge width of about 0.35 of its
//   band; a hunt to 4 pixels on a near one reaches 0.29.
constexpr double APP_TRACK_RESIDUAL_MAX = 8.0;
constexpr double APP_TRACK_ROUNDNESS_MIN = 0.1;
constexpr double APP_TRACK_FADE_MIN = 0.03;
constexpr int APP_TRACK_EDGE_REACH = 14;
constexpr double APP_TRACK_EDGE_GAP_SHARE = 0.45;
constexpr double APP_TRACK_EDGE_PEAK_SHARE = 0.5;
constexpr int APP_TRACK_SIDE_SAMPLES = 7;
constexpr double APP_TRACK_SIDE_END_MAX = 6;
constexpr double APP_TRACK_SIDE_SPREAD_MAX = 3;
constexpr double APP_TRACK_SHARP_WIDTH = 3.6;
constexpr double APP_TRACK_PULL_RATE = 1.3;
constexpr double APP_TRACK_SHAPE_PULL_SHARE = 0.25;
constexpr double APP_TRACK_SOFT_SHARE = 0.3;
constexpr double APP_TRACK_POSE_SHIFT_MAX = 0.15;
constexpr double APP_TRACK_ODD_FIT_SHARE = 0.25;
// Nearer than the refinement's window, two corners measure the same image corner.
constexpr int APP_TRACK_SPACING_MIN = 2 * APP_TRACK_WINDOW;

// 0 when the tracker's corners, measured on its corner image, are the target (within the
// limits of the four measures; the fade only against a frame that passed), with its strengths set
// to this frame's; else -1 with them unchanged. The measures stay in the tracker.
int app_corners_check(AppTracker *tracker);

// Follows the tracker's corners into this frame and checks them: true with the corners (and
// the trusted corners) on the target. Corners that fail their check (not too soft to tell)
// get one repair: the corner whose seven others fit the target best, when they fit it within
// APP_TRACK_ODD_FIT_SHARE of the ink's band, is refined again from where those seven put it,
// within half the way to where the follow took it, and the corners are checked again. After
// a miss the corners are followed from where the miss left them and, when that fails, from
// the trusted corners; false leaves the corners where the first follow (and its repair) put
// them.
bool app_track_follow(AppTracker *tracker);
