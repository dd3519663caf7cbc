/*
 * Renders synthetic camera frames of the printed target and writes them as clips with a truth file
 * beside them. The pose builders fill a TargetPose, and target_project and target_corners map
 * plane points through the same pinhole, distortion and zoom that the renderer inverts. For each
 * pixel, render_add traces supersampled rays back through lens_undistort to the plane Z = 0, and
 * shade_at picks the surface, print, hand or clutter and its light. render_finish then applies
 * blur, defocus, the tone curve, seeded noise, byte rounding and an optional JPEG round trip.
 * target_clip_write renders a batch of frames on threads, each from its own copy of the scene, and
 * writes them in frame order.
 */
#include "tests/app/support/target_render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>

#include <jpeglib.h>

#include "app/app_target.h"
#include "vy/formats/vy_formats.h"
#include "vy/vy_file.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// R = A B for row-major 3 x 3 matrices.
void multiply(const double *a, const double *b, double *r) {
    // r must not be a or b: entries of r are written while rows of a and columns of b are still
    // being read.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
}

// Deterministic on every platform: SplitMix64 and the Box-Muller transform.
class Noise {
  public:
    explicit Noise(uint64_t seed) : state_(seed) {}
    // The top 53 bits of the 64-bit output, scaled into [0, 1), so 1.0 itself never comes out.
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double gaussian() {
        double u = uniform(), v = uniform();
        // 1 - u lies in (0, 1], which keeps the log finite. Only the cosine branch is used, so
        // each deviate costs two uniforms.
        return std::sqrt(-2.0 * std::log(1.0 - u)) * std::cos(2.0 * PI * v);
    }

  private:
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint64_t state_;
};

int centre_x(const TargetScene &s) {
    // Truncates the half width, e.g. 641 wide gives 320, so a pixel centre lies exactly on the
    // optical axis.
    return int(s.width / 2.0);
}
int centre_y(const TargetScene &s) {
    return int(s.height / 2.0);
}

double lens_focal(const TargetScene &s) {
    // Without lens_f the normalising length scales with the width, e.g. 1280 pixels gives 1040.
    return s.lens_f > 0 ? s.lens_f : 520.0 * s.width / 640.0;
}

// The pinhole pixel (from the centre) that the lens shows at the distorted pixel (x, y): the
// radius solved from r (1 + k1 r^2) = rd by Newton's steps. A barrel folds back past
// 1 / sqrt(-3 k1), where the lens's view ends: pixels beyond show its rim.
void lens_undistort(const TargetScene &s, double *x, double *y) {
    // Without distortion the distorted and pinhole pixels coincide.
    if (s.k1 == 0) return;
    const double f = lens_focal(s), rd = std::hypot(*x, *y) / f;
    if (rd == 0) return;
    double r = rd;
    if (s.k1 < 0) {
        // fold is where d/dr of r (1 + k1 r^2), that is 1 + 3 k1 r^2, reaches 0, the largest
        // radius the lens can show. For k1 = -0.12, fold = 1/0.6 = 1.667 and the largest distorted
        // radius is fold * 2/3 = 1.111.
        const double fold = 1 / std::sqrt(-3 * s.k1);
        // A pixel past the fold's distorted radius has no solution, so it maps to the rim itself.
        // The Newton loop then stops at once because the slope there is 0.
        if (rd >= fold * (1 + s.k1 * fold * fold))
            r = fold;
        else
            r = std::fmin(rd, fold);
    }
    // Newton's steps start at rd, or at fold for barrels, and move down the rising branch toward
    // the root. A slope of 0 or below would jump past the fold, so the loop stops there.
    for (int i = 0; i < 30; ++i) {
        const double g = r * (1 + s.k1 * r * r) - rd, slope = 1 + 3 * s.k1 * r * r;
        if (slope <= 0) break;
        r -= g / slope;
    }
    *x *= r / rd;
    *y *= r / rd;
}

void lens_distort(const TargetScene &s, double *x, double *y) {
    const double f = lens_focal(s), r2 = (*x * *x + *y * *y) / (f * f), scale = 1 + s.k1 * r2;
    *x *= scale;
    *y *= scale;
}

// A round trip of the frame through the JPEG coder (its default 4:2:0 sampling).
void jpeg_round_trip(int quality, int w, int h, std::vector<unsigned char> &rgb) {
    jpeg_error_mgr errors;
    jpeg_compress_struct c = {};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char *data = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &data, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    // Baseline-compatible tables at the given quality (1 to 100 from the clip tool). The default
    // sampling comes from jpeg_set_defaults.
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        // The frame is top row first in memory as the coder sees it. The round trip keeps the row
        // order, so it does not matter which way up the image is.
        JSAMPROW row = rgb.data() + size_t(c.next_scanline) * w * 3;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    jpeg_decompress_struct d = {};
    d.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, data, size);
    jpeg_read_header(&d, TRUE);
    // Asks for RGB output, so the decoded frame fills the same w * h * 3 buffer it came from.
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = rgb.data() + size_t(d.output_scanline) * w * 3;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    // The memory destination allocated the coded bytes with malloc, and they are released only
    // after decoding has read them.
    std::free(data);
}

// Which surface a point of the plane shows: 0 table, 1 paper, 2 ink.
int surface(double X, double Y, double margin, double misprint) {
    const double *x = app_target_x, *y = app_target_y;
    // The box for index first spans x[first + 2] to x[first] in X and y[first] to y[first + 1] in
    // Y. It is widened by grow on every side and moved by shift in +x.
    auto inside = [&](int first, double grow, double shift) {
        return X - shift >= x[first + 2] - grow && X - shift <= x[first] + grow &&
               Y >= y[first] - grow && Y <= y[first + 1] + grow;
    };
    // The inner box is tested first, so its inside is paper. Ink is then only the ring between it
    // and the outer box, and misprint moves just the inner box.
    if (inside(0, 0, misprint)) return 1;
    if (inside(4, 0, 0)) return 2;
    // The outer box grown by the margin is the sheet. Anything beyond it is table.
    return inside(4, margin, 0) ? 1 : 0;
}

// Separable Gaussian of one float plane, border repeated.
void blur_plane(std::vector<float> &plane, int w, int h, double sigma) {
    // Three deviations each side, e.g. sigma 0.8 gives radius 3 and 7 taps. The taps are
    // normalised to sum 1 so that flat areas keep their level.
    int radius = int(std::ceil(3 * sigma));
    std::vector<float> taps(2 * radius + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += taps[i + radius] = float(std::exp(-0.5 * i * i / (sigma * sigma)));
    for (float &t : taps) t = float(t / sum);
    std::vector<float> tmp(plane.size());
    // Horizontal pass into tmp, then a vertical pass back into the plane. Clamped indices repeat
    // the border pixels.
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            float a = 0;
            for (int i = -radius; i <= radius; ++i)
                a += taps[i + radius] * plane[size_t(r) * w + std::clamp(c + i, 0, w - 1)];
            tmp[size_t(r) * w + c] = a;
        }
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            float a = 0;
            for (int i = -radius; i <= radius; ++i)
                a += taps[i + radius] * tmp[size_t(std::clamp(r + i, 0, h - 1)) * w + c];
            plane[size_t(r) * w + c] = a;
        }
}

// Print on the sheet's margin: a line of "text" (short bars) under the outer rectangle and a
// square logo off its (+x, -y) corner, both more than a refinement disc from the ink at the
// usual distances.
bool margin_printed(double X, double Y) {
    const double *x = app_target_x, *y = app_target_y;
    const double below = Y - y[5];
    // Bars in a band 15 to 20 units beyond y[5], kept 4 units in from both ends. Each 4-unit
    // period holds 2.6 units of bar and 1.4 of gap.
    if (below > 15 && below < 20 && X > x[6] + 4 && X < x[4] - 4 &&
        std::fmod(X - x[6], 4.0) < 2.6)
        return true;
    // The logo is a square of side 8, 14 to 22 units out from the corner (x[4], y[4]) in +X and in
    // -Y.
    const double dx = X - x[4], dy = y[4] - Y;
    return dx > 14 && dx < 22 && dy > 14 && dy < 22;
}

// Objects on the table: tiles of 24 units, about half of them holding a box of a shade of
// their own (seeded).
bool clutter_shade(uint64_t seed, double X, double Y, unsigned char out[3]) {
    const double tile = 24;
    const double fx = std::floor(X / tile), fy = std::floor(Y / tile);
    // The generator is seeded from the seed and the tile's integer indices. Every sample, pixel
    // and frame that falls in a tile therefore sees the same box, whatever order they are rendered
    // in.
    Noise hash(seed * 0x9E3779B97F4A7C15ull ^ (uint64_t(int64_t(fx)) * 0xD6E8FEB86659FD93ull) ^
               (uint64_t(int64_t(fy)) * 0xA0761D6478BD642Full));
    // A draw under 0.45 leaves the tile bare, so about 55% of tiles hold a box. The order of the
    // uniform draws below fixes each box's size and colour, and changing it changes every clutter
    // scene.
    if (hash.uniform() < 0.45) return false;
    const double u = X / tile - fx, v = Y / tile - fy;
    // The box's near edges lie 0.1 to 0.4 of the tile in, and its far edges 0.6 to 0.9, so a box
    // never fills its tile.
    const double u0 = 0.1 + 0.3 * hash.uniform(), v0 = 0.1 + 0.3 * hash.uniform();
    const double u1 = 0.6 + 0.3 * hash.uniform(), v1 = 0.6 + 0.3 * hash.uniform();
    if (u < u0 || u > u1 || v < v0 || v > v1) return false;
    // Each channel is set between 20 and 240.
    for (int ch = 0; ch < 3; ++ch) out[ch] = (unsigned char)(20 + 220 * hash.uniform());
    return true;
}

} // namespace

TargetPose target_pose(double tilt, double pan, double roll, double distance, double shift_x,
                       double shift_y, double f) {
    // Zero angles give the identity R, putting the target origin at (shift_x, shift_y, distance)
    // straight ahead.
    double t = tilt * PI / 180, p = pan * PI / 180, q = roll * PI / 180;
    const double rz[9] = {std::cos(q), -std::sin(q), 0, std::sin(q), std::cos(q), 0, 0, 0, 1};
    const double rx[9] = {1, 0, 0, 0, std::cos(t), -std::sin(t), 0, std::sin(t), std::cos(t)};
    const double ry[9] = {std::cos(p), 0, std::sin(p), 0, 1, 0, -std::sin(p), 0, std::cos(p)};
    double zx[9];
    TargetPose pose;
    multiply(rz, rx, zx);
    // R = (Rz Rx) Ry, in the order the header states.
    multiply(zx, ry, pose.R);
    pose.T[0] = shift_x;
    pose.T[1] = shift_y;
    pose.T[2] = distance;
    pose.f = f;
    return pose;
}

TargetPose target_pose_aimed(double tilt, double pan, double roll, double distance, double aim_x,
                             double aim_y, double f) {
    TargetPose pose = target_pose(tilt, pan, roll, distance, 0, 0, f);
    // Subtracts column 0 of R times aim_x and column 1 times aim_y. The aim point then lands at
    // camera (0, 0, distance) and projects to the image centre.
    for (int i = 0; i < 3; ++i) pose.T[i] -= pose.R[3 * i] * aim_x + pose.R[3 * i + 1] * aim_y;
    return pose;
}

TargetPose target_pose_sweep(int k, int n) {
    // s runs from 0 at the first frame to 1 at the last. A single frame uses s = 0, that is tilt
    // 25, pan 0, roll -8 and distance 380.
    const double s = n > 1 ? double(k) / (n - 1) : 0;
    return target_pose_aimed(25 + 20 * s, 8 * s, -8 + 16 * s, 380 - 30 * s, TARGET_AIM_X,
                             TARGET_AIM_Y);
}

TargetPose target_pose_hand(double t, double distance, double f, double aim_x, double aim_y) {
    // Incommensurate sines keep the sway from repeating within short clips. Tilt stays within 35
    // +/- 10 degrees and roll within +/- 5.
    const double tilt = 35 + 7 * std::sin(0.14 * t) + 3 * std::sin(0.29 * t + 1);
    const double pan = 4 * std::sin(0.09 * t + 0.5) + 2 * std::sin(0.24 * t);
    const double roll = 5 * std::sin(0.11 * t + 2);
    distance += 25 * std::sin(0.06 * t + 1.3);
    // The aim wanders within the inner rectangle, so the image centre stays inside it.
    return target_pose_aimed(tilt, pan, roll, distance, aim_x + 6 * std::sin(0.16 * t),
                             aim_y + 5 * std::sin(0.12 * t + 0.7), f);
}

void target_camera_position(const TargetPose &pose, double out[3]) {
    const double *R = pose.R, *T = pose.T;
    // c = -R^T T, the camera centre in target coordinates, since R is a rotation.
    for (int i = 0; i < 3; ++i) out[i] = -(R[i] * T[0] + R[3 + i] * T[1] + R[6 + i] * T[2]);
    // The third coordinate is negated to match the program's printout.
    out[2] = -out[2];
}

double target_distance(const TargetPose &pose) {
    return std::sqrt(pose.T[0] * pose.T[0] + pose.T[1] * pose.T[1] + pose.T[2] * pose.T[2]);
}

bool target_project(const TargetPose &pose, const TargetScene &scene, double X, double Y,
                    double *column, double *row) {
    const double *R = pose.R, *T = pose.T;
    double xc = R[0] * X + R[1] * Y + T[0];
    double yc = R[3] * X + R[4] * Y + T[1];
    double zc = R[6] * X + R[7] * Y + T[2];
    // A point at or behind the camera plane leaves column and row untouched.
    if (zc <= 0) return false;
    double x = pose.f * xc / zc, y = pose.f * yc / zc;
    // Distortion acts on the pinhole offset from the centre, and zoom scales the distorted offset.
    // The renderer undoes them in the opposite order, so both agree.
    lens_distort(scene, &x, &y);
    *column = centre_x(scene) + scene.zoom * x;
    *row = centre_y(scene) + scene.zoom * y;
    return true;
}

void target_corners(const TargetPose &pose, const TargetScene &scene, double corners[16]) {
    // The inner rectangle's four corners are moved by misprint, like the inner box that surface
    // draws.
    for (int i = 0; i < APP_TARGET_CORNERS; ++i)
        target_project(pose, scene, app_target_x[i] + (i < 4 ? scene.misprint : 0),
                       app_target_y[i], &corners[2 * i], &corners[2 * i + 1]);
}

namespace {

// The light falling on the plane point (X, Y): the side light dims the sheet from its +x edge
// (full light) to its -x edge; a shadow's circle dims what it covers, linearly across its
// penumbra.
double light_at(const TargetScene &scene, double X, double Y) {
    double light = 1;
    if (scene.side_light > 0) {
        // The sheet's +x edge, grown by the margin, gets full light and its -x edge loses
        // side_light. With side_light 0.6 the -x edge keeps 40%, and the table beyond either edge
        // keeps that edge's value.
        const double right = app_target_x[4] + scene.margin, left = app_target_x[6] - scene.margin;
        light -= scene.side_light * std::clamp((right - X) / (right - left), 0.0, 1.0);
    }
    if (scene.shadow_r > 0) {
        const double out = std::hypot(X - scene.shadow_x, Y - scene.shadow_y) - scene.shadow_r;
        // s is 0.5 on the circle and runs linearly over the penumbra. With penumbra 4, points 2
        // units inside are fully shaded and points 2 units outside are fully lit. The 1e-9 floor
        // keeps a zero penumbra from dividing by zero and turns it into a hard edge.
        const double s = std::clamp(0.5 + out / std::fmax(scene.shadow_penumbra, 1e-9), 0.0, 1.0);
        light *= scene.shadow_light + (1 - scene.shadow_light) * s;
    }
    return light;
}

// The light of a colour as the camera shows it (a byte), on the scale of bytes: the colour
// itself without a tone curve.
double light_of(const TargetScene &scene, double colour) {
    // Decodes a byte colour to linear light on the 0 to 255 scale, e.g. with gamma 2.2 paper 235
    // becomes about 213 and ink 28 about 2. render_finish encodes again with 1 / gamma, so
    // unblurred areas come back to their colours.
    return scene.gamma > 0 ? 255 * std::pow(colour / 255, scene.gamma) : colour;
}

// The disc a lens out of focus spreads a point into, its rim's pixels in part: a 2-D
// convolution of one plane, border repeated.
void defocus_plane(std::vector<float> &plane, int w, int h, double radius) {
    // Taps reach half a pixel past the radius so that the rim pixels get partial weight.
    const int reach = int(std::ceil(radius + 0.5));
    std::vector<std::array<float, 3>> taps; // dx, dy, weight
    double sum = 0;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            // Weight falls linearly from 1 to 0 across the unit band about the radius. With radius
            // 1: centre 1, the four neighbours 0.5, diagonals about 0.09, and distance 2 is
            // skipped.
            const double weight = std::clamp(radius + 0.5 - std::hypot(dx, dy), 0.0, 1.0);
            if (weight <= 0) continue;
            taps.push_back({float(dx), float(dy), float(weight)});
            sum += weight;
        }
    std::vector<float> out(plane.size());
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            double a = 0;
            for (const auto &t : taps)
                a += t[2] * plane[size_t(std::clamp(r + int(t[1]), 0, h - 1)) * w +
                                  std::clamp(c + int(t[0]), 0, w - 1)];
            out[size_t(r) * w + c] = float(a / sum);
        }
    // The result is built in a separate buffer because every output reads the unchanged
    // neighbours.
    plane.swap(out);
}

// What a plane point shows, in RGB: the sheet, the target's ink, the print on the margin, a
// hand lying over it, or the table with whatever clutters it.
void shade_at(const TargetScene &scene, double X, double Y, float out[3]) {
    static const unsigned char skin[3] = {196, 142, 118};
    const unsigned char *colour = scene.table;
    unsigned char clutter[3];
    const double hx = X - scene.hand_x, hy = Y - scene.hand_y;
    // The hand covers everything under its disc, sheet and table alike.
    if (scene.hand_r > 0 && hx * hx + hy * hy < scene.hand_r * scene.hand_r) {
        colour = skin;
    } else {
        int s = surface(X, Y, scene.margin, scene.misprint);
        // Margin print turns only paper into ink, never the table.
        if (s == 1 && scene.margin_print && margin_printed(X, Y)) s = 2;
        if (s == 2) colour = scene.ink;
        else if (s == 1) colour = scene.paper;
        else if (scene.clutter && clutter_shade(scene.clutter, X, Y, clutter)) colour = clutter;
    }
    // Light and exposure scale the decoded colour, so with a gamma they act on light, not on
    // bytes.
    const double light = light_at(scene, X, Y) * scene.exposure;
    for (int ch = 0; ch < 3; ++ch) out[ch] = float(light * light_of(scene, colour[ch]));
}

// Adds weight times the view of the scene under the pose (area coverage by supersampling,
// vignetting) to the three planes.
void render_add(const TargetScene &scene, const TargetPose &pose, double weight,
                std::vector<float> planes[3]) {
    const int w = scene.width, h = scene.height, n = std::max(scene.supersample, 1);
    const double *R = pose.R, *T = pose.T;
    const double cx = centre_x(scene), cy = centre_y(scene);
    // A sample's ray t (x, y, f) meets the plane where the world Z, (R^T (t d - T))_z, is 0.
    const double nt = R[2] * T[0] + R[5] * T[1] + R[8] * T[2];
    // The squared distance from the centre to a corner, so vignetting costs exactly the full
    // vignette value at the corners.
    const double rmax2 = cx * cx + cy * cy;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            float sum[3] = {0, 0, 0};
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    // Sample offsets are centred on the pixel centre at integer coordinates, e.g.
                    // n = 4 gives -0.375, -0.125, 0.125, 0.375. Dividing by zoom and undistorting
                    // turns the pixel into its pinhole ray.
                    double x = (c + (j + 0.5) / n - 0.5 - cx) / scene.zoom,
                           y = (r + (i + 0.5) / n - 0.5 - cy) / scene.zoom;
                    lens_undistort(scene, &x, &y);
                    double d[3] = {x, y, pose.f};
                    double nd = R[2] * d[0] + R[5] * d[1] + R[8] * d[2];
                    float rgb[3];
                    // A ray parallel to the plane, or one meeting it behind the camera, sees the
                    // table colour with exposure alone and no light_at.
                    if (nd != 0 && nt / nd > 0) {
                        double t = nt / nd, p[3];
                        for (int a = 0; a < 3; ++a) p[a] = t * d[a] - T[a];
                        double X = R[0] * p[0] + R[3] * p[1] + R[6] * p[2];
                        double Y = R[1] * p[0] + R[4] * p[1] + R[7] * p[2];
                        shade_at(scene, X, Y, rgb);
                    } else {
                        for (int ch = 0; ch < 3; ++ch)
                            rgb[ch] = float(scene.exposure * light_of(scene, scene.table[ch]));
                    }
                    for (int ch = 0; ch < 3; ++ch) sum[ch] += rgb[ch];
                }
            double x = c - cx, y = r - cy;
            // Vignetting is taken at the pixel centre, not per sample. weight lets
            // target_render_moving average several poses into the same planes.
            double light = weight * (1.0 - scene.vignette * (x * x + y * y) / rmax2) / (n * n);
            for (int ch = 0; ch < 3; ++ch) planes[ch][size_t(r) * w + c] += float(light * sum[ch]);
        }
}

// The optics' blur, the sensor's noise of frame k and its clipping to bytes.
void render_finish(const TargetScene &scene, int k, std::vector<float> planes[3],
                   std::vector<unsigned char> &rgb) {
    const int w = scene.width, h = scene.height;
    // Both Gaussians apply at once with deviations added in quadrature, e.g. blur 0.8 and focus
    // 0.6 give 1.0.
    const double sigma = std::hypot(scene.blur, scene.focus);
    for (int ch = 0; ch < 3; ++ch) {
        if (sigma > 0) blur_plane(planes[ch], w, h, sigma);
        if (scene.defocus > 0) defocus_plane(planes[ch], w, h, scene.defocus);
        // Blur and defocus run on linear light before the tone curve encodes it. A soft edge
        // therefore spreads the paper's brightness into the ink.
        if (scene.gamma > 0)
            for (float &v : planes[ch])
                v = float(255 * std::pow(std::max(v, 0.0f) / 255.0, 1 / scene.gamma));
    }
    // The noise depends only on the seed and k, so a frame comes out the same whichever thread
    // renders it and in whatever order.
    Noise noise(scene.seed * 0x100000001B3ull + uint64_t(k) * 0x9E3779B97F4A7C15ull);
    rgb.resize(size_t(w) * h * 3);
    for (size_t i = 0; i < size_t(w) * h; ++i)
        for (int ch = 0; ch < 3; ++ch) {
            double v = planes[ch][i] + (scene.noise > 0 ? scene.noise * noise.gaussian() : 0.0);
            // The noise is added after encoding, in byte units, then rounded half up and clipped
            // to 0 to 255.
            rgb[i * 3 + ch] = (unsigned char)std::clamp(std::floor(v + 0.5), 0.0, 255.0);
        }
    // The JPEG round trip comes last, after noise and clipping, as a webcam's coder sees the
    // sensor's bytes.
    if (scene.jpeg_quality > 0) jpeg_round_trip(scene.jpeg_quality, w, h, rgb);
}

} // namespace

void target_render(const TargetScene &scene, const TargetPose &pose, int k,
                   std::vector<unsigned char> &rgb) {
    std::vector<float> planes[3];
    for (auto &p : planes) p.assign(size_t(scene.width) * scene.height, 0.0f);
    render_add(scene, pose, 1.0, planes);
    render_finish(scene, k, planes, rgb);
}

void target_render_moving(const TargetScene &scene, const std::function<TargetPose(double)> &path,
                          double t0, double t1, int samples, int k,
                          std::vector<unsigned char> &rgb) {
    std::vector<float> planes[3];
    for (auto &p : planes) p.assign(size_t(scene.width) * scene.height, 0.0f);
    samples = std::max(samples, 1);
    // The poses are taken at the midpoints of equal slices, e.g. 4 samples over 0 to 1 use t =
    // 0.125, 0.375, 0.625 and 0.875, each weighing 1/4.
    for (int i = 0; i < samples; ++i)
        render_add(scene, path(t0 + (t1 - t0) * (i + 0.5) / samples), 1.0 / samples, planes);
    render_finish(scene, k, planes, rgb);
}

std::vector<unsigned char> target_frame_turned(const std::vector<unsigned char> &rgb, int width,
                                               int height, int quarters) {
    std::vector<unsigned char> out(rgb.size(), 0);
    TargetScene size;
    size.width = width;
    size.height = height;
    const int cx = centre_x(size), cy = centre_y(size);
    // Brings any count, negative ones included, into 0 to 3, e.g. -1 becomes 3.
    quarters = ((quarters % 4) + 4) % 4;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            // The source pixel that the turn brings to (c, r).
            int dx = c - cx, dy = r - cy, sx = dx, sy = dy;
            // Each quarter maps the offset (sx, sy) to (sy, -sx). Sources outside the frame, as
            // with a non-square frame, leave out's zeroed black.
            for (int q = 0; q < quarters; ++q) std::swap(sx, sy), sy = -sy;
            sx += cx;
            sy += cy;
            if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
            std::copy_n(rgb.data() + (size_t(sy) * width + sx) * 3, 3,
                        out.data() + (size_t(r) * width + c) * 3);
        }
    return out;
}

std::vector<unsigned char> target_frame_mirrored(const std::vector<unsigned char> &rgb, int width,
                                                 int height) {
    std::vector<unsigned char> out(rgb.size());
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            std::copy_n(rgb.data() + (size_t(r) * width + width - 1 - c) * 3, 3,
                        out.data() + (size_t(r) * width + c) * 3);
    return out;
}

double target_focus_hunt(int k, double peak, int start, int period, int length) {
    // For k before start the remainder may be negative, but the test below returns 0 for those
    // frames first.
    const int into = (k - start) % std::max(period, 1);
    // With the defaults, k = 30 gives 0.13 of the peak, k = 36 gives 0.99, and k = 42 gives 0
    // until k = 90 starts the next hunt.
    return k < start || into >= length ? 0 : peak * std::sin(PI * (into + 0.5) / length);
}

void target_scene_hunting(TargetScene &scene, int k, double focus, double defocus) {
    // The hunt's Gaussian adds in quadrature to the scene's focus. The disc only replaces a
    // smaller one, and zoom is set outright.
    scene.focus = std::hypot(scene.focus, target_focus_hunt(k, focus));
    scene.defocus = std::fmax(scene.defocus, target_focus_hunt(k, defocus));
    scene.zoom = 1 + 0.02 * target_focus_hunt(k, 1);
}

std::string target_clip_write(const std::string &path, const std::string &format,
                              const TargetScene &scene, const std::vector<TargetPose> &poses,
                              int threads, const std::function<void(int, TargetScene &)> &vary) {
    vy_formats_register();
    const bool sequence = path.find('%') != std::string::npos;
    // One frame buffer per thread is reused from batch to batch, with between 1 and 64 frames at
    // once.
    const size_t batch = size_t(std::clamp(threads, 1, 64));
    VyImageFile *file = nullptr;
    VyError error = VY_ERR_NONE;
    // Frames are rendered a batch at a time, one a thread, and written in order.
    std::vector<std::vector<unsigned char>> frames(batch);
    std::string problem;
    for (size_t first = 0; first < poses.size() && problem.empty(); first += batch) {
        size_t count = std::min(batch, poses.size() - first);
        auto render = [&](size_t i) {
            const int k = int(first + i);
            // Each frame varies its own copy of the scene, so threads share nothing they write
            // apart from their own frames[i].
            TargetScene own = scene;
            if (vary) vary(k, own);
            // The size is restored after vary so every buffer matches the info written for the
            // file.
            own.width = scene.width;
            own.height = scene.height;
            target_render(own, poses[first + i], k, frames[i]);
        };
        std::vector<std::thread> helpers;
        // Helper threads take frames 1 and up while frame 0 renders on the calling thread. All
        // must finish before the batch is written.
        for (size_t i = 1; i < count; ++i) helpers.emplace_back(render, i);
        render(0);
        for (std::thread &helper : helpers) helper.join();
        for (size_t i = 0; i < count && problem.empty(); ++i) {
            size_t k = first + i;
            if (!file) {
                std::string name = path;
                if (sequence) {
                    std::vector<char> buffer(path.size() + 32);
                    // The path serves as the printf format for the frame index, e.g. "f%03d.tif"
                    // and k = 7 give f007.tif.
                    std::snprintf(buffer.data(), buffer.size(), path.c_str(), int(k));
                    name = buffer.data();
                }
                file = vy_file_create(name.c_str(), format.c_str(), &error);
                if (!file)
                    return "cannot create " + name + " (error " + std::to_string(error) + ")";
            }
            // Writing the info and then the data once per frame appends an image to a multi-image
            // file, or fills the single image of a sequence file.
            error =
                vy_file_info_write(file, scene.width, scene.height, VY_RGB | VY_PACKED, VY_BYTE);
            if (error == VY_ERR_NONE) error = vy_file_data_write(file, frames[i].data());
            if (error != VY_ERR_NONE)
                problem = "cannot write frame " + std::to_string(k) + " (error " +
                          std::to_string(error) + ")";
            // A sequence closes each file after its frame, so the next frame creates a new name. A
            // failure closes the file, and the problem ends both loops.
            if (sequence || !problem.empty()) {
                vy_file_close(file);
                file = nullptr;
            }
        }
    }
    if (file) vy_file_close(file);
    return problem;
}

std::string target_truth_write(const std::string &path, const TargetScene &scene,
                               const std::vector<TargetPose> &poses) {
    FILE *out = std::fopen(path.c_str(), "w");
    if (!out) return "cannot create " + path;
    for (size_t k = 0; k < poses.size(); ++k) {
        const TargetPose &p = poses[k];
        double cam[3], corners[16];
        target_camera_position(p, cam);
        target_corners(p, scene, corners);
        // Each line holds k, then f, nine entries of R, three of T, three of camera position and
        // sixteen corner coordinates. %.17g keeps every double exact.
        std::fprintf(out, "%zu %.17g", k, p.f);
        for (double v : p.R) std::fprintf(out, " %.17g", v);
        for (double v : p.T) std::fprintf(out, " %.17g", v);
        for (double v : cam) std::fprintf(out, " %.17g", v);
        for (double v : corners) std::fprintf(out, " %.17g", v);
        std::fputc('\n', out);
    }
    // fclose flushes buffered output, so a write failure shows up here as well.
    return std::fclose(out) == 0 ? "" : "cannot write " + path;
}
