// Files named by Windows paths, as the file dialogs give them under Wine: every format's
// writer and reader reaches the host file the path names, and names relative to the Windows
// current directory resolve against it, not against the folder the process started in.
#include "tests/vy/win/windows_names.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vy/vy.h"

namespace {

constexpr int W = 16, H = 8;

// The test's folder in the build, as a host path ending in a slash.
const std::string &host_dir() {
    static const std::string dir = [] {
        std::string made = std::string(getenv("STELVO_BUILD_DIR")) + "/tests/vy/win/win_path/";
        CreateDirectoryA(windows_name(made).c_str(), nullptr);
        CreateDirectoryA(windows_name(made + "sub").c_str(), nullptr);
        return made;
    }();
    return dir;
}

// A smooth picture (JPEG keeps it closely) of depth bytes a pixel.
std::vector<unsigned char> picture(int depth) {
    std::vector<unsigned char> pixels(size_t(W) * H * depth);
    for (size_t i = 0; i < pixels.size(); i++) {
        size_t pixel = i / depth, x = pixel % W, y = pixel / W;
        pixels[i] = (unsigned char)(20 + 6 * x + 10 * y + 30 * (i % depth));
    }
    return pixels;
}

VyError picture_write(const std::string &path, const char *format, int depth, int images = 1,
                      const char *make = nullptr) {
    VyError error = VY_ERR_NONE;
    VyImageFile *file = vy_file_create(path.c_str(), format, &error);
    if (!file) return error;
    if (make) vy_file_attr_set(file, "Make", VY_BYTE, int(strlen(make)) + 1, make);
    std::vector<unsigned char> pixels = picture(depth);
    for (int k = 0; k < images && error == VY_ERR_NONE; k++) {
        error = vy_file_info_write(file, W, H, depth == 3 ? VY_RGB | VY_PACKED : VY_GRAY, VY_BYTE);
        if (error == VY_ERR_NONE) error = vy_file_data_write(file, pixels.data());
    }
    vy_file_close(file);
    return error;
}

struct ReadBack {
    VyError error = VY_ERR_NONE;
    int images = 0;
    std::vector<unsigned char> pixels;
    std::string make;
};

ReadBack picture_read(const std::string &path, int depth) {
    ReadBack back;
    VyImageFile *file = vy_file_open(path.c_str(), &back.error);
    if (!file) return back;
    vy_file_info(file, nullptr, nullptr, &back.images);
    int width = 0, height = 0;
    back.error = vy_file_info_read(file, 0, &width, &height, nullptr, nullptr);
    if (back.error == VY_ERR_NONE && (width != W || height != H)) back.error = VY_ERR_DATA;
    if (back.error == VY_ERR_NONE) {
        back.pixels.resize(size_t(W) * H * depth);
        back.error = vy_file_data_read(file, back.pixels.data(), 1, depth == 3 ? VY_PACKED : -1);
    }
    VyDataType type;
    int count = 0;
    if (auto *make = static_cast<const char *>(vy_file_attr_get(file, "Make", &type, &count)))
        back.make.assign(make, strnlen(make, size_t(count)));
    vy_file_close(file);
    return back;
}

// The same picture; a lossy format keeps it within a few grey levels on the mean.
bool same_picture(const std::vector<unsigned char> &back, int depth, bool lossy) {
    std::vector<unsigned char> wrote = picture(depth);
    if (back.size() != wrote.size()) return false;
    long total = 0;
    for (size_t i = 0; i < back.size(); i++) total += std::abs(int(back[i]) - int(wrote[i]));
    return lossy ? total <= long(back.size()) * 6 : total == 0;
}

} // namespace

TEST(WinPath, EveryCoderReachesTheFileAWindowsPathNames) {
    vy_formats_register();
    struct Case {
        const char *format, *extension;
        int depth;
        bool lossy;
        const char *make; // an EXIF text that comes back
    } cases[] = {
        {"TIFF", "tif", 3, false, nullptr}, {"PNG", "png", 3, false, nullptr},
        {"JPEG", "jpg", 3, true, "Mk"},     {"BMP", "bmp", 3, false, nullptr},
        {"GIF", "gif", 1, false, nullptr},  {"PNM", "ppm", 3, false, nullptr},
        {"TGA", "tga", 3, false, nullptr},  {"SGI", "sgi", 3, false, nullptr},
        {"RAS", "ras", 3, false, nullptr},  {"PCX", "pcx", 3, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        std::string host = host_dir() + "full." + c.extension, windows = windows_name(host);
        DeleteFileA(windows.c_str());
        ASSERT_EQ(picture_write(windows, c.format, c.depth, 1, c.make), VY_ERR_NONE);
        for (const std::string &path : {host, windows}) {
            ReadBack back = picture_read(path, c.depth);
            ASSERT_EQ(back.error, VY_ERR_NONE) << path;
            EXPECT_TRUE(same_picture(back.pixels, c.depth, c.lossy)) << path;
            EXPECT_EQ(back.make, c.make ? c.make : "") << path;
        }
    }
}

TEST(WinPath, RelativeNamesResolveAgainstTheWindowsCurrentDirectory) {
    vy_formats_register();
    WindowsFolder folder(windows_name(host_dir()));
    struct Case {
        std::string name, host; // as given, and the host file it names
    } cases[] = {
        {"bare.png", host_dir() + "bare.png"},
        {"Z:drive.png", host_dir() + "drive.png"}, // relative to drive Z:'s current directory
        {"sub\\nested.png", host_dir() + "sub/nested.png"},
        {"sub/slashed.png", host_dir() + "sub/slashed.png"},
        {"..\\win_path\\up.png", host_dir() + "up.png"},
        {windows_name(host_dir()).substr(2) + "rooted.png", host_dir() + "rooted.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA(windows_name(c.host).c_str());
        ASSERT_EQ(picture_write(c.name, "PNG", 3), VY_ERR_NONE);
        ReadBack back = picture_read(c.host, 3);
        ASSERT_EQ(back.error, VY_ERR_NONE);
        EXPECT_TRUE(same_picture(back.pixels, 3, false));
    }
}

TEST(WinPath, AClipOpensByItsDialogPath) {
    vy_formats_register();
    std::string host = host_dir() + "clip.tif";
    ASSERT_EQ(picture_write(host, "TIFF", 3, 3), VY_ERR_NONE);
    ReadBack back = picture_read(windows_name(host), 3);
    ASSERT_EQ(back.error, VY_ERR_NONE);
    EXPECT_EQ(back.images, 3);
    EXPECT_TRUE(same_picture(back.pixels, 3, false));
    WindowsFolder folder(windows_name(host_dir()));
    EXPECT_EQ(picture_read("clip.tif", 3).images, 3);
}

// The names in a host folder that end with the text.
static std::vector<std::string> host_names_ending(const std::string &folder,
                                                  const std::string &end) {
    std::vector<std::string> names;
    if (DIR *dir = opendir(folder.c_str())) {
        while (dirent *entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name.size() >= end.size() &&
                name.compare(name.size() - end.size(), end.size(), end) == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// A path that names no reachable file fails as any missing file does, and makes no file of its
// literal name either: not in the host's current directory, where the host's fopen would put
// "Z:\...\left1.png", nor in the test's folder.
TEST(WinPath, AMissingFolderGivesAnOpenError) {
    vy_formats_register();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string folders[] = {cwd, host_dir()};
    for (const std::string &folder : folders) // left by an earlier faulty run
        for (const std::string &name : host_names_ending(folder, "left1.png"))
            remove((folder + "/" + name).c_str());
    std::string windows = windows_name(host_dir() + "no such folder/left1.png");
    EXPECT_EQ(picture_write(windows, "PNG", 3), VY_ERR_OPEN);
    EXPECT_EQ(picture_read(windows, 3).error, VY_ERR_OPEN);
    EXPECT_EQ(picture_write("Q:\\left1.png", "PNG", 3), VY_ERR_OPEN); // no such drive
    EXPECT_EQ(picture_read("", 3).error, VY_ERR_OPEN);
    for (const std::string &folder : folders)
        EXPECT_EQ(host_names_ending(folder, "left1.png"), std::vector<std::string>{}) << folder;
    EXPECT_EQ(host_names_ending(host_dir(), "no such folder"), std::vector<std::string>{});
}
