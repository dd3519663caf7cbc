// Recordings: frames become images of the file; a frame of another size than the first is
// refused and leaves the file as it was; a format that cannot hold the mode refuses at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_recording.h"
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

} // namespace

TEST_F(Recording, RefusesAFrameOfAnotherSize) {
    VyError error = VY_ERR_NONE;
    VyImageFile *rec = vy_file_create(path("left.tif").c_str(), "TIFF", &error);
    ASSERT_NE(rec, nullptr);
    std::vector<unsigned char> big(64 * 48 * 3, 90), small(32 * 24 * 3, 40);
    EXPECT_EQ(app_recording_append(rec, 0, 64, 48, VY_RGB | VY_PACKED, big.data()), VY_ERR_NONE);
    EXPECT_EQ(app_recording_append(rec, 1, 64, 48, VY_RGB | VY_PACKED, big.data()), VY_ERR_NONE);
    EXPECT_EQ(app_recording_append(rec, 1, 32, 24, VY_RGB | VY_PACKED, small.data()), VY_ERR_DATA);
    vy_file_close(rec);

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
    VyImageFile *grey = vy_file_create(path("right.gif").c_str(), "GIF", &error);
    ASSERT_NE(grey, nullptr);
    std::vector<unsigned char> edges(40 * 30, 127);
    EXPECT_EQ(app_recording_append(grey, 0, 40, 30, VY_GRAY, edges.data()), VY_ERR_NONE);
    EXPECT_EQ(app_recording_append(grey, 1, 40, 30, VY_GRAY, edges.data()), VY_ERR_NONE);
    vy_file_close(grey);
    VyImageFile *in = vy_file_open(path("right.gif").c_str(), &error);
    ASSERT_NE(in, nullptr);
    int count = 0;
    vy_file_info(in, nullptr, nullptr, &count);
    EXPECT_EQ(count, 2);
    vy_file_close(in);

    VyImageFile *rgb = vy_file_create(path("left.gif").c_str(), "GIF", &error);
    ASSERT_NE(rgb, nullptr);
    std::vector<unsigned char> frame(40 * 30 * 3, 50);
    EXPECT_NE(app_recording_append(rgb, 0, 40, 30, VY_RGB | VY_PACKED, frame.data()), VY_ERR_NONE);
    vy_file_close(rgb);
}
