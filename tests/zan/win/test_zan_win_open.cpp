// Opening and closing the toolkit, its global attributes and the version dialog.
#include "tests/zan/win/zan_win_fixture.h"

#include "zan/win/zan_win_handles.h"

#include <objbase.h>
#include <stdlib.h>

// The fixture has already opened the toolkit; each machine-dependent global is compared with what
// the system reports for the same query.
TEST_F(ZanWinTest, OpenSetsTheGlobalAttributes) {
    EXPECT_STREQ(zan_global_get("VERSION"), "2.2");
    EXPECT_STREQ(zan_global_get("DRIVER"), "Win32");
    EXPECT_STREQ(zan_global_get("WIN_DEFAULTFONT"), "MS Sans Serif::8");
    EXPECT_STREQ(zan_global_get("WIN_DLGBGCOLOR"), "15");
    // Compared as pointers: the global holds the module handle value itself, not text.
    EXPECT_EQ(zan_global_get("HINSTANCE"),
              reinterpret_cast<const char *>(GetModuleHandleA(nullptr)));
    EXPECT_EQ(zan_global_get("SYSTEMLANGUAGE"), nullptr);

    RECT area;
    // The expected size is the work area's width by height, formatted like "1024x768".
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    char size[32];
    snprintf(size, sizeof size, "%dx%d", (int)(area.right - area.left),
             (int)(area.bottom - area.top));
    EXPECT_STREQ(zan_global_get("SCREENSIZE"), size);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(atoi(zan_global_get("SCREENDEPTH")), GetDeviceCaps(screen, BITSPIXEL));
    ReleaseDC(nullptr, screen);

    // Sixteen bytes fit the longest NetBIOS computer name plus its terminator.
    char computer[16] = {};
    DWORD length = sizeof computer;
    GetComputerNameA(computer, &length);
    EXPECT_STREQ(zan_global_get("COMPUTERNAME"), computer);
    ASSERT_NE(zan_global_get("USERNAME"), nullptr);
    int major, minor, build;
    ASSERT_NE(zan_global_get("SYSTEMVERSION"), nullptr);
    // All three numbers of the version must parse, so a two-part version string fails the test.
    EXPECT_EQ(sscanf(zan_global_get("SYSTEMVERSION"), "%d.%d.%d", &major, &minor, &build), 3);
    EXPECT_NE(zan_global_get("SYSTEM"), nullptr);
    EXPECT_NE(zan_class_find("filedlg"), nullptr);

    EXPECT_STREQ(zan_version_get(), "2.2");
    EXPECT_STREQ(zan_version_date_get(), "2004/08/11");
    EXPECT_EQ(zan_version_number_get(), 202000);
}

// Opens without the fixture and maps a dialog, then takes the dialog off the dialog list so that
// closing the toolkit leaves its window alive.
TEST(ZanWinOpen, CloseUndoesTheOpeningAndLookupsAnswerNull) {
    ASSERT_EQ(zan_toolkit_open(), 0);
    ZanElement *dialog = zan_dialog_new(zan_vbox_new(zan_label_new("left alive"), nullptr));
    zan_element_map(dialog);
    HWND window = static_cast<HWND>(dialog->native_handle);
    ASSERT_EQ(zan_win_handle_element(window), dialog);
    zan_dialog_list_remove(dialog);
    zan_toolkit_close();

    // After close, the globals and the registered classes must be gone.
    EXPECT_EQ(zan_global_get("VERSION"), nullptr);
    EXPECT_EQ(zan_class_find("filedlg"), nullptr);
    // The window outlives the toolkit; its lookup must not read the freed map.
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(zan_win_handle_element(window), nullptr);
    // The window must still handle a message sent after the toolkit has closed.
    SendMessageA(window, WM_SETTEXT, 0, (LPARAM) "still answered");
    DestroyWindow(window);
}

TEST(ZanWinOpen, FailedComponentLibraryLeavesNothingOpen) {
    // COM already set up for another apartment kind refuses the toolkit's initialisation.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    // Open returns 1 here and must leave no global, module or class behind.
    EXPECT_EQ(zan_toolkit_open(), 1);
    EXPECT_EQ(zan_global_get("VERSION"), nullptr);
    EXPECT_EQ(zan_win_module(), nullptr);
    EXPECT_EQ(zan_class_find("filedlg"), nullptr);
    CoUninitialize();

    // After CoUninitialize, a second open succeeds, which shows the failed open left no state in
    // the way.
    ASSERT_EQ(zan_toolkit_open(), 0);
    EXPECT_STREQ(zan_global_get("VERSION"), "2.2");
    zan_toolkit_close();
}

struct ZanVersionCase {
    const char *language, *title, *version;
};

class ZanWinVersion : public ::testing::TestWithParam<ZanVersionCase> {};

// ZAN_VERSION is set, even to an empty value, before open; the robot finds the version dialog by
// its title for the chosen language, keeps the child text starting with "vers", and clicks Ok so
// that open can return.
TEST_P(ZanWinVersion, EnvironmentShowsTheVersionDialogAtOpen) {
    const ZanVersionCase &c = GetParam();
    zan_language_set(c.language);
    setenv("ZAN_VERSION", "", 1);
    std::string version_label;
    HWND shown = nullptr;
    ZanRobot robot(
        {[&] { return (shown = FindWindowA(nullptr, c.title)) && IsWindowVisible(shown); },
         zan_robot_do([&] {
             char text[64] = {};
             for (HWND child = GetWindow(shown, GW_CHILD); child;
                  child = GetWindow(child, GW_HWNDNEXT)) {
                 GetWindowTextA(child, text, sizeof text);
                 if (strncmp(text, "vers", 4) == 0) version_label = text;
                 if (strcmp(text, "Ok") == 0) SendMessageA(child, BM_CLICK, 0, 0);
             }
         })});
    ASSERT_EQ(zan_toolkit_open(), 0);
    // Removed straight after open, so later opens in the run show no dialog.
    unsetenv("ZAN_VERSION");
    EXPECT_TRUE(robot.finished());
    EXPECT_EQ(version_label, c.version);
    // The version dialog's window must be destroyed, not just hidden, once its loop ends.
    EXPECT_FALSE(IsWindow(shown)); // destroyed after its loop
    EXPECT_EQ(zan_visible_count_get(), 0);
    zan_toolkit_close();
    // Puts the default language back for later tests.
    zan_language_set(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ZanWinVersion,
    ::testing::Values(ZanVersionCase{nullptr, "Vers\xe3o do ZAN/Windows", "vers\xe3o 2.2"},
                      ZanVersionCase{"ENGLISH", "ZAN/Windows Version", "version 2.2"}));
