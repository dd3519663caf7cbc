// The tracker on clips of a hand-held camera as an ordinary webcam on a desk gives them: the
// frames rendered with the disturbances of the light, the optics and the motion, and with what
// takes corners off the target.
#include "tests/app/track_fixture.h"

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/app_track.h"

namespace {

// Where the true corners' own pose is further off than this, as on a far target where the
// rounding to pixels moves it far, a camera line may be off by up to TRUE_POSE_FAR_ERROR.
constexpr double TRUE_POSE_NEAR = 0.15, TRUE_POSE_FAR_ERROR = 0.4;

// One frame of a clip as a camera exposes it: the scene of that frame and the stretch of the
// camera's path (in frames) it was exposed over, sampled `samples` times.
struct Exposure {
    TargetScene scene;
    double t0, t1;
    int samples = 1;
    int turn = 0;        // quarter turns of the whole frame (a frame of another picture)
    bool mirror = false; // the frame mirrored
};

// A clip of a hand-held camera (target_pose_hand at `speed` times its pace), each frame as
// `expose` makes it; the frames are rendered on several threads.
struct Clip {
    const char *what;
    int frames;
    double speed;
    void (*expose)(int k, Exposure &e);
    int posed_min; // frames with a camera line, at least
    bool lost;     // the target must be lost by the end
    double distance = 370, f = 600; // of the hand-held path
    // A camera line is at most this far off where the pose of the true corners, rounded as the
    // tracker rounds, is within TRUE_POSE_NEAR (else at most TRUE_POSE_FAR_ERROR). The
    // pose takes no lens into account: through a wide lens, the pose of the true corners is
    // itself up to 21% off.
    double error_max = 0.2;
    double aim_x = TARGET_AIM_X, aim_y = TARGET_AIM_Y; // of the hand-held path
};

// The frames and their size (every frame of a clip has the first one's).
std::vector<std::vector<unsigned char>> clip_render(const Clip &clip, std::vector<TargetPose> &truth,
                                                    std::vector<TargetScene> &scenes, int *width,
                                                    int *height) {
    Exposure first{TargetScene{}, 0, 0};
    clip.expose(0, first);
    *width = first.scene.width;
    *height = first.scene.height;
    std::vector<std::vector<unsigned char>> frames(clip.frames);
    truth.resize(clip.frames);
    scenes.resize(clip.frames);
    auto path = [&](double t) {
        return target_pose_hand(clip.speed * t, clip.distance, clip.f, clip.aim_x, clip.aim_y);
    };
    const int threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    std::vector<std::thread> workers;
    for (int w = 0; w < threads; ++w)
        workers.emplace_back([&, w] {
            for (int k = w; k < clip.frames; k += threads) {
                Exposure e{TargetScene{}, double(k), double(k)};
                e.scene.noise = 3;
                clip.expose(k, e);
                truth[k] = path((e.t0 + e.t1) / 2);
                scenes[k] = e.scene;
                target_render_moving(e.scene, path, e.t0, e.t1, e.samples, k, frames[k]);
                const int w = e.scene.width, h = e.scene.height;
                if (e.turn) frames[k] = target_frame_turned(frames[k], w, h, e.turn);
                if (e.mirror) frames[k] = target_frame_mirrored(frames[k], w, h);
            }
        });
    for (std::thread &w : workers) w.join();
    return frames;
}

// Motion blur: the shutter open for most of the frame time, at half the supersampling (the
// samples along the path smooth the edges already).
void shutter(int k, Exposure &e, double open) {
    e.t0 = k;
    e.t1 = k + open;
    e.samples = 8;
    e.scene.supersample = 2;
}

// A shake: the frame exposed over six frame times.
void shaken(int k, Exposure &e) {
    shutter(k, e, 0);
    e.t0 = k - 3;
    e.t1 = k + 3;
    e.samples = 16;
}

// A wide-angle webcam's lens: barrel distortion and the light falling to 0.6 in the corners.
void wide_lens(Exposure &e, double k1) {
    e.scene.k1 = k1;
    e.scene.vignette = 0.4;
}

// A webcam's own processing: the light through its tone curve, each frame JPEG at 50 to 80.
void webcam(int k, Exposure &e) {
    e.scene.gamma = 2.2;
    e.scene.jpeg_quality = 50 + 10 * (k % 4);
}

// The autofocus hunting with a Gaussian spread, the image breathing 2% with it.
void hunting(int k, Exposure &e, double peak) {
    webcam(k, e);
    target_scene_hunting(e.scene, k, peak);
}

// How far off the pose of the true corners is, each rounded to a pixel as the tracker rounds:
// what the corners could carry at best.
double true_pose_error(const TargetPose &truth, const TargetScene &scene) {
    double corners[16], x[8], y[8], cam[3], want[3];
    target_corners(truth, scene, corners);
    for (int i = 0; i < 8; ++i) {
        x[i] = std::trunc(corners[2 * i] + 0.5) - scene.width / 2;
        y[i] = std::trunc(corners[2 * i + 1] + 0.5) - scene.height / 2;
    }
    AppPose pose;
    if (app_pose_solve(x, y, &pose, cam) != 0) return HUGE_VAL;
    target_camera_position(truth, want);
    return std::hypot(cam[0] - want[0], cam[1] - want[1], cam[2] - want[2]) /
           target_distance(truth);
}

} // namespace

// What an ordinary webcam on a desk gives while the target stays in view: every frame but a
// few much worse than their neighbours shows a pose, none far off, and tracking goes on. Then
// what takes corners off the target: no pose far off, and lost where the corners cannot come
// back (a hand over a corner, a sheet covered). Soft frames (focus hunting, a lens out of
// focus, rendered in linear light under a tone curve) pull the corners into the ink: the focus
// hunts to 3.5 and 4 pixels, the defocus disc, the target held close out of focus, 320 x 240,
// the far target and the -0.3 lens at 22.6 to 27.6 cm were each lost for good by a check of
// fixed pixel limits; a far target under a disc, a disc growing or stepping on and a hunt
// while moving fast then showed poses 20 to 87% off or lost the target for good, until a frame
// showed its pose only where its corners could carry one. A shadow's edge over the sheet,
// stronger than the ink's edge in the shadow, lost the target for good until the sides took
// the ink's edge and a corner dragged off by it was put back; a far target's sharp frames
// showed poses 25 to 30% off, where its true corners give 5 to 9%, until the pose's spread
// from rounding its corners counted against it.
TEST_F(Tracking, AWebcamsFramesKeepTheTargetAndOffTargetFramesShowNoPoseFarOff) {
    const Clip clips[] = {
        {"one frame at 0.4 of the exposure", 40, 1,
         [](int k, Exposure &e) { e.scene.exposure = k == 20 ? 0.4 : 1; }, 39, false},
        {"automatic exposure stepping from 0.4 to 2 times", 40, 1,
         [](int k, Exposure &e) {
             const double steps[] = {0.4, 0.4, 0.4, 1, 1, 2, 2, 2, 2, 2, 1, 0.5, 1, 1.6, 1};
             if (k >= 10 && k < 25) e.scene.exposure = steps[k - 10];
         },
         35, false},
        {"light drifting down by 40%, the sheet's far side at 30% of its near side", 40, 1,
         [](int k, Exposure &e) {
             e.scene.side_light = 0.7;
             e.scene.exposure = 1 - 0.4 * std::clamp((k - 10) / 20.0, 0.0, 1.0);
         },
         40, false},
        {"a cluttered table, print on the margin and two dark frames", 40, 1,
         [](int k, Exposure &e) {
             e.scene.clutter = 7;
             e.scene.margin_print = true;
             if (k == 20 || k == 21) e.scene.exposure = 0.4;
         },
         38, false},
        {"one frame defocused (2.5 pixels)", 40, 1,
         [](int k, Exposure &e) { e.scene.blur = k == 20 ? 2.5 : 0.8; }, 39, false},
        {"one frame smeared over six frame times (a shake)", 40, 1,
         [](int k, Exposure &e) {
             if (k == 20) shaken(k, e);
         },
         39, false},
        {"motion blur at twice the pace, the sheet lit from one side", 40, 2,
         [](int k, Exposure &e) {
             shutter(k, e, 0.9);
             e.scene.side_light = 0.55;
         },
         40, false},
        {"a wide lens held close (barrel distortion -0.2, vignetting to 0.6)", 120, 1,
         [](int, Exposure &e) { wide_lens(e, -0.2); }, 120, false, 300, 520},
        {"the same lens at -0.3, the target at about 26 cm", 40, 1,
         [](int, Exposure &e) { wide_lens(e, -0.3); }, 40, false, 260, 520, 0.25},
        {"JPEG frames at quality 40 to 60 through the wide lens at 1.5 times the pace", 60, 1.5,
         [](int k, Exposure &e) {
             wide_lens(e, -0.2);
             e.scene.jpeg_quality = 40 + 10 * (k % 3);
         },
         60, false, 300, 520},
        {"one frame smeared over six frame times at twice the pace, shutter 0.9", 60, 2,
         [](int k, Exposure &e) {
             shutter(k, e, 0.9);
             if (k == 20) shaken(k, e);
         },
         58, false},
        {"the same at three times the pace", 60, 3,
         [](int k, Exposure &e) {
             shutter(k, e, 0.9);
             if (k == 20) shaken(k, e);
         },
         52, false},
        {"two odd frames in a row: the picture turned, then mirrored", 30, 1,
         [](int k, Exposure &e) {
             e.turn = k == 10 ? 2 : 0;
             e.mirror = k == 11;
         },
         27, false},
        {"focus hunting every 60 frames to a blur of 3.5 pixels and back over 12, the image "
         "breathing 2%, JPEG frames", 180, 1,
         [](int k, Exposure &e) { hunting(k, e, 3.5); }, 176, false, 300},
        {"the hunt to 4 pixels", 100, 1, [](int k, Exposure &e) { hunting(k, e, 4); }, 92, false,
         300},
        {"a lens's defocus disc hunting to a radius of 5 pixels", 100, 1,
         [](int k, Exposure &e) {
             webcam(k, e);
             e.scene.defocus = target_focus_hunt(k, 5);
         },
         96, false, 300},
        {"held nearer than the lens focuses: a disc of radius 4 throughout, at 1.5 times the pace",
         120, 1.5,
         [](int k, Exposure &e) {
             webcam(k, e);
             e.scene.defocus = 4;
         },
         113, false, 290},
        {"320 x 240 hunting to 3 pixels", 100, 1,
         [](int k, Exposure &e) {
             hunting(k, e, 3);
             e.scene.width = 320;
             e.scene.height = 240;
         },
         83, false, 300, 300},
        {"a far target, its ink bands 19 pixels wide, hunting to 3 pixels: a pixel moves its "
         "pose far, so many frames show none", 100, 1,
         [](int k, Exposure &e) { hunting(k, e, 3); }, 30, false, 700, 600},
        {"the wide lens at -0.3 aimed at the target's centre at 22.6 to 27.6 cm", 200, 1,
         [](int, Exposure &e) { wide_lens(e, -0.3); }, 196, false, 251, 520, 0.45, 0, 0},
        {"a far target under a lens's defocus disc hunting to a radius of 5 every 50 frames for "
         "14: no pose where the blur pulls its corners far, and kept", 200, 1,
         [](int k, Exposure &e) {
             webcam(k, e);
             e.scene.defocus = target_focus_hunt(k, 5, 30, 50, 14);
         },
         60, false, 700, 600},
        {"focus hunting to 4 pixels at 1.5 times the pace with motion blur", 180, 1.5,
         [](int k, Exposure &e) {
             webcam(k, e);
             shutter(k, e, 0.5);
             target_scene_hunting(e.scene, k, 4);
         },
         165, false},
        {"held close going out of focus, the disc growing a quarter pixel a frame to 6", 60, 1,
         [](int k, Exposure &e) {
             webcam(k, e);
             e.scene.defocus = std::min(6.0, 0.25 * std::max(0, k - 10));
         },
         50, false, 290},
        {"a defocus disc of 6 pixels for 20 frames", 150, 1,
         [](int k, Exposure &e) {
             webcam(k, e);
             if (k >= 60 && k < 80) e.scene.defocus = 6;
         },
         132, false},
        {"a hard shadow (0.1 of the light: 0.35 of the brightness the camera shows) whose curved "
         "edge sweeps over the sheet", 200, 1,
         [](int k, Exposure &e) {
             webcam(k, e);
             e.scene.shadow_light = 0.1;
             e.scene.shadow_r = 150;
             const double d = 150 - 400 * std::clamp((k - 30) / 160.0, 0.0, 1.0);
             e.scene.shadow_x = 87 + 150 * std::cos(0.35) + d;
             e.scene.shadow_y = 50 + 150 * std::sin(0.35);
         },
         196, false},
        {"a hand sliding over an outer corner and resting there", 40, 1,
         [](int k, Exposure &e) {
             if (k < 10) return;
             e.scene.hand_r = 18;
             e.scene.hand_x = std::max(80.0, 117 - 1.5 * (k - 10));
             e.scene.hand_y = -78.5;
         },
         20, true},
        {"the sheet covered", 30, 1,
         [](int k, Exposure &e) { e.scene.hand_r = k >= 20 ? 2000 : 0; }, 19, true},
    };
    for (const Clip &clip : clips) {
        SCOPED_TRACE(clip.what);
        std::vector<TargetPose> truth;
        std::vector<TargetScene> scenes;
        int w, h;
        const auto frames = clip_render(clip, truth, scenes, &w, &h);
        make(w, h);
        tracker_.state = APP_TRACK_SEARCHING;
        int posed = 0, lost_at = -1;
        double worst = 0;
        for (int k = 0; k < clip.frames; ++k) {
            rgb_ = frames[k];
            step_rgb(1, 0, 0);
            if (!clip.lost) EXPECT_NE(tracker_.state, APP_TRACK_LOST) << "frame " << k;
            if (tracker_.state == APP_TRACK_LOST && lost_at < 0) lost_at = k;
            double error;
            if (camera_line(truth[k], &error)) {
                ++posed;
                worst = std::fmax(worst, error);
                const double best = true_pose_error(truth[k], scenes[k]);
                const double limit = best <= TRUE_POSE_NEAR
                                         ? clip.error_max
                                         : std::fmax(clip.error_max, TRUE_POSE_FAR_ERROR);
                EXPECT_LT(error, limit)
                    << "frame " << k << ", the true corners' pose " << best << " off";
            }
        }
        std::printf("%s: a pose on %d of %d frames, the worst %.1f%% off, lost at %d\n",
                    clip.what, posed, clip.frames, 100 * worst, lost_at);
        EXPECT_GE(posed, clip.posed_min);
        if (clip.lost) EXPECT_EQ(tracker_.state, APP_TRACK_LOST);
    }
}
