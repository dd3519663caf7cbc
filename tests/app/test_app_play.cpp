// Playback that stops when it should: the frame step runs exactly while a source plays, a
// frame that cannot be read ends playback with its message, and recordings take only frames
// freshly read.
#include "tests/app/app_fixture.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/app_data.h"
#include "app/app_save.h"
#include "app/app_source.h"
#include "app/app_step.h"
#include "vy/vy.h"
#include "zan/win/zan_win.h"

namespace {

std::string attr(ZanElement *element, const char *name) {
    const char *value = zan_attr_get(element, name);
    return value ? value : "(null)";
}

std::string out_dir() {
    const char *build = getenv("STELVO_BUILD_DIR");
    return std::string(build ? build : ".") + "/tests/app/";
}

int images_in(const std::string &path) {
    int count = -1;
    VyImageFile *file = vy_file_open(path.c_str(), nullptr);
    if (!file) return -1;
    vy_file_info(file, nullptr, nullptr, &count);
    vy_file_close(file);
    return count;
}

void expect_stopped(AppData *app) {
    EXPECT_EQ(zan_function_get("zan-idle"), nullptr);
    EXPECT_EQ(attr(app->capture_toggle, "VALUE"), "OFF");
}

// An AVI of `frames` frames of 32 x 24 pixels, frame k all of red 10 (k + 1), written by the
// program's own AVI writer.
void avi_write(const std::string &path, int frames) {
    constexpr int W = 32, H = 24;
    VyImageFile *file = vy_file_create(path.c_str(), "AVI", nullptr);
    ASSERT_NE(file, nullptr) << path;
    std::vector<unsigned char> pixels(W * H * 3);
    for (int k = 0; k < frames; k++) {
        for (size_t i = 0; i < pixels.size(); i++) pixels[i] = i % 3 == 0 ? 10 * (k + 1) : 0;
        ASSERT_EQ(vy_file_info_write(file, W, H, VY_RGB | VY_PACKED, VY_BYTE), VY_ERR_NONE);
        ASSERT_EQ(vy_file_data_write(file, pixels.data()), VY_ERR_NONE);
    }
    vy_file_close(file);
}

void file_truncate(const std::string &path, long size) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    LARGE_INTEGER at;
    at.QuadPart = size;
    SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
}

long file_size(const std::string &path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return long(data.nFileSizeLow);
}

} // namespace

// Cancelling the Open dialog or failing to open a file, while a file plays, leaves nothing
// playing: no frame step, and a recording left open gets no stale frames. One that already
// holds frames ends with the playback.
TEST_F(AppShellTest, LosingTheFileWhilePlayingStopsTheFrameStep) {
    AppData *app = app_record();
    ZanElement *dialog = app_dialog();
    std::string clip = app_fixture_dir() + "multi.tif";
    struct Way {
        const char *what;
        std::function<void()> lose;
        int file_dialogs;
        std::vector<std::string> said;
    } ways[] = {
        {"cancelled", [&] { app_open_cb(dialog); }, 1, {"Message: Video file closed."}},
        {"failed", [&] { app_input_open(dialog, (app_fixture_dir() + "none.tif").c_str()); }, 0,
         {"Message: Video file closed.", "Error: Error reading video file."}},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.what);
        std::string left = out_dir() + "play_left_" + way.what + ".tif";
        std::string right = out_dir() + "play_right_" + way.what + ".tif";
        app_video_create(&app->left_recording, left.c_str(), "TIFF");
        app_input_open(dialog, clip.c_str());
        ASSERT_NE(zan_function_get("zan-idle"), nullptr);
        app_frame_step();
        app_frame_step();
        ASSERT_EQ(app->left_recording.frames, 2);
        app_video_create(&app->right_recording, right.c_str(), "TIFF");
        int dialogs = app_file_dialogs_cancelled();
        way.lose();
        EXPECT_EQ(app->input, nullptr);
        expect_stopped(app);
        EXPECT_EQ(attr(app->capture_toggle, "ACTIVE"), "NO");
        EXPECT_EQ(attr(app->start_stop_item, "ACTIVE"), "NO");
        EXPECT_EQ(app_messages_take(), way.said);
        EXPECT_EQ(app_file_dialogs_cancelled(), dialogs + way.file_dialogs);
        // Stray steps and Start/Stop without a source do nothing.
        for (int k = 0; k < 3; k++) app_frame_step();
        app_capture_cb(app->capture_toggle);
        app_frame_step();
        expect_stopped(app);
        EXPECT_EQ(app->left_recording.file, nullptr);
        ASSERT_NE(app->right_recording.file, nullptr);
        EXPECT_EQ(app->right_recording.frames, 0);
        app_rightvideo_cb(dialog);
        EXPECT_EQ(images_in(left), 2);
        app_messages_take();
    }
}

// An AVI cut short still claims all its frames, and none of them can be read: playback stops
// at the first with the read error, once, as for a file that cannot be opened; started again
// it stops again with the message again.
TEST_F(AppShellTest, TruncatedAviStopsAtTheFrameItCannotRead) {
    AppData *app = app_record();
    std::string clip = out_dir() + "play_truncated.avi";
    avi_write(clip, 8);
    file_truncate(clip, file_size(clip) / 2);
    app_input_open(app_dialog(), clip.c_str());
    ASSERT_NE(app->input, nullptr);
    EXPECT_EQ(app->image_count, 8);
    for (int start = 0; start < 2; start++) {
        SCOPED_TRACE(start);
        ASSERT_NE(zan_function_get("zan-idle"), nullptr);
        app_frame_step();
        expect_stopped(app);
        EXPECT_EQ(app->frame_index, -1);
        EXPECT_EQ(app->processed, nullptr);
        app_frame_step();
        EXPECT_EQ(app_messages_take(),
                  std::vector<std::string>{"Error: Error reading video file."});
        app_capture_cb(app->capture_toggle);
    }
}
