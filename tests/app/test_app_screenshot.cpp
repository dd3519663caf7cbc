// A screenshot of the main window playing a clip of the printed target with tracking on, kept
// as an artifact of the run (app_screenshot.bmp in this test's build directory; a PNG is made
// from it). Wine does not show GL drawn in child windows on this display, so each canvas's
// picture is read back from its context and put into the screen capture at its place.
#include "tests/app/app_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_data.h"
#include "app/app_draw.h"
#include "app/app_source.h"
#include "app/app_step.h"
#include "tests/app/support/target_render.h"
#include "zan/win/zan_win.h"
#include "zan/win/zan_win_util.h"

namespace {

struct Capture {
    int width = 0, height = 0;
    std::vector<unsigned char> bgr; // bottom-up, lines padded to 4 bytes
    size_t stride() const { return (size_t(width) * 3 + 3) / 4 * 4; }
};

Capture screen_capture(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    Capture capture;
    capture.width = r.right - r.left;
    capture.height = r.bottom - r.top;
    capture.bgr.resize(capture.stride() * capture.height);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, capture.width, capture.height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, capture.width, capture.height, screen, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = capture.width;
    info.bmiHeader.biHeight = capture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    GetDIBits(memory, bitmap, 0, capture.height, capture.bgr.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return capture;
}

// Draws the view again without showing it and copies the back buffer into the capture.
void canvas_paste(Capture &capture, HWND dialog, ZanElement *canvas, void (*draw)()) {
    HWND window = zan_win_window(canvas);
    RECT client;
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    RECT frame;
    GetWindowRect(dialog, &frame);
    int left = origin.x - frame.left, top = origin.y - frame.top;
    int width = 0, height = 0;
    std::vector<unsigned char> rgb = app_canvas_read(canvas, draw, &width, &height);
    for (int y = 0; y < client.bottom; y++) {
        int row = capture.height - 1 - (top + client.bottom - 1 - y); // bottom-up capture row
        if (row < 0 || row >= capture.height) continue;
        for (int x = 0; x < client.right && left + x < capture.width; x++) {
            const unsigned char *from = &rgb[3 * (size_t(y) * client.right + x)];
            unsigned char *to = &capture.bgr[row * capture.stride() + 3 * size_t(left + x)];
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
}

bool bmp_write(const std::string &path, const Capture &capture) {
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = capture.width;
    header.biHeight = capture.height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = DWORD(file.bfOffBits + capture.bgr.size());
    FILE *out = fopen(path.c_str(), "wb");
    bool written = out && fwrite(&file, sizeof file, 1, out) == 1 &&
                   fwrite(&header, sizeof header, 1, out) == 1 &&
                   fwrite(capture.bgr.data(), capture.bgr.size(), 1, out) == 1;
    if (out) fclose(out);
    return written;
}

} // namespace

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
    HWND dialog = zan_win_window(app_dialog());
    Capture capture = screen_capture(dialog);
    canvas_paste(capture, dialog, app->left_canvas, app_left_draw);
    canvas_paste(capture, dialog, app->right_canvas, app_right_draw);
    EXPECT_TRUE(bmp_write(dir + "app_screenshot.bmp", capture));
    EXPECT_TRUE(app_messages().empty());
}
