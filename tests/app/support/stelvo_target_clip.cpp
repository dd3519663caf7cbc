// stelvo_target_clip: writes a clip of the printed target under known camera poses.
//
//   stelvo_target_clip --out FILE [--format TIFF] [--frames N] [--size 640x480]
//       [--tilt A[:B]] [--pan A[:B]] [--roll A[:B]] [--distance A[:B]]
//       [--aim X,Y] [--shift-x A[:B]] [--shift-y A[:B]] [--focal F] [--bounce]
//       [--blur S] [--noise S] [--seed N] [--k1 K] [--vignette V] [--jpeg Q] [--truth FILE]
//       [--gamma G] [--focus S] [--defocus R] [--hunt S[,R]]
//
// A pose value "A:B" moves from A at the first frame to B at the last (with --bounce to B at
// the middle frame and back to A). Angles in degrees, distances in the target's units.
// The camera looks at the target point --aim (default the inner rectangle's centre, -5.5,15:
// the tracker searches from the image centre, which must lie inside the inner rectangle) from
// the distance; --shift-x and --shift-y move the target across the view (camera frame).
// Defaults: tilt 35, distance 350, focal 600 (the target spans about half the frame).
// A webcam's lens and coder: --k1 a radial distortion (negative: a wide lens's barrel, on the
// radius over 520 pixels at 640 wide), --vignette the light lost in the image corners (0.12),
// --jpeg a round trip of every frame through JPEG at that quality. Focus: --gamma a tone curve
// (the light blurred and defocused before it, 2.2 as a webcam's), --focus a Gaussian spread and
// --defocus a disc of that radius on every frame, --hunt an autofocus hunting from frame 30
// every 60 frames for 12, to a Gaussian of S and a disc of R and back, the image breathing 2%.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/support/target_render.h"

namespace {

struct Ramp {
    double from = 0, to = 0;
    double at(int k, int frames, bool bounce) const {
        if (frames < 2) return from;
        double s = double(k) / (frames - 1);
        if (bounce) s = s <= 0.5 ? 2 * s : 2 * (1 - s);
        return from + (to - from) * s;
    }
};

bool number(const char *text, double *value) {
    char *end = nullptr;
    *value = std::strtod(text, &end);
    return end != text && *end == '\0';
}

bool ramp(const char *text, Ramp *r) {
    std::string s = text;
    size_t colon = s.find(':', 1);
    if (colon == std::string::npos) {
        if (!number(text, &r->from)) return false;
        r->to = r->from;
        return true;
    }
    return number(s.substr(0, colon).c_str(), &r->from) &&
           number(s.substr(colon + 1).c_str(), &r->to);
}

int usage(const char *why) {
    std::fprintf(stderr,
                 "stelvo_target_clip: %s\n"
                 "usage: stelvo_target_clip --out FILE [--format TIFF] [--frames N] "
                 "[--size WxH]\n"
                 "  [--tilt A[:B]] [--pan A[:B]] [--roll A[:B]] [--distance A[:B]]\n"
                 "  [--aim X,Y] [--shift-x A[:B]] [--shift-y A[:B]] [--focal F] [--bounce]\n"
                 "  [--blur S] [--noise S] [--seed N] [--k1 K] [--vignette V] [--jpeg Q]\n"
                 "  [--truth FILE] [--gamma G] [--focus S] [--defocus R] [--hunt S[,R]]\n",
                 why);
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    std::string out, format = "TIFF", truth;
    int frames = 1;
    bool bounce = false;
    // The target origin a little off the optical axis: the calibration needs Ty not 0.
    Ramp tilt{35, 35}, pan, roll, distance{350, 350}, shift_x, shift_y;
    double focal = 600, value = 0, aim_x = TARGET_AIM_X, aim_y = TARGET_AIM_Y;
    double hunt_focus = 0, hunt_defocus = 0;
    TargetScene scene;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--bounce") {
            bounce = true;
            continue;
        }
        if (i + 1 >= argc) return usage(("no value for " + a).c_str());
        const char *v = argv[++i];
        bool ok = true;
        if (a == "--out") out = v;
        else if (a == "--format") format = v;
        else if (a == "--truth") truth = v;
        else if (a == "--frames") ok = number(v, &value) && value >= 1 && value <= 100000, frames = int(value);
        else if (a == "--size") ok = std::sscanf(v, "%dx%d", &scene.width, &scene.height) == 2 &&
                                     scene.width >= 16 && scene.height >= 16 &&
                                     scene.width <= 4096 && scene.height <= 4096;
        else if (a == "--aim") ok = std::sscanf(v, "%lf,%lf", &aim_x, &aim_y) == 2;
        else if (a == "--tilt") ok = ramp(v, &tilt);
        else if (a == "--pan") ok = ramp(v, &pan);
        else if (a == "--roll") ok = ramp(v, &roll);
        else if (a == "--distance") ok = ramp(v, &distance) && distance.from > 0 && distance.to > 0;
        else if (a == "--shift-x") ok = ramp(v, &shift_x);
        else if (a == "--shift-y") ok = ramp(v, &shift_y);
        else if (a == "--focal") ok = number(v, &focal) && focal > 0;
        else if (a == "--blur") ok = number(v, &scene.blur) && scene.blur >= 0 && scene.blur <= 20;
        else if (a == "--noise") ok = number(v, &scene.noise) && scene.noise >= 0;
        else if (a == "--seed") ok = number(v, &value) && value >= 0, scene.seed = uint64_t(value);
        else if (a == "--k1")
            ok = number(v, &scene.k1) && scene.k1 >= -1 && scene.k1 <= 1;
        else if (a == "--vignette")
            ok = number(v, &scene.vignette) && scene.vignette >= 0 && scene.vignette <= 1;
        else if (a == "--gamma")
            ok = number(v, &scene.gamma) && scene.gamma >= 0 && scene.gamma <= 4;
        else if (a == "--focus")
            ok = number(v, &scene.focus) && scene.focus >= 0 && scene.focus <= 20;
        else if (a == "--defocus")
            ok = number(v, &scene.defocus) && scene.defocus >= 0 && scene.defocus <= 20;
        else if (a == "--hunt")
            ok = std::sscanf(v, "%lf,%lf", &hunt_focus, &hunt_defocus) >= 1 && hunt_focus >= 0 &&
                 hunt_focus <= 20 && hunt_defocus >= 0 && hunt_defocus <= 20;
        else if (a == "--jpeg")
            ok = number(v, &value) && value >= 1 && value <= 100, scene.jpeg_quality = int(value);
        else return usage(("unknown option " + a).c_str());
        if (!ok) return usage(("bad value for " + a + ": " + v).c_str());
    }
    if (out.empty()) return usage("--out is required");
    std::vector<TargetPose> poses;
    for (int k = 0; k < frames; ++k) {
        TargetPose p = target_pose_aimed(tilt.at(k, frames, bounce), pan.at(k, frames, bounce),
                                         roll.at(k, frames, bounce), distance.at(k, frames, bounce),
                                         aim_x, aim_y, focal);
        p.T[0] += shift_x.at(k, frames, bounce);
        p.T[1] += shift_y.at(k, frames, bounce);
        poses.push_back(p);
    }
    // The frames are rendered on every core.
    int threads = int(std::thread::hardware_concurrency());
    std::function<void(int, TargetScene &)> hunting;
    if (hunt_focus > 0 || hunt_defocus > 0)
        hunting = [&](int k, TargetScene &s) {
            target_scene_hunting(s, k, hunt_focus, hunt_defocus);
        };
    std::string problem = target_clip_write(out, format, scene, poses, threads, hunting);
    if (problem.empty() && !truth.empty()) problem = target_truth_write(truth, scene, poses);
    if (!problem.empty()) {
        std::fprintf(stderr, "stelvo_target_clip: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}
