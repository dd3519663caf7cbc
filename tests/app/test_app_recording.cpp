// Recordings: frames become images of the file; a frame of another size than the first is
// refused and leaves the file as it was; a format that cannot hold the mode refuses at once;
// a frame whose data the file refuses is refused, and the frames before read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_recording.h"
#include "tests/support/file_size_limit.h"
#include "vy/formats/vy_formats.h"
#include "vy/vy_file.h"

namespace {

class Recording : public ::testing::Test {
  protected:
    void SetUp() override {
        vy_formats_register();
        char name[] = "/tmp/app_rec_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string path(const char *name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

AppRecording created(const std::string &path, const char *format) {
    AppRecording recording{};
    recording.file = vy_file_create(path.c_str(), format, nullptr);
    return recording;
}

VyError append(AppRecording *rec, int width, int height, VyColorMode mode,
               const std::vector<unsigned char> &pixels) {
    return app_recording_append(rec, width, height, mode, pixels.data(), 0, -1);
}

} // namespace

TEST_F(Recording, RefusesAFrameOfAnotherSize) {
    VyError error = VY_ERR_NONE;
    AppRecording rec = created(path("left.tif"), "TIFF");
    ASSERT_NE(rec.file, nullptr);
    std::vector<unsigned char> big(64 * 48 * 3, 90), small(32 * 24 * 3, 40);
    EXPECT_EQ(append(&rec, 64, 48, VY_RGB | VY_PACKED, big), VY_ERR_NONE);
    EXPECT_EQ(append(&rec, 64, 48, VY_RGB | VY_PACKED, big), VY_ERR_NONE);
    EXPECT_EQ(append(&rec, 32, 24, VY_RGB | VY_PACKED, small), VY_ERR_DATA);
    EXPECT_EQ(rec.frames, 2);
    EXPECT_EQ(app_recording_close(&rec), VY_ERR_NONE);

    VyImageFile *in = vy_file_open(path("left.tif").c_str(), &error);
    ASSERT_NE(in, nullptr);
    int count = 0, w = 0, h = 0;
    VyColorMode mode;
    VyDataType type;
    vy_file_info(in, nullptr, nullptr, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(vy_file_info_read(in, 1, &w, &h, &mode, &type), VY_ERR_NONE);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    vy_file_close(in);
    std::string cmd = "tiffinfo " + path("left.tif") + " 2>/dev/null | grep -c 'Image Width: 64 Image Length: 48'";
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    int seen = 0;
    EXPECT_EQ(std::fscanf(p, "%d", &seen), 1);
    pclose(p);
    EXPECT_EQ(seen, 2);
}

TEST_F(Recording, GreyFramesGoToGifAndRgbIsRefused) {
    VyError error = VY_ERR_NONE;
    AppRecording grey = created(path("right.gif"), "GIF");
    ASSERT_NE(grey.file, nullptr);
    std::vector<unsigned char> edges(40 * 30, 127);
    EXPECT_EQ(append(&grey, 40, 30, VY_GRAY, edges), VY_ERR_NONE);
    EXPECT_EQ(append(&grey, 40, 30, VY_GRAY, edges), VY_ERR_NONE);
    app_recording_close(&grey);
    VyImageFile *in = vy_file_open(path("right.gif").c_str(), &error);
    ASSERT_NE(in, nullptr);
    int count = 0;
    vy_file_info(in, nullptr, nullptr, &count);
    EXPECT_EQ(count, 2);
    vy_file_close(in);

    AppRecording rgb = created(path("left.gif"), "GIF");
    ASSERT_NE(rgb.file, nullptr);
    std::vector<unsigned char> frame(40 * 30 * 3, 50);
    EXPECT_NE(append(&rgb, 40, 30, VY_RGB | VY_PACKED, frame), VY_ERR_NONE);
    app_recording_close(&rgb);
    // A GIF that took no frame is removed: it would be a signature no reader opens.
    EXPECT_FALSE(std::filesystem::exists(path("left.gif")));
}

// A file that stops growing (a full disk, a size limit on the process) refuses a frame's data:
// the append fails, and every frame appended before it reads back as it was.
TEST_F(Recording, FrameTheFileRefusesIsRefused) {
    std::vector<std::vector<unsigned char>> frames;
    for (int k = 0; k < 40; k++) {
        frames.emplace_back(size_t(64) * 48 * 3);
        for (size_t i = 0; i < frames.back().size(); i++)
            frames.back()[i] = (unsigned char)(i * 7 % 251 + size_t(k) * 13);
    }
    VyError error = VY_ERR_NONE;
    AppRecording rec = created(path("full.tif"), "TIFF");
    ASSERT_NE(rec.file, nullptr);
    VyError refused = VY_ERR_NONE;
    {
        FileSizeLimit limit(64 * 1024);
        for (const auto &frame : frames)
            if ((refused = append(&rec, 64, 48, VY_RGB | VY_PACKED, frame)) != VY_ERR_NONE) break;
    }
    EXPECT_NE(refused, VY_ERR_NONE);
    int appended = rec.frames;
    ASSERT_GT(appended, 0);
    ASSERT_LT(appended, 40);
    app_recording_close(&rec);
    VyImageFile *in = vy_file_open(path("full.tif").c_str(), &error);
    ASSERT_NE(in, nullptr);
    // The file holds those frames and nothing of the refused one.
    int count = 0;
    vy_file_info(in, nullptr, nullptr, &count);
    EXPECT_EQ(count, appended);
    std::vector<unsigned char> back(frames[0].size());
    for (int k = 0; k < appended; k++) {
        ASSERT_EQ(vy_file_info_read(in, k, nullptr, nullptr, nullptr, nullptr), VY_ERR_NONE) << k;
        ASSERT_EQ(vy_file_data_read(in, back.data(), 1, VY_PACKED), VY_ERR_NONE) << k;
        EXPECT_EQ(back, frames[size_t(k)]) << k;
    }
    vy_file_close(in);
}
