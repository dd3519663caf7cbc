/*
 * Supports tests of the application's window shell on Windows. It starts and stops the toolkit and
 * main dialog and pumps messages. A thread timer catches system dialogs so a test never blocks on
 * them: message boxes are recorded as title and text for app_messages_take and closed, and file
 * dialogs are cancelled and only counted. app_canvas_read renders a canvas and reads its pixels
 * back.
 */
#include "tests/app/app_fixture.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "app/app_data.h"
#include "app/app_dialog.h"
#include "app/app_draw.h"
#include "app/app_icons.h"
#include "app/app_step.h"
#include "vy/formats/vy_formats.h"
#include "zan/controls/zan_controls.h"
#include "zan/controls/zan_glcanvas.h"
#include "zan/win/zan_win.h"
#include "zan/win/zan_win_util.h"

namespace {

bool app_echo = false;

std::string app_window_text(HWND window) {
    char text[4096] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// "#32770" is the system dialog class; returning FALSE stops the enumeration at the first visible
// one.
BOOL CALLBACK app_box_find(HWND window, LPARAM found) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (IsWindowVisible(window) && std::string(name) == "#32770") {
        *reinterpret_cast<HWND *>(found) = window;
        return FALSE;
    }
    return TRUE;
}

int app_file_dialogs = 0;

BOOL CALLBACK app_combo_find(HWND window, LPARAM found) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::string(name) != "ComboBox") return TRUE;
    *reinterpret_cast<bool *>(found) = true;
    return FALSE;
}

// The file dialog is a system dialog too, told from a message box by its combo boxes.
bool app_is_file_dialog(HWND box) {
    bool found = false;
    EnumChildWindows(box, app_combo_find, reinterpret_cast<LPARAM>(&found));
    return found;
}

// A thread timer's callback is dispatched by any message loop, including a message box's modal
// one, so each box is read and closed while the code that showed it waits.
void CALLBACK app_box_tick(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), app_box_find, reinterpret_cast<LPARAM>(&box));
    if (!box) return;
    if (app_is_file_dialog(box)) {
        app_file_dialogs++;
        PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    AppMessage message{app_window_text(box), ""};
    // The message box's text is its static control (the one with the longest text).
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[16] = {};
        GetClassNameA(child, name, sizeof name);
        std::string text = app_window_text(child);
        if (std::string(name) == "Static" && text.size() > message.text.size()) message.text = text;
    }
    if (app_echo) fprintf(stderr, "message: %s: %s\n", message.title.c_str(), message.text.c_str());
    app_messages().push_back(message);
    // Posting lets the box's own loop close it after this callback returns.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}

} // namespace

void app_messages_catch(bool echo) {
    // The timer is created only on the first call; later calls only change echo.
    static UINT_PTR timer;
    app_echo = echo;
    if (!timer) timer = SetTimer(nullptr, 0, 20, app_box_tick);
}

std::vector<std::string> app_messages_take() {
    // Pumps first so a box raised by the last step is caught before the list is read.
    app_pump();
    std::vector<std::string> said;
    for (const AppMessage &m : app_messages()) said.push_back(m.title + ": " + m.text);
    app_messages().clear();
    return said;
}

int app_file_dialogs_cancelled() {
    return app_file_dialogs;
}

std::vector<AppMessage> &app_messages() {
    static std::vector<AppMessage> messages;
    return messages;
}

bool app_start() {
    if (zan_toolkit_open() != 0) return false;
    zan_controls_open();
    zan_glcanvas_class_open();
    // The format registry lives as long as the process.
    static bool avi_registered;
    // vy_avi_register runs only on the first start in the process, vy_formats_register on every
    // start.
    if (!avi_registered) vy_avi_register();
    vy_formats_register();
    avi_registered = true;
    app_icons_create();
    app_status_reset();
    app_dialog_create();
    app_pump();
    return true;
}

void app_stop() {
    if (ZanElement *dialog = app_dialog()) {
        // With a record loaded, the exit callback runs before the dialog is destroyed.
        if (app_record()) app_exit_cb(dialog);
        zan_element_destroy(dialog);
    }
    zan_controls_close();
    zan_toolkit_close();
    // Drains the messages left after the toolkit closes.
    app_pump();
}

ZanElement *app_dialog() {
    return zan_handle_get("app_dialog");
}

AppData *app_record() {
    return app_data_global();
}

void app_pump() {
    MSG msg;
    // Never blocks; returns as soon as the queue is empty.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

std::vector<unsigned char> app_canvas_read(ZanElement *canvas, void (*draw)(), int *width,
                                           int *height) {
    RECT client;
    GetClientRect(zan_win_window(canvas), &client);
    *width = client.right;
    *height = client.bottom;
    // The canvas context must be current for the viewport, the drawing and the read.
    zan_glcanvas_make_current(canvas);
    app_viewport_set(*width, *height);
    draw();
    glFinish();
    std::vector<unsigned char> rgb(size_t(*width) * size_t(*height) * 3);
    // Pack alignment 1 keeps each row exactly width * 3 bytes with no padding; glReadPixels gives
    // the rows bottom-up.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, *width, *height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

std::string app_fixture_dir() {
    const char *build = getenv("STELVO_BUILD_DIR");
    // Falls back to the working directory when STELVO_BUILD_DIR is unset.
    return std::string(build ? build : ".") + "/tests/app/layouts/";
}

void AppShellTest::SetUp() {
    app_messages_catch();
    ASSERT_TRUE(app_start());
    // Messages raised while starting are discarded, so each test sees only its own.
    app_messages().clear();
}

void AppShellTest::TearDown() {
    app_stop();
}
