// The predefined dialogs, driven by a robot: message, list, alarm, data entry, file and text.
#include "tests/zan/win/zan_win_fixture.h"

#include <commdlg.h>

#include <string>
#include <vector>

// Returns null while no element has that name, so robot predicates can poll before the dialog is
// built.
static HWND zan_test_named_window(const char *name) {
    ZanElement *element = zan_handle_get(name);
    return element ? static_cast<HWND>(element->native_handle) : nullptr;
}

// The dialog that holds the named button, once it is on the screen.
static HWND zan_test_dialog_of(const char *button) {
    HWND window = zan_test_named_window(button);
    HWND dialog = window ? GetParent(window) : nullptr;
    // Null until the parent window is visible, which is the moment the wait steps poll for.
    return dialog && IsWindowVisible(dialog) ? dialog : nullptr;
}

// The button name is captured by value as a pointer, so it must be a string that outlives the
// robot, such as a literal.
static ZanRobot::Step zan_test_wait_for(const char *button) {
    return [button] { return zan_test_dialog_of(button) != nullptr; };
}

// Window text longer than 255 characters is cut off by the buffer.
static std::string zan_test_text(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

TEST_F(ZanWinTest, MessageBoxShowsTitleAndText) {
    std::string title, text;
    // Message boxes use the system dialog class "#32770"; the robot takes the box's caption and
    // the child whose text contains "value", then confirms with IDOK so the call returns.
    ZanRobot robot({[] { return zan_test_thread_window("#32770") != nullptr; }, zan_robot_do([&] {
                        HWND box = zan_test_thread_window("#32770");
                        title = zan_test_text(box);
                        for (HWND child = GetWindow(box, GW_CHILD); child;
                             child = GetWindow(child, GW_HWNDNEXT))
                            if (zan_test_text(child).find("value") != std::string::npos)
                                text = zan_test_text(child);
                        PostMessageA(box, WM_COMMAND, IDOK, 0);
                    })});
    zan_message_show_format("Note", "value %d of %s", 42, "many");
    EXPECT_TRUE(robot.finished());
    EXPECT_EQ(title, "Note");
    // The format arguments must be expanded printf-style into the shown text.
    EXPECT_EQ(text, "value 42 of many");
}

// The three items shared by the list tests.
static const char *const zan_test_items[] = {"alpha", "beta", "gamma"};

// Selects an item of the list dialog's list the way a click would, and notifies its dialog.
static void zan_test_list_select(int item) {
    // The dialog is found through its OK button, so this works only while a list dialog is on
    // screen.
    HWND dialog = zan_test_dialog_of("ZanListOkButton");
    HWND list = FindWindowExA(dialog, nullptr, "ZANLISTBOX", nullptr);
    SendMessageA(list, LB_SETCURSEL, item, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE), (LPARAM)list);
}

// initial is passed to zan_list_ask and counts items from 1, while preselected is the expected
// selection, counted from 0; for example, 2 gives 1, and both 0 and 4 are out of range for three
// items, so both give 0.
struct ZanListCase {
    int initial, preselected;
};

class ZanWinListInitial : public ZanWinTest, public ::testing::WithParamInterface<ZanListCase> {};

TEST_P(ZanWinListInitial, OutOfRangeInitialItemPreselectsTheFirst) {
    // Starts at -2, so that a step which never ran differs from a list with no selection, which
    // reads -1.
    int selected = -2;
    ZanRobot robot({zan_test_wait_for("ZanListOkButton"), zan_robot_do([&] {
                        HWND dialog = zan_test_dialog_of("ZanListOkButton");
                        selected =
                            (int)SendMessageA(FindWindowExA(dialog, nullptr, "ZANLISTBOX", nullptr),
                                              LB_GETCURSEL, 0, 0);
                        zan_test_click_later(zan_handle_get("ZanListOkButton"));
                    })});
    EXPECT_EQ(zan_list_ask(1, "Pick", 3, zan_test_items, GetParam().initial, 10, 3, nullptr),
              GetParam().preselected);
    EXPECT_EQ(selected, GetParam().preselected);
}

INSTANTIATE_TEST_SUITE_P(Initial, ZanWinListInitial,
                         ::testing::Values(ZanListCase{0, 0}, ZanListCase{4, 0},
                                           ZanListCase{2, 1}));

struct ZanDoubleClickCase {
    int first, second, pause_ms;
    bool closes;
};

class ZanWinListDoubleClick : public ZanWinTest,
                              public ::testing::WithParamInterface<ZanDoubleClickCase> {};

// Two selections of the same item close together count as a confirmation, and the call returns
// that item's index; a long pause or a different item leaves the dialog open, and the test then
// cancels it, getting -1.
TEST_P(ZanWinListDoubleClick, SameItemTwiceQuicklyConfirmsIt) {
    const ZanDoubleClickCase &c = GetParam();
    bool open_after = false;
    // The last selection is remembered across dialogs: a pause first keeps earlier ones apart.
    ZanRobot robot({zan_test_wait_for("ZanListOkButton"), zan_robot_wait(350),
                    zan_robot_do([&] { zan_test_list_select(c.first); }),
                    zan_robot_wait(c.pause_ms),
                    zan_robot_do([&] { zan_test_list_select(c.second); }), zan_robot_wait(50),
                    zan_robot_do([&] {
                        open_after = zan_test_dialog_of("ZanListOkButton") != nullptr;
                        if (open_after) zan_test_click_later(zan_handle_get("ZanListCancelButton"));
                    })});
    int result = zan_list_ask(1, "Pick", 3, zan_test_items, 1, 10, 3, nullptr);
    EXPECT_EQ(open_after, !c.closes);
    EXPECT_EQ(result, c.closes ? c.second : -1);
}

// The same item with a 150 ms gap confirms; a 500 ms gap or a different item does not.
INSTANTIATE_TEST_SUITE_P(Timing, ZanWinListDoubleClick,
                         ::testing::Values(ZanDoubleClickCase{1, 1, 150, true},
                                           ZanDoubleClickCase{1, 1, 500, false},
                                           ZanDoubleClickCase{1, 2, 50, false}));

TEST_F(ZanWinTest, ListClosedWithoutAButtonReportsNothingChosen) {
    // Closing through the system command, without pressing either button, must report -1.
    ZanRobot robot({zan_test_wait_for("ZanListOkButton"), zan_robot_do([] {
                        PostMessageA(zan_test_dialog_of("ZanListOkButton"), WM_SYSCOMMAND, SC_CLOSE,
                                     0);
                    })});
    EXPECT_EQ(zan_list_ask(1, "Pick", 3, zan_test_items, 3, 10, 3, nullptr), -1);
}

// Mode 2 is multiple choice: marks gives the first selection state (1 means marked), and it is
// expected to be written back even though Cancel makes the call return -1; marking item 1
// therefore turns {1,0,1} into {1,1,1}.
TEST_F(ZanWinTest, MultipleChoiceListReturnsItsMarks) {
    int marks[] = {1, 0, 1};
    std::string initial;
    ZanRobot robot({zan_test_wait_for("ZanListOkButton"), zan_robot_do([&] {
                        HWND dialog = zan_test_dialog_of("ZanListOkButton");
                        HWND list = FindWindowExA(dialog, nullptr, "ZANLISTBOX", nullptr);
                        for (int i = 0; i < 3; i++)
                            initial += SendMessageA(list, LB_GETSEL, i, 0) > 0 ? '+' : '-';
                        SendMessageA(list, LB_SETSEL, TRUE, 1);
                        zan_test_click_later(zan_handle_get("ZanListCancelButton"));
                    })});
    EXPECT_EQ(zan_list_ask(2, "Marks", 3, zan_test_items, 0, 10, 3, marks), -1);
    EXPECT_EQ(initial, "+-+");
    EXPECT_EQ(std::vector<int>(marks, marks + 3), (std::vector<int>{1, 1, 1}));
}

struct ZanLanguageCase {
    const char *language, *confirm, *cancel;
};

class ZanWinLanguage : public ZanWinTest, public ::testing::WithParamInterface<ZanLanguageCase> {};

// The button captions must follow the interface language; it is reset to the default afterwards so
// later tests get the default captions.
TEST_P(ZanWinLanguage, ButtonsSpeakTheInterfaceLanguage) {
    zan_language_set(GetParam().language);
    std::string confirm, cancel;
    ZanRobot robot({zan_test_wait_for("ZanListOkButton"), zan_robot_do([&] {
                        confirm = zan_test_text(zan_test_named_window("ZanListOkButton"));
                        cancel = zan_test_text(zan_test_named_window("ZanListCancelButton"));
                        zan_test_click_later(zan_handle_get("ZanListOkButton"));
                    })});
    // An initial item of 3 is the last of three, so pressing OK returns index 2.
    EXPECT_EQ(zan_list_ask(1, "Pick", 3, zan_test_items, 3, 10, 1, nullptr), 2);
    EXPECT_EQ(confirm, GetParam().confirm);
    EXPECT_EQ(cancel, GetParam().cancel);
    zan_language_set(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Languages, ZanWinLanguage,
                         ::testing::Values(ZanLanguageCase{nullptr, "Confirma", "Cancela"},
                                           ZanLanguageCase{"ENGLISH", "OK", "Cancel"}));

// Without a second button, only buttons 1 and 3 exist and must have the same width despite their
// different labels; the message becomes one static per line, and the trailing newline adds no
// empty line.
TEST_F(ZanWinTest, AlarmWithoutSecondButtonOffersTheFirstAndThird) {
    std::vector<std::string> labels;
    int widths[2] = {};
    ZanRobot robot({zan_test_wait_for("ZanAlarmButton1"), zan_robot_do([&] {
                        HWND dialog = zan_test_dialog_of("ZanAlarmButton1");
                        for (HWND child = GetWindow(dialog, GW_CHILD); child;
                             child = GetWindow(child, GW_HWNDNEXT))
                            if (zan_test_window_class(child) == "ZANSTATIC")
                                labels.push_back(zan_test_text(child));
                        EXPECT_EQ(zan_handle_get("ZanAlarmButton2"), nullptr);
                        RECT r;
                        GetWindowRect(zan_test_named_window("ZanAlarmButton1"), &r);
                        widths[0] = r.right - r.left;
                        GetWindowRect(zan_test_named_window("ZanAlarmButton3"), &r);
                        widths[1] = r.right - r.left;
                        SetFocus(zan_test_named_window("ZanAlarmButton1"));
                        // Escape is expected to answer with the last button, 3.
                        zan_test_key(zan_test_named_window("ZanAlarmButton1"), VK_ESCAPE);
                    })});
    EXPECT_EQ(zan_alarm_ask("Alarm", "first line\nsecond line\n", "Yes", nullptr, "A longer no"),
              3);
    EXPECT_EQ(labels, (std::vector<std::string>{"first line", "second line"}));
    EXPECT_EQ(widths[0], widths[1]);

    ZanRobot again({zan_test_wait_for("ZanAlarmButton1"),
                    zan_robot_do([] { zan_test_click_later(zan_handle_get("ZanAlarmButton1")); })});
    // Clicking the first button returns 1, even with no title or message.
    EXPECT_EQ(zan_alarm_ask(nullptr, nullptr, "Yes", "No", nullptr), 1);
    // With no first button, the call returns 0 at once; no robot step is left to close a dialog,
    // so it must not block.
    EXPECT_EQ(zan_alarm_ask("Alarm", "no buttons", nullptr, "No", "Maybe"), 0);
}

// Two fields with a limit of 8, as the edit's text limit shows; OK returns 1 and replaces every
// value with a new copy, which the caller frees.
TEST_F(ZanWinTest, DataEntryReturnsNewCopiesOfTheValues) {
    const char *labels[] = {"Name", "Town"};
    char name[] = "Ana", town[] = "Porto";
    char *values[] = {name, town};
    ZanRobot robot({zan_test_wait_for("zanDataEntryOkButton"), zan_robot_do([] {
                        HWND dialog = zan_test_dialog_of("zanDataEntryOkButton");
                        HWND first = FindWindowExA(dialog, nullptr, "ZANEDIT", nullptr);
                        HWND second = FindWindowExA(dialog, first, "ZANEDIT", nullptr);
                        EXPECT_EQ(SendMessageA(second, EM_GETLIMITTEXT, 0, 0), 8);
                        SetWindowTextA(second, "Braga");
                        zan_test_click_later(zan_handle_get("zanDataEntryOkButton"));
                    })});
    EXPECT_EQ(zan_data_ask(2, 8, 10, "Entry", labels, values), 1);
    EXPECT_STREQ(values[0], "Ana");
    EXPECT_STREQ(values[1], "Braga");
    // Even the unchanged first value is a new allocation, not the caller's array.
    EXPECT_NE(values[0], name);
    free(values[0]);
    free(values[1]);
}

// A buffer of 8 bytes gives the editor a limit of 7, leaving room for the terminator; CRLF line
// ends come back as plain LF.
TEST_F(ZanWinTest, TextDialogEditsWithinTheCallersBuffer) {
    char text[8] = "abc";
    LRESULT limit = 0;
    ZanRobot robot({zan_test_wait_for("ZanGetTextOkButton"), zan_robot_do([&] {
                        HWND dialog = zan_test_dialog_of("ZanGetTextOkButton");
                        HWND editor = FindWindowExA(dialog, nullptr, "ZANEDIT", nullptr);
                        limit = SendMessageA(editor, EM_GETLIMITTEXT, 0, 0);
                        SetWindowTextA(editor, "a\r\nb");
                        zan_test_click_later(zan_handle_get("ZanGetTextOkButton"));
                    })});
    EXPECT_EQ(zan_text_ask("Edit", text, sizeof text), 1);
    EXPECT_EQ(limit, 7);
    EXPECT_STREQ(text, "a\nb");

    ZanRobot cancel({zan_test_wait_for("ZanGetTextOkButton"), zan_robot_do([] {
                         zan_test_click_later(zan_handle_get("ZanGetTextCancelButton"));
                     })});
    // Cancel returns -1 and leaves the buffer as the earlier OK left it.
    EXPECT_EQ(zan_text_ask("Edit", text, sizeof text), -1);
    EXPECT_STREQ(text, "a\nb");
}

// Description|pattern pairs in EXTFILTER become NUL-separated with one final NUL, 25 bytes in all,
// and FILTER is then ignored; FILTERUSED sets the index, and the flags of an open dialog include
// the file-must-exist and no-change-directory flags.
TEST_F(ZanWinTest, FileDialogSetupBuildsFiltersAndFlags) {
    ZanElement *dialog = zan_filedlg_new();
    ASSERT_NE(dialog, nullptr);
    zan_attr_set(dialog, "EXTFILTER", "Images|*.bmp|Texts|*.txt");
    zan_attr_set(dialog, "FILTER", "*.ignored");
    zan_attr_set(dialog, "FILTERUSED", "2");
    zan_attr_set(dialog, "DIALOGTYPE", "save"); // not "SAVE": an open dialog
    ZanFileDialogSetup setup = zan_filedlg_setup(dialog);
    EXPECT_EQ(setup.filter, std::string("Images\0*.bmp\0Texts\0*.txt\0", 25));
    EXPECT_EQ(setup.filter_index, 2);
    EXPECT_FALSE(setup.save);
    EXPECT_EQ(setup.flags, (DWORD)(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT |
                                   OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR));

    zan_attr_set(dialog, "EXTFILTER", nullptr);
    zan_attr_set(dialog, "FILTERUSED", nullptr);
    zan_attr_set(dialog, "DIALOGTYPE", "SAVE");
    zan_attr_set(dialog, "NOOVERWRITEPROMPT", "YES");
    zan_attr_set(dialog, "NOCHANGEDIR", "NO");
    zan_attr_set(dialog, "MULTIPLEFILES", "ON");
    setup = zan_filedlg_setup(dialog);
    // Without EXTFILTER, the FILTER pattern serves as both description and pattern, and the index
    // falls back to 1; in save mode the create prompt replaces the file-must-exist flag,
    // NOOVERWRITEPROMPT drops the overwrite prompt, NOCHANGEDIR set to NO drops its flag, and
    // MULTIPLEFILES adds the explorer and multi-select flags.
    EXPECT_EQ(setup.filter, std::string("*.ignored\0*.ignored\0", 20));
    EXPECT_EQ(setup.filter_index, 1);
    EXPECT_TRUE(setup.save);
    EXPECT_EQ(setup.flags, (DWORD)(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_CREATEPROMPT |
                                   OFN_EXPLORER | OFN_ALLOWMULTISELECT));
    zan_attr_set(dialog, "ALLOWNEW", "NO");
    zan_attr_set(dialog, "FILTERINFO", "Ignored files");
    setup = zan_filedlg_setup(dialog);
    // ALLOWNEW set to NO brings back the file-must-exist flag in save mode, and FILTERINFO
    // replaces the description part of the filter.
    EXPECT_TRUE(setup.flags & OFN_FILEMUSTEXIST);
    EXPECT_EQ(setup.filter, std::string("Ignored files\0*.ignored\0", 24));
    zan_element_destroy(dialog);
}

class ZanWinFileAsk : public ZanWinTest {
  protected:
    // Creates a temporary folder holding one empty file, so that both an existing and a new name
    // can be chosen; TearDown deletes the file, then the folder.
    void SetUp() override {
        ZanWinTest::SetUp();
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        directory = std::string(temp) + "zan_file_ask\\";
        CreateDirectoryA(directory.c_str(), nullptr);
        existing = directory + "there.txt";
        HANDLE file =
            CreateFileA(existing.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(file);
    }
    void TearDown() override {
        DeleteFileA(existing.c_str());
        RemoveDirectoryA(directory.c_str());
        ZanWinTest::TearDown();
    }
    // Types the name into the system's file dialog and confirms it.
    static ZanRobot::Step choose(const std::string &name) {
        return [name] {
            HWND dialog = zan_test_thread_window("#32770");
            if (!dialog) return false;
            file_dialog = dialog;
            SetDlgItemTextA(dialog, cmb13, name.c_str());
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
            return true;
        };
    }
    // Answers "yes" to the question whether a new file is to be created.
    static ZanRobot::Step accept_new() {
        // Looks for a second visible system dialog on the thread, the creation prompt, and answers
        // it with IDYES.
        return [] {
            HWND prompt = nullptr;
            EnumThreadWindows(GetCurrentThreadId(), other_dialog, (LPARAM)&prompt);
            if (!prompt) return false;
            PostMessageA(prompt, WM_COMMAND, IDYES, 0);
            return true;
        };
    }
    // EnumThreadWindows callback: returning TRUE skips a window, and returning FALSE stops the
    // enumeration at the first match.
    static BOOL CALLBACK other_dialog(HWND window, LPARAM found) {
        if (window == file_dialog || !IsWindowVisible(window) ||
            zan_test_window_class(window) != "#32770")
            return TRUE;
        *reinterpret_cast<HWND *>(found) = window;
        return FALSE;
    }
    static HWND file_dialog;
    std::string directory, existing;
};
HWND ZanWinFileAsk::file_dialog;

// The path starts as the folder plus a "*.txt" pattern; an existing file returns 0, a new one
// returns 1 after its creation prompt is accepted, and in both cases the buffer receives the full
// chosen path.
TEST_F(ZanWinFileAsk, ReturnsTheChosenPathAndWhetherItExists) {
    struct {
        const char *name;
        int status;
    } cases[] = {{"there.txt", 0}, {"new.txt", 1}};
    for (const auto &c : cases) {
        char path[MAX_PATH];
        snprintf(path, sizeof path, "%s*.txt", directory.c_str());
        std::vector<ZanRobot::Step> steps = {choose(directory + c.name)};
        if (c.status == 1) steps.push_back(accept_new());
        ZanRobot robot(steps);
        EXPECT_EQ(zan_file_ask(path, sizeof path), c.status) << c.name;
        EXPECT_EQ(std::string(path), directory + c.name);
    }
}

TEST_F(ZanWinFileAsk, CancelSmallBufferAndNullPath) {
    char path[MAX_PATH];
    snprintf(path, sizeof path, "%s*.txt", directory.c_str());
    ZanRobot robot({[] {
        HWND dialog = zan_test_thread_window("#32770");
        if (dialog) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return dialog != nullptr;
    }});
    // Cancel returns -1 and leaves the starting pattern in the buffer.
    EXPECT_EQ(zan_file_ask(path, sizeof path), -1);
    EXPECT_EQ(std::string(path), directory + "*.txt");

    // A buffer holding only ten characters plus a terminator cannot take the chosen full path, so
    // the call returns -4 and leaves the buffer as it was.
    std::string start = directory.substr(0, 10);
    std::vector<char> buffer(start.begin(), start.end());
    buffer.push_back('\0');
    ZanRobot too_long({choose(existing)});
    EXPECT_EQ(zan_file_ask(buffer.data(), buffer.size()), -4);
    EXPECT_EQ(std::string(buffer.data()), start);
    // A null path returns -3; no robot step is left, so this call must not show a dialog.
    EXPECT_EQ(zan_file_ask(nullptr, 0), -3);
}
