// Saving either view and recording either side while the program plays a rendered clip. The
// file dialog and the format list are the person's part: the tests give the file and the format
// to what runs after them. The recordings are left in this test's build directory
// (rec_left.tif, rec_right.gif, ...) for the peer readers of app_recordings_check.
#include "tests/app/app_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "app/app_data.h"
#include "app/app_save.h"
#include "app/app_source.h"
#include "app/app_step.h"
#include "tests/app/support/target_render.h"
#include "vy/formats/vy_avi.h"
#include "vy/vy.h"
#include "vy/vy_format.h"

namespace {

constexpr int W = 640, H = 480;
constexpr int RECORDED = 4; // frames in every recording

std::string out_dir() {
    return std::string(getenv("STELVO_BUILD_DIR")) + "/tests/app/";
}

class AppSaveTest : public AppShellTest {
  protected:
    void SetUp() override {
        AppShellTest::SetUp();
        std::string clip = out_dir() + "save_clip.tif";
        std::vector<TargetPose> poses;
        for (int k = 0; k < RECORDED; k++)
            poses.push_back(target_pose_aimed(33 + k, 4, -3, 350, TARGET_AIM_X, TARGET_AIM_Y));
        ASSERT_EQ(target_clip_write(clip, "TIFF", TargetScene(), poses), "");
        app = app_record();
        app->user1 = 1; // tracking on: the right side holds marks
        app->value1 = 0.2;
        app_input_open(app_dialog(), clip.c_str());
        ASSERT_TRUE(app->source_sized);
    }
    void steps(int count) {
        for (int k = 0; k < count; k++) {
            app_pump();
            app_frame_step();
        }
    }
    std::vector<std::string> texts() { return app_messages_take(); }
    AppData *app = nullptr;
};

// Image 0 of a file as packed RGB, bottom row first, as the program reads frames.
std::vector<unsigned char> read_back(const std::string &path, int *width, int *height) {
    std::vector<unsigned char> pixels;
    VyImageFile *file = vy_file_open(path.c_str(), nullptr);
    if (!file) return pixels;
    VyColorMode mode = 0;
    if (vy_file_info_read(file, 0, width, height, &mode, nullptr) == VY_ERR_NONE) {
        pixels.resize(size_t(*width) * size_t(*height) * 3);
        if (vy_file_data_read(file, pixels.data(), 1, VY_PACKED) != VY_ERR_NONE) pixels.clear();
        int space = vy_color_space(mode);
        if (!pixels.empty() && (space == VY_GRAY || space == VY_MAP || space == VY_BINARY)) {
            uint32_t palette[VY_PALETTE_SIZE];
            int count = 0;
            if (space == VY_MAP) vy_file_palette_get(file, palette, &count);
            app_palette_expand(pixels.data(), *width * *height, 3, palette, count);
        }
    }
    vy_file_close(file);
    return pixels;
}

// The bytes exactly; a lossy format keeps the picture, not its bytes (mean error in grey
// levels).
bool same_picture(const std::vector<unsigned char> &back, const unsigned char *pixels,
                  const std::string &format) {
    long total = 0;
    int worst = 0;
    for (size_t k = 0; k < back.size(); k++) {
        int error = std::abs(int(back[k]) - int(pixels[k]));
        total += error;
        worst = std::max(worst, error);
    }
    if (format == "JPEG") return total <= long(back.size()) * 6;
    return worst == 0;
}

// Packed RGB of the picture whose grey levels are every step-th sample.
std::vector<unsigned char> as_grey(const unsigned char *samples, int step) {
    std::vector<unsigned char> rgb(size_t(W) * H * 3);
    for (size_t k = 0; k < rgb.size(); k++) rgb[k] = samples[k / 3 * size_t(step)];
    return rgb;
}

} // namespace

// GIF stores palette images only: the left side's RGB frames are refused when the recording is
// chosen, as a format that cannot store a side's colour mode is (RecordingsAndSavesTheFormat
// RefusesLeaveTheFileAlone).
TEST_F(AppSaveTest, EitherSideRecordsInEveryVideoFormat) {
    const std::string closed = "Message: Video file closed.";
    const std::string refused = "Error: Error writing video frame.";
    for (auto [format, ext, left_stored] :
         {std::tuple{"TIFF", "tif", true}, {"GIF", "gif", false}, {"AVI", "avi", true}}) {
        std::string left = out_dir() + "rec_left." + ext, right = out_dir() + "rec_right." + ext;
        app_video_create(&app->left_recording, left.c_str(), format);
        app_video_create(&app->right_recording, right.c_str(), format);
        ASSERT_EQ(app->left_recording.file != nullptr, left_stored) << format;
        ASSERT_NE(app->right_recording.file, nullptr) << format;
        std::vector<std::string> expected;
        if (!left_stored) expected = {refused, closed};
        ASSERT_EQ(texts(), expected) << format;
        steps(RECORDED);
        ASSERT_EQ(texts(), std::vector<std::string>{}) << format;
        EXPECT_EQ(app->left_recording.frames, left_stored ? RECORDED : 0) << format;
        EXPECT_EQ(app->left_recording.file != nullptr, left_stored) << format;
        ASSERT_EQ(app->right_recording.frames, RECORDED) << format;
        // The menu items again close them.
        if (left_stored) app_leftvideo_cb(app_dialog());
        app_rightvideo_cb(app_dialog());
        EXPECT_EQ(app->left_recording.file, nullptr);
        EXPECT_EQ(app->right_recording.file, nullptr);
        EXPECT_EQ(texts(), std::vector<std::string>(left_stored ? 2 : 1, closed)) << format;
        for (const std::string &path : {left, right}) {
            if (path == left && !left_stored) continue;
            int count = 0;
            VyImageFile *file = vy_file_open(path.c_str(), nullptr);
            ASSERT_NE(file, nullptr) << path;
            vy_file_info(file, nullptr, nullptr, &count);
            vy_file_close(file);
            EXPECT_EQ(count, RECORDED) << path;
        }
    }
}

TEST_F(AppSaveTest, RecordingRefusesAFrameOfAnotherSize) {
    std::string path = out_dir() + "rec_refused.tif";
    app_video_create(&app->left_recording, path.c_str(), "TIFF");
    steps(2);
    std::vector<unsigned char> other_size(size_t(W / 2) * (H / 2) * 3, 90);
    app_video_frame_write(&app->left_recording, W / 2, H / 2, VY_RGB | VY_PACKED,
                          other_size.data(), 0, -1);
    EXPECT_EQ(app->left_recording.file, nullptr);
    EXPECT_EQ(app->left_recording.frames, 0);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Error: Error writing video frame.",
                                                 "Message: Video file closed."}));
    // What was recorded before stays readable, and nothing of the refused frame was written.
    int count = 0, width = 0, height = 0;
    VyImageFile *file = vy_file_open(path.c_str(), nullptr);
    ASSERT_NE(file, nullptr);
    vy_file_info(file, nullptr, nullptr, &count);
    vy_file_info_read(file, count - 1, &width, &height, nullptr, nullptr);
    vy_file_close(file);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(width, W);
    EXPECT_EQ(height, H);
}

// A recording whose file cannot be finished at close says so, then closes: here the AVI
// writer's handle on the file has lost its write access, so its headers cannot be put right.
TEST_F(AppSaveTest, RecordingThatCannotBeFinishedSaysSo) {
    std::string path = out_dir() + "rec_unfinished.avi";
    app_video_create(&app->left_recording, path.c_str(), "AVI");
    steps(2);
    ASSERT_NE(app->left_recording.file, nullptr);
    auto *avi = static_cast<VyAviFormat *>(vy_file_format(app->left_recording.file));
    HANDLE reading = CreateFileA(path.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reading, INVALID_HANDLE_VALUE);
    CloseHandle(avi->written);
    avi->written = reading;
    app_leftvideo_cb(app_dialog());
    EXPECT_EQ(app->left_recording.file, nullptr);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Error: Error writing video file.",
                                                 "Message: Video file closed."}));
}

TEST_F(AppSaveTest, EitherViewSavesInEveryFormatAndReadsBack) {
    EXPECT_EQ(app->processed, nullptr);
    app_leftimage_cb(app_dialog());
    app_rightimage_cb(app_dialog());
    EXPECT_EQ(texts(), (std::vector<std::string>{"Error: Image not initialized.",
                                                 "Error: Image not initialized."}));
    steps(2);
    ASSERT_NE(app->processed, nullptr);
    const char *names[VY_FORMATS_MAX];
    int count = 0;
    vy_format_names(names, &count);
    ASSERT_GE(count, 14);
    std::vector<unsigned char> grey = as_grey(app->processed->planes[0], 1);
    // NUX holds one index per pixel: a colour picture is kept as its red plane, grey.
    std::vector<unsigned char> red = as_grey(app->rgb, 3);
    std::vector<std::string> refused;
    for (int i = 0; i < count; i++) {
        std::string name = names[i];
        std::string left = out_dir() + "saved_left." + name, right = out_dir() + "saved_right." + name;
        // Each side alone, so that a refusal names its side.
        for (bool rgb : {true, false}) {
            const std::string &path = rgb ? left : right;
            app_image_write(app->processed, rgb ? app->rgb : nullptr, path.c_str(), name.c_str());
            std::vector<std::string> said = texts();
            if (!said.empty()) {
                refused.push_back(name + (rgb ? " left" : " right"));
                EXPECT_EQ(said, std::vector<std::string>{"Error: Error writing image file."});
                continue;
            }
            int w = 0, h = 0;
            std::vector<unsigned char> back = read_back(path, &w, &h);
            ASSERT_EQ(back.size(), size_t(W) * H * 3) << name << rgb;
            EXPECT_EQ(w, W);
            EXPECT_EQ(h, H);
            const unsigned char *kept = !rgb ? grey.data() : name == "NUX" ? red.data() : app->rgb;
            EXPECT_TRUE(same_picture(back, kept, name)) << name << (rgb ? " left" : " right");
        }
    }
    // GIF holds palette images only, ICO pictures of at most 255 x 255, KRN no byte images.
    EXPECT_EQ(refused, (std::vector<std::string>{"GIF left", "ICO left", "ICO right", "KRN left",
                                                 "KRN right"}));
}

// Bytes of a file; empty when there is none (present says which).
std::vector<unsigned char> file_bytes(const std::string &path, bool *present) {
    std::vector<unsigned char> bytes;
    FILE *in = fopen(path.c_str(), "rb");
    *present = in != nullptr;
    if (!in) return bytes;
    for (int c; (c = fgetc(in)) != EOF;) bytes.push_back((unsigned char)c);
    fclose(in);
    return bytes;
}

// Every save and recording the format refuses for the side's image (its mode or its size),
// through the program's own paths: the same messages as ever, no file where there was none,
// and a file that was there keeps its bytes. Another side in the same format still saves.
TEST_F(AppSaveTest, RecordingsAndSavesTheFormatRefusesLeaveTheFileAlone) {
    steps(2);
    ASSERT_NE(app->processed, nullptr);
    const std::string written = "Error: Error writing image file.";
    const std::vector<std::string> recorded = {"Error: Error writing video frame.",
                                               "Message: Video file closed."};
    const std::vector<unsigned char> old_bytes = {'k', 'e', 'e', 'p', 0, 255, '\n'};
    struct Case {
        const char *format;
        bool left;      // else the right side
        bool recording; // else a save
        bool other_side_taken;
    };
    for (const Case &c : {Case{"GIF", true, false, true}, Case{"ICO", true, false, false},
                          Case{"ICO", false, false, false}, Case{"KRN", true, false, false},
                          Case{"KRN", false, false, false}, Case{"GIF", true, true, true}}) {
        std::string what = std::string(c.format) + (c.left ? " left" : " right") +
                           (c.recording ? " recording" : " save");
        std::string path = out_dir() + "refused." + c.format;
        for (bool existing : {false, true}) {
            std::remove(path.c_str());
            if (existing) {
                FILE *out = fopen(path.c_str(), "wb");
                ASSERT_NE(out, nullptr);
                fwrite(old_bytes.data(), 1, old_bytes.size(), out);
                fclose(out);
            }
            AppRecording *recording = c.left ? &app->left_recording : &app->right_recording;
            if (c.recording) {
                app_video_create(recording, path.c_str(), c.format);
                EXPECT_EQ(recording->file, nullptr) << what;
                EXPECT_EQ(texts(), recorded) << what;
                steps(1); // frames come and go by
                EXPECT_EQ(texts(), std::vector<std::string>{}) << what;
            } else {
                app_image_write(app->processed, c.left ? app->rgb : nullptr, path.c_str(),
                                c.format);
                EXPECT_EQ(texts(), std::vector<std::string>{written}) << what;
            }
            bool present = false;
            std::vector<unsigned char> now = file_bytes(path, &present);
            EXPECT_EQ(present, existing) << what << " existing " << existing;
            if (existing) EXPECT_EQ(now, old_bytes) << what;
        }
        if (!c.other_side_taken) continue;
        // The other side's image is one the format takes: it is written over the old file.
        AppRecording *other = c.left ? &app->right_recording : &app->left_recording;
        if (c.recording) {
            app_video_create(other, path.c_str(), c.format);
            ASSERT_NE(other->file, nullptr) << what;
            steps(2);
            app_video_close(other);
        } else {
            app_image_write(app->processed, c.left ? nullptr : app->rgb, path.c_str(), c.format);
        }
        EXPECT_EQ(texts(), std::vector<std::string>(c.recording ? 1 : 0,
                                                    "Message: Video file closed."))
            << what;
        int count = 0;
        VyImageFile *file = vy_file_open(path.c_str(), nullptr);
        ASSERT_NE(file, nullptr) << what;
        vy_file_info(file, nullptr, nullptr, &count);
        vy_file_close(file);
        EXPECT_EQ(count, c.recording ? 2 : 1) << what;
    }
}

// A recording closed before it took a frame leaves no GIF behind: a GIF without an image is
// no file a reader opens.
TEST_F(AppSaveTest, AGifRecordingWithoutFramesLeavesNoFile) {
    std::string path = out_dir() + "rec_empty.gif";
    std::remove(path.c_str());
    app_video_create(&app->right_recording, path.c_str(), "GIF");
    ASSERT_NE(app->right_recording.file, nullptr);
    app_rightvideo_cb(app_dialog());
    EXPECT_EQ(texts(), std::vector<std::string>{"Message: Video file closed."});
    bool present = true;
    file_bytes(path, &present);
    EXPECT_FALSE(present);
}
