// Both views drawn by Mesa and read back: the frame upright, the overlay on the tracked
// target (red on the inner rectangle, the blue teapot at the origin), the camera line once
// per draw while tracked, the right view's three values.
#include "tests/app/gl_display.h"

#include <algorithm>
#include <set>

#include "app/app_calib.h"
#include "app/app_draw.h"
#include "app/app_process.h"
#include "tests/app/support/target_render.h"
#include "vy/vy_raster.h"

namespace {

constexpr int W = 640, H = 480;

struct Rgb {
    int r, g, b;
};

class Drawing : public ::testing::Test {
  protected:
    void SetUp() override {
        target_render(scene_, pose_, 0, rgb_);
        app_images_create(W, H);
    }
    void TearDown() override { app_images_destroy(); }

    void process(int user1) {
        const int options[3] = {user1, 1, 1};
        app_frame_process(rgb_.data(), options, 0.2);
    }
    // Draws the left view into a fresh framebuffer cleared to grey; what stderr got.
    std::string left(std::vector<unsigned char> *pixels) {
        Framebuffer fb(W, H);
        app_viewport_set(W, H);
        glClearColor(0.5f, 0.5f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        app_viewport_set(W, H);
        testing::internal::CaptureStderr();
        app_left_draw();
        std::string err = testing::internal::GetCapturedStderr();
        *pixels = fb.read();
        return err;
    }
    // The pixel where a target point shows with the pose of the rendering.
    static Rgb at(const std::vector<unsigned char> &p, int x, int y) {
        size_t i = (size_t(y) * W + x) * 3;
        return {p[i], p[i + 1], p[i + 2]};
    }
    Rgb at_target(const std::vector<unsigned char> &p, double X, double Y, double Z) const {
        double x, y;
        app_world_to_image(X, Y, Z, &x, &y, pose_.f, pose_.T, pose_.R);
        return at(p, int(W / 2 + x + 0.5), int(H / 2 + y + 0.5));
    }

    TargetScene scene_;
    TargetPose pose_ = target_pose_aimed(35, 5, 8, 350, TARGET_AIM_X, TARGET_AIM_Y);
    std::vector<unsigned char> rgb_;
};

} // namespace

TEST_F(Drawing, NothingBeforeTheFirstFrame) {
    std::vector<unsigned char> pixels;
    EXPECT_EQ(left(&pixels), "");
    EXPECT_EQ(at(pixels, 320, 240).r, 128);
    Framebuffer fb(W, H);
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    app_images_destroy();
    app_right_draw();
    EXPECT_EQ(at(fb.read(), 10, 10).g, 128);
}

TEST_F(Drawing, LeftViewShowsTheFrameAndTheOverlayWhileTracked) {
    process(1);
    ASSERT_EQ(app_process()->tracker.state, APP_TRACK_TRACKING);
    std::vector<unsigned char> pixels;
    std::string err = left(&pixels);
    EXPECT_EQ(err.rfind("Posi\xE7\xE3o da c\xE2mera: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    // Upright: row 0 of the buffer is the bottom line, away from the overlay unchanged.
    for (auto [x, y] : {std::pair{3, 3}, {636, 4}, {5, 475}, {600, 470}}) {
        Rgb p = at(pixels, x, y);
        size_t i = (size_t(y) * W + x) * 3;
        EXPECT_EQ(p.r, rgb_[i]);
        EXPECT_EQ(p.g, rgb_[i + 1]);
        EXPECT_EQ(p.b, rgb_[i + 2]);
    }
    // Red inside the inner rectangle, away from the lines and the teapot.
    for (auto [X, Y] : {std::pair{-40.0, -14.0}, {47.0, -10.0}, {-58.0, -10.0}}) {
        Rgb p = at_target(pixels, X, Y, 0);
        EXPECT_GT(p.r, 60) << X << "," << Y;
        EXPECT_LT(p.g, p.r / 3) << X << "," << Y;
        EXPECT_LT(p.b, p.r / 3) << X << "," << Y;
    }
    // The teapot at the origin, halfway up.
    Rgb pot = at_target(pixels, 0, 0, -27);
    EXPECT_GT(pot.b, 60);
    EXPECT_LT(pot.r, pot.b / 3);
    EXPECT_LT(pot.g, pot.b / 3);
}

TEST_F(Drawing, SearchingShowsThePlainFrameAndWritesNothing) {
    process(0);
    std::vector<unsigned char> pixels;
    EXPECT_EQ(left(&pixels), "");
    EXPECT_EQ(pixels, rgb_);
}

TEST_F(Drawing, RightViewHoldsEdgesAndMarksOnly) {
    process(1);
    Framebuffer fb(W, H);
    app_viewport_set(W, H);
    app_right_draw();
    std::vector<unsigned char> pixels = fb.read();
    std::set<int> values(pixels.begin(), pixels.end());
    EXPECT_EQ(values, (std::set<int>{0, 127, 255}));
    const VyRaster *processed = app_process()->processed;
    for (int i = 0; i < W * H; i += 997) EXPECT_EQ(pixels[3 * i], processed->planes[0][i]) << i;
}

TEST_F(Drawing, LargerCanvasShowsTheImageBottomLeft) {
    process(1);
    ASSERT_EQ(app_process()->tracker.state, APP_TRACK_TRACKING);
    const int cw = 800, ch = 600;
    Framebuffer fb(cw, ch);
    app_viewport_set(cw, ch);
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    testing::internal::CaptureStderr();
    app_left_draw();
    testing::internal::GetCapturedStderr();
    std::vector<unsigned char> pixels = fb.read();
    auto pixel = [&](int x, int y) { return &pixels[(size_t(y) * cw + x) * 3]; };
    EXPECT_EQ(pixel(3, 3)[0], rgb_[(3 * W + 3) * 3]);
    // The clear covers the canvas, the image only its bottom-left 640 x 480.
    EXPECT_EQ(pixel(700, 550)[0], 0);
    EXPECT_EQ(pixel(700, 100)[1], 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
