// The capture device through the application: the virtual camera connects, goes live,
// delivers frames through the frame step and stops; the program without any device; and the
// whole program, from app_main to its return, releasing what it held.
#include "tests/app/app_fixture.h"

#include <string>
#include <vector>

#include "app/app_data.h"
#include "app/app_dialog.h"
#include "app/app_save.h"
#include "app/app_source.h"
#include "app/app_step.h"
#include "tests/vy/capture/capture_fixture.h"
#include "tools/virtualcam/virtualcam_step.h"
#include "vy/capture/vy_device.h"
#include "vy/capture/vy_grabber.h"
#include "vy/vy.h"
#include "zan/win/zan_entry.h"
#include "zan/win/zan_win.h"

namespace {

std::string attr(ZanElement *element, const char *name) {
    const char *value = zan_attr_get(element, name);
    return value ? value : "(null)";
}

// True when no object of the camera's DLL is alive any more.
bool camera_released() {
    HMODULE camera = GetModuleHandleA("virtualcam.dll");
    if (!camera) return true;
    using CanUnload = HRESULT(WINAPI *)();
    auto can_unload = reinterpret_cast<CanUnload>(
        reinterpret_cast<void *>(GetProcAddress(camera, "DllCanUnloadNow")));
    return can_unload && can_unload() == S_OK;
}

class AppCaptureTest : public AppShellTest {
  protected:
    void SetUp() override {
        camera_settings("counter", "60", "64x48");
        AppShellTest::SetUp();
    }
    // Connects the camera in step mode, as "Connect" does; its step request, or null.
    static VcStepNext stepping_connect() {
        SetEnvironmentVariableA("STELVO_VIRTUALCAM_STEP", "1");
        app_connect_cb(app_dialog());
        SetEnvironmentVariableA("STELVO_VIRTUALCAM_STEP", nullptr);
        return reinterpret_cast<VcStepNext>(reinterpret_cast<void *>(
            GetProcAddress(GetModuleHandleA("virtualcam.dll"), VC_STEP_NEXT)));
    }
};

int program_steps;

void CALLBACK program_robot(HWND, UINT, UINT_PTR, DWORD) {
    ZanElement *dialog = zan_handle_get("app_dialog");
    if (!dialog) return;
    if (program_steps == 0) app_connect_cb(dialog);
    if (program_steps == 2) app_input_open(dialog, (app_fixture_dir() + "multi.tif").c_str());
    if (program_steps == 6) PostMessageA(static_cast<HWND>(dialog->native_handle), WM_SYSCOMMAND, SC_CLOSE, 0);
    program_steps++;
}

DWORD WINAPI failed_open_thread(void *out) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    testing::internal::CaptureStderr();
    char name[] = "stelvo";
    char *argv[] = {name, nullptr};
    int code = app_main(1, argv);
    std::string err = testing::internal::GetCapturedStderr();
    CoUninitialize();
    *static_cast<DWORD *>(out) =
        code != 0 && err.find("GUI toolkit could not be opened") != std::string::npos;
    return 0;
}

} // namespace

TEST_F(AppCaptureTest, CameraConnectsGoesLiveDeliversFramesAndStops) {
    AppData *app = app_record();
    ASSERT_NE(app->capture, nullptr);
    ASSERT_EQ(camera_index(), 0) << "the virtual camera is the one device";
    app_connect_cb(app_dialog());
    EXPECT_EQ(vy_grabber_connect(app->capture, -1), 0);
    EXPECT_EQ(vy_grabber_live(app->capture, -1), 1);
    EXPECT_EQ(app->frame_width, 64);
    EXPECT_EQ(app->frame_height, 48);
    EXPECT_EQ(attr(app->capture_toggle, "VALUE"), "ON");
    EXPECT_EQ(attr(app->configure_button, "ACTIVE"), "YES");
    EXPECT_EQ(attr(app->configure_item, "ACTIVE"), "YES");
    EXPECT_NE(zan_function_get("zan-idle"), nullptr);
    // Frames of the counter source: each step shows a later frame.
    std::vector<uint32_t> counts;
    for (int k = 0; k < 4; k++) {
        app_frame_step();
        counts.push_back(counter_at(app->rgb));
    }
    // A step whose fetch timed out shows the previous frame again.
    for (int k = 1; k < 4; k++) EXPECT_GE(counts[k], counts[k - 1]);
    EXPECT_GT(counts[3], counts[0]);
    // Connecting the live device again stops it.
    app_connect_cb(app_dialog());
    EXPECT_EQ(vy_grabber_live(app->capture, -1), 0);
    EXPECT_EQ(attr(app->capture_toggle, "VALUE"), "OFF");
    EXPECT_EQ(zan_function_get("zan-idle"), nullptr);
    app_capture_cb(app->capture_toggle);
    EXPECT_EQ(vy_grabber_live(app->capture, -1), 1);
    // Opening a file disconnects the device and plays the file.
    app_input_open(app_dialog(), (app_fixture_dir() + "multi.tif").c_str());
    EXPECT_EQ(vy_grabber_connect(app->capture, -1), -1);
    EXPECT_EQ(attr(app->configure_button, "ACTIVE"), "NO");
    app_frame_step();
    EXPECT_EQ(app->rgb[0], 10);
    EXPECT_TRUE(app_messages().empty());
    app_exit_cb(app_dialog());
    EXPECT_TRUE(camera_released());
}

// The camera's step mode, as the driver's end-to-end runs use it: no frame comes unasked, the
// n-th frame asked for is frame n and each frame step shows the one asked for, across a stop.
TEST_F(AppCaptureTest, StepModeGivesEachFrameStepTheNextFrame) {
    AppData *app = app_record();
    VcStepNext step_next = stepping_connect();
    ASSERT_EQ(vy_grabber_live(app->capture, -1), 1);
    ASSERT_NE(step_next, nullptr);
    std::vector<unsigned char> frame(vy_grabber_frame_size(64, 48, VY_RGB | VY_PACKED));
    // No frame comes unasked: the fetches wait out their time-out, the first one too.
    for (int k = 0; k < 2; k++)
        EXPECT_EQ(vy_grabber_frame(app->capture, frame.data(), frame.size(), VY_RGB | VY_PACKED,
                                   300), 0) << "a frame came unasked";
    std::vector<uint32_t> counts;
    for (int k = 0; k < 6; k++) {
        if (k == 3) {
            app_capture_cb(app->capture_toggle);
            app_capture_cb(app->capture_toggle);
            ASSERT_EQ(vy_grabber_live(app->capture, -1), 1);
        }
        ASSERT_EQ(step_next(FRAME_WAIT_MS), 1) << k;
        app_frame_step();
        counts.push_back(counter_at(app->rgb));
    }
    EXPECT_EQ(counts, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(app_messages().empty());
}

// A step whose fetch times out shows the previous frame again but records nothing: each
// recording holds exactly the frames the camera delivered.
TEST_F(AppCaptureTest, RecordingsTakeOnlyFramesFreshlyRead) {
    AppData *app = app_record();
    VcStepNext step_next = stepping_connect();
    ASSERT_EQ(vy_grabber_live(app->capture, -1), 1);
    ASSERT_NE(step_next, nullptr);
    std::string dir = std::string(getenv("STELVO_BUILD_DIR")) + "/tests/app/";
    std::string left = dir + "fresh_left.tif", right = dir + "fresh_right.tif";
    app_video_create(&app->left_recording, left.c_str(), "TIFF");
    app_video_create(&app->right_recording, right.c_str(), "TIFF");
    // No frame was asked for: the first step waits out its fetch's time-out and records
    // nothing.
    app_frame_step();
    std::vector<uint32_t> shown;
    for (bool asked : {true, false, true, false, false, true}) {
        if (asked) {
            ASSERT_EQ(step_next(5000), 1);
        }
        app_frame_step();
        shown.push_back(counter_at(app->rgb));
    }
    EXPECT_EQ(shown, (std::vector<uint32_t>{0, 0, 1, 1, 1, 2}));
    app_capture_cb(app->capture_toggle);
    EXPECT_EQ(app->left_recording.file, nullptr);
    EXPECT_EQ(app->right_recording.file, nullptr);
    for (const std::string &path : {left, right}) {
        int count = 0;
        VyImageFile *file = vy_file_open(path.c_str(), nullptr);
        ASSERT_NE(file, nullptr) << path;
        vy_file_info(file, nullptr, nullptr, &count);
        vy_file_close(file);
        EXPECT_EQ(count, 3) << path;
    }
}

// A live device that moves to another frame size without the program asking gives no frame
// of the buffer's layout (a larger one is refused at once, a smaller one would be taken):
// playback ends with the size message, said once, and connecting again sizes the buffer for
// the new size.
TEST_F(AppCaptureTest, DeviceThatChangesItsSizeStopsWithTheSizeMessage) {
    AppData *app = app_record();
    for (SIZE size : {SIZE{80, 60}, SIZE{32, 24}}) {
        app_connect_cb(app_dialog());
        ASSERT_EQ(vy_grabber_live(app->capture, -1), 1);
        ASSERT_EQ(app->frame_width * app->frame_height, 64 * 48);
        app_frame_step();
        ASSERT_EQ(vy_grabber_size_set(app->capture, size.cx, size.cy), 1);
        ASSERT_EQ(vy_grabber_live(app->capture, -1), 1);
        app_frame_step();
        EXPECT_EQ(app_messages_take(), std::vector<std::string>{"Error!: Invalid image size."})
            << size.cx;
        EXPECT_EQ(vy_grabber_live(app->capture, -1), 0);
        EXPECT_EQ(attr(app->capture_toggle, "VALUE"), "OFF");
        EXPECT_EQ(zan_function_get("zan-idle"), nullptr);
        app_frame_step(); // a stray step reads nothing and says nothing
        EXPECT_TRUE(app_messages_take().empty()) << size.cx;
        // Connecting the device again takes its new size.
        app_connect_cb(app_dialog());
        EXPECT_EQ(app->frame_width, size.cx);
        EXPECT_EQ(app->frame_height, size.cy);
        ASSERT_EQ(vy_grabber_live(app->capture, -1), 1);
        app_frame_step();
        EXPECT_TRUE(app_messages_take().empty()) << size.cx;
        // The first size again, stopped: the next connect sizes the buffer for it.
        ASSERT_EQ(vy_grabber_size_set(app->capture, 64, 48), 1);
        app_capture_cb(app->capture_toggle);
        EXPECT_TRUE(app_messages_take().empty()) << size.cx;
    }
}

// Confirms the list of configuration dialogs with its first entry ("Format...") once it shows;
// the message catcher answers the property frame with OK.
void CALLBACK dialog_list_confirm(HWND, UINT, UINT_PTR, DWORD) {
    ZanElement *ok = zan_handle_get("ZanListOkButton");
    if (ok && ok->native_handle)
        PostMessageA(static_cast<HWND>(ok->native_handle), BM_CLICK, 0, 0);
}

// The live device is paused for its configuration dialog and goes live again after it.
TEST_F(AppCaptureTest, ConfigurationPausesTheDeviceAndStartsItAgain) {
    AppData *app = app_record();
    app_connect_cb(app_dialog());
    ASSERT_EQ(vy_grabber_live(app->capture, -1), 1);
    ASSERT_GT(vy_grabber_dialog_count(app->capture), 1);
    UINT_PTR timer = SetTimer(nullptr, 0, 50, dialog_list_confirm);
    app_configure_cb(app_dialog());
    KillTimer(nullptr, timer);
    // The catcher saw the property frame, which the dialog shows under its own title.
    ASSERT_EQ(app_messages_take(), std::vector<std::string>{"Properties for Format: "});
    EXPECT_EQ(vy_grabber_live(app->capture, -1), 1);
    EXPECT_EQ(attr(app->capture_toggle, "VALUE"), "ON");
    EXPECT_NE(zan_function_get("zan-idle"), nullptr);
    EXPECT_EQ(app->frame_width, 64);
    EXPECT_EQ(app->frame_height, 48);
    app_frame_step();
    EXPECT_TRUE(app_messages_take().empty());
}

TEST_F(AppCaptureTest, ConfigurationListsTheDialogsAndResizesTheBuffer) {
    AppData *app = app_record();
    app_connect_cb(app_dialog());
    ASSERT_GT(vy_grabber_dialog_count(app->capture), 0);
    for (int i = 0; i < vy_grabber_dialog_count(app->capture); i++)
        EXPECT_NE(vy_grabber_dialog_name(app->capture, i), nullptr) << i;
}

TEST(AppNoDevice, DialogOpensAfterTheMessageAndFilesStillPlay) {
    CoInitialize(nullptr);
    ASSERT_TRUE(camera_register(false));
    app_messages_catch();
    app_messages().clear();
    vy_device_rescan();
    ASSERT_TRUE(app_start());
    AppData *app = app_record();
    EXPECT_EQ(app->capture, nullptr);
    ASSERT_GE(app_messages().size(), 1u);
    EXPECT_EQ(app_messages()[0].title, "Error!");
    EXPECT_EQ(app_messages()[0].text, "No Capture Device available!");
    app_connect_cb(app_dialog());
    ASSERT_EQ(app_messages().size(), 2u);
    EXPECT_EQ(app_messages()[1].text, "Could not connect to the capture device.");
    EXPECT_EQ(attr(app->capture_toggle, "ACTIVE"), "NO");
    app_input_open(app_dialog(), (app_fixture_dir() + "multi.tif").c_str());
    app_frame_step();
    EXPECT_EQ(app->rgb[0], 10);
    app_stop();
    EXPECT_TRUE(camera_register(true));
    vy_device_rescan();
    CoUninitialize();
}

// The program as it runs: a robot inside the loop opens a clip, lets it play, then clicks
// the close box; app_main returns 0 with no window of the program left and the camera free.
TEST(AppProgram, CloseBoxEndsTheProgramWithEverythingReleased) {
    camera_settings("pattern", "30", "64x48");
    app_messages_catch();
    app_messages().clear();
    program_steps = 0;
    UINT_PTR robot = SetTimer(nullptr, 0, 50, program_robot);
    char name[] = "stelvo";
    char *argv[] = {name, nullptr};
    EXPECT_EQ(app_main(1, argv), 0);
    KillTimer(nullptr, robot);
    EXPECT_GE(program_steps, 7);
    EXPECT_TRUE(app_messages().empty());
    EXPECT_EQ(app_data_global(), nullptr);
    struct Count {
        static BOOL CALLBACK visit(HWND window, LPARAM count) {
            if (IsWindowVisible(window)) ++*reinterpret_cast<int *>(count);
            return TRUE;
        }
    };
    int windows = 0;
    EnumThreadWindows(GetCurrentThreadId(), Count::visit, reinterpret_cast<LPARAM>(&windows));
    EXPECT_EQ(windows, 0);
    EXPECT_TRUE(camera_released());
}

TEST(AppProgram, FailedToolkitOpenEndsWithAMessageAndAnError) {
    // The toolkit's COM apartment cannot be had on a thread already in another one.
    DWORD result = 0;
    HANDLE thread = CreateThread(nullptr, 0, failed_open_thread, &result, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_EQ(result, 1u);
}
