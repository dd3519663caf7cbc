// Helpers of the tests that give files by the Windows paths the file dialogs give under Wine.
#pragma once

#include <windows.h>

#include <string>

#include "tests/support/wine_gtest.h"

// The Windows path of a host path on drive Z:, the prefix's view of the host's root.
inline std::string windows_name(const std::string &host) {
    std::string name = "Z:" + host;
    for (char &c : name)
        if (c == '/') c = '\\';
    return name;
}

// Sets the Windows current directory, as a file dialog does, for the guard's life.
class WindowsFolder {
  public:
    explicit WindowsFolder(const std::string &windows) {
        GetCurrentDirectoryA(MAX_PATH, previous);
        EXPECT_TRUE(SetCurrentDirectoryA(windows.c_str())) << windows;
    }
    ~WindowsFolder() { SetCurrentDirectoryA(previous); }
    WindowsFolder(const WindowsFolder &) = delete;
    WindowsFolder &operator=(const WindowsFolder &) = delete;

  private:
    char previous[MAX_PATH];
};
