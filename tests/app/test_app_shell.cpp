// The main dialog on the display: its element tree, the icons, the About text, playback of a
// file through the frame step, the play state, the status line and the release at exit.
#include "tests/app/app_fixture.h"

#include <GL/gl.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/app_data.h"
#include "app/app_dialog.h"
#include "app/app_icons.h"
#include "app/app_source.h"
#include "app/app_step.h"
#include "app/app_toolbar.h"
#include "app/app_view.h"
#include "vy/vy.h"
#include "zan/win/zan_win.h"
#include "zan/win/zan_win_util.h"

namespace {

// Returns an attribute as a std::string so EXPECT_EQ can compare it. When zan_attr_get returns
// null, the result is the literal "(null)", which the expectations below use to assert that an
// attribute is unset (for example IMINACTIVE on the open button).
std::string attr(ZanElement *element, const char *name) {
    const char *value = zan_attr_get(element, name);
    return value ? value : "(null)";
}

// Collects the direct children in tree order by following first_child, then each next_sibling. A
// leaf gives an empty vector. The tests index into this vector, so their positions depend on that
// order.
std::vector<ZanElement *> children(ZanElement *element) {
    std::vector<ZanElement *> list;
    for (ZanElement *child = element->first_child; child; child = child->next_sibling)
        list.push_back(child);
    return list;
}

// The menu as "Title>item=action|-|..." per submenu.
std::vector<std::string> menu_outline(ZanElement *bar) {
    std::vector<std::string> outline;
    for (ZanElement *submenu : children(bar)) {
        std::string line = attr(submenu, "TITLE") + ">";
        // Items are read from the submenu's first child, not from the submenu itself. A separator
        // adds "-|" and every other item adds "TITLE=ACTION|". For example, Help with one item
        // gives "Help>About...=app_about_cb|".
        for (ZanElement *item : children(submenu->first_child)) {
            if (item->type_name == zan_type_separator)
                line += "-|";
            else
                line += attr(item, "TITLE") + "=" + attr(item, "ACTION") + "|";
        }
        outline.push_back(line);
    }
    return outline;
}

// Reads only the first byte of the frame buffer, the red of the first pixel; the fixture images
// are told apart by it (10, 20, 30 in multi.tif). It dereferences rgb, so it needs a buffer to
// exist.
int red_of_frame(AppData *app) {
    return app->rgb[0];
}

// This value is the time source given to app_clock_set in the status test. The test sets fake_now
// by hand so each once-a-second update happens at a known step. It is a global so that a plain
// function pointer can read it.
int64_t fake_now;
int64_t fake_clock() {
    return fake_now;
}

} // namespace

TEST_F(AppShellTest, MenuMatchesTheTable) {
    EXPECT_EQ(menu_outline(zan_handle_get("app_menu")),
              (std::vector<std::string>{
                  "File>Save Left Video...=app_leftvideo_cb|Save Right Video...=app_rightvideo_cb|-|"
                  "Save Left Image...=app_leftimage_cb|Save Right Image...=app_rightimage_cb|-|"
                  "Exit=app_exit_cb|",
                  "Capture>Open Input Video File...=app_open_cb|-|Connect Input Device...="
                  "app_connect_cb|Configure Device...=app_configure_cb|-|Start/Stop=app_capture_cb|",
                  "Process>user1=user1_cb|user2=user2_cb|user3=user3_cb|",
                  "Help>About...=app_about_cb|"}));
    AppData *app = app_record();
    EXPECT_EQ(attr(app->configure_item, "ACTIVE"), "NO");
    EXPECT_EQ(attr(app->start_stop_item, "ACTIVE"), "NO");
    // Every callback that the menu, toolbar and canvases name must be registered. The streamed
    // name shows which lookup came back null.
    for (const char *name : {"app_exit_cb", "app_about_cb", "app_open_cb", "app_connect_cb",
                             "app_configure_cb", "app_capture_cb", "user1_cb", "user2_cb",
                             "user3_cb", "user_val1_cb", "user_val2_cb", "app_resize_cb",
                             "app_left_repaint_cb", "app_right_repaint_cb", "app_leftvideo_cb",
                             "app_rightvideo_cb", "app_leftimage_cb", "app_rightimage_cb"})
        EXPECT_NE(zan_function_get(name), nullptr) << name;
}

TEST_F(AppShellTest, DialogToolbarAndCanvasesMatchTheTables) {
    ZanElement *dialog = app_dialog();
    EXPECT_EQ(attr(dialog, "TITLE"), "Stelvo");
    EXPECT_EQ(attr(dialog, "RASTERSIZE"), "680x380");
    EXPECT_EQ(attr(dialog, "MENU"), "app_menu");
    EXPECT_EQ(attr(dialog, "CLOSE_CB"), "app_exit_cb");
    EXPECT_EQ(attr(dialog, "SHRINK"), "YES");
    EXPECT_NE(zan_element_handle_get(dialog), nullptr);

    // The dialog's first child holds three rows in order: toolbar, canvases and status line.
    // ASSERT stops the test before the indexing below if the count differs.
    std::vector<ZanElement *> column = children(dialog->first_child);
    ASSERT_EQ(column.size(), 3u);
    std::vector<ZanElement *> tools = children(column[0]);
    // The index checks below rely on this order: four tools, a fill at 4, user buttons at 5 to 7,
    // and valuators at 8 and 9.
    ASSERT_EQ(tools.size(), 10u);
    EXPECT_EQ(attr(column[0], "ALIGNMENT"), "ACENTER");
    EXPECT_EQ(attr(column[0], "MARGIN"), "2x2");
    struct Tool {
        const char *type, *title, *action, *tip, *image, *inactive, *active;
    } want[] = {
        {zan_type_button, "", "app_open_cb", "Opens an input video file.", "icon_lib_open",
         "(null)", "YES"},
        {zan_type_button, "", "app_connect_cb", "Connects to a capture device.",
         "icon_lib_connect", "(null)", "YES"},
        {zan_type_button, "", "app_configure_cb", "Connects to a capture device.",
         "icon_lib_configure", "icon_lib_configure_inactive", "NO"},
        {zan_type_toggle, "", "app_capture_cb", "Connects to a capture device.",
         "icon_lib_capture", "icon_lib_capture_inactive", "NO"},
    };
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tools[i]->type_name, want[i].type);
        EXPECT_EQ(attr(tools[i], "TITLE"), want[i].title);
        EXPECT_EQ(attr(tools[i], "ACTION"), want[i].action);
        EXPECT_EQ(attr(tools[i], "TIP"), want[i].tip);
        EXPECT_EQ(attr(tools[i], "IMAGE"), want[i].image);
        EXPECT_EQ(attr(tools[i], "IMINACTIVE"), want[i].inactive);
        // ACTIVE is read through the boolean getter and mapped to YES or NO, so the table can hold
        // it as text. Configure and capture start inactive because no source is open yet.
        EXPECT_EQ(zan_attr_bool_get(tools[i], "ACTIVE") == 1 ? "YES" : "NO",
                  std::string(want[i].active));
    }
    EXPECT_EQ(tools[4]->type_name, zan_type_fill);
    // The user buttons are numbered from 1: i = 0 expects title "user1" and action "user1_cb".
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(attr(tools[5 + i], "TITLE"), "user" + std::to_string(i + 1));
        EXPECT_EQ(attr(tools[5 + i], "ACTION"), "user" + std::to_string(i + 1) + "_cb");
    }
    EXPECT_STREQ(zan_element_class_name_get(tools[8]), "val");
    EXPECT_EQ(attr(tools[8], "MOUSEMOVE_CB"), "user_val1_cb");
    EXPECT_EQ(attr(tools[9], "MOUSEMOVE_CB"), "user_val2_cb");
    EXPECT_EQ(attr(tools[9], "TYPE"), "HORIZONTAL");

    std::vector<ZanElement *> canvases = children(column[1]);
    ASSERT_EQ(canvases.size(), 2u);
    AppData *app = app_record();
    // These must be the very elements in the tree, because later tests pass app->left_canvas and
    // app->right_canvas straight to the callbacks.
    EXPECT_EQ(canvases[0], app->left_canvas);
    EXPECT_EQ(canvases[1], app->right_canvas);
    for (ZanElement *canvas : canvases) {
        EXPECT_STREQ(zan_element_class_name_get(canvas), "glcanvas");
        EXPECT_EQ(attr(canvas, "BORDER"), "NO");
        EXPECT_EQ(attr(canvas, "BUFFER"), "DOUBLE");
        EXPECT_EQ(attr(canvas, "RESIZE_CB"), "app_resize_cb");
        EXPECT_EQ(attr(canvas, "ERROR"), "(null)");
    }
    EXPECT_EQ(attr(canvases[0], "ACTION"), "app_left_repaint_cb");
    EXPECT_EQ(attr(canvases[1], "ACTION"), "app_right_repaint_cb");
    EXPECT_EQ(attr(app->status_label, "TITLE"), "status");
    // The driver keeps the font by its face and size.
    EXPECT_EQ(attr(app->status_label, "FONT"), "Courier::10");
    EXPECT_EQ(attr(column[2], "MARGIN"), "5x5");
}

TEST_F(AppShellTest, IconsHaveTheirSizesAndPalettes) {
    const char *names[] = {
        "icon_lib_new",      "icon_lib_open",     "icon_lib_save",     "icon_lib_connect",
        "icon_lib_capture",  "icon_lib_capture_inactive",              "icon_lib_capture1",
        "icon_lib_configure", "icon_lib_configure_inactive",           "icon_lib_transfer",
        "icon_lib_freeze",   "icon_lib_print",    "icon_lib_preview",  "icon_lib_undo",
        "icon_lib_redo",     "icon_lib_cut",      "icon_lib_copy",     "icon_lib_paste",
        "icon_lib_zoom_in",  "icon_lib_zoom_out", "icon_lib_search",   "icon_lib_help"};
    int with_origin = 0;
    for (const char *name : names) {
        SCOPED_TRACE(name);
        ZanElement *icon = zan_handle_get(name);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->type_name, zan_type_image);
        EXPECT_EQ(zan_image_width_get(icon->attributes), 23);
        EXPECT_EQ(zan_image_height_get(icon->attributes), 23);
        // Counts the icons whose ORIGIN equals this string; 17 of the 22 must carry it.
        if (attr(icon, "ORIGIN") == "Rinmo") with_origin++;
        // Every index the picture uses has its colour; the first background index is below 16.
        const auto *pixels = static_cast<const unsigned char *>(icon->type_data);
        // type_data holds one byte per pixel, 23 x 23 = 529 palette indices. The set keeps each
        // distinct index once.
        std::set<int> used(pixels, pixels + 23 * 23);
        int background = -1;
        // Keeps the lowest of entries 0 to 19 whose value is BGCOLOR. If there is none, background
        // stays -1 and the EXPECT_GE fails.
        for (int i = 0; i < 20; i++)
            if (attr(icon, std::to_string(i).c_str()) == "BGCOLOR" && background < 0)
                background = i;
        EXPECT_GE(background, 0);
        EXPECT_LT(background, 16);
        // Every index that actually appears in the pixels must have a palette entry; a missing
        // entry would read as "(null)".
        for (int index : used) EXPECT_NE(attr(icon, std::to_string(index).c_str()), "(null)");
    }
    EXPECT_EQ(with_origin, 17);
    // Each inactive image shows the active one's pixels in its greys.
    for (const char *pair : {"icon_lib_capture", "icon_lib_configure"}) {
        ZanElement *active = zan_handle_get(pair);
        ZanElement *inactive = zan_handle_get((std::string(pair) + "_inactive").c_str());
        // The pixel bytes are identical, so an inactive icon differs from its active one only in
        // its palette, as the grey entries below show.
        EXPECT_EQ(memcmp(active->type_data, inactive->type_data, 23 * 23), 0) << pair;
    }
    ZanElement *capture = zan_handle_get("icon_lib_capture_inactive");
    // Spot checks of palette entries: a colour is written as three space-separated numbers, and
    // BGCOLOR takes the place of a colour.
    EXPECT_EQ(attr(capture, "5"), "192 192 192");
    EXPECT_EQ(attr(capture, "11"), "BGCOLOR");
    EXPECT_EQ(attr(capture, "19"), "96 96 96");
    EXPECT_EQ(attr(zan_handle_get("icon_lib_connect"), "6"), "BGCOLOR");
    EXPECT_EQ(attr(zan_handle_get("icon_lib_freeze"), "2"), "127 062 032");
}

TEST_F(AppShellTest, AboutShowsTheVersionsAndTheCurrentContextsStrings) {
    AppData *app = app_record();
    // The repaint runs first so the expected text can be built from glGetString on the current
    // context. Without a current context glGetString returns null, which the lambda maps to
    // "none".
    app_right_repaint_cb(app->right_canvas);
    auto text = [](GLenum name) {
        const GLubyte *s = glGetString(name);
        return std::string(s ? reinterpret_cast<const char *>(s) : "none");
    };
    std::string want = "Stelvo 1.3\nBrask/Olmar\n ---------------- \nZan Version 2.2\n"
                       "Vy Version 3.0.3\n ---------------- \nOpenGL:\n  Vendor: " +
                       text(GL_VENDOR) + "\n  Renderer: " + text(GL_RENDERER) +
                       "\n  Version: " + text(GL_VERSION) + "\n";
    // Without this check the comparison would also pass with no context, because both sides would
    // carry "none".
    EXPECT_NE(text(GL_VENDOR), "none");
    app_about_cb(app->left_canvas);
    ASSERT_EQ(app_messages().size(), 1u);
    EXPECT_EQ(app_messages()[0].title, "About");
    // The system's message box shows the text without its last line feed.
    std::string shown = app_messages()[0].text;
    // The line feed is appended only if the shown text lacks it, so the comparison holds either
    // way.
    EXPECT_EQ(shown + (shown.back() == '\n' ? "" : "\n"), want);
}

TEST_F(AppShellTest, FilePlaysInALoopAndRestartsFromTheFirstImage) {
    AppData *app = app_record();
    ZanElement *dialog = app_dialog();
    // Opening the three-image file starts playback at once. The idle function is registered, the
    // toggle is ON and the Start/Stop item becomes active, while the configure button stays
    // inactive.
    app_input_open(dialog, (app_fixture_dir() + "multi.tif").c_str());
    EXPECT_EQ(app->image_count, 3);
    EXPECT_EQ(app->frame_index, 0);
    EXPECT_NE(zan_function_get("zan-idle"), nullptr);
    EXPECT_EQ(attr(app->capture_toggle, "VALUE"), "ON");
    EXPECT_EQ(attr(app->capture_toggle, "ACTIVE"), "YES");
    EXPECT_EQ(attr(app->start_stop_item, "ACTIVE"), "YES");
    EXPECT_EQ(attr(app->configure_button, "ACTIVE"), "NO");
    std::vector<int> reds;
    // Five steps over three images give 10, 20, 30 and then 10, 20, so after the last image the
    // step goes back to the first.
    for (int k = 0; k < 5; k++) {
        app_frame_step();
        reds.push_back(red_of_frame(app));
    }
    EXPECT_EQ(reds, (std::vector<int>{10, 20, 30, 10, 20}));
    // Pressing the toggle while playing stops playback. frame_index becomes -1, the idle function
    // is removed and the toggle shows OFF.
    app_capture_cb(app->capture_toggle);
    EXPECT_EQ(app->frame_index, -1);
    EXPECT_EQ(zan_function_get("zan-idle"), nullptr);
    EXPECT_EQ(attr(app->capture_toggle, "VALUE"), "OFF");
    app_frame_step(); // a stray call while stopped reads nothing
    // 20 is the second image, the last one read before the stop.
    EXPECT_EQ(red_of_frame(app), 20);
    // Starting from the menu item instead of the toggle restarts playback at the first image (red
    // 10), not at the third.
    app_capture_cb(app->start_stop_item);
    app_frame_step();
    EXPECT_EQ(red_of_frame(app), 10);
}

// The third image of mixed.tif has another size: playback stops there, once, with its reason,
// and the loop no longer calls the step; the last frame read stays shown.
TEST_F(AppShellTest, ImageOfAnotherSizeStopsPlaybackWithOneMessage) {
    AppData *app = app_record();
    app_input_open(app_dialog(), (app_fixture_dir() + "mixed.tif").c_str());
    // Playback stops at the third image. The later steps read nothing, so exactly one error
    // message exists.
    for (int k = 0; k < 5; k++) app_frame_step();
    EXPECT_EQ(app->frame_index, -1);
    EXPECT_EQ(zan_function_get("zan-idle"), nullptr);
    EXPECT_EQ(attr(app->capture_toggle, "VALUE"), "OFF");
    // 20 is the second image, the last one with the right size, which stays shown.
    EXPECT_EQ(red_of_frame(app), 20);
    ASSERT_EQ(app_messages().size(), 1u);
    EXPECT_EQ(app_messages()[0].title, "Error!");
    EXPECT_EQ(app_messages()[0].text, "Invalid image size.");
    // Started again it plays from the first image up to the same stop.
    app_capture_cb(app->capture_toggle);
    EXPECT_NE(zan_function_get("zan-idle"), nullptr);
    app_frame_step();
    EXPECT_EQ(red_of_frame(app), 10);
}

// Every way the valuator moves its thumb reaches the record: a click on the track, the wheel
// and a key, not only a drag.
TEST_F(AppShellTest, SlidersTakeTheirValueOnEveryChange) {
    AppData *app = app_record();
    // Tools 8 and 9 of the toolbar row are the two valuators, as the dialog test checks.
    std::vector<ZanElement *> tools = children(children(app_dialog()->first_child)[0]);
    ZanElement *first = tools[8], *second = tools[9];
    auto value_of = [](ZanElement *slider) {
        return strtod(zan_attr_get(slider, "VALUE"), nullptr);
    };
    // Each entry is a raw Win32 message for the valuator's own window. MAKELPARAM packs client x
    // and y, so (62, 14) and (32, 14) are points on the track, and the wheel moves three notches.
    struct Input {
        const char *what;
        UINT message;
        WPARAM w;
        LPARAM l;
    } inputs[] = {
        {"click on the track", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(62, 14)},
        {"release", WM_LBUTTONUP, 0, MAKELPARAM(62, 14)},
        {"wheel", WM_MOUSEWHEEL, MAKEWPARAM(0, 3 * WHEEL_DELTA), 0},
        {"key", WM_KEYDOWN, VK_RIGHT, 1},
        {"key release", WM_KEYUP, VK_RIGHT, 1},
        {"click near the start", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(32, 14)},
        {"release", WM_LBUTTONUP, 0, MAKELPARAM(32, 14)},
    };
    double before = app->value1;
    for (const Input &input : inputs) {
        SCOPED_TRACE(input.what);
        // SendMessageA handles the message before it returns, so the record is already updated
        // when the next line reads it.
        SendMessageA(zan_win_window(first), input.message, input.w, input.l);
        EXPECT_DOUBLE_EQ(app->value1, value_of(first));
        // Button-up and key-up must not move the thumb, but every input, these included, must
        // leave value1 equal to the valuator's VALUE.
        if (input.message != WM_LBUTTONUP && input.message != WM_KEYUP) {
            EXPECT_NE(app->value1, before);
        }
        before = app->value1;
    }
    EXPECT_NEAR(app->value1, 0.2, 0.01);
    EXPECT_EQ(app->value2, 0);
    // value2 stayed 0 through all input to the first valuator. One click at x = 112 on the second
    // drives it to 1.
    SendMessageA(zan_win_window(second), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(112, 14));
    SendMessageA(zan_win_window(second), WM_LBUTTONUP, 0, MAKELPARAM(112, 14));
    EXPECT_EQ(app->value2, 1);
}

TEST_F(AppShellTest, StatusLineShowsRateOptionsAndValuesOnceASecond) {
    AppData *app = app_record();
    // The clock is restored with nullptr at the end so later tests use the real one.
    app_clock_set(fake_clock);
    app_input_open(app_dialog(), (app_fixture_dir() + "multi.tif").c_str());
    // At 500 and at 1000 the status keeps its initial "status" text, because the update comes only
    // after more than 1000 ticks.
    fake_now = 500;
    app_frame_step();
    EXPECT_EQ(attr(app->status_label, "TITLE"), "status");
    fake_now = 1000; // not more than 1000 ticks yet
    app_frame_step();
    EXPECT_EQ(attr(app->status_label, "TITLE"), "status");
    // Each call toggles its flag. user1 once and user3 three times give "101", and a further user1
    // below gives "001".
    user1_cb(app->left_canvas);
    user3_cb(app->left_canvas);
    user3_cb(app->left_canvas);
    user3_cb(app->left_canvas);
    user_val1_cb(app->left_canvas, 0.5);
    user_val2_cb(app->left_canvas, 1.0);
    fake_now = 1500; // three frames in 1.5 s
    app_frame_step();
    // Three frames over 1500 ticks, with 1000 ticks per second, give 3 / 1.5 = 2.00.
    EXPECT_EQ(attr(app->status_label, "TITLE"),
              "fps: 2.00  flags:101 value1: 0.50  value2: 1.00");
    user1_cb(app->left_canvas);
    fake_now = 2501; // the counter started again at 1 and the last update's frame counts too
    app_frame_step();
    // Two frames over 1001 ticks give about 1.998, printed with two decimals as 2.00.
    EXPECT_EQ(attr(app->status_label, "TITLE"),
              "fps: 2.00  flags:001 value1: 0.50  value2: 1.00");
    app_clock_set(nullptr);
}

TEST_F(AppShellTest, StatusFormatPadsTheRate) {
    AppData app = {};
    char text[128];
    // A zeroed record prints every flag as 0 and both values as 0.00. The rate has two decimals
    // and no fixed width, so 0.5 gives "0.50" and 25 gives "25.00", shifting the rest of the line.
    app_status_format(text, sizeof text, 0.5, &app);
    EXPECT_STREQ(text, "fps: 0.50  flags:000 value1: 0.00  value2: 0.00");
    app_status_format(text, sizeof text, 25, &app);
    EXPECT_STREQ(text, "fps: 25.00  flags:000 value1: 0.00  value2: 0.00");
}

TEST_F(AppShellTest, UnreadableFileAndSizelessSourceAreReported) {
    AppData *app = app_record();
    std::string missing = app_fixture_dir() + "no such file.tif";
    // A missing file leaves input null and adds the "Error reading video file." message under
    // "Error".
    app_input_open(app_dialog(), missing.c_str());
    EXPECT_EQ(app->input, nullptr);
    // A file that claims 100000 x 100000 pixels: the buffer is refused, nothing plays.
    std::string huge = app_fixture_dir() + "huge.ppm";
    FILE *out = fopen(huge.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // This is only a P6 header with no pixel data. At 3 bytes a pixel the buffer would need 3 x
    // 10^10 bytes.
    fputs("P6\n100000 100000\n255\n", out);
    fclose(out);
    app_input_open(app_dialog(), huge.c_str());
    // The step reports the size, and the record keeps neither a buffer nor a size.
    app_frame_step();
    ASSERT_EQ(app_messages().size(), 2u);
    EXPECT_EQ(app_messages()[0].title, "Error");
    EXPECT_EQ(app_messages()[0].text, "Error reading video file.");
    EXPECT_EQ(app_messages()[1].title, "Error!");
    EXPECT_EQ(app_messages()[1].text, "Invalid image size.");
    EXPECT_EQ(app->rgb, nullptr);
    EXPECT_EQ(app->source_sized, 0);
    // A source without a buffer does not play: Start says why.
    EXPECT_EQ(zan_function_get("zan-idle"), nullptr);
    // Start without a buffer leaves the idle function unregistered and the toggle OFF, and it
    // repeats the size message.
    app_capture_cb(app->capture_toggle);
    EXPECT_EQ(zan_function_get("zan-idle"), nullptr);
    EXPECT_EQ(attr(app->capture_toggle, "VALUE"), "OFF");
    ASSERT_EQ(app_messages().size(), 3u);
    EXPECT_EQ(app_messages()[2].text, "Invalid image size.");
}

TEST_F(AppShellTest, ExitReleasesTheRecordAndEndsTheLoop) {
    AppData *app = app_record();
    // The canvas is kept before exit because app_record returns null afterwards.
    ZanElement *canvas = app->left_canvas;
    app_input_open(app_dialog(), (app_fixture_dir() + "multi.tif").c_str());
    // A buffer exists before exit, so its release is actually exercised.
    ASSERT_NE(app->rgb, nullptr);
    // The close box runs the same callback as File, Exit.
    EXPECT_EQ(zan_function_get(attr(app_dialog(), "CLOSE_CB").c_str()),
              zan_function_get("app_exit_cb"));
    // Exit returns ZAN_CB_CLOSE and must clear the record, the dialog's APP_DATA and the idle
    // function.
    EXPECT_EQ(app_exit_cb(app_dialog()), ZAN_CB_CLOSE);
    EXPECT_EQ(app_record(), nullptr);
    EXPECT_EQ(zan_attr_get(app_dialog(), "APP_DATA"), nullptr);
    EXPECT_EQ(zan_function_get("zan-idle"), nullptr);
    // A late repaint finds no record and draws nothing from the released buffers.
    app_left_repaint_cb(canvas);
    // This passes if both calls return without reading the released buffers.
    app_frame_step();
}
