// Test and demonstration equipment: renders the printed target (the two nested rectangles
// of app/app_target.h on a sheet of paper lying on a table) as a pinhole camera under a known
// pose sees it, with the optics' blur and seeded sensor noise, into packed RGB frames laid
// out as the program's frame buffer (bottom row first), and writes clips of such frames.
//
// Camera model (the program's): a world point (X, Y, 0) goes to the camera point
// (xc, yc, zc) = R (X, Y, 0) + T and to the pixel column cx + f xc / zc and row
// cy + f yc / zc, with (cx, cy) = (width / 2, height / 2) truncated and row 0 the first line
// of the buffer; a pixel's centre lies at its integer coordinates. A scene may add a lens's
// radial distortion, which the program does not model: the pinhole pixel p (from the
// centre) goes to p (1 + k1 r^2), r being |p| over the lens's normalising focal length.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TargetPose {
    double f = 600;           // focal length in pixels
    double R[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}; // row-major, camera from world
    double T[3] = {0, 0, 400}; // camera-frame position of the target origin
};

// Rz(roll) Rx(tilt) Ry(pan), angles in degrees; T = (shift_x, shift_y, distance).
TargetPose target_pose(double tilt, double pan, double roll, double distance, double shift_x = 0,
                       double shift_y = 0, double f = 600);

// The same camera turned, then moved so that the target point (aim_x, aim_y) lies on the
// optical axis at the distance: T = (0, 0, distance) - R (aim_x, aim_y, 0). The tracker's
// search starts at the image centre, which must lie inside the inner rectangle; the
// calibration needs the target origin off the axis (Ty not 0).
TargetPose target_pose_aimed(double tilt, double pan, double roll, double distance, double aim_x,
                             double aim_y, double f = 600);
// The inner rectangle's centre, the natural aim.
constexpr double TARGET_AIM_X = -5.5, TARGET_AIM_Y = 15;

// Frame k of n of a camera sweeping over the target, aimed at the inner rectangle's centre:
// tilt 25 to 45 degrees, pan 0 to 8, roll -8 to 8, distance 380 to 350. With n = 12 a corner
// moves up to 10 pixels a frame, within the tracker's refinement disc.
TargetPose target_pose_sweep(int k, int n);

// The camera position as the program prints it: c solves R c = -T, printed (c1, c2, -c3).
void target_camera_position(const TargetPose &pose, double out[3]);
double target_distance(const TargetPose &pose); // |T|: camera to target origin

struct TargetScene {
    int width = 640, height = 480;
    double blur = 0.8;      // deviation of the optics' Gaussian spread, pixels (0: none)
    double noise = 2.0;     // deviation of the sensor noise, grey levels (0: none)
    uint64_t seed = 1;      // noise of frame k comes from (seed, k)
    int supersample = 4;    // samples per pixel side for the area coverage
    double vignette = 0.12; // brightness lost at the image corners
    double margin = 25;     // paper around the outer rectangle, target units
    unsigned char paper[3] = {235, 233, 228};
    unsigned char ink[3] = {28, 28, 32};
    unsigned char table[3] = {118, 104, 92};
    // Disturbances an ordinary webcam and desk give (all off by default):
    double exposure = 1;     // brightness factor of the whole frame (automatic exposure)
    double side_light = 0;   // light lost from the sheet's +x edge to its -x edge (0.6: 40% left)
    uint64_t clutter = 0;    // seed of boxes lying on the table (0: a bare table)
    bool margin_print = false; // text and a logo printed on the sheet's margin
    double hand_x = 0, hand_y = 0, hand_r = 0; // a hand over the sheet: a disc on the plane
    double k1 = 0;                             // radial distortion (negative: a wide lens's barrel)
    double lens_f = 0;    // its normalising focal length (0: 520 at 640 pixels' width)
    int jpeg_quality = 0; // a JPEG round trip at this quality, 4:2:0 (0: none)
    // A camera's tone curve: with gamma > 0 the colours above are what it shows of them, the
    // scene is lit, exposed, vignetted and blurred as light (the colours decoded with this
    // exponent) and encoded again before the noise, as a sensor and its optics see it, so a
    // soft edge spreads the paper's white into the ink (0: all in the colours' own units).
    double gamma = 0;
    // Focus: a Gaussian of this deviation on top of the optics' blur, and a defocus disc of
    // this radius (a lens out of focus), both in pixels (0: sharp).
    double focus = 0, defocus = 0;
    double zoom = 1; // the image magnified about its centre (a lens breathing as it focuses)
    double misprint = 0; // another target's sheet: its inner rectangle this far off in +x
    // A hard shadow on the desk (a head between the lamp and the desk): inside the circle of
    // radius shadow_r about the plane point (shadow_x, shadow_y) only shadow_light of the light
    // falls, the edge spread over shadow_penumbra (all in the target's units; 0: no shadow).
    double shadow_light = 0, shadow_x = 0, shadow_y = 0, shadow_r = 0, shadow_penumbra = 4;
};

// Image position (column, row) of a world point on the target plane; false when the point is
// not in front of the camera.
bool target_project(const TargetPose &pose, const TargetScene &scene, double X, double Y,
                    double *column, double *row);
// The eight corners' true image positions, x then y per corner.
void target_corners(const TargetPose &pose, const TargetScene &scene, double corners[16]);

// One frame (frame index k chooses the noise): width x height x 3 bytes, bottom row first.
void target_render(const TargetScene &scene, const TargetPose &pose, int k,
                   std::vector<unsigned char> &rgb);

// Frame k exposed while the camera moves along `path` (pose of time t, in frames) from t0 to
// t1: the mean of `samples` views along the way (motion blur), then blur and noise as above.
void target_render_moving(const TargetScene &scene, const std::function<TargetPose(double)> &path,
                          double t0, double t1, int samples, int k, std::vector<unsigned char> &rgb);

// Frames that are not a view of the scene as the tracker last saw it (width x height x 3,
// bottom row first): turned by quarter turns about the image centre (on black where the turn
// leaves the frame), or mirrored left to right.
std::vector<unsigned char> target_frame_turned(const std::vector<unsigned char> &rgb, int width,
                                               int height, int quarters);
std::vector<unsigned char> target_frame_mirrored(const std::vector<unsigned char> &rgb, int width,
                                                 int height);

// A camera held in the hand over the target at time t (in frames): slow sways of tilt, pan,
// roll, distance (by 25 about `distance`) and aim (about (aim_x, aim_y)) together, the corners
// moving up to about 5 pixels a frame at 640 x 480 with the default distance and focal length.
TargetPose target_pose_hand(double t, double distance = 370, double f = 600,
                            double aim_x = TARGET_AIM_X, double aim_y = TARGET_AIM_Y);

// A webcam's autofocus hunting: from frame `start` on, every `period` frames for `length`, a
// blur rising to `peak` and back (half a sine); 0 elsewhere.
double target_focus_hunt(int k, double peak, int start = 30, int period = 60, int length = 12);
// Frame k of the hunt on the scene: a Gaussian to `focus` on top of its own, a disc to
// `defocus` where it has a smaller one, and the image breathing 2% with it.
void target_scene_hunting(TargetScene &scene, int k, double focus, double defocus = 0);

// A clip: frame k of `poses` rendered with noise k. The path names a multi-image file of the
// format (a registered imaging-toolkit name such as "TIFF" or "GIF"), or, when it holds a
// printf integer conversion such as "%03d", one file per frame. Returns 0, else a message.
// threads: frames rendered at once, on threads of their own (keep 1 in a Win32 program: the
// threads would not be Wine's). `vary`, when given, changes the scene of frame k (its size
// stays the scene's).
std::string target_clip_write(const std::string &path, const std::string &format,
                              const TargetScene &scene, const std::vector<TargetPose> &poses,
                              int threads = 1,
                              const std::function<void(int k, TargetScene &scene)> &vary = {});

// One text line per frame: "k f r1..r9 Tx Ty Tz camx camy camz u0 v0 ... u7 v7" (%.17g).
std::string target_truth_write(const std::string &path, const TargetScene &scene,
                               const std::vector<TargetPose> &poses);
