// A screenshot of the main window playing a clip of the printed target with tracking on, kept
// as an artifact of the run (app_screenshot.bmp in this test's build directory; a PNG is made
// from it): the X screen as a person sees it, grabbed from outside Wine.
#include "tests/app/app_fixture.h"
#include "tests/app/app_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_data.h"
#include "app/app_source.h"
#include "app/app_step.h"
#include "tests/app/support/target_render.h"
#include "zan/win/zan_win.h"
#include "zan/win/zan_win_util.h"

TEST_F(AppShellTest, MainWindowPlayingTheTargetClip) {
    std::string dir = std::string(getenv("STELVO_BUILD_DIR")) + "/tests/app/";
    std::string clip = dir + "screenshot_clip.tif";
    TargetScene scene;
    std::vector<TargetPose> poses;
    for (int k = 0; k < 6; k++)
        poses.push_back(target_pose_aimed(35 + k, 4, -4 + k, 350, TARGET_AIM_X, TARGET_AIM_Y));
    ASSERT_EQ(target_clip_write(clip, "TIFF", scene, poses), "");
    AppData *app = app_record();
    app->user1 = 1; // tracking on, with the edge threshold where the target's edges stand out
    app->value1 = 0.2;
    app_input_open(app_dialog(), clip.c_str());
    // Let every window paint and the clip play for a while.
    DWORD until = GetTickCount() + 500;
    while ((LONG)(GetTickCount() - until) < 0) {
        app_pump();
        app_frame_step();
    }
    XScreen screen = x_screen_grab();
    ASSERT_GT(screen.width, 0) << "the X screen was not grabbed";
    // Both views show what their canvases presented last.
    for (ZanElement *canvas : {app->left_canvas, app->right_canvas})
        EXPECT_EQ(differing(screen, view_of(canvas)), 0);
    EXPECT_TRUE(x_screen_bmp_write(dir + "app_screenshot.bmp", screen,
                                   zan_win_window(app_dialog())));
    EXPECT_TRUE(app_messages().empty());
}
