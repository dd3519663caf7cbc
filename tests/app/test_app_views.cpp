// Both canvases of the real main dialog read back from their GL contexts while the program
// tracks a rendered clip: the frame upright, the red quadrilateral on the inner rectangle and
// the blue teapot at the origin where the true pose projects them, the right view's three
// values.
#include "tests/app/app_fixture.h"

#include <cstdlib>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "app/app_calib.h"
#include "app/app_data.h"
#include "app/app_draw.h"
#include "app/app_gl.h"
#include "app/app_process.h"
#include "app/app_source.h"
#include "app/app_step.h"
#include "tests/app/support/target_render.h"
#include "vy/vy_raster.h"
#include "zan/controls/zan_glcanvas.h"
#include "zan/win/zan_win_util.h"

namespace {

constexpr int W = 640, H = 480;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb &) const = default;
    friend std::ostream &operator<<(std::ostream &o, const Rgb &p) {
        return o << p.r << " " << p.g << " " << p.b;
    }
};

Rgb pixel(const std::vector<unsigned char> &p, int stride, int x, int y) {
    size_t i = (size_t(y) * stride + x) * 3;
    return {p[i], p[i + 1], p[i + 2]};
}

} // namespace

TEST_F(AppShellTest, CanvasesShowTheTrackedTarget) {
    std::string clip = std::string(getenv("STELVO_BUILD_DIR")) + "/tests/app/views_clip.tif";
    TargetScene scene;
    TargetPose pose = target_pose_aimed(35, 5, 8, 350, TARGET_AIM_X, TARGET_AIM_Y);
    ASSERT_EQ(target_clip_write(clip, "TIFF", scene, {pose, pose, pose}), "");
    AppData *app = app_record();
    app->user1 = 1; // tracking, with the search's and the corners' marks
    app->user2 = 1;
    app->user3 = 1;
    app->value1 = 0.2;
    // The canvases at the frame's size, so that every projected point lies in the view.
    for (ZanElement *canvas : {app->left_canvas, app->right_canvas})
        SetWindowPos(zan_win_window(canvas), nullptr, 0, 0, W, H, SWP_NOMOVE | SWP_NOZORDER);
    app_input_open(app_dialog(), clip.c_str());
    for (int k = 0; k < 3; k++) {
        app_pump();
        app_frame_step();
    }
    ASSERT_EQ(app_process()->tracker.state, APP_TRACK_TRACKING);

    int w = 0, h = 0;
    testing::internal::CaptureStderr();
    std::vector<unsigned char> left = app_canvas_read(app->left_canvas, app_left_draw, &w, &h);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_GE(w, W);
    ASSERT_GE(h, H);
    EXPECT_NE(err.find("Posi\xE7\xE3o da c\xE2mera: "), std::string::npos) << err;
    // Upright: the buffer's row 0 is the picture's bottom line, as in the frame buffer.
    for (auto [x, y] : {std::pair{3, 3}, {636, 4}, {5, 475}, {600, 470}}) {
        Rgb p = pixel(left, w, x, y);
        const unsigned char *q = &app->rgb[3 * (size_t(y) * W + x)];
        EXPECT_EQ(p.r, q[0]) << x << "," << y;
        EXPECT_EQ(p.g, q[1]) << x << "," << y;
        EXPECT_EQ(p.b, q[2]) << x << "," << y;
    }
    auto at_target = [&](const std::vector<unsigned char> &view, double X, double Y, double Z) {
        double x, y;
        app_world_to_image(X, Y, Z, &x, &y, pose.f, pose.T, pose.R);
        return pixel(view, w, int(W / 2 + x + 0.5), int(H / 2 + y + 0.5));
    };
    // Red inside the inner rectangle, away from the green lines and the teapot.
    const std::pair<double, double> reds[] = {{-40.0, -14.0}, {47.0, -10.0}, {-58.0, -10.0}};
    for (auto [X, Y] : reds) {
        Rgb p = at_target(left, X, Y, 0);
        EXPECT_GT(p.r, 60) << X << "," << Y;
        EXPECT_LT(p.g, p.r / 3) << X << "," << Y;
        EXPECT_LT(p.b, p.r / 3) << X << "," << Y;
    }
    // The quadrilateral's shade is its own: the same after a drawing that leaves a normal facing
    // away from the light current, as the teapot's last can be.
    zan_glcanvas_make_current(app->left_canvas);
    glNormal3f(0, 0, -1);
    testing::internal::CaptureStderr();
    std::vector<unsigned char> again = app_canvas_read(app->left_canvas, app_left_draw, &w, &h);
    testing::internal::GetCapturedStderr();
    for (auto [X, Y] : reds) {
        Rgb first = at_target(left, X, Y, 0), p = at_target(again, X, Y, 0);
        EXPECT_EQ(p, first) << X << "," << Y;
    }
    Rgb pot = at_target(left, 0, 0, -27); // the teapot at the origin, halfway up
    EXPECT_GT(pot.b, 60);
    EXPECT_LT(pot.r, pot.b / 3);
    EXPECT_LT(pot.g, pot.b / 3);

    std::vector<unsigned char> right = app_canvas_read(app->right_canvas, app_right_draw, &w, &h);
    std::set<int> values;
    const unsigned char *processed = app_process()->processed->planes[0];
    int differing = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            Rgb p = pixel(right, w, x, y);
            values.insert({p.r, p.g, p.b});
            differing += p.r != processed[size_t(y) * W + x];
        }
    EXPECT_EQ(values, (std::set<int>{0, 127, 255}));
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(app_messages().empty());
}
