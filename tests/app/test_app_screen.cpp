// What a person sees: the X screen, grabbed from outside Wine, while the main dialog tracks a
// rendered clip. The left view shows the frame with the red quadrilateral and the blue teapot
// where the true pose projects them, the right view the edge image, each exactly the frame its
// canvas presented; a tooltip, a menu and a message box that close over a view leave nothing
// there once the next frame is shown; after a menu held open over the camera view, the
// overlay is on the target or not drawn at all.
#include "tests/app/app_fixture.h"
#include "tests/app/app_screen.h"

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/app_calib.h"
#include "app/app_data.h"
#include "app/app_process.h"
#include "app/app_source.h"
#include "app/app_step.h"
#include "tests/app/support/target_render.h"
#include "tools/virtualcam/virtualcam_step.h"
#include "vy/capture/vy_grabber.h"
#include "vy/vy_raster.h"
#include "zan/win/zan_win_util.h"

namespace {

constexpr int W = 640, H = 480;

// ---- Popups over a view, from a thread of their own (the fixture answers this thread's
// message boxes at once, before they would reach the screen).

enum class PopupKind { tooltip, menu, box };
const char *const popup_names[] = {"tooltip", "menu", "message box"};

struct Popup {
    PopupKind kind;
    POINT at;                                  // where its top-left corner goes
    HANDLE shown = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE close = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HWND window = nullptr;
    RECT rect = {};
    ~Popup() {
        CloseHandle(shown);
        CloseHandle(close);
    }
};

thread_local Popup *popup_current;

// Handles messages until the handle is signalled.
void wait_pumping(HANDLE handle) {
    while (MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0)
        app_pump();
}

void popup_report(Popup *p, HWND window) {
    p->window = window;
    GetWindowRect(window, &p->rect);
    SetEvent(p->shown);
}

struct ClassFind {
    const char *name;
    HWND found;
};

BOOL CALLBACK popup_find(HWND window, LPARAM param) {
    auto *find = reinterpret_cast<ClassFind *>(param);
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    if (!IsWindowVisible(window) || std::string(name) != find->name) return TRUE;
    find->found = window;
    return FALSE;
}

// Inside the menu's and the box's own loops: reports the popup once it shows (the box moved
// to its place first) and closes it when told.
void CALLBACK popup_tick(HWND, UINT, UINT_PTR, DWORD) {
    Popup *p = popup_current;
    ClassFind find{p->kind == PopupKind::menu ? "#32768" : "#32770", nullptr};
    EnumThreadWindows(GetCurrentThreadId(), popup_find, reinterpret_cast<LPARAM>(&find));
    if (!find.found) return;
    if (!p->window) {
        if (p->kind == PopupKind::box)
            SetWindowPos(find.found, nullptr, p->at.x, p->at.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        popup_report(p, find.found);
    }
    if (WaitForSingleObject(p->close, 0) != WAIT_OBJECT_0) return;
    if (p->kind == PopupKind::menu)
        EndMenu();
    else
        PostMessageA(find.found, WM_COMMAND, IDOK, 0);
}

void popup_tooltip(Popup *p) {
    HWND tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                               WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0, nullptr,
                               nullptr, nullptr, nullptr);
    TOOLINFOA info = {};
    info.cbSize = sizeof info;
    info.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    info.uId = 1;
    info.lpszText = const_cast<char *>("A tooltip that closes over the left view");
    SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    SendMessageA(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(p->at.x, p->at.y));
    SendMessageA(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
    app_pump();
    popup_report(p, tip);
    wait_pumping(p->close);
    SendMessageA(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
    DestroyWindow(tip);
}

void popup_menu(Popup *p) {
    HWND owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 nullptr, nullptr);
    HMENU menu = CreatePopupMenu();
    for (const char *item : {"Save Left Video...", "Save Right Video...", "Open Input Video File...",
                             "Connect Input Device...", "Configure Device...", "Start/Stop"})
        AppendMenuA(menu, MF_STRING, 1, item);
    UINT_PTR timer = SetTimer(nullptr, 0, 10, popup_tick);
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, p->at.x, p->at.y, 0, owner,
                   nullptr);
    KillTimer(nullptr, timer);
    DestroyMenu(menu);
    DestroyWindow(owner);
}

void popup_box(Popup *p) {
    UINT_PTR timer = SetTimer(nullptr, 0, 10, popup_tick);
    MessageBoxA(nullptr, "Could not open the input video file over the view.", "Error!", MB_OK);
    KillTimer(nullptr, timer);
}

DWORD WINAPI popup_thread(void *param) {
    auto *p = static_cast<Popup *>(param);
    popup_current = p;
    switch (p->kind) {
    case PopupKind::tooltip: popup_tooltip(p); break;
    case PopupKind::menu: popup_menu(p); break;
    case PopupKind::box: popup_box(p); break;
    }
    SetEvent(p->shown); // also when it never showed
    return 0;
}

// Shows the popup at the place, waits until the X screen shows it over the view (a bounded
// number of grabs: Wine puts a window on the screen when its thread goes idle), runs
// `while_open` and closes it.
void popup_over(const View &view, PopupKind kind, POINT at,
                const std::function<void()> &while_open = {}) {
    SCOPED_TRACE(popup_names[int(kind)]);
    Popup p{kind, at};
    HANDLE thread = CreateThread(nullptr, 0, popup_thread, &p, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    wait_pumping(p.shown);
    bool seen = false;
    int over = 0;
    for (int tries = 0; p.window && !seen && tries < 40; tries++) {
        if (tries) Sleep(100);
        XScreen screen = x_screen_grab();
        over = differing(screen, view, p.rect);
        RECT place, client = view_rect(view);
        IntersectRect(&place, &client, &p.rect);
        int area = (place.right - place.left) * (place.bottom - place.top);
        seen = area > 0 && over * 2 > area;
    }
    if (while_open) while_open();
    SetEvent(p.close);
    wait_pumping(thread);
    CloseHandle(thread);
    ASSERT_NE(p.window, nullptr) << "the popup did not open";
    EXPECT_TRUE(seen) << "the popup never showed over the view: " << over << " pixels";
    EXPECT_GT(p.rect.right - p.rect.left, 40);
}

// The left view: the frame's own pixels away from the overlay; with the overlay red inside
// the inner rectangle and blue on the teapot where the pose projects them, without it the
// frame's pixels there too.
void expect_left_view(const XScreen &screen, const View &left, const TargetPose &pose,
                      bool overlay) {
    AppData *app = app_record();
    auto frame_at = [&](int x, int y) {
        const unsigned char *q = &app->rgb[3 * (size_t(y) * W + x)];
        return std::array<int, 3>{q[0], q[1], q[2]};
    };
    int w = std::min(W, left.data->frame_width), h = std::min(H, left.data->frame_height);
    for (auto [x, y] : {std::pair{3, 3}, {w - 30, 4}, {5, h - 5}, {w - 40, h - 10}})
        EXPECT_EQ(at_gl(screen, left, x, y), frame_at(x, y)) << x << "," << y;
    auto check = [&](double X, double Y, double Z, int colour) {
        double x, y;
        app_world_to_image(X, Y, Z, &x, &y, pose.f, pose.T, pose.R);
        const int px = int(W / 2 + x + 0.5), py = int(H / 2 + y + 0.5);
        std::array<int, 3> p = at_gl(screen, left, px, py);
        SCOPED_TRACE(testing::Message() << "at " << X << "," << Y << "," << Z);
        if (!overlay) {
            EXPECT_EQ(p, frame_at(px, py));
            return;
        }
        const int other[2] = {(colour + 1) % 3, (colour + 2) % 3};
        EXPECT_GT(p[colour], 60);
        for (int c : other) EXPECT_LT(p[c], p[colour] / 3);
    };
    for (auto [X, Y] : {std::pair{-40.0, -14.0}, {47.0, -10.0}, {-58.0, -10.0}}) check(X, Y, 0, 0);
    check(0, 0, -27, 2); // the teapot
}

// Both views: the left one with the overlay, the right one the three values of the edge image.
void expect_views(const XScreen &screen, const View &left, const View &right,
                  const TargetPose &pose) {
    expect_left_view(screen, left, pose, true);

    const unsigned char *processed = app_process()->processed->planes[0];
    int rw = std::min(W, right.data->frame_width), rh = std::min(H, right.data->frame_height);
    std::set<std::array<int, 3>> values;
    int wrong = 0;
    for (int y = 0; y < rh; y++)
        for (int x = 0; x < rw; x++) {
            std::array<int, 3> p = at_gl(screen, right, x, y);
            values.insert(p);
            int v = processed[size_t(y) * W + x];
            wrong += p != std::array<int, 3>{v, v, v};
        }
    EXPECT_EQ(values, (std::set<std::array<int, 3>>{{0, 0, 0}, {127, 127, 127}, {255, 255, 255}}));
    EXPECT_EQ(wrong, 0);
}

} // namespace

TEST_F(AppShellTest, TheScreenShowsBothViewsAndNoClosedPopup) {
    std::string clip = std::string(getenv("STELVO_BUILD_DIR")) + "/tests/app/screen_clip.tif";
    TargetScene scene;
    TargetPose pose = target_pose_aimed(35, 5, 8, 350, TARGET_AIM_X, TARGET_AIM_Y);
    ASSERT_EQ(target_clip_write(clip, "TIFF", scene, {pose, pose, pose, pose}), "");
    AppData *app = app_record();
    app->user1 = 1; // tracking, with the search's and the corners' marks
    app->user2 = 1;
    app->user3 = 1;
    app->value1 = 0.2;
    // The dialog at the screen's top-left, wide enough for views of nearly the frame's size.
    HWND dialog = zan_win_window(app_dialog());
    SetWindowPos(dialog, HWND_TOP, 0, 0, 1275, 660, 0);
    app_input_open(app_dialog(), clip.c_str());
    for (int k = 0; k < 3; k++) {
        app_pump();
        app_frame_step();
    }
    ASSERT_EQ(app_process()->tracker.state, APP_TRACK_TRACKING);
    View left = view_of(app->left_canvas), right = view_of(app->right_canvas);
    ASSERT_GE(left.data->frame_width, 560);
    ASSERT_GE(left.data->frame_height, 400);

    XScreen screen = x_screen_grab();
    ASSERT_GT(screen.width, 0) << "the X screen was not grabbed";
    EXPECT_EQ(differing(screen, left), 0);
    EXPECT_EQ(differing(screen, right), 0);
    expect_views(screen, left, right, pose);

    auto inside = [](const View &view, int x, int y) {
        return POINT{view.origin.x + x, view.origin.y + y};
    };
    popup_over(left, PopupKind::tooltip, inside(left, 40, 60));
    popup_over(right, PopupKind::menu, inside(right, 80, 40));
    popup_over(left, PopupKind::box, inside(left, 150, 150));

    app_pump();
    app_frame_step();
    screen = x_screen_grab();
    ASSERT_GT(screen.width, 0);
    EXPECT_EQ(differing(screen, left), 0);
    EXPECT_EQ(differing(screen, right), 0);
    expect_views(screen, left, right, pose);
    EXPECT_TRUE(app_messages().empty());
}

// A menu held open three seconds over the live camera view, while the camera goes on and no
// frame step runs (in the program the menu's own loop runs then, not the toolkit's, which
// calls the step): the menu has a thread of its own, and the test, which takes every step
// itself, takes none while the camera (the virtual camera in step mode, so that its frames are
// known) delivers six. The first frame after it shows the target far from where the corners
// were. The next frames show the overlay on the target or none, never one off it; switching
// tracking off and on brings the overlay back on the target.
TEST_F(AppShellTest, AfterAMenuHeldOpenOverTheCameraTheOverlayIsOnTheTargetOrNone) {
    const int n = 12; // the sweeping clip every skip of which the native tests follow or lose
    std::string clip = std::string(getenv("STELVO_BUILD_DIR")) + "/tests/app/screen_camera.tif";
    TargetScene scene;
    std::vector<TargetPose> poses;
    for (int k = 0; k < n; k++) poses.push_back(target_pose_sweep(k, n));
    ASSERT_EQ(target_clip_write(clip, "TIFF", scene, poses), "");
    std::vector<std::vector<unsigned char>> frames(n);
    for (int k = 0; k < n; k++) target_render(scene, poses[k], k, frames[k]);

    AppData *app = app_record();
    app->user1 = 0; // the tracker outlives sources: a new search once it is switched on
    app->value1 = 0.2;
    HWND dialog = zan_win_window(app_dialog());
    SetWindowPos(dialog, HWND_TOP, 0, 0, 1275, 660, 0);
    const std::string source = "file:" + clip;
    SetEnvironmentVariableA("STELVO_VIRTUALCAM_SOURCE", source.c_str());
    SetEnvironmentVariableA("STELVO_VIRTUALCAM_SIZE", "640x480");
    SetEnvironmentVariableA("STELVO_VIRTUALCAM_STEP", "1");
    app_connect_cb(app_dialog());
    for (const char *name : {"STELVO_VIRTUALCAM_SOURCE", "STELVO_VIRTUALCAM_SIZE", "STELVO_VIRTUALCAM_STEP"})
        SetEnvironmentVariableA(name, nullptr);
    HMODULE camera = GetModuleHandleA("virtualcam.dll");
    ASSERT_NE(camera, nullptr) << "the virtual camera is not connected";
    auto step_next = reinterpret_cast<VcStepNext>(
        reinterpret_cast<void *>(GetProcAddress(camera, VC_STEP_NEXT)));
    ASSERT_NE(step_next, nullptr);
    ASSERT_TRUE(app->capture && vy_grabber_live(app->capture, -1));

    // The clip's frame the last step processed.
    auto shown = [&] {
        for (int k = 0; k < n; k++)
            if (std::equal(frames[k].begin(), frames[k].end(), app->rgb)) return k;
        return -1;
    };
    View left = view_of(app->left_canvas);
    // One frame step on the camera's next frame; the left view on the screen then shows the
    // overlay where that frame's pose puts it exactly while the target is tracked.
    auto step_and_look = [&](const char *when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(step_next(10000), 1) << "the camera delivered no frame";
        app_pump();
        app_frame_step();
        int k = shown();
        ASSERT_GE(k, 0) << "the view shows no frame of the clip";
        XScreen screen = x_screen_grab();
        ASSERT_GT(screen.width, 0);
        EXPECT_EQ(differing(screen, left), 0);
        bool tracked = app_track_trusted(&app_process()->tracker);
        SCOPED_TRACE(testing::Message() << "frame " << k << (tracked ? ", tracked" : ", not tracked"));
        expect_left_view(screen, left, poses[k], tracked);
    };
    step_and_look("tracking off");
    app->user1 = 1;
    for (int k = 0; k < 3; k++) step_and_look("before the menu");
    ASSERT_EQ(app_process()->tracker.state, APP_TRACK_TRACKING);

    // Six frames go by while the menu is open.
    popup_over(left, PopupKind::menu, POINT{left.origin.x + 60, left.origin.y + 40}, [&] {
        for (int k = 0; k < 6; k++) {
            EXPECT_EQ(step_next(10000), 1);
            Sleep(500);
        }
    });
    for (int k = 0; k < 3; k++) step_and_look("after the menu");
    EXPECT_EQ(app_process()->tracker.state, APP_TRACK_LOST);

    app->user1 = 0;
    step_and_look("tracking off");
    app->user1 = 1;
    step_and_look("tracking on again");
    EXPECT_EQ(app_process()->tracker.state, APP_TRACK_TRACKING);
    step_and_look("tracking on again");
    EXPECT_TRUE(app_messages().empty());
}
