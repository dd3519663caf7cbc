// Fixtures of the Windows driver's tests: an open toolkit per test, and a "robot" that drives
// modal dialogs and loops from a thread timer, one step per tick.
#pragma once

#include "tests/support/wine_gtest.h"
#include "tests/support/x_screen.h"
#include "zan/win/zan_win.h"
#include "zan/win/zan_win_util.h"

#include <functional>
#include <string>
#include <vector>

class ZanWinTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

// Each step runs at a timer tick until it answers true; then the next one runs. A robot that
// has not finished after its time limit fails the test and keeps posting quit messages, so
// that no loop waits for ever.
class ZanRobot {
  public:
    using Step = std::function<bool()>;
    explicit ZanRobot(std::vector<Step> steps, int limit_ms = 10000);
    ~ZanRobot();
    bool finished() const;

  private:
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD);
};

// A step that runs an action once.
ZanRobot::Step zan_robot_do(std::function<void()> action);
// A step that waits the given time.
ZanRobot::Step zan_robot_wait(int ms);

// The visible top-level window of this thread with the class, NULL when none is up.
HWND zan_test_thread_window(const char *window_class);
// Handles the waiting messages without the toolkit's loop.
void zan_test_pump();
std::string zan_test_window_class(HWND window);
// A dialog built from the elements, with a handle name for each element named in pairs.
ZanElement *zan_test_named(const char *name, ZanElement *element);
// Clicks a mapped button or toggle the way the mouse would.
void zan_test_click(ZanElement *element);
// Posts a key press (down and up) to a window.
void zan_test_key(HWND window, int virtual_key);

// A dialog holding every native element type, each under its handle name: "button", "label",
// "text", "toggle", "radio", "radio_a", "radio_b", "titled_frame", "multiline", "plain_frame",
// "canvas", "list", "dropdown", "editbox", "zbox", "z1", "z2", "fill", "separator", and the menu
// "menu" with "item_a", "item_b", "submenu", "submenu_menu" and "item_c".
ZanElement *zan_test_every_type_dialog();
// Posts a click, so that what it starts (a modal loop) runs outside the robot's step.
void zan_test_click_later(ZanElement *element);
// Grabs the X screen once it shows the window (x_screen_grab_showing) and writes the window's
// rectangle as the screen shows it, a bottom-up 24-bit BMP file. The screen grabbed; an empty
// one when the grab failed, the window is not all on the screen or the file could not be
// written.
XScreen zan_test_screenshot(const std::string &path, HWND window);
// Checks that the window on the grabbed screen shows what it drew, in more than a few colours:
// neither a picture that never reached the screen nor a blank one passes.
void zan_test_expect_shown(const XScreen &screen, HWND window);
// The header of an uncompressed DIB; a negative height makes it top-down.
BITMAPINFO zan_test_dib_info(int width, int height, int bits);
