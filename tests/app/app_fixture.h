// Helpers of the application's tests and driver: the program's own start-up without its
// message loop, and a catcher that answers message boxes and keeps what they said.
#pragma once

#include "tests/support/wine_gtest.h"

#include <string>
#include <vector>

struct AppData;
struct ZanElement;

struct AppMessage {
    std::string title, text;
};

// From now on every message box of this thread is read and closed with OK by a timer; echo
// also writes each on standard error as "message: TITLE: TEXT". File dialogs are cancelled
// (and counted, not kept as messages).
void app_messages_catch(bool echo = false);
std::vector<AppMessage> &app_messages();
// The messages so far as "TITLE: TEXT" after the waiting messages are handled; clears them.
std::vector<std::string> app_messages_take();
int app_file_dialogs_cancelled();

// What app_main does before its loop: toolkit, extra controls, GL canvas class, icons, AVI,
// and the main dialog. False when the toolkit cannot be opened.
bool app_start();
// What ends the program: the exit callback, the dialog and the toolkits closed.
void app_stop();
ZanElement *app_dialog();
AppData *app_record();
// Handles the waiting messages (paints and the like), without the idle function.
void app_pump();

// Draws a canvas's view again into its back buffer at the canvas's client size, without
// showing it, and reads it back: packed RGB, bottom row first.
std::vector<unsigned char> app_canvas_read(ZanElement *canvas, void (*draw)(), int *width,
                                           int *height);

// The directory of the layout fixtures made by make_layouts.py.
std::string app_fixture_dir();

class AppShellTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};
