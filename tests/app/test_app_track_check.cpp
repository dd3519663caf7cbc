// The tracker notices when its corners leave the target: the shape and strength measures on
// constructed corners, each measure on a view that only it refuses, then rendered clips whose
// target jumps, loops or leaves the view (no camera line from the first frame whose corners
// are off, lost at the third such frame, found again after tracking is switched off and on),
// odd frames between views of the target, and clips with noise and blur that stay tracked.
#include "tests/app/track_fixture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/app_track_check.h"

namespace {

// The corners of a pose as the tracker holds them: the projections rounded to pixels.
void corners_of(const TargetPose &pose, const TargetScene &scene, AppCorner corners[8]) {
    double truth[16];
    target_corners(pose, scene, truth);
    for (int i = 0; i < 8; ++i) corners[i] = {int(std::lround(truth[2 * i])), int(std::lround(truth[2 * i + 1]))};
}

} // namespace

TEST(AppCornersCheck, TheShapeOfTheTarget) {
    const TargetScene scene;
    AppCorner good[8];
    auto system = std::make_unique<AppHomographySystem>();
    corners_of(aimed(35, 5, 10, 350), scene, good);
    EXPECT_LT(app_corners_residual(good, system.get()), 1.5);
    struct Case {
        const char *what;
        void (*change)(AppCorner *c);
        bool shape; // false: no view of the target at all (infinite residual)
    } cases[] = {
        {"the inner rectangle moved 12 pixels", [](AppCorner *c) { for (int i = 0; i < 4; ++i) c[i].x += 12; }, true},
        {"an inner corner slid 15 pixels along its edge", [](AppCorner *c) { c[1].y -= 15; }, true},
        {"mirrored", [](AppCorner *c) { for (int i = 0; i < 8; ++i) c[i].x = 640 - c[i].x; }, false},
        {"outer corners crossed", [](AppCorner *c) { std::swap(c[4], c[5]); }, false},
        {"an inner corner outside", [](AppCorner *c) { c[0] = {c[4].x + 5, c[4].y - 5}; }, false},
        {"two corners together", [](AppCorner *c) { c[1] = {c[5].x - 2, c[5].y - 2}; }, false},
        {"all in one place", [](AppCorner *c) { for (int i = 0; i < 8; ++i) c[i] = {300, 200}; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AppCorner corners[8];
        std::copy(good, good + 8, corners);
        c.change(corners);
        double residual = app_corners_residual(corners, system.get());
        if (c.shape)
            EXPECT_GT(residual, APP_TRACK_RESIDUAL_MAX);
        else
            EXPECT_EQ(residual, HUGE_VAL);
    }
}

TEST(AppCornersCheck, CornersOnFlatGroundAreNoCorners) {
    AppTracker tracker;
    tracker.corner_image = vy_raster_create(64, 48, VY_GRAY, VY_BYTE);
    vy_raster_zero(tracker.corner_image);
    const AppCorner corners[8] = {{10, 10}, {20, 10}, {30, 10}, {40, 10},
                                  {10, 30}, {20, 30}, {30, 30}, {40, 30}};
    std::copy(corners, corners + 8, tracker.corners);
    std::fill(tracker.strengths, tracker.strengths + 8, 5.0);
    double strengths[8], roundness, fade;
    EXPECT_EQ(app_corners_strength(tracker.corner_image, corners, tracker.strengths, strengths,
                                   &roundness, &fade),
              -1);
    EXPECT_EQ(app_corners_check(&tracker), -1);
    EXPECT_EQ(tracker.strengths[7], 5.0);
    app_tracker_release(&tracker);
}

// A clip played in a loop: the last and the first frame lie 30 units and 20 degrees apart.
// The first pass is tracked as before the check; from the first frame after the loop no
// camera line is written and the target is soon lost, until tracking is switched off and on.
TEST_F(Tracking, ALoopedClipIsLostAtTheLoopAndFoundAgain) {
    const int n = 12;
    std::vector<double> errors;
    for (int k = 0; k < n; ++k) {
        SCOPED_TRACE(testing::Message() << "frame " << k);
        step(target_pose_sweep(k, n), k);
        errors.push_back(expect_tracked(target_pose_sweep(k, n), 4.0));
    }
    std::nth_element(errors.begin(), errors.begin() + n / 2, errors.end());
    EXPECT_LT(errors[n / 2], 0.05);
    for (int k = n; k < n + APP_TRACK_MISSES_MAX; ++k) {
        step(target_pose_sweep(k % n, n), k);
        double error;
        EXPECT_FALSE(camera_line(target_pose_sweep(k % n, n), &error)) << "frame " << k;
    }
    EXPECT_EQ(tracker_.state, APP_TRACK_LOST);
    step(target_pose_sweep(3, n), 20, 0);
    EXPECT_EQ(tracker_.state, APP_TRACK_SEARCHING);
    step(target_pose_sweep(3, n), 21);
    ASSERT_EQ(tracker_.state, APP_TRACK_TRACKING);
    EXPECT_LE(corner_error(target_pose_sweep(3, n)), 4.0);
    step(target_pose_sweep(4, n), 22);
    EXPECT_EQ(tracker_.state, APP_TRACK_TRACKING);
}

// The target jumps 20 to 40 units and 10 to 20 degrees between two frames (a menu held open
// while the camera went on) and stays there: no camera line from that frame on, and lost; in
// a sharp view and in one as soft as a focus hunt makes it, whose limits allow for the blur.
TEST_F(Tracking, AJumpBetweenTwoFramesLosesTheTarget) {
    struct Jump {
        double tilt, pan, roll, distance, shift_x, shift_y;
    } jumps[] = {
        {10, 0, 0, 20, 0, 0},  {0, 0, 15, 0, 25, 0},  {12, 5, 5, 0, -30, 0},
        {15, 0, 10, 30, 0, 0}, {0, 10, 12, -25, 20, 0}, {5, 5, 15, 0, 0, -35},
    };
    const TargetPose start = aimed(30, 3, 0, 360);
    std::vector<unsigned char> first;
    TargetScene soft = scene_;
    soft.gamma = 2.2;
    soft.focus = 2;
    for (const TargetScene &scene : {scene_, soft})
    for (const Jump &j : jumps) {
        scene_ = scene;
        target_render(scene_, start, 0, first);
        SCOPED_TRACE(testing::Message() << "focus " << scene.focus << ", tilt +" << j.tilt << " roll +" << j.roll << " shift "
                                        << j.shift_x << "," << j.shift_y);
        rgb_ = first;
        step_rgb(0, 0, 0);
        step_rgb(1, 0, 0);
        ASSERT_EQ(tracker_.state, APP_TRACK_TRACKING);
        TargetPose moved = aimed(30 + j.tilt, 3 + j.pan, j.roll, 360 + j.distance);
        moved.T[0] += j.shift_x;
        moved.T[1] += j.shift_y;
        target_render(scene_, moved, 2, rgb_);
        for (int k = 0; k < APP_TRACK_MISSES_MAX; ++k) {
            step_rgb(1, 0, 0);
            double error;
            EXPECT_FALSE(camera_line(moved, &error)) << "frame " << 2 + k;
        }
        EXPECT_EQ(tracker_.state, APP_TRACK_LOST);
    }
}

// Any two frames of the sweeping clip one after the other, as a camera that goes on while
// the program waits delivers them (the screen test plays this clip through the virtual
// camera): the corners either follow the target or it is lost.
TEST_F(Tracking, AfterAnySkipOfFramesTheCornersAreOnTheTargetOrLost) {
    const int n = 12;
    std::vector<std::vector<unsigned char>> frames(n);
    for (int k = 0; k < n; ++k) target_render(scene_, target_pose_sweep(k, n), k, frames[k]);
    int followed = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            SCOPED_TRACE(testing::Message() << "frame " << i << " then " << j);
            rgb_ = frames[i];
            step_rgb(0, 0, 0);
            step_rgb(1, 0, 0);
            ASSERT_EQ(tracker_.state, APP_TRACK_TRACKING);
            // The camera then rests at frame j: every frame's corners are on the target, or
            // it shows no pose; at the end the target is followed or lost.
            rgb_ = frames[j];
            double error;
            for (int k = 0; k < APP_TRACK_MISSES_MAX; ++k) {
                step_rgb(1, 0, 0);
                if (!app_track_trusted(&tracker_)) {
                    EXPECT_NE(i, j);
                    EXPECT_FALSE(camera_line(target_pose_sweep(j, n), &error));
                    continue;
                }
                EXPECT_LE(corner_error(target_pose_sweep(j, n)), 6.0);
                if (camera_line(target_pose_sweep(j, n), &error)) {
                    EXPECT_LT(error, 0.2);
                }
            }
            if (app_track_trusted(&tracker_)) ++followed;
            else EXPECT_EQ(tracker_.state, APP_TRACK_LOST);
        }
    EXPECT_GE(followed, 3 * n - 2); // each frame after itself and after its neighbours
}

// The target slides out of the view a few units a frame: the corners follow while they
// can; from the first frame they cannot no camera line is written, and the target is lost.
TEST_F(Tracking, ATargetLeavingTheViewIsLost) {
    bool lost = false;
    for (int k = 0; k < 40 && !lost; ++k) {
        TargetPose pose = aimed(30, 3, 5, 360);
        pose.T[0] += 5.0 * k;
        step(pose, k);
        lost = tracker_.state == APP_TRACK_LOST;
        double error;
        if (!app_track_trusted(&tracker_)) {
            EXPECT_FALSE(camera_line(pose, &error)) << "frame " << k;
            double truth[16];
            target_corners(pose, scene_, truth);
            EXPECT_GT(truth[8], scene_.width - 40) << "lost while the target was in view";
            continue;
        }
        EXPECT_LE(corner_error(pose), 6.0) << "frame " << k;
        if (camera_line(pose, &error)) {
            EXPECT_LT(error, 0.2) << "frame " << k;
        }
    }
    EXPECT_TRUE(lost);
}

// Sensor noise and blurred optics: every frame of a moving clip stays tracked, at the
// accuracy of the clean views.
TEST_F(Tracking, NoisyAndBlurredClipsStayTracked) {
    struct Kind {
        const char *what;
        double noise, blur;
    } kinds[] = {{"noisy", 8, 0.8}, {"blurred", 0.5, 2.0}, {"both", 5, 1.6}};
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.what);
        scene_.noise = kind.noise;
        scene_.blur = kind.blur;
        tracker_.state = APP_TRACK_SEARCHING;
        for (int k = 0; k < 8; ++k) {
            SCOPED_TRACE(testing::Message() << "frame " << k);
            step(target_pose_sweep(k, 12), k);
            expect_tracked(target_pose_sweep(k, 12), 6.0);
        }
    }
}
namespace {

// The names of every measure that refuses the tracker's corners.
std::set<std::string> refusals(AppTracker &t) {
    AppCornersMeasures m;
    app_corners_measure(&t, &m);
    std::set<std::string> out;
    const unsigned bits = app_corners_refusals(m);
    for (int r = APP_CHECK_SHAPE; r <= APP_CHECK_SOFT; ++r)
        if (bits & (1u << r)) out.insert(app_check_refusal_name(AppCheckRefusal(r)));
    return out;
}

} // namespace

// Each measure refuses a view that every other one passes, most of them a view near its limit,
// sharp, through a lens and soft (a sheet printed with another target, a faint second edge at a
// corner, a fade of 0.025, a hand's corner 7.8 pixels off its side's end, a fingertip moving the
// samples 4 pixels off their side's line, sharp and soft), and views of the target near the
// limits pass (a shadow's edge beside a side among them, which the strongest gradient took for
// the side's edge, 20 pixels off): corners refined where the pose's corners are, on a rendered
// frame made for that measure.
TEST_F(Tracking, EachMeasureRefusesWhatTheOthersPass) {
    struct Case {
        const char *refused; // "": none
        TargetScene scene;
        TargetPose pose;
        void (*change)(AppTracker &t);
    };
    TargetScene hand;
    hand.hand_r = 18;
    hand.hand_x = 98.3;
    hand.hand_y = -78.5;
    // The target moved right until its rightmost corner lies two pixels inside the border.
    TargetPose near_border = aimed(35, 5, 10, 350);
    for (int i = 0; i < 3; ++i) {
        double truth[16], right = 0;
        target_corners(near_border, TargetScene{}, truth);
        for (int c = 0; c < 8; ++c) right = std::fmax(right, truth[2 * c]);
        near_border.T[0] += (TargetScene{}.width - 2.0 - right) * near_border.T[2] / near_border.f;
    }
    // A fingertip on the middle of the outer rectangle's bottom side: the samples there find
    // its edge, the corners keep theirs.
    TargetScene finger;
    finger.hand_r = 9;
    finger.hand_x = 0;
    finger.hand_y = -74;
    // A sheet printed with another target, its inner rectangle a few units off: every corner
    // a corner on straight sides, in the wrong place.
    TargetScene misprint;
    misprint.misprint = 5;
    // Views as soft as a focus hunt makes them (in linear light under a tone curve): the blur
    // allows for its pull on the corners, the rest stands out.
    auto softened = [](TargetScene scene, double focus) {
        scene.gamma = 2.2;
        scene.focus = focus;
        return scene;
    };
    const TargetScene soft = softened(TargetScene{}, 3);
    // The hand over a corner a little further in, in a view softened by 2 pixels.
    TargetScene soft_hand = softened(hand, 2);
    soft_hand.hand_x = 92;
    // The fingertip in a view softened by 2 pixels: the blur widens the edges, not their spread.
    const TargetScene soft_finger = softened(finger, 2);
    // Another print 6 units off under a blur of 4 pixels: the shape's limit grows by only a
    // quarter of the pull, which a blur gives the shape beyond the rectangles' common shrink.
    TargetScene soft_misprint6 = softened(TargetScene{}, 4);
    soft_misprint6.misprint = 6;
    // The other target's sheet in the soft view, its inner rectangle 9 units off.
    TargetScene soft_misprint = soft;
    soft_misprint.misprint = 9;
    // A wide lens, the target held close: its sides bow 8 pixels.
    TargetScene lens;
    lens.k1 = -0.3;
    lens.vignette = 0.4;
    // Through the lens again, out of focus by a disc of 6 pixels, and JPEG at 40: the ends
    // come within 2 pixels of what the blur allows.
    TargetScene soft_lens = lens;
    soft_lens.gamma = 2.2;
    soft_lens.defocus = 6;
    soft_lens.jpeg_quality = 40;
    // Through the milder lens out of focus by a disc of 7 pixels, JPEG at 60: the shape comes
    // within 0.21 pixels of what the blur allows, which an allowance smaller by 0.11 (the
    // pull growing by 1.1 a pixel of width, or only past a width of 5) refuses.
    TargetScene soft_mild_lens = soft_lens;
    soft_mild_lens.k1 = -0.2;
    soft_mild_lens.defocus = 7;
    soft_mild_lens.jpeg_quality = 60;
    // The other target's sheet through the lens: the bow it gives the sides allows for the
    // lens, not for the misprint.
    TargetScene lens_misprint = lens;
    lens_misprint.misprint = 4.5;
    // A hard shadow, 0.1 of the light, whose edge runs over the paper inside the inner
    // rectangle beside its side: stronger there than the ink's edge in the shadow, but the
    // paper's, not the ink's.
    TargetScene shadow = softened(TargetScene{}, 0);
    shadow.noise = 3;
    shadow.jpeg_quality = 70;
    shadow.shadow_light = 0.1;
    shadow.shadow_r = 150;
    shadow.shadow_x = 87 + 150 * std::cos(0.35) - 50;
    shadow.shadow_y = 50 + 150 * std::sin(0.35);
    const Case cases[] = {
        {"", shadow, target_pose_hand(110), [](AppTracker &) {}},
        {"shape", lens_misprint, aimed(35, 5, 10, 260, 520), [](AppTracker &) {}},
        {"", soft_lens, aimed(35, 5, 10, 260, 520), [](AppTracker &) {}},
        {"", soft_mild_lens, aimed(35, 5, 10, 260, 520), [](AppTracker &) {}},
        {"", TargetScene{}, aimed(35, 5, 10, 350), [](AppTracker &) {}},
        {"", lens, aimed(35, 5, 10, 260, 520), [](AppTracker &) {}},
        {"shape", TargetScene{}, aimed(35, 5, 10, 350),
         [](AppTracker &t) { std::rotate(t.corners, t.corners + 1, t.corners + 4); }},
        {"shape", misprint, aimed(35, 5, 10, 350), [](AppTracker &) {}},
        {"", soft, aimed(35, 5, 10, 350), [](AppTracker &) {}},
        {"shape", soft_misprint, aimed(35, 5, 10, 350), [](AppTracker &) {}},
        {"shape", soft_misprint6, aimed(35, 5, 10, 350), [](AppTracker &) {}},
        {"end", soft_hand, aimed(35, 5, 10, 350), [](AppTracker &) {}},
        {"roundness", TargetScene{}, aimed(35, 5, 10, 350),
         [](AppTracker &t) {
             // A strong edge through corner 4 and a faint one across it on its right: its
             // window sees one gradient direction and little of the other.
             VyRaster *img = t.corner_image;
             const AppCorner c = t.corners[4];
             for (int y = c.y - 4; y <= c.y + 4; ++y)
                 for (int x = c.x - 4; x <= c.x + 4; ++x)
                     img->planes[0][y * img->width + x] = x < c.x ? 40 : y < c.y ? 148 : 200;
             std::fill(t.strengths, t.strengths + 8, 0.0); // no frame passed before
         }},
        {"border", TargetScene{}, near_border,
         [](AppTracker &t) {
             // On the ink's corner, two pixels from the border.
             AppCorner *right =
                 std::max_element(t.corners, t.corners + 8,
                                  [](const AppCorner &a, const AppCorner &b) { return a.x < b.x; });
             right->x = t.corner_image->width - 2;
         }},
        {"fade", TargetScene{}, aimed(35, 5, 10, 350),
         [](AppTracker &t) {
             for (double &s : t.strengths) s *= 40; // a fade of 0.025
         }},
        {"end", hand, aimed(35, 5, 10, 350), [](AppTracker &) {}},
        {"spread", finger, aimed(35, 5, 10, 350), [](AppTracker &) {}},
        {"spread", soft_finger, aimed(35, 5, 10, 350), [](AppTracker &) {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "refused by " << c.refused << ", lens " << c.scene.k1);
        scene_ = c.scene;
        refine_at(c.pose);
        const std::vector<double> strengths(tracker_.strengths, tracker_.strengths + 8);
        c.change(tracker_);
        const auto refused = refusals(tracker_);
        if (*c.refused) {
            EXPECT_EQ(refused, std::set<std::string>{c.refused});
            EXPECT_EQ(app_corners_check(&tracker_), -1);
            EXPECT_STREQ(app_check_refusal_name(tracker_.measures.refusal), c.refused);
        } else {
            // A frame that passes becomes the reference of the next one's fade.
            EXPECT_TRUE(refused.empty());
            for (double &s : tracker_.strengths) s /= 2;
            EXPECT_EQ(app_corners_check(&tracker_), 0);
            EXPECT_TRUE(std::equal(strengths.begin(), strengths.end(), tracker_.strengths));
        }
    }
}

// A blur pulls the corners into the ink, and the per-frame calibration turns a few pixels of
// that into tens of percent of the distance. Soft views of the target keep it (they pass, or
// are too soft to tell); where the pull would move its pose far (a disc of 10 or 12, a
// Gaussian of 8: 45 to 63% off) the view shows no pose. Another target's print never passes
// however soft, and a hand over a corner in a soft view shows no pose.
TEST_F(Tracking, ASoftViewShowsAPoseOnlyWhereItsCornersCarryOne) {
    struct Case {
        const char *what;
        double focus, defocus, misprint, hand_x;
        bool held, drawn; // held: passed or too soft to tell, no miss
    } cases[] = {
        {"a disc of 4", 0, 4, 0, 0, true, true},
        {"a disc of 6", 0, 6, 0, 0, true, true},
        {"a disc of 10", 0, 10, 0, 0, true, false},
        {"a disc of 12", 0, 12, 0, 0, true, false},
        {"a Gaussian of 8", 8, 0, 0, 0, true, false},
        {"another print 7 units off, Gaussian 2", 2, 0, 7, 0, false, false},
        {"another print 7 units off, Gaussian 6", 6, 0, 7, 0, true, false},
        {"another print 9 units off, Gaussian 4", 4, 0, 9, 0, true, false},
        {"another print 12 units off, Gaussian 6", 6, 0, 12, 0, true, false},
        {"another print 9 units off, a disc of 6", 0, 6, 9, 0, true, false},
        {"a hand over a corner, Gaussian 3", 3, 0, 0, 92, true, false},
        {"a hand over a corner, Gaussian 4", 4, 0, 0, 92, true, false},
    };
    const TargetPose pose = aimed(35, 5, 10, 350);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        scene_ = TargetScene{};
        scene_.gamma = 2.2;
        scene_.focus = c.focus;
        scene_.defocus = c.defocus;
        scene_.misprint = c.misprint;
        if (c.hand_x != 0) {
            scene_.hand_r = 18;
            scene_.hand_x = c.hand_x;
            scene_.hand_y = -78.5;
        }
        refine_at(pose);
        // Followed while tracking, from the last corners that passed.
        tracker_.state = APP_TRACK_TRACKING;
        std::copy(tracker_.corners, tracker_.corners + 8, tracker_.trusted);
        const bool passed = app_corners_check(&tracker_) == 0;
        const AppCheckRefusal refusal = tracker_.measures.refusal;
        EXPECT_EQ(passed || refusal == APP_CHECK_SOFT, c.held) << app_check_refusal_name(refusal);
        if (c.misprint != 0) EXPECT_FALSE(passed);
        tracker_.misses = passed || refusal == APP_CHECK_SOFT ? 0 : 1;
        tracker_.soft = refusal == APP_CHECK_SOFT;
        double error;
        EXPECT_EQ(camera_line(pose, &error), c.drawn) << "shift " << tracker_.measures.shift;
        if (c.drawn) EXPECT_LT(error, 0.2);
        tracker_.state = APP_TRACK_SEARCHING;
    }
}

// A view whose side is shorter than a pixel has no edge width: it is no target, whatever the
// blur would allow.
TEST(AppCornersCheck, ASideOfNoLengthIsNoTarget) {
    AppCornersMeasures m;
    m.residual = 1;
    m.inside = true;
    m.roundness = m.fade = 0.5;
    m.sides = AppSidesFit{HUGE_VAL, HUGE_VAL, HUGE_VAL, HUGE_VAL};
    const unsigned refused = app_corners_refusals(m);
    EXPECT_TRUE(refused & (1u << APP_CHECK_SHAPE));
    EXPECT_TRUE(refused & (1u << APP_CHECK_SIDE_END));
}

// A corner taken 13 pixels off the target (by a shadow's edge crossing the ink's near it, say)
// stands out of the other seven, which fit within a few pixels and put an inner corner back
// within 3 pixels of where the refinement had it, an outer one, which the smaller rectangle
// reaches out to, within 12.
TEST_F(Tracking, TheOddCornerIsTheOneTheOtherSevenDoNotPutWhereItIs) {
    refine_at(aimed(35, 5, 10, 350));
    auto system = std::make_unique<AppHomographySystem>();
    const std::vector<AppCorner> on(tracker_.corners, tracker_.corners + 8);
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        std::copy(on.begin(), on.end(), tracker_.corners);
        tracker_.corners[k].x += 11;
        tracker_.corners[k].y -= 7;
        double x, y, fit;
        EXPECT_EQ(app_corners_odd(tracker_.corners, system.get(), &x, &y, &fit), k);
        EXPECT_LT(fit, 7);
        EXPECT_LT(std::hypot(x - on[k].x, y - on[k].y), k < 4 ? 3.5 : 12);
    }
}

// One other picture between views of the target (the camera's own glitch, a frame of another
// source) costs that frame its pose; the next view is followed from where the odd frame left
// the corners and, when they fail, from the corners of the last frame that passed. Two misses
// in a row keep the target; the third loses it.
TEST_F(Tracking, OddFramesCostTheirPoseAndTheThirdInARowLosesTheTarget) {
    const TargetPose pose = aimed(30, 0, 5, 350);
    std::vector<unsigned char> view, busy;
    target_render(scene_, pose, 0, view);
    TargetScene cluttered = scene_;
    cluttered.clutter = 7;
    target_render(cluttered, target_pose(60, 40, 0, 900, 300), 1, busy);
    const int w = scene_.width, h = scene_.height;
    struct Case {
        const char *what;
        std::vector<unsigned char> odd;
        int count;
    } cases[] = {
        {"turned a quarter", target_frame_turned(view, w, h, 1), 1},
        {"turned half", target_frame_turned(view, w, h, 2), 1},
        {"mirrored", target_frame_mirrored(view, w, h), 1},
        {"a cluttered table", busy, 1},
        {"two turned", target_frame_turned(view, w, h, 2), 2},
        {"three turned", target_frame_turned(view, w, h, 2), 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        rgb_ = view;
        step_rgb(0, 0, 0);
        step_rgb(1, 0, 0);
        ASSERT_TRUE(app_track_trusted(&tracker_));
        double error;
        rgb_ = c.odd;
        for (int k = 0; k < c.count; ++k) {
            step_rgb(1, 0, 0);
            EXPECT_FALSE(camera_line(pose, &error));
            EXPECT_EQ(tracker_.state,
                      k + 1 < 3 ? APP_TRACK_TRACKING : APP_TRACK_LOST); // the third loses
        }
        rgb_ = view;
        for (int k = 0; k < 3; ++k) {
            step_rgb(1, 0, 0);
            if (c.count >= 3) {
                EXPECT_EQ(tracker_.state, APP_TRACK_LOST);
                continue;
            }
            EXPECT_TRUE(app_track_trusted(&tracker_)) << "view " << k;
            EXPECT_LE(corner_error(pose), 4.0);
        }
    }
}
