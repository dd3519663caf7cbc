// The paths the file dialogs give under Wine (Windows paths on drive Z:, or a bare name in the
// dialog's folder) reach their files: a saved view is found at its host path, and a TIFF clip
// opens and plays. The dialogs are the person's part: the tests give the path they would.
#include "tests/app/app_fixture.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_data.h"
#include "app/app_save.h"
#include "app/app_source.h"
#include "app/app_step.h"
#include "tests/vy/win/windows_names.h"
#include "vy/vy.h"

namespace {

constexpr int W = 64, H = 48;

// The test's folder in the build (a host path ending in a slash), emptied of its files.
std::string host_dir() {
    std::string dir = std::string(getenv("STELVO_BUILD_DIR")) + "/tests/app/paths/";
    CreateDirectoryA(windows_name(dir).c_str(), nullptr);
    for (const char *name : {"left1.png", "right1.png", "clip.tif"})
        DeleteFileA(windows_name(dir + name).c_str());
    return dir;
}

// Packed RGB of a W x H picture.
std::vector<unsigned char> picture() {
    std::vector<unsigned char> rgb(size_t(W) * H * 3);
    for (size_t i = 0; i < rgb.size(); i++) rgb[i] = (unsigned char)(i * 7 % 251);
    return rgb;
}

// Image 0 of a file at a host path as packed RGB; empty when it cannot be read.
std::vector<unsigned char> read_back(const std::string &host) {
    std::vector<unsigned char> rgb;
    VyImageFile *file = vy_file_open(host.c_str(), nullptr);
    if (!file) return rgb;
    int width = 0, height = 0;
    if (vy_file_info_read(file, 0, &width, &height, nullptr, nullptr) == VY_ERR_NONE &&
        width == W && height == H) {
        rgb.resize(size_t(W) * H * 3);
        if (vy_file_data_read(file, rgb.data(), 1, VY_PACKED) != VY_ERR_NONE) rgb.clear();
    }
    vy_file_close(file);
    return rgb;
}

// True when no message box was shown since the last call; each one fails the test.
bool no_messages() {
    app_pump();
    for (const AppMessage &m : app_messages()) ADD_FAILURE() << m.title << ": " << m.text;
    bool none = app_messages().empty();
    app_messages().clear();
    return none;
}

} // namespace

TEST_F(AppShellTest, SavedViewsAreFoundWhereTheDialogPathsName) {
    std::string dir = host_dir();
    VyRaster *image = vy_raster_create(W, H, VY_RGB, VY_BYTE);
    ASSERT_NE(image, nullptr);
    std::vector<unsigned char> pixels = picture();
    // A full path as the dialog gives it, then a bare name typed in the dialog's folder.
    app_image_write(image, pixels.data(), windows_name(dir + "left1.png").c_str(), "PNG");
    {
        WindowsFolder folder(windows_name(dir));
        app_image_write(image, pixels.data(), "right1.png", "PNG");
    }
    vy_raster_destroy(image);
    EXPECT_TRUE(no_messages());
    EXPECT_EQ(read_back(dir + "left1.png"), pixels);
    EXPECT_EQ(read_back(dir + "right1.png"), pixels);
}

TEST_F(AppShellTest, ATiffClipOpensByItsDialogPathAndPlays) {
    std::string dir = host_dir(), clip = dir + "clip.tif";
    VyError error = VY_ERR_NONE;
    VyImageFile *file = vy_file_create(clip.c_str(), "TIFF", &error);
    ASSERT_NE(file, nullptr) << error;
    std::vector<unsigned char> pixels = picture();
    for (int k = 0; k < 3; k++) {
        pixels[0] = (unsigned char)(10 * (k + 1)); // red of the first pixel tells the frame
        ASSERT_EQ(vy_file_info_write(file, W, H, VY_RGB | VY_PACKED, VY_BYTE), VY_ERR_NONE);
        ASSERT_EQ(vy_file_data_write(file, pixels.data()), VY_ERR_NONE);
    }
    vy_file_close(file);
    AppData *app = app_record();
    for (const std::string &path : {windows_name(clip), std::string("clip.tif")}) {
        SCOPED_TRACE(path);
        WindowsFolder folder(windows_name(dir));
        // As the menu item does before its dialog.
        if (app->input) vy_file_close(app->input);
        app->input = nullptr;
        app_input_open(app_dialog(), path.c_str());
        ASSERT_TRUE(no_messages());
        ASSERT_NE(app->input, nullptr);
        EXPECT_EQ(app->image_count, 3);
        std::vector<int> reds;
        for (int k = 0; k < 4; k++) {
            app_frame_step();
            reds.push_back(app->rgb[0]);
        }
        EXPECT_EQ(reds, (std::vector<int>{10, 20, 30, 10}));
    }
}
